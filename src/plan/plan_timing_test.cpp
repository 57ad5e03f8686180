/*
 * Tests the timing code at three levels: the day cache of governing schedules, PlanDayWork on
 * single days, and whole events loaded through PlanFixture with a fixed set of calendars and
 * resources. A reference model (RefCovers, RefAvailable, RefElapsed, RefWork, RefCompute) restates
 * the rules minute by minute, reading the calendar records directly. The random test writes
 * shuffled records, runs PlanLoad, and computes RefCompute in predecessor order. It then compares
 * each stored entry with the model. Per-assignment times are not in the entry, so Times reloads an
 * event through PlanCalcLoadEntry and PlanCompute and reads them from the calculation block.
 */
#include "plan/plan_timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calendar/calendar_records.h"
#include "plan/plan_summary.h"
#include "plan/plan_test_support.h"

namespace tavlin {
namespace {

using namespace plantest;

// ---------------------------------------------------------------------------
// The cache of the schedule governing each day.

TEST(PlanDayCache, KeepsWhatGovernsEachDayOfEachList) {
  // Builds DateParts the way the cache expects them: years since 1900 and months from 0, so
  // day(2026, 3, 2) gives year 126, mon 2, mday 2.
  auto day = [](int year, int mon, int mday) {
    DateParts p{};
    p.year = static_cast<std::int16_t>(year - 1900);
    p.mon = static_cast<std::int16_t>(mon - 1);
    p.mday = static_cast<std::int16_t>(mday);
    return p;
  };
  // The two entries differ only in schedType, which is how the lookups below tell which one came
  // back.
  ScheduleEntry office{}, weekend{};
  office.schedType = 1;
  weekend.schedType = 2;
  PlanDayCache cache;
  // Each triple is stored and also serves as the expectation. A null entry records a day with no
  // governing schedule, and Find must report it as present (an optional holding null), not as
  // absent.
  struct Stored {
    int list;
    DateParts date;
    const ScheduleEntry* entry;
  } stored[] = {
      {1, day(2026, 3, 2), &office},   {1, day(2026, 3, 3), &office},  {1, day(2026, 3, 7), &weekend},
      {1, day(2026, 3, 8), nullptr},   {1, day(2026, 4, 30), &office}, {1, day(1985, 1, 1), &weekend},
      {1, day(2034, 12, 31), &office}, {3, day(2026, 3, 2), &weekend}, {300, day(2030, 2, 28), &office},
  };
  // Covers lists 1, 3 and 300 and both edges of the kept years, 1985-01-01 and 2034-12-31.
  for (const Stored& s : stored) cache.Store(s.list, s.date, s.entry);
  // Outside 1985-2034 nothing is kept.
  cache.Store(1, day(1984, 12, 31), &office);
  // Both stores fall outside the kept years; the absent-lookup loop below checks that neither day
  // was kept.
  cache.Store(1, day(2035, 1, 1), &office);

  for (const Stored& s : stored) {
    SCOPED_TRACE(testing::Message() << "list " << s.list << " day " << s.date.mday << "." << s.date.mon + 1);
    const std::optional<const ScheduleEntry*> found = cache.Find(s.list, s.date);
    ASSERT_TRUE(found.has_value());
    if (s.entry == nullptr) {
      EXPECT_EQ(*found, nullptr);
    } else {
      ASSERT_NE(*found, nullptr);
      EXPECT_EQ((*found)->schedType, s.entry->schedType);
      // The cache holds its own copy, so the pointer differs from the stored address while the
      // schedule type matches.
      EXPECT_NE(*found, s.entry) << "a copy, which stays valid whatever moves the schedules";
    }
  }
  // Neighbouring days, a list never stored, list 0, list 301 and the two out-of-range days must
  // all be absent. This separates "not cached" from "cached as no schedule".
  for (const auto& [list, date] : std::vector<std::pair<int, DateParts>>{
           {1, day(2026, 3, 4)}, {1, day(2026, 5, 2)}, {2, day(2026, 3, 2)}, {3, day(2026, 3, 3)},
           {1, day(1984, 12, 31)}, {1, day(2035, 1, 1)}, {0, day(2026, 3, 2)}, {301, day(2026, 3, 2)}}) {
    EXPECT_FALSE(cache.Find(list, date).has_value()) << "list " << list << " year " << date.year;
  }
  // The per-list most-available value is kept apart from the day entries; a stored 0 reads back as
  // a present 0.
  EXPECT_FALSE(cache.MostAvailable(1).has_value());
  cache.StoreMostAvailable(1, 0);
  cache.StoreMostAvailable(5, 480);
  EXPECT_EQ(cache.MostAvailable(1), 0);
  EXPECT_EQ(cache.MostAvailable(5), 480);
  EXPECT_FALSE(cache.MostAvailable(4).has_value());

  // Clear must drop both the day entries and the per-list values.
  cache.Clear();
  EXPECT_FALSE(cache.Find(1, day(2026, 3, 2)).has_value());
  EXPECT_FALSE(cache.MostAvailable(5).has_value());
}

// ---------------------------------------------------------------------------
// One day of one assignment.

constexpr std::uint16_t kEightToFour[kSegmentWords] = {0x81E0, 0x03C0, 0x85A0};
// 08:00-12:00 and 13:00-17:00.
constexpr std::uint16_t kTwoBlocks[kSegmentWords] = {0x81E0, 0x02D0, 0x830C, 0x03FC, 0x85A0};

// The rows give usage, wanted, from and mode, then the expected work, end minute and available
// minutes. At half usage from 480, 480 minutes are available and trunc(480 * 50 / 100) = 240 are
// worked, ending after 240 available minutes at 720. At 150 % the 720 counted minutes are cut to
// the 480 there are, and the end becomes 1440, not 960. At 1 % from 900, 60 available give 0 work,
// so the end is the first available minute, 900.
TEST(PlanDayWork, CountsWorkOnTheEarliestAvailableMinutes) {
  struct Case {
    const char* what;
    const std::uint16_t* segments;
    int usage, wanted, from;
    char mode;
    int work, end, available;
  };
  // In mode 'T' the window [from, from + wanted) bounds the count. [420, 480) holds no
  // availability, so the end is the window's end, 480. Without a schedule the end is from + wanted
  // = 100. A window of 5000 minutes from 0 is cut at 24:00.
  const Case cases[] = {
      {"a whole day from its start", kEightToFour, 100, 600, 480, 'Q', 480, 960, 480},
      {"the rest of the work", kEightToFour, 100, 120, 0, 'Q', 120, 600, 480},
      {"from the middle of the day", kEightToFour, 100, 600, 720, 'Q', 240, 960, 240},
      {"after the day's time", kEightToFour, 100, 600, 970, 'Q', 0, 1440, 0},
      {"half usage counts half", kEightToFour, 50, 600, 480, 'Q', 240, 720, 480},
      {"half usage, little wanted", kEightToFour, 50, 120, 0, 'Q', 120, 600, 480},
      {"usage too small for a minute", kEightToFour, 1, 600, 900, 'Q', 0, 900, 60},
      {"usage above 100 takes all there is", kEightToFour, 150, 1000, 480, 'Q', 480, 1440, 480},
      {"across a break", kTwoBlocks, 100, 300, 600, 'Q', 300, 960, 360},
      {"the break is skipped", kTwoBlocks, 100, 120, 660, 'Q', 120, 840, 300},
      {"no schedule", nullptr, 100, 600, 480, 'Q', 0, 1440, 0},
      {"time window inside the day", kEightToFour, 100, 240, 720, 'T', 240, 960, 240},
      {"time window cut at its end", kEightToFour, 100, 60, 420, 'T', 0, 480, 0},
      {"time window over a break", kTwoBlocks, 100, 300, 660, 'T', 240, 960, 240},
      {"time window at half usage", kTwoBlocks, 50, 1440, 0, 'T', 240, 720, 480},
      {"time window past midnight", kEightToFour, 100, 5000, 0, 'T', 480, 960, 480},
      {"time window without schedule", nullptr, 100, 100, 0, 'T', 0, 100, 0},
  };
  for (const Case& c : cases) {
    // Each field is checked on its own, tagged with the row name, so a failure points at the rule
    // involved.
    const PlanDayResult r = PlanDayWork(c.segments, c.usage, c.wanted, c.from, c.mode);
    EXPECT_EQ(r.work, c.work) << c.what;
    EXPECT_EQ(r.endMinute, c.end) << c.what;
    EXPECT_EQ(r.available, c.available) << c.what;
  }
}

// Usage 100 and wanted 1440 from minute 0 make work equal to all counted availability. Each
// damaged row therefore expects work equal to its available count, and no end past 1440.
TEST(PlanDayWork, DamagedSegmentWordsEndTheDaysAvailability) {
  struct Case {
    const char* what;
    std::uint16_t segments[kSegmentWords];
    int available;
  };
  const Case cases[] = {
      // Available to 480, then a word past 1440: nothing after 480 counts.
      {"end beyond 1440", {0x01E0, 0x0FFF}, 480},
      // Out of order: the second run would end before it starts.
      {"end before start", {0x01E0, 0x0100, 0x05A0}, 480},
      // Twelve words that never reach 1440 (all available runs of 10).
      {"no last word", {10, 0x8014, 30, 0x8028, 50, 0x803C, 70, 0x8050, 90, 0x8064, 110, 0x8078},
       60},
      // Reserved bits 12-14 set: the end minute is the low 12 bits.
      {"reserved bits", {0x75A0}, 1440},
      {"all zero words", {}, 0},
  };
  for (const Case& c : cases) {
    const PlanDayResult r = PlanDayWork(c.segments, 100, 1440, 0, 'Q');
    EXPECT_EQ(r.available, c.available) << c.what;
    EXPECT_EQ(r.work, c.available) << c.what;
    EXPECT_LE(r.endMinute, 1440) << c.what;
  }
}

// ---------------------------------------------------------------------------
// Whole events over calendars.

class TimingTest : public PlanFixture {
 protected:
  // The calendars give an eight-hour day (480-960) on weekdays or daily, a pattern-only calendar,
  // a seven-minute day (480-487) and one with no ranges at all. AddResource takes name, cost rate,
  // cost period, income rate and income period. Earner thus earns 10.00 per 60 minutes and Costly
  // costs 12.50 per 60.
  void SetUp() override {
    PlanFixture::SetUp();
    AddCalendar(WeekdayCalendar("Weekdays", {{480, 960}}));
    AddCalendar(Calendar("Daily", {{480, 960}}));
    AddCalendar(Calendar("MonOnly", {}, {Pattern(0x02, {{480, 960}})}));
    AddCalendar(Calendar("Short", {{480, 487}}));
    AddCalendar(Calendar("Closed", {}));
    AddResource("Worker");
    AddResource("Earner", 0, 0, 10.0, 60);
    AddResource("Costly", 12.5, 60, 0, 0);
  }

  // PlanLoad runs the pending pass, so every entry read afterwards through EntryOf has already
  // been timed.
  std::unique_ptr<PlanState> Load(const std::vector<EventRecordParts>& events) {
    auto plan = NewPlan();
    for (const EventRecordParts& e : events) Write(*plan, e);
    EXPECT_EQ(PlanLoad(plan.get(), true), 1);
    return plan;
  }

  // The resource times of an event, computed again from its entry.
  static std::vector<std::int32_t> Times(PlanState& plan, const std::string& name) {
    // The event must load with a start (result 1). PlanCompute then leaves its per-assignment
    // seconds in calc.resourceTime, which the stored entry does not keep.
    char key[16];
    SetText(key, name);
    EXPECT_EQ(PlanCalcLoadEntry(&plan, PlanFindEntry(plan, key)), 1);
    PlanCompute(&plan);
    return std::vector<std::int32_t>(plan.calc.resourceTime,
                                     plan.calc.resourceTime + plan.calc.resourceCount);
  }
};

const TimeValue kMonday = At(2026, 3, 2);  // a Monday

// Monday 08:00-16:00 gives 480 minutes and Tuesday the remaining 120, ending at 10:00, 26 hours
// after the start. The resource time is in seconds, 10 * 3600.
TEST_F(TimingTest, TenHoursOfWorkFromMondayMorning) {
  auto plan = Load({WorkEvent("Full", kMonday + 8 * kHour, 10 * kHour, {{"Worker", "Weekdays"}}),
                    WorkEvent("Half", kMonday + 8 * kHour, 10 * kHour,
                              {{"Worker", "Weekdays", 50}})});
  const EventEntry full = EntryOf(*plan, "Full");
  const TimeValue full_start = full.start, full_duration = full.duration;
  EXPECT_EQ(full_start, kMonday + 8 * kHour);
  EXPECT_EQ(full_duration, 26 * kHour);  // Tuesday 10:00
  EXPECT_EQ(Times(*plan, "Full"), std::vector<std::int32_t>{10 * kHour});

  // 240 minutes of work a day: Monday, Tuesday and 120 minutes on Wednesday.
  const EventEntry half = EntryOf(*plan, "Half");
  const TimeValue half_end = half.start + half.duration;
  // At 50 % each weekday counts 240 minutes, so 240 + 240 + 120 ends on Wednesday, Monday plus two
  // days plus ten hours.
  EXPECT_EQ(half_end, kMonday + 2 * 86400 + 10 * kHour);
  EXPECT_EQ(Times(*plan, "Half"), std::vector<std::int32_t>{10 * kHour});
}

// Method 1 keeps the given duration. From Monday 12:00 it runs to Tuesday 12:00, and the weekday
// calendar yields 240 minutes on each side of midnight.
TEST_F(TimingTest, DurationMethodCountsTheWorkInsideTheDuration) {
  EventRecordParts e = Event("D", kCalcDuration, kMonday + 12 * kHour, {{"Worker", "Weekdays"}});
  e.fixed.duration = 24 * kHour;
  auto plan = Load({e});
  const EventEntry entry = EntryOf(*plan, "D");
  const std::int32_t quantity = entry.quantityAll, duration = entry.duration;
  EXPECT_EQ(quantity, 8 * kHour);  // Monday 12-16 and Tuesday 8-12
  EXPECT_EQ(duration, 24 * kHour);
}

// The first assignment alone needs Monday's 480 minutes and Tuesday's 120, fixing 26 hours. In
// that span the daily calendar at 50 % gives trunc(480 * 50 / 100) = 240 on Monday and half of
// Tuesday's 120 minutes up to 10:00, 60. The total is 600 + 300 = 900 minutes.
TEST_F(TimingTest, TimePerResourceTakesTheDurationFromTheFirstAssignment) {
  EventRecordParts e = Event("P", kCalcTimePerResource, kMonday + 8 * kHour,
                             {{"Worker", "Weekdays", 100}, {"Worker", "Daily", 50}});
  e.fixed.quantityPerResource = 10 * kHour;
  auto plan = Load({e});
  const EventEntry entry = EntryOf(*plan, "P");
  const std::int32_t duration = entry.duration, quantity = entry.quantityAll;
  EXPECT_EQ(duration, 26 * kHour);
  // The first works 480 + 120 minutes; the second at 50 % 240 + 60.
  EXPECT_EQ(quantity, 15 * kHour);
  EXPECT_EQ(Times(*plan, "P"), (std::vector<std::int32_t>{10 * kHour, 5 * kHour}));
}

TEST_F(TimingTest, AnAssignmentWithoutTimeOnTheLastDayEndsItAtMidnight) {
  // On Monday both assignments work 480 minutes, 16 of the 18 hours. On Tuesday the first finds no
  // time and reports minute 1440, while the second finishes at 10:00. The latest of the two ends
  // sets the event end, Tuesday 24:00.
  auto plan = Load({WorkEvent("Two", kMonday + 8 * kHour, 18 * kHour,
                              {{"Worker", "MonOnly"}, {"Worker", "Weekdays"}})});
  const EventEntry entry = EntryOf(*plan, "Two");
  const TimeValue end = entry.start + entry.duration;
  EXPECT_EQ(end, kMonday + 2 * 86400);  // Tuesday 24:00
  EXPECT_EQ(Times(*plan, "Two"), (std::vector<std::int32_t>{8 * kHour, 10 * kHour}));
}

TEST_F(TimingTest, ASuccessorStartsAtTheLatestPredecessorEnd) {
  EventRecordParts a = Event("A", kCalcDuration, kMonday + 8 * kHour, {{"Worker", "Daily"}});
  a.fixed.duration = 4 * kHour;  // ends 12:00
  EventRecordParts b = Event("B", kCalcDuration, kMonday + 9 * kHour, {{"Worker", "Daily"}});
  b.fixed.duration = 6 * kHour;  // ends 15:00
  // C has start 0 and is written before A and B, so the pending pass must hold it until both
  // predecessors are timed. A ends at 12:00 and B at 15:00, so C starts at 15:00, and its hour on
  // the daily calendar ends at 16:00, the plan end.
  auto plan = Load({WorkEvent("C", 0, kHour, {{"Worker", "Daily"}}, {"A", "B"}), a, b});
  const EventEntry c = EntryOf(*plan, "C");
  const TimeValue start = c.start, duration = c.duration;
  EXPECT_EQ(start, kMonday + 15 * kHour);
  EXPECT_EQ(duration, kHour);
  // A plan this state created starts no later than today.
  EXPECT_EQ(plan->planStart, kMonday);
  EXPECT_EQ(plan->planEnd, kMonday + 16 * kHour);
}

TEST_F(TimingTest, MoneyIsTruncatedPerDayAndAssignment) {
  auto plan = Load({WorkEvent("Half hour", kMonday + 8 * kHour, 30 * 60, {{"Earner", "Weekdays"}}),
                    WorkEvent("Sevens", kMonday + 8 * kHour, 21 * 60, {{"Earner", "Short"}}),
                    WorkEvent("Cost", kMonday + 8 * kHour, 10 * kHour,
                              {{"Costly", "Weekdays"}, {"Earner", "Weekdays"}})});
  // Half an hour at 10.00 per 60 minutes is trunc(10 * 30 * 100 / 60) = 500 cents. The
  // seven-minute calendar spreads 21 minutes over three days, and each day books trunc(116.66...)
  // = 116, so 348 in all, ending Wednesday 08:07.
  const EventEntry half = EntryOf(*plan, "Half hour");
  const std::int32_t half_income = half.resourceIncome, half_cost = half.resourceCost;
  EXPECT_EQ(half_income, 500);
  EXPECT_EQ(half_cost, 0);
  const EventEntry sevens = EntryOf(*plan, "Sevens");
  const std::int32_t sevens_income = sevens.resourceIncome;
  const TimeValue sevens_end = sevens.start + sevens.duration;
  EXPECT_EQ(sevens_income, 3 * 116);
  EXPECT_EQ(sevens_end, kMonday + 2 * 86400 + 8 * kHour + 7 * 60);
  // The first assignment works all of Monday, 480 minutes at 12.50 an
  // hour; the second the remaining 120 minutes at 10.00 an hour.
  const EventEntry cost = EntryOf(*plan, "Cost");
  // 12.50 * 480 * 100 / 60 = 10000 cents for the first assignment, and 10.00 * 120 * 100 / 60 =
  // 2000 for the second.
  const std::int32_t cost_cost = cost.resourceCost, cost_income = cost.resourceIncome;
  EXPECT_EQ(cost_cost, 10000);
  EXPECT_EQ(cost_income, 2000);
}

TEST_F(TimingTest, RatesThatAreNoNumbersOrHugeStayInsideTheTotals) {
  // The cost rate is NaN and the income rate is 1e300 per minute. The expectations require the NaN
  // charge to add nothing and the huge one to stop at INT32_MAX.
  AddResource("Wild", std::nan(""), 60, 1e300, 1);
  auto plan = Load({WorkEvent("Wild", kMonday + 8 * kHour, 20 * kHour, {{"Wild", "Weekdays"}})});
  const EventEntry e = EntryOf(*plan, "Wild");
  const std::int32_t cost = e.resourceCost, income = e.resourceIncome;
  EXPECT_EQ(cost, 0);
  EXPECT_EQ(income, INT32_MAX);
}

// A total that stopped at the 32-bit money limit says so, whether one day's
// charge was too large or only the sum of the days; the stored total stays
// the 32-bit value at the limit, and the per-assignment sums say it too.
TEST_F(TimingTest, ATotalStoppedAtTheMoneyLimitIsMarkedLimited) {
  // At 21474836.47 per minute, one hour is 60 * 2147483647 cents, past the limit within a single
  // day. Big charges 1,500,000,000 cents for a 480-minute day, which fits, but two days make
  // 3,000,000,000, past INT32_MAX. Plain books 10000 + 2500 = 12500.
  AddResource("Top", 21474836.47, 1, 0, 0);      // one hour's charge is past the limit
  AddResource("Big", 15000000.0, 480, 1.0, 60);  // a day's charge fits, two days do not
  struct Case {
    const char* event;
    std::int32_t work;
    const char* resource;
    bool costLimited;
    std::int32_t cost;
  } const cases[] = {
      {"Hour", kHour, "Top", true, INT32_MAX},
      {"Day", 8 * kHour, "Big", false, 1500000000},
      {"Two days", 16 * kHour, "Big", true, INT32_MAX},
      {"Plain", 10 * kHour, "Costly", false, 12500},
  };
  std::vector<EventRecordParts> events;
  for (const Case& c : cases) {
    events.push_back(WorkEvent(c.event, kMonday + 8 * kHour, c.work, {{c.resource, "Weekdays"}}));
  }
  auto plan = Load(events);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // Times recomputes the event so that calc carries its limited flags. The stored total must
    // give the same answer through PlanMoneyLimited, and 1,500,000,000 must not count as limited.
    Times(*plan, c.event);
    EXPECT_EQ(plan->calc.costLimited, c.costLimited);
    EXPECT_FALSE(plan->calc.incomeLimited);
    EXPECT_EQ(plan->calc.resourceCost, c.cost);
    const EventEntry stored = EntryOf(*plan, c.event);
    EXPECT_EQ(+stored.resourceCost, c.cost);
    EXPECT_EQ(PlanMoneyLimited(stored.resourceCost), c.costLimited);
    // Only a day's charge at the limit marks the assignment's own sum.
    const PlanAssignmentMoney money = PlanMoneyByAssignment(plan.get());
    // For "Two days" each day's charge fits, so only the event total is marked, not the
    // assignment's own sum.
    EXPECT_EQ(money.costLimited[0], std::string(c.event) == "Hour");
    EXPECT_FALSE(money.incomeLimited[0]);
  }
}

TEST_F(TimingTest, WorkThatNoCalendarCanGiveEndsAtTheEndOfTheValidWindow) {
  EventRecordParts per = Event("Per", kCalcTimePerResource, kMonday + 8 * kHour,
                               {{"Worker", "Closed"}, {"Worker", "Weekdays"}});
  per.fixed.quantityPerResource = kHour;
  EventRecordParts during = Event("During", kCalcDuration, kMonday, {{"Worker", "Closed"}});
  during.fixed.duration = 3 * 86400;
  // The closed calendar never supplies a minute, and an unknown calendar name counts as no
  // schedule. Method 2 on either walks to kTimeWindowHigh. Method 3 does the same through its
  // closed first assignment. A start a day past the window walks nothing, yet it still widens the
  // plan end to its start.
  auto plan = Load({WorkEvent("Closed", kMonday + 8 * kHour, 10 * kHour, {{"Worker", "Closed"}}),
                    WorkEvent("Missing", kMonday, kHour, {{"Worker", "No Such Calendar"}}),
                    per, during,
                    WorkEvent("After", kTimeWindowHigh + 86400, kHour, {{"Worker", "Daily"}})});
  for (const char* name : {"Closed", "Missing", "Per"}) {
    const EventEntry e = EntryOf(*plan, name);
    const TimeValue end = e.start + e.duration;
    EXPECT_EQ(end, kTimeWindowHigh) << name;
  }
  // Walking to the window's end on a closed calendar books no resource time.
  EXPECT_EQ(Times(*plan, "Closed"), std::vector<std::int32_t>{0});
  // Method 3: the second assignment works every weekday up to the window's end.
  const EventEntry p = EntryOf(*plan, "Per");
  const std::int32_t per_quantity = p.quantityAll;
  // Up to the window's end the weekday calendar gives the second assignment far more than a
  // thousand 480-minute days.
  EXPECT_GT(per_quantity, 1000 * 8 * kHour);
  const EventEntry d = EntryOf(*plan, "During");
  const std::int32_t during_quantity = d.quantityAll;
  // Three days on the closed calendar with method 1 give zero work, while the duration is kept.
  EXPECT_EQ(during_quantity, 0);
  // A start beyond the window: nothing is walked, the event ends at once.
  const EventEntry after = EntryOf(*plan, "After");
  const std::int32_t after_duration = after.duration;
  EXPECT_EQ(after_duration, 0);
  EXPECT_EQ(plan->planEnd, kTimeWindowHigh + 86400);
}

TEST_F(TimingTest, ALongDurationStopsAtTheWindowAndAMinuteIsTheSmallestWork) {
  // INT32_MAX seconds from 2034-12-01 is cut at the window's end, after December's 31 days of 480
  // minutes.
  EventRecordParts huge = Event("Huge", kCalcDuration, At(2034, 12, 1), {{"Worker", "Daily"}});
  huge.fixed.duration = INT32_MAX;
  auto plan = Load({huge, WorkEvent("Tiny", kMonday + 8 * kHour, 90, {{"Worker", "Daily"}})});
  const EventEntry h = EntryOf(*plan, "Huge");
  const std::int32_t quantity = h.quantityAll;
  EXPECT_EQ(quantity, 31 * 8 * kHour);  // the days of December 2034
  EXPECT_EQ(plan->planEnd, INT32_MAX);  // start + duration, kept in 32 bits
  const EventEntry tiny = EntryOf(*plan, "Tiny");
  const std::int32_t tiny_duration = tiny.duration;
  // 90 seconds of work can book only one whole minute, so the event takes 60 seconds.
  EXPECT_EQ(tiny_duration, 60);
  EXPECT_EQ(Times(*plan, "Tiny"), std::vector<std::int32_t>{60});
}

TEST_F(TimingTest, TheObserverSeesEveryBookedDay) {
  // The observer is called for each assignment-day that gets booked. Its worked minutes, cost and
  // income must sum to the totals in calc. On Monday from 12:00 the weekday calendar has 240
  // available minutes, of which trunc(240 * 75 / 100) = 180 are worked, and the next day starts
  // from minute 0.
  auto plan = Load({WorkEvent("Cost", kMonday + 12 * kHour, 20 * kHour,
                              {{"Costly", "Weekdays", 75}, {"Earner", "MonOnly"}})});
  std::vector<PlanDayStep> steps;
  plan->dayObserver = [&](const PlanDayStep& step) { steps.push_back(step); };
  const std::vector<std::int32_t> times = Times(*plan, "Cost");
  std::int64_t worked[2] = {0, 0}, cost = 0, income = 0;
  for (const PlanDayStep& s : steps) {
    EXPECT_EQ(s.mode, 'Q');
    worked[s.assignment] += 60LL * s.worked;
    cost += s.cost;
    income += s.income;
  }
  EXPECT_EQ(worked[0], times[0]);
  EXPECT_EQ(worked[1], times[1]);
  EXPECT_EQ(cost, plan->calc.resourceCost);
  EXPECT_EQ(income, plan->calc.resourceIncome);
  // Monday from 12:00: 240 available, 180 worked at 75 %; the second from
  // 12:00 too.
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(steps[0].date, kMonday);
  EXPECT_EQ(steps[0].fromMinute, 720);
  EXPECT_EQ(steps[0].available, 240);
  EXPECT_EQ(steps[0].worked, 180);
  EXPECT_TRUE(steps[0].governed);
  const int type = steps[0].schedule.schedType;
  EXPECT_EQ(type, kSchedPattern);  // the weekdays' pattern
  EXPECT_EQ(steps[1].assignment, 1);
  EXPECT_EQ(steps[1].worked, 240);
  EXPECT_EQ(steps[2].date, kMonday + 86400);
  EXPECT_EQ(steps[2].fromMinute, 0);
}

// ---------------------------------------------------------------------------
// The timing rules restated minute by minute, against PlanCompute on random
// plans.

struct RefAssignment {
  std::string resource;
  std::string calendar;
  // A null calendar gives the reference no available minute on any day.
  const CalendarRecord* cal = nullptr;  // null: a calendar the catalog lacks
  int usage = 100;
  double costRate = 0, incomeRate = 0;
  int costPeriod = 0, incomePeriod = 0;
};

// Predecessors index only earlier events, so computing in index order always finds their results
// ready.
struct RefEvent {
  std::string name;
  int method = 1;
  TimeValue startTime = 0;
  std::int32_t duration = 0, quantityAll = 0, quantityPerResource = 0;
  std::vector<RefAssignment> assignments;
  std::vector<int> predecessors;  // indexes of earlier events
};

// Times are kept per assignment in seconds, and the totals are 64-bit, so the model applies no
// clamping.
struct RefResult {
  TimeValue start = 0;
  std::int64_t duration = 0, quantityAll = 0, cost = 0, income = 0;
  std::vector<std::int64_t> time;
};

// schedDays holds, by position, the month or weekday mask, the first day of a run, the year, and
// the run length. A run covers mday in [first, first + length). A pattern tests the weekday's bit,
// a default covers every day, and any other type covers none.
bool RefCovers(const ScheduleEntry& e, const DateParts& d) {
  const std::uint8_t* days = e.schedDays;
  const bool in_run = days[1] <= d.mday && d.mday < days[1] + days[3];
  switch (e.schedType) {
    case kSchedDoNotRepeat: return days[2] == d.year && days[0] == d.mon && in_run;
    case kSchedEveryYear: return days[0] == d.mon && in_run;
    case kSchedEveryMonth: return in_run;
    case kSchedPattern: return ((days[0] >> d.wday) & 1) != 0;
    case kSchedDefault: return true;
    default: return false;
  }
}

// The available minutes of a date: the profile of the last schedule of the
// record that covers it (the record walked backwards is the precedence).
std::bitset<1440> RefAvailable(const CalendarRecord* cal, TimeValue day) {
  std::bitset<1440> minutes;
  if (cal == nullptr) return minutes;
  const DateParts d = TimeToParts(day);
  // Walking from the last schedule backwards and stopping at the first that covers the date makes
  // later schedules override earlier ones.
  for (int i = CalScheduleCount(*cal) - 1; i >= 0; --i) {
    if (!RefCovers(cal->schedules[i], d)) continue;
    MinuteMap map;
    CalSegmentsToBitmap(cal->schedules[i], &map);
    // A set bit in the MinuteMap marks an unavailable minute, so availability is the clear bits.
    for (int m = 0; m < 1440; ++m) minutes[m] = ((map[m / 8] >> (m % 8)) & 1) == 0;
    break;
  }
  return minutes;
}

// Each assignment-day is truncated on its own, and a period of 0 or below charges nothing. R3's
// cost period of -5 therefore books no cost.
std::int64_t RefCents(double rate, int period, int minutes) {
  if (period <= 0) return 0;
  return static_cast<std::int64_t>(std::trunc(rate * minutes * 100.0 / period));
}

void RefBook(const RefAssignment& a, int minutes, std::size_t i, RefResult* r) {
  // Worked minutes become seconds of resource time; cost and income get one day's cents each.
  r->time[i] += 60LL * minutes;
  r->cost += RefCents(a.costRate, a.costPeriod, minutes);
  r->income += RefCents(a.incomeRate, a.incomePeriod, minutes);
}

// Work `quantity` from `start`; returns the elapsed seconds.
std::int64_t RefElapsed(TimeValue start, std::int64_t quantity, const RefEvent& e,
                        std::size_t count, RefResult* r) {
  // Both money totals are reset, because method 3 runs RefElapsed and then RefWork, and only the
  // second pass's money must remain.
  r->cost = r->income = 0;
  std::int64_t remaining = quantity, elapsed = 0;
  std::int64_t t = start;
  // The walk stops when the work is done or when t reaches the end of the valid window, the bound
  // the header states.
  while (remaining > 0 && t < kTimeWindowHigh) {
    const std::int64_t day = t - (t % 86400);
    // from is the whole minute of the day, and second is the start's leftover seconds. These are
    // added back to the end when the work finishes on the first day; later days start at 00:00
    // with second 0.
    const int from = static_cast<int>((t - day) / 60), second = static_cast<int>((t - day) % 60);
    int latest = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::bitset<1440> available = RefAvailable(e.assignments[i].cal, TimeValue(day));
      std::vector<int> minutes;
      for (int m = from; m < 1440; ++m) {
        if (available[m]) minutes.push_back(m);
      }
      const int n = static_cast<int>(minutes.size());
      // Usage scales the day's available minutes with truncation, and remaining / 60 caps the work
      // at whole minutes still owed. With 120 minutes owed and 480 available at 50 %, min(240,
      // 120) = 120.
      int work = std::min<std::int64_t>(n * e.assignments[i].usage / 100, remaining / 60);
      int end;
      // No available minute reports 1440. No work reports the first available minute. Work beyond
      // n, possible only with usage above 100, takes all n and reports 1440. Otherwise the end is
      // one past the work-th available minute.
      if (n == 0) {
        end = 1440;
      } else if (work == 0) {
        end = minutes[0];
      } else if (work > n) {
        work = n;
        end = 1440;
      } else {
        end = minutes[work - 1] + 1;
      }
      remaining -= 60LL * work;
      RefBook(e.assignments[i], work, i, r);
      latest = std::max(latest, end);
      // Once the work is done, later assignments are not visited that day and cannot raise the
      // latest end.
      if (remaining <= 0) break;
    }
    // Unfinished work continues at the next midnight. Finished work ends at the latest
    // assignment's end minute plus the start's leftover seconds.
    const std::int64_t next = remaining > 0 ? day + 86400 : day + latest * 60LL + second;
    elapsed += next - t;
    t = next;
  }
  return elapsed;
}

// The work of the first `count` assignments from `start` during `duration`.
std::int64_t RefWork(TimeValue start, std::int64_t duration, const RefEvent& e, std::size_t count,
                     RefResult* r) {
  r->cost = r->income = 0;
  // remaining counts the seconds of the duration still ahead of t.
  std::int64_t remaining = duration, total = 0;
  std::int64_t t = start;
  while (remaining > 0 && t < kTimeWindowHigh) {
    const std::int64_t day = t - (t % 86400);
    const int from = static_cast<int>((t - day) / 60);
    // The day's counting window ends at from + remaining / 60, capped at 1440. For 24 hours from
    // Monday 12:00 the limit is 1440 on Monday, with 12 hours left, and 720 on Tuesday.
    const int limit = static_cast<int>(std::min<std::int64_t>(1440, from + remaining / 60));
    for (std::size_t i = 0; i < count; ++i) {
      const std::bitset<1440> available = RefAvailable(e.assignments[i].cal, TimeValue(day));
      int n = 0;
      for (int m = from; m < limit; ++m) n += available[m] ? 1 : 0;
      // Work is the usage share of the counted minutes, capped at the count for usage above 100.
      const int work = std::min(n * e.assignments[i].usage / 100, n);
      total += 60LL * work;
      RefBook(e.assignments[i], work, i, r);
    }
    // Only the seconds up to the next midnight are subtracted, so a first day starting at noon
    // uses up just half a day.
    remaining -= day + 86400 - t;
    t = day + 86400;
  }
  return total;
}

RefResult RefCompute(const RefEvent& e, TimeValue start) {
  RefResult r;
  r.start = start;
  r.time.assign(e.assignments.size(), 0);
  // Duration and quantity start from the record, and each method then replaces the one it derives.
  r.duration = e.duration;
  r.quantityAll = e.quantityAll;
  const std::size_t count = e.assignments.size();
  if (e.method == kCalcDuration) {
    r.quantityAll = RefWork(start, e.duration, e, count, &r);
  } else if (e.method == kCalcTimeForAll) {
    r.duration = RefElapsed(start, e.quantityAll, e, count, &r);
  } else {
    r.duration = RefElapsed(start, e.quantityPerResource, e, 1, &r);
    // Method 3 clears the times booked by the first assignment's solo walk. The resource times are
    // then those of all assignments within the derived duration, 10 and 5 hours in the method-3
    // test above.
    r.time.assign(count, 0);
    r.quantityAll = RefWork(start, r.duration, e, count, &r);
  }
  return r;
}

// A seeded std::mt19937, so each seed rebuilds the same calendars and events on every run.
class RandomPlan {
 public:
  explicit RandomPlan(unsigned seed) : rng_(seed) {}

  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

  // Up to five ranges of available time (at most ten changes of state);
  // with `at_least_an_hour`, one or two ranges of which the first is an
  // hour or more.
  Ranges Profile(bool at_least_an_hour) {
    // The first range begins by minute 1200 and lasts 60-240 minutes. A second range follows 1-200
    // minutes later when it can still start before 1439.
    if (at_least_an_hour) {
      const int from = Uniform(0, 1200);
      Ranges ranges{{from, from + Uniform(60, 240)}};
      const int later = ranges[0].second + Uniform(1, 200);
      if (later < 1439) ranges.emplace_back(later, Uniform(later + 1, 1440));
      return ranges;
    }
    // 2 * pieces distinct cut minutes are sorted and paired into ranges. Zero pieces give an empty
    // profile, a day with no available minute.
    const int pieces = Uniform(0, 5);
    std::vector<int> cuts;
    while (static_cast<int>(cuts.size()) < 2 * pieces) {
      const int m = Uniform(0, 1440);
      if (std::find(cuts.begin(), cuts.end(), m) == cuts.end()) cuts.push_back(m);
    }
    std::sort(cuts.begin(), cuts.end());
    Ranges ranges;
    for (std::size_t k = 0; k + 1 < cuts.size(); k += 2) ranges.emplace_back(cuts[k], cuts[k + 1]);
    return ranges;
  }

  CalendarRecord MakeCalendar(const std::string& name) {
    // The base profile always has at least an hour. Schedules appended afterwards override it on
    // the days they cover, since RefAvailable lets the last covering schedule win.
    CalendarRecord cal = Calendar(name, Profile(true));
    for (int k = Uniform(0, 3); k > 0; --k) {
      CalAddSchedule(&cal, Pattern(static_cast<std::uint8_t>(Uniform(1, 127)), Profile(false)));
    }
    for (int k = Uniform(0, 2); k > 0; --k) {
      const int first = Uniform(1, 27);
      // Year byte 126 is 2026 counted from 1900, as in day(). first + length stays at or below 28,
      // so a monthly run fits every month.
      CalAddSchedule(&cal, Schedule(kSchedEveryMonth, Profile(false),
                                    {2, first, 126, Uniform(1, 28 - first)}));
    }
    for (int k = Uniform(0, 2); k > 0; --k) {
      const int first = Uniform(1, 20);
      CalAddSchedule(&cal, Schedule(kSchedEveryYear, Profile(false),
                                    {Uniform(2, 4), first, 120, Uniform(1, 8)}));
    }
    for (int k = Uniform(0, 2); k > 0; --k) {
      const int first = Uniform(1, 20);
      // One-off runs use month indexes 2-3 counted from 0, in 2026, the months in which the events
      // start.
      CalAddSchedule(&cal, Schedule(kSchedDoNotRepeat, Profile(false),
                                    {Uniform(2, 3), first, 126, Uniform(1, 8)}));
    }
    return cal;
  }

  std::mt19937& rng() { return rng_; }

 private:
  std::mt19937 rng_;
};

TEST_F(TimingTest, RandomPlansAgreeWithTheMinuteByMinuteRules) {
  struct Rsc {
    std::string name;
    double cost;
    int cost_period;
    double income;
    int income_period;
  };
  // The rates include zero rates, a negative cost period, which charges nothing, and periods that
  // leave fractions of a cent to truncate.
  const std::vector<Rsc> resources = {{"R0", 0, 0, 0, 0},        {"R1", 12.5, 60, 20, 60},
                                      {"R2", 7.25, 90, 1, 7},     {"R3", 100, -5, 3.3, 45},
                                      {"R4", 0.01, 1, 999.99, 480}};
  for (const Rsc& r : resources) AddResource(r.name, r.cost, r.cost_period, r.income, r.income_period);

  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    RandomPlan random(seed);
    std::map<std::string, CalendarRecord> calendars;
    std::vector<std::string> names;
    for (int c = 0; c < 5; ++c) {
      const std::string name = "S" + std::to_string(seed) + "C" + std::to_string(c);
      calendars[name] = random.MakeCalendar(name);
      AddCalendar(calendars[name]);
      names.push_back(name);
    }

    std::vector<RefEvent> events;
    // 100 appears three times so full usage is common. 1 % and 130 % reach the truncate-to-zero
    // and above-100 branches.
    const int usages[] = {1, 25, 50, 75, 99, 100, 100, 100, 130};
    for (int k = 0; k < 40; ++k) {
      RefEvent e;
      e.name = "E" + std::to_string(k);
      e.method = random.Uniform(1, 3);
      // Starts fall anywhere in March 2026, and about a quarter carry a seconds part, which
      // exercises the leftover second at the end.
      e.startTime = At(2026, 3, random.Uniform(1, 31), random.Uniform(0, 23),
                       random.Uniform(0, 59), random.Uniform(0, 3) == 0 ? random.Uniform(1, 59) : 0);
      e.duration = random.Uniform(0, 10 * 86400);
      // Quantities are whole minutes, so neither the model nor the code ever owes a remainder
      // under a minute.
      e.quantityAll = 60 * random.Uniform(1, 3000);
      e.quantityPerResource = 60 * random.Uniform(1, 3000);
      const int count = random.Uniform(1, 4);
      for (int i = 0; i < count; ++i) {
        RefAssignment a;
        const Rsc& rsc = resources[static_cast<std::size_t>(random.Uniform(0, 4))];
        a.resource = rsc.name;
        a.costRate = rsc.cost;
        a.costPeriod = rsc.cost_period;
        a.incomeRate = rsc.income;
        a.incomePeriod = rsc.income_period;
        // The first assignment always has time on some days, so that the
        // work ends; the others may name a calendar the catalog lacks.
        const bool missing = i > 0 && random.Uniform(0, 9) == 0;
        a.calendar = missing ? "Gone" : names[static_cast<std::size_t>(random.Uniform(0, 4))];
        a.cal = missing ? nullptr : &calendars[a.calendar];
        const int usage = usages[random.Uniform(0, 8)];
        // A minimum usage of 25 keeps the first assignment's daily share at or above one minute on
        // days with an hour or more available.
        a.usage = i == 0 ? std::max(25, usage) : usage;
        e.assignments.push_back(a);
      }
      if (k > 0 && random.Uniform(0, 1) == 0) {
        for (int j = random.Uniform(1, 3); j > 0; --j) {
          // Predecessors are drawn from the six events before k and deduplicated. Because they
          // always index earlier events, no cycle can form.
          const int p = random.Uniform(std::max(0, k - 6), k - 1);
          if (std::find(e.predecessors.begin(), e.predecessors.end(), p) == e.predecessors.end()) {
            e.predecessors.push_back(p);
          }
        }
      }
      events.push_back(e);
    }

    // The records, written in a shuffled order.
    auto plan = NewPlan();
    std::vector<int> order(events.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    // Writing in shuffled order checks that the pending pass's result does not depend on record
    // order.
    std::shuffle(order.begin(), order.end(), random.rng());
    for (int k : order) {
      const RefEvent& e = events[static_cast<std::size_t>(k)];
      std::vector<Assign> assigns;
      for (const RefAssignment& a : e.assignments) assigns.push_back({a.resource, a.calendar, a.usage});
      std::vector<std::string> preds;
      for (int p : e.predecessors) preds.push_back(events[static_cast<std::size_t>(p)].name);
      EventRecordParts parts = Event(e.name, e.method, e.startTime, assigns, preds);
      parts.fixed.duration = e.duration;
      parts.fixed.quantityAll = e.quantityAll;
      parts.fixed.quantityPerResource = e.quantityPerResource;
      parts.fixed.line = static_cast<std::uint16_t>(1 + k % 20);
      Write(*plan, parts);
    }
    ASSERT_EQ(PlanLoad(plan.get(), true), 1);

    std::vector<RefResult> expected;
    for (const RefEvent& e : events) {
      TimeValue start = e.startTime;
      // The model starts an event with predecessors at their latest end, as PlanPredecessorEnd
      // does, and otherwise at the record's own start.
      if (!e.predecessors.empty()) {
        std::int64_t latest = 0;
        for (int p : e.predecessors) {
          const RefResult& r = expected[static_cast<std::size_t>(p)];
          latest = std::max(latest, r.start + r.duration);
        }
        start = static_cast<TimeValue>(latest);
      }
      expected.push_back(RefCompute(e, start));
    }
    for (std::size_t k = 0; k < events.size(); ++k) {
      const RefResult& want = expected[k];
      const EventEntry got = EntryOf(*plan, events[k].name);
      const std::int64_t start = got.start, duration = got.duration, quantity = got.quantityAll,
                         cost = got.resourceCost, income = got.resourceIncome;
      EXPECT_EQ(start, want.start) << events[k].name;
      EXPECT_EQ(duration, want.duration) << events[k].name;
      EXPECT_EQ(quantity, want.quantityAll) << events[k].name;
      EXPECT_EQ(cost, want.cost) << events[k].name;
      EXPECT_EQ(income, want.income) << events[k].name;
      // Per-assignment times can only be compared after recomputing, since the entry holds just
      // the totals.
      const std::vector<std::int32_t> times = Times(*plan, events[k].name);
      ASSERT_EQ(times.size(), want.time.size());
      for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(times[i], want.time[i]) << events[k].name << " assignment " << i;
      }
    }
  }
}

}  // namespace
}  // namespace tavlin
