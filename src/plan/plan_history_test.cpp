/*
 * Exercises PlanHistory against the plan's real edit routines. Each test builds a six-event plan
 * with Plan(), attaches a history, takes snapshots of every record with AllRecords, and compares
 * them after edits, undos and redos. Cases cover each kind of edit, a random sequence, the rules
 * for what makes one step, the step limit, writes failed through FaultGuard, and Save and Save As
 * between a step and its undo.
 */
#include "plan/plan_history.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "os/files.h"
#include "os/message_box.h"
#include "plan/plan_change.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_test_support.h"

namespace tavlin {
namespace {

// The selection of the window the tests stand in for.
PlanSelection& Sel() {
  // A function-local static shared by every test; Select overwrites its line and name before each
  // use.
  static PlanSelection selection;
  return selection;
}

using namespace plantest;

const TimeValue kMonday = At(2026, 3, 2);

using Records = std::map<std::string, std::vector<std::uint8_t>>;

// Duplicate's event dialog ends with OK; everything else of a window is
// not needed here.
class OkView : public PlanView {
 public:
  // Returning true stands for the dialog ending with OK.
  bool EditEvent(PlanState&) override { return true; }
};

struct FaultGuard {
  // Installs the file faults for the guard's lifetime; the destructor installs empty faults so
  // later code writes normally.
  explicit FaultGuard(platform::FileFaults faults) {
    platform::SetFileFaultsForTest(std::move(faults));
  }
  ~FaultGuard() { platform::SetFileFaultsForTest({}); }
};

class PlanHistoryTest : public PlanFixture {
 protected:
  // Events built by EventOn are assigned to Worker, so the resource is added first.
  void SetUp() override {
    PlanFixture::SetUp();
    AddResource("Worker");
  }

  // A one-hour event at 08:00 on kMonday, placed on `line`, after the events named in `preds`.
  static EventRecordParts EventOn(const std::string& name, int line,
                                  std::vector<std::string> preds = {}) {
    EventRecordParts parts =
        WorkEvent(name, kMonday + 8 * kHour, kHour, {{"Worker", "Open"}}, std::move(preds));
    parts.fixed.line = static_cast<std::uint16_t>(line);
    return parts;
  }

  // A loaded plan with a history: A on 2, B after A on 3, C, D, E on 4,
  // F after A and B on 6.
  std::unique_ptr<PlanState> Plan() {
    auto plan = NewPlan();
    for (const EventRecordParts& e :
         {EventOn("A", 2), EventOn("B", 3, {"A"}), EventOn("C", 4), EventOn("D", 4),
          EventOn("E", 4), EventOn("F", 6, {"A", "B"})}) {
      Write(*plan, e);
    }
    EXPECT_EQ(PlanLoad(plan.get(), true), 1);
    return plan;
  }

  // The plan argument is unused; only the shared selection changes.
  static void Select(PlanState&, int line, const std::string& name = "") {
    Sel().line = static_cast<std::uint16_t>(line);
    SetText(Sel().name, name);
  }

  // Writes event `name` with its line changed, as one change.
  static bool MoveEvent(PlanState& plan, const std::string& name, int line) {
    char key[16];
    SetText(key, name);
    std::vector<std::uint8_t> bytes(4096);
    // Reads up to 4096 bytes of the record with exactly this key; zero or less means no record was
    // read.
    const std::int32_t n = RecRead(plan.slot, key, bytes.data(), 4096, kRecEqual);
    if (n <= 0) return false;
    bytes.resize(static_cast<std::size_t>(n));
    EventRecord fixed;
    // Only the fixed part is replaced, with its line changed; the bytes after it are written back
    // unchanged.
    std::memcpy(&fixed, bytes.data(), sizeof fixed);
    fixed.line = static_cast<std::uint16_t>(line);
    std::memcpy(bytes.data(), &fixed, sizeof fixed);
    PlanRecordChange change(plan.slot);
    return change.Write(bytes.data(), bytes.size());
  }

  // Builds a whole record from EventOn and writes it as one change.
  static bool AddEvent(PlanState& plan, const std::string& name, int line) {
    const std::vector<std::uint8_t> bytes = EventRecordBuild(EventOn(name, line));
    PlanRecordChange change(plan.slot);
    return change.Write(bytes.data(), bytes.size());
  }
};

// --- Each kind of change, done, undone and redone ----------------------------

TEST_F(PlanHistoryTest, UndoGivesTheRecordsBeforeAndRedoTheRecordsAfter) {
  struct Case {
    const char* what;
    std::function<int(PlanState*)> run;
  } const cases[] = {
      {"delete event",
       [](PlanState* plan) {
         OkView view;
         char name[16];
         SetText(name, "F");
         return PlanDeleteEvent(view, plan, name);
       }},
      {"shift lines", [](PlanState* plan) { return PlanShiftLines(plan, 3, 6, 2); }},
      {"insert line",
       [](PlanState* plan) {
         OkView view;
         Select(*plan, 3);
         return PlanInsertLine(view, plan, &Sel());
       }},
      {"clear line",
       [](PlanState* plan) {
         OkView view;
         Select(*plan, 4);
         return PlanClearLine(view, plan, &Sel());
       }},
      {"delete line",
       [](PlanState* plan) {
         OkView view;
         Select(*plan, 4);
         return PlanDeleteLine(view, plan, &Sel());
       }},
      {"rename references",
       [](PlanState* plan) {
         char from[16], to[16];
         SetText(from, "A");
         SetText(to, "Renamed");
         return PlanRenameReferences(plan, from, to);
       }},
      {"duplicate",
       [](PlanState* plan) {
         OkView view;
         Select(*plan, 0, "C");
         return PlanDuplicate(view, plan, &Sel());
       }},
      {"event written", [](PlanState* plan) { return MoveEvent(*plan, "C", 9) ? 1 : 0; }},
  };
  // A fresh plan and history for each case, so no steps carry over between cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto plan = Plan();
    PlanHistory history(plan.get());
    const Records before = AllRecords(plan->slot);
    {
      PlanUndoStep step(*plan, c.what);
      EXPECT_GE(c.run(plan.get()), 1);  // Clear Line counts the events it deleted
    }
    const Records after = AllRecords(plan->slot);
    // An edit that changed nothing would leave no step, and the checks below would not hold.
    ASSERT_NE(after, before);
    ASSERT_EQ(history.UndoCount(), 1u);
    EXPECT_EQ(history.UndoName(), c.what);

    // Cleared so the check after Undo shows that the undo itself set it.
    plan->modified = false;
    EXPECT_EQ(history.Undo(), 1);
    EXPECT_EQ(AllRecords(plan->slot), before);
    EXPECT_TRUE(plan->modified);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.RedoName(), c.what);
    EXPECT_EQ(history.Redo(), 1);
    EXPECT_EQ(AllRecords(plan->slot), after);
    EXPECT_EQ(history.Undo(), 1);
    EXPECT_EQ(AllRecords(plan->slot), before);
  }
}

TEST_F(PlanHistoryTest, FiftyRandomEditsUndoneToTheStartAndRedoneToTheEnd) {
  auto plan = Plan();
  PlanHistory history(plan.get());
  platform::ScriptedMessageBoxes boxes;  // refusals of deletes and inserts
  const Records original = AllRecords(plan->slot);
  // A fixed seed, so the same 50 edits run each time.
  std::mt19937 random(20260302);
  const char* const names[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
  int edits = 0;
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(PlanLoad(plan.get(), false), 1);
    OkView view;
    const std::string name = names[random() % 8];
    char key[16];
    SetText(key, name);
    const Records was = AllRecords(plan->slot);
    // Some edits are made outside a step: they are steps without a name.
    std::optional<PlanUndoStep> step;
    // Three draws in four open a named step; the rest are recorded as unnamed steps.
    if (random() % 4 != 0) step.emplace(*plan, "edit " + std::to_string(i));
    switch (random() % 6) {
      case 0: PlanDeleteEvent(view, plan.get(), key); break;
      case 1: {
        const int first = static_cast<int>(random() % 10) + 1;
        PlanShiftLines(plan.get(), first, first + 5, random() % 2 ? 1 : -1);
        break;
      }
      case 2:
        Select(*plan, static_cast<int>(random() % 8) + 1);
        PlanInsertLine(view, plan.get(), &Sel());
        break;
      case 3:
        Select(*plan, static_cast<int>(random() % 8) + 1);
        PlanDeleteLine(view, plan.get(), &Sel());
        break;
      case 4: MoveEvent(*plan, name, static_cast<int>(random() % 20) + 1); break;
      default: AddEvent(*plan, name + std::to_string(i), static_cast<int>(random() % 20) + 1); break;
    }
    // Ends the step, if any, so it is pushed before the records are compared.
    step.reset();
    if (AllRecords(plan->slot) != was) ++edits;
  }
  const Records last = AllRecords(plan->slot);
  EXPECT_GT(edits, 30);
  // Each edit that changed records is exactly one step and one that changed nothing is none; 50
  // edits stay under kMinSteps, so none are dropped.
  EXPECT_EQ(history.UndoCount(), static_cast<std::size_t>(edits));

  while (history.CanUndo()) ASSERT_EQ(history.Undo(), 1);
  EXPECT_EQ(AllRecords(plan->slot), original);
  while (history.CanRedo()) ASSERT_EQ(history.Redo(), 1);
  EXPECT_EQ(AllRecords(plan->slot), last);
}

// --- What makes a step -------------------------------------------------------

TEST_F(PlanHistoryTest, AStepIsOneUserActionHoweverManyChangesItHolds) {
  auto plan = Plan();
  PlanHistory history(plan.get());
  const Records start = AllRecords(plan->slot);

  {  // Nothing written: no step.
    PlanUndoStep step(*plan, "Nothing");
  }
  EXPECT_FALSE(history.CanUndo());

  {  // Several changes, a nested step and a record written twice: one step.
    // Holds C written twice, a nested step and a new record; all of it becomes one step named
    // Outer.
    PlanUndoStep step(*plan, "Outer");
    ASSERT_TRUE(MoveEvent(*plan, "C", 10));
    {
      PlanUndoStep inner(*plan, "Inner");
      ASSERT_TRUE(MoveEvent(*plan, "C", 11));
      ASSERT_TRUE(AddEvent(*plan, "New", 12));
    }
  }
  EXPECT_EQ(history.UndoCount(), 1u);
  EXPECT_EQ(history.UndoName(), "Outer");

  {  // A record made and deleted again in one step leaves no step.
    PlanUndoStep step(*plan, "Made and gone");
    ASSERT_TRUE(AddEvent(*plan, "Brief", 20));
    PlanRecordChange change(plan->slot);
    char key[16];
    SetText(key, "Brief");
    // Brief has no before-image and, after this delete, no after-image, so the step is empty and
    // never pushed.
    EXPECT_EQ(change.Delete(key), 1);
  }
  EXPECT_EQ(history.UndoCount(), 1u);

  // A change that rolled back is no step either.
  {
    PlanRecordChange change(plan->slot);
    const std::vector<std::uint8_t> bytes = EventRecordBuild(EventOn("Gone", 1));
    ASSERT_TRUE(change.Write(bytes.data(), bytes.size()));
    // The rolled-back change adds no step, as the unchanged count shows.
    ASSERT_TRUE(change.Rollback());
  }
  EXPECT_EQ(history.UndoCount(), 1u);

  // Outside a step: a step without a name.
  ASSERT_TRUE(MoveEvent(*plan, "D", 30));
  EXPECT_EQ(history.UndoCount(), 2u);
  EXPECT_EQ(history.UndoName(), "");

  // An undo, then a new step: the redo is gone.
  EXPECT_EQ(history.Undo(), 1);
  EXPECT_TRUE(history.CanRedo());
  // Outside any step this write is a step of its own, and pushing it clears the redo deque.
  ASSERT_TRUE(MoveEvent(*plan, "E", 31));
  EXPECT_FALSE(history.CanRedo());
  while (history.CanUndo()) ASSERT_EQ(history.Undo(), 1);
  // Undoing every step, the unnamed one included, returns the plan to its start.
  EXPECT_EQ(AllRecords(plan->slot), start);
}

TEST_F(PlanHistoryTest, TheOldestStepsGoPastTheLimit) {
  auto plan = Plan();
  PlanHistory history(plan.get());
  for (std::size_t i = 0; i < PlanHistory::kMaxSteps + 5; ++i) {
    // Each call is a step of its own; consecutive lines differ, so no write leaves C unchanged and
    // no step is dropped as empty.
    ASSERT_TRUE(MoveEvent(*plan, "C", static_cast<int>(i % 200) + 10));
  }
  // 1005 steps were pushed; the five oldest were dropped.
  EXPECT_EQ(history.UndoCount(), PlanHistory::kMaxSteps);
}

// --- Failures, Save and Save As ----------------------------------------------

TEST_F(PlanHistoryTest, AFailedWriteDuringUndoOrRedoLeavesThePlanAndTheHistory) {
  // The n-th write of the undo (then of the redo) fails, for every n until
  // one gets through: the plan stays as it was before that undo or redo.
  for (const bool redo : {false, true}) {
    bool got_through = false;
    int failed = 0;
    // Each pass builds a new plan and fails only the n-th write of the replay; n grows until the
    // replay finishes before reaching it.
    for (int n = 1; !got_through && n < 200; ++n) {
      SCOPED_TRACE(std::string(redo ? "redo" : "undo") + ", write " + std::to_string(n));
      auto plan = Plan();
      PlanHistory history(plan.get());
      const Records before = AllRecords(plan->slot);
      {
        PlanUndoStep step(*plan, "Delete Line");
        OkView view;
        Select(*plan, 4);
        ASSERT_EQ(PlanDeleteLine(view, plan.get(), &Sel()), 1);
      }
      const Records after = AllRecords(plan->slot);
      if (redo) {
        ASSERT_EQ(history.Undo(), 1);
      }
      const Records standing = redo ? before : after;
      int writes = 0;
      int result = 0;
      {
        // The hook counts every call, returns -1 on the n-th and std::nullopt on the others.
        FaultGuard faults({[&](std::int64_t, std::int64_t) -> std::optional<std::int64_t> {
                             if (++writes == n) return -1;
                             return std::nullopt;
                           },
                           nullptr});
        result = redo ? history.Redo() : history.Undo();
      }
      // Fewer than n calls means the n-th never came, so this replay ran with no fault and the
      // loop ends.
      got_through = writes < n;
      if (result == kPlanOpFileError) {
        ++failed;
        EXPECT_EQ(AllRecords(plan->slot), standing);
        // A failed replay leaves the step in the deque it came from.
        EXPECT_EQ(history.CanUndo(), !redo);
        EXPECT_EQ(history.CanRedo(), redo);
        // The history is still usable.
        EXPECT_EQ(redo ? history.Redo() : history.Undo(), 1);
      } else {
        EXPECT_EQ(result, 1);
      }
      // Whether the first try failed or not, the plan ends as the undo or redo makes it.
      EXPECT_EQ(AllRecords(plan->slot), redo ? after : before);
    }
    EXPECT_TRUE(got_through);
    // At least one n hit a write and failed, so the failure path was exercised.
    EXPECT_GT(failed, 0);
  }
}

TEST_F(PlanHistoryTest, AnUndoThatCannotBePutBackEitherSaysSoAndKeepsItsStep) {
  auto plan = Plan();
  PlanHistory history(plan.get());
  const Records before = AllRecords(plan->slot);
  {
    PlanUndoStep step(*plan, "Delete Line");
    OkView view;
    Select(*plan, 4);
    ASSERT_EQ(PlanDeleteLine(view, plan.get(), &Sel()), 1);
  }
  {
    // Every write fails, the rollback's included, so the undo cannot put the records back.
    FaultGuard faults({[](std::int64_t, std::int64_t) { return std::optional<std::int64_t>(-1); },
                       nullptr});
    EXPECT_EQ(history.Undo(), kPlanUndoNotRestored);
  }
  // The step stays; once the guard is gone the same undo succeeds.
  EXPECT_TRUE(history.CanUndo());
  EXPECT_EQ(history.Undo(), 1);
  EXPECT_EQ(AllRecords(plan->slot), before);
}

TEST_F(PlanHistoryTest, SaveKeepsTheHistoryAndUndoAfterItModifiesThePlan) {
  auto plan = Plan();
  PlanHistory history(plan.get());
  OkView view;
  // Saved first, so the plan has a name before the two steps are made.
  ASSERT_EQ(PlanSaveAs(view, plan.get(), "Kept"), 1);
  const Records before = AllRecords(plan->slot);
  {
    PlanUndoStep step(*plan, "Move of C");
    ASSERT_TRUE(MoveEvent(*plan, "C", 40));
  }
  // The header of a plan information step, written before a Save As.
  PlanHeader header = plan->header;
  SetText(header.description, "Described");
  {
    PlanUndoStep step(*plan, "Plan Information");
    PlanRecordChange change(plan->slot);
    ASSERT_TRUE(change.Write(reinterpret_cast<const std::uint8_t*>(&header),
                             PlanHeaderLength(header)));
  }
  // The in-memory header follows what was written, as the window would keep it.
  plan->header = header;
  ASSERT_EQ(PlanSave(plan.get()), 1);
  EXPECT_FALSE(plan->modified);
  // Saving leaves both steps in the history.
  EXPECT_EQ(history.UndoCount(), 2u);

  // Saved under another name: undoing the header step keeps the new name.
  ASSERT_EQ(PlanSaveAs(view, plan.get(), "Renamed"), 1);
  // Undoes the header step: the description goes back while the name stays the one from the second
  // Save As.
  EXPECT_EQ(history.Undo(), 1);
  EXPECT_TRUE(plan->modified);
  PlanHeader stored{};
  ASSERT_GT(RecRead(plan->slot, kPlanHeaderKey, &stored, sizeof stored, kRecEqual), 0);
  EXPECT_EQ(TextOf(stored.description), "");
  EXPECT_EQ(TextOf(stored.planName), "Renamed");
  EXPECT_EQ(TextOf(plan->header.planName), "Renamed");
  EXPECT_EQ(TextOf(plan->header.description), "");
  // Undoes the move of C.
  EXPECT_EQ(history.Undo(), 1);
  Records expected = before;
  // All records match the snapshot except the header, which now carries the new name; the key is
  // the 16 bytes of kPlanHeaderKey.
  expected[std::string(kPlanHeaderKey, 16)] = AllRecords(plan->slot)[std::string(kPlanHeaderKey, 16)];
  EXPECT_EQ(AllRecords(plan->slot), expected);
}

// No history is attached here; the change is tested alone.
TEST_F(PlanHistoryTest, ARecordWhoseBlocksAndWriteBackFailIsNotWritten) {
  // Every write fails: the record's blocks do not go in, and neither does
  // the key table; the engine then answers with the write-back's failure.
  auto plan = Plan();
  const std::vector<std::uint8_t> bytes = EventRecordBuild(EventOn("C", 50));
  PlanRecordChange change(plan->slot);
  {
    FaultGuard faults({[](std::int64_t, std::int64_t) { return std::optional<std::int64_t>(-1); },
                       nullptr});
    // With every write failing, the record is not written and Write reports false.
    EXPECT_FALSE(change.Write(bytes.data(), bytes.size()));
  }
  // Rollback still succeeds after the failed write.
  EXPECT_TRUE(change.Rollback());
}

}  // namespace
}  // namespace tavlin
