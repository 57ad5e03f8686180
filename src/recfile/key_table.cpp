// The key table: an unbalanced binary search tree of the entries in use,
// rebuilt in one pass when an insertion lands too deep, and a free list of
// the other entries.
//
// Every walk is bounded by the number of entries, so a table that has gone
// wrong ends a walk instead of looping.
#include <cstring>

#include "messages/log.h"
#include "recfile/rec_engine.h"

namespace tavlin {
namespace {

int CompareKeys(const RecTable& t, const std::uint8_t* a, const std::uint8_t* b) {
  return std::memcmp(a, b, t.keyLength);
}

// The entry that follows `e` in key order, found by climbing: the first
// ancestor reached from its left child. 0 when the climb reaches entry 0.
std::uint32_t Successor(const RecTable& t, std::uint32_t e) {
  const std::uint32_t alloc = t.KeyTableAlloc();
  for (std::uint32_t steps = 0; steps < alloc; ++steps) {
    const std::uint32_t parent = t.Parent(e);
    if (parent == 0 || parent >= alloc) return 0;
    if (t.Left(parent) == e) return parent;
    e = parent;
  }
  return 0;
}

// The first entry of the tree in key order, and the one after `e`; 0 when
// there is none. Each is bounded by the size of the table.
std::uint32_t Leftmost(const RecTable& t, std::uint32_t e) {
  const std::uint32_t alloc = t.KeyTableAlloc();
  for (std::uint32_t steps = 0; e != 0 && e < alloc && steps < alloc; ++steps) {
    const std::uint32_t left = t.Left(e);
    if (left == 0) return e;
    e = left;
  }
  return 0;
}

std::uint32_t First(const RecTable& t) { return Leftmost(t, t.Right(0)); }

std::uint32_t Next(const RecTable& t, std::uint32_t e) {
  const std::uint32_t right = t.Right(e);
  return right != 0 ? Leftmost(t, right) : Successor(t, e);
}

// floor(log2(n)); 0 for n of 0 or 1.
std::uint32_t Log2(std::uint32_t n) {
  std::uint32_t l = 0;
  while (n > 1) {
    n >>= 1;
    ++l;
  }
  return l;
}

}  // namespace

std::uint32_t KeyFirst(const RecTable& t) { return First(t); }
std::uint32_t KeyNext(const RecTable& t, std::uint32_t e) { return Next(t, e); }

std::uint32_t KeySearch(const RecTable& t, std::uint32_t start, const std::uint8_t* key, int mode) {
  const std::uint32_t alloc = t.KeyTableAlloc();
  if (mode == kRecByEntry) {
    std::uint16_t number;
    std::memcpy(&number, key, sizeof number);
    return number >= 1 && number < alloc ? number : 0;
  }
  if (mode != kRecEqual && mode != kRecEqualOrNext && mode != kRecNext) return 0;
  if (start >= alloc) return 0;

  std::uint32_t e = start;
  for (std::uint32_t steps = 0; steps <= alloc; ++steps) {
    const int c = CompareKeys(t, t.Key(e), key);
    std::uint32_t next;
    if (c > 0) {
      next = t.Left(e);
      if (next == 0) return mode == kRecEqual ? 0 : e;
    } else if (c < 0 || mode == kRecNext) {
      next = t.Right(e);
      if (next == 0) return mode == kRecEqual ? 0 : Successor(t, e);
    } else {
      return e;  // equal, mode 'e' or 'o'
    }
    if (next >= alloc) return 0;
    e = next;
  }
  return 0;
}

int KeyInsert(RecTable& t, std::uint32_t entry) {
  const std::uint32_t alloc = t.KeyTableAlloc();
  const std::uint8_t* key = t.Key(entry);
  std::uint32_t depth = 0;
  std::uint32_t v = 0;
  for (;;) {
    if (++depth > alloc) return 0;
    // Entry 0's key is all zero: every descent from it goes right.
    if (v != 0 && CompareKeys(t, key, t.Key(v)) < 0) {
      const std::uint32_t left = t.Left(v);
      if (left == 0) {
        t.SetLeft(v, static_cast<std::uint16_t>(entry));
        break;
      }
      v = left;
    } else {
      const std::uint32_t right = t.Right(v);
      if (right == 0) {
        t.SetRight(v, static_cast<std::uint16_t>(entry));
        break;
      }
      v = right;
    }
    if (v >= alloc || v == entry) return 0;
  }
  t.SetParent(entry, static_cast<std::uint16_t>(v));

  // A new record counts itself; a subtree moved during a removal does not.
  std::uint32_t n = t.RecordCount();
  if (t.Left(entry) == 0 && t.Right(entry) == 0) ++n;
  if (depth > Log2(n) + 4) KeyBalance(t, n);
  return 1;
}

std::uint32_t KeyBalance(RecTable& t, std::uint32_t count) {
  std::uint32_t p = 1;
  while (p < count) p <<= 1;
  const std::uint32_t mid = p / 2;
  if (mid <= 2) return mid;

  // Gather the entries in key order. Following the links visits them in
  // the order that stepping with mode 'g' from the zero key would, without
  // comparing keys; more than `count` of them means the table is corrupted.
  t.positions.assign(std::size_t{count} + 1, 0);
  std::uint32_t gathered = 0;
  for (std::uint32_t e = First(t); e != 0; e = Next(t, e)) {
    if (gathered == count) {
      LogMessage(0, "*ERROR* KeyBalance() keys table corrupted.");
      return 0;
    }
    t.positions[++gathered] = static_cast<std::uint16_t>(e);
  }

  // The new shape, by position: the entry at `mid` is the root; on each
  // level s = 1, 2, 4, ... the positions s, 3s, 5s, ... are linked in turn
  // as a left child (of i + s, or when that is past the end, as the right
  // child of i - s) and as a right child (of i - s). Position 0 is entry 0,
  // whose right child is the root.
  t.links.assign(3 * (std::size_t{gathered} + 1), 0);
  auto parent_of = [&](std::uint32_t i) -> std::uint16_t& { return t.links[3 * i]; };
  auto left_of = [&](std::uint32_t i) -> std::uint16_t& { return t.links[3 * i + 1]; };
  auto right_of = [&](std::uint32_t i) -> std::uint16_t& { return t.links[3 * i + 2]; };
  auto link = [&](std::uint32_t child, std::uint32_t parent, bool as_left) {
    (as_left ? left_of(parent) : right_of(parent)) = static_cast<std::uint16_t>(child);
    parent_of(child) = static_cast<std::uint16_t>(parent);
  };
  if (mid <= gathered) right_of(0) = static_cast<std::uint16_t>(mid);
  for (std::uint32_t s = 1; s < mid; s <<= 1) {
    bool left = true;
    for (std::uint32_t i = s; i <= gathered; i += 2 * s, left = !left) {
      if (left && i + s <= gathered) {
        link(i, i + s, true);
      } else {
        link(i, i - s, false);
      }
    }
  }
  // With exactly p entries the last one is on no level; it follows the one
  // before it, a leaf, as its right child.
  if (gathered == p) link(p, p - 1, false);

  // Only links that differ are written, so a rebuild that keeps most of the
  // shape writes back little.
  auto entry = [&](std::uint32_t position) -> std::uint16_t { return t.positions[position]; };
  t.SetRight(0, entry(right_of(0)));
  for (std::uint32_t i = 1; i <= gathered; ++i) {
    const std::uint32_t e = t.positions[i];
    t.SetParent(e, entry(parent_of(i)));
    t.SetLeft(e, left_of(i) != 0 ? entry(left_of(i)) : 0);
    t.SetRight(e, right_of(i) != 0 ? entry(right_of(i)) : 0);
  }
  ++t.balance_count;
  return mid;
}

int KeyRemove(RecTable& t, std::uint32_t entry) {
  if (entry == 0 || entry >= t.KeyTableAlloc()) return 0;
  const std::uint32_t parent = t.Parent(entry);
  const std::uint32_t left = t.Left(entry);
  const std::uint32_t right = t.Right(entry);
  auto take_place = [&](std::uint32_t child) {
    // For the root the parent is entry 0, whose left link is the free list:
    // the root is replaced through entry 0's right link.
    if (t.Left(parent) == entry) {
      t.SetLeft(parent, static_cast<std::uint16_t>(child));
    } else {
      t.SetRight(parent, static_cast<std::uint16_t>(child));
    }
    if (child != 0) t.SetParent(child, static_cast<std::uint16_t>(parent));
  };
  if (right != 0) {
    take_place(right);
    if (left != 0 && KeyInsert(t, left) == 0) return 0;
  } else {
    take_place(left);
  }
  KeyEntryFree(t, entry);
  return 1;
}

std::uint32_t KeyEntryAlloc(RecTable& t) {
  const std::uint32_t head = t.Left(0);
  if (head == 0 || head >= t.KeyTableAlloc()) return 0;
  const std::uint32_t next = t.Left(head);
  t.SetLeft(0, static_cast<std::uint16_t>(next));
  if (next != 0 && next < t.KeyTableAlloc()) t.SetParent(next, 0);
  t.ClearEntry(head);
  return head;
}

std::uint32_t KeyEntryFree(RecTable& t, std::uint32_t entry) {
  const std::uint32_t head = t.Left(0);
  t.SetParent(entry, 0);
  if (head != 0) {
    t.SetLeft(entry, static_cast<std::uint16_t>(head));
    t.SetParent(head, static_cast<std::uint16_t>(entry));
  } else {
    t.SetLeft(entry, 0);
    t.SetRight(entry, 0);
  }
  t.SetLeft(0, static_cast<std::uint16_t>(entry));
  // The key and the run list stay as they were.
  t.SetStatus(entry, 0);
  t.SetSegmentCount(entry, 0);
  t.SetLength(entry, 0);
  return entry;
}

std::uint32_t KeyFreeCount(const RecTable& t) {
  const std::uint32_t alloc = t.KeyTableAlloc();
  std::uint32_t n = 0;
  for (std::uint32_t e = t.Left(0); e != 0 && e < alloc && n < alloc; e = t.Left(e)) ++n;
  return n;
}

}  // namespace tavlin
