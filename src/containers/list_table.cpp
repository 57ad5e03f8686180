/*
 * Keeps up to 32 numbered tables of fixed-size records, each record a slot holding 16-bit prev and
 * next record numbers followed by caller bytes, threaded on numbered doubly linked lists whose
 * heads sit beside the slots. ListTable checks the table number, the list number and the lock,
 * then hands the work to a Table view over the chosen descriptor. That view's helpers take records
 * from the free list (head 0), link and unlink them, and move each list's current record. The free
 * list is refilled only by growth, so within a table's life record numbers rise from 1 and are not
 * reused.
 */
#include "containers/list_table.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "containers/slot_block.h"

namespace tavlin {

namespace {

using containers_internal::LoadWord;
using containers_internal::SlotBlock;
using containers_internal::StoreWord;

// Record slot: prev (2), next (2), then the caller's data.
constexpr std::size_t kSlotPrev = 0;
constexpr std::size_t kSlotNext = 2;
// Caller data starts 4 bytes into the slot, so a slot is recordSize + 4 bytes; Create keeps that
// sum within 0xFFFF.
constexpr std::size_t kSlotHeader = 2 + 2;

// Links are 16-bit words and 0 means none, so usable record numbers are 1 to 65535; Take refuses
// any growth past this.
constexpr std::uint32_t kMaxRecordNumber = 0xFFFF;

// One list's head. Head 0 is the free list: `first` is the next record to
// hand out, `last` the last free record.
struct ListHead {
  std::uint16_t first;
  std::uint16_t last;
  // 0 when the list is empty or navigation ran off an end; insert, append, seek, unlink and the
  // moves set it.
  std::uint16_t current;
};

struct ListTableDescriptor {
  bool inUse = false;  // the record block is held
  // Set by lock and cleared by unlock or destroy; list operations run only while it is set, and
  // Take passes it to growth.
  bool locked = false;
  std::uint16_t recordSize = 0;
  std::uint16_t slotSize = 0;
  // Highest record number whose slot exists; it rises by kListGrowth each time Take finds the free
  // list empty.
  std::uint16_t capacity = 0;
  std::uint16_t listCount = 0;
  SlotBlock records;  // capacity + 1 slots; slot 0 is never used
  std::unique_ptr<ListHead[]> heads;  // listCount + 1 heads
};

// Indexed directly by table number; an entry is free while inUse is false.
std::array<ListTableDescriptor, kListTableCount + 1> g_tables;  // [0] never used

// Holds a reference to the descriptor, so a Table lives only for the call that built it.
class Table {
 public:
  explicit Table(ListTableDescriptor& d) : d_(d) {}

  std::uint16_t Prev(std::uint16_t r) const { return LoadWord(d_.records.Slot(r) + kSlotPrev); }
  std::uint16_t Next(std::uint16_t r) const { return LoadWord(d_.records.Slot(r) + kSlotNext); }
  void SetPrev(std::uint16_t r, std::uint16_t v) { StoreWord(d_.records.Slot(r) + kSlotPrev, v); }
  void SetNext(std::uint16_t r, std::uint16_t v) { StoreWord(d_.records.Slot(r) + kSlotNext, v); }
  // Record 0 maps to result 0, which the operations report as nothing there.
  TableResult Data(std::uint16_t r) const {
    return r == 0 ? 0 : PointerResult(d_.records.Slot(r) + kSlotHeader);
  }
  // Index 0 is the free list; ListTable checks list numbers against listCount before calling this.
  ListHead& Head(int list) { return d_.heads[static_cast<std::size_t>(list)]; }

  // Chains records first..last into the free list, which must be empty.
  void ChainFree(std::uint16_t first, std::uint16_t last) {
    // A 32-bit counter lets last = 65535 end the loop instead of wrapping back to 0.
    for (std::uint32_t r = first; r <= last; ++r) {
      // The end records get 0 links; for example, ChainFree(3, 10) gives record 3 a prev of 0 and
      // record 10 a next of 0.
      SetPrev(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(r == first ? 0 : r - 1));
      SetNext(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(r == last ? 0 : r + 1));
    }
    Head(0).first = first;
    Head(0).last = last;
  }

  // The free list's first record, growing the table when the list is empty;
  // 0 when it cannot grow (nothing changed then).
  std::uint16_t Take() {
    ListHead& free = Head(0);
    if (free.first == 0) {
      // Example: with capacity 2 and no free record, grown = 10, records 3 to 10 are chained free,
      // and record 3 is handed out.
      const std::uint32_t grown = std::uint32_t{d_.capacity} + kListGrowth;
      if (grown > kMaxRecordNumber) return 0;
      // Locked: pointers handed out must survive, so no slot may move.
      if (!d_.records.Grow(kListGrowth, d_.locked)) return 0;
      ChainFree(static_cast<std::uint16_t>(d_.capacity + 1), static_cast<std::uint16_t>(grown));
      d_.capacity = static_cast<std::uint16_t>(grown);
    }
    const std::uint16_t r = free.first;
    free.first = Next(r);
    // Clearing last keeps an emptied free list with both ends 0, which the growth check above
    // relies on.
    if (free.first == 0) {
      free.last = 0;
    } else {
      SetPrev(free.first, 0);
    }
    // The record leaves detached, so the linking helpers start from clean links.
    SetPrev(r, 0);
    SetNext(r, 0);
    return r;
  }

  // A record taken and filled with the caller's data; 0 when none.
  std::uint16_t TakeWith(const void* data) {
    // With a record size of 0 nothing is copied, so null data is accepted then.
    if (data == nullptr && d_.recordSize != 0) return 0;
    const std::uint16_t r = Take();
    if (r != 0 && d_.recordSize != 0) {
      std::memcpy(d_.records.Slot(r) + kSlotHeader, data, d_.recordSize);
    }
    return r;
  }

  void LinkLast(ListHead& h, std::uint16_t r) {
    if (h.first == 0) {
      h.first = r;
    } else {
      SetNext(h.last, r);
      SetPrev(r, h.last);
    }
    SetNext(r, 0);
    h.last = r;
    h.current = r;
  }

  // Without a current record the list counts as positioned past its end, so the record is
  // appended.
  void LinkBeforeCurrent(ListHead& h, std::uint16_t r) {
    const std::uint16_t c = h.current;
    if (h.first == 0 || c == 0) {
      LinkLast(h, r);
      return;
    }
    const std::uint16_t before = Prev(c);
    SetPrev(r, before);
    SetNext(r, c);
    SetPrev(c, r);
    if (before == 0) {
      h.first = r;
    } else {
      SetNext(before, r);
    }
    h.current = r;
  }

  // The caller must have checked that h.current is non-zero; the removed record is not put back on
  // the free list.
  void Unlink(ListHead& h) {
    const std::uint16_t c = h.current;
    const std::uint16_t before = Prev(c);
    const std::uint16_t after = Next(c);
    if (c == h.first) {
      h.first = after;
      if (after != 0) {
        SetPrev(after, 0);
      } else {
        h.last = 0;
      }
      h.current = after;
    } else if (c == h.last) {
      h.last = before;
      SetNext(before, 0);
      h.current = 0;
    } else {
      SetNext(before, after);
      SetPrev(after, before);
      h.current = after;
    }
    SetPrev(c, 0);
    SetNext(c, 0);
  }

  void Seek(ListHead& h, int target) {
    // Bounded by the capacity so that a damaged chain cannot loop for ever.
    std::uint32_t steps = 0;
    // A target not on this list, including 0 or a number past capacity, leaves current as it was.
    for (std::uint16_t r = h.first; r != 0 && steps <= d_.capacity; r = Next(r), ++steps) {
      if (r == target) {
        h.current = r;
        return;
      }
    }
  }

 private:
  ListTableDescriptor& d_;
};

TableResult Create(int lists, int capacity, int record_size) {
  if (lists < 0 || lists > 0xFFFF || capacity < 0 || capacity > static_cast<int>(kMaxRecordNumber) ||
      record_size < 0 || record_size > 0xFFFF - static_cast<int>(kSlotHeader)) {
    return -1;
  }
  int number = 1;
  while (number <= kListTableCount && g_tables[static_cast<std::size_t>(number)].inUse) ++number;
  if (number > kListTableCount) return -1;

  ListTableDescriptor& d = g_tables[static_cast<std::size_t>(number)];
  const auto slot_size = static_cast<std::size_t>(record_size) + kSlotHeader;
  // capacity + 1 slots because record numbers start at 1; on failure nothing is marked in use.
  if (!d.records.Allocate(slot_size, static_cast<std::size_t>(capacity) + 1)) return -1;
  // Value-initialised, so every head, the free head included, starts with first, last and current
  // at 0.
  d.heads.reset(new (std::nothrow) ListHead[static_cast<std::size_t>(lists) + 1]());
  if (!d.heads) {
    d.records.Release();
    return -1;
  }
  d.inUse = true;
  d.locked = false;
  d.recordSize = static_cast<std::uint16_t>(record_size);
  d.slotSize = static_cast<std::uint16_t>(slot_size);
  d.capacity = static_cast<std::uint16_t>(capacity);
  d.listCount = static_cast<std::uint16_t>(lists);
  // With capacity 0 the free list stays empty, and the first Take grows the table.
  if (capacity > 0) Table(d).ChainFree(1, d.capacity);
  return number;
}

}  // namespace

TableResult ListTable(int op, int table, int list, int a, int b, const void* data) {
  // Create is handled before any table check because it takes no table number.
  if (op == kListCreate) return Create(list, a, b);
  if (table < 1 || table > kListTableCount) return -1;
  ListTableDescriptor& d = g_tables[static_cast<std::size_t>(table)];
  if (!d.inUse) return -1;

  switch (op) {
    case kListDestroy:
      d.records.Release();
      d.heads.reset();
      d.inUse = false;
      d.locked = false;
      return 1;
    case kListLock:
      // Joining the slots of growths made under the last lock keeps lookups
      // on the fast path; nothing points into the table while it is unlocked.
      if (!d.locked && !d.records.Consolidate()) return -1;
      d.locked = true;
      return 1;
    case kListUnlock:
      d.locked = false;
      return 1;
    default:
      break;
  }
  // Codes outside 3 to 12 are refused before the list number is checked.
  if (op < kListUnlink || op > kListSeek) return -1;
  if (list < 1 || list > d.listCount) return -1;
  // Unlocked, current, first and last answer 0 and everything else -1, and the heads are left
  // alone.
  if (!d.locked) return (op == kListCurrent || op == kListFirst || op == kListLast) ? 0 : -1;

  Table t(d);
  ListHead& h = t.Head(list);
  switch (op) {
    case kListUnlink:
      if (h.current == 0) return -1;
      t.Unlink(h);
      return 1;
    case kListCurrent:
      return t.Data(h.current);
    case kListFirst:
      h.current = h.first;
      return t.Data(h.current);
    case kListLast:
      h.current = h.last;
      return t.Data(h.current);
    case kListNext:
      if (h.current == 0) return -1;
      // Stepping off either end sets current to 0 and returns 0.
      h.current = t.Next(h.current);
      return t.Data(h.current);
    case kListPrev:
      if (h.current == 0) return -1;
      h.current = t.Prev(h.current);
      return t.Data(h.current);
    case kListInsert: {
      const std::uint16_t r = t.TakeWith(data);
      if (r != 0) t.LinkBeforeCurrent(h, r);
      // The answer is -1 whether or not a record was added.
      return -1;
    }
    case kListAppend: {
      const std::uint16_t r = t.TakeWith(data);
      if (r == 0) return -1;
      t.LinkLast(h, r);
      return r;
    }
    case kListIndex:
      // This is the record number itself, not a data pointer.
      return h.current;
    case kListSeek:
      t.Seek(h, b);
      return -1;
    default:
      return -1;
  }
}

bool ListTableLocked(int table) {
  if (table < 1 || table > kListTableCount) return false;
  const ListTableDescriptor& d = g_tables[static_cast<std::size_t>(table)];
  return d.inUse && d.locked;
}

}  // namespace tavlin
