/*
 * Recorded takes the images of each finished change and either merges them into the open step or,
 * with no step open, makes them a step of their own. Push appends steps to the undo deque, empties
 * the redo deque, and drops the oldest steps against the count and byte limits. Apply replays the
 * newest step of one deque through a single PlanRecordChange and moves it to the other deque only
 * when every write succeeds. Begin and End count nesting in depth_, so only the outermost pair
 * opens and closes open_. bytes_ sums Bytes() over every step held in either deque.
 */
#include "plan/plan_history.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "plan/plan_file_ops.h"
#include "plan/plan_records.h"

namespace tavlin {
namespace {

// Merges `image` into `images`: a record met again keeps its first
// before-image and takes the newer after-image.
void Merge(std::vector<PlanRecordImage>* images, const PlanRecordImage& image) {
  // A linear search by key, so each merge costs one pass over the step's images; the kept
  // before-image stays because it is the record as it stood before the step began.
  for (PlanRecordImage& kept : *images) {
    if (kept.key == image.key) {
      kept.after = image.after;
      return;
    }
  }
  images->push_back(image);
}

// A record added and deleted again in one step has an empty before and an empty after, so it is
// dropped here, and a step left with no images is never pushed.
void DropUnchanged(std::vector<PlanRecordImage>* images) {
  std::erase_if(*images, [](const PlanRecordImage& i) { return i.before == i.after; });
}

// Clears the flag however the replay ends.
struct Replaying {
  // While the flag is set, Recorded ignores every change, so Apply's own writes neither become a
  // new step nor clear the redo deque.
  explicit Replaying(bool* flag) : flag_(flag) { *flag_ = true; }
  ~Replaying() { *flag_ = false; }
  bool* flag_;
};

// Compares all bytes of the image's key with kPlanHeaderKey.
bool IsHeader(const PlanRecordImage& image) {
  return std::memcmp(image.key.data(), kPlanHeaderKey, image.key.size()) == 0;
}

// A replay that failed half-way: its records go back as they were.
int Failed(PlanRecordChange* change) {
  // A successful rollback means the records stand as before the replay (kPlanOpFileError); a
  // failed one returns kPlanUndoNotRestored. Apply returns right after, so the step never moves.
  return change->Rollback() ? kPlanOpFileError : kPlanUndoNotRestored;
}

}  // namespace

// Counts the name, each image struct and both image buffers; Push adds and later subtracts this
// same value, so a step's images must not change while it is held.
std::size_t PlanHistoryStep::Bytes() const {
  std::size_t bytes = name.size();
  for (const PlanRecordImage& i : images) bytes += sizeof i + i.before.size() + i.after.size();
  return bytes;
}

PlanHistory::PlanHistory(PlanState* state) : state_(state) {
  state_->history = this;
  PlanRecorderAttach(this);
}

// Clears state_->history only while it still points here, so a newer history attached to the same
// state keeps its link.
PlanHistory::~PlanHistory() {
  PlanRecorderDetach(this);
  if (state_->history == this) state_->history = nullptr;
}

int PlanHistory::RecorderSlot() const { return state_->slot; }

// Images merged into an open step are not yet filtered; DropUnchanged runs once, in End.
void PlanHistory::Recorded(const std::vector<PlanRecordImage>& images) {
  if (replaying_) return;
  if (open_) {
    for (const PlanRecordImage& image : images) Merge(&open_->images, image);
    return;
  }
  PlanHistoryStep step;
  step.images = images;
  DropUnchanged(&step.images);
  if (!step.images.empty()) Push(std::move(step));
}

void PlanHistory::Begin(std::string_view name) {
  // Post-increment: only the step from 0 to 1 opens a step; inner Begins keep the outer name.
  if (depth_++ > 0) return;
  open_.emplace();
  open_->name = std::string(name);
}

void PlanHistory::End() {
  // An End with no Begin does nothing; inner Ends only count down, and the step closes when depth_
  // reaches 0.
  if (depth_ == 0 || --depth_ > 0) return;
  PlanHistoryStep step = std::move(*open_);
  open_.reset();
  DropUnchanged(&step.images);
  if (!step.images.empty()) Push(std::move(step));
}

void PlanHistory::Rename(std::string_view name) {
  if (open_) open_->name = std::string(name);
}

// Subtracting the redo steps' bytes before clearing keeps bytes_ equal to the sum over both
// deques.
void PlanHistory::Push(PlanHistoryStep step) {
  for (const PlanHistoryStep& gone : redo_) bytes_ -= gone.Bytes();
  redo_.clear();
  bytes_ += step.Bytes();
  undo_.push_back(std::move(step));
  // With 1005 steps pushed, the front is dropped until 1000 remain; from 101 steps on, steps are
  // also dropped while bytes_ exceeds kByteBudget.
  while (undo_.size() > kMaxSteps || (undo_.size() > kMinSteps && bytes_ > kByteBudget)) {
    bytes_ -= undo_.front().Bytes();
    undo_.pop_front();
  }
}

std::string PlanHistory::UndoName() const { return undo_.empty() ? "" : undo_.back().name; }
std::string PlanHistory::RedoName() const { return redo_.empty() ? "" : redo_.back().name; }

int PlanHistory::Undo() { return Apply(true); }
int PlanHistory::Redo() { return Apply(false); }

int PlanHistory::Apply(bool undo) {
  std::deque<PlanHistoryStep>& from = undo ? undo_ : redo_;
  std::deque<PlanHistoryStep>& to = undo ? redo_ : undo_;
  // Returns 0 when the chosen deque is empty or the state has no slot open.
  if (from.empty() || state_->slot <= 0) return 0;
  PlanHistoryStep& step = from.back();
  const std::size_t count = step.images.size();
  Replaying replaying(&replaying_);
  // Every write and delete of the replay goes through this one change, so a failure can roll all
  // of them back.
  PlanRecordChange change(state_->slot);
  PlanHeader header{};
  bool headerWritten = false;
  for (std::size_t n = 0; n < count; ++n) {
    // Undo puts the records back newest first; redo writes them in order.
    const PlanRecordImage& image = step.images[undo ? count - 1 - n : n];
    // A copy, because a header image is patched before it is written.
    std::vector<std::uint8_t> bytes = undo ? image.before : image.after;
    // An empty image means the record did not exist on that side of the step, so it is deleted.
    if (bytes.empty()) {
      if (change.Delete(image.key.data()) < 0) return Failed(&change);
      continue;
    }
    // The header image takes the plan's present name; the patched header is kept to copy into the
    // state only after every write has succeeded.
    if (IsHeader(image) && bytes.size() >= kPlanHeaderFixedSize) {
      std::memcpy(bytes.data() + offsetof(PlanHeader, planName), state_->header.planName,
                  sizeof state_->header.planName);
      std::memcpy(&header, bytes.data(), std::min(bytes.size(), sizeof header));
      headerWritten = true;
    }
    if (!change.Write(bytes.data(), bytes.size())) return Failed(&change);
  }
  if (headerWritten) std::memcpy(&state_->header, &header, sizeof header);
  state_->modified = true;
  // step refers to from.back(), so it is moved into the other deque before that element is popped.
  to.push_back(std::move(step));
  from.pop_back();
  return 1;
}

// The history is taken once, at construction; a state without one makes this object do nothing.
PlanUndoStep::PlanUndoStep(PlanState& state, std::string_view name) : history_(state.history) {
  if (history_ != nullptr) history_->Begin(name);
}

PlanUndoStep::~PlanUndoStep() {
  if (history_ != nullptr) history_->End();
}

}  // namespace tavlin
