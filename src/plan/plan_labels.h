// The two rows of time labels above the plan's columns, shared by the plan
// window and the printed plan layout (which passes its own band, column
// width and view origin): which text goes in which cell. No drawing here:
// the row height comes from the caller's font, and the caller draws each
// text centred in its cell (plan_draw/time_labels.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/geometry.h"
#include "timefmt/time_service.h"

namespace tavlin {

struct PlanTimeLabel {
  platform::Rect cell;  // the text goes centred in it, on one line
  std::string text;
};

struct PlanTimeLabels {
  // The year of the view for the corner, and the row it goes in (Day: the
  // upper row; Week, of the first week's last day, and Month: the lower
  // row; none for Year).
  bool hasYear = false;
  std::string year;
  platform::Rect yearRow;
  // The column labels in drawing order.
  std::vector<PlanTimeLabel> cells;
  // The width of the labelled columns when the labels stopped at the end of
  // the valid time window, else 0.
  int stoppedWidth = 0;
};

// The labels of the columns of `band` from x = band.left + offset, in rows
// of `rowHeight` at the band's foot, for the column scale (Day: date and
// weekday; Week: the week number, never 0, and the date of each week's last
// day at its right edge; Month: month names; Year: years). The week numbers
// count from `horizontalPosition`; the first column shows `viewOrigin`.
PlanTimeLabels PlanTimeLabelsFor(std::uint16_t columnScale, const platform::Rect& band, int offset,
                                 int columnWidth, int horizontalPosition, TimeValue viewOrigin,
                                 int rowHeight);

}  // namespace tavlin
