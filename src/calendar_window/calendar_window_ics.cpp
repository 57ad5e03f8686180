// File > Import Days Off: the all-day events of an iCalendar file added to
// the calendar shown as unsaved changes, by the ical module; the window
// only asks for the file and shows what was done.
#include <string>

#include "timefmt/text.h"
#include "calendar_window/calendar_window.h"
#include "ical/ical_import.h"
#include "platform/common_dialogs.h"
#include "os/message_box.h"
#include "platform/window.h"

namespace tavlin {
namespace {

constexpr const char* kCaption = "Import Days Off";
// Skipped events listed in the message; the rest are counted.
constexpr std::size_t kListedSkipped = 12;

void Tell(platform::WindowHandle window, const std::string& text, bool problem) {
  platform::ShowMessageBox(window, text, kCaption,
                           platform::kMbOk | (problem ? platform::kMbIconExclamation
                                                      : platform::kMbIconAsterisk));
}

}  // namespace

void CalWndImportDaysOff(platform::WindowHandle window) {
  CalendarWindowState* st = CalWndState(window);
  if (!st) return;
  std::string path;
  if (!platform::AskOpenFileName(window, kCaption, "iCalendar files (*.ics);;All files (*)", &path)) {
    return;
  }
  const std::string shown = "\"" + EscapeControls(path) + "\"";
  std::string error;
  const auto text = IcsReadFile(path, &error);
  if (!text) return Tell(window, EscapeControls(error) + ".", true);
  IcsDaysOff days;
  if (!IcsReadDaysOff(*text, &days, &error)) {
    return Tell(window, shown + " " + error + ".  Nothing was added.", true);
  }
  CalendarRecord* cal = &st->record;
  const std::string calendar(TextOf(cal->calName));
  // The entry being edited keeps its place in its group; the groups
  // before it may grow.
  const int group = CalTypeGroup(CalScheduleAt(cal, st->loaded)->schedType);
  const int offset = st->loaded - CalGroups(*cal).begin[group];
  const int added = IcsAddDaysOff(cal, days.schedules, &error);
  if (added < 0) return Tell(window, EscapeControls(error) + ".  Nothing was added.", true);

  std::string message;
  if (added > 0) {
    st->modified = true;
    st->loaded = CalGroups(*cal).begin[group] + offset;
    // The list of the selected day, and its governing schedule, anew.
    CalWndBuildMonth(window, 0);
    platform::InvalidateRect(window, nullptr, true);
    message = std::to_string(added) + (added == 1 ? " schedule" : " schedules") +
              " of days off added to calendar \"" + EscapeControls(calendar) + "\".";
  } else if (days.schedules.empty()) {
    message = shown + " holds no all-day events to add.";
  } else {
    message = "Calendar \"" + EscapeControls(calendar) + "\" already holds the days off of " + shown + ".";
  }
  if (!days.skipped.empty()) {
    message += "\n\n" + std::to_string(days.skipped.size()) +
               (days.skipped.size() == 1 ? " event was" : " events were") + " skipped:";
    for (std::size_t i = 0; i < days.skipped.size() && i < kListedSkipped; ++i) {
      message += "\n" + EscapeControls(IcsSkippedLine(days.skipped[i]));
    }
    if (days.skipped.size() > kListedSkipped) {
      message += "\n... and " + std::to_string(days.skipped.size() - kListedSkipped) + " more.";
    }
  }
  Tell(window, message, !days.skipped.empty());
}

}  // namespace tavlin
