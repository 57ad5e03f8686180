/*
 * Runs one MDI child in which a calendar record is viewed and edited. WNDPROCCAL handles creation
 * itself and sends every other message to a handler only when CalWndState finds the window's
 * state. OnCreate builds that state, lays out the controls and builds the current month.
 * CalWndBuildMonth fills the grid and lists the schedules that cover the selected day, and posted
 * list-selection changes load the chosen schedule through CalWndLoadSchedule. Each edit changes
 * the record in place and sets `modified`, which CalSave, CalSaveAs and CalWndClose use to decide
 * whether to write the record.
 */
#include "calendar_window/calendar_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "calendar/calendar_store.h"
#include "calendar_window/calendar_dialogs.h"
#include "catalog/catalog.h"
#include "childwin/child_window.h"
#include "messages/log.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "platform/device_context.h"
#include "platform/dialog.h"
#include "platform/mdi.h"
#include "platform/window.h"
#include "strings/string_table.h"

namespace tavlin {

using platform::LParam;
using platform::LResult;
using platform::WindowHandle;
using platform::WParam;

namespace {

// String numbers of the window's messages.

void SetCaption(WindowHandle window, const CalendarRecord& cal) {
  platform::SetWindowText(window, "Calendar: " + std::string(TextOf(cal.calName)));
}

// True when at least one grid cell has the selected bit set; OnNew needs this because a new
// schedule takes its days from the selection.
bool AnySelected(const CalendarWindowState& st) {
  for (std::uint16_t cell : st.cells) {
    if (cell & kCellSelected) return true;
  }
  return false;
}

// The schedule list for the selection: the patterns equal to a selection of
// whole weekday columns, else the schedules covering the shown day.
void RefillForSelection(CalendarWindowState* st, const CalendarRecord* cal) {
  // The current grid, selected cells included, is what decides between a pattern lookup and a
  // lookup of the day shown.
  const MonthGrid grid = CalWndGrid(*st);
  if (CalSelectionHasFullColumn(grid)) {
    ScheduleEntry pattern{};
    CalSelectionToPattern(grid, pattern.schedDays);
    st->schedule_count = CalFindPatterns(cal, pattern, &st->schedules);
  } else {
    st->schedule_count = CalFindSchedules(cal, st->shown, &st->schedules);
  }
}

// Gives the combo line that lists `entry`, or 0 when the entry is not listed, so the first line
// gets selected instead.
int LineOfEntry(const CalendarWindowState& st, int entry) {
  for (int i = 0; i < st.schedule_count; ++i) {
    if (st.schedules[static_cast<std::size_t>(i)] == entry) return i;
  }
  return 0;
}

void PostSelectionChange(WindowHandle window, const CalendarWindowState& st) {
  // Posting puts the selection change in the queue, so OnScheduleChosen runs only after the caller
  // has finished refilling and selecting the list.
  platform::PostMessage(window, platform::kWmCommand,
                        platform::MakeWParam(kCalScheduleList, platform::kCbnSelChange),
                        platform::WindowParam(st.list));
}

// Writes the record whole to the calendar catalog; > 0 on success.
int WriteCalendar(const CalendarRecord& cal) { return CalWriteRecord(CalendarSlot, cal); }

// Writes the record, reports a failure (21) and commits the catalogs.
bool SaveReported(WindowHandle window, int caption_id, CalendarWindowState* st) {
  // A result of 0 or below is a failure, and `modified` then stays set so that closing still asks
  // about the changes.
  if (childwin::WriteAndReport(window, caption_id, kStrCalendarSaveError,
                               [&] { return WriteCalendar(st->record); }) <= 0) {
    return false;
  }
  st->modified = false;
  return true;
}

std::string FormatDate(int year, int mon, int mday, const char* format) {
  DateParts parts{};
  parts.year = static_cast<std::int16_t>(year);
  parts.mon = static_cast<std::int16_t>(mon);
  parts.mday = static_cast<std::int16_t>(mday);
  // Fills in the remaining fields from year, month and day before formatting; the hour fields stay
  // at the zero they were given.
  TimeFromParts(&parts, nullptr);
  char text[kTimeTextSize];
  TimeFormatDate(parts, format, text, sizeof text);
  return text;
}

void OnCreate(WindowHandle window) {
  // The state starts out owned here and is handed to the window by childwin::Attach; OnDestroy
  // takes it back.
  auto state = std::make_unique<CalendarWindowState>();
  CalendarRecord* cal = &state->record;
  bool unreadable = false;
  // A reserved name gives a fresh untitled record. A failed read is logged, falls back to an
  // untitled record, and is remembered so the window can close after the user is told.
  if (IsReservedName(CurrentName)) {
    CalMakeUntitled(cal);
  } else {
    const int rc = CalReadRecord(CalendarSlot, CurrentName, cal);
    if (rc <= 0) {
      LogMessage(0, "*ERROR* Unable to read calendar {%s} (%d)", CurrentName, rc);
      CalMakeUntitled(cal);
      unreadable = true;
    }
  }
  // The requested name is copied before anything else runs, because the notice shown for an
  // unreadable record needs it.
  const std::string wanted = CurrentName;
  // The kind word is set before Attach, and CalWndState looks the state up by this kind.
  platform::SetWindowWord(window, childwin::kWordKind, kKindCalendar);
  CalendarWindowState* st = childwin::Attach(window, std::move(state));
  const CalendarRecord& record = st->record;
  SetCaption(window, record);

  platform::TextMetrics tm;
  platform::DeviceContext* dc = platform::GetDC(window);
  if (dc) {
    dc->GetTextMetrics(&tm);
    platform::ReleaseDC(window, dc);
  }
  // Falls back to 7 by 16 pixels when no device context was available or the metrics came back
  // zero.
  const int cw = tm.ave_char_width > 0 ? tm.ave_char_width : 7;
  const int ch = tm.height > 0 ? tm.height + tm.external_leading : 16;
  st->layout = CalComputeLayout(cw, ch, platform::GetSystemMetrics(platform::kSmCxHScroll),
                                platform::GetSystemMetrics(platform::kSmCyHScroll),
                                platform::GetSystemMetrics(platform::kSmCxVScroll));
  // Only a validated resolution is used; the highest scroll position and the first row shown are
  // both derived from it.
  st->resolution = CalValidResolution(record.dayResolution);
  st->day_start = record.dayStart;
  st->highest = CalHighestScroll(st->resolution);
  st->scroll = CalScrollForStart(st->day_start, st->resolution);
  st->commands = childwin::KindCommands(kKindCalendar);

  using platform::ControlKind;
  const CalLayout& l = st->layout;
  const unsigned child = platform::kWsChild | platform::kWsVisible;
  auto make = [&](ControlKind kind, int id, const char* text, unsigned style,
                  const platform::Rect& r) {
    return platform::CreateControl(window, kind, id, text, child | style, r.left, r.top, r.width(),
                                   r.height());
  };
  st->month_bar = make(ControlKind::kScrollBar, kCalMonthBar, "", platform::kSbsHorz, l.month_bar);
  st->year_bar = make(ControlKind::kScrollBar, kCalYearBar, "", platform::kSbsHorz, l.year_bar);
  platform::SetToolTip(st->month_bar, "Previous or next month");
  platform::SetToolTip(st->year_bar, "Previous or next year");
  for (WindowHandle bar : {st->month_bar, st->year_bar}) {
    // Each bar has range 0 to 2 with its thumb at 1, so it works only as a pair of arrows;
    // OnHScroll reads just the arrow codes and never moves the thumb.
    platform::SetScrollRange(bar, platform::kSbCtl, 0, 2, false);
    platform::SetScrollPos(bar, platform::kSbCtl, 1, false);
  }
  st->profile_bar =
      make(ControlKind::kScrollBar, kCalProfileBar, "", platform::kSbsVert, l.profile_bar);
  CalWndUpdateProfileBar(window);
  st->list = make(ControlKind::kComboBox, kCalScheduleList, "",
                  platform::kCbsDropDownList | platform::kWsVScroll | platform::kWsTabStop, l.list);
  // The order New, Delete, Rename, Revert must match `buttons[]`, because CalWndEnableButtons
  // treats index 3 as Revert.
  const int ids[4] = {kCalButtonNew, kCalButtonDelete, kCalButtonRename, kCalButtonRevert};
  const char* texts[4] = {"New...", "Delete...", "Rename...", "Revert"};
  for (int i = 0; i < 4; ++i) {
    st->buttons[i] =
        make(ControlKind::kPushButton, ids[i], texts[i], platform::kWsTabStop, l.buttons[i]);
  }
  platform::SetClientSize(window, l.client.width, l.client.height);

  // The month shown is today's, with the time cleared to midnight, and today's date is passed as
  // the day to select.
  st->shown = TimeToParts(TimeNow());
  st->shown.hour = st->shown.min = st->shown.sec = 0;
  CalWndBuildMonth(window, st->shown.mday);
  st->time_edited = false;
  CalWndEnableButtons(window);
  // A calendar that cannot be read is not shown in place of it: the user
  // is told, and the window goes.
  if (unreadable) {
    // This flag makes CalWndClose let the window go without the save question.
    st->unreadable = true;
    NotifyUser_(window, platform::kMbOk | platform::kMbIconExclamation, kStrError,
                kStrRecordUnreadable, wanted);
    platform::PostMessage(window, platform::kWmClose, 0, 0);
  }
}

// Taking the state back ends the window's ownership of it, so the state is released when the
// handler returns.
void OnDestroy(WindowHandle window) { childwin::TakeState(window); }

void OnScheduleChosen(WindowHandle window) {
  CalendarWindowState* st = CalWndState(window);
  const int line = platform::ComboGetCurSel(st->list);
  // A selection of -1 (none) or a line beyond the list is ignored.
  if (line < 0 || line >= st->schedule_count) return;
  CalWndLoadSchedule(window, st->schedules[static_cast<std::size_t>(line)]);
}

void OnNew(WindowHandle window) {
  CalendarWindowState* st = CalWndState(window);
  CalendarRecord* cal = CalWndRecord(window);
  if (CalScheduleCount(*cal) >= kMaxSchedules) {
    NotifyUser_(window, platform::kMbOk | platform::kMbIconExclamation, kStrError,
                kStrTooManySchedules, kMaxSchedules);
    return;
  }
  // A schedule needs days to cover.
  if (!AnySelected(*st)) {
    NotifyUser_(window, platform::kMbOk | platform::kMbIconExclamation, kStrError,
                kStrSelectDaysFirst);
    return;
  }
  CalNewScheduleChoice choice;
  if (CalRunNewScheduleDialog(window, &choice) != platform::kIdDialogOk) return;
  ScheduleEntry entry;
  std::memset(&entry, 0, sizeof entry);
  // The profile being edited becomes the new entry's time segments; a negative result means it
  // needs more than kSegmentWords allows.
  if (CalBitmapToSegments(st->map, &entry) < 0) {
    NotifyUser_(window, platform::kMbOk | platform::kMbIconExclamation, kStrError,
                kStrTooManySegments, kSegmentWords);
    return;
  }
  entry.schedType = static_cast<std::uint16_t>(choice.type);
  SetText(entry.schedName, TextOf(choice.name));
  const MonthGrid grid = CalWndGrid(*st);
  // A pattern takes its days from the selected weekday columns, and dated types take the selected
  // dates of the shown month. A default entry keeps the all-zero days from the memset.
  if (choice.type == kSchedPattern) {
    CalSelectionToPattern(grid, entry.schedDays);
  } else if (choice.type != kSchedDefault) {
    CalSelectionToDates(grid, st->shown.mon, st->shown.year, entry.schedDays);
  }
  // `added` is the new entry's number; a negative result leaves the record and the `modified` flag
  // as they were.
  const int added = CalAddSchedule(cal, entry);
  if (added < 0) return;
  st->modified = true;
  st->time_edited = false;
  RefillForSelection(st, cal);
  CalListSchedules(window);
  platform::ComboSetCurSel(st->list, LineOfEntry(*st, added));
  PostSelectionChange(window, *st);
  platform::InvalidateRect(window, nullptr, true);
}

void OnDelete(WindowHandle window) {
  CalendarWindowState* st = CalWndState(window);
  CalendarRecord* cal = CalWndRecord(window);
  // Entry 0 is the Default schedule and cannot be deleted.
  if (st->loaded == 0) {
    NotifyUser_(window, platform::kMbOk | platform::kMbIconExclamation, kStrDeleteCaption,
                kStrRequired, "Default");
    return;
  }
  const ScheduleEntry* entry = CalScheduleAt(cal, st->loaded);
  if (!entry) return;
  const std::string name(TextOf(entry->schedName));
  if (NotifyUser_(window, platform::kMbYesNo | platform::kMbIconQuestion, kStrDeleteCaption,
                  kStrDeleteEntry, name) != platform::kIdYes) {
    return;
  }
  if (CalDeleteSchedule(cal, st->loaded) < 0) return;
  st->modified = true;
  st->time_edited = false;
  RefillForSelection(st, cal);
  CalListSchedules(window);
  // The deleted entry is no longer listed, so the first line is selected and then loaded.
  platform::ComboSetCurSel(st->list, 0);
  PostSelectionChange(window, *st);
  platform::InvalidateRect(window, nullptr, true);
}

void OnRename(WindowHandle window) {
  CalendarWindowState* st = CalWndState(window);
  if (CalRunRenameDialog(window) != platform::kIdDialogOk) return;
  st->modified = true;
  st->time_edited = false;
  RefillForSelection(st, CalWndRecord(window));
  CalListSchedules(window);
  // Renaming keeps the entry number, so the same schedule is selected again in the refreshed list.
  platform::ComboSetCurSel(st->list, LineOfEntry(*st, st->loaded));
  PostSelectionChange(window, *st);
  platform::InvalidateRect(window, nullptr, true);
}

void OnRevert(WindowHandle window) {
  CalendarWindowState* st = CalWndState(window);
  // Copies the entry as it was loaded back over the record's entry. Reloading it then resets the
  // working copy, the minute map and the time-edited flag.
  CalStoreSchedule(CalWndRecord(window), st->unchanged, st->loaded);
  // The record differs from the one saved when the edit was saved first.
  st->modified = true;
  CalWndLoadSchedule(window, st->loaded);
  platform::InvalidateRect(window, nullptr, true);
}

void OnCommand(WindowHandle window, WParam wparam, LParam lparam) {
  const int id = platform::CommandId(wparam);
  WindowHandle control = platform::CommandControl(lparam);
  // A non-null control handle means the command came from a child control; otherwise it is a menu
  // or accelerator command.
  if (control) {
    switch (id) {
      case kCalScheduleList:
        if (platform::CommandNotification(wparam) == platform::kCbnSelChange)
          OnScheduleChosen(window);
        return;
      case kCalButtonNew: OnNew(window); return;
      case kCalButtonDelete: OnDelete(window); return;
      case kCalButtonRename: OnRename(window); return;
      case kCalButtonRevert: OnRevert(window); return;
      default: return;
    }
  }
  switch (id) {
    case childwin::kCmdPrint:
      childwin::PrintWindow(window);
      return;
    case childwin::kCmdExit:
      // Through the close question, so that no change is lost.
      if (CalWndClose(window)) platform::MdiDestroy(platform::GetParent(window), window);
      return;
    case childwin::kCmdInfoCalendar: CalRunHeaderDialog(window); return;
    case childwin::kCmdImportDaysOff: CalWndImportDaysOff(window); return;
    case childwin::kCmdScale:
      if (CalRunScaleDialog(window) == platform::kIdDialogOk)
        platform::InvalidateRect(window, nullptr, true);
      return;
    default: return;
  }
}

void OnHScroll(WindowHandle window, WParam wparam, LParam lparam) {
  CalendarWindowState* st = CalWndState(window);
  const unsigned code = platform::ScrollCode(wparam);
  // Only arrow clicks step the month or year; thumb and page codes do nothing.
  if (code != platform::kSbLineLeft && code != platform::kSbLineRight) return;
  const int step = code == platform::kSbLineLeft ? -1 : 1;
  const int id = platform::GetDlgCtrlID(platform::ScrollControl(lparam));
  DateParts next = st->shown;
  // The step starts from the 1st, a day that every month has; CalWndBuildMonth(0) then carries the
  // selection over.
  next.mday = 1;
  int rc = 0;
  if (id == kCalMonthBar) {
    rc = TimeService(kTimeAddMonths, static_cast<std::int16_t>(step), nullptr, nullptr, &next,
                     nullptr);
  } else if (id == kCalYearBar) {
    rc = TimeService(kTimeAddYears, static_cast<std::int16_t>(step), nullptr, nullptr, &next,
                     nullptr);
  }
  // The time service returns 1 on success; any other result leaves the shown month as it was.
  if (rc != 1) return;
  // Months outside the time service's range are not shown.
  DateParts check = next;
  if (TimeFromParts(&check, nullptr) != 1 ||
      TimeService(kTimeCheckYear, check.year, nullptr, nullptr, nullptr, nullptr) != 1) {
    return;
  }
  st->shown = next;
  CalWndBuildMonth(window, 0);
  platform::InvalidateRect(window, nullptr, true);
}

void ScrollProfileTo(WindowHandle window, CalendarWindowState* st, int position) {
  st->scroll = position;
  // The row marks refer to rows on screen, so they are cleared whenever the rows shift.
  for (auto& mark : st->row_marks) mark = 0;
  CalWndUpdateProfileBar(window);
  CalWndInvalidateProfile(window);
}

void OnVScroll(WindowHandle window, WParam wparam, LParam lparam) {
  CalendarWindowState* st = CalWndState(window);
  if (platform::GetDlgCtrlID(platform::ScrollControl(lparam)) != kCalProfileBar) return;
  const int position = CalScrollProfile(platform::ScrollCode(wparam),
                                        platform::ScrollPosition(wparam), st->scroll, st->highest);
  // Rebuilding is skipped when the bar's action leaves the first row unchanged.
  if (position == st->scroll) return;
  ScrollProfileTo(window, st, position);
}

// The wheel over the time rows scrolls them as the bar does, three rows a
// notch, as desktop lists scroll.
void OnWheel(WindowHandle window, WParam wparam, LParam lparam) {
  CalendarWindowState* st = CalWndState(window);
  if (!st->layout.profile.Contains(platform::PointFromLParam(lparam))) return;
  // The high word is the signed wheel delta, so a delta of 240 gives 2 notches and six line-ups. A
  // delta smaller than one notch gives 0 notches and no scrolling.
  const int notches = static_cast<std::int16_t>(platform::HiWord(wparam)) / platform::kWheelDelta;
  int position = st->scroll;
  for (int i = 0; i < 3 * std::abs(notches); ++i) {
    position = CalScrollProfile(notches > 0 ? platform::kSbLineUp : platform::kSbLineDown, 0, position,
                                st->highest);
  }
  if (position != st->scroll) ScrollProfileTo(window, st, position);
}

}  // namespace

CalendarWindowState* CalWndState(WindowHandle window) {
  // The lookup is tied to kKindCalendar, so a window of another kind yields nullptr.
  return childwin::Get<CalendarWindowState>(window, kKindCalendar);
}

CalendarRecord* CalWndRecord(WindowHandle window) {
  CalendarWindowState* st = CalWndState(window);
  return st ? &st->record : nullptr;
}

MonthGrid CalWndGrid(const CalendarWindowState& st) {
  MonthGrid grid;
  for (int i = 0; i < kGridCells; ++i) {
    // `cells` is flat and row-major: cell i lies in row i / kGridColumns and column i %
    // kGridColumns.
    MonthCell& cell = grid.cells[i / kGridColumns][i % kGridColumns];
    cell.day = static_cast<std::uint8_t>(st.cells[i] & kCellDayMask);
    cell.selected = (st.cells[i] & kCellSelected) != 0;
  }
  return grid;
}

std::string CalScheduleLine(int position, const ScheduleEntry& entry) {
  // For example, position 2 and name "Weekend" give "2.  Weekend (" followed by the type's name
  // and ")".
  return std::to_string(position) + ".  " + std::string(TextOf(entry.schedName)) + " (" +
         std::string(CalTypeName(entry.schedType)) + ")";
}

std::string CalDescribeSchedule(const ScheduleEntry& entry) {
  // The stems are indexed by weekday bit, 0 for Sunday, and adding "days" turns each into a plural
  // such as "Tuesdays".
  static const char* const kStems[7] = {"Sun", "Mon", "Tues", "Wednes", "Thurs", "Fri", "Satur"};
  // Dated types keep the month, first day, year and day count in schedDays[0..3], and a run covers
  // first through first + count - 1.
  const int mon = entry.schedDays[0];
  const int first = entry.schedDays[1];
  const int year = entry.schedDays[2];
  const int count = entry.schedDays[3];
  const int last = first + count - 1;
  auto days = [&](std::string text) {
    if (count >= 2) return text + " " + std::to_string(first) + " to " + std::to_string(last);
    return text + " " + std::to_string(first);
  };
  switch (entry.schedType) {
    case kSchedPattern: {
      std::string text = "For all ";
      bool any = false;
      for (int k = 0; k < 7; ++k) {
        // For a pattern, schedDays[0] holds weekday bits instead; bits 1 and 5 set give "For all
        // Mondays, Fridays.".
        if (!((entry.schedDays[0] >> k) & 1)) continue;
        if (any) text += ", ";
        text += kStems[k];
        text += "days";
        any = true;
      }
      return text + ".";
    }
    // For example, first 10 and count 3 give "Days 10 to 12 of each month.", and count 1 gives
    // "Day 10 of each month.".
    case kSchedEveryMonth: return days(count >= 2 ? "Days" : "Day") + " of each month.";
    // Day 1 is used only to make the month and year a valid date for the format.
    case kSchedEveryYear: return days(FormatDate(year, mon, 1, "L")) + " of each year.";
    case kSchedDoNotRepeat: {
      std::string text = "For " + FormatDate(year, mon, first, "L d, Y");
      if (count >= 2) text += " to " + FormatDate(year, mon, last, "L d, Y");
      return text + " only.";
    }
    // An unknown type gets an empty description.
    default: return {};
  }
}

void CalListSchedules(WindowHandle window) {
  CalendarWindowState* st = CalWndState(window);
  const CalendarRecord* cal = CalWndRecord(window);
  if (!st || !cal) return;
  platform::ComboResetContent(st->list);
  for (int i = 0; i < st->schedule_count; ++i) {
    const ScheduleEntry* entry = CalScheduleAt(cal, st->schedules[static_cast<std::size_t>(i)]);
    // An entry number that no longer resolves to an entry adds no line.
    if (entry) platform::ComboAddString(st->list, CalScheduleLine(i + 1, *entry));
  }
}

void CalWndLoadSchedule(WindowHandle window, int entry) {
  CalendarWindowState* st = CalWndState(window);
  const CalendarRecord* cal = CalWndRecord(window);
  if (!st || !cal) return;
  const ScheduleEntry* found = CalScheduleAt(cal, entry);
  // An entry number at or beyond the record's schedule count is rejected even when a slot exists
  // there.
  if (!found || entry >= CalScheduleCount(*cal)) return;
  st->loaded = entry;
  // `unchanged` is what Revert restores, `working` is the copy that gets edited, and the minute
  // map is built from the loaded entry.
  st->unchanged = *found;
  st->working = *found;
  CalSegmentsToBitmap(st->unchanged, &st->map);
  for (auto& mark : st->row_marks) mark = 0;
  st->time_edited = false;
  CalWndEnableButtons(window);
  CalWndInvalidateProfile(window);
}

void CalWndEnableButtons(WindowHandle window) {
  CalendarWindowState* st = CalWndState(window);
  if (!st) return;
  platform::EnableWindow(st->list, true);
  for (int i = 0; i < 3; ++i) platform::EnableWindow(st->buttons[i], true);
  // New, Delete and Rename are always enabled; Revert is enabled only after the profile has been
  // edited.
  platform::EnableWindow(st->buttons[3], st->time_edited);
}

void CalWndBuildMonth(WindowHandle window, int day) {
  CalendarWindowState* st = CalWndState(window);
  const CalendarRecord* cal = CalWndRecord(window);
  if (!st || !cal) return;
  // Computing from the 1st gives `wday` for the first cell. For example, a 30-day month whose 1st
  // falls on weekday 3 fills cells 3 to 32 with days 1 to 30.
  st->shown.mday = 1;
  // When the date cannot be computed, the grid and the lists are left as they were.
  if (TimeFromParts(&st->shown, &st->shown_value) != 1) return;
  const int w1 = st->shown.wday;
  const int n = TimeDaysInMonth(st->shown.year, st->shown.mon);
  // Both the old grid and the old raw cells are kept, so the previous selection can be carried
  // into the new month.
  const MonthGrid old_grid = CalWndGrid(*st);
  std::uint16_t old[kGridCells];
  std::memcpy(old, st->cells, sizeof old);
  for (auto& cell : st->cells) cell = 0;
  for (int k = 0; k < n && w1 + k < kGridCells; ++k)
    st->cells[w1 + k] = static_cast<std::uint16_t>(k + 1);

  // A requested day the month lacks, such as 31 in a 30-day month, falls back to carrying the old
  // selection.
  if (day > n) day = 0;
  if (day != 0) {
    st->cells[w1 + day - 1] |= kCellSelected;
  } else if (CalSelectionHasFullColumn(old_grid)) {
    // Whole weekday columns stay selected from month to month.
    for (int i = 0; i < kGridCells; ++i) st->cells[i] |= old[i] & kCellSelected;
  } else {
    // Selected day numbers move to their new cells, and those the month lacks are dropped. The
    // first carried day becomes the shown day unless an earlier step has already set it.
    for (int i = 0; i < kGridCells; ++i) {
      const int d = old[i] & kCellDayMask;
      if (!(old[i] & kCellSelected) || d == 0 || d > n) continue;
      st->cells[w1 + d - 1] |= kCellSelected;
      if (day == 0) day = d;
    }
  }
  // With nothing selected, the shown day's `mday` stays 1 and the list keeps the previous month's
  // schedules.
  if (day == 0) return;
  st->shown.mday = static_cast<std::int16_t>(day);
  TimeFromParts(&st->shown, &st->shown_value);
  // Lists the schedules that cover the selected day, selects the first line and loads that
  // schedule.
  st->schedule_count = CalFindSchedules(cal, st->shown, &st->schedules);
  CalListSchedules(window);
  platform::ComboSetCurSel(st->list, 0);
  CalWndLoadSchedule(window, st->schedules[0]);
}

int CalSave(WindowHandle window) {
  CalendarWindowState* st = CalWndState(window);
  // Without calendar state there is nothing to save, and the result is 1.
  if (!st) return 1;
  if (TextOf(st->record.calName) == "UNTITLED") return 0;
  // A failed write is reported by SaveReported but still returns 1; the `modified` flag stays set.
  if (st->modified) SaveReported(window, kStrCalendar, st);
  return 1;
}

int CalSaveAs(WindowHandle window, std::string_view name) {
  CalendarWindowState* st = CalWndState(window);
  if (!st) return 0;
  CalendarRecord* cal = &st->record;
  const std::int32_t found = CalFindRecord(CalendarSlot, name);
  // Any non-zero result of the lookup is returned as it is, and the record is not changed.
  if (found != 0) return found;
  // The 16-byte stored name is kept so that a failed write can put it back.
  char previous[16];
  std::memcpy(previous, cal->calName, sizeof previous);
  SetText(cal->calName, name);
  if (!SaveReported(window, kStrCalendar, st)) {
    std::memcpy(cal->calName, previous, sizeof previous);
    return -1;
  }
  SetCaption(window, *cal);
  return 1;
}

bool CalWndClose(WindowHandle window) {
  CalendarWindowState* st = CalWndState(window);
  // An unreadable calendar's record is not the calendar that was asked for, so there is nothing of
  // it to save.
  if (!st || !st->modified || st->unreadable) return true;
  CalendarRecord* cal = &st->record;
  childwin::CloseQuestion q;
  q.slot = CalendarSlot;
  q.name = std::string(TextOf(cal->calName));
  q.caption_id = kStrCalendar;
  q.text_id = kStrCalendarModified;
  q.failed_caption_id = kStrCalendarClose;
  q.failed_text_id = kStrCalendarSaveError;
  q.save = [cal] { return WriteCalendar(*cal); };
  q.save_as = [cal](std::string_view name) {
    // A name already present in the catalog makes the lambda return 2 without writing anything.
    if (CalFindRecord(CalendarSlot, name) > 0) return 2;
    char previous[16];
    std::memcpy(previous, cal->calName, sizeof previous);
    SetText(cal->calName, name);
    const int rc = WriteCalendar(*cal);
    // A failed write restores the old name and passes the write's result back; success returns 1.
    if (rc <= 0) std::memcpy(cal->calName, previous, sizeof previous);
    return rc <= 0 ? rc : 1;
  };
  // AskClose returns false when the user cancels, and the window then stays open.
  if (!childwin::AskClose(window, q)) return false;
  st->modified = false;
  return true;
}

LResult WNDPROCCAL(WindowHandle window, unsigned message, WParam wparam, LParam lparam) {
  if (message == platform::kWmCreate) {
    OnCreate(window);
    return 0;
  }
  // Until OnCreate has attached the state, every message gets default processing.
  if (!CalWndState(window)) return 1;
  switch (message) {
    case platform::kWmPaint: CalWndPaint(window); return 0;
    case platform::kWmClose:
    case platform::kWmQueryEndSession:
      // Default processing closes (or lets the session end).
      return CalWndClose(window) ? 1 : 0;
    // Returning 1 after the state is taken back lets default processing finish the destroy.
    case platform::kWmDestroy: OnDestroy(window); return 1;
    case platform::kWmCommand: OnCommand(window, wparam, lparam); return 0;
    case platform::kWmHScroll: OnHScroll(window, wparam, lparam); return 0;
    case platform::kWmVScroll: OnVScroll(window, wparam, lparam); return 0;
    case platform::kWmMouseWheel: OnWheel(window, wparam, lparam); return 0;
    case platform::kWmLButtonDown:
      CalWndMouseDown(window, platform::PointFromLParam(lparam));
      return 0;
    case platform::kWmMouseMove:
      CalWndMouseMove(window, platform::PointFromLParam(lparam));
      return 0;
    case platform::kWmLButtonUp: CalWndMouseUp(window, platform::PointFromLParam(lparam)); return 0;
    case platform::kWmMdiActivate:
      // A non-zero wparam tells Activate that this window is being activated.
      childwin::Activate(window, *CalWndState(window), wparam != 0);
      return 1;
    default: return 1;
  }
}

}  // namespace tavlin
