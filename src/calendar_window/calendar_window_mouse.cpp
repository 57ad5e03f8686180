// The calendar window's mouse: selecting a run of days in the month grid,
// selecting weekday columns in the header, and painting available or
// unavailable time over profile rows. The button-down point starts a drag;
// the cells, columns or rows between it and the pointer are marked while
// dragging; the release acts on the marked ones when it lies in the area
// where the drag began, and only removes the marks otherwise.
#include <cstring>

#include "calendar_window/calendar_window.h"
#include "catalog/catalog.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "strings/string_table.h"

namespace tavlin {

using platform::Point;
using platform::WindowHandle;

namespace {


int Day(const CalendarWindowState& st, int cell) { return st.cells[cell] & kCellDayMask; }

void MarkCells(CalendarWindowState* st) {
  for (int i = 0; i < kGridCells; ++i) {
    bool marked = false;
    if (st->drag_area == CalArea::kGrid) {
      marked = Day(*st, i) != 0 && CalCellInRun(i, st->drag_from, st->drag_to);
    } else if (st->drag_area == CalArea::kHeader) {
      marked = CalCellInRun(i % kGridColumns, st->drag_from, st->drag_to);
    }
    st->cells[i] =
        static_cast<std::uint16_t>(marked ? (st->cells[i] | kCellInverted | kCellPressed)
                                          : (st->cells[i] & ~(kCellInverted | kCellPressed)));
  }
  for (int row = 0; row < kCalProfileRows; ++row) {
    const bool marked =
        st->drag_area == CalArea::kProfile && CalCellInRun(row, st->drag_from, st->drag_to);
    st->row_marks[row] = marked ? kRowPressed : 0;
  }
}

void InvalidateMarks(WindowHandle window, const CalendarWindowState& st) {
  const CalLayout& l = st.layout;
  platform::InvalidateRect(window, &l.header, false);
  platform::InvalidateRect(window, &l.grid, false);
  platform::InvalidateRect(window, &l.profile, false);
}

void PostSelectionChange(WindowHandle window, const CalendarWindowState& st) {
  platform::PostMessage(window, platform::kWmCommand,
                        platform::MakeWParam(kCalScheduleList, platform::kCbnSelChange),
                        platform::WindowParam(st.list));
}

void SelectDays(WindowHandle window, CalendarWindowState* st) {
  const CalendarRecord* cal = CalWndRecord(window);
  // A run over cells without days only leaves the selection as it was.
  bool any = false;
  for (int i = 0; i < kGridCells; ++i) {
    any = any || (Day(*st, i) != 0 && CalCellInRun(i, st->drag_from, st->drag_to));
  }
  if (!any) return;
  int first = -1;
  for (int i = 0; i < kGridCells; ++i) {
    const bool selected = Day(*st, i) != 0 && CalCellInRun(i, st->drag_from, st->drag_to);
    st->cells[i] = static_cast<std::uint16_t>(selected ? (st->cells[i] | kCellSelected)
                                                       : (st->cells[i] & ~kCellSelected));
    if (selected && first < 0) first = i;
  }
  if (first < 0) return;
  st->shown.mday = static_cast<std::int16_t>(Day(*st, first));
  TimeFromParts(&st->shown, &st->shown_value);
  st->schedule_count = CalFindSchedules(cal, st->shown, &st->schedules);
  CalListSchedules(window);
  platform::ComboSetCurSel(st->list, 0);
  PostSelectionChange(window, *st);
}

void SelectColumns(WindowHandle window, CalendarWindowState* st) {
  for (int i = 0; i < kGridCells; ++i) {
    const bool selected = CalCellInRun(i % kGridColumns, st->drag_from, st->drag_to);
    st->cells[i] = static_cast<std::uint16_t>(selected ? (st->cells[i] | kCellSelected)
                                                       : (st->cells[i] & ~kCellSelected));
  }
  CalSelectionToPattern(CalWndGrid(*st), st->working.schedDays);
  st->schedule_count = CalFindPatterns(CalWndRecord(window), st->working, &st->schedules);
  CalListSchedules(window);
  platform::ComboSetCurSel(st->list, 0);
  PostSelectionChange(window, *st);
}

void PaintTime(WindowHandle window, CalendarWindowState* st) {
  CalPaintRows(&st->map, st->drag_from, st->drag_to, st->scroll, st->resolution);
  st->time_edited = true;
  CalWndEnableButtons(window);
  st->working = st->unchanged;
  if (CalBitmapToSegments(st->map, &st->working) < 0) {
    // The block keeps the schedule as it was; the map keeps the change on
    // screen until the user reverts or paints it back.
    NotifyUser_(window, platform::kMbOk | platform::kMbIconExclamation, kStrError,
                kStrTooManySegments, kSegmentWords);
  } else {
    CalStoreSchedule(CalWndRecord(window), st->working, st->loaded);
  }
  st->modified = true;
}

}  // namespace

void CalWndMouseDown(WindowHandle window, Point point) {
  CalendarWindowState* st = CalWndState(window);
  if (!st) return;
  st->down = point;
  st->last = point;
  platform::SetCapture(window);
  int index = -1;
  const CalArea area = CalHitTest(st->layout, point, &index);
  st->drag_area = area;
  // A drag may begin on a cell without a day: the run still goes from the
  // cell pressed to the current one, and only cells with days are marked.
  st->drag_from = st->drag_to = index;
  MarkCells(st);
  InvalidateMarks(window, *st);
}

void CalWndMouseMove(WindowHandle window, Point point) {
  CalendarWindowState* st = CalWndState(window);
  if (!st || st->drag_area == CalArea::kNone || st->drag_from < 0 ||
      platform::GetCapture() != window) {
    return;
  }
  int index = -1;
  if (CalHitTest(st->layout, point, &index) != st->drag_area) return;
  st->last = point;
  if (index == st->drag_to) return;
  st->drag_to = index;
  MarkCells(st);
  InvalidateMarks(window, *st);
}

void CalWndMouseUp(WindowHandle window, Point point) {
  CalendarWindowState* st = CalWndState(window);
  if (!st) return;
  if (platform::GetCapture() == window) platform::ReleaseCapture();
  st->up = point;
  int index = -1;
  const CalArea area = CalHitTest(st->layout, point, &index);
  if (area != CalArea::kNone && area == st->drag_area && st->drag_from >= 0) {
    st->drag_to = index;
    switch (area) {
      case CalArea::kGrid: SelectDays(window, st); break;
      case CalArea::kHeader: SelectColumns(window, st); break;
      case CalArea::kProfile: PaintTime(window, st); break;
      case CalArea::kNone: break;
    }
  }
  st->drag_area = CalArea::kNone;
  st->drag_from = st->drag_to = -1;
  MarkCells(st);
  st->down = st->last = st->up = Point{};
  InvalidateMarks(window, *st);
  CalWndInvalidateProfile(window);
}

}  // namespace tavlin
