/*
 * Checks PlanSummarize and PlanMoneyByAssignment on plans built by the fixture: the tests write
 * event records into a new plan, load it with PlanLoad, then check the summary or the money split
 * by assignment. PlanLoad has to come before PlanSummarize. The money test also loads one entry
 * into the calculation block and computes it before splitting its money.
 */
#include "plan/plan_summary.h"

#include <gtest/gtest.h>

#include "plan/plan_test_support.h"

namespace tavlin {
namespace {

using namespace plantest;

class PlanSummaryTest : public PlanFixture {};

TEST_F(PlanSummaryTest, EmptyPlanHasNoDurationFigures) {
  auto plan = NewPlan();
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  PlanSummary s;
  EXPECT_EQ(PlanSummarize(*plan, &s), 0);
  EXPECT_FALSE(s.hasEvents);
  EXPECT_EQ(s.minimumDuration, 0);
  EXPECT_EQ(s.resourcesUsed, 0);
}

// Event 3 alone uses Welder and every other event uses Time Only, so two resources are used,
// listed in key order.
TEST_F(PlanSummaryTest, SumsIn64BitsAndAveragesExactly) {
  AddResource("Welder");
  auto plan = NewPlan();
  // Eight durations whose mean is exactly 31,500 s (8:45); 24 fixed incomes
  // of 99,999,999 cents pass 32 bits.
  const int durations[8] = {31499, 31501, 31500, 31500, 10000, 53000, 31500, 31500};
  for (int i = 0; i < 24; ++i) {
    EventRecordParts e = Event("E" + std::to_string(100 + i), kCalcDuration, At(2026, 3, 2, 8),
                               {{i == 3 ? "Welder" : "Time Only", "Open"}});
    e.fixed.duration = i < 8 ? durations[i] : 31500;
    e.fixed.fixedIncome = 99999999;
    // 24 fixed costs of -75 each sum to -1,800.
    e.fixed.fixedCost = -75;
    Write(*plan, e);
  }
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  PlanSummary s;
  EXPECT_EQ(PlanSummarize(*plan, &s), 24);
  EXPECT_TRUE(s.hasEvents);
  EXPECT_EQ(s.averageDuration, 31500);
  EXPECT_EQ(s.minimumDuration, 10000);
  EXPECT_EQ(s.maximumDuration, 53000);
  EXPECT_EQ(s.fixedIncome, 24LL * 99999999);
  EXPECT_EQ(s.fixedCost, -24LL * 75);
  EXPECT_EQ(s.resourceNames, (std::vector<std::string>{"Time Only", "Welder"}));
  EXPECT_EQ(s.resourcesUsed, 2);
}

TEST_F(PlanSummaryTest, PlaceholdersAreNoEvents) {
  auto plan = NewPlan();
  // Ghost has no record, so it becomes a placeholder and only After is counted.
  Write(*plan, Event("After", kCalcDuration, 0, {{"Time Only", "Open"}}, {"Ghost"}));
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  PlanSummary s;
  EXPECT_EQ(PlanSummarize(*plan, &s), 1);
}

// Income 10.00 per 60 minutes on a calendar open 08:00-08:07, over a
// three-day "Duration" event: each day books trunc(7 min) = 1.16, so the
// assignment's figure is 3.48, the event's total, not 3.50.
TEST_F(PlanSummaryTest, MoneyByAssignmentAddsUpToTheTotals) {
  AddCalendar(Calendar("Short", {{480, 487}}));
  AddResource("Clerk", 5.0, 60, 10.0, 60);
  auto plan = NewPlan();
  EventRecordParts e = Event("Job", kCalcDuration, At(2026, 3, 2), {{"Clerk", "Short"}, {"Time Only", "Open"}});
  e.fixed.duration = 3 * 86400;
  Write(*plan, e);
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  char key[16];
  SetText(key, "Job");
  // Loading returns 1 only when the event has a start, which Job has.
  ASSERT_EQ(PlanCalcLoadEntry(plan.get(), PlanFindEntry(*plan, key)), 1);
  PlanCompute(plan.get());
  EXPECT_EQ(plan->calc.resourceIncome, 348);
  // A copy of the block, so the checks below can show that PlanMoneyByAssignment leaves duration
  // and income as they were.
  const PlanCalc before = plan->calc;
  const PlanAssignmentMoney money = PlanMoneyByAssignment(plan.get());
  EXPECT_EQ(money.income[0], 348);
  // Cost is 5.00 per 60 minutes: 7 minutes give 58.33 cents, truncated to 58 each day, 174 over
  // three days.
  EXPECT_EQ(money.cost[0], 3 * 58);
  EXPECT_EQ(money.income[1], 0);
  EXPECT_EQ(money.income[0] + money.income[1], plan->calc.resourceIncome);
  EXPECT_EQ(plan->calc.resourceIncome, before.resourceIncome);
  EXPECT_EQ(plan->calc.duration, before.duration);
}

}  // namespace
}  // namespace tavlin
