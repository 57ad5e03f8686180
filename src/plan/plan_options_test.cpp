/*
 * Tests the number reading, range checks, hundredths and shift conversions of the option dialogs,
 * then the record rewrites for shift and colors on a three-event plan. Last come the custom
 * colors' round trip through the settings. The record tests load the plan first, change its
 * records through a `PlanRecordChange`, and read the stored fixed parts back with `Fixed`.
 */
#include "plan/plan_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "plan/plan_test_support.h"
#include "settings/settings.h"

namespace tavlin {
namespace {

using namespace plantest;
using platform::Rgb;

TEST(PlanOptionsNumbers, OnlyOneDecimalNumberReads) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // "inf" and "nan" have no digits, "2,5" has a comma, and "1e999" is well formed but overflows,
  // so all four read as nothing.
  const Case cases[] = {
      {"0.25", 0.25}, {" 5 ", 5.0}, {"-2", -2.0},  {".5", 0.5},          {"5.", 5.0},
      {"1e1", 10.0},  {"+3", 3.0},  {"", {}},      {"abc", {}},          {"1.5x", {}},
      {"0x10", {}},   {"nan", {}},  {"inf", {}},   {"1 2", {}},          {".", {}},
      {"1e", {}},     {"-", {}},    {"2,5", {}},   {"1e999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlanReadNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(PlanOptionsNumbers, WidthAndHeightRangesAndHundredths) {
  struct Case {
    double inches;
    bool width, height;
    int hundredths;
  };
  // 0.24 is narrower than the 0.25 minimum. 5.0 passes as a width but is too high for a height.
  // 5.01 gives 501 because its float is just over 5.01.
  const Case cases[] = {
      {0.25, true, true, 25}, {5.0, true, false, 500},  {0.24, false, true, 24},
      {5.01, false, false, 501}, {2.0, true, true, 200}, {2.1, true, false, 210},
      {0.1, false, true, 10},  {0.09, false, false, 9},  {0.29, true, true, 29},
      {0.299, true, true, 29}, {1.0, true, true, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlanWidthInRange(c.inches), c.width) << c.inches;
    EXPECT_EQ(PlanHeightInRange(c.inches), c.height) << c.inches;
    EXPECT_EQ(PlanInchesToHundredths(c.inches), c.hundredths) << c.inches;
  }
  EXPECT_EQ(PlanHundredthsText(100), "1.00");
  EXPECT_EQ(PlanHundredthsText(25), "0.25");
  EXPECT_EQ(PlanHundredthsText(505), "5.05");
}

TEST(PlanOptionsNumbers, ShiftQuantitiesAreTruncatedWholeUnits) {
  struct Case {
    double quantity;
    std::uint16_t unit;
    std::optional<std::int32_t> seconds;
  };
  // 30000 days is beyond 32 bits of seconds, and unit 0 is unknown.
  const Case cases[] = {
      {0.5, kResolutionDays, 0},          {-2, kResolutionHours, -7200},
      {1.9, kResolutionDays, 86400},      {-1.9, kResolutionDays, -86400},
      {90, kResolutionMinutes, 5400},     {1e12, kResolutionDays, {}},
      {30000, kResolutionDays, {}},       {1, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlanShiftSeconds(c.quantity, c.unit), c.seconds) << c.quantity;
}

class PlanOptionsRecords : public PlanFixture {
 protected:
  // A plan: A from Monday 8:00, B after A, C on its own from Tuesday.
  std::unique_ptr<PlanState> Plan() {
    // B is written with a start a week later, but it follows A, so the load times it from A.
    auto plan = NewPlan();
    Write(*plan, Event("A", kCalcDuration, At(2026, 3, 2, 8), {{"Time Only", "Open"}}));
    Write(*plan, Event("B", kCalcDuration, At(2026, 3, 9), {{"Time Only", "Open"}}, {"A"}));
    Write(*plan, Event("C", kCalcDuration, At(2026, 3, 3), {{"Time Only", "Open"}}));
    EXPECT_EQ(PlanLoad(plan.get(), true), 1);
    return plan;
  }

  static EventRecord Fixed(const PlanState& plan, const char* name) {
    char key[16];
    SetText(key, name);
    std::vector<std::uint8_t> bytes(1024);
    EventRecord e;
    std::memset(&e, 0, sizeof e);
    // A missing record leaves the result all zero.
    if (RecRead(plan.slot, key, bytes.data(), 1024, kRecEqual) > 0) std::memcpy(&e, bytes.data(), sizeof e);
    return e;
  }
};

TEST_F(PlanOptionsRecords, ShiftMovesEventsWithoutPredecessorsAndReloadPlacesTheOthers) {
  auto plan = Plan();
  const EventRecord bBefore = Fixed(*plan, "B");
  {
    PlanRecordChange change(plan->slot);
    // A and C have no predecessors, so exactly two records are written and the change holds two
    // images.
    EXPECT_EQ(PlanShiftStarts(plan.get(), &change, -2 * kHour), 2);
    EXPECT_EQ(change.images().size(), 2u);
  }
  EXPECT_EQ(TimeValue{Fixed(*plan, "A").startTime}, At(2026, 3, 2, 6));
  // C's Tuesday 0:00 moved back two hours is Monday 22:00.
  EXPECT_EQ(TimeValue{Fixed(*plan, "C").startTime}, At(2026, 3, 2, 22));
  const EventRecord bAfter = Fixed(*plan, "B");
  // B's stored bytes are untouched by the shift.
  EXPECT_EQ(std::memcmp(&bBefore, &bAfter, sizeof bBefore), 0);
  PlanDestroyTables(plan.get());
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  // After the reload B starts where the moved A ends.
  EXPECT_EQ(TimeValue{EntryOf(*plan, "B").start}, EntryOf(*plan, "A").start + EntryOf(*plan, "A").duration);

  PlanRecordChange none(plan->slot);
  EXPECT_EQ(PlanShiftStarts(plan.get(), &none, 0), 0);
  // A zero shift leaves the change empty.
  EXPECT_TRUE(none.images().empty());
}

TEST_F(PlanOptionsRecords, ShiftMustKeepPlanStartAndEndInTheValidWindow) {
  auto plan = Plan();
  EXPECT_TRUE(PlanShiftFits(*plan, -86400));
  // One second more than the distance down to the test's earliest bound moves the start out of the
  // window.
  EXPECT_FALSE(PlanShiftFits(*plan, -(plan->planStart - At(1985, 1, 1)) - 1));
  EXPECT_FALSE(PlanShiftFits(*plan, At(2035, 1, 1) - plan->planEnd));
  EXPECT_FALSE(PlanShiftFits(*plan, INT32_MAX));
  // A plan whose end is not defined checks its start alone.
  auto empty = NewPlan();
  // With no event, the load leaves the plan end at 0.
  ASSERT_EQ(PlanLoad(empty.get(), true), 1);
  EXPECT_EQ(empty->planEnd, 0);
  EXPECT_TRUE(PlanShiftFits(*empty, 86400));

  // The limits the dialog names are the last shifts that fit, in each unit.
  for (std::uint16_t unit : {kResolutionDays, kResolutionHours, kResolutionMinutes}) {
    // For each unit, the limits must be the last whole shifts that fit: one unit further out in
    // either direction fails.
    const std::int64_t per = unit == kResolutionDays ? 86400 : unit == kResolutionHours ? 3600 : 60;
    const PlanShiftRange range = PlanShiftLimits(*plan, unit);
    EXPECT_LT(range.low, 0);
    EXPECT_GT(range.high, 0);
    EXPECT_TRUE(PlanShiftFits(*plan, static_cast<std::int32_t>(range.low * per))) << unit;
    EXPECT_FALSE(PlanShiftFits(*plan, static_cast<std::int32_t>((range.low - 1) * per))) << unit;
    EXPECT_TRUE(PlanShiftFits(*plan, static_cast<std::int32_t>(range.high * per))) << unit;
    EXPECT_FALSE(PlanShiftFits(*plan, static_cast<std::int32_t>((range.high + 1) * per))) << unit;
  }
}

TEST_F(PlanOptionsRecords, ApplyEventColorsGivesEveryEventTheChoiceOnce) {
  auto plan = Plan();
  PlanRecordChange change(plan->slot);
  EXPECT_EQ(PlanApplyEventColors(plan.get(), &change, 2, Rgb(255, 0, 0), Rgb(0, 255, 0),
                                 Rgb(0, 0, 255)),
            3);
  EXPECT_TRUE(plan->modified);
  for (const char* name : {"A", "B", "C"}) {
    const EventRecord e = Fixed(*plan, name);
    EXPECT_EQ(e.colorChoice, 2) << name;
    EXPECT_EQ(PlanColorFromTriple(e.eventFillColor), Rgb(255, 0, 0)) << name;
    EXPECT_EQ(PlanColorFromTriple(e.eventTextColor), Rgb(0, 255, 0)) << name;
    EXPECT_EQ(PlanColorFromTriple(e.eventBorderColor), Rgb(0, 0, 255)) << name;
  }
  // The same again changes no record; choice 1 keeps the own colors.
  EXPECT_EQ(PlanApplyEventColors(plan.get(), &change, 2, Rgb(255, 0, 0), Rgb(0, 255, 0),
                                 Rgb(0, 0, 255)),
            0);
  // Switching to choice 1 rewrites every record but keeps the red fill stored by the first call.
  EXPECT_EQ(PlanApplyEventColors(plan.get(), &change, 1, 0, 0, 0), 3);
  EXPECT_EQ(Fixed(*plan, "A").colorChoice, 1);
  EXPECT_EQ(PlanColorFromTriple(Fixed(*plan, "A").eventFillColor), Rgb(255, 0, 0));
}

TEST(PlanOptionsCustomColors, MissingOrBadKeysGiveDefaultsAndSavedOnesComeBack) {
  // Emptied keys hold no three numbers, so each color falls back to its default.
  for (int i = 1; i <= 16; ++i) ProfileWrite("CustomColor" + std::to_string(i), "");
  PlanCustomColors colors{};
  ASSERT_EQ(ColorLoadCustom(&colors), 1);
  EXPECT_EQ(colors[1], Rgb(0, 0, 64));
  EXPECT_EQ(colors[8], Rgb(255, 255, 255));
  EXPECT_EQ(colors[15], Rgb(128, 128, 0));
  colors[0] = Rgb(1, 2, 3);
  colors[15] = Rgb(250, 251, 252);
  ASSERT_EQ(ColorSaveCustom(colors), 1);
  // Saved as red, green and blue separated by single spaces.
  EXPECT_EQ(ProfileRead("CustomColor16"), "250 251 252");
  // "red" is not three numbers, so CustomColor2 loads as its default.
  ProfileWrite("CustomColor2", "red");
  PlanCustomColors back{};
  ColorLoadCustom(&back);
  EXPECT_EQ(back[0], Rgb(1, 2, 3));
  EXPECT_EQ(back[1], Rgb(0, 0, 64));
  EXPECT_EQ(back[15], Rgb(250, 251, 252));
}

}  // namespace
}  // namespace tavlin
