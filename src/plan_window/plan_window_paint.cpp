// Painting of the plan window: the background by the plan's color choice,
// the grid, the line numbers, two rows of time labels, the selected line's
// inverted number cell and every event of the visible lines as a box with
// its name. Positions come from plan/plan_geometry.h; this file only draws.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "childwin/scoped_gdi.h"
#include "plan/plan_colors.h"
#include "plan/plan_chain.h"
#include "plan/plan_links.h"
#include "plan/plan_timing.h"
#include "plan_draw/plan_overlays.h"
#include "plan_draw/time_labels.h"
#include "plan_window/plan_colors_window.h"
#include "plan_window/plan_window_state.h"
#include "platform/window.h"

namespace tavlin {
namespace {

using childwin::ScopedBrush;
using childwin::ScopedPen;
using childwin::ScopedSelection;
using platform::DeviceContext;
using platform::Rect;

// Flags shared by the line-number cells and the event names: one line, centred vertically, with no
// prefix handling.
constexpr unsigned kCellText = platform::kDtSingleLine | platform::kDtVCenter | platform::kDtNoPrefix;

// The standard colors are read once per process, since the static is filled on the first call
// only. The desktop window and text colors are read again on every call, so a change of desktop
// colors shows at the next paint.
PlanGridColors GridColors(const PlanWindowState& st) {
  static const PlanStandardColors standard = PlanReadStandardColors();
  const PlanDesktopColors desktop{platform::GetSysColor(platform::kColorWindow),
                                  platform::GetSysColor(platform::kColorWindowText)};
  return PlanGridColorsFor(st.plan, standard, desktop, PlanColorUse::kScreen);
}

// Empty until PlanWndViewOptions first reads the settings. The one copy is shared by every plan
// window in the process.
std::optional<PlanViewOptions>& Options() {
  static std::optional<PlanViewOptions> options;
  return options;
}

// The tests are strict, so rectangles that only touch do not intersect. For example, {0,0,10,10}
// and {10,0,20,10} fail at 10 < 10. An empty rectangle never intersects anything.
bool Intersects(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// With deviceDefaults the box gets a white fill, a black one-pixel border and black text;
// otherwise it uses the event's own colors. The unique_ptrs are destroyed in reverse order (the
// selections, then the pen and brush), so the old objects are selected back before the new ones
// are deleted.
void DrawEvent(DeviceContext* dc, const PlanWindowState& st, const EventEntry& entry, const Rect& box) {
  static const PlanStandardColors standard = PlanReadStandardColors();
  const PlanEventColors colors = PlanEventColorsFor(st.plan, entry, standard, PlanColorUse::kScreen);
  std::unique_ptr<ScopedBrush> brush;
  std::unique_ptr<ScopedPen> pen;
  std::unique_ptr<ScopedSelection> brushSel, penSel;
  platform::ColorRef oldText = dc->GetTextColor();
  if (!colors.deviceDefaults) {
    brush = std::make_unique<ScopedBrush>(platform::CreateSolidBrush(colors.fill));
    pen = std::make_unique<ScopedPen>(platform::CreatePen(platform::kPsSolid, 1, colors.border));
    brushSel = std::make_unique<ScopedSelection>(dc, brush->get());
    penSel = std::make_unique<ScopedSelection>(dc, pen->get());
    dc->SetTextColor(colors.text);
  } else {
    brush = std::make_unique<ScopedBrush>(platform::CreateSolidBrush(platform::Rgb(255, 255, 255)));
    pen = std::make_unique<ScopedPen>(platform::CreatePen(platform::kPsSolid, 1, 0));
    brushSel = std::make_unique<ScopedSelection>(dc, brush->get());
    penSel = std::make_unique<ScopedSelection>(dc, pen->get());
    dc->SetTextColor(0);
  }
  dc->SetBkMode(platform::kOpaque);
  dc->Rectangle(box.left, box.top, box.right, box.bottom);
  // The name is drawn transparent so the fill shows behind its letters. The mode is left
  // transparent afterwards; only the text color is restored.
  dc->SetBkMode(platform::kTransparent);
  // DrawText gets a copy, so `box` stays as it was for InvertRect.
  Rect text = box;
  dc->DrawText(std::string(TextOf(entry.name)), &text, platform::kDtCenter | kCellText);
  // The mark is inverted after the name, so a selected event shows as a negative of its box.
  // PlanRedrawSelection sets and clears this mark.
  if (entry.selectedMark == 1) dc->InvertRect(box);
  dc->SetTextColor(oldText);
}

// The line numbers, right-aligned half a character from the time area. A
// font made smaller keeps "255" clear of the window's left edge, and when a
// number is taller than a line only every second, fifth, tenth... line is
// numbered, so that numbers never run into each other.
void DrawLineNumbers(DeviceContext* dc, const PlanWindowState& st, const Rect& update) {
  // Here margin is half a character and room is what remains for the number. With charWidth 8,
  // margin is 4 and room is timeLeft - 8.
  const int margin = std::max(1, st.charWidth / 2);
  const int room = std::max(1, st.timeLeft - 2 * margin);
  const int widest = dc->GetTextExtent("255").width;
  platform::Font* smaller = nullptr;
  platform::LogFont lf;
  if (widest > room && platform::GetLogFont(dc->CurrentFont(), &lf)) {
    platform::TextMetrics tm;
    dc->GetTextMetrics(&tm);
    // A zero height in the font record means a default size, so the negative of the current text
    // height is used. The new height scales by room / widest: -16 with room 20 and widest 30 gives
    // -10. A result of 0 keeps the current font.
    const int height = lf.height != 0 ? lf.height : -tm.height;
    lf.height = static_cast<std::int16_t>(height * room / widest);
    lf.width = 0;
    if (lf.height != 0) smaller = platform::CreateFontIndirect(lf);
  }
  // The previous font is kept so it can be selected back before the smaller one is deleted.
  platform::Font* before = smaller != nullptr ? dc->SelectFont(smaller) : nullptr;
  platform::TextMetrics tm;
  dc->GetTextMetrics(&tm);
  // The step is the first value whose run of lines is at least as tall as the text. With
  // lineHeight 6 and text height 14: 6 and 12 fall short and 30 does not, so the step is 5. If
  // none suffices, the step stays 100.
  int step = 1;
  for (const int s : {1, 2, 5, 10, 20, 50, 100}) {
    step = s;
    if (s * st.lineHeight >= tm.height) break;
  }
  // No number is drawn past kPlanLastLine, even when the window has rows to spare.
  for (int i = 0; i < st.visibleLines && st.firstLine + i <= kPlanLastLine; ++i) {
    const int line = st.firstLine + i;
    if (line % step != 0 && step > 1) continue;
    // The cell ends one margin left of the time area. NoClip lets a number wider than the cell run
    // further left.
    Rect cell{0, st.linesTop + i * st.lineHeight, st.timeLeft - margin, st.linesTop + (i + 1) * st.lineHeight};
    if (!Intersects(cell, update)) continue;
    dc->DrawText(std::to_string(line), &cell, platform::kDtRight | kCellText | platform::kDtNoClip);
  }
  if (before != nullptr) dc->SelectFont(before);
  if (smaller != nullptr) platform::DeleteObject(smaller);
}

// Both tables stay locked for the whole loop. Entries that cannot be read or are not on screen are
// skipped. A null clip draws every visible box; otherwise only boxes meeting `clip` are drawn.
void DrawEvents(DeviceContext* dc, PlanWindowState* st, const Rect* clip) {
  ScopedSelection font(dc, st->fonts[1]);
  KeyedTableLock events(st->plan.eventsTable);
  ListTableLock lines(st->plan.linesTable);
  const int last = std::min(st->lastVisibleLine, kPlanLastLine);
  for (int line = st->firstLine; line <= last; ++line) {
    for (int entryNumber : PlanLineEntries(st->plan, line)) {
      EventEntry entry;
      if (PlanReadEntry(st->plan, entryNumber, &entry) != 1) continue;
      PlanEventRectsResult r;
      if (!PlanEventRects(*st, entry, &r)) continue;
      if (clip && !Intersects(r.box, *clip)) continue;
      DrawEvent(dc, *st, entry, r.box);
    }
  }
}

// The grid of the window, where the overlays go.
PlanOverlayView OverlayView(const PlanWindowState& st) {
  PlanOverlayView view;
  view.axis = PlanWndAxis(st);
  // The clip covers the time area below the labels.
  view.clip = Rect{st.timeLeft, st.linesTop, st.client.right, st.client.bottom};
  view.lineHeight = st.lineHeight;
  // The lambda holds `st` by reference, so the view must not outlive the state.
  view.lineTop = [&st](int line) { return PlanLineTop(line, st.linesTop, st.lineHeight, st.firstLine); };
  return view;
}

// The days off under the grid, in the Day and Week scales.
void ShadeDaysOff(DeviceContext* dc, PlanWindowState* st, const PlanGridColors& colors, const Rect& update) {
  const std::uint16_t scale = st->plan.scale.columnScale;
  if (!PlanShowsDaysOff(scale)) return;
  PlanOverlayView view = OverlayView(*st);
  view.clip = view.clip.Intersect(update);
  if (view.clip.IsEmpty()) return;
  // The origin is floored to a whole day of 86400 seconds, and the double modulo also floors
  // negative origins. For example, -3600 gives 82800 and so -86400, while 90000 gives 86400.
  const TimeValue firstDay = st->viewOrigin - ((st->viewOrigin % 86400) + 86400) % 86400;
  // The columns that fit are counted, plus 2 for the partial columns at both ends. With 600 pixels
  // and columns 50 wide that is 14: 14 days in the Day unit, or 98 days when each column is a
  // week.
  const int columns = (st->client.right - st->timeLeft) / std::max(1, st->columnWidth) + 2;
  const int days = PlanColumnUnitOf(scale) == kColumnDay ? columns : 7 * columns;
  PlanWindowState::DaysOff& cache = st->daysOff;
  // The days off are looked up again only after a plan load, a new first day, a new scale or a
  // different count of days; otherwise the cached flags are reused.
  if (cache.loads != st->loads || cache.firstDay != firstDay || cache.columnScale != scale ||
      cache.off.size() != static_cast<std::size_t>(days)) {
    cache.off = PlanDaysOff(&st->plan, firstDay, days);
    cache.firstDay = firstDay;
    cache.columnScale = scale;
    cache.loads = st->loads;
  }
  PlanShadeDaysOff(dc, view, firstDay, cache.off, PlanDaysOffShade(colors.background, colors.lines));
}

// The chain of the selected event, when the option shows it.
PlanChain SelectedChain(const PlanWindowState& st) {
  // An entry of 0 means no selection, and either that or the option being off gives an empty
  // chain.
  if (!PlanWndViewOptions().chain || st.selection.entry == 0) return {};
  KeyedTableLock events(st.plan.eventsTable);
  return PlanDrivingChain(st.plan, st.selection.entry);
}

// Connectors under the boxes: every link when the option shows them, and
// the selected event's chain over them.
void DrawLinks(DeviceContext* dc, const PlanWindowState& st, const PlanGridColors& colors, const PlanChain& chain) {
  const PlanViewOptions& options = PlanWndViewOptions();
  // The function returns early when all links are hidden and the chain has fewer than two events
  // to connect.
  if (!options.links && chain.entries.size() < 2) return;
  KeyedTableLock events(st.plan.eventsTable);
  const PlanOverlayView view = OverlayView(st);
  // All links are drawn thin in the grid's line color, then the chain's links are drawn over them
  // at width 2. Being drawn before DrawEvents, the boxes cover their ends.
  if (options.links) PlanDrawLinks(dc, st.plan, view, PlanLinks(st.plan), colors.lines, 1);
  PlanDrawLinks(dc, st.plan, view, PlanChainLinks(chain), kPlanChainColor, 2);
}

void FrameChain(DeviceContext* dc, const PlanWindowState& st, const PlanChain& chain) {
  if (chain.entries.empty()) return;
  KeyedTableLock events(st.plan.eventsTable);
  // The callback gives each chain event's box, or false for an event not on screen, so that event
  // gets no frame. FrameChain runs after DrawEvents, so the frames lie over the boxes.
  PlanFrameChain(dc, st.plan, chain, [&st](const EventEntry& e, Rect* box) {
    PlanEventRectsResult r;
    if (!PlanEventRects(st, e, &r)) return false;
    *box = r.box;
    return true;
  }, 1);
}

}  // namespace

const PlanViewOptions& PlanWndViewOptions() {
  // The options are read on the first call only; later calls return the cached copy until a reload
  // or a set.
  if (!Options()) Options() = PlanReadViewOptions();
  return *Options();
}

void PlanWndReloadViewOptions() { Options() = PlanReadViewOptions(); }
void PlanWndSetViewOptions(const PlanViewOptions& options) { Options() = options; }

// The option is flipped, written to the settings and stored for every window. Then this window is
// repainted, along with each child of its parent that has plan window state. The lambda returns
// true so the enumeration goes on.
void PlanWndToggleViewOption(PlanWindowState* st, PlanViewOption option) {
  PlanViewOptions options = PlanWndViewOptions();
  const bool on = !PlanViewOptionOf(options, option);
  PlanSetViewOption(&options, option, on);
  PlanWriteViewOption(option, on);
  Options() = options;
  const platform::WindowHandle client = platform::GetParent(st->window);
  auto repaint = [](platform::WindowHandle w) {
    if (PlanWndStateOf(w) != nullptr) platform::InvalidateRect(w, nullptr, true);
    return true;
  };
  repaint(st->window);
  if (client != nullptr) platform::EnumChildWindows(client, repaint);
}

bool PlanEventRects(const PlanWindowState& st, const EventEntry& entry, PlanEventRectsResult* out) {
  // The function returns false for a line above the first shown, below the last visible, or past
  // the plan's last line.
  if (entry.line < st.firstLine || entry.line > st.lastVisibleLine || entry.line > kPlanLastLine) {
    return false;
  }
  const PlanEventBox span =
      PlanEventSpan(PlanWndAxis(st), entry.start, entry.duration, st.rightEdgeTime, st.client.right);
  if (!span.visible) return false;
  const int top = PlanLineTop(entry.line, st.linesTop, st.lineHeight, st.firstLine);
  // The extra pixel makes the box reach the next grid line: top 100 with lineHeight 20 gives
  // bottom 121.
  const int bottom = top + st.lineHeight + 1;
  out->box = Rect{span.left, top, span.right, bottom};
  const bool endClipped = span.right > st.client.right;
  // The start zone is marked clipped when seconds fall before the view, and the end zone when the
  // box runs past the client's right edge.
  const PlanZones z =
      PlanEventZones(span.left, span.right, kPlanEndZoneWidth, span.clippedSeconds > 0, endClipped);
  out->startZone = Rect{z.startLeft, top, z.startRight, bottom};
  out->endZone = Rect{z.endLeft, top, z.endRight, bottom};
  out->clippedSeconds = span.clippedSeconds;
  return true;
}

void PlanWndEraseBackground(PlanWindowState* st, DeviceContext* dc) {
  // Grid choice 2 erases nothing, and PlanWndPaint then selects no brush or pen of its own.
  if (!dc || PlanGridChoice(st->plan.colorFlags) == 2) return;
  ScopedBrush brush(platform::CreateSolidBrush(GridColors(*st).background));
  dc->FillRect(platform::GetClientRect(st->window), brush.get());
}

void PlanWndPaint(PlanWindowState* st) {
  platform::PaintInfo paint;
  DeviceContext* dc = platform::BeginPaint(st->window, &paint);
  // BeginPaint is paired with EndPaint even when no context came back.
  if (!dc) {
    platform::EndPaint(st->window, &paint);
    return;
  }
  const Rect update = paint.paint_rect;
  const Rect client = platform::GetClientRect(st->window);
  const int choice = PlanGridChoice(st->plan.colorFlags);
  const PlanGridColors colors = GridColors(*st);
  {
    ScopedSelection font(dc, st->fonts[0]);
    std::unique_ptr<ScopedBrush> brush;
    std::unique_ptr<ScopedPen> pen;
    std::unique_ptr<ScopedSelection> brushSel, penSel;
    const platform::ColorRef oldText = dc->GetTextColor();
    // For choice 2 the grid is drawn with the context's current pen and text color.
    if (choice != 2) {
      brush = std::make_unique<ScopedBrush>(platform::CreateSolidBrush(colors.background));
      pen = std::make_unique<ScopedPen>(platform::CreatePen(platform::kPsSolid, 1, colors.lines));
      brushSel = std::make_unique<ScopedSelection>(dc, brush->get());
      penSel = std::make_unique<ScopedSelection>(dc, pen->get());
      dc->SetTextColor(colors.labels);
    }
    dc->SetBkMode(platform::kTransparent);
    if (st->timeBox) PlanShowTime(st, st->dragTime);
    // The days off are shaded before the grid lines are drawn, so the lines stay on top.
    if (PlanWndViewOptions().daysOff) ShadeDaysOff(dc, st, colors, update);
    for (int i = 0; i < st->visibleLines; ++i) {
      const int y = st->linesTop + i * st->lineHeight;
      // Rows outside the update rectangle are skipped, with one pixel of slack above it.
      if (y < update.top - 1 || y > update.bottom) continue;
      dc->MoveTo(0, y);
      dc->LineTo(client.right, y);
    }
    // A line is drawn at each column boundary from timeLeft on: 600 pixels with columns 50 wide
    // gives i from 0 to 12, which is 13 lines.
    for (int i = 0; i <= (client.right - st->timeLeft) / st->columnWidth; ++i) {
      const int x = st->timeLeft + i * st->columnWidth;
      if (x < update.left - 1 || x > update.right) continue;
      dc->MoveTo(x, st->linesTop);
      dc->LineTo(x, client.bottom);
    }
    if (update.left < st->timeLeft) DrawLineNumbers(dc, *st, update);
    if (update.top < st->linesTop) {
      const Rect band{client.left, client.top, client.right, st->linesTop};
      // The width returned by the time labels is kept in labelWidth.
      st->labelWidth = PlanDrawTimeLabels(dc, st->plan.scale.columnScale, band,
                                          st->timeLeft - client.left, st->columnWidth,
                                          st->horizontalPosition, st->viewOrigin);
    }
    const int sel = st->selection.line;
    // The number cell is inverted after the numbers are drawn, so the selected line's number shows
    // inverted.
    if (sel >= st->firstLine && sel <= st->lastVisibleLine && sel <= kPlanLastLine) {
      const int top = PlanLineTop(sel, st->linesTop, st->lineHeight, st->firstLine);
      dc->InvertRect(Rect{0, top, st->timeLeft, top + st->lineHeight});
    }
    dc->SetTextColor(oldText);
  }
  if (st->selection.entry != 0 && st->textBox) PlanShowSelectedEvent(st);
  const PlanChain chain = SelectedChain(*st);
  // The flag set by a scroll chooses the unclipped redraw: painting ends first, and the events are
  // drawn through a window context rather than the paint context.
  if (st->repaintAfterScroll) {
    // A box may straddle the scrolled and the uncovered parts: after a
    // scroll every event is drawn again over the whole window.
    platform::EndPaint(st->window, &paint);
    DeviceContext* wdc = platform::GetDC(st->window);
    if (wdc) {
      DrawLinks(wdc, *st, colors, chain);
      DrawEvents(wdc, st, nullptr);
      FrameChain(wdc, *st, chain);
      platform::ReleaseDC(st->window, wdc);
    }
    // Clearing the flag makes the next paint clip to its update rectangle again.
    st->repaintAfterScroll = false;
    return;
  }
  DrawLinks(dc, *st, colors, chain);
  DrawEvents(dc, st, &update);
  FrameChain(dc, *st, chain);
  platform::EndPaint(st->window, &paint);
}

void PlanRedrawSelection(PlanWindowState* st) {
  // The chain of the new selection may run anywhere: all is drawn again.
  if (PlanWndViewOptions().chain) platform::InvalidateRect(st->window, nullptr, true);
  // The boxes are redrawn now rather than at the next paint. The mark is also written back to the
  // plan, so later paints agree. The previous entry is handled first: when it is the same entry as
  // the new selection, it ends up marked.
  DeviceContext* dc = platform::GetDC(st->window);
  if (!dc) return;
  {
    ScopedSelection font(dc, st->fonts[1]);
    EventEntry entry;
    if (st->selection.previousEntry != 0 && PlanReadEntry(st->plan, st->selection.previousEntry, &entry) == 1) {
      // The names are copied out of the entries before their marks are written.
      std::memcpy(st->selection.previousName, entry.name, sizeof entry.name);
      entry.selectedMark = 0;
      PlanWriteEntry(st->plan, st->selection.previousEntry, entry);
      PlanEventRectsResult r;
      if (PlanEventRects(*st, entry, &r)) DrawEvent(dc, *st, entry, r.box);
    }
    if (st->selection.entry != 0 && PlanReadEntry(st->plan, st->selection.entry, &entry) == 1) {
      std::memcpy(st->selection.name, entry.name, sizeof entry.name);
      entry.selectedMark = 1;
      PlanWriteEntry(st->plan, st->selection.entry, entry);
      PlanEventRectsResult r;
      if (PlanEventRects(*st, entry, &r)) DrawEvent(dc, *st, entry, r.box);
    }
  }
  platform::ReleaseDC(st->window, dc);
}

}  // namespace tavlin
