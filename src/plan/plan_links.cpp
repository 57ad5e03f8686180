/*
 * Turns plan times and event boxes into connector geometry. PlanLinkBox maps an event's time span
 * to pixels through XOf. PlanRouteLink gives the elbow from the predecessor's box to the
 * successor's, PlanArrowHead the filled rows at the tip, and PlanClipSegment trims each straight
 * piece to the grid. PlanLinks lists which predecessor and successor entries to join by walking
 * the events table in key order. Every segment follows the LineTo rule of an excluded end point.
 */
#include "plan/plan_links.h"

#include <algorithm>

#include "containers/keyed_table.h"

namespace tavlin {

using platform::Point;
using platform::Rect;

namespace {

// Times before the view origin go to kPlanFarLeft so clipping drops them. Times past INT32_MAX are
// pinned to kPlanCoordMax before being narrowed to TimeValue.
int XOf(const PlanAxis& axis, std::int64_t time) {
  if (time < axis.viewOrigin) return kPlanFarLeft;
  if (time > INT32_MAX) return kPlanCoordMax;
  return PlanTimeToX(axis, static_cast<TimeValue>(time));
}

}  // namespace

Rect PlanLinkBox(const PlanAxis& axis, TimeValue start, std::int32_t duration, int top, int lineHeight) {
  const int left = XOf(axis, start);
  // The end is summed in 64 bits so start plus duration cannot overflow. A negative duration
  // counts as zero.
  const int right = XOf(axis, static_cast<std::int64_t>(start) + std::max(0, duration));
  // Right is at least kPlanMinimumBoxWidth past left, so a zero-length mark, or an event squeezed
  // far left, still has width.
  return Rect{left, top, std::max(right, left + kPlanMinimumBoxWidth), top + lineHeight};
}

int PlanLinkStub(int lineHeight) { return std::max(4, lineHeight / 3); }
int PlanArrowSize(int lineHeight) { return std::max(3, lineHeight / 6); }

PlanLinkRoute PlanRouteLink(const Rect& pred, const Rect& succ, int stub) {
  PlanLinkRoute route;
  const Point out{pred.right, (pred.top + pred.bottom) / 2};
  route.points.push_back(out);
  // Only the tops are compared to decide whether both boxes sit on one row.
  if (succ.top == pred.top) {
    route.points.push_back(Point{succ.left, out.y});
    route.arrow = PlanArrow::kRight;
    return route;
  }
  // The turn lies stub pixels past the successor's left edge, but never past half its width. A
  // successor 60..66 with stub 8 turns at 60 + 3 = 63.
  const int x = succ.left + std::clamp(stub, 0, std::max(0, succ.width() / 2));
  const bool down = succ.top > pred.top;
  route.points.push_back(Point{x, out.y});
  route.points.push_back(Point{x, down ? succ.top : succ.bottom});
  route.arrow = down ? PlanArrow::kDown : PlanArrow::kUp;
  return route;
}

std::vector<PlanSegment> PlanArrowHead(Point tip, PlanArrow arrow, int size) {
  std::vector<PlanSegment> rows;
  for (int k = 0; k < size; ++k) {
    switch (arrow) {
      case PlanArrow::kRight: {
        const int x = tip.x - 1 - k;
        // Row k is vertical, at x = tip.x - 1 - k, spanning k pixels above and k + 1 below. The +1
        // is there because `to` is excluded.
        rows.push_back({{x, tip.y - k}, {x, tip.y + k + 1}});
        break;
      }
      case PlanArrow::kDown: {
        const int y = tip.y - 1 - k;
        rows.push_back({{tip.x - k, y}, {tip.x + k + 1, y}});
        break;
      }
      case PlanArrow::kUp: {
        const int y = tip.y + 1 + k;
        rows.push_back({{tip.x - k, y}, {tip.x + k + 1, y}});
        break;
      }
    }
  }
  return rows;
}

bool PlanClipSegment(PlanSegment* s, const Rect& clip) {
  if (clip.IsEmpty()) return false;
  // The pixels drawn along the segment's axis, [lo, hi] inclusive, and the
  // fixed coordinate across it.
  auto clipAxis = [](int from, int to, int lo, int hi, int* newFrom, int* newTo) {
    // A zero-length segment draws no pixel, so it is dropped.
    if (from == to) return false;
    if (from < to) {
      // Forward: the drawn pixels from..to-1 are intersected with [lo, hi], and the new `to` is
      // set one past the last kept pixel.
      const int a = std::max(from, lo), b = std::min(to - 1, hi);
      if (a > b) return false;
      *newFrom = a;
      *newTo = b + 1;
    } else {
      // Backward mirror: the pixels run from `from` down to to+1. In a grid spanning 100..299,
      // 400→0 becomes 299→99.
      const int a = std::min(from, hi), b = std::max(to + 1, lo);
      if (a < b) return false;
      *newFrom = a;
      *newTo = b - 1;
    }
    return true;
  };
  if (s->from.y == s->to.y) {
    // The fixed coordinate must lie inside the clip's half-open range, or nothing of the segment
    // shows.
    if (s->from.y < clip.top || s->from.y >= clip.bottom) return false;
    return clipAxis(s->from.x, s->to.x, clip.left, clip.right - 1, &s->from.x, &s->to.x);
  }
  if (s->from.x == s->to.x) {
    if (s->from.x < clip.left || s->from.x >= clip.right) return false;
    return clipAxis(s->from.y, s->to.y, clip.top, clip.bottom - 1, &s->from.y, &s->to.y);
  }
  return false;
}

std::vector<PlanLinkEnds> PlanLinks(const PlanState& state) {
  std::vector<PlanLinkEnds> links;
  EventEntry e, p;
  for (TableResult n = KeyedTableNext(state.eventsTable, 0); n > 0;
       n = KeyedTableNext(state.eventsTable, static_cast<int>(n))) {
    // Successors that can't be read, or whose start is 0, are skipped.
    if (PlanReadEntry(state, static_cast<int>(n), &e) != 1 || e.start == 0) continue;
    // The stored count is capped at kPlanMaxPredecessors before indexing the predecessors array.
    const int count = std::min<int>(e.predecessorCount, kPlanMaxPredecessors);
    for (int i = 0; i < count; ++i) {
      // A predecessor that can't be read, or is untimed, gives no link. The successor's other
      // predecessors are still listed.
      if (PlanReadEntry(state, e.predecessors[i], &p) != 1 || p.start == 0) continue;
      links.push_back({e.predecessors[i], static_cast<std::uint16_t>(n)});
    }
  }
  return links;
}

}  // namespace tavlin
