/*
 * Builds the label cells for the plan's time band. It splits the band's foot into two rows of
 * rowHeight and walks the columns from viewOrigin, one PlanShiftOrigin step per column. Each
 * column's texts are appended in drawing order. For the Week scale, the last-day dates come in a
 * second pass after all the week numbers, shifted half a column right. The walk stops early once
 * the next column would leave the valid time window, and it records the width that was labelled.
 */
#include "plan/plan_labels.h"

#include <algorithm>
#include <cstdio>

#include "plan/plan_geometry.h"

namespace tavlin {
namespace {

using platform::Rect;

// The buffer is zero-filled, so the returned string is terminated even when the formatter writes
// nothing.
std::string Format(std::int64_t t, const char* format) {
  char buffer[kTimeTextSize] = {};
  TimeFormatDate(TimeToParts64(t), format, buffer, sizeof buffer);
  return buffer;
}

}  // namespace

PlanTimeLabels PlanTimeLabelsFor(std::uint16_t columnScale, const Rect& band, int offset,
                                 int columnWidth, int horizontalPosition, TimeValue viewOrigin,
                                 int rowHeight) {
  PlanTimeLabels labels;
  const int h = rowHeight;
  const int b = band.bottom;
  const Rect lower{band.left, b - h, band.right, b};
  const Rect upper{band.left, b - 2 * h, band.right, b - h};
  const int width = std::max(1, columnWidth);
  // Rounds up, so a column cut by the band's right edge is still labelled: with band width 300,
  // offset 50 and column 100, (250 + 99) / 100 = 3. Clamping width to at least 1 above keeps this
  // division safe.
  const int n = (band.width() - offset + width - 1) / width;
  auto cell = [&](const Rect& row, int j, int shift) {
    const int left = band.left + offset + j * width + shift;
    return Rect{left, row.top, left + width, row.bottom};
  };
  auto add = [&](const Rect& r, std::string text) { labels.cells.push_back({r, std::move(text)}); };
  const int unit = PlanColumnUnitOf(columnScale);
  if (unit == kColumnDay || unit == kColumnWeek || unit == kColumnMonth) {
    labels.hasYear = true;
    // A Week view takes its year from the first week's last day, six days on. A view starting
    // Sunday 27 Dec 2026 shows 2027.
    labels.year = Format(unit == kColumnWeek ? std::int64_t{viewOrigin} + 6 * 86400 : viewOrigin, "Y");
    labels.yearRow = unit == kColumnDay ? upper : lower;
  }
  // In 64 bits: the columns of a Year view may run past 2038.
  std::int64_t t = viewOrigin;
  // Stays n unless the window ends. It then counts the labelled columns, including the one just
  // labelled.
  int drawn = n;
  for (int j = 0; j < n; ++j) {
    switch (unit) {
      case kColumnDay:
        add(cell(upper, j, 0), Format(t, "N e"));
        add(cell(lower, j, 0), Format(t, "E"));
        break;
      case kColumnWeek: {
        const int k = horizontalPosition + j;
        char text[16];
        // Week numbers skip 0. Positions -2, -1, 0 read [-2], [-1], [1].
        std::snprintf(text, sizeof text, "[%d]", k >= 0 ? k + 1 : k);
        const Rect both{cell(upper, j, 0).left, upper.top, cell(upper, j, 0).right, lower.bottom};
        add(both, text);
        break;
      }
      case kColumnMonth:
        add(cell(lower, j, 0), Format(t, "N"));
        // Where December turns into January, the new year above its month.
        if (j > 0 && TimeToParts64(t).mon == 0) add(cell(upper, j, 0), Format(t, "Y"));
        break;
      default: add(cell(lower, j, 0), Format(t, "Y")); break;
    }
    const std::int64_t next = PlanShiftOrigin(columnScale, t, 1);
    // The current column is already labelled. Stop when the next column's start is outside the
    // 64-bit time window.
    if (!TimeInWindow64(next)) {
      drawn = j + 1;
      break;
    }
    t = next;
  }
  if (unit == kColumnWeek) {
    std::int64_t w = std::int64_t{viewOrigin} + 6 * 86400;
    for (int j = 0; j < drawn; ++j) {
      if (!TimeInWindow64(w)) break;
      // A shift of width / 2 centres the date on the column's right edge: column 50..150 gets the
      // cell 100..200.
      add(cell(lower, j, width / 2), Format(w, "N e"));
      w = PlanShiftOrigin(columnScale, w, 1);
    }
  }
  // For example, two of three columns of 100 labelled gives 200. A full run gives 0.
  labels.stoppedWidth = drawn < n ? drawn * width : 0;
  return labels;
}

}  // namespace tavlin
