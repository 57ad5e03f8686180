// Painting of the plan window: the background by the plan's color choice,
// the grid, the line numbers, two rows of time labels, the selected line's
// inverted number cell and every event of the visible lines as a box with
// its name. Positions come from plan/plan_geometry.h; this file only draws.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "childwin/scoped_gdi.h"
#include "plan/plan_colors.h"
#include "plan_window/plan_colors_window.h"
#include "plan_window/plan_labels.h"
#include "plan_window/plan_window_state.h"
#include "platform/window.h"

namespace tavlin {
namespace {

using childwin::ScopedBrush;
using childwin::ScopedPen;
using childwin::ScopedSelection;
using platform::DeviceContext;
using platform::Rect;

constexpr unsigned kCellText = platform::kDtSingleLine | platform::kDtVCenter | platform::kDtNoPrefix;

std::string Format(TimeValue t, const char* format) {
  char buffer[kTimeTextSize] = {};
  TimeFormatDate(TimeToParts(t), format, buffer, sizeof buffer);
  return buffer;
}

PlanGridColors GridColors(const PlanWindowState& st) {
  static const PlanStandardColors standard = PlanReadStandardColors();
  const PlanDesktopColors desktop{platform::GetSysColor(platform::kColorWindow),
                                  platform::GetSysColor(platform::kColorWindowText)};
  return PlanGridColorsFor(st.plan, standard, desktop, PlanColorUse::kScreen);
}

bool Intersects(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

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
  dc->SetBkMode(platform::kTransparent);
  Rect text = box;
  dc->DrawText(std::string(TextOf(entry.name)), &text, platform::kDtCenter | kCellText);
  if (entry.selectedMark == 1) dc->InvertRect(box);
  dc->SetTextColor(oldText);
}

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

}  // namespace

bool PlanDrawLabel(DeviceContext* dc, const Rect& cell, const std::string& text, int rightLimit) {
  const int technology = dc->GetDeviceCaps(platform::kTechnology);
  if ((technology & 1) == 0) {
    const int width = dc->GetTextExtent(text).width;
    if (cell.left + cell.width() / 2 + width / 2 >= rightLimit) return false;
  }
  Rect r = cell;
  dc->DrawText(text, &r, platform::kDtCenter | kCellText);
  return true;
}

int PlanDrawTimeLabels(DeviceContext* dc, std::uint16_t columnScale, const Rect& band, int offset,
                       int columnWidth, int horizontalPosition, TimeValue viewOrigin, const Rect& fitIn) {
  platform::TextMetrics tm;
  dc->GetTextMetrics(&tm);
  const int h = tm.height + tm.external_leading;
  const int b = band.bottom;
  const Rect lower{band.left, b - h, band.right, b};
  const Rect upper{band.left, b - 2 * h, band.right, b - h};
  const int width = std::max(1, columnWidth);
  const int n = (band.width() - offset + width - 1) / width;
  auto cell = [&](const Rect& row, int j, int shift) {
    const int left = band.left + offset + j * width + shift;
    return Rect{left, row.top, left + width, row.bottom};
  };
  auto corner = [&](const Rect& row, const std::string& text) {
    if (fitIn.right > fitIn.left) {
      // On paper the year keeps inside its corner: a font made smaller in
      // proportion when the label font's year is wider than the corner.
      Rect r{fitIn.left, row.top, fitIn.right, row.bottom};
      const int textWidth = dc->GetTextExtent(text).width;
      platform::Font* smaller = nullptr;
      platform::LogFont lf;
      if (textWidth > r.width() && platform::GetLogFont(dc->CurrentFont(), &lf)) {
        const int height = lf.height != 0 ? lf.height : -tm.height;
        lf.height = static_cast<std::int16_t>(height * r.width() / textWidth);
        lf.width = 0;
        smaller = lf.height != 0 ? platform::CreateFontIndirect(lf) : nullptr;
      }
      platform::Font* before = smaller != nullptr ? dc->SelectFont(smaller) : nullptr;
      dc->DrawText(text, &r, platform::kDtCenter | kCellText | platform::kDtWholeChars);
      if (before != nullptr) dc->SelectFont(before);
      if (smaller != nullptr) platform::DeleteObject(smaller);
      return;
    }
    // The year is wider than the number strip: it runs on into the first
    // column's margin rather than being cut.
    Rect r{band.left, row.top, band.right, row.bottom};
    dc->DrawText(text, &r, platform::kDtLeft | kCellText | platform::kDtNoClip);
  };
  const int unit = PlanColumnUnitOf(columnScale);
  TimeValue t = viewOrigin;
  int drawn = n;
  if (unit == kColumnWeek) corner(lower, Format(viewOrigin + 6 * 86400, "Y"));
  if (unit == kColumnDay) corner(upper, Format(viewOrigin, "Y"));
  if (unit == kColumnMonth) corner(lower, Format(viewOrigin, "Y"));
  for (int j = 0; j < n; ++j) {
    switch (unit) {
      case kColumnDay:
        PlanDrawLabel(dc, cell(upper, j, 0), Format(t, "N e"), band.right);
        PlanDrawLabel(dc, cell(lower, j, 0), Format(t, "E"), band.right);
        break;
      case kColumnWeek: {
        const int k = horizontalPosition + j;
        char text[16];
        std::snprintf(text, sizeof text, "[%d]", k >= 0 ? k + 1 : k);
        const Rect both{cell(upper, j, 0).left, upper.top, cell(upper, j, 0).right, lower.bottom};
        PlanDrawLabel(dc, both, text, band.right);
        break;
      }
      case kColumnMonth: PlanDrawLabel(dc, cell(lower, j, 0), Format(t, "N"), band.right); break;
      default: PlanDrawLabel(dc, cell(lower, j, 0), Format(t, "Y"), band.right); break;
    }
    const TimeValue next = PlanShiftOrigin(columnScale, t, 1);
    if (!TimeInWindow(next)) {
      drawn = j + 1;
      break;
    }
    t = next;
  }
  if (unit == kColumnWeek) {
    TimeValue w = viewOrigin + 6 * 86400;
    for (int j = 0; j < drawn; ++j) {
      if (!TimeInWindow(w)) break;
      PlanDrawLabel(dc, cell(lower, j, width / 2), Format(w, "N e"), band.right);
      w = PlanShiftOrigin(columnScale, w, 1);
    }
  }
  return drawn < n ? drawn * width : 0;
}

bool PlanEventRects(const PlanWindowState& st, const EventEntry& entry, PlanEventRectsResult* out) {
  if (entry.line < st.firstLine || entry.line > st.lastVisibleLine || entry.line > kPlanLastLine) {
    return false;
  }
  const PlanEventBox span =
      PlanEventSpan(PlanWndAxis(st), entry.start, entry.duration, st.rightEdgeTime, st.client.right);
  if (!span.visible) return false;
  const int top = PlanLineTop(entry.line, st.linesTop, st.lineHeight, st.firstLine);
  const int bottom = top + st.lineHeight + 1;
  out->box = Rect{span.left, top, span.right, bottom};
  const bool endClipped = span.right > st.client.right;
  const PlanZones z =
      PlanEventZones(span.left, span.right, kPlanEndZoneWidth, span.clippedSeconds > 0, endClipped);
  out->startZone = Rect{z.startLeft, top, z.startRight, bottom};
  out->endZone = Rect{z.endLeft, top, z.endRight, bottom};
  out->clippedSeconds = span.clippedSeconds;
  return true;
}

void PlanWndEraseBackground(PlanWindowState* st, DeviceContext* dc) {
  if (!dc || PlanGridChoice(st->plan.colorFlags) == 2) return;
  ScopedBrush brush(platform::CreateSolidBrush(GridColors(*st).background));
  dc->FillRect(platform::GetClientRect(st->window), brush.get());
}

void PlanWndPaint(PlanWindowState* st) {
  platform::PaintInfo paint;
  DeviceContext* dc = platform::BeginPaint(st->window, &paint);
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
    if (choice != 2) {
      brush = std::make_unique<ScopedBrush>(platform::CreateSolidBrush(colors.background));
      pen = std::make_unique<ScopedPen>(platform::CreatePen(platform::kPsSolid, 1, colors.lines));
      brushSel = std::make_unique<ScopedSelection>(dc, brush->get());
      penSel = std::make_unique<ScopedSelection>(dc, pen->get());
      dc->SetTextColor(colors.labels);
    }
    dc->SetBkMode(platform::kTransparent);
    if (st->timeBox) PlanShowTime(st, st->dragTime);
    for (int i = 0; i < st->visibleLines; ++i) {
      const int y = st->linesTop + i * st->lineHeight;
      if (y < update.top - 1 || y > update.bottom) continue;
      dc->MoveTo(0, y);
      dc->LineTo(client.right, y);
    }
    for (int i = 0; i <= (client.right - st->timeLeft) / st->columnWidth; ++i) {
      const int x = st->timeLeft + i * st->columnWidth;
      if (x < update.left - 1 || x > update.right) continue;
      dc->MoveTo(x, st->linesTop);
      dc->LineTo(x, client.bottom);
    }
    if (update.left < st->timeLeft) {
      for (int i = 0; i < st->visibleLines && st->firstLine + i <= kPlanLastLine; ++i) {
        Rect cell{0, st->linesTop + i * st->lineHeight, st->timeLeft - st->charWidth / 2,
                  st->linesTop + (i + 1) * st->lineHeight};
        if (!Intersects(cell, update)) continue;
        dc->DrawText(std::to_string(st->firstLine + i), &cell, platform::kDtRight | kCellText);
      }
    }
    if (update.top < st->linesTop) {
      const Rect band{client.left, client.top, client.right, st->linesTop};
      st->labelWidth = PlanDrawTimeLabels(dc, st->plan.scale.columnScale, band,
                                          st->timeLeft - client.left, st->columnWidth,
                                          st->horizontalPosition, st->viewOrigin);
    }
    const int sel = st->selection.line;
    if (sel >= st->firstLine && sel <= st->lastVisibleLine && sel <= kPlanLastLine) {
      const int top = PlanLineTop(sel, st->linesTop, st->lineHeight, st->firstLine);
      dc->InvertRect(Rect{0, top, st->timeLeft, top + st->lineHeight});
    }
    dc->SetTextColor(oldText);
  }
  if (st->selection.entry != 0 && st->textBox) PlanShowSelectedEvent(st);
  if (st->repaintAfterScroll) {
    // A box may straddle the scrolled and the uncovered parts: after a
    // scroll every event is drawn again over the whole window.
    platform::EndPaint(st->window, &paint);
    DeviceContext* wdc = platform::GetDC(st->window);
    if (wdc) {
      DrawEvents(wdc, st, nullptr);
      platform::ReleaseDC(st->window, wdc);
    }
    st->repaintAfterScroll = false;
    return;
  }
  DrawEvents(dc, st, &update);
  platform::EndPaint(st->window, &paint);
}

void PlanRedrawSelection(PlanWindowState* st) {
  DeviceContext* dc = platform::GetDC(st->window);
  if (!dc) return;
  {
    ScopedSelection font(dc, st->fonts[1]);
    EventEntry entry;
    if (st->selection.previousEntry != 0 && PlanReadEntry(st->plan, st->selection.previousEntry, &entry) == 1) {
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
