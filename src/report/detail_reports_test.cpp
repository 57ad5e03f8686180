// The detail reports and the plan layout, checked through the drawing
// recording of each printed page.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

#include "containers/list_table.h"
#include "plan/plan_links.h"
#include "plan_draw/plan_overlays.h"
#include "plan/plan_test_support.h"
#include "report/layout_report.h"
#include "report/report_test_support.h"
#include "report/reports.h"

namespace tavlin {
namespace {

using namespace plantest;
using namespace reporttest;

// Whether a line reads `text`, runs of blanks counting as one.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool AnyLine(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines) {
    if (Squeezed(l) == text) return true;
  }
  return false;
}

// Every text lies inside the frame.
void ExpectInsideFrame(const Printed& p, const platform::Rect& frame) {
  for (const auto& page : p.pages) {
    for (const DrawRecord& r : page) {
      if (r.kind != DrawRecord::Kind::kText || r.text.empty()) continue;
      EXPECT_LE(r.rect.right, frame.right + 1) << r.text;
      EXPECT_LE(r.rect.bottom, frame.bottom + 1) << r.text;
    }
  }
}

TEST(ScheduleTextTest, TimesAndDays) {
  struct Case {
    ScheduleEntry schedule;
    const char* times;
    const char* days;
  } cases[] = {
      {Schedule(kSchedDefault, {{0, 1440}}), "00:00 - 24:00", "All unassigned days"},
      {Schedule(kSchedDefault, {}), "None", "All unassigned days"},
      {Schedule(kSchedDefault, {{480, 720}, {780, 1020}}), "08:00 - 12:00\n13:00 - 17:00", "All unassigned days"},
      {Pattern(kMondayToFriday, {{480, 960}}), "08:00 - 16:00",
       "Every Monday\nEvery Tuesday\nEvery Wednesday\nEvery Thursday\nEvery Friday"},
      {Schedule(kSchedEveryMonth, {}, {2, 15, 126, 3}), "None", "Days 15 to 17 of each month."},
      {Schedule(kSchedEveryMonth, {}, {2, 15, 126, 1}), "None", "Day 15 of each month."},
      {Schedule(kSchedEveryYear, {}, {11, 24, 126, 2}), "None", "December 24 to 25 of every year"},
      {Schedule(kSchedDoNotRepeat, {}, {6, 13, 126, 1}), "None", "Only July 13, 2026"},
      {Schedule(kSchedDoNotRepeat, {}, {6, 13, 126, 5}), "None", "Only July 13, 2026 to July 17, 2026"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RptScheduleTimes(c.schedule), c.times);
    EXPECT_EQ(RptScheduleDays(c.schedule), c.days);
  }
  EXPECT_EQ(RptRateText(12.5, 60), "$12.50 per 60 minutes");
  EXPECT_EQ(RptRateText(0.125, 30), "$0.125 per 30 minutes");
  EXPECT_EQ(RptRateText(12.5, 0), "not defined");
}

class DetailReportTest : public PlanFixture {
 protected:
  void TearDown() override {
    RptSetStandardFont("Courier New", 12);
    PlanFixture::TearDown();
  }
  template <class Report>
  Printed Print(const std::string& title, Report report) {
    RptInitPageState(&state_, nullptr, title);
    return PrintRecorded([&](platform::DeviceContext* dc, const platform::Rect& band) {
      return report(dc, band, &state_);
    });
  }
  // A loaded plan whose event "Big" has eight assignments and eight
  // predecessors ("Pre0" ... "Pre7"): its detail runs past one page.
  std::unique_ptr<PlanState> BigEventPlan() {
    auto plan = NewPlan();
    std::vector<Assign> assigns(8, Assign{"Time Only", "Open"});
    std::vector<std::string> preds;
    for (int i = 0; i < 8; ++i) {
      const std::string name = "Pre" + std::to_string(i);
      preds.push_back(name);
      EventRecordParts pe = Event(name, kCalcDuration, At(2026, 3, 2), {{"Time Only", "Open"}});
      pe.fixed.duration = 3600;
      Write(*plan, pe);
    }
    EventRecordParts big = Event("Big", kCalcDuration, 0, assigns, preds);
    big.fixed.duration = 3600;
    Write(*plan, big);
    EXPECT_EQ(PlanLoad(plan.get(), true), 1);
    return plan;
  }
  RptPageState state_;
  SettingsGuard guard_;
};

TEST_F(DetailReportTest, CalendarWithItsDefaultOnly) {
  CalendarRecord cal = Calendar("Only", {{0, 1440}});
  SetText(cal.calDescription, "Open all day");
  SetText(cal.schedules[0].schedName, "Default");
  const Printed p = Print("Calendar Information", [&](auto dc, auto band, auto st) {
    return REPORTCALONE(dc, band, st, cal);
  });
  ASSERT_EQ(p.pages.size(), 1u);
  const std::vector<std::string> lines = Lines(p.pages[0]);
  EXPECT_TRUE(AnyLine(lines, "Calendar Name: Only"));
  EXPECT_TRUE(AnyLine(lines, "Description: Open all day"));
  EXPECT_TRUE(AnyLine(lines, "Schedule Name Time Available Applicable Days"));
  EXPECT_TRUE(AnyLine(lines, "1. Default 00:00 - 24:00 All unassigned days"));
}

// Schedules that fill page 1 exactly print on one page; one more goes alone
// to page 2, which has no calendar block.
TEST_F(DetailReportTest, SchedulesFillingPageOneExactly) {
  auto calendarOf = [](int schedules) {
    CalendarRecord cal = Calendar("Many", {{480, 960}});
    for (int i = 1; i < schedules; ++i) {
      ScheduleEntry e = Schedule(kSchedEveryMonth, {{480, 600}}, {2, 10, 126, 1});
      SetText(e.schedName, "S" + std::to_string(i));
      EXPECT_GE(CalAddSchedule(&cal, e), 1);
    }
    return cal;
  };
  auto print = [&](const CalendarRecord& cal) {
    return Print("Calendar Information", [&](auto dc, auto band, auto st) {
      return REPORTCALONE(dc, band, st, cal);
    });
  };
  // How many one-line schedules page 1 holds.
  const Printed probe = print(calendarOf(60));
  int fit = 0;
  while (HasText(probe.pages[0], std::to_string(fit + 1) + ".")) ++fit;
  ASSERT_GT(fit, 3);
  ASSERT_LT(fit, 59);
  const Printed exact = print(calendarOf(fit));
  EXPECT_EQ(PageNumbers(exact), (std::vector<int>{1}));
  const Printed more = print(calendarOf(fit + 1));
  ASSERT_EQ(PageNumbers(more), (std::vector<int>{1, 2}));
  EXPECT_TRUE(HasText(more.pages[1], std::to_string(fit + 1) + "."));
  EXPECT_FALSE(HasText(more.pages[1], std::to_string(fit) + "."));
  EXPECT_FALSE(HasText(more.pages[1], "Calendar Name:"));
}

// A calendar block that leaves no room for a schedule on page 1 still
// prints there; the schedules follow on page 2.
TEST_F(DetailReportTest, CalendarBlockPrintsEvenWhenNoScheduleFitsBelowIt) {
  // A Default schedule of five runs (five lines) does not fit below the block.
  CalendarRecord cal = Calendar("Tall", {{60, 120}, {180, 240}, {300, 360}, {420, 480}, {540, 600}});
  SetText(cal.calDescription, "A description long enough to wrap over three or four lines here");
  RptSetStandardFont("Courier New", 18);
  RptSettings().topMargin = 320;
  RptSettings().bottomMargin = 320;
  const Printed p = Print("Calendar Information", [&](auto dc, auto band, auto st) {
    return REPORTCALONE(dc, band, st, cal);
  });
  ASSERT_GE(p.pages.size(), 2u);
  EXPECT_TRUE(HasText(p.pages[0], "Calendar Name:"));
  EXPECT_FALSE(HasText(p.pages[0], "1."));
  // The headings go with the first row, to page 2.
  EXPECT_FALSE(HasText(p.pages[0], "Schedule Name"));
  EXPECT_TRUE(HasText(p.pages[1], "Schedule Name"));
  EXPECT_TRUE(HasText(p.pages[1], "1."));
  EXPECT_TRUE(HasText(p.pages[1], "Page 2"));
  ExpectInsideFrame(p, state_.frame);
}

TEST_F(DetailReportTest, ResourceForm) {
  ResourceRecord r;
  RscMakeUntitled(&r);
  SetText(r.rscName, "Welder");
  SetText(r.rscCalendar, "Office");
  r.rscUsage = 80;
  r.costAmount = 12.5;
  r.costMinutes = 60;
  const Printed p = Print("Resource Information", [&](auto dc, auto band, auto st) {
    return REPORTRSCONE(dc, band, st, r);
  });
  ASSERT_EQ(p.pages.size(), 1u);
  const std::vector<std::string> lines = Lines(p.pages[0]);
  EXPECT_TRUE(AnyLine(lines, "Resource Name: Welder"));
  EXPECT_TRUE(AnyLine(lines, "Cost: $12.50 per 60 minutes"));
  EXPECT_TRUE(AnyLine(lines, "Income: not defined"));
  EXPECT_TRUE(AnyLine(lines, "Default Usage: 80%"));
  // Rows start five lines below the frame top.
  const DrawRecord* name = FindText(p.pages[0], "Welder");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->rect.top, state_.frame.top + 5 * state_.lineHeight);
}

TEST_F(DetailReportTest, SummaryOfAPlanWithoutEvents) {
  auto plan = NewPlan();
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  const Printed p = Print("Plan Summary", [&](auto dc, auto band, auto st) {
    return REPORTPLANSUM(dc, band, st, plan.get());
  });
  ASSERT_EQ(p.pages.size(), 1u);
  const std::vector<std::string> lines = Lines(p.pages[0]);
  EXPECT_TRUE(AnyLine(lines, "Number of Events: 0"));
  EXPECT_TRUE(AnyLine(lines, "Minimum Duration: (not defined)"));
  EXPECT_TRUE(AnyLine(lines, "Average Duration: (not defined)"));
  EXPECT_TRUE(AnyLine(lines, "End: (not defined)"));
  EXPECT_TRUE(AnyLine(lines, "Total Income: 0.00"));
}

// More used resources than the page holds: the list stops with a note.
TEST_F(DetailReportTest, SummaryResourceListStopsAtThePageEnd) {
  auto plan = NewPlan();
  for (int i = 0; i < 30; ++i) {
    const std::string name = "Res" + std::to_string(10 + i);
    AddResource(name);
    EventRecordParts e = Event("E" + std::to_string(10 + i), kCalcDuration, At(2026, 3, 2), {{name, "Open"}});
    e.fixed.duration = 3600;
    Write(*plan, e);
  }
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  RptSettings().topMargin = 250;
  RptSettings().bottomMargin = 250;
  const Printed p = Print("Plan Summary", [&](auto dc, auto band, auto st) {
    return REPORTPLANSUM(dc, band, st, plan.get());
  });
  ASSERT_EQ(p.pages.size(), 1u);
  EXPECT_TRUE(HasText(p.pages[0], "Res10"));
  EXPECT_FALSE(HasText(p.pages[0], "Res39"));
  EXPECT_TRUE(HasText(p.pages[0], "(too many to list all on page)"));
  EXPECT_TRUE(AnyLine(Lines(p.pages[0]), "Number of Resources: 30"));
  ExpectInsideFrame(p, state_.frame);
}

// Margins of 3.2 inches on Letter leave a frame narrower than the label
// column: no report draws a letter past it, and texts are cut at whole
// characters (what was cut is not in the text drawn).
TEST_F(DetailReportTest, NothingPassesANarrowFrame) {
  CalendarRecord cal = Calendar("Narrow", {{480, 960}});
  SetText(cal.calDescription, "A description that wraps over several lines of the narrow frame");
  ResourceRecord r;
  RscMakeUntitled(&r);
  SetText(r.rscName, "Welder");
  SetText(r.rscNotes, "Notes that would run past the edge of the frame");
  r.costAmount = 12.5;
  r.costMinutes = 60;
  AddResource("Clerk", 5.0, 60, -10.0, 60);
  auto plan = NewPlan();
  EventRecordParts e = Event("Job", kCalcDuration, At(2026, 3, 2), {{"Clerk", "Open"}});
  e.fixed.duration = 3 * 86400;
  Write(*plan, e);
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  char key[16];
  SetText(key, "Job");
  ASSERT_EQ(PlanCalcLoadEntry(plan.get(), PlanFindEntry(*plan, key)), 1);
  PlanCompute(plan.get());
  RptEventFields fields;
  fields.name = "Job";
  RptSettings().leftMargin = 320;
  RptSettings().rightMargin = 320;
  const std::vector<std::pair<const char*, std::function<int(platform::DeviceContext*, const platform::Rect&, RptPageState*)>>>
      reports = {
          {"calendar", [&](auto dc, auto band, auto st) { return REPORTCALONE(dc, band, st, cal); }},
          {"resource", [&](auto dc, auto band, auto st) { return REPORTRSCONE(dc, band, st, r); }},
          {"event", [&](auto dc, auto band, auto st) { return REPORTEVENTDET(dc, band, st, plan.get(), fields); }},
          {"summary", [&](auto dc, auto band, auto st) { return REPORTPLANSUM(dc, band, st, plan.get()); }},
      };
  for (const auto& [name, report] : reports) {
    const Printed p = Print("Narrow", report);
    ASSERT_FALSE(p.pages.empty()) << name;
    ASSERT_LT(state_.frame.right - state_.frame.left, 25 * 12) << name;  // narrower than the labels
    int texts = 0;
    for (const auto& page : p.pages) {
      for (const DrawRecord& d : page) {
        if (d.kind != DrawRecord::Kind::kText || d.text.empty()) continue;
        ++texts;
        EXPECT_GE(d.rect.left, state_.frame.left) << name << ": " << d.text;
        EXPECT_LE(d.rect.right, state_.frame.right) << name << ": " << d.text;
        EXPECT_LE(d.rect.bottom, state_.frame.bottom) << name << ": " << d.text;
      }
    }
    EXPECT_GT(texts, 3) << name;
  }
  // The label is cut at a whole character: its first letters, no more.
  const Printed p = Print("Narrow", reports[1].second);
  bool cutLabel = false;
  for (const DrawRecord& d : p.pages[0]) {
    if (d.kind == DrawRecord::Kind::kText && !d.text.empty() && std::string("Resource Name:").rfind(d.text, 0) == 0 &&
        d.text != "Resource Name:") {
      cutLabel = true;
    }
  }
  EXPECT_TRUE(cutLabel);
}

// Continued reports print only the pages of the range; a range past the
// report's end gets blank sheets, never a false page 1.
TEST_F(DetailReportTest, PageRangesOfContinuedReports) {
  CalendarRecord one = Calendar("One", {{480, 960}});
  auto plan = BigEventPlan();
  ASSERT_FALSE(HasFailure());
  char key[16];
  SetText(key, "Big");
  ASSERT_EQ(PlanCalcLoadEntry(plan.get(), PlanFindEntry(*plan, key)), 1);
  PlanCompute(plan.get());
  RptEventFields fields;
  fields.name = "Big";
  fields.notes = std::string(60, 'n') + " " + std::string(60, 'o') + " " + std::string(60, 'p');
  auto calendar = [&](auto dc, auto band, auto st) { return REPORTCALONE(dc, band, st, one); };
  auto event = [&](auto dc, auto band, auto st) { return REPORTEVENTDET(dc, band, st, plan.get(), fields); };
  struct Case {
    const char* report;
    int first, last, copies;
    std::size_t sheets;
    std::vector<int> numbers;  // the page numbers printed in headers
  } cases[] = {
      {"calendar", 2, 3, 2, 2, {}},
      {"calendar", 1, 3, 2, 2, {1, 1}},
      {"event", 1, 1, 1, 1, {1}},
      {"event", 2, 2, 1, 1, {2}},
      {"event", 2, 3, 2, 2, {2, 2}},
      {"event", 3, 4, 1, 1, {}},
  };
  for (const Case& c : cases) {
    RptSettings().firstPage = c.first;
    RptSettings().lastPage = c.last;
    RptSettings().copies = c.copies;
    const Printed p = std::string(c.report) == "calendar" ? Print("Calendar Information", calendar)
                                                           : Print("Event Detail", event);
    const std::string what = std::string(c.report) + " " + std::to_string(c.first) + "-" + std::to_string(c.last);
    EXPECT_EQ(p.pages.size(), c.sheets) << what;
    EXPECT_EQ(PageNumbers(p), c.numbers) << what;
    if (c.numbers.empty()) {
      for (const auto& page : p.pages) EXPECT_TRUE(page.empty()) << what;
    }
  }
}

// When the row "Names of Resources:" lies at or below the frame bottom, it
// goes to the next page with its names: never a label with nothing after it.
TEST_F(DetailReportTest, SummaryNamesNeverLeftWithoutAName) {
  AddResource("Welder");
  auto plan = NewPlan();
  EventRecordParts e = Event("Weld", kCalcDuration, At(2026, 3, 2), {{"Welder", "Open"}});
  e.fixed.duration = 3600;
  Write(*plan, e);
  SetText(plan->header.description, "A long description that wraps over several lines of the form");
  ASSERT_GT(PlanWriteHeader(plan.get()), 0);
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  RptSetStandardFont("Courier New", 18);
  bool movedOnce = false;
  for (int bottom = 100; bottom <= 320; bottom += 5) {
    RptSettings().topMargin = 200;
    RptSettings().bottomMargin = bottom;
    const Printed p = Print("Plan Summary", [&](auto dc, auto band, auto st) {
      return REPORTPLANSUM(dc, band, st, plan.get());
    });
    int labels = 0;
    for (const auto& page : p.pages) {
      const DrawRecord* label = FindText(page, "Names of Resources:");
      if (label == nullptr) continue;
      ++labels;
      const DrawRecord* name = FindText(page, "Welder");
      ASSERT_NE(name, nullptr) << "bottom margin " << bottom;
      EXPECT_EQ(name->rect.top, label->rect.top);
      EXPECT_LE(name->rect.bottom, state_.frame.bottom);
    }
    EXPECT_EQ(labels, 1) << "bottom margin " << bottom;
    if (p.pages.size() == 2 && HasText(p.pages[1], "Names of Resources:")) movedOnce = true;
  }
  EXPECT_TRUE(movedOnce);
}

class EventDetailTest : public DetailReportTest {
 protected:
  Printed PrintEvent(PlanState* plan, const std::string& name, RptEventFields fields) {
    char key[16];
    SetText(key, name);
    EXPECT_EQ(PlanCalcLoadEntry(plan, PlanFindEntry(*plan, key)), 1);
    PlanCompute(plan);
    fields.name = name;
    return Print("Event Detail", [&](auto dc, auto band, auto st) {
      return REPORTEVENTDET(dc, band, st, plan, fields);
    });
  }
};

TEST_F(EventDetailTest, MoneyAndPredecessors) {
  AddCalendar(Calendar("Short", {{480, 487}}));
  AddResource("Clerk", 5.0, 60, -10.0, 60);
  auto plan = NewPlan();
  for (const char* p : {"P1", "P2", "P3"}) {
    EventRecordParts e = Event(p, kCalcDuration, At(2026, 3, 2), {{"Time Only", "Open"}});
    e.fixed.duration = 3600;
    Write(*plan, e);
  }
  EventRecordParts e = Event("Job", kCalcDuration, 0, {{"Clerk", "Short"}}, {"P1", "P2", "P3"});
  e.fixed.duration = 3 * 86400;
  Write(*plan, e);
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  RptEventFields fields;
  fields.fixedIncome = -75;
  fields.fixedCost = 1575;
  const Printed p = PrintEvent(plan.get(), "Job", fields);
  ASSERT_EQ(p.pages.size(), 1u);
  const std::vector<std::string> lines = Lines(p.pages[0]);
  // Per day 7 minutes at -10.00 an hour: -1.16 a day, -3.48 in all, the
  // assignment's line agreeing with the total.
  EXPECT_TRUE(AnyLine(lines, "Total Resource Income: -3.48 Cost: 1.74")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(AnyLine(lines, "Total Resource Time: 21 minutes"));
  EXPECT_TRUE(AnyLine(lines, "Income: -3.48 Cost: 1.74"));
  EXPECT_TRUE(AnyLine(lines, "Fixed Event Income: -0.75 Cost: 15.75"));
  EXPECT_TRUE(AnyLine(lines, "Total Event Income: -4.23 Cost: 17.49"));
  EXPECT_TRUE(AnyLine(lines, "Resource 1: Clerk (Short @100%)"));
  // Three predecessors: two on the first row, the third below.
  EXPECT_TRUE(AnyLine(lines, "Predecessors: P1 P2"));
  EXPECT_TRUE(AnyLine(lines, "P3"));
}

// Amounts of ten million and more keep every digit: the amount columns are
// as wide as the widest amount, right-aligned, and a total past the 32-bit
// limit is carried in 64 bits, so the assignments' lines add up to it.
TEST_F(EventDetailTest, LargeAmountsAreWholeAndAddUp) {
  AddCalendar(Calendar("AllDay", {{0, 1440}}));
  // Per day 1,440 minutes: -21,474,836.48 (a day's amount stops at the
  // 32-bit limit) and -6,000,000.00; two days.
  AddResource("Drain", 0, 0, -21474836.48, 60);
  AddResource("Pump", 0, 0, -250000.00, 60);
  auto plan = NewPlan();
  EventRecordParts e = Event("Flood", kCalcDuration, At(2026, 3, 2), {{"Drain", "AllDay"}, {"Pump", "AllDay"}});
  e.fixed.duration = 2 * 86400;
  Write(*plan, e);
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  RptEventFields fields;
  fields.fixedIncome = -100;
  const Printed p = PrintEvent(plan.get(), "Flood", fields);
  ASSERT_EQ(p.pages.size(), 1u);
  const std::vector<std::string> lines = Lines(p.pages[0]);
  // Drain's day stopped at the limit: its line and the totals with it are
  // marked, and a note says what the mark means; Pump's line is whole.
  EXPECT_TRUE(AnyLine(lines, "Total Resource Income: -54,949,672.96* Cost: 0.00")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(AnyLine(lines, "Income: -42,949,672.96* Cost: 0.00"));
  EXPECT_TRUE(AnyLine(lines, "Income: -12,000,000.00 Cost: 0.00"));
  EXPECT_TRUE(AnyLine(lines, "Fixed Event Income: -1.00 Cost: 0.00"));
  EXPECT_TRUE(AnyLine(lines, "Total Event Income: -54,949,673.96* Cost: 0.00"));
  // The note wraps in the value column as the program's notes do.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("* stopped at the money limit", 0) == 0 && l.find("beyond it") != std::string::npos;
  })) << ::testing::PrintToString(lines);
  // The plan summary sums the events' stored totals, which stopped at the
  // 32-bit limit: it says so.
  const Printed summary = Print("Plan Summary", [&](auto dc, auto band, auto st) {
    return REPORTPLANSUM(dc, band, st, plan.get());
  });
  ASSERT_FALSE(summary.pages.empty());
  bool limited = false;
  for (const DrawRecord& d : summary.pages[0]) limited |= d.text.rfind("-21,474,836.48 (limited:", 0) == 0;
  EXPECT_TRUE(limited) << ::testing::PrintToString(Lines(summary.pages[0]));
  EXPECT_TRUE(AnyLine(Lines(summary.pages[0]), "Total Cost: 0.00"));
  // Every amount ends at the same x, left of "Cost:".
  std::vector<const DrawRecord*> incomes;
  const DrawRecord* cost = nullptr;
  for (const DrawRecord& d : p.pages[0]) {
    if (d.kind != DrawRecord::Kind::kText) continue;
    if (!d.text.empty() && d.text[0] == '-' && d.text.find(',') != std::string::npos) {
      incomes.push_back(&d);
    }
    if (d.text == "Cost: ") cost = &d;
  }
  ASSERT_GE(incomes.size(), 3u);
  ASSERT_NE(cost, nullptr);
  for (const DrawRecord* d : incomes) {
    EXPECT_EQ(d->rect.right, incomes.front()->rect.right) << d->text;
    EXPECT_LT(d->rect.right, cost->rect.left) << d->text;
  }
}

// Eight assignments, eight predecessors and notes pass the frame bottom:
// the report continues on a second page with its header.
TEST_F(EventDetailTest, ContinuesOnAFurtherPage) {
  auto plan = BigEventPlan();
  ASSERT_FALSE(HasFailure());
  RptEventFields fields;
  fields.notes = std::string(60, 'n') + " " + std::string(60, 'o') + " " + std::string(60, 'p');
  const Printed p = PrintEvent(plan.get(), "Big", fields);
  ASSERT_EQ(p.pages.size(), 2u);
  EXPECT_EQ(PageNumbers(p), (std::vector<int>{1, 2}));
  EXPECT_TRUE(HasText(p.pages[1], "Notes:"));
  EXPECT_TRUE(HasText(p.pages[0], "Plan Name:"));
  ExpectInsideFrame(p, state_.frame);
}

// --- The plan layout ----------------------------------------------------------

class LayoutTest : public PlanFixture {
 protected:
  Printed PrintLayout(PlanState* plan, RptLayoutState* layout) {
    layout->plan = plan;
    layout->reportTime = At(2026, 3, 2);
    return PrintRecorded([&](platform::DeviceContext* dc, const platform::Rect& band) {
      return REPORTPLANDRAW(dc, band, layout);
    });
  }
  std::vector<int> LineNumbers(const std::vector<DrawRecord>& page, const RptLayoutState& s) {
    std::vector<int> numbers;
    for (const DrawRecord& r : page) {
      if (r.kind == DrawRecord::Kind::kText && r.rect.right <= s.grid.left + 1 && r.rect.top >= s.grid.top &&
          !r.text.empty() && std::isdigit(static_cast<unsigned char>(r.text[0]))) {
        numbers.push_back(std::stoi(r.text));
      }
    }
    return numbers;
  }
  // Event boxes: rectangles drawn inside the grid.
  std::vector<platform::Rect> Boxes(const std::vector<DrawRecord>& page, const RptLayoutState& s) {
    std::vector<platform::Rect> boxes;
    for (const DrawRecord& r : page) {
      if (r.kind == DrawRecord::Kind::kRectangle && r.rect.top >= s.grid.top && r.rect.left >= s.grid.left) {
        boxes.push_back(r.rect);
      }
    }
    return boxes;
  }
  SettingsGuard guard_;
};

TEST_F(LayoutTest, EmptyPlanPrintsOnePageOfNumberedLines) {
  auto plan = NewPlan();
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  RptLayoutState s;
  const Printed p = PrintLayout(plan.get(), &s);
  ASSERT_EQ(p.result, kRptJobDone);
  ASSERT_EQ(p.pages.size(), 1u);
  // Letter at 100 dpi, one-inch margins: 900 pixels less the half-inch
  // header band, lines of a quarter inch.
  EXPECT_EQ(s.linesPerPage, 34);
  EXPECT_EQ(s.columnsPerPage, 6);
  const std::vector<int> numbers = LineNumbers(p.pages[0], s);
  ASSERT_EQ(numbers.size(), 34u);
  EXPECT_EQ(numbers.front(), 1);
  EXPECT_EQ(numbers.back(), 34);
  EXPECT_TRUE(HasText(p.pages[0], "Page 1"));
}

// Pages go across the time range, then down; an event crossing a page's
// right edge is drawn to the grid's right edge and again from the left edge
// of the next page, whose left time is the right edge of the last whole
// column (the strip beyond it repeats).
TEST_F(LayoutTest, TilesAcrossThenDown) {
  auto plan = NewPlan();
  plan->header.columnScale = 512;
  ASSERT_GT(PlanWriteHeader(plan.get()), 0);
  EventRecordParts a = Event("Cross", kCalcDuration, At(2026, 3, 30), {{"Time Only", "Open"}});
  a.fixed.duration = 21 * 86400;  // from week 5 into the next page
  a.fixed.line = 2;
  Write(*plan, a);
  EventRecordParts b = Event("Low", kCalcDuration, At(2026, 3, 2), {{"Time Only", "Open"}});
  b.fixed.duration = 86400;
  b.fixed.line = 40;
  Write(*plan, b);
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  struct Case {
    int copies, last;
    std::vector<int> numbers;
  } cases[] = {
      {1, 32767, {1, 2, 3, 4}},
      {2, 32767, {1, 2, 3, 4, 1, 2, 3, 4}},
      {1, 2, {1, 2}},
  };
  for (const Case& c : cases) {
    RptSettings().copies = c.copies;
    RptSettings().lastPage = c.last;
    RptLayoutState s;
    const Printed p = PrintLayout(plan.get(), &s);
    EXPECT_EQ(PageNumbers(p), c.numbers);
    if (c.copies != 1 || c.last != 32767) continue;
    ASSERT_EQ(p.pages.size(), 4u);
    EXPECT_EQ(LineNumbers(p.pages[0], s).front(), 1);
    EXPECT_EQ(LineNumbers(p.pages[1], s).front(), 1);
    EXPECT_EQ(LineNumbers(p.pages[2], s), (std::vector<int>{35, 36, 37, 38, 39, 40}));
    // "Cross" on pages 1 and 2 only; "Low" on page 3.
    const auto b1 = Boxes(p.pages[0], s);
    const auto b2 = Boxes(p.pages[1], s);
    ASSERT_EQ(b1.size(), 1u);
    ASSERT_EQ(b2.size(), 1u);
    EXPECT_EQ(b1[0].right, s.grid.right);  // cut at the grid's right edge
    EXPECT_EQ(b2[0].left, s.grid.left);    // continued from the left edge
    EXPECT_TRUE(HasText(p.pages[0], "Cross"));
    EXPECT_EQ(Boxes(p.pages[2], s).size(), 1u);
    EXPECT_TRUE(Boxes(p.pages[3], s).empty());
    // Week labels go on counting across pages.
    EXPECT_TRUE(HasText(p.pages[0], "[1]"));
    EXPECT_TRUE(HasText(p.pages[1], "[7]"));
  }
}

// The events of a line are drawn in the order of the line's list (which
// decides which box covers which), not in entry order.
TEST_F(LayoutTest, EventsOfALineInListOrder) {
  auto plan = NewPlan();
  for (const char* name : {"First", "Second"}) {
    EventRecordParts e = Event(name, kCalcDuration, At(2026, 3, 3), {{"Time Only", "Open"}});
    e.fixed.duration = 86400;
    e.fixed.line = 3;
    Write(*plan, e);
  }
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  std::vector<std::uint16_t> order = PlanLineEntries(*plan, 3);
  ASSERT_EQ(order.size(), 2u);
  {
    ListTableLock lock(plan->linesTable);
    while (ListTable(kListFirst, plan->linesTable, 3) > 0) ListTable(kListUnlink, plan->linesTable, 3);
    for (auto it = order.rbegin(); it != order.rend(); ++it) ListTable(kListAppend, plan->linesTable, 3, &*it);
  }
  ASSERT_EQ(PlanLineEntries(*plan, 3).front(), order.back());
  EventEntry last;
  ASSERT_EQ(PlanReadEntry(*plan, order.front(), &last), 1);
  RptLayoutState s;
  const Printed p = PrintLayout(plan.get(), &s);
  ASSERT_FALSE(p.pages.empty());
  std::vector<std::string> names;
  for (const DrawRecord& r : p.pages[0]) {
    if (r.kind == DrawRecord::Kind::kText && (r.text == "First" || r.text == "Second")) names.push_back(r.text);
  }
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names.back(), std::string(TextOf(last.name)));
}

// The year in the corner keeps inside the number column, and the inner grid
// lines are dotted at any resolution (wide dotted pens keep their dots).
TEST_F(LayoutTest, CornerYearAndDottedGridOnAFinePrinter) {
  auto plan = NewPlan();
  plan->header.columnScale = 512;
  ASSERT_GT(PlanWriteHeader(plan.get()), 0);
  EventRecordParts e = Event("E", kCalcDuration, At(2026, 3, 3), {{"Time Only", "Open"}});
  e.fixed.duration = 86400;
  e.fixed.line = 5;
  Write(*plan, e);
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  platform::ImagePrinter printer(2550, 3300, 300, 75);
  platform::DrawRecording recording;
  RptLayoutState s;
  s.plan = plan.get();
  s.reportTime = At(2026, 3, 2);
  s.removeGridBackground = true;
  ASSERT_EQ(RptPrintJob(nullptr, "Layout", [&](platform::DeviceContext* dc, const platform::Rect& band) {
              return REPORTPLANDRAW(dc, band, &s);
            }),
            kRptJobDone);
  const DrawRecord* year = FindText(recording.records(), "2026");
  ASSERT_NE(year, nullptr);
  EXPECT_GT(year->rect.left, s.frame.left);
  EXPECT_LT(year->rect.right, s.grid.left);
  const std::vector<platform::Image> pages = printer.pages();
  ASSERT_FALSE(pages.empty());
  // Along the first inner line, both line and gap pixels.
  const platform::Image& page = pages[0];
  const int y = s.grid.top + s.lineHeight;
  int ink = 0, gaps = 0;
  for (int x = s.grid.left + 10; x < s.grid.left + 400; ++x) (page.Pixel(x, y) == 0xFFFFFFu ? gaps : ink) += 1;
  EXPECT_GT(ink, 50);
  EXPECT_GT(gaps, 50);
}

TEST_F(LayoutTest, SelectionsAndWhiteEvents) {
  auto plan = NewPlan();
  EventRecordParts a = Event("E", kCalcDuration, At(2026, 3, 3), {{"Time Only", "Open"}});
  a.fixed.duration = 86400;
  a.fixed.line = 6;
  a.fixed.colorChoice = 2;
  a.fixed.eventFillColor[0] = 200;  // blue
  Write(*plan, a);
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  RptLayoutState s;
  s.selectedFirstLine = 5;
  s.selectedLastLine = 255;
  s.whiteEventBackgrounds = true;
  const Printed p = PrintLayout(plan.get(), &s);
  ASSERT_FALSE(p.pages.empty());
  EXPECT_EQ(LineNumbers(p.pages[0], s).front(), 5);
  EXPECT_EQ(s.lastLine, 255);
  const DrawRecord* box = nullptr;
  for (const DrawRecord& r : p.pages[0]) {
    if (r.kind == DrawRecord::Kind::kRectangle && r.rect.left >= s.grid.left && r.rect.top >= s.grid.top) box = &r;
  }
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->fill, 0xFFFFFFu);
  EXPECT_EQ(box->rect.top, s.grid.top + 1 * s.lineHeight);  // line 6 is the second row
}

// Connectors and days off print when their options are on: each
// connector's lines inside the grid, before (under) the boxes, and only the
// weekends of the default calendar shaded.
TEST_F(LayoutTest, LinksAndDaysOffPrintWhenOn) {
  AddCalendar(WeekdayCalendar("Weekdays", {{8 * 60, 16 * 60}}));
  auto plan = NewPlan();
  plan->header.columnScale = 512;
  SetText(plan->header.defaultCalendar, "Weekdays");
  ASSERT_GT(PlanWriteHeader(plan.get()), 0);
  auto event = [&](const char* name, TimeValue start, int line, std::vector<std::string> preds) {
    EventRecordParts e = Event(name, kCalcDuration, start, {{"Time Only", "Open"}}, std::move(preds));
    e.fixed.duration = 2 * 86400;
    e.fixed.line = static_cast<std::uint16_t>(line);
    Write(*plan, e);
  };
  event("A", At(2026, 3, 2), 2, {});
  event("B", 0, 5, {"A"});
  event("C", 0, 1, {"B"});
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  const platform::ColorRef shade = PlanDaysOffShade(0xFFFFFF, 0);
  struct Case {
    bool links, daysOff;
  } const cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  std::size_t plainLines = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "links " << c.links << " days off " << c.daysOff);
    RptLayoutState s;
    s.links = c.links;
    s.daysOff = c.daysOff;
    const Printed p = PrintLayout(plan.get(), &s);
    ASSERT_EQ(p.pages.size(), 1u);
    const std::vector<DrawRecord>& page = p.pages[0];
    std::size_t lines = 0, firstBox = page.size();
    std::vector<platform::Rect> fills;
    for (std::size_t i = 0; i < page.size(); ++i) {
      const DrawRecord& r = page[i];
      if (r.kind == DrawRecord::Kind::kLine) ++lines;
      if (r.kind == DrawRecord::Kind::kFillRect && r.color == shade) fills.push_back(r.rect);
      if (r.kind == DrawRecord::Kind::kRectangle && r.rect.left >= s.grid.left && r.rect.top >= s.grid.top) {
        firstBox = std::min(firstBox, i);
      }
    }
    if (!c.links) plainLines = lines;
    if (c.links && !c.daysOff) {
      ASSERT_GT(lines, plainLines);
      // A ends Wednesday 00:00 on line 2; B starts there on line 5: the
      // connector turns down onto B's top.
      const int lineHeight = s.lineHeight;
      const int x = s.grid.left + s.columnWidth * 3 / 7 + PlanLinkStub(lineHeight);
      const int midA = s.grid.top + lineHeight + lineHeight / 2;
      const int topB = s.grid.top + 4 * lineHeight;
      bool drop = false;
      for (std::size_t i = 0; i < firstBox; ++i) {
        const DrawRecord& r = page[i];
        drop = drop || (r.kind == DrawRecord::Kind::kLine && r.from == platform::Point{x, midA} &&
                        r.to == platform::Point{x, topB} && r.color == 0);
      }
      EXPECT_TRUE(drop) << "the drop onto B, before the first box";
    }
    if (!c.links) {
      EXPECT_EQ(lines, plainLines);
    }
    EXPECT_EQ(fills.empty(), !c.daysOff);
    if (!c.daysOff) continue;
    // Days from Sunday 1 March, the page's left time.
    auto x = [&](int day) { return s.grid.left + s.columnWidth * (day / 7) + (day % 7) * s.columnWidth / 7; };
    const int gridFoot = s.grid.top + (s.pageLastLine - s.pageFirstLine + 1) * s.lineHeight;
    ASSERT_GE(fills.size(), 3u);
    EXPECT_EQ(fills[0], (platform::Rect{x(0), s.grid.top, x(1), gridFoot})) << "Sunday 1 March";
    EXPECT_EQ(fills[1], (platform::Rect{x(6), s.grid.top, x(8), gridFoot})) << "7 and 8 March";
    EXPECT_EQ(fills[2], (platform::Rect{x(13), s.grid.top, x(15), gridFoot}));
  }
}

}  // namespace
}  // namespace tavlin
