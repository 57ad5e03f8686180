// The memory behind one container table: a run of equal-sized slots numbered
// from 0, zero-filled when taken, that grows at the end.
//
// A table hands out pointers into its slots that must stay valid while the
// table is locked, and it may grow while it is locked. So the block grows in
// two ways:
//   - unlocked, it is reallocated as one larger block (nothing points into it);
//   - locked, the new slots go into a separate chunk and no slot moves.
// `Consolidate` joins the chunks into one block again; the tables call it when
// they are locked anew, so that a walk from the block start (`base`) reaches
// every slot that existed when the lock was taken.
//
// Memory shortage is a return value (false), never an exception.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tavlin::containers_internal {

class SlotBlock {
 public:
  SlotBlock() = default;
  SlotBlock(const SlotBlock&) = delete;
  SlotBlock& operator=(const SlotBlock&) = delete;

  // Takes `count` zero-filled slots of `slot_size` bytes; the old slots, if
  // any, are released. False when there is no memory (nothing is held then).
  bool Allocate(std::size_t slot_size, std::size_t count);
  void Release();

  // Adds `extra` zero-filled slots at the end. With `keep_addresses` no
  // existing slot moves. False when there is no memory; nothing changes then.
  bool Grow(std::size_t extra, bool keep_addresses);

  // Joins all slots into one block. False when there is no memory; the slots
  // stay where they are then.
  bool Consolidate();

  // REQUIRES: n < count().
  std::uint8_t* Slot(std::size_t n) const {
    assert(n < count_);
    if (n < main_count_) return main_.get() + n * slot_size_;
    return ChunkSlot(n);
  }

  std::uint8_t* base() const { return main_.get(); }
  std::size_t count() const { return count_; }
  std::size_t slot_size() const { return slot_size_; }
  bool empty() const { return main_ == nullptr; }

 private:
  // Blocks come from calloc: a large one is fresh memory the system hands
  // out zeroed, so it is not filled again, and pages no slot reaches are
  // never touched.
  struct Free {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
  };
  using Bytes = std::unique_ptr<std::uint8_t[], Free>;
  static Bytes TakeZeroed(std::size_t bytes);

  struct Chunk {
    Bytes bytes;
    std::size_t first;  // number of its first slot
    std::size_t count;
  };

  std::uint8_t* ChunkSlot(std::size_t n) const;

  Bytes main_;
  std::size_t main_count_ = 0;
  std::vector<Chunk> chunks_;
  std::size_t count_ = 0;
  std::size_t slot_size_ = 0;
};

// Little-endian 16-bit words at any byte position of a slot.
inline std::uint16_t LoadWord(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
inline void StoreWord(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace tavlin::containers_internal
