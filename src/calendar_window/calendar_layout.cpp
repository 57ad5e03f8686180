/*
 * Turns the system-font units into pixel rectangles for every element, maps a mouse point back to
 * a cell, weekday column or profile row, and does the day profile's scrolling and painting
 * arithmetic. CalComputeLayout is called first, and the rectangle and hit-test helpers read the
 * CalLayout it returns. Minute availability lives in a MinuteMap bitmap holding one bit per minute
 * of the day, bit minute % 8 of byte minute / 8. Every function taking a resolution passes it
 * through CalValidResolution first.
 */
#include "calendar_window/calendar_layout.h"

#include <algorithm>
#include <cstdio>

namespace tavlin {

using platform::Point;
using platform::Rect;

CalLayout CalComputeLayout(int cw, int ch, int arrow_width, int hbar_height, int vbar_width) {
  CalLayout l;
  l.cw = cw;
  l.ch = ch;
  // For example, 15 × 8 / 2 + 8 = 68 when cw is 8.
  const int title_left = (15 * cw) / 2 + cw;
  l.title = {title_left, 2 * ch - hbar_height, title_left + 20 * cw, 2 * ch};
  // The month bar is two arrows wide and shares the title's height, which ends at 2 ch and is one
  // scroll bar tall.
  l.month_bar = {title_left - 2 * arrow_width, l.title.top, title_left, l.title.bottom};
  l.year_bar = {l.title.right, l.title.top, l.title.right + 2 * arrow_width, l.title.bottom};
  l.header = {cw, 2 * ch, 36 * cw, 4 * ch};
  l.grid = {cw, 4 * ch, 36 * cw, 16 * ch};
  l.time_header = {38 * cw, ch, 46 * cw, 2 * ch};
  l.profile_top = 2 * ch;
  // Row height is ch plus a quarter; for example, 20 when ch is 16.
  l.row_height = ch + ch / 4;
  l.bar_left = 38 * cw;
  l.label_left = 40 * cw;
  l.profile_right = 46 * cw;
  l.profile = {l.bar_left, l.profile_top, l.profile_right,
               l.profile_top + kCalProfileRows * l.row_height};
  // One pixel taller than the profile: 32 to 253 against a profile bottom of 252 in the sample.
  l.profile_bar = {46 * cw, 2 * ch, 46 * cw + vbar_width,
                   2 * ch + kCalProfileRows * l.row_height + 1};
  // Leaves one cw of space between the profile's scroll bar and the panel.
  const int r = 47 * cw + vbar_width;
  // The right panel is wide enough for a schedule line with a long name and
  // type, and its buttons for their labels; its contents start half a line
  // below the group line of the band.
  const int panel = 36 * cw;
  const int half = ch / 2;
  l.right_panel = r;
  l.band = {38 * cw, 0, r + panel, ch};
  l.list_label = {r, ch + half, r + panel, 2 * ch + half};
  l.list = {r, 2 * ch + half, r + panel, 9 * ch + half};
  l.description_label = {r, 4 * ch + half, r + panel, 5 * ch + half};
  l.description = {r, 5 * ch + half, r + panel, 8 * ch + half};
  const int bw = 14 * cw;
  const int bh = ch + half;
  // Three equal gaps around two buttons; for example, (288 - 224) / 3 = 21.
  const int g = (panel - 2 * bw) / 3;
  const int top = l.description.bottom;
  // Centres the two button rows, a block of 3.5 ch, between the description and the profile
  // bottom; for example, 136 + (252 - 56 - 136) / 2 = 166.
  const int row1 = top + (l.profile.bottom - 3 * ch - half - top) / 2;
  const int row2 = row1 + half + bh;
  const int x1 = r + g;
  const int x2 = r + 2 * g + bw;
  l.buttons[0] = {x1, row1, x1 + bw, row1 + bh};
  l.buttons[1] = {x2, row1, x2 + bw, row1 + bh};
  l.buttons[2] = {x1, row2, x1 + bw, row2 + bh};
  l.buttons[3] = {x2, row2, x2 + bw, row2 + bh};
  // The width leaves 3 cw past the panel.
  l.client = {3 * cw + r + panel, 17 * ch};
  return l;
}

Rect CalCellRect(const CalLayout& l, int row, int column) {
  // Row and column are not range-checked, so callers keep them within 6 × 7.
  const int x = l.grid.left + 5 * l.cw * column;
  const int y = l.grid.top + 2 * l.ch * row;
  return {x, y, x + 5 * l.cw, y + 2 * l.ch};
}

Rect CalHeaderColumnRect(const CalLayout& l, int column) {
  const int x = l.header.left + 5 * l.cw * column;
  return {x, l.header.top, x + 5 * l.cw, l.header.bottom};
}

Rect CalRowRect(const CalLayout& l, int row) {
  const int y = l.profile_top + row * l.row_height;
  return {l.bar_left, y, l.profile_right, y + l.row_height};
}

Rect CalRowBarRect(const CalLayout& l, int row) {
  Rect r = CalRowRect(l, row);
  r.right = l.label_left;
  return r;
}

Rect CalRowLabelRect(const CalLayout& l, int row) {
  Rect r = CalRowRect(l, row);
  r.left = l.label_left;
  return r;
}

CalArea CalHitTest(const CalLayout& l, Point p, int* index) {
  int unused = 0;
  // Lets callers pass a null index.
  int& out = index ? *index : unused;
  // Positive units are required so the divisions below never divide by zero on a layout that was
  // never computed.
  if (l.grid.Contains(p) && l.cw > 0 && l.ch > 0) {
    const int column = (p.x - l.grid.left) / (5 * l.cw);
    const int row = (p.y - l.grid.top) / (2 * l.ch);
    // The min calls keep the index within 0..41 whatever the point's offset. For example, (50,
    // 100) with cw 8 and ch 16 gives row 36 / 32 = 1 and column 42 / 40 = 1, so cell 8.
    out = std::min(row, kGridRows - 1) * kGridColumns + std::min(column, kGridColumns - 1);
    return CalArea::kGrid;
  }
  if (l.header.Contains(p) && l.cw > 0) {
    out = std::min((p.x - l.header.left) / (5 * l.cw), kGridColumns - 1);
    return CalArea::kHeader;
  }
  if (l.profile.Contains(p) && l.row_height > 0) {
    // For example, (330, 60) gives (60 - 32) / 20 = row 1.
    out = std::min((p.y - l.profile_top) / l.row_height, kCalProfileRows - 1);
    return CalArea::kProfile;
  }
  out = -1;
  return CalArea::kNone;
}

int CalValidResolution(int resolution) {
  switch (resolution) {
    case 5:
    case 10:
    case 15:
    case 20:
    case 30:
    case 60: return resolution;
    // For example, 45 becomes 60.
    default: return 60;
  }
}

int CalHighestScroll(int resolution) {
  // For example, 1440 / 15 - 11 = 85.
  return kMinutesPerDay / CalValidResolution(resolution) - kCalProfileRows;
}

int CalScrollForStart(int day_start, int resolution) {
  const int r = CalValidResolution(resolution);
  // For example, 1400 / 60 = 23 is brought down to 13.
  return std::clamp(day_start / r, 0, CalHighestScroll(r));
}

int CalScrollProfile(unsigned code, int thumb, int position, int highest) {
  int p = position;
  switch (code) {
    case platform::kSbLineUp: p = position - 1; break;
    case platform::kSbLineDown: p = position + 1; break;
    case platform::kSbPageUp:
      // Page Up stops at 0 rather than going negative.
      p = position < kCalProfileRows ? 0 : position - kCalProfileRows;
      break;
    case platform::kSbPageDown: p = position + kCalProfileRows; break;
    case platform::kSbTop: p = 0; break;
    case platform::kSbBottom: p = highest; break;
    case platform::kSbThumbPosition:
    case platform::kSbThumbTrack: p = thumb; break;
    default: break;
  }
  // max guards against a negative highest, which would otherwise give clamp an inverted range.
  return std::clamp(p, 0, std::max(highest, 0));
}

int CalRowMinute(int row, int scroll, int resolution) {
  return (row + scroll) * CalValidResolution(resolution);
}

std::string CalTimeLabel(int minute) {
  char text[16];
  // % 100 keeps the hours to two digits; for example, 1439 gives "23:59".
  std::snprintf(text, sizeof text, "%.2d:%.2d", (minute / 60) % 100, minute % 60);
  return text;
}

bool CalMinuteUnavailable(const MinuteMap& map, int minute) {
  // Minutes outside the day count as unavailable.
  if (minute < 0 || minute >= kMinutesPerDay) return true;
  // For example, minute 495 is bit 7 of byte 61.
  return ((map[static_cast<std::size_t>(minute / 8)] >> (minute % 8)) & 1) != 0;
}

namespace {

void SetMinute(MinuteMap* map, int minute, bool unavailable) {
  auto& byte = (*map)[static_cast<std::size_t>(minute / 8)];
  const auto bit = static_cast<std::uint8_t>(1u << (minute % 8));
  // Sets the bit when unavailable and clears it otherwise.
  byte = static_cast<std::uint8_t>(unavailable ? (byte | bit) : (byte & ~bit));
}

}  // namespace

std::vector<CalRun> CalRowRuns(const MinuteMap& map, int first_minute, int resolution, int top,
                               int height) {
  std::vector<CalRun> runs;
  const int r = CalValidResolution(resolution);
  int m = 0;
  // Groups consecutive minutes of the same state, scaling each run's edge as m × height / r. The
  // last run ends exactly at top + height, so rounding leaves no gap. For example, first minute
  // 480, r 60 and a 20-pixel row from 100 split into 100–105, 105–110 and 110–120 when minutes
  // 495–509 are unavailable.
  while (m < r) {
    const bool state = CalMinuteUnavailable(map, first_minute + m);
    int end = m + 1;
    while (end < r && CalMinuteUnavailable(map, first_minute + end) == state) ++end;
    CalRun run;
    run.top = top + m * height / r;
    run.bottom = end == r ? top + height : top + end * height / r;
    run.unavailable = state;
    runs.push_back(run);
    m = end;
  }
  return runs;
}

int CalPaintRows(MinuteMap* map, int first_row, int last_row, int scroll, int resolution) {
  // Accepts a drag in either direction.
  if (first_row > last_row) std::swap(first_row, last_row);
  const int from = std::max(CalRowMinute(first_row, scroll, resolution), 0);
  // Capped at 1440, so no bit past minute 1439 is written.
  const int to = std::min(CalRowMinute(last_row + 1, scroll, resolution), kMinutesPerDay);
  // When the rows lie wholly past midnight, nothing is painted, and the result reports minute
  // 1439's state.
  if (from >= kMinutesPerDay) return CalMinuteUnavailable(*map, kMinutesPerDay - 1) ? 1 : 0;
  // Toggles from the first minute's state: if it is available, every minute becomes unavailable,
  // and the reverse.
  const bool unavailable = !CalMinuteUnavailable(*map, from);
  for (int m = from; m < to; ++m) SetMinute(map, m, unavailable);
  return unavailable ? 1 : 0;
}

bool CalCellInRun(int cell, int from, int to) {
  // Inclusive at both ends, in either order.
  if (from > to) std::swap(from, to);
  return cell >= from && cell <= to;
}

}  // namespace tavlin
