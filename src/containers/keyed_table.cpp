#include "containers/keyed_table.h"

#include <array>
#include <bit>
#include <cstring>
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "containers/slot_block.h"
#include "messages/log.h"

namespace tavlin {

namespace {

using containers_internal::LoadWord;
using containers_internal::SlotBlock;
using containers_internal::StoreWord;

constexpr std::uint32_t kMaxEntryNumber = 0xFFFE;  // 0xFFFF is the free mark
constexpr std::uint32_t kMaxEntrySize = 0x8000;    // a power of two in 16 bits
constexpr int kMaxDataSize = static_cast<int>(kMaxEntrySize - kKeyedDataOffset);

struct KeyedState {
  KeyedTableDescriptor d{};
  SlotBlock block;  // capacity + 1 entries; entry 0 is the anchor
  bool locked = false;
  bool deferring = false;               // inserts wait to be linked (KeyedTableDefer)
  std::vector<std::uint16_t> deferred;  // entries inserted but not yet linked
};

std::array<KeyedState, kKeyedTableCount + 1> g_tables;  // [0] never used

// Byte-wise unsigned comparison of two keys, eight bytes at a time: a word
// read in big-endian order compares like its bytes one by one.
int CompareKeys(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  for (; n >= 8; a += 8, b += 8, n -= 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) {
      if constexpr (std::endian::native == std::endian::little) {
        x = __builtin_bswap64(x);
        y = __builtin_bswap64(y);
      }
      return x < y ? -1 : 1;
    }
  }
  return n == 0 ? 0 : std::memcmp(a, b, n);
}

bool ValidMode(int mode) {
  return mode == kKeyedEqual || mode == kKeyedEqualOrNext || mode == kKeyedNext;
}

class Tree {
 public:
  explicit Tree(KeyedState& s) : s_(s), d_(s.d) {}

  std::uint8_t* Entry(std::uint32_t n) const { return s_.block.Slot(n); }
  std::uint16_t Parent(std::uint32_t n) const { return LoadWord(Entry(n) + kKeyedParentOffset); }
  std::uint16_t Left(std::uint32_t n) const { return LoadWord(Entry(n) + kKeyedLeftOffset); }
  std::uint16_t Right(std::uint32_t n) const { return LoadWord(Entry(n) + kKeyedRightOffset); }
  void SetParent(std::uint32_t n, std::uint16_t v) { StoreWord(Entry(n) + kKeyedParentOffset, v); }
  void SetLeft(std::uint32_t n, std::uint16_t v) { StoreWord(Entry(n) + kKeyedLeftOffset, v); }
  void SetRight(std::uint32_t n, std::uint16_t v) { StoreWord(Entry(n) + kKeyedRightOffset, v); }
  std::uint8_t* Data(std::uint32_t n) const { return Entry(n) + kKeyedDataOffset; }
  const std::uint8_t* Key(std::uint32_t n) const { return Data(n) + d_.keyOffset; }

  bool IsFree(std::uint32_t n) const { return Right(n) == kKeyedFreeMark; }

  int Compare(std::uint32_t n, const std::uint8_t* key) const {
    return CompareKeys(Key(n), key, d_.keyLength);
  }

  bool IsZeroKey(const std::uint8_t* key) const {
    for (std::size_t i = 0; i < d_.keyLength; ++i) {
      if (key[i] != 0) return false;
    }
    return true;
  }

  // The entry after `n` in key order, climbing to the first ancestor that
  // `n` lies left of; 0 past the largest key.
  std::uint16_t ClimbToSuccessor(std::uint16_t n) const {
    for (;;) {
      const std::uint16_t p = Parent(n);
      if (p == 0) return 0;
      if (Left(p) == n) return p;
      n = p;
    }
  }

  std::uint16_t Leftmost(std::uint16_t n) const {
    while (Left(n) != 0) n = Left(n);
    return n;
  }

  // `TableKeySearch`: the descent of the record file's key table from the
  // anchor. The anchor itself is never a match: it holds no entry.
  std::uint16_t TableKeySearch(const std::uint8_t* key, int mode) const {
    std::uint16_t n = Right(0);
    while (n != 0) {
      const int c = Compare(n, key);
      if (c > 0) {
        if (Left(n) == 0) return mode == kKeyedEqual ? 0 : n;
        n = Left(n);
      } else if (c < 0) {
        if (Right(n) == 0) return mode == kKeyedEqual ? 0 : ClimbToSuccessor(n);
        n = Right(n);
      } else {
        if (mode != kKeyedNext) return n;
        if (Right(n) == 0) return ClimbToSuccessor(n);
        n = Right(n);
      }
    }
    return 0;
  }

  // `TableEntryAlloc`: the head of the free list, or a new entry when the
  // table grows; the entry comes zero-filled. 0 when the table cannot grow
  // (nothing changed then).
  std::uint16_t TableEntryAlloc() {
    std::uint16_t n = Left(0);
    if (n != 0) {
      const std::uint16_t next = Left(n);
      SetLeft(0, next);
      if (next != 0) SetParent(next, 0);
    } else {
      const std::uint32_t old_capacity = d_.capacity;
      const std::uint32_t capacity = old_capacity + kKeyedGrowth;
      if (capacity > kMaxEntryNumber) return 0;
      // Locked, the pointers handed out must survive, so no entry may move.
      if (!s_.block.Grow(kKeyedGrowth, s_.locked)) return 0;
      for (std::uint32_t i = old_capacity + 1; i < capacity; ++i) {
        SetParent(i, static_cast<std::uint16_t>(i == old_capacity + 1 ? 0 : i - 1));
        SetLeft(i, static_cast<std::uint16_t>(i + 1 == capacity ? 0 : i + 1));
        SetRight(i, kKeyedFreeMark);
      }
      SetLeft(0, static_cast<std::uint16_t>(old_capacity + 1));
      d_.capacity = static_cast<std::uint16_t>(capacity);
      n = static_cast<std::uint16_t>(capacity);
    }
    std::memset(Entry(n), 0, d_.entrySize);
    return n;
  }

  // Puts `n` at the head of the free list with its free mark.
  void TableEntryFree(std::uint16_t n) {
    const std::uint16_t head = Left(0);
    SetParent(n, 0);
    SetLeft(n, head);
    SetRight(n, kKeyedFreeMark);
    if (head != 0) SetParent(head, n);
    SetLeft(0, n);
  }

  // `TableKeyInsert`: links `n`, whose key is set, at the first missing
  // child of the descent (equal keys go right). A new entry adds 1 to
  // `count`; an entry re-linked with its subtree by `TableKeyRemove` adds
  // nothing. An insertion deeper than log2(count) + 4 rebuilds the tree.
  void TableKeyInsert(std::uint16_t n, bool is_new) {
    const std::uint8_t* key = Key(n);
    int depth = 1;  // the anchor is compared first
    std::uint16_t at = 0;
    bool left = false;
    for (std::uint16_t next = Right(0); next != 0;) {
      ++depth;
      at = next;
      left = Compare(at, key) > 0;
      next = left ? Left(at) : Right(at);
    }
    if (left) {
      SetLeft(at, n);
    } else {
      SetRight(at, n);
    }
    SetParent(n, at);
    if (is_new) ++d_.count;

    int log2 = 0;
    for (std::uint32_t c = d_.count; c > 1; c /= 2) ++log2;
    if (depth > log2 + 4) TableKeyBalance(d_.count);
  }

  // `TableKeyRemove`: unlinks `n` and puts it on the free list.
  void TableKeyRemove(std::uint16_t n) {
    const std::uint16_t parent = Parent(n);
    const std::uint16_t left = Left(n);
    const std::uint16_t right = Right(n);
    // The anchor's left word is the free list head, never an entry in use,
    // so the root is always replaced through the anchor's right word.
    const bool was_left = Left(parent) == n;
    auto replace_with = [&](std::uint16_t child) {
      if (was_left) {
        SetLeft(parent, child);
      } else {
        SetRight(parent, child);
      }
      if (child != 0) SetParent(child, parent);
    };
    if (right != 0) {
      replace_with(right);
      // The left subtree lands below the smallest key of the right one.
      if (left != 0) TableKeyInsert(left, /*is_new=*/false);
    } else {
      replace_with(left);
    }
    TableEntryFree(n);
    if (d_.count > 0) --d_.count;
  }

  // `TableKeyBalance`: gathers the entries in key order into positions
  // 1..g and links them level by level into the shape of a complete tree
  // of p − 1 positions, p the smallest power of two not below `count`:
  //   - position mid = p / 2 is the root;
  //   - at level s (1, 2, 4, ... below mid) positions s, 3s, 5s, ... are
  //     alternately a left child of i + s and a right child of i − s;
  //   - a left child whose parent i + s lies beyond g hangs as the right
  //     child of i − s instead (the keys between them are all its own), and
  //     position 0 stands for the anchor, so the topmost such child becomes
  //     the root when fewer than mid entries were gathered.
  // When g equals p (8, 16, 32, ... entries) position p lies outside that
  // shape; it hangs as the right child of position p − 1, the largest key
  // of the complete tree, a leaf. Example, 12 entries: root 8; 4 and 12
  // below it; 12 has only 10 as its left child.
  int TableKeyBalance(std::uint32_t count) {
    std::uint32_t p = 1;
    while (p < count) p *= 2;
    const std::uint32_t mid = p / 2;
    if (mid <= 2) return static_cast<int>(mid);

    std::unique_ptr<std::uint16_t[]> pos(new (std::nothrow) std::uint16_t[count + 1]());
    if (!pos) return 0;
    std::uint32_t g = 0;
    if (!Gather(pos.get(), count, &g)) {
      LogMessage(0, "*ERROR* TableKeyBalance() keys table corrupted.");
      return 0;
    }
    LinkShape(pos.get(), g, mid);
    return static_cast<int>(mid);
  }

  // The tree's entries in key order into pos[1..*g]; false when there are
  // more than `limit` of them.
  bool Gather(std::uint16_t* pos, std::uint32_t limit, std::uint32_t* g) const {
    *g = 0;
    if (Right(0) == 0) return true;
    for (std::uint16_t n = Leftmost(Right(0)); n != 0;) {
      if (*g == limit) return false;
      pos[++*g] = n;
      n = Right(n) != 0 ? Leftmost(Right(n)) : ClimbToSuccessor(n);
    }
    return true;
  }

  // Links the entries at positions 1..g, in key order, into the shape
  // described at TableKeyBalance with root position `mid`.
  void LinkShape(const std::uint16_t* pos, std::uint32_t g, std::uint32_t mid) {
    const std::uint32_t p = mid * 2;
    for (std::uint32_t i = 1; i <= g; ++i) {
      SetParent(pos[i], 0);
      SetLeft(pos[i], 0);
      SetRight(pos[i], 0);
    }

    SetRight(0, pos[mid]);  // 0 when fewer than mid were gathered
    auto link = [&](std::uint32_t child, std::uint32_t parent, bool as_left) {
      const std::uint16_t p_entry = pos[parent];  // pos[0] is the anchor, 0
      if (as_left) {
        SetLeft(p_entry, pos[child]);
      } else {
        SetRight(p_entry, pos[child]);
      }
      SetParent(pos[child], p_entry);
    };
    for (std::uint32_t s = 1; s < mid; s *= 2) {
      bool left = true;
      for (std::uint32_t i = s; i <= g; i += 2 * s, left = !left) {
        if (!left) {
          link(i, i - s, false);
        } else if (i + s <= g) {
          link(i, i + s, true);
        } else {
          link(i, i - s, false);
        }
      }
    }
    if (g == p) link(g, g - 1, false);
  }

  // Ends a deferral: links the deferred entries together with the tree's
  // in one pass. A deferred key equal to one already in the tree, or to an
  // earlier deferred one, frees its entry. Returns the entries linked.
  int LinkDeferred() {
    std::vector<std::uint16_t> batch;
    batch.swap(s_.deferred);
    s_.deferring = false;
    // Stable: of equal keys the one inserted first stays (entry numbers do
    // not follow the order of insertion once the table has grown). The
    // sort compares the keys' first 16 bytes as two numbers, read once.
    struct Sorting {
      std::uint64_t high, low;  // the first 16 bytes, big-endian, zero-padded
      std::uint32_t order;      // of insertion
      std::uint16_t n;
    };
    std::vector<Sorting> sorting(batch.size());
    const std::size_t head = std::min<std::size_t>(d_.keyLength, 16);
    for (std::size_t i = 0; i < batch.size(); ++i) {
      std::uint8_t bytes[16] = {};
      std::memcpy(bytes, Key(batch[i]), head);
      std::uint64_t high = 0, low = 0;
      for (int k = 0; k < 8; ++k) {
        high = (high << 8) | bytes[k];
        low = (low << 8) | bytes[8 + k];
      }
      sorting[i] = {high, low, static_cast<std::uint32_t>(i), batch[i]};
    }
    std::sort(sorting.begin(), sorting.end(), [this, head](const Sorting& a, const Sorting& b) {
      if (a.high != b.high) return a.high < b.high;
      if (a.low != b.low) return a.low < b.low;
      if (d_.keyLength > head) {
        const int c = CompareKeys(Key(a.n) + head, Key(b.n) + head, d_.keyLength - head);
        if (c != 0) return c < 0;
      }
      return a.order < b.order;
    });
    for (std::size_t i = 0; i < batch.size(); ++i) batch[i] = sorting[i].n;

    std::vector<std::uint16_t> pos(static_cast<std::size_t>(d_.count) + batch.size() + 1);
    std::uint32_t in_tree = 0;
    if (!Gather(pos.data(), static_cast<std::uint32_t>(pos.size() - 1), &in_tree)) {
      // A damaged tree: link them one at a time, as inserts would have.
      int linked = 0;
      for (std::uint16_t n : batch) {
        if (TableKeySearch(Key(n), kKeyedEqual) != 0) {
          TableEntryFree(n);
        } else {
          TableKeyInsert(n, /*is_new=*/true);
          ++linked;
        }
      }
      return linked;
    }
    // Merge the tree's entries with the batch, dropping repeated keys.
    std::vector<std::uint16_t> merged(1, 0);
    merged.reserve(pos.size());
    std::uint32_t t = 1;
    int linked = 0;
    for (std::uint16_t n : batch) {
      while (t <= in_tree && Compare(pos[t], Key(n)) < 0) merged.push_back(pos[t++]);
      const bool repeats = (t <= in_tree && Compare(pos[t], Key(n)) == 0) ||
                           (merged.size() > 1 && Compare(merged.back(), Key(n)) == 0);
      if (repeats || IsZeroKey(Key(n))) {
        TableEntryFree(n);
        continue;
      }
      merged.push_back(n);
      ++linked;
    }
    while (t <= in_tree) merged.push_back(pos[t++]);

    const auto g = static_cast<std::uint32_t>(merged.size() - 1);
    d_.count = static_cast<std::uint16_t>(g);
    std::uint32_t p = 1;
    while (p < g) p *= 2;
    // The shape needs a root in the middle; a tree of four or fewer keys is
    // a chain whatever its order.
    if (p / 2 <= 2) {
      SetRight(0, 0);
      for (std::uint32_t i = 1; i <= g; ++i) {
        SetParent(merged[i], 0);
        SetLeft(merged[i], 0);
        SetRight(merged[i], 0);
        if (i == 1) {
          SetRight(0, merged[i]);
        } else {
          SetRight(merged[i - 1], merged[i]);
          SetParent(merged[i], merged[i - 1]);
        }
      }
      return linked;
    }
    LinkShape(merged.data(), g, p / 2);
    return linked;
  }

 private:
  KeyedState& s_;
  KeyedTableDescriptor& d_;
};

TableResult Create(int data_size, int capacity, int key_offset, int key_length) {
  if (data_size <= 0 || data_size > kMaxDataSize || capacity <= 0 ||
      capacity > static_cast<int>(kMaxEntryNumber) || key_length <= 0 || key_offset < 0 ||
      key_offset > data_size - key_length) {
    return -1;
  }
  int number = 1;
  while (number <= kKeyedTableCount && g_tables[static_cast<std::size_t>(number)].d.entriesBlock != 0) {
    ++number;
  }
  if (number > kKeyedTableCount) return -1;

  KeyedState& s = g_tables[static_cast<std::size_t>(number)];
  std::uint32_t entry_size = 2;
  while (entry_size < static_cast<std::uint32_t>(data_size) + kKeyedDataOffset) entry_size *= 2;
  if (!s.block.Allocate(entry_size, static_cast<std::size_t>(capacity) + 1)) return -1;

  s.locked = false;
  s.d = KeyedTableDescriptor{};
  s.d.entriesBlock = static_cast<std::uint16_t>(number);
  s.d.entries = nullptr;
  s.d.dataSize = static_cast<std::uint16_t>(data_size);
  s.d.entryNeed = static_cast<std::uint16_t>(data_size + static_cast<int>(kKeyedDataOffset));
  s.d.entrySize = static_cast<std::uint16_t>(entry_size);
  s.d.capacity = static_cast<std::uint16_t>(capacity);
  s.d.keyLength = static_cast<std::uint16_t>(key_length);
  s.d.keyOffset = static_cast<std::uint16_t>(key_offset);
  s.d.count = 0;

  Tree t(s);
  t.SetLeft(0, 1);
  for (int i = 1; i <= capacity; ++i) {
    const auto n = static_cast<std::uint32_t>(i);
    t.SetParent(n, static_cast<std::uint16_t>(i - 1));
    t.SetLeft(n, static_cast<std::uint16_t>(i == capacity ? 0 : i + 1));
    t.SetRight(n, kKeyedFreeMark);
  }
  return number;
}

KeyedState* StateOf(int table) {
  if (table < 1 || table > kKeyedTableCount) return nullptr;
  KeyedState& s = g_tables[static_cast<std::size_t>(table)];
  return s.d.entriesBlock != 0 ? &s : nullptr;
}

// The entry named by number, or searched for by key and mode: the entry
// number, 0 when there is none, -1 on a bad mode or missing key. With
// `free_too` a free entry's number within the capacity counts as found.
TableResult Locate(const Tree& t, const KeyedTableDescriptor& d, int entry, int mode,
                   const void* key, bool free_too) {
  if (entry != 0) {
    if (entry < 0 || entry > d.capacity) return 0;
    if (!free_too && t.IsFree(static_cast<std::uint32_t>(entry))) return 0;
    return entry;
  }
  if (key == nullptr || !ValidMode(mode)) return -1;
  return t.TableKeySearch(static_cast<const std::uint8_t*>(key), mode);
}

}  // namespace

TableResult KeyedTable(int op, int table, int entry, int a, int b, const void* pointer) {
  if (op == kKeyedCreate) return Create(table, entry, a, b);
  KeyedState* s = StateOf(table);
  if (s == nullptr) return -1;
  KeyedTableDescriptor& d = s->d;
  Tree t(*s);

  switch (op) {
    case kKeyedDestroy:
      s->block.Release();
      s->locked = false;
      s->deferring = false;
      s->deferred.clear();
      d = KeyedTableDescriptor{};
      return 1;

    case kKeyedInsert: {
      if (pointer == nullptr) return -1;
      const auto* data = static_cast<const std::uint8_t*>(pointer);
      const std::uint8_t* key = data + d.keyOffset;
      // The all-zero key is the anchor's: a stored copy could never be found.
      if (t.IsZeroKey(key)) return 0;
      if (!s->deferring && t.TableKeySearch(key, kKeyedEqual) != 0) return 0;
      const std::uint16_t n = t.TableEntryAlloc();
      if (n == 0) return -1;
      std::memcpy(t.Data(n), data, d.dataSize);
      if (s->deferring) {
        s->deferred.push_back(n);
      } else {
        t.TableKeyInsert(n, /*is_new=*/true);
      }
      return n;
    }

    case kKeyedDelete: {
      // A deferred entry is in no tree yet to be unlinked from.
      if (s->deferring) return -1;
      const TableResult n = Locate(t, d, entry, b, pointer, false);
      if (n > 0) t.TableKeyRemove(static_cast<std::uint16_t>(n));
      return n;
    }

    case kKeyedRead: {
      const bool copy = a != kKeyedLookUpOnly;
      if (copy && pointer == nullptr) return -1;
      const TableResult n = Locate(t, d, entry, b, pointer, false);
      // The buffer that held the key receives the data; the caller passes it
      // writable for this purpose.
      if (n > 0 && copy) {
        std::memcpy(const_cast<void*>(pointer), t.Data(static_cast<std::uint32_t>(n)), d.dataSize);
      }
      return n;
    }

    case kKeyedDescriptor:
      return PointerResult(&d);

    case kKeyedUpdate: {
      if (pointer == nullptr) return -1;
      const auto* data = static_cast<const std::uint8_t*>(pointer);
      const std::uint8_t* key = data + d.keyOffset;
      const TableResult n = Locate(t, d, entry, b, key, false);
      if (n <= 0) return n;
      // A different key would put the entry out of order in the tree.
      if (t.Compare(static_cast<std::uint32_t>(n), key) != 0) return 0;
      std::memcpy(t.Data(static_cast<std::uint32_t>(n)), data, d.dataSize);
      return n;
    }

    case kKeyedAddress: {
      if (!s->locked) return -1;
      const TableResult n = Locate(t, d, entry, b, pointer, true);
      if (n <= 0) return n;
      return PointerResult(t.Data(static_cast<std::uint32_t>(n)));
    }

    case kKeyedLock:
      if (s->locked) return -1;
      // Entries added under the last lock sit in chunks of their own; with
      // nothing pointing into the table now, they join the block again.
      if (!s->block.Consolidate()) return -1;
      s->locked = true;
      d.entries = s->block.base();
      return PointerResult(d.entries);

    case kKeyedUnlock:
      s->locked = false;
      d.entries = nullptr;
      return 1;

    default:
      return -1;
  }
}

TableResult KeyedTableDefer(int table, bool defer) {
  KeyedState* s = StateOf(table);
  if (s == nullptr) return -1;
  if (defer) {
    if (s->deferring) return -1;
    s->deferring = true;
    return 0;
  }
  if (!s->deferring) return -1;
  return Tree(*s).LinkDeferred();
}

TableResult KeyedTableNext(int table, int entry) {
  KeyedState* s = StateOf(table);
  if (s == nullptr) return -1;
  const Tree t(*s);
  if (entry == 0) return t.Right(0) == 0 ? 0 : t.Leftmost(t.Right(0));
  if (entry < 0 || entry > s->d.capacity || t.IsFree(static_cast<std::uint32_t>(entry))) return 0;
  const auto n = static_cast<std::uint16_t>(entry);
  // A deferred entry is linked nowhere yet: no parent, and not the root.
  if (t.Parent(n) == 0 && t.Right(0) != n) return 0;
  return t.Right(n) != 0 ? t.Leftmost(t.Right(n)) : t.ClimbToSuccessor(n);
}

int TableKeyBalance(int table, int count) {
  KeyedState* s = StateOf(table);
  if (s == nullptr || count < 0) return -1;
  return Tree(*s).TableKeyBalance(static_cast<std::uint32_t>(count));
}

}  // namespace tavlin
