// The calendar window's geometry and arithmetic, as plain functions: where
// each element lies (in pixels, computed from the system font's units cw
// and ch), which of the three mouse areas a point falls in, which minutes a
// profile row shows and how its bar splits into available and unavailable
// runs, and how the profile scrolls.
//
// The month grid is 6 rows of 2 ch by 7 columns of 5 cw, x from cw to
// 36 cw and y from 4 ch to 16 ch; the weekday header above it runs from
// 2 ch to 4 ch. The day profile has 11 rows of ch + ch / 4 from y 2 ch, a
// bar column at x 38 cw (2 cw wide) and a time label column (6 cw wide).
// The right panel starts at R = 47 cw + the vertical scroll bar's width.
//
// Worked cases of the profile arithmetic: with resolution 60 the highest
// first row is 1440 / 60 - 11 = 13 (13:00, the last row 23:00-24:00); with
// resolution 5 it is 288 - 11 = 277 (23:05). Row i shows the minutes from
// (i + scroll position) × r to that plus r.
#pragma once

#include <string>
#include <vector>

#include "calendar/calendar_records.h"
#include "os/geometry.h"
#include "platform/messages.h"

namespace tavlin {

constexpr int kCalProfileRows = 11;

struct CalLayout {
  int cw = 0;
  int ch = 0;
  platform::Rect title;        // month and year, framed
  platform::Rect month_bar;    // scroll bar 301, left of the title
  platform::Rect year_bar;     // scroll bar 302, right of the title
  platform::Rect header;       // weekday names
  platform::Rect grid;         // 6 x 7 day cells
  platform::Rect time_header;  // "Time"
  platform::Rect band;         // "- For Selected Days -"
  int profile_top = 0;
  int row_height = 0;
  int bar_left = 0;    // bar column: bar_left .. label_left
  int label_left = 0;  // label column: label_left .. profile_right
  int profile_right = 0;
  platform::Rect profile;      // the 11 rows, bars and labels
  platform::Rect profile_bar;  // scroll bar 303
  int right_panel = 0;         // R
  platform::Rect list_label;
  platform::Rect list;  // drop-down list 304, its dropped height included
  platform::Rect description_label;
  platform::Rect description;
  platform::Rect buttons[4];  // New, Delete, Rename, Revert
  platform::Size client;      // the window's client size
};

// The layout for system-font units cw and ch, the arrow width and height of
// a horizontal scroll bar and the width of a vertical one.
CalLayout CalComputeLayout(int cw, int ch, int arrow_width, int hbar_height, int vbar_width);

platform::Rect CalCellRect(const CalLayout& layout, int row, int column);
platform::Rect CalHeaderColumnRect(const CalLayout& layout, int column);
platform::Rect CalRowRect(const CalLayout& layout, int row);  // bar and label
platform::Rect CalRowBarRect(const CalLayout& layout, int row);
platform::Rect CalRowLabelRect(const CalLayout& layout, int row);

// The mouse areas; `index` is the cell (row × 7 + column), the weekday
// column or the profile row under the point.
enum class CalArea { kNone, kGrid, kHeader, kProfile };
CalArea CalHitTest(const CalLayout& layout, platform::Point point, int* index);

// A resolution the profile can show: 5, 10, 15, 20, 30 or 60; any other
// value counts as 60.
int CalValidResolution(int resolution);
// The highest scroll position (first row shown, in rows): 1440 / r - 11.
int CalHighestScroll(int resolution);
// The scroll position that shows `day_start`, brought into 0 .. highest so
// that no row beyond midnight is ever shown.
int CalScrollForStart(int day_start, int resolution);
// The position after a scroll code of scroll bar 303 (thumb: the given
// position), kept in 0 .. highest.
int CalScrollProfile(unsigned code, int thumb, int position, int highest);

// The first minute of profile row `row`.
int CalRowMinute(int row, int scroll, int resolution);
// "HH:MM" of a minute of the day.
std::string CalTimeLabel(int minute);

// The runs of one profile row's bar, top to bottom: the minutes
// first .. first + r - 1 grouped by state, each as tall as its share of
// `height` (the last one ends at top + height).
struct CalRun {
  int top = 0;
  int bottom = 0;
  bool unavailable = false;
};
std::vector<CalRun> CalRowRuns(const MinuteMap& map, int first_minute, int resolution, int top,
                               int height);

bool CalMinuteUnavailable(const MinuteMap& map, int minute);
// Paints the minutes of rows first_row .. last_row (either order) at the
// scroll position: all available when the first of them is unavailable,
// else all unavailable. Minutes beyond 1439 are never touched. Returns
// 1 when they became unavailable, 0 when available.
int CalPaintRows(MinuteMap* map, int first_row, int last_row, int scroll, int resolution);

// The cells from `from` to `to` (cell numbers, either order) in reading
// order, for marking a run of days.
bool CalCellInRun(int cell, int from, int to);

}  // namespace tavlin
