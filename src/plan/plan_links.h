// Where the plan's overlays go, as plain geometry that the plan window and
// the printed layout both draw: the connector from each predecessor's end
// to its successor's start, its arrowhead, and the clipping of both to the
// grid. Drawing itself is plan_draw/'s.
//
// A connector leaves the predecessor's box at the middle of its right end.
// On the same row it runs straight to the successor's left end, arrow
// pointing right. On another row it runs right to a little past the
// successor's start, then turns down (or up) and ends on the successor's
// top (or bottom) edge, arrow pointing along it:
//
//        +------+
//        | Pred |-----+            stub: how far past the start the
//        +------+     |            turn lies (never past the middle of
//                     v            the successor's box)
//                +---------+
//                |  Succ   |
//                +---------+
//
// Rows are [top, bottom) with the grid line of the next row at `bottom`; x
// of a time before the view's left edge is kPlanFarLeft, so that whatever
// lies left of the grid is clipped away rather than drawn at its edge.
#pragma once

#include <cstdint>
#include <vector>

#include "os/geometry.h"
#include "plan/plan_geometry.h"
#include "plan/plan_state.h"

namespace tavlin {

inline constexpr int kPlanFarLeft = kPlanCoordMin / 2;

// The row box of an event for its connectors: from x of `start` to x of its
// end (at least kPlanMinimumBoxWidth wide), rows [top, top + lineHeight).
platform::Rect PlanLinkBox(const PlanAxis& axis, TimeValue start, std::int32_t duration, int top,
                           int lineHeight);

enum class PlanArrow { kRight, kDown, kUp };

struct PlanLinkRoute {
  // The corners from the predecessor's end to the arrow's tip (2 or 3).
  std::vector<platform::Point> points;
  PlanArrow arrow = PlanArrow::kRight;
};

// The connector from box `pred`'s end to box `succ`'s start.
PlanLinkRoute PlanRouteLink(const platform::Rect& pred, const platform::Rect& succ, int stub);

// The sizes of connectors on rows `lineHeight` pixels high.
int PlanLinkStub(int lineHeight);
int PlanArrowSize(int lineHeight);

// A segment from `from` to `to` as LineTo draws it: `to` not included.
struct PlanSegment {
  platform::Point from, to;
  friend bool operator==(const PlanSegment&, const PlanSegment&) = default;
};

// The arrowhead at `tip` pointing along `arrow`, filled: `size` rows of
// growing width, the first one pixel outside the box the tip touches.
std::vector<PlanSegment> PlanArrowHead(platform::Point tip, PlanArrow arrow, int size);

// The part of a horizontal or vertical segment that lies in `clip`, with
// `to` still excluded; false when none does (or the segment is slanted).
bool PlanClipSegment(PlanSegment* segment, const platform::Rect& clip);

// Every predecessor link of a loaded plan between two timed events: the
// predecessor's and the successor's entries, successors in key order and
// each one's predecessors in its list order.
struct PlanLinkEnds {
  std::uint16_t pred = 0;
  std::uint16_t succ = 0;
};
std::vector<PlanLinkEnds> PlanLinks(const PlanState& state);

}  // namespace tavlin
