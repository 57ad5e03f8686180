/*
 * Checks PlanDrivingChain and PlanLatestEvent by writing events into a fresh plan, loading it so
 * each event gets a start, and comparing chains by event name. One table of small plans covers
 * each rule. A seeded random run then compares every event's chain, and the critical chain, with a
 * plain walk written from the rule alone.
 */
#include "plan/plan_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "plan/plan_test_support.h"

namespace tavlin {
namespace {

using namespace plantest;

const TimeValue kMonday = At(2026, 3, 2);

class PlanChainTest : public PlanFixture {
 protected:
  // An event of `days` days from `start` on line `line` (Duration method,
  // the open calendar: its end is start + days exactly).
  static EventRecordParts Days(const std::string& name, TimeValue start, int days,
                               std::vector<std::string> predecessors = {}, int line = 1) {
    EventRecordParts e = Event(name, kCalcDuration, start, {{"Time Only", "Open"}}, std::move(predecessors));
    // Duration in seconds: `Days("B", kMonday, 3)` ends at kMonday + 259200.
    e.fixed.duration = days * 86400;
    e.fixed.line = static_cast<std::uint16_t>(line);
    return e;
  }

  // An entry that cannot be read still adds a name, so the mismatch shows in the chain comparison
  // as well as in the failed expectation.
  std::vector<std::string> Names(const PlanState& plan, const PlanChain& chain) {
    std::vector<std::string> names;
    for (std::uint16_t n : chain.entries) {
      EventEntry e;
      EXPECT_EQ(PlanReadEntry(plan, n, &e), 1);
      names.emplace_back(TextOf(e.name));
    }
    return names;
  }

  std::vector<std::string> ChainOf(const PlanState& plan, const std::string& name, std::string* missing = nullptr) {
    const NameKey key(name);
    // A name PlanFindEntry does not find must give the empty chain the "unknown event" case
    // expects.
    const PlanChain chain = PlanDrivingChain(plan, PlanFindEntry(plan, key));
    if (missing) *missing = chain.missing;
    return Names(plan, chain);
  }
};

// The cases the rule decides, each on a small plan of its own.
TEST_F(PlanChainTest, FollowsTheLatestEndingPredecessor) {
  struct Case {
    const char* what;
    std::vector<EventRecordParts> events;
    const char* event;
    std::vector<std::string> chain;
    const char* missing;
  };
  // Worked cases: in "the later of two ends", B ends two days after A, so C's chain is B, C, and
  // S, which nobody names, stays out. In "a tie", A and B both end on day two and B, listed first,
  // wins. In "several steps", B starts after S, one day in, and ends on day four, so it beats A
  // for C. In "missing", "Gone" stops the walk at B even though A exists.
  const Case cases[] = {
      {"no predecessors: a chain of one", {Days("A", kMonday, 1)}, "A", {"A"}, ""},
      {"the later of two ends",
       {Days("A", kMonday, 1), Days("B", kMonday, 3), Days("S", kMonday, 1), Days("C", 0, 1, {"A", "B"})},
       "C", {"B", "C"}, ""},
      {"a tie goes to the first in the list",
       {Days("A", kMonday, 2), Days("B", kMonday, 2), Days("C", 0, 1, {"B", "A"})}, "C", {"B", "C"}, ""},
      {"through several steps",
       {Days("S", kMonday, 1), Days("A", kMonday, 1), Days("B", 0, 3, {"S"}), Days("C", 0, 1, {"A", "B"}),
        Days("D", 0, 1, {"C"})},
       "D", {"S", "B", "C", "D"}, ""},
      {"a missing predecessor ends the chain at its successor",
       {Days("A", kMonday, 1), Days("B", 0, 1, {"A", "Gone"}), Days("C", 0, 1, {"B"})}, "C", {"B", "C"}, "Gone"},
      {"a cycle ends the walk",
       {Days("A", 0, 1, {"B"}), Days("B", 0, 1, {"A"}), Days("C", 0, 1, {"A"})}, "C", {"B", "A", "C"}, ""},
      {"an unknown event has no chain", {Days("A", kMonday, 1)}, "Nothing", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto plan = NewPlan();
    for (const EventRecordParts& e : c.events) Write(*plan, e);
    // The load gives each event its start from its predecessors; the chain reads those starts.
    ASSERT_EQ(PlanLoad(plan.get(), true), 1);
    std::string missing;
    EXPECT_EQ(ChainOf(*plan, c.event, &missing), c.chain);
    EXPECT_EQ(missing, c.missing);
  }
}

TEST_F(PlanChainTest, LatestEventIsTheFirstOfTheLatestEndsInKeyOrder) {
  auto plan = NewPlan();
  // Before any load there are no tables, and the scan still returns 0.
  EXPECT_EQ(PlanLatestEvent(*plan), 0) << "no tables yet";
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  EXPECT_EQ(PlanLatestEvent(*plan), 0) << "an empty plan";
  Write(*plan, Days("Zed", kMonday, 3));
  // Bee starts a day later and ends with Zed after three days. On that tie "Bee" comes before
  // "Zed", and Ant ends earlier.
  Write(*plan, Days("Bee", kMonday + 86400, 2));
  Write(*plan, Days("Ant", kMonday, 1));
  // Loop names itself, so it stays untimed and must never be chosen.
  Write(*plan, Days("Loop", 0, 9, {"Loop"}));  // untimed: never the latest
  // The tables loaded while the plan was empty are dropped and loaded again so the new events are
  // in them.
  PlanDestroyTables(plan.get());
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  EventEntry e;
  ASSERT_EQ(PlanReadEntry(*plan, PlanLatestEvent(*plan), &e), 1);
  EXPECT_EQ(TextOf(e.name), "Bee");
}

// Random plans against a walk written from the rule alone: names, the
// predecessor lists as generated, and the start and end the load gave each
// event. Short durations of whole days on one start make ties common.
TEST_F(PlanChainTest, RandomPlansAgreeWithAPlainWalk) {
  // A fixed seed makes every round repeatable.
  std::mt19937 random(33);
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const int count = 1 + static_cast<int>(random() % 30);
    std::vector<std::string> names;
    std::map<std::string, std::vector<std::string>> preds;
    std::vector<EventRecordParts> events;
    for (int i = 0; i < count; ++i) {
      char name[8];
      // Names are drawn from E00 to E99; a repeated draw is skipped, so a round can hold fewer
      // than `count` events.
      std::snprintf(name, sizeof name, "E%02d", static_cast<int>(random() % 100));
      if (std::find(names.begin(), names.end(), name) != names.end()) continue;
      std::vector<std::string> p;
      // Predecessors are taken only from names made earlier, so the plans have no cycles and every
      // event gets a start, which the check at the load relies on.
      const int wanted = names.empty() ? 0 : static_cast<int>(random() % 4);
      for (int k = 0; k < wanted; ++k) {
        const std::string& q = names[random() % names.size()];
        if (std::find(p.begin(), p.end(), q) == p.end()) p.push_back(q);
      }
      const int days = 1 + static_cast<int>(random() % 3);
      // Only events without predecessors get a start, on the first or second day; the others take
      // theirs from the load.
      const TimeValue start = kMonday + static_cast<TimeValue>(random() % 2) * 86400;
      // A random line puts events on different lines without changing their ends.
      events.push_back(Days(name, p.empty() ? start : 0, days, p, 1 + static_cast<int>(random() % 20)));
      preds[name] = p;
      names.push_back(name);
    }
    // Shuffled write order, so the result cannot rest on the order of writes.
    std::shuffle(events.begin(), events.end(), random);
    auto plan = NewPlan();
    for (const EventRecordParts& e : events) Write(*plan, e);
    ASSERT_EQ(PlanLoad(plan.get(), true), 1);

    std::map<std::string, std::int64_t> end;
    for (const std::string& n : names) {
      const EventEntry e = EntryOf(*plan, n);
      ASSERT_NE(e.start, 0) << n;
      end[n] = static_cast<std::int64_t>(e.start) + e.duration;
    }
    // The reference walk starts from the first listed predecessor and replaces it only on a
    // strictly later end, so ties go to the first in the list. No cycle check is needed on these
    // acyclic plans.
    auto walk = [&](std::string at) {
      std::vector<std::string> chain{at};
      while (!preds[at].empty()) {
        std::string best = preds[at].front();
        for (const std::string& q : preds[at]) {
          if (end[q] > end[best]) best = q;
        }
        chain.insert(chain.begin(), best);
        at = best;
      }
      return chain;
    };
    for (const std::string& n : names) EXPECT_EQ(ChainOf(*plan, n), walk(n)) << n;

    // Sorting the names gives the order in which PlanLatestEvent is expected to meet equal ends.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    std::string latest = sorted.front();
    for (const std::string& n : sorted) {
      if (end[n] > end[latest]) latest = n;
    }
    EXPECT_EQ(Names(*plan, PlanDrivingChain(*plan, PlanLatestEvent(*plan))), walk(latest));
  }
}

}  // namespace
}  // namespace tavlin
