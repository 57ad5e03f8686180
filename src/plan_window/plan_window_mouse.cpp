// The mouse in the plan window: a press in the number strip selects a line;
// a press in the time area selects the event under it and starts a drag
// (move, or stretch when on an end zone), or starts creating an event on
// empty ground. The drop writes the record to the working copy and
// reloads; a drag that ends without a drop (capture lost, the window
// deactivated or closed) leaves nothing behind.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/records.h"
#include "os/message_box.h"
#include "plan/plan_change.h"
#include "plan/plan_colors.h"
#include "plan/plan_edit.h"
#include "plan/plan_history.h"
#include "plan/plan_load.h"
#include "plan/plan_timing.h"
#include "plan_window/plan_dialogs.h"
#include "plan_window/plan_window.h"
#include "plan_window/plan_window_state.h"
#include "platform/window.h"

namespace tavlin {
namespace {

using platform::Point;
using platform::Rect;

bool InLineArea(const PlanWindowState& st, Point p) {
  return p.x >= 0 && p.x < st.client.right && p.y >= st.linesTop && p.y < st.client.bottom;
}
bool InTimeArea(const PlanWindowState& st, Point p) {
  const int right = st.labelWidth != 0 ? st.timeLeft + st.labelWidth : st.client.right;
  return p.x >= st.timeLeft && p.x < right && p.y >= st.linesTop && p.y < st.client.bottom;
}
bool InNumberStrip(const PlanWindowState& st, Point p) {
  return p.x >= 0 && p.x < st.timeLeft && p.y >= st.linesTop && p.y < st.client.bottom;
}
int LineAt(const PlanWindowState& st, int y) {
  return PlanLineAtY(y, st.linesTop, st.lineHeight, st.firstLine);
}
// The line row at `y` before it is kept within 1-255: the row under line
// 255 counts as 256, so that a press or a move there can be refused.
std::int64_t RowAt(const PlanWindowState& st, int y) {
  const std::int64_t h = std::max(1, st.lineHeight);
  const std::int64_t d = static_cast<std::int64_t>(y) - st.linesTop;
  return (d >= 0 ? d / h : -((-d + h - 1) / h)) + st.firstLine;
}

void ShowCursor(PlanWindowState* st, int id) {
  if (st->cursorShown == id) return;
  platform::SetCursor(platform::LoadCursor(id));
  st->cursorShown = id;
}
void RestoreCursor(PlanWindowState* st) {
  if (st->cursorShown == 0) return;
  platform::SetCursor(platform::LoadCursor(platform::kIdcArrow));
  st->cursorShown = 0;
}

void InvertLineCell(PlanWindowState* st, int line) {
  if (line < st->firstLine || line > st->lastVisibleLine) return;
  if (platform::DeviceContext* dc = platform::GetDC(st->window)) {
    const int top = PlanLineTop(line, st->linesTop, st->lineHeight, st->firstLine);
    dc->InvertRect(Rect{0, top, st->timeLeft, top + st->lineHeight});
    platform::ReleaseDC(st->window, dc);
  }
}

// The event of the line at `p` under `p`: its entry and rectangles.
struct Hit {
  int entry = 0;
  PlanEventRectsResult rects;
  TimeValue start = 0;
};
Hit HitTest(const PlanWindowState& st, Point p) {
  Hit hit;
  const int line = LineAt(st, p.y);
  for (int entryNumber : PlanLineEntries(st.plan, line)) {
    EventEntry entry;
    if (PlanReadEntry(st.plan, entryNumber, &entry) != 1) continue;
    PlanEventRectsResult r;
    if (!PlanEventRects(st, entry, &r)) continue;
    if (!r.box.Contains(p)) continue;
    hit.entry = entryNumber;
    hit.rects = r;
    hit.start = entry.start;
    return hit;
  }
  return hit;
}
bool InZone(const Rect& zone, Point p) { return zone.left < zone.right && zone.Contains(p); }

void EndDrag(PlanWindowState* st) {
  st->pressPoint = st->lastPoint = Point{};
  st->dragMode = kDragNone;
  st->pressInTime = false;
  RestoreCursor(st);
  PlanHideFeedback(st);
}

void DropCreate(PlanWindowState* st) {
  const TimeValue start = PlanSnapTimeAtX(*st, st->dragRect.left);
  const PlanAxis axis = PlanWndAxis(*st);
  const std::int64_t end = PlanXToTime(axis, st->dragRect.right, true, st->plan.scale.resolution, start);
  const std::int64_t duration = end - start;
  if (duration < st->plan.scale.resolution || duration <= 0) return;
  char name[16] = {};
  const int line = LineAt(*st, st->dragRect.top + st->lineHeight / 2);
  if (!PlanWndEdited(st, PlanEditCreate(&st->plan, start, duration, line, name))) return;
  const Rect r = st->dragRect.Inflate(1, 1);
  platform::InvalidateRect(st->window, &r, false);
}

void DropMove(PlanWindowState* st, unsigned keys) {
  EventEntry entry;
  if (PlanReadEntry(st->plan, st->selection.entry, &entry) != 1) return;
  const TimeValue newStart =
      static_cast<TimeValue>(PlanSnapTimeAtX(*st, st->dragRect.left) - st->pressClipped);
  const int newLine = LineAt(*st, st->dragRect.top + st->lineHeight / 2);
  const bool unchanged = entry.line == newLine &&
                         (entry.predecessorCount > 0 || entry.start == newStart ||
                          st->dragRect.left == st->pressBox.left);
  if (unchanged) {
    if (st->selectedBeforePress) {
      platform::PostMessage(st->window, kMsgPlanEventDialog, 0, st->selection.entry);
    }
    return;
  }
  const bool copy = (keys & platform::kMkControl) != 0;
  char name[16] = {};
  if (!PlanWndEdited(st, PlanEditMove(&st->plan, st->selection.entry, newStart, newLine, copy, name))) {
    return;
  }
  if (copy) std::memcpy(st->selection.name, name, sizeof name);
  // The reload repaints the whole window; painting before it would draw
  // the old tables once more.
  platform::PostMessage(st->window, kMsgPlanReload, 0, 0);
}

void DropStretch(PlanWindowState* st) {
  // A press and release on an end zone that moved no edge changes nothing
  // (on a zero-length event's mark, the whole box is end zone).
  if (st->dragRect.left == st->pressBox.left && st->dragRect.right == st->pressBox.right) return;
  EventEntry entry;
  if (PlanReadEntry(st->plan, st->selection.entry, &entry) != 1) return;
  std::int64_t start = entry.start;
  std::int64_t end = static_cast<std::int64_t>(entry.start) + entry.duration;
  if (st->dragMode == kDragStretchStart && start >= st->viewOrigin) {
    start = PlanSnapTimeAtX(*st, st->dragRect.left);
  }
  if (st->dragMode == kDragStretchEnd && end < st->rightEdgeTime) {
    end = PlanSnapTimeAtX(*st, st->dragRect.right);
  }
  if (end <= start) return;  // an edge never passes the other
  if (!PlanWndEdited(st, PlanEditStretch(&st->plan, st->selection.entry, static_cast<TimeValue>(start),
                                         static_cast<TimeValue>(end)))) {
    return;
  }
  // The reload repaints the whole window; painting before it would draw
  // the old tables once more.
  platform::PostMessage(st->window, kMsgPlanReload, 0, 0);
}

}  // namespace

TimeValue PlanSnapTimeAtX(const PlanWindowState& st, int x) {
  const std::int32_t step = PlanMouseStep(st.plan.scale.resolutionUnit, st.plan.scale.resolution,
                                          st.plan.scale.columnScale, st.columnWidth);
  return PlanXToTime(PlanWndAxis(st), x, true, step, 0);
}

void PlanMouseDown(PlanWindowState* st, Point p) {
  if (st->dragMode != kDragNone) return;
  if (InLineArea(*st, p)) {
    // Only a selected line in view is cleared; one scrolled away stays.
    const int sel = st->selection.line;
    if (sel != 0 && sel >= st->firstLine && sel <= st->lastVisibleLine) {
      InvertLineCell(st, sel);
      st->selection.line = 0;
    }
    st->dragTime = 0;
    PlanShowTime(st, 0);
  }
  if (InTimeArea(*st, p) && RowAt(*st, p.y) <= kPlanLastLine) {
    if (st->cursorShown != 0) {
      platform::ReleaseCapture();
      RestoreCursor(st);
    }
    platform::SetCapture(st->window);
    st->pressInTime = true;
    st->pressPoint = st->lastPoint = p;
    const Hit hit = HitTest(*st, p);
    st->selectedBeforePress = hit.entry != 0 && hit.entry == st->selection.entry;
    if (hit.entry != 0) {
      if (InZone(hit.rects.endZone, p)) {
        ShowCursor(st, kPlanCursorStretch);
        st->dragMode = kDragStretchEnd;
      } else if (InZone(hit.rects.startZone, p)) {
        ShowCursor(st, kPlanCursorStretch);
        st->dragMode = kDragStretchStart;
      } else {
        ShowCursor(st, kPlanCursorMove);
        st->dragMode = kDragMove;
      }
      st->dragRect = hit.rects.box;
      st->pressBox = hit.rects.box;
      st->pressClipped = hit.rects.clippedSeconds;
      st->dragTime = hit.start;
    } else {
      if (st->textBox) platform::SetWindowText(st->textBox, "");
      ShowCursor(st, kPlanCursorStretch);
      st->dragMode = kDragCreate;
      st->dragTime = PlanSnapTimeAtX(*st, p.x);
      const int x = PlanTimeToX(PlanWndAxis(*st), st->dragTime);
      const int top = PlanLineTop(LineAt(*st, p.y), st->linesTop, st->lineHeight, st->firstLine);
      st->dragRect = Rect{x, top, x, top + st->lineHeight};
      st->pressClipped = 0;
    }
    st->selection.previousEntry = st->selection.entry;
    st->selection.entry = static_cast<std::uint16_t>(hit.entry);
    if (hit.entry == 0) std::memset(st->selection.name, 0, sizeof st->selection.name);
    PlanRedrawSelection(st);
    if (hit.entry != 0) PlanShowSelectedEvent(st);
    PlanShowFeedback(st);
    return;
  }
  if (InNumberStrip(*st, p)) {
    st->selection.line = static_cast<std::uint16_t>(LineAt(*st, p.y));
    InvertLineCell(st, st->selection.line);
  }
}

void PlanMouseMove(PlanWindowState* st, unsigned keys, Point p) {
  const bool dragging = st->dragMode != kDragNone && st->pressInTime;
  if (!InTimeArea(*st, p)) {
    // Outside the time area nothing follows the pointer; a drag keeps
    // where it last was inside, and the release drops it there.
    if (st->cursorShown != 0 && !dragging) {
      platform::ReleaseCapture();
      RestoreCursor(st);
    }
    return;
  }
  const PlanAxis axis = PlanWndAxis(*st);
  if (dragging && (keys & platform::kMkLButton) != 0) {
    const int dx = p.x - st->lastPoint.x, dy = p.y - st->lastPoint.y;
    st->lastPoint = p;
    Rect& r = st->dragRect;
    switch (st->dragMode) {
      case kDragMove:
        r.left += dx;
        r.right += dx;
        // The box's middle decides its line: never below line 255, never above line 1.
        if (RowAt(*st, r.top + dy + st->lineHeight / 2) <= kPlanLastLine &&
            r.top + dy >= st->linesTop - st->lineHeight / 2) {
          r.top += dy;
          r.bottom += dy;
        }
        st->dragTime = PlanSnapTimeAtX(*st, r.left);
        break;
      case kDragCreate:
      case kDragStretchEnd: {
        const TimeValue base = PlanSnapTimeAtX(*st, st->pressPoint.x);
        // Lengths snap by the plan's resolution counted from the press.
        const TimeValue t = PlanXToTime(axis, p.x, true, st->plan.scale.resolution, base);
        r.right = std::clamp(PlanTimeToX(axis, t), r.left, st->client.right);
        st->dragTime = t;
        break;
      }
      case kDragStretchStart:
        r.left = std::clamp(PlanTimeToX(axis, PlanSnapTimeAtX(*st, p.x)), st->timeLeft, r.right);
        st->dragTime = PlanSnapTimeAtX(*st, r.left);
        break;
      default: break;
    }
    PlanShowFeedback(st);
    return;
  }
  if (dragging) return;  // the button went up elsewhere; the release ends it
  st->lastPoint = p;
  if (st->selection.entry == 0) {
    st->dragTime = PlanSnapTimeAtX(*st, p.x);
    PlanShowTime(st, st->dragTime);
  }
  const Hit hit = HitTest(*st, p);
  if (hit.entry != 0 && (InZone(hit.rects.startZone, p) || InZone(hit.rects.endZone, p))) {
    platform::SetCapture(st->window);
    ShowCursor(st, kPlanCursorStretch);
  } else if (st->cursorShown != 0) {
    platform::ReleaseCapture();
    RestoreCursor(st);
  }
}

void PlanMouseUp(PlanWindowState* st, unsigned keys, Point) {
  // The drop works from the drag rectangle, which the moves kept within
  // the window, wherever the button went up.
  if (!st->pressInTime || st->dragMode == kDragNone) return;
  const int mode = st->dragMode;
  st->dragMode = kDragNone;  // a reentrant release (a message box) sees no drag
  platform::ReleaseCapture();
  RestoreCursor(st);
  PlanHideFeedback(st);
  st->dragMode = mode;
  switch (mode) {
    case kDragCreate: DropCreate(st); break;
    case kDragMove: DropMove(st, keys); break;
    case kDragStretchStart:
    case kDragStretchEnd: DropStretch(st); break;
    default: break;
  }
  EndDrag(st);
}

void PlanCancelDrag(PlanWindowState* st) {
  if (st->dragMode == kDragNone && !st->feedback && st->cursorShown == 0) return;
  if (platform::GetCapture() == st->window) {
    st->dragMode = kDragNone;
    platform::ReleaseCapture();
  }
  EndDrag(st);
}

}  // namespace tavlin
