/*
 * Draws the plan grid's optional overlays onto a device context: days off shaded as merged runs,
 * connectors from predecessor to successor with arrowheads, and frames round the boxes of a
 * driving chain. Each drawing entry point takes a PlanOverlayView for the time axis, the grid's
 * clip rectangle and the row geometry. Connector routes come from PlanRouteLink, and each segment
 * is clipped to the grid before it is drawn. PenScope selects a pen for the length of one call and
 * puts the previous pen back afterwards.
 */
#include "plan_draw/plan_overlays.h"

#include <algorithm>

namespace tavlin {
namespace {

using platform::DeviceContext;
using platform::Rect;

// A pen selected for a scope and deleted after it.
class PenScope {
 public:
  // The width is floored at 1, so a zero or negative width still draws a thin line.
  PenScope(DeviceContext* dc, platform::ColorRef color, int width)
      : dc_(dc), pen_(platform::CreatePen(platform::kPsSolid, std::max(1, width), color)) {
    // The pen is selected only when it was created; otherwise before_ stays null and the
    // destructor selects nothing back.
    if (pen_ != nullptr) before_ = dc_->SelectPen(pen_);
  }
  ~PenScope() {
    // The old pen goes back in first so the created pen is no longer selected when it is deleted.
    if (before_ != nullptr) dc_->SelectPen(before_);
    if (pen_ != nullptr) platform::DeleteObject(pen_);
  }
  PenScope(const PenScope&) = delete;
  PenScope& operator=(const PenScope&) = delete;

 private:
  DeviceContext* dc_;
  platform::Pen* pen_;
  platform::Pen* before_ = nullptr;
};

void Draw(DeviceContext* dc, PlanSegment s, const Rect& clip) {
  // PlanClipSegment trims s in place to the clip; false means no part of it lies inside, so
  // nothing is drawn.
  if (!PlanClipSegment(&s, clip)) return;
  dc->MoveTo(s.from.x, s.from.y);
  dc->LineTo(s.to.x, s.to.y);
}

Rect BoxOf(const PlanOverlayView& view, const EventEntry& e) {
  return PlanLinkBox(view.axis, e.start, e.duration, view.lineTop(e.line), view.lineHeight);
}

}  // namespace

platform::ColorRef PlanDaysOffShade(platform::ColorRef background, platform::ColorRef lines) {
  // Moves each channel one eighth of the way toward the line colour, with integer division: a
  // background of 255 and lines of 192 give 255 + (-63)/8 = 255 - 7 = 248.
  auto mix = [](int b, int l) { return b + (l - b) / 8; };
  return platform::Rgb(mix(platform::RedOf(background), platform::RedOf(lines)),
                       mix(platform::GreenOf(background), platform::GreenOf(lines)),
                       mix(platform::BlueOf(background), platform::BlueOf(lines)));
}

bool PlanShowsDaysOff(std::uint16_t columnScale) {
  const int unit = PlanColumnUnitOf(columnScale);
  return unit == kColumnDay || unit == kColumnWeek;
}

void PlanShadeDaysOff(DeviceContext* dc, const PlanOverlayView& view, TimeValue firstDay,
                      const std::vector<bool>& off, platform::ColorRef shade) {
  platform::Brush* brush = platform::CreateSolidBrush(shade);
  if (brush == nullptr) return;
  auto xOf = [&](std::size_t day) {
    // The day's time is built in 64 bits, at 86400 seconds a day, so a long run of days cannot
    // overflow before the range checks below.
    const std::int64_t t = static_cast<std::int64_t>(firstDay) + static_cast<std::int64_t>(day) * 86400;
    // A day before the view origin is clamped to the grid's left edge, and a time past the 32-bit
    // range to its right edge, so a run that starts or ends off the axis still fills up to the
    // edge.
    if (t < view.axis.viewOrigin) return view.clip.left;
    if (t > INT32_MAX) return view.clip.right;
    return PlanTimeToX(view.axis, static_cast<TimeValue>(t));
  };
  for (std::size_t d = 0; d < off.size();) {
    if (!off[d]) {
      ++d;
      continue;
    }
    std::size_t end = d;
    while (end < off.size() && off[end]) ++end;
    // Consecutive days off form one fill from the start of the first to the start of the next
    // working day: off = {0,1,1,0,1} gives one fill over days 1–2 and one over day 4. Intersecting
    // with the clip keeps each fill inside the grid.
    const Rect run = Rect{xOf(d), view.clip.top, xOf(end), view.clip.bottom}.Intersect(view.clip);
    if (!run.IsEmpty()) dc->FillRect(run, brush);
    d = end;
  }
  platform::DeleteObject(brush);
}

void PlanDrawLinks(DeviceContext* dc, const PlanState& plan, const PlanOverlayView& view,
                   const std::vector<PlanLinkEnds>& links, platform::ColorRef color, int width) {
  // Returns before creating a pen when there is nothing to draw.
  if (links.empty()) return;
  const PenScope pen(dc, color, width);
  const int stub = PlanLinkStub(view.lineHeight);
  const int arrow = PlanArrowSize(view.lineHeight);
  EventEntry pred, succ;
  for (const PlanLinkEnds& link : links) {
    // A link whose predecessor or successor cannot be read is skipped, and the rest are still
    // drawn.
    if (PlanReadEntry(plan, link.pred, &pred) != 1 || PlanReadEntry(plan, link.succ, &succ) != 1) continue;
    const Rect from = BoxOf(view, pred);
    const Rect to = BoxOf(view, succ);
    // Neither end nor the rows between them near the grid: nothing to draw.
    if (std::max(from.bottom, to.bottom) < view.clip.top || std::min(from.top, to.top) > view.clip.bottom ||
        std::max(from.right, to.right) + stub < view.clip.left || from.right > view.clip.right) {
      continue;
    }
    // Each consecutive pair of route points is one segment; the arrowhead is then drawn at the
    // last point, pointing in the route's arrow direction.
    const PlanLinkRoute route = PlanRouteLink(from, to, stub);
    for (std::size_t i = 0; i + 1 < route.points.size(); ++i) {
      Draw(dc, PlanSegment{route.points[i], route.points[i + 1]}, view.clip);
    }
    for (const PlanSegment& s : PlanArrowHead(route.points.back(), route.arrow, arrow)) Draw(dc, s, view.clip);
  }
}

std::vector<PlanLinkEnds> PlanChainLinks(const PlanChain& chain) {
  std::vector<PlanLinkEnds> links;
  // Writing the test as i + 1 < size avoids unsigned wrap on an empty chain. A chain of n events
  // gives n - 1 links, and none for zero or one event.
  for (std::size_t i = 0; i + 1 < chain.entries.size(); ++i) {
    links.push_back({chain.entries[i], chain.entries[i + 1]});
  }
  return links;
}

void PlanFrameChain(DeviceContext* dc, const PlanState& plan, const PlanChain& chain,
                    const std::function<bool(const EventEntry&, Rect*)>& boxOf, int penWidth) {
  const PenScope pen(dc, kPlanChainColor, penWidth);
  // A hollow brush makes Rectangle draw only the outline, so the box under the frame stays
  // visible; the previous brush is selected back at the end.
  platform::Brush* before = dc->SelectBrush(platform::StockBrush(platform::kHollowBrush));
  EventEntry e;
  for (const std::uint16_t entry : chain.entries) {
    Rect box;
    if (PlanReadEntry(plan, entry, &e) != 1 || !boxOf(e, &box)) continue;
    for (int k = 0; k < 2; ++k) {
      // With k = 0 the frame is drawn at the box's edge, and with k = 1 one pen width inside it. A
      // box too small for the inner rectangle gets only the outer one.
      const Rect r = box.Inflate(-k * penWidth, -k * penWidth);
      if (!r.IsEmpty()) dc->Rectangle(r.left, r.top, r.right, r.bottom);
    }
  }
  if (before != nullptr) dc->SelectBrush(before);
}

}  // namespace tavlin
