// What the plan grid shows beyond the events, drawn on a device context
// for the plan window and the printed layout alike: the days off shaded
// under the grid, the predecessor connectors under the boxes, and the
// driving chain of an event (its connectors under the boxes, a frame round
// each of its boxes over them). Where each goes is plan/plan_links.h's.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "os/geometry.h"
#include "plan/plan_chain.h"
#include "plan/plan_geometry.h"
#include "plan/plan_links.h"
#include "plan/plan_state.h"
#include "platform/device_context.h"

namespace tavlin {

// The color of the driving chain's frames and connectors.
inline constexpr platform::ColorRef kPlanChainColor = platform::Rgb(224, 64, 0);

// The light shade of a day off on a grid of `background` with lines of
// `lines`: one eighth of the way from the background to the lines.
platform::ColorRef PlanDaysOffShade(platform::ColorRef background, platform::ColorRef lines);

// Where the overlays of one view go.
struct PlanOverlayView {
  PlanAxis axis;
  platform::Rect clip;  // the grid: nothing is drawn outside it
  int lineHeight = 1;
  // The top of `line`'s row in this view (any line, shown or not).
  std::function<int(int line)> lineTop;
};

// Whether a column scale shows days off (Day and Week).
bool PlanShowsDaysOff(std::uint16_t columnScale);

// Shades the days of `off` (day d from 00:00 of `firstDay` + d days) that
// are days off, as whole days merged into runs, over the grid's height.
void PlanShadeDaysOff(platform::DeviceContext* dc, const PlanOverlayView& view, TimeValue firstDay,
                      const std::vector<bool>& off, platform::ColorRef shade);

// Draws the connectors of `links` in `color`, each with its arrowhead.
void PlanDrawLinks(platform::DeviceContext* dc, const PlanState& plan, const PlanOverlayView& view,
                   const std::vector<PlanLinkEnds>& links, platform::ColorRef color, int width);

// The connectors between consecutive events of `chain`.
std::vector<PlanLinkEnds> PlanChainLinks(const PlanChain& chain);

// A frame two pens wide just inside each box of `chain` that is shown;
// `boxOf` gives an event's box as drawn, false when it is not shown.
void PlanFrameChain(platform::DeviceContext* dc, const PlanState& plan, const PlanChain& chain,
                    const std::function<bool(const EventEntry&, platform::Rect*)>& boxOf, int penWidth);

}  // namespace tavlin
