// Scrolling of the plan window: the horizontal bar moves the view by whole
// columns (checked against the valid time window), the vertical bar by
// lines (first line 1 to the last top line). The keys and the mouse wheel
// come through the same two routines, so every way of scrolling has the
// same limits.
#include <algorithm>

#include "plan_window/plan_window_state.h"
#include "platform/window.h"

namespace tavlin {

// Each code gives a target position and the edge or edges PlanScrollAllowed must check; a thumb
// drop checks both. An unknown code changes nothing.
void PlanWndHScroll(PlanWindowState* st, unsigned code, int thumb) {
  const int old = st->horizontalPosition;
  int pos = old;
  bool checkLeft = false, checkRight = false;
  switch (code) {
    case platform::kSbLineLeft: pos = old - 1; checkLeft = true; break;
    case platform::kSbLineRight: pos = old + 1; checkRight = true; break;
    case platform::kSbPageLeft: pos = old - std::max(1, st->visibleColumns); checkLeft = true; break;
    case platform::kSbPageRight: pos = old + std::max(1, st->visibleColumns); checkRight = true; break;
    case platform::kSbThumbPosition: pos = thumb; checkLeft = checkRight = true; break;
    case platform::kSbLeft: pos = 0; checkLeft = true; break;
    case platform::kSbRight: pos = st->horizontalMaximum; checkRight = true; break;
    default: return;
  }
  // The shift is -d = pos - old columns. Line right gives pos = old + 1 and d = -1, which moves
  // the origin one column later.
  const int d = old - pos;
  const PlanAxis oldAxis = PlanWndAxis(*st);
  const TimeValue newOrigin = PlanShiftOrigin(oldAxis.columnScale, oldAxis.viewOrigin, -d);
  PlanAxis newAxis = oldAxis;
  newAxis.viewOrigin = newOrigin;
  const TimeValue newRight = PlanXToTime(newAxis, st->client.right);
  // A refused scroll returns before any state or the display changes.
  if (!PlanScrollAllowed(oldAxis.viewOrigin, st->rightEdgeTime, newOrigin, newRight, checkLeft,
                         checkRight)) {
    return;
  }
  // Set so that the next paint draws every event over the whole window.
  st->repaintAfterScroll = true;
  st->horizontalPosition = pos;
  st->viewOrigin = newOrigin;
  st->rightEdgeTime = newRight;
  if (d != 0) {
    const platform::Rect area{st->timeLeft, st->statusHeight, st->client.right, st->client.bottom};
    // For one column, the pixels move by d * columnWidth. For d = -1 the uncovered band starts at
    // client.right - columnWidth - 1 and is one pixel wider than a column; for d = 1 it starts at
    // timeLeft. The label row is always invalidated, because its labels change too.
    if (d == -1 || d == 1) {
      // One column: move the pixels and draw only the uncovered column.
      platform::ScrollWindow(st->window, d * st->columnWidth, 0, &area, &area);
      const int x = d == -1 ? st->client.right - st->columnWidth - 1 : st->timeLeft;
      const platform::Rect band{x, st->statusHeight, x + st->columnWidth + 1, st->client.bottom};
      platform::InvalidateRect(st->window, &band, true);
      const platform::Rect labels{st->timeLeft, st->statusHeight, st->client.right, st->linesTop};
      platform::InvalidateRect(st->window, &labels, true);
    } else {
      // Any larger jump repaints the whole area below the status bar.
      platform::InvalidateRect(st->window, &area, true);
    }
  }
  // The bar's position is clamped to 0 through horizontalMaximum.
  platform::SetScrollPos(st->window, platform::kSbHorz, std::clamp(pos, 0, st->horizontalMaximum));
  // The window is painted at once, before the next scroll step arrives.
  platform::UpdateWindow(st->window);
}

void PlanWndVScroll(PlanWindowState* st, unsigned code, int thumb) {
  // Here full is the count of whole lines that fit, at least 1. A bottom of 500, linesTop 60 and
  // lineHeight 20 gives 22 lines a page.
  const int limit = PlanTopLineLimit(st->client.bottom, st->linesTop, st->lineHeight);
  const int full = std::max(1, (st->client.bottom - st->linesTop) / st->lineHeight);
  const int old = st->firstLine;
  int line = old;
  switch (code) {
    case platform::kSbLineUp: line = old - 1; break;
    case platform::kSbLineDown: line = old + 1; break;
    case platform::kSbPageUp: line = old - full; break;
    case platform::kSbPageDown: line = old + full; break;
    case platform::kSbTop: line = 1; break;
    case platform::kSbBottom: line = limit; break;
    case platform::kSbThumbPosition:
    case platform::kSbThumbTrack: line = thumb; break;
    default: return;
  }
  // The line is clamped to 1 through limit, and a scroll that ends where it began repaints
  // nothing.
  line = std::clamp(line, 1, limit);
  if (line == old) return;
  st->repaintAfterScroll = true;
  st->firstLine = line;
  st->lastVisibleLine = line + st->visibleLines - 1;
  platform::SetScrollPos(st->window, platform::kSbVert, line);
  const platform::Rect area{0, st->linesTop, st->client.right, st->client.bottom};
  // For one line, the pixels move by (old - line) * lineHeight. Scrolling down redraws the bottom
  // two rows, scrolling up the top row plus one pixel.
  if (line - old == 1 || line - old == -1) {
    platform::ScrollWindow(st->window, 0, (old - line) * st->lineHeight, &area, &area);
    const platform::Rect band =
        line > old ? platform::Rect{0, st->client.bottom - 2 * st->lineHeight, st->client.right,
                                    st->client.bottom}
                   : platform::Rect{0, st->linesTop, st->client.right, st->linesTop + st->lineHeight + 1};
    platform::InvalidateRect(st->window, &band, true);
  } else {
    platform::InvalidateRect(st->window, &area, true);
  }
  platform::UpdateWindow(st->window);
}

void PlanWndWheel(PlanWindowState* st, int delta, bool horizontal) {
  // Three lines a notch, as desktop views scroll; one column a notch.
  const int notches = delta / platform::kWheelDelta;
  if (notches == 0) return;
  if (horizontal) {
    // Each step goes through PlanWndHScroll, so its limits and repaint apply to every column
    // moved.
    for (int i = 0; i < std::abs(notches); ++i) {
      PlanWndHScroll(st, notches > 0 ? platform::kSbLineRight : platform::kSbLineLeft, 0);
    }
    return;
  }
  // A positive delta scrolls up. Each line is a separate PlanWndVScroll call with its own clamp
  // and repaint.
  for (int i = 0; i < 3 * std::abs(notches); ++i) {
    PlanWndVScroll(st, notches > 0 ? platform::kSbLineUp : platform::kSbLineDown, 0);
  }
}

}  // namespace tavlin
