// Painting of the calendar window: walks the layout and the state and
// draws; every position comes from calendar_layout.h.
#include <algorithm>
#include <cstdio>
#include <string>

#include "calendar_window/calendar_window.h"
#include "childwin/scoped_gdi.h"
#include "platform/device_context.h"
#include "platform/window.h"

namespace tavlin {

using platform::DeviceContext;
using platform::Rect;
using platform::WindowHandle;

namespace {

// Draws the whole calendar window from the shared layout and state in three passes. PaintMonth
// draws the title, weekday header and day grid. PaintProfile draws the time rows coloured from the
// minute map. PaintLabels draws the captions, the bracket and the loaded schedule's description.
// CalWndPaint runs the three passes in that order between BeginPaint and EndPaint, and draws only
// the icon while the window is minimised; the two small helpers let other handlers ask for the
// profile to be repainted or bring its scroll bar in line with scroll and highest.
constexpr platform::ColorRef kAvailable = platform::Rgb(0, 255, 0);
constexpr platform::ColorRef kUnavailable = platform::Rgb(255, 0, 0);
constexpr platform::ColorRef kOutline = platform::Rgb(0, 0, 255);
constexpr platform::ColorRef kGoverned = platform::Rgb(192, 192, 192);

// Draws with whatever brush is selected, so it fills as well as frames unless the hollow brush is
// in; every caller picks the brush before calling.
void Frame(DeviceContext* dc, const Rect& r) { dc->Rectangle(r.left, r.top, r.right, r.bottom); }

// The rectangle is taken by value so DrawText never gets the caller's rectangle; kDtNoPrefix on
// every call draws an ampersand in a name as itself rather than as a mnemonic prefix.
void Text(DeviceContext* dc, std::string_view text, Rect r, unsigned format) {
  dc->DrawText(text, &r, format | platform::kDtNoPrefix);
}

// Vertical centring takes effect only with a single line, so the three flags go together.
constexpr unsigned kCentred = platform::kDtCenter | platform::kDtVCenter | platform::kDtSingleLine;

void PaintMonth(DeviceContext* dc, const CalendarWindowState& st, const CalendarRecord& cal) {
  const CalLayout& l = st.layout;
  platform::Brush* hollow = platform::StockBrush(platform::kHollowBrush);
  // The hollow brush is in while the title and header frames are drawn, so they come out as
  // outlines only.
  childwin::ScopedSelection keep_brush(dc, hollow);

  // Title and weekday header.
  char title[kTimeTextSize];
  // For the fixture's 15 December 1993 this gives "December, 1993", the text the tests look for.
  TimeFormatDate(st.shown, "L, Y", title, sizeof title);
  Frame(dc, l.title);
  Text(dc, title, l.title.Inflate(-1, -1), kCentred);
  Frame(dc, l.header);
  for (int k = 0; k < kGridColumns; ++k) {
    const Rect r = CalHeaderColumnRect(l, k);
    // Column 0's left edge lies on the header frame itself, so separators are drawn only from the
    // second column on.
    if (k > 0) {
      dc->MoveTo(r.left, r.top);
      dc->LineTo(r.left, r.bottom);
    }
    // Only the weekday is set, so column k is labelled with weekday k; the tests place 1 December
    // 1993, a Wednesday, in cell 3, which puts weekday 0 in column 0.
    DateParts parts{};
    parts.wday = static_cast<std::int16_t>(k);
    char name[kTimeTextSize] = {};
    TimeService(kTimeWeekdayName, 0, nullptr, name, &parts, nullptr);
    // Cut to three letters; substr is harmless if a name is shorter.
    Text(dc, std::string(name).substr(0, 3), r, kCentred);
  }

  // Day cells: framed, grey where a schedule other than the Default governs.
  childwin::ScopedBrush grey(platform::CreateSolidBrush(kGoverned));
  platform::Brush* white = platform::StockBrush(platform::kWhiteBrush);
  dc->SetBkMode(platform::kTransparent);
  for (int i = 0; i < kGridCells; ++i) {
    const Rect r = CalCellRect(l, i / kGridColumns, i % kGridColumns);
    const int day = st.cells[i] & kCellDayMask;
    bool governed = false;
    // Cells without a day are never grey; for the others the shown month gets this cell's day, and
    // a nonzero result from CalFindSchedules counts as governed.
    if (day != 0) {
      DateParts date = st.shown;
      date.mday = static_cast<std::int16_t>(day);
      governed = CalFindSchedules(&cal, date, nullptr) != 0;
    }
    // Chosen per cell so the following Frame fills the cell grey or white.
    dc->SelectBrush(governed ? grey.get() : white);
    Frame(dc, r);
    if (day != 0) {
      char text[8];
      // "%2d" pads one-digit days to the width of two-digit ones; eight bytes hold any day.
      std::snprintf(text, sizeof text, "%2d", day);
      Text(dc, text, r, kCentred);
    }
  }
  // Back to hollow before the outlines, so the inner frames do not paint over the day numbers.
  dc->SelectBrush(hollow);
  childwin::ScopedPen blue(platform::CreatePen(platform::kPsSolid, 2, kOutline));
  {
    childwin::ScopedSelection outline(dc, blue.get());
    for (int i = 0; i < kGridCells; ++i) {
      if (!(st.cells[i] & kCellSelected)) continue;
      const Rect r = CalCellRect(l, i / kGridColumns, i % kGridColumns).Inflate(-2, -2);
      Frame(dc, r);
    }
  }
  // Inversion comes last so drag marks show over fills, numbers and outlines; insetting by 1
  // leaves the cell frame as it is.
  for (int i = 0; i < kGridCells; ++i) {
    if (st.cells[i] & kCellInverted)
      dc->InvertRect(CalCellRect(l, i / kGridColumns, i % kGridColumns).Inflate(-1, -1));
  }
}

void PaintProfile(DeviceContext* dc, const CalendarWindowState& st) {
  const CalLayout& l = st.layout;
  childwin::ScopedBrush green(platform::CreateSolidBrush(kAvailable));
  childwin::ScopedBrush red(platform::CreateSolidBrush(kUnavailable));
  dc->SetBkMode(platform::kTransparent);
  for (int row = 0; row < kCalProfileRows; ++row) {
    const Rect bar = CalRowBarRect(l, row);
    // The row's first minute follows from scroll and resolution: scroll 7 at 60-minute rows puts
    // row 0 at 07:00, and scroll 13 puts it at 13:00.
    const int first = CalRowMinute(row, st.scroll, st.resolution);
    // Each run carries its pixel top and bottom inside the bar; with whole-hour edits a row at
    // 60-minute resolution is a single run, one fill per row.
    for (const CalRun& run : CalRowRuns(st.map, first, st.resolution, bar.top, bar.height())) {
      dc->FillRect({bar.left, run.top, bar.right, run.bottom}, run.unavailable ? red.get() : green.get());
    }
    // Pressed rows are inverted after their fill so the mark shows over either colour.
    if (st.row_marks[row] & kRowPressed) dc->InvertRect(bar);
    Text(dc, CalTimeLabel(first), CalRowLabelRect(l, row), kCentred);
  }
}

// Draws the fixed captions, the bracket and the description box.
void PaintLabels(DeviceContext* dc, const CalendarWindowState& st, const CalendarRecord& cal) {
  const CalLayout& l = st.layout;
  dc->SetBkMode(platform::kTransparent);
  Text(dc, "Time", l.time_header, kCentred);
  Text(dc, "Assigned Schedules", l.list_label,
       platform::kDtLeft | platform::kDtSingleLine | platform::kDtVCenter);
  Text(dc, "Description", l.description_label,
       platform::kDtLeft | platform::kDtSingleLine | platform::kDtVCenter);

  // "- For Selected Days -" over the profile and the right panel, in a
  // bracket whose ends stop above the labels under it ("Time", "Assigned
  // Schedules"), so that no line runs beside or into them.
  const std::string band = "- For Selected Days -";
  // The text goes first; the lines after it leave a gap of the text's width plus 4 pixels on each
  // side.
  Text(dc, band, l.band, kCentred);
  const int width = dc->GetTextExtent(band).width;
  const int mid = (l.band.left + l.band.right) / 2;
  const int y = l.band.top + l.band.height() / 2;
  // The ends reach down to 2 pixels above the higher of the two labels, but never above the band's
  // middle line: a band from 100 with height 20 gives y 110, labels at 125 and 130 give ends at
  // 123, and a label at 105 would give 110, ends of no length.
  const int ends = std::max(y, std::min(l.time_header.top, l.list_label.top) - 2);
  dc->MoveTo(l.band.left, ends);
  dc->LineTo(l.band.left, y);
  dc->LineTo(mid - width / 2 - 4, y);
  dc->MoveTo(mid + width / 2 + 4, y);
  // right - 1 because the band's right edge is exclusive, so the right end is drawn on the band's
  // last pixel column.
  dc->LineTo(l.band.right - 1, y);
  dc->LineTo(l.band.right - 1, ends);

  // SelectBrush hands back the previous brush, which is put back straight after the hollow frame.
  platform::Brush* old_brush = dc->SelectBrush(platform::StockBrush(platform::kHollowBrush));
  Frame(dc, l.description);
  dc->SelectBrush(old_brush);
  // The description is drawn only when CalScheduleAt returns an entry for the loaded index.
  if (const ScheduleEntry* entry = CalScheduleAt(&cal, st.loaded)) {
    Text(dc, CalDescribeSchedule(*entry), l.description.Inflate(-3, -2),
         platform::kDtCenter | platform::kDtWordBreak);
  }
}

}  // namespace

// The profile and the description change together after a time edit, so both are invalidated and
// erased.
void CalWndInvalidateProfile(WindowHandle window) {
  const CalendarWindowState* st = CalWndState(window);
  if (!st) return;
  platform::InvalidateRect(window, &st->layout.profile, true);
  platform::InvalidateRect(window, &st->layout.description, true);
}

void CalWndUpdateProfileBar(WindowHandle window) {
  const CalendarWindowState* st = CalWndState(window);
  if (!st) return;
  // Range first without a redraw, then the position with one, so the bar is drawn once; highest is
  // 13 at hourly rows and 277 at five-minute rows in the tests.
  platform::SetScrollRange(st->profile_bar, platform::kSbCtl, 0, st->highest, false);
  platform::SetScrollPos(st->profile_bar, platform::kSbCtl, st->scroll, true);
}

void CalWndPaint(WindowHandle window) {
  platform::PaintInfo paint;
  DeviceContext* dc = platform::BeginPaint(window, &paint);
  if (!dc) return;
  // A minimised window draws only its icon and does not read the state.
  if (platform::IsIconic(window)) {
    dc->DrawIcon(0, 0, "ICON_CALENDAR");
  } else if (const CalendarWindowState* st = CalWndState(window)) {
    // The record is dereferenced without a check; it is taken to exist whenever the state does.
    const CalendarRecord& cal = *CalWndRecord(window);
    PaintMonth(dc, *st, cal);
    PaintProfile(dc, *st);
    PaintLabels(dc, *st, cal);
  }
  platform::EndPaint(window, &paint);
}

}  // namespace tavlin
