// The undo history of one open plan: the steps a user took, each with the
// images of every record it wrote or deleted, before and after.
//
// Recording needs no code at the writers. A `PlanHistory` attached to a
// `PlanState` hears every `PlanRecordChange` on the plan's slot when the
// change ends (plan_change.h). The window opens a named step around each
// user action:
//
//   PlanUndoStep step(plan, "Move of 0012");
//   ... any number of changes, in any routine ...
//
// and everything written inside is one step; a record written twice keeps
// its first before-image and its last after-image, and a step that left
// every record as it was is no step. A change heard with no step open is a
// step of its own without a name, so nothing written escapes the history.
//
// INVARIANTS
//   1. The newest undo step's after-images are what the working copy holds
//      for its records; undoing writes its before-images back (a record
//      without one is deleted), redoing writes the after-images again.
//   2. An undo or redo is itself all or nothing: it writes through one
//      `PlanRecordChange`, which rolls back when a write fails; the step
//      then stays where it was.
//   3. A new step ends every redo.
//   4. The plan header keeps the plan's present name whatever step is
//      undone: a Save As between the step and its undo renamed the plan.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/plan_change.h"
#include "plan/plan_state.h"

namespace tavlin {

// An undo or redo failed and the plan could not be put back as it was.
constexpr int kPlanUndoNotRestored = -5;

struct PlanHistoryStep {
  std::string name;  // "Move of 0012"; empty for a change made outside a step
  std::vector<PlanRecordImage> images;
  std::size_t Bytes() const;
};

class PlanHistory : public PlanRecorder {
 public:
  // The history keeps at least this many steps, and drops the oldest past
  // kMaxSteps or, beyond the first kMinSteps, past kByteBudget of images.
  static constexpr std::size_t kMinSteps = 100;
  static constexpr std::size_t kMaxSteps = 1000;
  static constexpr std::size_t kByteBudget = std::size_t{64} << 20;

  // Attaches to `state` (its `history`) and its slot, until destroyed.
  explicit PlanHistory(PlanState* state);
  ~PlanHistory() override;
  PlanHistory(const PlanHistory&) = delete;
  PlanHistory& operator=(const PlanHistory&) = delete;

  // PlanRecorder
  int RecorderSlot() const override;
  void Recorded(const std::vector<PlanRecordImage>& images) override;

  // A step around a user action; nested steps belong to the outermost.
  void Begin(std::string_view name);
  void End();
  // Names the open step anew (an event renamed inside it is named as it is
  // now); nothing when no step is open.
  void Rename(std::string_view name);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The names of the steps an undo / redo would take back / do again.
  std::string UndoName() const;
  std::string RedoName() const;
  std::size_t UndoCount() const { return undo_.size(); }
  std::size_t RedoCount() const { return redo_.size(); }

  // Undo / Redo of one step: 1 done (the plan is modified; the owner
  // reloads), 0 nothing to do, kPlanOpFileError when a write failed (the
  // plan and the history are as they were), kPlanUndoNotRestored when a
  // write failed and so did putting the records back (the step stays).
  int Undo();
  int Redo();

 private:
  void Push(PlanHistoryStep step);
  int Apply(bool undo);

  PlanState* state_;
  std::deque<PlanHistoryStep> undo_, redo_;
  std::optional<PlanHistoryStep> open_;
  int depth_ = 0;
  bool replaying_ = false;
  std::size_t bytes_ = 0;  // of undo_ and redo_
};

// Holds a named step open for a scope (see above); does nothing for a plan
// without a history.
class PlanUndoStep {
 public:
  PlanUndoStep(PlanState& state, std::string_view name);
  ~PlanUndoStep();
  void Rename(std::string_view name) {
    if (history_ != nullptr) history_->Rename(name);
  }
  PlanUndoStep(const PlanUndoStep&) = delete;
  PlanUndoStep& operator=(const PlanUndoStep&) = delete;

 private:
  PlanHistory* history_;
};

}  // namespace tavlin
