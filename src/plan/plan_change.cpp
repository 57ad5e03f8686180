/*
 * Records before and after images, per 16-byte key, of each record a PlanRecordChange writes or
 * deletes on one slot. It can put them back, and on destruction hands the net changes to the
 * recorders attached for that slot. ImageOf captures the before-image on a key's first touch.
 * Write and Delete update the after-image only once the engine has taken the change. Rollback
 * restores the before-images in reverse order of first touch and resets the after-images.
 * Recorders live in one process-wide list that attach and detach edit.
 */
#include "plan/plan_change.h"

#include <algorithm>
#include <cstring>

#include "recfile/rec_file.h"

namespace tavlin {
namespace {

// The whole record `key`; empty when there is none or it cannot be read.
std::vector<std::uint8_t> ReadWhole(int slot, const char key[16]) {
  // Asks the engine for the record's length first, then reads exactly that many bytes. A short
  // read gives an empty image, the same as no record.
  const std::int32_t length = RecFind(slot, key, kRecEqual, nullptr);
  if (length <= 0) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  const std::int32_t read =
      RecRead(slot, key, bytes.data(), static_cast<std::uint16_t>(length), kRecEqual);
  if (read != length) return {};
  return bytes;
}

std::vector<PlanRecorder*>& Recorders() {
  // A function-local static, so the list exists on first use from any caller.
  static std::vector<PlanRecorder*> recorders;
  return recorders;
}

}  // namespace

void PlanRecorderAttach(PlanRecorder* recorder) {
  // Null is ignored; a recorder attached twice sits in the list twice and hears each change twice.
  if (recorder != nullptr) Recorders().push_back(recorder);
}

void PlanRecorderDetach(PlanRecorder* recorder) {
  // std::erase removes every occurrence of the pointer.
  std::erase(Recorders(), recorder);
}

PlanRecordChange::~PlanRecordChange() {
  if (slot_ <= 0) return;
  std::vector<PlanRecordImage> changed;
  for (PlanRecordImage& image : images_) {
    // A record written and then written back to its old bytes, or rolled back, has equal images
    // and is not reported. The images are moved out, since the change ends here.
    if (image.before != image.after) changed.push_back(std::move(image));
  }
  if (changed.empty()) return;
  // A copy: a recorder may attach or detach another while it hears this.
  const std::vector<PlanRecorder*> recorders = Recorders();
  for (PlanRecorder* recorder : recorders) {
    // A recorder is matched by the slot it reports now, not the one it had when attached.
    if (recorder->RecorderSlot() == slot_) recorder->Recorded(changed);
  }
}

bool PlanRecordWrote(std::int32_t result, std::size_t length) {
  // A write-back failure counts as taken, since the record stands in memory.
  return result == static_cast<std::int32_t>(length) || result == kRecErrorWriteBack;
}

PlanRecordImage& PlanRecordChange::ImageOf(const char key[16]) {
  for (PlanRecordImage& image : images_) {
    // Linear search by key; only the first touch reads the before-image, so it holds the record as
    // it was before this change.
    if (std::memcmp(image.key.data(), key, image.key.size()) == 0) return image;
  }
  PlanRecordImage image;
  std::memcpy(image.key.data(), key, image.key.size());
  image.before = ReadWhole(slot_, key);
  // After starts equal to before, so a key whose write fails is dropped by the destructor as
  // unchanged.
  image.after = image.before;
  images_.push_back(std::move(image));
  return images_.back();
}

bool PlanRecordChange::Put(const std::uint8_t* record, std::size_t length) {
  const std::int32_t written = RecWrite(slot_, record, static_cast<std::uint16_t>(length));
  if (!PlanRecordWrote(written, length)) return false;
  // A failed write-back says nothing of the record's own blocks: a record
  // cut short by a failed block write would pass for written.
  return written != kRecErrorWriteBack ||
         RecFind(slot_, record, kRecEqual, nullptr) == static_cast<std::int32_t>(length);
}

bool PlanRecordChange::Write(const std::uint8_t* record, std::size_t length) {
  // At least the 16 key bytes; at most what the 16-bit length RecWrite takes.
  if (record == nullptr || length < 16 || length > 0xFFFF) return false;
  PlanRecordImage& image = ImageOf(reinterpret_cast<const char*>(record));
  if (!Put(record, length)) return false;
  image.after.assign(record, record + length);
  return true;
}

int PlanRecordChange::Delete(const char key[16]) {
  PlanRecordImage& image = ImageOf(key);
  const int deleted = RecDelete(slot_, key);
  // A write-back failure still counts as a delete and returns 1; 0 and negative results leave the
  // after-image unchanged.
  if (deleted == 1 || deleted == kRecErrorWriteBack) {
    image.after.clear();
    return 1;
  }
  return deleted;
}

bool PlanRecordChange::Rollback() {
  bool all = true;
  // Newest first: reverse order of first touch.
  for (auto it = images_.rbegin(); it != images_.rend(); ++it) {
    if (it->before.empty()) {
      const int deleted = RecDelete(slot_, it->key.data());
      // A result of 0 (already absent) counts as put back.
      all = all && (deleted >= 0 || deleted == kRecErrorWriteBack);
    } else {
      // Put is called before `&& all` is evaluated, so every image is attempted even after one
      // fails.
      all = Put(it->before.data(), it->before.size()) && all;
    }
    // Reset even when a restore failed, so the destructor reports nothing for these keys.
    it->after = it->before;
  }
  return all;
}

}  // namespace tavlin
