#include "calendar_window/calendar_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calendar/calendar_records.h"
#include "calendar/calendar_store.h"
#include "calendar_window/calendar_window.h"
#include "catalog/catalog.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "resources/calendar_dialogs.h"
#include "settings/settings.h"
#include "strings/string_table.h"

namespace tavlin {

using platform::LParam;
using platform::LResult;
using platform::WindowHandle;
using platform::WParam;

namespace {


// Controls.
constexpr int kEditDescription = 106;
constexpr int kEditClass = 107;
constexpr int kTextCount = 303;
constexpr int kComboType = 131;
constexpr int kEditName = 105;
constexpr int kComboResolution = 132;
constexpr int kEditStart = 108;
constexpr int kCheckSaveDefault = 148;

constexpr int kResolutions[] = {5, 10, 15, 20, 30, 60};

// The calendar window the open dialog works on (dialogs are modal, one at a
// time).
WindowHandle g_window = nullptr;
CalNewScheduleChoice g_choice;

int Run(int template_id, WindowHandle window, platform::DialogProc procedure) {
  if (!CalWndState(window)) return platform::kIdDialogCancel;
  WindowHandle previous = g_window;
  const int result =
      platform::DialogBox(template_id, window, procedure, platform::WindowParam(window));
  g_window = previous;
  return result;
}

bool Ended(WindowHandle dialog, WParam wparam) {
  if (platform::CommandId(wparam) != platform::kIdDialogCancel) return false;
  platform::EndDialog(dialog, platform::kIdDialogCancel);
  return true;
}

}  // namespace

const CalNewScheduleChoice& CalNewScheduleResult() { return g_choice; }

LResult CALDLGHDR(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  if (message == platform::kWmInitDialog) {
    g_window = platform::WindowFromParam(lparam);
    const CalendarRecord* cal = CalWndRecord(g_window);
    if (!cal) return 1;
    platform::SetWindowText(dialog, "Calendar: " + std::string(TextOf(cal->calName)));
    platform::EditLimitText(platform::GetDlgItem(dialog, kEditDescription), 179);
    platform::SetDlgItemText(dialog, kEditDescription, TextOf(cal->calDescription));
    platform::EditLimitText(platform::GetDlgItem(dialog, kEditClass), 15);
    platform::SetDlgItemText(dialog, kEditClass, TextOf(cal->calClass));
    const int others =
        cal->countPattern + cal->countEveryMonth + cal->countEveryYear + cal->countDoNotRepeat;
    platform::SetDlgItemText(dialog, kTextCount,
                             std::to_string(others) + " schedules (non-default) defined.");
    return 1;
  }
  if (message != platform::kWmCommand) return 0;
  if (Ended(dialog, wparam)) return 1;
  if (platform::CommandId(wparam) != platform::kIdDialogOk) return 0;
  CalendarRecord* cal = CalWndRecord(g_window);
  CalendarWindowState* st = CalWndState(g_window);
  if (!cal || !st) {
    platform::EndDialog(dialog, platform::kIdDialogCancel);
    return 1;
  }
  SetText(cal->calDescription, platform::GetDlgItemText(dialog, kEditDescription, 179));
  SetText(cal->calClass, platform::GetDlgItemText(dialog, kEditClass, 15));
  // A calendar still untitled has no place in the catalog yet: it is
  // written when it is saved under a name.
  if (!IsReservedName(TextOf(cal->calName))) CalWriteRecord(CalendarSlot, *cal);
  st->modified = true;
  platform::EndDialog(dialog, platform::kIdDialogOk);
  return 1;
}

LResult CALDLGNEWSCHED(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  if (message == platform::kWmInitDialog) {
    g_window = platform::WindowFromParam(lparam);
    const CalendarWindowState* st = CalWndState(g_window);
    WindowHandle types = platform::GetDlgItem(dialog, kComboType);
    if (st && CalSelectionHasFullColumn(CalWndGrid(*st))) {
      platform::ComboAddString(types, "Pattern");
    } else {
      platform::ComboAddString(types, "Do Not Repeat");
      platform::ComboAddString(types, "Every Month");
      platform::ComboAddString(types, "Every Year");
    }
    platform::ComboSetCurSel(types, 0);
    platform::EditLimitText(platform::GetDlgItem(dialog, kEditName), 15);
    return 1;
  }
  if (message != platform::kWmCommand) return 0;
  if (Ended(dialog, wparam)) return 1;
  if (platform::CommandId(wparam) != platform::kIdDialogOk) return 0;
  std::memset(g_choice.name, 0, sizeof g_choice.name);
  SetText(g_choice.name, platform::GetDlgItemText(dialog, kEditName, 15));
  const std::string_view name = TextOf(g_choice.name);
  if (!name.empty() && CalFindScheduleByName(CalWndRecord(g_window), name) >= 0) {
    NotifyUser_(dialog, platform::kMbOk | platform::kMbIconAsterisk, kStrAddEntry, kStrUniqueName);
    platform::SetDlgItemFocus(dialog, kEditName);
    return 1;
  }
  WindowHandle types = platform::GetDlgItem(dialog, kComboType);
  g_choice.type = CalTypeCode(platform::ComboGetText(types, platform::ComboGetCurSel(types)));
  platform::EndDialog(dialog, platform::kIdDialogOk);
  return 1;
}

LResult CALDLGRENAME(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  if (message == platform::kWmInitDialog) {
    g_window = platform::WindowFromParam(lparam);
    const CalendarWindowState* st = CalWndState(g_window);
    const ScheduleEntry* entry = st ? CalScheduleAt(CalWndRecord(g_window), st->loaded) : nullptr;
    platform::EditLimitText(platform::GetDlgItem(dialog, kEditName), 15);
    if (entry) platform::SetDlgItemText(dialog, kEditName, TextOf(entry->schedName));
    return 1;
  }
  if (message != platform::kWmCommand) return 0;
  if (Ended(dialog, wparam)) return 1;
  if (platform::CommandId(wparam) != platform::kIdDialogOk) return 0;
  CalendarWindowState* st = CalWndState(g_window);
  CalendarRecord* cal = CalWndRecord(g_window);
  ScheduleEntry* entry = st ? CalScheduleAt(cal, st->loaded) : nullptr;
  if (!entry) {
    platform::EndDialog(dialog, platform::kIdDialogCancel);
    return 1;
  }
  char name[16] = {};
  SetText(name, platform::GetDlgItemText(dialog, kEditName, 15));
  if (!TextOf(name).empty() && CalFindScheduleByName(cal, TextOf(name)) >= 0) {
    NotifyUser_(dialog, platform::kMbOk | platform::kMbIconAsterisk, kStrRename, kStrUniqueName);
    platform::SetDlgItemFocus(dialog, kEditName);
    return 1;
  }
  std::memcpy(entry->schedName, name, sizeof name);
  platform::EndDialog(dialog, platform::kIdDialogOk);
  return 1;
}

LResult CALDLGSCALE(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  if (message == platform::kWmInitDialog) {
    g_window = platform::WindowFromParam(lparam);
    const CalendarWindowState* st = CalWndState(g_window);
    platform::CheckDlgButton(dialog, kCheckSaveDefault, 0);
    WindowHandle list = platform::GetDlgItem(dialog, kComboResolution);
    for (int r : kResolutions) {
      const int index = platform::ComboAddString(list, std::to_string(r));
      if (st && r == st->resolution) platform::ComboSetCurSel(list, index);
    }
    if (st) {
      char text[16];
      std::snprintf(text, sizeof text, "%.2d:%.2d", (st->day_start / 60) % 100, st->day_start % 60);
      platform::SetDlgItemText(dialog, kEditStart, text);
    }
    return 1;
  }
  if (message != platform::kWmCommand) return 0;
  if (Ended(dialog, wparam)) return 1;
  if (platform::CommandId(wparam) != platform::kIdDialogOk) return 0;
  CalendarWindowState* st = CalWndState(g_window);
  CalendarRecord* cal = CalWndRecord(g_window);
  if (!st || !cal) {
    platform::EndDialog(dialog, platform::kIdDialogCancel);
    return 1;
  }
  WindowHandle list = platform::GetDlgItem(dialog, kComboResolution);
  const int r = CalValidResolution(
      std::atoi(platform::ComboGetText(list, platform::ComboGetCurSel(list)).c_str()));
  const std::string time = platform::GetDlgItemText(dialog, kEditStart, 78);
  int hours = -1;
  int minutes = -1;
  std::sscanf(time.c_str(), "%2d:%2d", &hours, &minutes);
  const int start = CalCheckStart(kCalProfileRows, r, hours, minutes);
  if (start == -1) {
    NotifyUser_(dialog, platform::kMbOk | platform::kMbIconExclamation, kStrError, kStrClockTimeFormat);
    platform::SetDlgItemFocus(dialog, kEditStart);
    return 1;
  }
  if (start == -2) {
    const int latest = kMinutesPerDay - kCalProfileRows * r;
    NotifyUser_(dialog, platform::kMbOk | platform::kMbIconExclamation, kStrError, kStrTimeTooLate,
                latest / 60, latest % 60);
    platform::SetDlgItemFocus(dialog, kEditStart);
    return 1;
  }
  st->modified = true;
  st->day_start = start;
  st->resolution = r;
  cal->dayStart = static_cast<std::uint16_t>(start);
  cal->dayResolution = static_cast<std::uint16_t>(r);
  st->highest = CalHighestScroll(r);
  st->scroll = start / r;
  for (auto& mark : st->row_marks) mark = 0;
  CalWndUpdateProfileBar(g_window);
  if (platform::IsDlgButtonChecked(dialog, kCheckSaveDefault)) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2d:%.2d", start / 60, start % 60);
    ProfileWrite("CalDayTimeRes", std::to_string(r));
    ProfileWrite("CalDayTimeStart", text);
  }
  platform::EndDialog(dialog, platform::kIdDialogOk);
  return 1;
}

int CalRunHeaderDialog(WindowHandle window) { return Run(kDlgCalendarHeader, window, CALDLGHDR); }
int CalRunNewScheduleDialog(WindowHandle window) {
  return Run(kDlgNewSchedule, window, CALDLGNEWSCHED);
}
int CalRunRenameDialog(WindowHandle window) {
  return Run(kDlgRenameSchedule, window, CALDLGRENAME);
}
int CalRunScaleDialog(WindowHandle window) { return Run(kDlgCalendarScale, window, CALDLGSCALE); }

}  // namespace tavlin
