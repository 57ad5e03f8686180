// A change of several records of a plan's working copy, all or nothing.
//
// Every record written or deleted through a `PlanRecordChange` has its
// image before the change kept (the first time the change touches it) and
// its image after. When a later write of the same change fails, `Rollback`
// writes the before-images back, newest first, and deletes the records
// that did not exist before, so a rename of references or a shift of lines
// that fails half-way leaves the plan as it was. The images are also what
// a step of undo keeps: when the change ends, the images of every record it
// left different are handed to the recorder of its slot, if one is
// attached (plan_history.h), so no writer records anything itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavlin {

// A record write that took: the whole length, or a write-back of the key
// table that failed but stands in memory and reaches the file with the
// next change or the commit.
bool PlanRecordWrote(std::int32_t result, std::size_t length);

struct PlanRecordImage {
  std::array<char, 16> key{};
  std::vector<std::uint8_t> before;  // empty: the record did not exist
  std::vector<std::uint8_t> after;   // empty: the change deleted it
};

// Hears the net images of every `PlanRecordChange` on the slot it names.
class PlanRecorder {
 public:
  virtual ~PlanRecorder() = default;
  // The slot recorded now (a Save reopens the plan on another one).
  virtual int RecorderSlot() const = 0;
  // Only images whose record changed: before differs from after.
  virtual void Recorded(const std::vector<PlanRecordImage>& images) = 0;
};

// A recorder is heard from attach to detach; at most one per slot is meant.
void PlanRecorderAttach(PlanRecorder* recorder);
void PlanRecorderDetach(PlanRecorder* recorder);

class PlanRecordChange {
 public:
  explicit PlanRecordChange(int slot) : slot_(slot) {}
  // Hands the images of the records left different to the slot's recorder.
  ~PlanRecordChange();
  PlanRecordChange(const PlanRecordChange&) = delete;
  PlanRecordChange& operator=(const PlanRecordChange&) = delete;

  // Writes `record` (its key is its first 16 bytes); false when the write
  // did not take.
  bool Write(const std::uint8_t* record, std::size_t length);
  // Deletes record `key`: 1 deleted, 0 there was none, negative the
  // engine's failure.
  int Delete(const char key[16]);
  // Puts every record the change touched back as it was; true when all
  // went back.
  bool Rollback();

  const std::vector<PlanRecordImage>& images() const { return images_; }

 private:
  PlanRecordImage& ImageOf(const char key[16]);
  // Writes `record` whole; false when any of it did not go in.
  bool Put(const std::uint8_t* record, std::size_t length);

  int slot_;
  std::vector<PlanRecordImage> images_;
};

}  // namespace tavlin
