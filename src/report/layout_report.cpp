/*
 * Prints the plan grid and its events page by page through REPORTPLANDRAW, which the print job
 * calls once per band, with an empty band closing each page. The first call runs SetUp, which
 * measures the device in pixels per inch, creates the fonts of the plan's font record, sizes
 * columns and lines, picks the line and time range, and sets the first tile with FirstPage.
 * NextPage walks the tiling across the time range first and then down to the next band of lines,
 * starting each band again at the aligned start. Every value lives in one RptLayoutState, whose
 * fonts are released when the last copy ends or when the state is destroyed.
 */
#include "report/layout_report.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "childwin/scoped_gdi.h"
#include "plan/plan_colors.h"
#include "plan/plan_edit.h"
#include "plan/plan_geometry.h"
#include "plan/plan_links.h"
#include "plan/plan_timing.h"
#include "plan/plan_records.h"
#include "plan_draw/plan_overlays.h"
#include "plan_draw/time_labels.h"
#include "platform/window.h"
#include "report/print_job.h"
#include "report/report_common.h"

namespace tavlin {

using childwin::ScopedBrush;
using childwin::ScopedPen;
using childwin::ScopedSelection;
using platform::DeviceContext;
using platform::Rect;

namespace {

constexpr platform::ColorRef kBlack = 0;
constexpr platform::ColorRef kWhite = 0xFFFFFF;

// The buffer is zero-filled, so it already holds a terminated string before TimeFormatDate writes
// into it.
std::string DateText(TimeValue t, const char* format) {
  char text[kTimeTextSize] = {};
  TimeFormatDate(TimeToParts(t), format, text, sizeof text);
  return text;
}

// Builds the axis of a page whose left edge, grid.left, shows the time `left`; the scale and
// column width are the ones SetUp computed, so only the left time differs from page to page.
PlanAxis AxisAt(const RptLayoutState& s, TimeValue left) {
  PlanAxis a;
  a.columnScale = s.columnScale;
  a.viewOrigin = left;
  a.columnWidth = s.columnWidth;
  a.timeLeft = s.grid.left;
  return a;
}

// A solid pen of `color`, or of `fallback` when that cannot be made.
platform::Pen* PenOr(int width, platform::ColorRef color, platform::ColorRef fallback) {
  platform::Pen* pen = platform::CreatePen(platform::kPsSolid, width, color);
  return pen != nullptr ? pen : platform::CreatePen(platform::kPsSolid, width, fallback);
}

// A solid brush of `color`, or of `fallback` when that cannot be made.
platform::Brush* BrushOr(platform::ColorRef color, platform::ColorRef fallback) {
  platform::Brush* brush = platform::CreateSolidBrush(color);
  return brush != nullptr ? brush : platform::CreateSolidBrush(fallback);
}

// Each slot is set to null after deletion, so a second call, as from the destructor after the
// job's last copy, deletes nothing twice.
void DeleteFonts(RptLayoutState* s) {
  for (platform::Font*& f : s->fonts) {
    if (f != nullptr) platform::DeleteObject(f);
    f = nullptr;
  }
}

// Events of each line, in the order of the line's list: the order the
// screen draws them in, which decides which box covers which.
std::vector<std::vector<int>> LinesOf(const PlanState& plan) {
  // Sized so that a line number indexes its own entry directly; slots below kPlanFirstLine stay
  // empty.
  std::vector<std::vector<int>> lines(kPlanLastLine + 1);
  for (int line = kPlanFirstLine; line <= kPlanLastLine; ++line) {
    for (const std::uint16_t entry : PlanLineEntries(plan, line)) {
      EventEntry e;
      // Unreadable entries and placeholders are left out, so SetUp's highest used line counts real
      // events only.
      if (PlanReadEntry(plan, entry, &e) != 1 || PlanIsPlaceholder(e)) continue;
      lines[static_cast<std::size_t>(line)].push_back(entry);
    }
  }
  return lines;
}

void FirstPage(RptLayoutState* s) {
  s->pageFirstLine = s->firstLine;
  s->pageLastLine = std::min(s->lastLine, s->firstLine + s->linesPerPage - 1);
  s->pageLeftTime = s->alignedStart;
  s->pageRightTime = PlanXToTime(AxisAt(*s, s->pageLeftTime), s->grid.right);
  s->columnOffset = 0;
}

// Moves to the next page of the tiling; false when none follows.
bool NextPage(RptLayoutState* s) {
  // Across first: while the end time lies past this page's right edge, the left time moves on by
  // columnsPerPage whole columns, and columnOffset counts those columns for the labels.
  if (s->endTime > s->pageRightTime) {
    s->columnOffset += s->columnsPerPage;
    s->pageLeftTime = PlanXToTime(AxisAt(*s, s->pageLeftTime),
                                  s->grid.left + s->columnsPerPage * s->columnWidth);
    s->pageRightTime = PlanXToTime(AxisAt(*s, s->pageLeftTime), s->grid.right);
    return true;
  }
  if (s->pageLastLine >= s->lastLine) return false;
  s->pageFirstLine = s->pageLastLine + 1;
  s->pageLastLine = std::min(s->lastLine, s->pageFirstLine + s->linesPerPage - 1);
  s->pageLeftTime = s->alignedStart;
  s->pageRightTime = PlanXToTime(AxisAt(*s, s->pageLeftTime), s->grid.right);
  s->columnOffset = 0;
  return true;
}

void SetUp(DeviceContext* dc, RptLayoutState* s) {
  PlanState& plan = *s->plan;
  const int x = dc->GetDeviceCaps(platform::kLogPixelsX);
  const int y = dc->GetDeviceCaps(platform::kLogPixelsY);
  PlanFontRecord record;
  std::memset(&record, 0, sizeof record);
  // A record that cannot be read at its full size is replaced by the default fonts.
  if (PlanEditReadFontRecord(plan, &record) != static_cast<std::int32_t>(sizeof record)) {
    std::memset(&record, 0, sizeof record);
    PlanMakeDefaultFonts(&record);
  }
  // Releases any fonts already held before the slots are refilled; slots not in use stay null.
  DeleteFonts(s);
  for (int i = 0; i < kPlanFontSlots; ++i) {
    const PlanFontSlot& slot = record.slots[i];
    if (slot.inUse == 0) continue;
    platform::LogFont lf = PlanSlotLogFont(slot);
    lf.height = PlanFontHeight(y, slot.pointSize);
    s->fonts[static_cast<std::size_t>(i)] = platform::CreateFontIndirect(lf);
  }
  s->frame = RptFrame(dc);
  PlanHeader header;
  // Clamping works on a copy, so the plan's own header keeps its values.
  std::memcpy(&header, &plan.header, sizeof header);
  PlanClampScale(&header);
  s->columnScale = header.columnScale;
  s->lineHeight = PlanPixels(y, header.lineHeight);
  // Half an inch for the header band and a third of an inch for the number column, both in device
  // pixels.
  s->headerBand = y * 50 / 100;
  s->numberColumn = x * 33 / 100;
  s->columnWidth = PlanPixels(x, header.columnWidth);
  // Counts the whole columns that fit right of the number column, at least one: a frame from 0 to
  // 2400 with a 198-pixel number column and 300-pixel columns gives (2400 - 198 - 0) / 300 = 7.
  s->columnsPerPage = std::max(1, (s->frame.right - s->numberColumn - s->frame.left) / s->columnWidth);
  s->linesPerPage = std::max(1, (s->frame.bottom - s->headerBand - s->frame.top) / s->lineHeight);
  s->grid = {s->frame.left + s->numberColumn, s->frame.top + s->headerBand, s->frame.right, s->frame.bottom};

  // Without a selection, the report runs to at least a full page of lines (or to kPlanLastLine if
  // that is smaller), and further to the highest line holding an event.
  int highest = std::min(kPlanLastLine, s->linesPerPage);
  const std::vector<std::vector<int>> lines = LinesOf(plan);
  for (int line = kPlanFirstLine; line <= kPlanLastLine; ++line) {
    if (!lines[static_cast<std::size_t>(line)].empty()) highest = std::max(highest, line);
  }
  s->firstLine = kPlanFirstLine;
  s->lastLine = highest;
  // A nonzero selected first line means a chosen range; both ends are clamped into the plan's
  // lines, and the last is kept no lower than the first.
  if (s->selectedFirstLine != 0) {
    s->firstLine = std::clamp(s->selectedFirstLine, kPlanFirstLine, kPlanLastLine);
    s->lastLine = std::clamp(s->selectedLastLine, s->firstLine, kPlanLastLine);
  }
  s->startTime = plan.planStart;
  s->endTime = plan.planEnd;
  // A nonzero selected start replaces the plan's whole time range with the chosen one.
  if (s->selectedStart != 0) {
    s->startTime = s->selectedStart;
    s->endTime = s->selectedEnd;
  }
  s->alignedStart = PlanScaleOrigin(s->startTime, s->columnScale);
  FirstPage(s);
  s->setUp = true;
}

}  // namespace

// Releases the fonts when a job ends before its last copy has been drawn.
RptLayoutState::~RptLayoutState() { DeleteFonts(this); }


// Returns 1 while the job should go on, and 0 after the last copy, once the fonts have been
// released.
int REPORTPLANDRAW(DeviceContext* dc, const Rect& band, RptLayoutState* s) {
  if (!s->setUp) SetUp(dc, s);
  const RptPrintSettings& settings = RptSettings();
  // An empty band closes the current page: the page is counted and the tiling advanced, unless the
  // page was a skipped one whose tiling had already run out.
  if (RptBandEmpty(band)) {
    ++s->pageNumber;
    const bool more = !s->skipPage && NextPage(s);
    s->skipPage = false;
    // A copy ends when the tiling runs out or the page count reaches the range's last page: with
    // lastPage 3, the third closed page makes pageNumber 3, and the next copy starts.
    if (!more || s->pageNumber >= settings.lastPage) {
      ++s->copyNumber;
      if (s->copyNumber >= settings.copies) {
        DeleteFonts(s);
        return 0;
      }
      s->pageNumber = 0;
      FirstPage(s);
    }
    // Zero marks the next band as the first of a page, which is the only point where pages before
    // the range are skipped.
    s->bandsDrawn = 0;
    return 1;
  }
  if (s->bandsDrawn == 0) {
    // Pages before the first page of the range are tiled, not printed.
    while (s->pageNumber + 1 < settings.firstPage) {
      if (!NextPage(s)) {
        s->skipPage = true;
        break;
      }
      ++s->pageNumber;
    }
  }
  ++s->bandsDrawn;
  if (s->skipPage) return 1;

  const PlanState& plan = *s->plan;
  const Rect& f = s->frame;
  const int linesOnPage = s->pageLastLine - s->pageFirstLine + 1;
  // The bottom of the page's last line: 10 lines of 50 pixels under a 300-pixel header band, with
  // a frame top of 100, give 900.
  const int gridFoot = linesOnPage * s->lineHeight + s->headerBand + f.top;

  const PlanStandardColors standard = PlanReadStandardColors();
  // The colors come from the header itself, not from a window's copies.
  std::uint8_t triples[6][3];
  // Six three-byte color triples are copied as raw bytes from the header, starting at its
  // backgroundColor field.
  std::memcpy(triples, reinterpret_cast<const std::uint8_t*>(&plan.header) + offsetof(PlanHeader, backgroundColor),
              sizeof triples);
  const std::uint8_t colorFlags = plan.header.colorFlags;
  // The low three bits of the flags pick the color choice; only choices 0 to 2 fill the grid, and
  // the others keep the preset colors of `grid`.
  const int choice = colorFlags & 0x07;
  PlanGridColors grid{kWhite, kBlack, kBlack};
  bool fill = choice <= 2;
  if (fill) {
    PlanDesktopColors desktop;
    desktop.workspace = platform::GetSysColor(platform::kColorAppWorkspace);
    desktop.text = kBlack;
    grid = PlanGridColorsFor(colorFlags, triples, standard, desktop, PlanColorUse::kPaper);
  }
  // Removing the grid background overrides the color choice, and the brush below is then hollow.
  if (s->removeGridBackground) fill = false;

  // Lines at least 1/150 inch wide: one unit of a 300 or 600 dpi printer is
  // a hairline that barely shows.
  const int pen = std::max(1, dc->GetDeviceCaps(platform::kLogPixelsX) / 150);
  const ScopedPen solidPen(platform::CreatePen(platform::kPsSolid, pen, grid.lines));
  const ScopedPen dottedPen(platform::CreatePen(platform::kPsDot, pen, grid.lines));
  // When the solid pen cannot be made, the stock black pen is used, and the dotted pen falls back
  // to the solid one.
  platform::Pen* solid = solidPen.get() != nullptr ? solidPen.get() : platform::StockPen(platform::kBlackPen);
  platform::Pen* dotted = dottedPen.get() != nullptr ? dottedPen.get() : solid;
  const ScopedBrush filled(fill ? platform::CreateSolidBrush(grid.background) : nullptr);
  platform::Brush* background = fill ? filled.get() : platform::StockBrush(platform::kHollowBrush);
  const ScopedSelection penSelection(dc, solid);
  const ScopedSelection brushSelection(dc, background);
  const ColorRefHolder textColor(dc);
  // The top of the page's line j (0 the first), as the screen places lines.
  auto lineTop = [&](int j) {
    return PlanLineTop(s->pageFirstLine + j, s->grid.top, s->lineHeight, s->pageFirstLine);
  };

  // Rectangle leaves out its right and bottom edges, so one is added to draw the frame's lines on
  // f.right and gridFoot.
  dc->Rectangle(f.left, f.top, f.right + 1, gridFoot + 1);
  PlanOverlayView overlay;
  overlay.axis = AxisAt(*s, s->pageLeftTime);
  overlay.clip = Rect{s->grid.left, s->grid.top, f.right, gridFoot};
  overlay.lineHeight = s->lineHeight;
  overlay.lineTop = [&](int line) { return lineTop(line - s->pageFirstLine); };
  if (s->daysOff && PlanShowsDaysOff(s->columnScale)) {
    // Rounds down to a multiple of 86400, for negative times too: -10 gives ((-10 % 86400) +
    // 86400) % 86400 = 86390, and -10 - 86390 = -86400.
    const TimeValue firstDay = s->pageLeftTime - ((s->pageLeftTime % 86400) + 86400) % 86400;
    const std::int64_t span = static_cast<std::int64_t>(s->pageRightTime) - firstDay;
    // One more than the whole days in the span, so a partly covered last day is shaded too; the
    // count is kept within 0 to 10000.
    const int days = static_cast<int>(std::clamp<std::int64_t>(span / 86400 + 1, 0, 10000));
    PlanShadeDaysOff(dc, overlay, firstDay, PlanDaysOff(s->plan, firstDay, days),
                     PlanDaysOffShade(fill ? grid.background : kWhite, grid.lines));
  }
  dc->SelectPen(dotted);
  // A dotted line below each row of the page; the grid's top edge is drawn solid further on.
  for (int j = 1; j <= linesOnPage; ++j) {
    const int y = lineTop(j);
    dc->MoveTo(s->grid.left, y);
    dc->LineTo(f.right, y);
  }
  for (int j = 1; j <= s->columnsPerPage; ++j) {
    const int x = s->grid.left + j * s->columnWidth;
    dc->MoveTo(x, s->grid.top);
    dc->LineTo(x, gridFoot);
  }
  // Solid lines: the grid's foot and top across the whole frame, the number column's right edge,
  // and the row dividers inside the number column.
  dc->SelectPen(solid);
  dc->MoveTo(f.left, gridFoot);
  dc->LineTo(f.right, gridFoot);
  dc->MoveTo(f.left, s->grid.top);
  dc->LineTo(f.right, s->grid.top);
  dc->MoveTo(s->grid.left, s->grid.top);
  dc->LineTo(s->grid.left, gridFoot);
  for (int j = 1; j <= linesOnPage; ++j) {
    const int y = lineTop(j);
    dc->MoveTo(f.left, y);
    dc->LineTo(s->grid.left, y);
  }

  // Font slot 0 serves the line numbers, the time labels and the page heading.
  const ScopedSelection fontSelection(dc, s->fonts[0]);
  const int oldMode = dc->SetBkMode(platform::kTransparent);
  dc->SetTextColor(grid.labels);
  for (int line = s->pageFirstLine; line <= s->pageLastLine; ++line) {
    const int top = lineTop(line - s->pageFirstLine);
    Rect r{f.left, top, s->grid.left + 1, top + s->lineHeight + 1};
    dc->DrawText(std::to_string(line), &r,
                 platform::kDtCenter | platform::kDtVCenter | platform::kDtSingleLine | platform::kDtNoPrefix);
  }
  // The year in the corner stays inside the number column, clear of the
  // frame's left edge and the column's right edge.
  PlanDrawTimeLabels(dc, s->columnScale, Rect{f.left, f.top, f.right, s->grid.top}, s->numberColumn,
                     s->columnWidth, s->columnOffset, s->pageLeftTime,
                     Rect{f.left + 2 * pen, f.top, s->grid.left - 2 * pen, s->grid.top});
  {
    platform::TextMetrics tm;
    dc->GetTextMetrics(&tm);
    const unsigned line = platform::kDtSingleLine | platform::kDtVCenter | platform::kDtNoPrefix;
    // The heading row sits one widest character in from each side and is one text line high.
    const Rect head{f.left + tm.max_char_width, f.top, f.right - tm.max_char_width,
                    f.top + tm.height + tm.external_leading};
    const std::string page = "Page " + std::to_string(s->pageNumber + 1);
    const std::string date = DateText(s->reportTime, "m/d/y");
    const int pageWidth = dc->GetTextExtent(page).width;
    const int dateWidth = dc->GetTextExtent(date).width;
    // The room kept on each side for the date and the page number: widths of 60 and 80, with a
    // widest character of 10, keep 90 pixels.
    const int side = std::max(pageWidth, dateWidth) + tm.max_char_width;
    Rect r = head;
    dc->DrawText(date, &r, line | platform::kDtLeft);
    r = head;
    dc->DrawText(page, &r, line | platform::kDtRight);
    // The name keeps clear of the date and page number.
    r = Rect{head.left + side, head.top, head.right - side, head.bottom};
    // The plan name is drawn only when room is left between the date and the page number.
    if (r.right > r.left) dc->DrawText(std::string(TextOf(plan.header.planName)), &r, line | platform::kDtCenter);
  }

  // Connectors are drawn before the events, so the boxes cover them.
  if (s->links) PlanDrawLinks(dc, plan, overlay, PlanLinks(plan), grid.lines, pen);

  // Events, line by line in list order; later boxes overdraw earlier ones.
  if (s->fonts[1] != nullptr) dc->SelectFont(s->fonts[1]);
  // The same line lists SetUp used, read again for each band.
  const std::vector<std::vector<int>> lines = LinesOf(plan);
  for (int line = s->pageFirstLine; line <= s->pageLastLine; ++line) {
    for (int entry : lines[static_cast<std::size_t>(line)]) {
      EventEntry e;
      // Unreadable entries and events without a start are not drawn.
      if (PlanReadEntry(plan, entry, &e) != 1 || e.start == 0) continue;
      const std::int64_t start = e.start;
      // A negative duration counts as zero, and such a box is then dropped by the from >= to
      // check.
      const std::int64_t end = start + std::max(0, e.duration);
      // The box is clipped to the page's time: an event from 9:00 to 17:00 on a page starting at
      // 12:00 is drawn from 12:00, and boxes wholly off the page are skipped.
      const std::int64_t from = std::max<std::int64_t>(start, s->pageLeftTime);
      const std::int64_t to = std::min<std::int64_t>(end, s->pageRightTime);
      if (from >= to) continue;
      const PlanAxis axis = AxisAt(*s, s->pageLeftTime);
      const int left = PlanTimeToX(axis, static_cast<TimeValue>(from));
      const int right = PlanTimeToX(axis, static_cast<TimeValue>(to));
      const int top = lineTop(line - s->pageFirstLine);
      const int bottom = top + s->lineHeight;
      PlanEventColors colors = PlanEventColorsFor(e.colorChoice, triples, e.eventFillColor, e.eventTextColor,
                                                  e.eventBorderColor, standard, PlanColorUse::kPaper);
      // Only the fill is overridden; the border and text keep the event's colors.
      if (s->whiteEventBackgrounds) colors.fill = kWhite;
      {
        // The pen and brush live in this block; the selections, declared after them, are undone
        // first, so each object is deselected before it is deleted for the next event.
        const ScopedPen border(PenOr(pen, colors.border, standard.eventBorder));
        const ScopedBrush brush(BrushOr(colors.fill, standard.eventBackground));
        const ScopedSelection borderSelection(dc, border.get());
        const ScopedSelection fillSelection(dc, brush.get());
        // bottom + 1 makes the outline include the row's bottom edge.
        dc->Rectangle(left, top, right, bottom + 1);
      }
      const platform::ColorRef before = dc->SetTextColor(colors.text);
      Rect box{left, top, right, bottom};
      dc->DrawText(std::string(TextOf(e.name)), &box,
                   platform::kDtCenter | platform::kDtVCenter | platform::kDtSingleLine | platform::kDtNoPrefix);
      dc->SetTextColor(before);
    }
  }

  // Restores the background mode that was set to transparent for the labels.
  dc->SetBkMode(oldMode);
  return 1;
}

}  // namespace tavlin
