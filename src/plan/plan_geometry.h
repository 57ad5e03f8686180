// Plan geometry as plain functions: time to x and back under each column
// scale, lines to y and back, event boxes, scroll limits and snapping. The
// plan window and the printed plan layout both draw through these, with
// their own view values (the window: its view origin, time left and screen
// column width; the layout: the page's left time, the grid's left edge and
// the printed column width).
//
// Arithmetic choices (each tested):
//  - Every product of seconds and pixels is taken in 64 bits. At 31 March
//    23:59:59 a Month column of 802 pixels already gives 2,678,399 x 802
//    > 2^31; only the final coordinate is brought into 16 bits, and it is
//    clipped to -32768..32767, never wrapped.
//  - Both directions agree: PlanXToTime gives the first second drawn at a
//    pixel (division rounded up), so PlanTimeToX(PlanXToTime(x)) == x for
//    every x right of time left. A press shown in the status bar at some
//    time therefore creates the event at that time.
//  - Year columns are computed exactly in integers (no floating point), so
//    1 January 00:00 lies on a column edge and the edge maps back to it.
//  - Snapping is computed in 64 bits: time + resolution / 2 cannot pass 2^31
//    for a 9,999-day resolution.
//  - Lines are always 1 to 255: a y above the line area gives line 1, not 0.
//
// Worked example (Month scale, column 310 px, view origin 1 March 1993):
// 15 March 12:00 is 14.5 days into a 31-day month, so x = time left + 145.
#pragma once

#include <cstdint>

#include "plan/plan_records.h"
#include "timefmt/time_service.h"

namespace tavlin {

// The unit of a column scale (high byte of `columnScale`); any value other
// than Day, Month and Year counts as Week.
enum PlanColumnUnit : int { kColumnDay = 1, kColumnWeek = 2, kColumnMonth = 3, kColumnYear = 4 };
int PlanColumnUnitOf(std::uint16_t columnScale);

inline constexpr int kPlanFirstLine = 1;
inline constexpr int kPlanLastLine = 255;
inline constexpr int kPlanCoordMin = -32768;
inline constexpr int kPlanCoordMax = 32767;

// The scale limits of the scale dialog, applied to values read from a file.
inline constexpr int kPlanColumnWidthMin = 25;   // hundredths of an inch
inline constexpr int kPlanColumnWidthMax = 500;
inline constexpr int kPlanLineHeightMin = 10;
inline constexpr int kPlanLineHeightMax = 200;
inline constexpr int kPlanResolutionCountMin = 1;
inline constexpr int kPlanResolutionCountMax = 9999;

// Bits of PlanClampScale's result: which field was out of range.
inline constexpr int kPlanClampedColumnWidth = 1;
inline constexpr int kPlanClampedLineHeight = 2;
inline constexpr int kPlanClampedResolution = 4;
// Brings `columnWidth`, `lineHeight` and `resolutionCount` of a header read
// from a file into the scale dialog's limits (and `resolutionSeconds` in
// line with the count and unit when the count changed, or when it is not
// positive). Returns the bits of the fields changed, 0 when none.
int PlanClampScale(PlanHeader* header);

// Pixels of a length in hundredths of an inch at `pixelsPerInch`: the
// product in 64 bits, at least 1 pixel, so no later division divides by 0.
int PlanPixels(int pixelsPerInch, int hundredths);

// The start of the column unit that holds `planStart`: the day (Day), the
// week beginning on the weekday of the scale's low byte (Week), the first of
// the month (Month), 1 January (Year).
TimeValue PlanScaleOrigin(TimeValue planStart, std::uint16_t columnScale);

// What x and time are measured against.
struct PlanAxis {
  std::uint16_t columnScale = 512;
  TimeValue viewOrigin = 0;  // time at `timeLeft`
  int columnWidth = 1;       // pixels, at least 1
  int timeLeft = 0;          // x of the view origin
};

// `time` snapped to a multiple of `resolution` counted from `base`, to the
// nearest (halves up); 64-bit arithmetic, the result kept within 32 bits.
// A resolution below 1 leaves the time as it is.
TimeValue PlanSnapTime(TimeValue time, std::int32_t resolution, TimeValue base = 0);

// x of `time` (snapped first when `snap`), or -1 when the time lies before
// the view origin; clipped to kPlanCoordMin..kPlanCoordMax.
int PlanTimeToX(const PlanAxis& axis, TimeValue time, bool snap = false, std::int32_t resolution = 0);
// The first time drawn at `x` (snapped from `base` when `snap`), kept
// within the 32-bit time range.
TimeValue PlanXToTime(const PlanAxis& axis, int x, bool snap = false, std::int32_t resolution = 0,
                      TimeValue base = 0);
// The same unsnapped and in 64 bits: the edge of a view may lie past 2038
// (a Year view that shows 2034 ends there), and a view's edges are compared
// and scrolled as they are.
std::int64_t PlanXToTime64(const PlanAxis& axis, int x);

// The line at `y` with `firstLine` at `linesTop`: always 1 to 255 (floor
// division, so a y above the area gives the first line shown, at least 1).
int PlanLineAtY(int y, int linesTop, int lineHeight, int firstLine);
// The top of `line`'s row.
int PlanLineTop(int line, int linesTop, int lineHeight, int firstLine);

// An event's box on a line row between `left` and `right` edges of a view
// whose right edge shows `rightTime`: the visible part of [start, start +
// duration), at least kPlanMinimumBoxWidth pixels wide (a zero-length event
// is a mark at its start). `visible` false when nothing of it is shown.
inline constexpr int kPlanMinimumBoxWidth = 2;
struct PlanEventBox {
  bool visible = false;
  int left = 0;
  int right = 0;
  std::int64_t clippedSeconds = 0;  // seconds of the event before the view origin
};
PlanEventBox PlanEventSpan(const PlanAxis& axis, TimeValue start, std::int32_t duration,
                           std::int64_t rightTime, int clientRight);

// The horizontal scroll maximum: Day and Week by the plan's extent less the
// visible columns, Month 12 x years + 3, Year years + 1; always at least 1
// (an empty plan has plan end 0).
int PlanHorizontalMaximum(std::uint16_t columnScale, TimeValue scaleOrigin, TimeValue planEnd,
                          int visibleColumns);

// The highest first line: 255 less the whole lines that fit, plus 1, within
// 1 to 255 (a window too small for one whole line scrolls to 255 at most).
int PlanTopLineLimit(int clientBottom, int linesTop, int lineHeight);

// Whether a horizontal scroll from the view [oldOrigin, oldRight] to
// [newOrigin, newRight] may happen: each edge must lie in the valid time
// window or move toward it. `leftward`/`rightward` say which edges the move
// is checked on (a thumb move checks both).
bool PlanScrollAllowed(std::int64_t oldOrigin, std::int64_t oldRight, std::int64_t newOrigin,
                       std::int64_t newRight, bool checkLeft, bool checkRight);

}  // namespace tavlin

namespace tavlin {

// The view origin `columns` columns after `origin` (before it when
// negative): days and weeks by seconds, months and years on the calendar
// (the day of the month kept where the month has it). In 64 bits: the
// columns of a view may run past 2038.
std::int64_t PlanShiftOrigin(std::uint16_t columnScale, std::int64_t origin, int columns);

// The step in seconds a mouse position snaps to: whole days for the Days
// unit, whole hours for Hours, and for Minutes a step chosen by how many
// minutes one pixel covers (m = seconds per column / column width / 60):
// 3600 for m >= 30, 1800 for m >= 15, 900 for m >= 10, 600 for m >= 5,
// 300 for m >= 1, else 60. Any other unit snaps by `resolutionSeconds`.
// Example: Week columns of 96 px are 105 minutes a pixel, so Minutes snap
// to whole hours; Day columns of 96 px are 15 minutes a pixel: 1800.
std::int32_t PlanMouseStep(std::uint16_t resolutionUnit, std::int32_t resolutionSeconds,
                           std::uint16_t columnScale, int columnWidth);

// The two end zones of an event box [left, right): `width` pixels inside
// each end, never past the other end; empty (left == right) at an end that
// lies outside the view (`startClipped`, `endClipped`).
struct PlanZones {
  int startLeft = 0, startRight = 0;
  int endLeft = 0, endRight = 0;
};
PlanZones PlanEventZones(int left, int right, int width, bool startClipped, bool endClipped);

}  // namespace tavlin
