// The two rows of time labels above the plan's columns drawn on a device
// context, shared by the plan window and the printed plan layout (which
// passes its own band, column width and view origin). Which text goes in
// which cell is plan/plan_labels.h's; this draws them.
#pragma once

#include <cstdint>
#include <string>

#include "os/geometry.h"
#include "platform/device_context.h"
#include "timefmt/time_service.h"

namespace tavlin {

// Draws `text` centred in `cell` on one line when its right end lies left
// of `rightLimit` (on the screen as on paper: a label is never cut).
// Returns whether it drew.
bool PlanDrawLabel(platform::DeviceContext* dc, const platform::Rect& cell, const std::string& text,
                   int rightLimit);

// The labels of the columns of `band` from x = band.left + offset, in the
// current font, for the column scale (Day: date and weekday; Week: the week
// number, never 0, and the date of each week's last day at its right edge;
// Month: month names; Year: years), with the year in the corner. Returns
// the width of the labelled columns when the labels stopped at the end of
// the valid time window, else 0. With a `corner` (paper), the year is
// centred within the corner's columns, in a smaller font when it is wider;
// without one (the screen) it runs on from the band's left edge.
int PlanDrawTimeLabels(platform::DeviceContext* dc, std::uint16_t columnScale,
                       const platform::Rect& band, int offset, int columnWidth,
                       int horizontalPosition, TimeValue viewOrigin,
                       const platform::Rect& corner = platform::Rect{});

}  // namespace tavlin
