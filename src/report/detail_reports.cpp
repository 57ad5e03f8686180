// The detail reports: one calendar, one resource, one event, a plan
// summary, each as a labelled form.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "calendar/calendar_records.h"
#include "plan/plan_summary.h"
#include "plan/plan_timing.h"
#include "report/report_common.h"
#include "report/reports.h"
#include "timefmt/money_text.h"
#include "timefmt/text.h"

namespace tavlin {

using platform::DeviceContext;
using platform::Rect;

namespace {

constexpr unsigned kWrap = platform::kDtWordBreak | platform::kDtExternalLeading |
                           platform::kDtNoPrefix | platform::kDtLeft | platform::kDtTop;


std::string DateText(TimeValue t, const char* format) {
  char text[kTimeTextSize] = {};
  TimeFormatDate(TimeToParts(t), format, text, sizeof text);
  return text;
}

std::string DurationText(TimeValue d, const char* format) {
  char text[kTimeTextSize] = {};
  TimeFormatDuration(d, format, text, sizeof text);
  return text;
}

// One row of a form.
struct FormRow {
  FormRow(int blank, std::string l, std::string v, bool wrap = false)
      : blankBefore(blank), label(std::move(l)), value(std::move(v)), wrapped(wrap) {}
  int blankBefore = 0;     // blank lines before the row
  std::string label;
  std::string value;
  bool wrapped = false;
  std::string side;        // a second value on the same row ...
  int sideCells = 0;       // ... this many average characters right of the value column
  bool nameList = false;   // the value is a list of names, one per row
  std::vector<std::string> names;
  bool money = false;      // value and side are amounts: income, then "Cost:" and the cost
};

struct FormGeometry {
  int labelLeft, labelRight, valueLeft, right, bottom, h, ave;
  int incomeWidth = 0;  // the amount columns: as wide as their widest amount
  int costWidth = 0;
  int costLabelWidth = 0;
};

constexpr const char* kCostLabel = "Cost: ";

FormGeometry GeometryOf(const RptPageState& state, const platform::TextMetrics& tm) {
  FormGeometry g;
  g.ave = std::max(1, tm.ave_char_width);
  g.labelLeft = state.frame.left;
  g.labelRight = state.frame.left + 25 * g.ave;
  g.valueLeft = g.labelRight + g.ave;
  g.right = state.frame.right;
  g.bottom = state.frame.bottom;
  g.h = state.lineHeight;
  return g;
}

// The amount columns hold the widest amount of the rows, at least the ten
// characters of "%7ld.%.2ld".
void MeasureAmounts(DeviceContext* dc, const std::vector<FormRow>& rows, FormGeometry* g) {
  const int least = dc->GetTextExtent("0000000.00").width;
  g->incomeWidth = least;
  g->costWidth = least;
  g->costLabelWidth = dc->GetTextExtent(kCostLabel).width;
  for (const FormRow& row : rows) {
    if (!row.money) continue;
    g->incomeWidth = std::max(g->incomeWidth, dc->GetTextExtent(row.value).width);
    g->costWidth = std::max(g->costWidth, dc->GetTextExtent(row.side).width);
  }
}

// The x of a row's second value.
int SideX(const FormGeometry& g, const FormRow& row) {
  const int x = g.valueLeft + row.sideCells * g.ave;
  return row.money ? std::max(x, g.valueLeft + g.incomeWidth + g.ave) : x;
}

// An amount right-aligned to end at `right`. A number is never cut: one
// that does not fit whole before `limit` shows as "#" marks.
void DrawAmount(DeviceContext* dc, const std::string& amount, int right, int y, int width, int limit) {
  if (right <= limit) {
    RptTextCut(dc, right - dc->GetTextExtent(amount).width, y, amount, limit);
  } else {
    RptTextCut(dc, right - width, y, std::string(amount.size(), '#'), limit);
  }
}

// The bottom of a wrapped value drawn from `top` in [left, right).
int WrappedBottom(DeviceContext* dc, const std::string& text, int left, int top, int right, int h) {
  if (text.empty() || right <= left) return top + h;
  Rect r{left, top, right, top + 1};
  dc->DrawText(text, &r, kWrap | platform::kDtCalcRect);
  return std::max(top + h, r.bottom);
}

// Draws the whole lines and characters of a wrapped value that lie inside
// [left, right) x [top, bottom).
void DrawWrapped(DeviceContext* dc, const std::string& text, int left, int top, int right, int bottom) {
  if (text.empty() || right <= left || bottom <= top) return;
  Rect r{left, top, right, bottom};
  dc->DrawText(text, &r, kWrap | platform::kDtWholeChars);
}

// A label right-aligned at the label column's right edge, cut at whole
// characters where the frame ends first.
void DrawLabel(DeviceContext* dc, const FormGeometry& g, int y, const std::string& label) {
  if (label.empty()) return;
  const int x = g.labelRight - dc->GetTextExtent(label).width;
  if (x >= g.labelLeft) {
    RptTextCut(dc, x, y, label, g.right);
    return;
  }
  Rect r{g.labelLeft, y, std::min(g.labelRight, g.right), y + g.h};
  dc->DrawText(label, &r, platform::kDtRight | platform::kDtSingleLine | platform::kDtNoPrefix | platform::kDtWholeChars);
}

// Lays out (and with `draw`, draws) rows from `first` starting at `y`.
// With `fit`, stops before a row whose bottom would pass the frame bottom
// (a page always takes at least one row); a list of names needs only its
// first row on the page, where it shows a name or the note that the list
// goes on. Nothing is drawn below the frame bottom. Returns the rows laid
// out; `*end` gets the y below the last.
int LayOutRows(DeviceContext* dc, const FormGeometry& g, const std::vector<FormRow>& rows,
               std::size_t first, int y, bool draw, bool fit, int* end) {
  int count = 0;
  for (std::size_t i = first; i < rows.size(); ++i) {
    const FormRow& row = rows[i];
    int top = y + row.blankBefore * g.h;
    int bottom = top + g.h;
    const int sideX = SideX(g, row);
    const int valueRight = row.side.empty() ? g.right : std::min(g.right, sideX - g.ave);
    if (row.wrapped) bottom = WrappedBottom(dc, row.value, g.valueLeft, top, valueRight, g.h);
    const int needed = row.nameList ? top + g.h : bottom;
    if (row.nameList) bottom = top + g.h * std::max<int>(1, static_cast<int>(row.names.size()));
    if (fit && count > 0 && needed > g.bottom) break;
    if (draw && top + g.h <= g.bottom) {
      DrawLabel(dc, g, top, row.label);
      if (row.nameList) {
        // One name a row; the list stops where the page does, with a note
        // on a row that still lies inside the frame.
        int ny = top;
        for (std::size_t k = 0; k < row.names.size(); ++k) {
          const bool last = k + 1 == row.names.size();
          if (ny + g.h > g.bottom) break;
          if (!last && ny + 2 * g.h > g.bottom) {
            RptTextCut(dc, g.valueLeft, ny, "(too many to list all on page)", g.right);
            break;
          }
          RptTextCut(dc, g.valueLeft, ny, row.names[k], g.right);
          ny += g.h;
        }
      } else if (row.money) {
        DrawAmount(dc, row.value, g.valueLeft + g.incomeWidth, top, g.incomeWidth, g.right);
        RptTextCut(dc, sideX, top, kCostLabel, g.right);
        DrawAmount(dc, row.side, sideX + g.costLabelWidth + g.costWidth, top, g.costWidth, g.right);
      } else if (row.wrapped) {
        DrawWrapped(dc, row.value, g.valueLeft, top, valueRight, std::min(bottom, g.bottom));
      } else {
        RptTextCut(dc, g.valueLeft, top, row.value, valueRight);
      }
      if (!row.side.empty() && !row.money) RptTextCut(dc, sideX, top, row.side, g.right);
    }
    y = bottom;
    ++count;
  }
  *end = y;
  return count;
}

// The rows of a continued page: from `first`, the first without its blank
// lines when it does not open the report.
std::vector<FormRow> RowsFrom(const std::vector<FormRow>& rows, std::size_t first) {
  std::vector<FormRow> page(rows.begin() + static_cast<std::ptrdiff_t>(std::min(first, rows.size())), rows.end());
  if (!page.empty() && first > 0) page.front().blankBefore = 0;
  return page;
}

// A form report over `rows`, from `startLines` line heights below the frame
// top. With `continued`, rows that do not fit go on further pages (each with
// the page header, the rows from the body origin), and only the pages of the
// print range are drawn; otherwise one page, whatever the range.
int FormReport(DeviceContext* dc, const Rect& band, RptPageState* state,
               const std::vector<FormRow>& rows, int startLines, bool continued) {
  ScopedFont font(dc, RptStandardFont(dc));
  platform::TextMetrics tm;
  dc->GetTextMetrics(&tm);
  if (state->pageNumber == 0 && state->copyNumber == 0) RptPageSetup(dc, state, tm, false);
  FormGeometry g = GeometryOf(*state, tm);
  MeasureAmounts(dc, rows, &g);
  if (RptBandEmpty(band)) {
    if (continued) {
      state->firstSchedule += state->schedulesOnPage;
      const int pageBefore = state->pageNumber;
      const int result = RptPageEnd(state);
      if (state->pageNumber == 0 && pageBefore != 0) state->firstSchedule = 0;
      return result;
    }
    return RptPageEnd(state);
  }
  auto topOf = [&](int page) { return state->frame.top + (page == 1 ? startLines : 3) * g.h; };
  if (state->bandsDrawn == 0) {
    ++state->pageNumber;
    if (continued) {
      // Pages before the range are laid out, not drawn.
      for (;;) {
        int end = 0;
        const std::size_t first = static_cast<std::size_t>(state->firstSchedule);
        state->schedulesOnPage = LayOutRows(dc, g, RowsFrom(rows, first), 0, topOf(state->pageNumber), false, true, &end);
        state->endOfData = first + static_cast<std::size_t>(state->schedulesOnPage) >= rows.size();
        if (state->pageNumber >= RptSettings().firstPage || state->endOfData) break;
        state->firstSchedule += state->schedulesOnPage;
        ++state->pageNumber;
      }
    } else {
      state->endOfData = true;
    }
  }
  ++state->bandsDrawn;
  if (continued && state->pageNumber < RptSettings().firstPage) return 1;
  int x = 0, y = 0;
  RptPageHeader(dc, *state, &x, &y);
  int end = 0;
  if (continued) {
    std::vector<FormRow> page = RowsFrom(rows, static_cast<std::size_t>(state->firstSchedule));
    page.resize(std::min(page.size(), static_cast<std::size_t>(state->schedulesOnPage)), FormRow(0, "", ""));
    LayOutRows(dc, g, page, 0, topOf(state->pageNumber), true, false, &end);
  } else {
    LayOutRows(dc, g, rows, 0, topOf(1), true, false, &end);
  }
  return 1;
}

// --- Calendar ---------------------------------------------------------------

// The calendar block from `y`: name, description, classification; its end
// three lines below the classification row's top.
int CalendarBlock(DeviceContext* dc, const FormGeometry& g, const CalendarRecord& cal, int y, bool draw) {
  int top = y + g.h;
  CalendarRecord c = cal;
  c.calDescription[sizeof c.calDescription - 1] = '\0';
  const std::string name(TextOf(c.calName));
  const std::string description(TextOf(c.calDescription));
  const std::string klass(TextOf(c.calClass));
  // Rows are drawn only as far as the frame reaches.
  auto label = [&](int at, const char* text) {
    if (at + g.h <= g.bottom) DrawLabel(dc, g, at, text);
  };
  const int nameBottom = WrappedBottom(dc, name, g.valueLeft, top, g.right, g.h);
  if (draw) {
    label(top, "Calendar Name:");
    DrawWrapped(dc, name, g.valueLeft, top, g.right, std::min(nameBottom, g.bottom));
  }
  top += g.h;
  const int descriptionBottom = WrappedBottom(dc, description, g.valueLeft, top, g.right, g.h);
  if (draw) {
    label(top, "Description:");
    DrawWrapped(dc, description, g.valueLeft, top, g.right, std::min(descriptionBottom, g.bottom));
  }
  top = descriptionBottom;
  if (draw) {
    label(top, "Classification:");
    if (top + g.h <= g.bottom) RptTextCut(dc, g.valueLeft, top, klass, g.right);
  }
  return top + 3 * g.h;
}

struct ScheduleTexts {
  std::string number, name, times, days;
};

ScheduleTexts TextsOf(const CalendarRecord& cal, int i) {
  const ScheduleEntry* s = CalScheduleAt(&cal, i);
  ScheduleTexts t;
  t.number = std::to_string(i + 1) + ".";
  if (s != nullptr) {
    t.name = std::string(TextOf(s->schedName));
    t.times = RptScheduleTimes(*s);
    t.days = RptScheduleDays(*s);
  }
  return t;
}

// How many schedules from `first` fit from `y` down to the frame bottom.
int SchedulesFitting(DeviceContext* dc, const RptPageState& state, const CalendarRecord& cal,
                     int first, int y, int h) {
  int count = 0;
  for (int i = first; i <= state.lastSchedule; ++i) {
    const ScheduleTexts t = TextsOf(cal, i);
    const int b1 = WrappedBottom(dc, t.times, state.columns[2], y, std::min(state.columns[3], state.frame.right), h);
    const int b2 = WrappedBottom(dc, t.days, state.columns[3], y, state.frame.right, h);
    if (b1 > state.frame.bottom || b2 > state.frame.bottom) break;
    ++count;
    y = std::max(b1, b2) + h;
  }
  return count;
}

}  // namespace

std::string RptScheduleTimes(const ScheduleEntry& schedule) {
  std::string text;
  int start = 0;
  for (int i = 0; i < kSegmentWords; ++i) {
    const std::uint16_t word = schedule.segments[i];
    const int end = word & kSegmentEndMask;
    if ((word & kSegmentUnavailable) == 0) {
      text += MinuteOfDayText(start) + " - " + MinuteOfDayText(end) + "\n";
    }
    start = end;
    if (end >= kMinutesPerDay) break;
  }
  if (!text.empty()) text.pop_back();
  return text.empty() ? "None" : text;
}

std::string RptScheduleDays(const ScheduleEntry& s) {
  static const char* const kStems[7] = {"Sun", "Mon", "Tues", "Wednes", "Thurs", "Fri", "Satur"};
  const int first = s.schedDays[1];
  const int count = s.schedDays[3];
  // "%d" or "%d to %d" of the first and last day.
  auto range = [&]() {
    return count < 2 ? std::to_string(first)
                     : std::to_string(first) + " to " + std::to_string(first + count - 1);
  };
  auto date = [&](int day) {
    DateParts p{};
    p.mon = s.schedDays[0];
    p.mday = static_cast<std::int16_t>(day);
    p.year = s.schedDays[2];
    TimeFromParts(&p, nullptr);
    char text[kTimeTextSize] = {};
    TimeFormatDate(p, "L d, Y", text, sizeof text);
    return std::string(text);
  };
  switch (s.schedType) {
    case kSchedDefault:
      return "All unassigned days";
    case kSchedPattern: {
      std::string text;
      for (int k = 0; k < 7; ++k) {
        if ((s.schedDays[0] & (1u << k)) != 0) text += std::string("Every ") + kStems[k] + "day\n";
      }
      if (!text.empty()) text.pop_back();
      return text;
    }
    case kSchedEveryMonth:
      return (count < 2 ? "Day " : "Days ") + range() + " of each month.";
    case kSchedEveryYear: {
      DateParts p{};
      p.mon = s.schedDays[0];
      p.mday = 1;
      p.year = 100;
      char month[kTimeTextSize] = {};
      TimeFormatDate(p, "L", month, sizeof month);
      return std::string(month) + " " + range() + " of every year";
    }
    case kSchedDoNotRepeat:
      return count < 2 ? "Only " + date(first) : "Only " + date(first) + " to " + date(first + count - 1);
    default:
      return {};
  }
}

std::string RptRateText(double amount, std::int32_t minutes) {
  if (minutes <= 0) return "not defined";
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", amount);
  std::string s = text;
  for (int i = 0; i < 4 && !s.empty() && s.back() == '0'; ++i) s.pop_back();
  char out[128];
  std::snprintf(out, sizeof out, "$%s per %ld minutes", s.c_str(), static_cast<long>(minutes));
  return out;
}

int REPORTCALONE(DeviceContext* dc, const Rect& band, RptPageState* state, const CalendarRecord& cal) {
  ScopedFont font(dc, RptStandardFont(dc));
  platform::TextMetrics tm;
  dc->GetTextMetrics(&tm);
  if (state->pageNumber == 0 && state->copyNumber == 0) {
    RptPageSetup(dc, state, tm, false);
    state->lastSchedule = CalScheduleCount(cal) - 1;
    const int m = std::max(1, tm.max_char_width);
    state->columns[0] = state->frame.left;
    state->columns[1] = state->columns[0] + 4 * m;
    state->columns[2] = state->columns[1] + 16 * m;
    state->columns[3] = state->columns[2] + 18 * m;
  }
  const FormGeometry g = GeometryOf(*state, tm);
  const int h = state->lineHeight;
  if (RptBandEmpty(band)) {
    state->firstSchedule += state->schedulesOnPage;
    if (state->firstSchedule > state->lastSchedule) state->endOfData = true;
    const int result = RptPageEnd(state);
    if (state->pageNumber == 0) state->firstSchedule = 0;
    return result;
  }
  if (state->bandsDrawn == 0) {
    for (;;) {
      ++state->pageNumber;
      int y = state->frame.top + 4 * h;
      if (state->pageNumber == 1) y = CalendarBlock(dc, g, cal, y, false);
      y += h;
      state->schedulesOnPage = SchedulesFitting(dc, *state, cal, state->firstSchedule, y, h);
      // A schedule taller than a whole page prints alone (clipped), so the
      // paging always advances.
      if (state->schedulesOnPage == 0 && state->pageNumber > 1 &&
          state->firstSchedule <= state->lastSchedule) {
        state->schedulesOnPage = 1;
      }
      if (state->pageNumber >= RptSettings().firstPage) break;
      state->firstSchedule += state->schedulesOnPage;
      if (state->firstSchedule > state->lastSchedule) {
        state->schedulesOnPage = 0;
        state->endOfData = true;
        break;
      }
    }
  }
  ++state->bandsDrawn;
  // Pages before the range are never drawn (a range past the report's end
  // leaves its pages blank). Page 1 always shows the calendar block; other
  // pages only their schedules.
  if (state->pageNumber < RptSettings().firstPage) return 1;
  if (state->schedulesOnPage == 0 && state->pageNumber != 1) return 1;
  int x = 0, y = 0;
  RptPageHeader(dc, *state, &x, &y);
  y += h;
  if (state->pageNumber == 1) y = CalendarBlock(dc, g, cal, y, true);
  // Nothing in a column passes the frame's right edge.
  const int right = state->frame.right;
  const int c1 = std::min(state->columns[1], right);
  const int c2 = std::min(state->columns[2], right);
  const int c3 = std::min(state->columns[3], right);
  // The headings print with the first schedule row under them.
  if (state->schedulesOnPage == 0) return 1;
  {
    ScopedFont heading(dc, RptUnderlinedFont(dc));
    RptTextCut(dc, state->columns[1], y, "Schedule Name", c2);
    RptTextCut(dc, state->columns[2], y, "Time Available", c3);
    RptTextCut(dc, state->columns[3], y, "Applicable Days", right);
  }
  y += h;
  for (int i = 0; i < state->schedulesOnPage; ++i) {
    const ScheduleTexts t = TextsOf(cal, state->firstSchedule + i);
    RptTextCut(dc, state->columns[0], y, t.number, c1);
    RptTextCut(dc, state->columns[1], y, t.name, c2);
    const int b1 = WrappedBottom(dc, t.times, state->columns[2], y, c3, h);
    const int b2 = WrappedBottom(dc, t.days, state->columns[3], y, right, h);
    // A schedule taller than the page is cut at the frame bottom.
    DrawWrapped(dc, t.times, state->columns[2], y, c3, std::min(b1, state->frame.bottom));
    DrawWrapped(dc, t.days, state->columns[3], y, right, std::min(b2, state->frame.bottom));
    y = std::max(b1, b2) + h;
  }
  return 1;
}

int REPORTRSCONE(DeviceContext* dc, const Rect& band, RptPageState* state, const ResourceRecord& rsc) {
  std::vector<FormRow> rows;
  rows.push_back({0, "Resource Name:", std::string(TextOf(rsc.rscName)), true});
  rows.push_back({0, "Description:", std::string(TextOf(rsc.rscDescription)), true});
  rows.push_back({0, "Classification:", std::string(TextOf(rsc.rscClass))});
  rows.push_back({1, "Cost:", RptRateText(rsc.costAmount, rsc.costMinutes)});
  rows.push_back({0, "Income:", RptRateText(rsc.incomeAmount, rsc.incomeMinutes)});
  rows.push_back({1, "Default Calendar:", std::string(TextOf(rsc.rscCalendar))});
  rows.push_back({0, "Default Usage:", std::to_string(rsc.rscUsage) + "%"});
  rows.push_back({1, "Notes:", std::string(TextOf(rsc.rscNotes)), true});
  return FormReport(dc, band, state, rows, 5, false);
}

int REPORTEVENTDET(DeviceContext* dc, const Rect& band, RptPageState* state, PlanState* plan,
                   const RptEventFields& event) {
  const PlanCalc& c = plan->calc;
  static const char* const kMethods[4] = {"", "Duration", "Time for all Resources", "Time per Resource"};
  std::vector<FormRow> rows;
  rows.push_back({0, "Plan Name:", std::string(TextOf(plan->header.planName)), true});
  rows.push_back({0, "Event Name:", event.name.substr(0, 15), true});
  rows.push_back({0, "Description:", event.description.substr(0, 199), true});
  rows.push_back({0, "Start:", DateText(c.start, "m/d/Y h:i")});
  rows.push_back({0, "End:", DateText(c.end, "m/d/Y h:i")});
  rows.push_back({0, "Duration:", DurationText(c.duration, "d L h:i")});
  rows.push_back({0, "Total Resource Time:", DurationText(c.quantityAll, "1")});
  FormRow line(1, "Grid Line:", event.line, true);
  line.side = "Class: " + event.eventClass.substr(0, 59);
  line.sideCells = 8;
  rows.push_back(line);
  rows.push_back({0, "Calculation Method:", c.calcMethod >= 1 && c.calcMethod <= 3 ? kMethods[c.calcMethod] : ""});
  const TimeValue quantity = c.calcMethod == kCalcTimeForAll      ? c.quantityAll
                             : c.calcMethod == kCalcTimePerResource ? c.quantityPerResource
                                                                     : c.duration;
  rows.push_back({0, "Quantity:", DurationText(quantity, "d L h:i")});
  // A sum with a charge that stopped at the money limit is marked "*" and a
  // note after the money says what the mark means.
  auto money = [&](int blank, const char* label, std::int64_t income, std::int64_t cost, bool incomeLimited = false,
                   bool costLimited = false) {
    FormRow r(blank, label, MoneyText64(income, true) + (incomeLimited ? "*" : ""));
    r.side = MoneyText64(cost, true) + (costLimited ? "*" : "");
    r.sideCells = 14;
    r.money = true;
    rows.push_back(r);
  };
  // The event's record keeps its totals in 32 bits, stopped at the limit;
  // a total at the limit is carried here in 64 bits, summed as the
  // assignments' lines are, so that they add up.
  const PlanAssignmentMoney byAssignment = PlanMoneyByAssignment(plan);
  auto total = [&](std::int32_t stored, const auto& parts) {
    if (stored != INT32_MIN && stored != INT32_MAX) return static_cast<std::int64_t>(stored);
    std::int64_t sum = 0;
    for (int i = 0; i < c.resourceCount && i < kPlanMaxAssignments; ++i) sum += parts[static_cast<std::size_t>(i)];
    return sum;
  };
  const std::int64_t resourceIncome = total(c.resourceIncome, byAssignment.income);
  const std::int64_t resourceCost = total(c.resourceCost, byAssignment.cost);
  auto any = [&](const std::array<bool, 8>& limited) {
    return std::any_of(limited.begin(), limited.begin() + std::clamp<int>(c.resourceCount, 0, kPlanMaxAssignments),
                       [](bool b) { return b; });
  };
  const bool incomeLimited = c.incomeLimited || PlanMoneyLimited(c.resourceIncome) || any(byAssignment.incomeLimited);
  const bool costLimited = c.costLimited || PlanMoneyLimited(c.resourceCost) || any(byAssignment.costLimited);
  money(1, "Total Resource Income:", resourceIncome, resourceCost, incomeLimited, costLimited);
  money(0, "Fixed Event Income:", event.fixedIncome, event.fixedCost);
  money(0, "Total Event Income:", resourceIncome + event.fixedIncome, resourceCost + event.fixedCost, incomeLimited,
        costLimited);
  if (incomeLimited || costLimited) {
    rows.push_back({0, "", "* stopped at the money limit (21,474,836.47); the true total is beyond it", true});
  }
  bool first = true;
  for (int i = 0; i < c.resourceCount && i < kPlanMaxAssignments; ++i) {
    PlanResourceEntry r;
    if (PlanReadResource(*plan, c.resources[i], &r) != 1) continue;
    char text[128];
    std::snprintf(text, sizeof text, "%s (%s @%d%%)", std::string(TextOf(r.name)).c_str(),
                  PlanCalendarName(*plan, c.calendars[i]).c_str(), c.usages[i]);
    rows.push_back({first ? 1 : 0, "Resource " + std::to_string(i + 1) + ":", text});
    first = false;
    rows.push_back({0, "Time:", DurationText(c.resourceTime[i], "1")});
    money(0, "Income:", byAssignment.income[static_cast<std::size_t>(i)],
          byAssignment.cost[static_cast<std::size_t>(i)], byAssignment.incomeLimited[static_cast<std::size_t>(i)],
          byAssignment.costLimited[static_cast<std::size_t>(i)]);
  }
  if (c.predecessorCount == 0) {
    rows.push_back({1, "Predecessors:", "(none)"});
  } else {
    for (int i = 0; i < c.predecessorCount && i < kPlanMaxPredecessors; i += 2) {
      auto nameOf = [&](int k) {
        EventEntry e;
        return PlanReadEntry(*plan, c.predecessors[k], &e) == 1 ? std::string(TextOf(e.name)) : std::string();
      };
      FormRow r(i == 0 ? 1 : 0, i == 0 ? "Predecessors:" : "", nameOf(i));
      if (i + 1 < c.predecessorCount) {
        r.side = nameOf(i + 1);
        r.sideCells = 18;
      }
      rows.push_back(r);
    }
  }
  rows.push_back({1, "Notes:", event.notes.substr(0, 199), true});
  return FormReport(dc, band, state, rows, 3, true);
}

int REPORTPLANSUM(DeviceContext* dc, const Rect& band, RptPageState* state, PlanState* plan) {
  PlanSummary s;
  PlanSummarize(*plan, &s);
  const PlanHeader& h = plan->header;
  const std::string undefined = "(not defined)";
  std::vector<FormRow> rows;
  rows.push_back({0, "Plan Name:", std::string(TextOf(h.planName)), true});
  rows.push_back({0, "Description:", std::string(TextOf(h.description)), true});
  PlanHeader copy;
  std::memcpy(&copy, &h, sizeof copy);
  copy.notes[sizeof copy.notes - 1] = '\0';
  rows.push_back({0, "Notes:", std::string(TextOf(copy.notes)), true});
  rows.push_back({0, "Start:", DateText(plan->planStart, "m/d/Y h:i")});
  rows.push_back({0, "End:", plan->planEnd == 0 ? undefined : DateText(plan->planEnd, "m/d/Y h:i")});
  rows.push_back({0, "Duration:", plan->planEnd == 0 ? undefined
                                                     : DurationText(plan->planEnd - plan->planStart, "d L h:i")});
  rows.push_back({0, "Total Resource Time:", std::to_string(s.totalWork / 3600) + " hours"});
  // An event record keeps its totals in 32 bits: a sum with one stopped at
  // that limit says so rather than pass for the whole amount.
  const std::string limited = " (limited: an event's total hit its 32-bit limit)";
  rows.push_back({1, "Total Income:", MoneyText64(s.resourceIncome + s.fixedIncome, true) + (s.incomeLimited ? limited : ""), true});
  rows.push_back({0, "Total Cost:", MoneyText64(s.resourceCost + s.fixedCost, true) + (s.costLimited ? limited : ""), true});
  rows.push_back({1, "Number of Events:", std::to_string(s.events)});
  rows.push_back({0, "Minimum Duration:", s.hasEvents ? DurationText(s.minimumDuration, "d L h:i") : undefined});
  rows.push_back({0, "Maximum Duration:", s.hasEvents ? DurationText(s.maximumDuration, "d L h:i") : undefined});
  rows.push_back({0, "Average Duration:", s.hasEvents ? DurationText(s.averageDuration, "d L h:i") : undefined});
  rows.push_back({1, "Number of Resources:", std::to_string(s.resourcesUsed)});
  FormRow names(0, "Names of Resources:", "");
  names.nameList = true;
  names.names = s.resourceNames;
  rows.push_back(names);
  return FormReport(dc, band, state, rows, 5, true);
}

}  // namespace tavlin
