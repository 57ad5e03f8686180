#include "plan/plan_event_edit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "os/files.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_test_support.h"

namespace tavlin {
namespace {

using namespace plantest;

const TimeValue kMonday = At(2026, 3, 2);

struct FaultGuard {
  explicit FaultGuard(platform::FileFaults faults) { platform::SetFileFaultsForTest(std::move(faults)); }
  ~FaultGuard() { platform::SetFileFaultsForTest({}); }
};

class EventEditTest : public PlanFixture {
 protected:
  static EventRecordParts On(const std::string& name, std::vector<std::string> preds = {}) {
    return WorkEvent(name, kMonday + 8 * kHour, kHour, {{"Time Only", "Open"}}, std::move(preds));
  }

  std::unique_ptr<PlanState> Plan(const std::vector<EventRecordParts>& events) {
    auto plan = NewPlan();
    for (const EventRecordParts& e : events) Write(*plan, e);
    EXPECT_EQ(PlanLoad(plan.get(), true), 1);
    return plan;
  }

  static int Entry(const PlanState& plan, const std::string& name) {
    char key[16] = {};
    SetText(key, name);
    return PlanFindEntry(plan, key);
  }

  static std::set<std::string> Marked(const PlanState& plan) {
    std::set<std::string> marked;
    for (const PlanEventName& e : PlanEventNames(plan)) {
      if (PlanIsMarked(plan, e.entry)) marked.insert(e.name);
    }
    return marked;
  }

  static std::vector<std::uint8_t> Renamed(const PlanState& plan, const std::string& from,
                                           const std::string& to) {
    char key[16] = {};
    SetText(key, from);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(RecFind(plan.slot, key, kRecEqual, nullptr)));
    RecRead(plan.slot, key, bytes.data(), static_cast<std::uint16_t>(bytes.size()), kRecEqual);
    std::memset(bytes.data(), 0, 16);
    std::memcpy(bytes.data(), to.data(), to.size());
    return bytes;
  }
};

TEST_F(EventEditTest, TheEditedEventAndAllThatFollowItAreMarked) {
  // A -> B -> C -> D, A -> E; F stands alone; G follows F and C.
  auto plan = Plan({On("A"), On("B", {"A"}), On("C", {"B"}), On("D", {"C"}), On("E", {"A"}), On("F"),
                    On("G", {"F", "C"})});
  struct Case {
    const char* edited;
    std::set<std::string> marked;
  } const cases[] = {
      {"A", {"A", "B", "C", "D", "E", "G"}},
      {"B", {"B", "C", "D", "G"}},
      {"F", {"F", "G"}},
      {"D", {"D"}},
      {"", {}},  // a new event: any event may precede it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edited);
    const int edited = *c.edited ? Entry(*plan, c.edited) : 0;
    EXPECT_EQ(PlanMarkDependents(plan.get(), edited), static_cast<int>(c.marked.size()));
    EXPECT_EQ(Marked(*plan), c.marked);
  }
  // The marks never reach the names the dialogs list, and clear again.
  EXPECT_EQ(PlanEventNames(*plan).size(), 7u);
  PlanMarkDependents(plan.get(), 0);
  EXPECT_TRUE(Marked(*plan).empty());
}

TEST_F(EventEditTest, TakingTheNameOfAMissingPredecessorMustNotCloseACycle) {
  // X waits for "Ghost", which has no record; Y follows X.
  auto plan = Plan({On("A"), On("X", {"Ghost"}), On("Y", {"X"})});
  struct Case {
    std::vector<std::string> predecessors;
    const char* name;
    bool cycle;
  } const cases[] = {
      {{"Y"}, "Ghost", true},   // Ghost -> X -> Y -> Ghost
      {{"A", "X"}, "Ghost", true},
      {{"A"}, "Ghost", false},  // Ghost follows A: X can then be timed
      {{"Y"}, "New", false},
      {{"Y"}, "A", false},      // a name with a record is refused elsewhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlanCalcClear(plan.get());
    for (const std::string& p : c.predecessors) {
      plan->calc.predecessors[plan->calc.predecessorCount++] = static_cast<std::uint16_t>(Entry(*plan, p));
    }
    char name[16] = {};
    SetText(name, c.name);
    EXPECT_EQ(PlanNameClosesCycle(plan.get(), name), c.cycle);
    EXPECT_TRUE(Marked(*plan).empty());
  }
  EXPECT_TRUE(PlanIsPlaceholder(EntryOf(*plan, "Ghost")));
}

TEST_F(EventEditTest, WriteRenamesReferencesAndRefusesATakenName) {
  auto plan = Plan({On("A"), On("B", {"A"}), On("C", {"A", "B"})});
  char oldKey[16] = {};
  SetText(oldKey, "A");
  {
    PlanRecordChange change(plan->slot);
    EXPECT_EQ(PlanWriteEvent(plan.get(), oldKey, Renamed(*plan, "A", "B"), &change), 0);
    EXPECT_TRUE(change.images().empty());
    EXPECT_FALSE(plan->modified);
  }
  PlanRecordChange change(plan->slot);
  ASSERT_EQ(PlanWriteEvent(plan.get(), oldKey, Renamed(*plan, "A", "Start"), &change), 1);
  EXPECT_TRUE(plan->modified);
  const auto records = AllRecords(plan->slot);
  auto key = [](const std::string& n) { return n + std::string(16 - n.size(), '\0'); };
  EXPECT_EQ(records.count(key("A")), 0u);
  EXPECT_EQ(records.count(key("Start")), 1u);
  for (const char* successor : {"B", "C"}) {
    EventRecordParts parts;
    const auto& bytes = records.at(key(successor));
    ASSERT_TRUE(EventRecordParse(bytes.data(), bytes.size(), &parts));
    EXPECT_EQ(parts.predecessors.front(), "Start") << successor;
  }
  // One step: B and C rewritten, A deleted, Start written.
  EXPECT_EQ(change.images().size(), 4u);
  // A new event (no old key) may not take a name that exists.
  char none[16] = {};
  PlanRecordChange fresh(plan->slot);
  EXPECT_EQ(PlanWriteEvent(plan.get(), none, Renamed(*plan, "B", "C"), &fresh), 0);
}

TEST_F(EventEditTest, AWriteThatFailsPutsThePlanBack) {
  // The rename with its n-th write failing, for every n until it gets
  // through: a failure leaves every record and the modified flag as they
  // were before.
  bool through = false;
  for (int n = 1; !through && n < 200; ++n) {
    SCOPED_TRACE(n);
    auto plan = Plan({On("A"), On("B", {"A"}), On("C", {"A", "B"}), On("D")});
    const auto before = AllRecords(plan->slot);
    const std::vector<std::uint8_t> record = Renamed(*plan, "A", "Start");
    char oldKey[16] = {};
    SetText(oldKey, "A");
    int writes = 0;
    int result = 0;
    {
      FaultGuard faults({[&](std::int64_t, std::int64_t) -> std::optional<std::int64_t> {
                           if (++writes == n) return -1;
                           return std::nullopt;
                         },
                         nullptr});
      PlanRecordChange change(plan->slot);
      result = PlanWriteEvent(plan.get(), oldKey, record, &change);
    }
    through = writes < n;
    if (result == 1) continue;
    EXPECT_EQ(result, kPlanOpFileError);
    EXPECT_EQ(AllRecords(plan->slot), before);
    EXPECT_FALSE(plan->modified);
  }
  EXPECT_TRUE(through);
}

}  // namespace
}  // namespace tavlin
