/*
 * Keeps a table's slots in one zero-filled main block plus, after growth while addresses must
 * hold, extra chunks that follow it in slot order. `main_count_` counts the slots in `main_` and
 * `count_` counts all slots, so `Slot` uses `main_` below `main_count_` and `ChunkSlot` above it.
 * `Consolidate` copies everything back into one block.
 */
#include "containers/slot_block.h"

#include <cstring>

namespace tavlin::containers_internal {

SlotBlock::Bytes SlotBlock::TakeZeroed(std::size_t bytes) {
  // At least one byte, so that a block of no slots still has an address.
  return Bytes(static_cast<std::uint8_t*>(std::calloc(bytes ? bytes : 1, 1)));
}

bool SlotBlock::Allocate(std::size_t slot_size, std::size_t count) {
  // Releasing first means a failed take leaves nothing held, not the old slots.
  Release();
  auto bytes = TakeZeroed(slot_size * count);
  if (!bytes) return false;
  main_ = std::move(bytes);
  main_count_ = count;
  count_ = count;
  slot_size_ = slot_size;
  return true;
}

void SlotBlock::Release() {
  main_.reset();
  chunks_.clear();
  main_count_ = 0;
  count_ = 0;
}

bool SlotBlock::Grow(std::size_t extra, bool keep_addresses) {
  // Reallocation is only done without chunks, because the copy reads `count_` slots from `main_`,
  // which is only all of them when `main_count_` equals `count_`.
  if (!keep_addresses && chunks_.empty()) {
    auto bytes = TakeZeroed(slot_size_ * (count_ + extra));
    if (!bytes) return false;
    std::memcpy(bytes.get(), main_.get(), slot_size_ * count_);
    main_ = std::move(bytes);
    main_count_ = count_ + extra;
    count_ = main_count_;
    return true;
  }
  auto bytes = TakeZeroed(slot_size_ * extra);
  if (!bytes) return false;
  try {
    // The chunk's first slot is the old count: with 10 slots and `extra` 4 it holds slots 10 to
    // 13.
    chunks_.push_back(Chunk{std::move(bytes), count_, extra});
  } catch (const std::bad_alloc&) {
    return false;
  }
  count_ += extra;
  return true;
}

bool SlotBlock::Consolidate() {
  if (chunks_.empty()) return true;
  auto bytes = TakeZeroed(slot_size_ * count_);
  if (!bytes) return false;
  std::memcpy(bytes.get(), main_.get(), slot_size_ * main_count_);
  for (const Chunk& chunk : chunks_) {
    // Each chunk lands at its own slot number's offset, after the `main_count_` slots copied
    // first.
    std::memcpy(bytes.get() + chunk.first * slot_size_, chunk.bytes.get(), slot_size_ * chunk.count);
  }
  main_ = std::move(bytes);
  main_count_ = count_;
  chunks_.clear();
  return true;
}

std::uint8_t* SlotBlock::ChunkSlot(std::size_t n) const {
  for (const Chunk& chunk : chunks_) {
    // Chunks are in ascending slot order, so the first chunk ending past `n` holds it.
    if (n < chunk.first + chunk.count) return chunk.bytes.get() + (n - chunk.first) * slot_size_;
  }
  return nullptr;
}

}  // namespace tavlin::containers_internal
