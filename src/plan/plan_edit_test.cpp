/*
 * Tests the plan editing calls against small plans built by the fixture. Each case writes event
 * records, loads them into the tables, clears the modified flag, makes one edit, then checks the
 * result code, the flag and the event record read back and parsed. Refused and failed edits are
 * checked by comparing every record of the plan before and after. `FailingWrite` hooks the
 * platform's file layer so that one chosen write fails, while the putting back after it still
 * succeeds.
 */
#include "plan/plan_edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "plan/plan_history.h"
#include "plan/plan_load.h"
#include "plan/plan_test_support.h"
#include "os/files.h"

namespace tavlin {
namespace {

using namespace plantest;

// The base time of every case. The events start 8 * kHour after it, at the opening of the Days
// calendar's span.
const TimeValue kMonday = At(2026, 3, 2);

// The first file write after each Arm() fails; the putting back that
// follows goes through.
struct FailingWrite {
  // The hook returns -1 to fail a write and nullopt to let it through. It captures `this`, so the
  // hook must be removed by the destructor before the object goes.
  FailingWrite() {
    platform::SetFileFaultsForTest({[this](std::int64_t, std::int64_t) -> std::optional<std::int64_t> {
                                      if (armed) {
                                        armed = false;
                                        return -1;
                                      }
                                      return std::nullopt;
                                    },
                                    nullptr});
  }
  ~FailingWrite() { platform::SetFileFaultsForTest({}); }
  // Arm again before each edit, because the flag clears on the first write it fails.
  void Arm() { armed = true; }
  bool armed = false;
};

class PlanEditTest : public PlanFixture {
 protected:
  // Spans are in minutes, so 8 * 60 to 16 * 60 is 08:00-16:00. The calendar and resource exist
  // before any plan is made, so events and defaults can name them.
  void SetUp() override {
    PlanFixture::SetUp();
    AddCalendar(WeekdayCalendar("Days", {{8 * 60, 16 * 60}}));
    AddResource("Worker");
  }

  // The load must report 1. Clearing `modified` afterwards lets each case see whether its edit set
  // the flag.
  std::unique_ptr<PlanState> Plan(const std::vector<EventRecordParts>& events) {
    auto plan = NewPlan();
    for (const EventRecordParts& e : events) Write(*plan, e);
    EXPECT_EQ(PlanLoad(plan.get(), true), 1);
    plan->modified = false;
    return plan;
  }

  // A found event has an entry above 0. Entry 0 is the one the refused move uses.
  static int Entry(const PlanState& plan, const std::string& name) {
    return PlanFindEntry(plan, NameKey(name));
  }

  // An unreadable event comes back as an empty vector. Parsing it then fails the test under the
  // event's name.
  static EventRecordParts Stored(const PlanState& plan, const std::string& name) {
    const std::vector<std::uint8_t> bytes = PlanEditReadEvent(plan, NameKey(name));
    EventRecordParts parts;
    EXPECT_TRUE(EventRecordParse(bytes.data(), bytes.size(), &parts)) << name;
    return parts;
  }
};

// Empty defaults must fall back to "Time Only" and "Open". Defaults that are set must be used as
// they stand.
TEST_F(PlanEditTest, ANewEventTakesThePlansDefaultsOrTheFallbacks) {
  struct Case {
    const char* what;
    const char* resource;  // the plan's defaults; empty: none
    const char* calendar;
    const char* wantResource;
    const char* wantCalendar;
  } const cases[] = {
      {"no defaults", "", "", "Time Only", "Open"},
      {"defaults", "Worker", "Days", "Worker", "Days"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto plan = Plan({});
    SetText(plan->header.defaultResource, c.resource);
    SetText(plan->header.defaultCalendar, c.calendar);
    // The usage 50 must reach the single assignment unchanged.
    plan->defaultUsage = 50;
    char name[16] = {};
    ASSERT_EQ(PlanEditCreate(plan.get(), kMonday + 8 * kHour, 2 * kHour, 7, name), PlanEditResult::kDone);
    EXPECT_TRUE(plan->modified);
    const EventRecordParts e = Stored(*plan, std::string(TextOf(name)));
    EXPECT_EQ(+e.fixed.calcMethod, kCalcDuration);
    EXPECT_EQ(+e.fixed.startTime, kMonday + 8 * kHour);
    EXPECT_EQ(+e.fixed.duration, 2 * kHour);
    EXPECT_EQ(+e.fixed.line, 7);
    ASSERT_EQ(e.assignments.size(), 1u);
    EXPECT_EQ(TextOf(e.assignments[0].resourceName), c.wantResource);
    EXPECT_EQ(TextOf(e.assignments[0].calendarName), c.wantCalendar);
    EXPECT_EQ(+e.assignments[0].usage, 50);
    // The new event is in the tables at once.
    EXPECT_GT(Entry(*plan, std::string(TextOf(name))), 0);
  }
}

TEST_F(PlanEditTest, ImpossibleEditsAreRefusedAndWriteNothing) {
  auto plan = Plan({WorkEvent("A", kMonday + 8 * kHour, kHour, {{"Worker", "Days"}})});
  const auto before = AllRecords(plan->slot);
  char name[16] = {};
  EXPECT_EQ(PlanEditCreate(plan.get(), kMonday, 0, 1, name), PlanEditResult::kRefused);
  EXPECT_EQ(PlanEditCreate(plan.get(), kMonday, kHour, 256, name), PlanEditResult::kRefused);
  EXPECT_EQ(PlanEditMove(plan.get(), 0, kMonday, 1, false, name), PlanEditResult::kRefused);
  EXPECT_EQ(PlanEditMove(plan.get(), Entry(*plan, "A"), kMonday, 0, false, name), PlanEditResult::kRefused);
  EXPECT_EQ(PlanEditStretch(plan.get(), Entry(*plan, "A"), kMonday + kHour, kMonday + kHour),
            PlanEditResult::kRefused);
  EXPECT_EQ(AllRecords(plan->slot), before);
  EXPECT_FALSE(plan->modified);
}

// B follows A, so its shown timing comes from A. Its record still takes the dropped start and
// line.
TEST_F(PlanEditTest, AMoveStoresTheNewStartAndLine) {
  auto plan = Plan({WorkEvent("A", kMonday + 8 * kHour, kHour, {{"Worker", "Days"}}),
                    WorkEvent("B", kMonday + 8 * kHour, kHour, {{"Worker", "Days"}}, {"A"})});
  const TimeValue later = kMonday + 2 * 86400 + 9 * kHour;
  char name[16] = {};
  ASSERT_EQ(PlanEditMove(plan.get(), Entry(*plan, "A"), later, 4, false, name), PlanEditResult::kDone);
  EXPECT_EQ(TextOf(name), "A");
  EXPECT_EQ(+Stored(*plan, "A").fixed.startTime, later);
  EXPECT_EQ(+Stored(*plan, "A").fixed.line, 4);
  // Timed from its predecessor, B still stores where it was dropped.
  ASSERT_EQ(PlanEditMove(plan.get(), Entry(*plan, "B"), later, 9, false, name), PlanEditResult::kDone);
  EXPECT_EQ(+Stored(*plan, "B").fixed.startTime, later);
  EXPECT_EQ(+Stored(*plan, "B").fixed.line, 9);
  EXPECT_TRUE(plan->modified);
}

// The copy gets a fresh name. A's record stays byte for byte as it was.
TEST_F(PlanEditTest, ACopyIsANewEventAndLeavesTheOriginal) {
  auto plan = Plan({WorkEvent("A", kMonday + 8 * kHour, kHour, {{"Worker", "Days"}})});
  const auto original = PlanEditReadEvent(*plan, NameKey("A"));
  char name[16] = {};
  ASSERT_EQ(PlanEditMove(plan.get(), Entry(*plan, "A"), kMonday + 10 * kHour, 3, true, name),
            PlanEditResult::kDone);
  EXPECT_NE(TextOf(name), "A");
  EXPECT_EQ(PlanEditReadEvent(*plan, NameKey("A")), original);
  EXPECT_EQ(+Stored(*plan, std::string(TextOf(name))).fixed.line, 3);
  EXPECT_EQ(+Stored(*plan, std::string(TextOf(name))).fixed.startTime, kMonday + 10 * kHour);
}

// Stretching from 08:00 to 12:00 stays inside the working span. All 4 hours count as work, so
// quantityAll equals the new duration.
TEST_F(PlanEditTest, AStretchGivesAWorkMethodTheWorkThatFits) {
  // Work for all resources, one hour, on 08:00-16:00 weekdays.
  auto plan = Plan({WorkEvent("A", kMonday + 8 * kHour, kHour, {{"Worker", "Days"}})});
  ASSERT_EQ(PlanEditStretch(plan.get(), Entry(*plan, "A"), kMonday + 8 * kHour, kMonday + 12 * kHour),
            PlanEditResult::kDone);
  const EventRecordParts e = Stored(*plan, "A");
  EXPECT_EQ(+e.fixed.duration, 4 * kHour);
  EXPECT_EQ(+e.fixed.quantityAll, 4 * kHour);
}

// The history is attached before the edits. Each gesture must add one step under its own name,
// giving two steps in all.
TEST_F(PlanEditTest, EachGestureIsOneNamedUndoStep) {
  auto plan = Plan({WorkEvent("A", kMonday + 8 * kHour, kHour, {{"Worker", "Days"}})});
  PlanHistory history(plan.get());
  char name[16] = {};
  ASSERT_EQ(PlanEditStretch(plan.get(), Entry(*plan, "A"), kMonday + 8 * kHour, kMonday + 10 * kHour),
            PlanEditResult::kDone);
  EXPECT_EQ(history.UndoName(), "Stretch of A");
  ASSERT_EQ(PlanEditMove(plan.get(), Entry(*plan, "A"), kMonday + 9 * kHour, 2, true, name),
            PlanEditResult::kDone);
  EXPECT_EQ(history.UndoName(), "Copy of A");
  EXPECT_EQ(history.UndoCount(), 2u);
}

// One failed write per edit, for a move and for a header change. Afterwards the records, the
// header (compared byte for byte) and the flag must be as before.
TEST_F(PlanEditTest, AFailedWriteLeavesThePlanAsItWas) {
  auto plan = Plan({WorkEvent("A", kMonday + 8 * kHour, kHour, {{"Worker", "Days"}})});
  const auto before = AllRecords(plan->slot);
  const PlanHeader header = plan->header;
  PlanInformationFields renamed;
  renamed.description = "Changed";
  char name[16] = {};
  {
    // Leaving this scope removes the hook, so the checks below read the file without faults.
    FailingWrite failing;
    failing.Arm();
    EXPECT_EQ(PlanEditMove(plan.get(), Entry(*plan, "A"), kMonday + 9 * kHour, 2, false, name),
              PlanEditResult::kFailed);
    failing.Arm();
    EXPECT_EQ(PlanEditInformation(plan.get(), renamed), PlanEditResult::kFailed);
  }
  EXPECT_EQ(AllRecords(plan->slot), before);
  EXPECT_EQ(std::memcmp(&plan->header, &header, sizeof header), 0);
  EXPECT_FALSE(plan->modified);
}

TEST_F(PlanEditTest, TheInformationStoreEntersTheNewDefaults) {
  auto plan = Plan({});
  PlanInformationFields fields;
  fields.defaultResource = "Worker";
  fields.defaultCalendar = "Days";
  fields.defaultUsage = 40;
  // Ten characters more than the header holds. The stored length equals the capacity because it
  // counts the closing zero.
  fields.notes = std::string(kPlanHeaderNotesCapacity + 10, 'n');
  ASSERT_EQ(PlanEditInformation(plan.get(), fields), PlanEditResult::kDone);
  EXPECT_TRUE(plan->modified);
  EXPECT_EQ(plan->defaultUsage, 40);
  EXPECT_EQ(TextOf(plan->header.defaultResource), "Worker");
  EXPECT_EQ(+plan->header.notesLength, kPlanHeaderNotesCapacity);  // with its zero
  EXPECT_GT(PlanFindResource(*plan, NameKey("Worker")), 0);
  EXPECT_GT(PlanFindCalendar(*plan, NameKey("Days")), 0);
  // The same fields again change nothing.
  plan->modified = false;
  EXPECT_EQ(PlanEditInformation(plan.get(), fields), PlanEditResult::kUnchanged);
  EXPECT_FALSE(plan->modified);
}

}  // namespace
}  // namespace tavlin
