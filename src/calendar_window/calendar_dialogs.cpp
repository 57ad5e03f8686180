/*
 * Runs the calendar window's four dialogs (header, new schedule, rename and scale) through one
 * shared dialog session. Each public entry point calls Run with a handler table. Run cancels up
 * front when the window has no calendar state, and otherwise passes the window and an optional
 * choice pointer to platform::RunDialog. In each table, init fills the controls from the window's
 * record and state, and ok checks the input. Ok returns true only after the input has passed its
 * checks and been stored; when the record or state has vanished, ok ends the dialog with Cancel
 * itself. The four exported procedures are named in the tables and all forward to
 * DialogSessionProc.
 */
#include "calendar_window/calendar_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calendar/calendar_records.h"
#include "calendar/calendar_store.h"
#include "calendar_window/calendar_window.h"
#include "catalog/catalog.h"
#include "catalog/records.h"
#include "childwin/dialog_refuse.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "platform/dialog.h"
#include "platform/dialog_session.h"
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

// Listed in this order in the scale combo. These are exactly the values CalValidResolution
// accepts, so any entry the user picks passes through it unchanged.
constexpr int kResolutions[] = {5, 10, 15, 20, 30, 60};

// The edit lengths are taken from the record's own field sizes, so the text read back fits where
// SetText stores it.
constexpr int kDescriptionChars = FieldChars(&CalendarRecord::calDescription);
constexpr int kClassChars = FieldChars(&CalendarRecord::calClass);
constexpr int kNameChars = FieldChars(&ScheduleEntry::schedName);
constexpr int kStartChars = 78;  // what the start time edit of 9032 takes

// Each edit paired with the character count the session is given for it.
constexpr platform::DialogField kHeaderFields[] = {{kEditDescription, kDescriptionChars},
                                                   {kEditClass, kClassChars}};
constexpr platform::DialogField kNameFields[] = {{kEditName, kNameChars}};

// A name the calendar has already is refused with an information icon,
// captioned by what the dialog does.
constexpr childwin::RefuseStyle kRefuseNewName{kStrAddEntry, platform::kMbIconAsterisk};
constexpr childwin::RefuseStyle kRefuseRename{kStrRename, platform::kMbIconAsterisk};

// What a dialog works on: the calendar window it was opened for and, for
// the new schedule, where its OK puts the choice.
struct CalDialog {
  // Every handler looks up the record and state through this handle rather than holding pointers,
  // so a record that has gone away is seen as null.
  WindowHandle window = nullptr;
  // Null except for New Schedule, whose ok dereferences it, so CalRunNewScheduleDialog must be
  // given a non-null pointer.
  CalNewScheduleChoice* choice = nullptr;
};

int Run(int template_id, WindowHandle window, const platform::DialogHandlers<CalDialog>& handlers,
        CalNewScheduleChoice* choice = nullptr) {
  // Without calendar state no dialog is shown, and the caller gets Cancel.
  if (!CalWndState(window)) return platform::kIdDialogCancel;
  CalDialog state{window, choice};
  return platform::RunDialog(template_id, window, handlers, state);
}

// --- Header ------------------------------------------------------------------

void HeaderInit(WindowHandle dialog, CalDialog& d) {
  const CalendarRecord* cal = CalWndRecord(d.window);
  // With no record, the controls keep what the template gives them.
  if (!cal) return;
  platform::SetWindowText(dialog, "Calendar: " + std::string(TextOf(cal->calName)));
  platform::SetDlgItemText(dialog, kEditDescription, TextOf(cal->calDescription));
  platform::SetDlgItemText(dialog, kEditClass, TextOf(cal->calClass));
  // Only the four non-default kinds are counted; for example, 2 pattern, 1 every-month and 3
  // do-not-repeat schedules show "6 schedules (non-default) defined."
  const int others =
      cal->countPattern + cal->countEveryMonth + cal->countEveryYear + cal->countDoNotRepeat;
  platform::SetDlgItemText(dialog, kTextCount,
                           std::to_string(others) + " schedules (non-default) defined.");
}

bool HeaderOk(WindowHandle dialog, CalDialog& d) {
  CalendarRecord* cal = CalWndRecord(d.window);
  CalendarWindowState* st = CalWndState(d.window);
  // When the record or state has gone while the dialog was open, nothing is written and the dialog
  // closes as cancelled.
  if (!cal || !st) {
    platform::EndDialog(dialog, platform::kIdDialogCancel);
    return false;
  }
  SetText(cal->calDescription, platform::GetDlgItemText(dialog, kEditDescription, kDescriptionChars));
  SetText(cal->calClass, platform::GetDlgItemText(dialog, kEditClass, kClassChars));
  // A calendar still untitled has no place in the catalog yet: it is
  // written when it is saved under a name.
  if (!IsReservedName(TextOf(cal->calName))) CalWriteRecord(CalendarSlot, *cal);
  // Marked modified even when the record was not written, so the change is still pending for a
  // later save.
  st->modified = true;
  return true;
}

// --- New schedule --------------------------------------------------------------

// Whether a schedule name is empty or only blanks: no name to tell it by.
bool Blank(std::string_view name) { return name.find_first_not_of(" \t") == std::string_view::npos; }

void NewScheduleInit(WindowHandle dialog, CalDialog& d) {
  const CalendarWindowState* st = CalWndState(d.window);
  WindowHandle types = platform::GetDlgItem(dialog, kComboType);
  // A selection holding a whole column offers only Pattern; otherwise the three other kinds are
  // offered. Either way, entry 0 is selected, so a type is always chosen.
  if (st && CalSelectionHasFullColumn(CalWndGrid(*st))) {
    platform::ComboAddString(types, "Pattern");
  } else {
    platform::ComboAddString(types, "Do Not Repeat");
    platform::ComboAddString(types, "Every Month");
    platform::ComboAddString(types, "Every Year");
  }
  platform::ComboSetCurSel(types, 0);
  // The type has a choice made already; what the user types is the name.
  platform::SetDlgItemFocus(dialog, kEditName);
}

bool NewScheduleOk(WindowHandle dialog, CalDialog& d) {
  CalNewScheduleChoice& choice = *d.choice;
  // Clears the whole buffer first, so no bytes of an earlier name remain after the new text.
  std::memset(choice.name, 0, sizeof choice.name);
  SetText(choice.name, platform::GetDlgItemText(dialog, kEditName, kNameChars));
  const std::string_view name = TextOf(choice.name);
  // A schedule without a name could not be told from another in the list.
  if (Blank(name)) {
    childwin::RefuseField(dialog, kEditName, kRefuseNewName, kStrNameMissing);
    return false;
  }
  // Any index of 0 or above means a schedule with this name already exists in the window's record.
  if (CalFindScheduleByName(CalWndRecord(d.window), name) >= 0) {
    childwin::RefuseField(dialog, kEditName, kRefuseNewName, kStrUniqueName);
    return false;
  }
  WindowHandle types = platform::GetDlgItem(dialog, kComboType);
  // The type code is looked up from the combo's text, so the strings added in NewScheduleInit must
  // be ones CalTypeCode knows.
  choice.type = CalTypeCode(platform::ComboGetText(types, platform::ComboGetCurSel(types)));
  return true;
}

// --- Rename ----------------------------------------------------------------------

void RenameInit(WindowHandle dialog, CalDialog& d) {
  const CalendarWindowState* st = CalWndState(d.window);
  // st->loaded indexes the schedule being renamed; when there is no such entry, the edit stays
  // empty.
  const ScheduleEntry* entry = st ? CalScheduleAt(CalWndRecord(d.window), st->loaded) : nullptr;
  if (entry) platform::SetDlgItemText(dialog, kEditName, TextOf(entry->schedName));
}

bool RenameOk(WindowHandle dialog, CalDialog& d) {
  CalendarWindowState* st = CalWndState(d.window);
  CalendarRecord* cal = CalWndRecord(d.window);
  ScheduleEntry* entry = st ? CalScheduleAt(cal, st->loaded) : nullptr;
  if (!entry) {
    platform::EndDialog(dialog, platform::kIdDialogCancel);
    return false;
  }
  // The new name is built in a local buffer so the entry changes only after both checks pass; the
  // memcpy then copies the whole buffer, trailing zeros included.
  char name[sizeof entry->schedName] = {};
  SetText(name, platform::GetDlgItemText(dialog, kEditName, kNameChars));
  if (Blank(TextOf(name))) {
    childwin::RefuseField(dialog, kEditName, kRefuseRename, kStrNameMissing);
    return false;
  }
  if (CalFindScheduleByName(cal, TextOf(name)) >= 0) {
    childwin::RefuseField(dialog, kEditName, kRefuseRename, kStrUniqueName);
    return false;
  }
  std::memcpy(entry->schedName, name, sizeof name);
  return true;
}

// --- Scale -----------------------------------------------------------------------

void ScaleInit(WindowHandle dialog, CalDialog& d) {
  const CalendarWindowState* st = CalWndState(d.window);
  // The save-as-default box starts unchecked every time the dialog opens.
  platform::CheckDlgButton(dialog, kCheckSaveDefault, 0);
  WindowHandle list = platform::GetDlgItem(dialog, kComboResolution);
  for (int r : kResolutions) {
    const int index = platform::ComboAddString(list, std::to_string(r));
    // When the current resolution is none of the six, no entry is selected.
    if (st && r == st->resolution) platform::ComboSetCurSel(list, index);
  }
  if (st) {
    char text[16];
    // day_start is in minutes; for example, 450 gives "07:30", and % 100 keeps the hours to two
    // digits within the buffer.
    std::snprintf(text, sizeof text, "%.2d:%.2d", (st->day_start / 60) % 100, st->day_start % 60);
    platform::SetDlgItemText(dialog, kEditStart, text);
  }
}

bool ScaleOk(WindowHandle dialog, CalDialog& d) {
  CalendarWindowState* st = CalWndState(d.window);
  CalendarRecord* cal = CalWndRecord(d.window);
  if (!st || !cal) {
    platform::EndDialog(dialog, platform::kIdDialogCancel);
    return false;
  }
  WindowHandle list = platform::GetDlgItem(dialog, kComboResolution);
  // The combo text is parsed with atoi, and anything other than the six values falls back to 60;
  // for example, "15" gives 15.
  const int r = CalValidResolution(
      std::atoi(platform::ComboGetText(list, platform::ComboGetCurSel(list)).c_str()));
  const std::string time = platform::GetDlgItemText(dialog, kEditStart, kStartChars);
  // Fields sscanf cannot read stay at -1 for CalCheckStart. For example, "7:30" gives 7 and 30,
  // while "0730" reads 07 for the hours, fails at the colon and leaves the minutes at -1.
  int hours = -1;
  int minutes = -1;
  std::sscanf(time.c_str(), "%2d:%2d", &hours, &minutes);
  // Per the two branches below, -1 means an unreadable time and -2 a start too late; otherwise the
  // result is the start minute.
  const int start = CalCheckStart(kCalProfileRows, r, hours, minutes);
  if (start == -1) {
    childwin::RefuseField(dialog, kEditStart, childwin::kRefuseError, kStrClockTimeFormat);
    return false;
  }
  if (start == -2) {
    // The latest start keeps all 11 rows inside the day: 1440 - 11 × 60 = 780 (13:00) at r 60, and
    // 1440 - 55 = 1385 (23:05) at r 5.
    const int latest = kMinutesPerDay - kCalProfileRows * r;
    childwin::RefuseField(dialog, kEditStart, childwin::kRefuseError, kStrTimeTooLate, latest / 60,
                          latest % 60);
    return false;
  }
  // The state and the record are both updated, so the window and the saved calendar agree.
  st->modified = true;
  st->day_start = start;
  st->resolution = r;
  cal->dayStart = static_cast<std::uint16_t>(start);
  cal->dayResolution = static_cast<std::uint16_t>(r);
  st->highest = CalHighestScroll(r);
  // The start is put on the top row without clamping, relying on the -2 check to keep start / r
  // within highest; for example, start 450 at r 15 gives 30.
  st->scroll = start / r;
  // The row marks are cleared because the rows now show different minutes.
  for (auto& mark : st->row_marks) mark = 0;
  CalWndUpdateProfileBar(d.window);
  if (platform::IsDlgButtonChecked(dialog, kCheckSaveDefault)) {
    char text[16];
    // Written without % 100; start is already within the day here.
    std::snprintf(text, sizeof text, "%.2d:%.2d", start / 60, start % 60);
    ProfileWrite("CalDayTimeRes", std::to_string(r));
    ProfileWrite("CalDayTimeStart", text);
  }
  return true;
}

// Each table pairs init and ok with the session procedure that dispatches to them.
constexpr platform::DialogHandlers<CalDialog> kHeaderDialog{
    .init = HeaderInit, .ok = HeaderOk, .fields = kHeaderFields, .procedure = CALDLGHDR};
// focusSetByInit is set because NewScheduleInit moves the focus to the name edit itself.
constexpr platform::DialogHandlers<CalDialog> kNewScheduleDialog{
    .init = NewScheduleInit,
    .ok = NewScheduleOk,
    .fields = kNameFields,
    .focusSetByInit = true,
    .procedure = CALDLGNEWSCHED};
constexpr platform::DialogHandlers<CalDialog> kRenameDialog{
    .init = RenameInit, .ok = RenameOk, .fields = kNameFields, .procedure = CALDLGRENAME};
// No fields entry: ScaleOk reads its controls with explicit counts.
constexpr platform::DialogHandlers<CalDialog> kScaleDialog{
    .init = ScaleInit, .ok = ScaleOk, .procedure = CALDLGSCALE};

}  // namespace

// All four procedures are the same forwarder; the handler table passed to RunDialog is what tells
// the dialogs apart.
LResult CALDLGHDR(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}
LResult CALDLGNEWSCHED(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}
LResult CALDLGRENAME(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}
LResult CALDLGSCALE(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}

// Each returns what Run returns, which is Cancel when the window has no calendar state.
int CalRunHeaderDialog(WindowHandle window) { return Run(kDlgCalendarHeader, window, kHeaderDialog); }
int CalRunNewScheduleDialog(WindowHandle window, CalNewScheduleChoice* choice) {
  return Run(kDlgNewSchedule, window, kNewScheduleDialog, choice);
}
int CalRunRenameDialog(WindowHandle window) {
  return Run(kDlgRenameSchedule, window, kRenameDialog);
}
int CalRunScaleDialog(WindowHandle window) { return Run(kDlgCalendarScale, window, kScaleDialog); }

}  // namespace tavlin
