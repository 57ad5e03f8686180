// Keyed tables: numbered in-memory containers of fixed-size entries ordered
// by a key. The plan window keeps the records it loads from a plan file in
// them (events, calendars, resources), and refers to them by entry number.
//
// There are 32 table numbers (1 to 32). Every operation goes through the one
// entry point `KeyedTable`, selected by an operation code. The tables are
// program-wide state for one thread; nothing here is re-entrant.
//
// Memory layout
// -------------
// A table is one block of `capacity` + 1 entries of `entrySize` bytes, the
// smallest power of two not below `dataSize` + 6. Entry n starts at
// n × `entrySize` from the block start:
//
//   offset  size        field        in the tree          on the free list
//   0       2           parentEntry  parent (0 = root)    previous free (0 = head)
//   2       2           leftEntry    left child           next free (0 = last)
//   4       2           rightEntry   right child          0xFFFF, the free mark
//   6       dataSize    data         the caller's data    left as it was
//
// Entry 0 is the anchor: its `leftEntry` is the head of the free list, its
// `rightEntry` the root of the tree (0 = empty); it holds no data. A walk by
// entry number recognises a free entry by the word just before its data
// being 0xFFFF. Data starts 6 bytes into an entry, so a data pointer is only
// 2-byte aligned: copy fields in and out with std::memcpy. Entry numbers are
// 16-bit words, so a table holds at most 65534 entries (65535 would read as
// the free mark).
//
// Keys are the `keyLength` bytes at `keyOffset` in an entry's data, compared
// byte by byte as unsigned values; keys in the tree are unique. The tree is
// an unbalanced binary search tree, rebuilt whole (`TableKeyBalance`) when an
// insertion lands deeper than log2(`count`) + 4. The all-zero key is the
// anchor's own key: it is never stored, and inserting it reports it as
// existing (0).
//
// Entries are taken from the head of the free list; a new table hands out
// entries 1, 2, 3, ... When the free list is empty the table grows by 8: the
// entry handed out is the new last one (capacity), and capacity − 7 to
// capacity − 1 go on the free list in increasing order. A deleted entry goes
// to the head of the free list. Entry numbers stay valid for the table's life.
//
// Locking
// -------
// Operation 9 locks a table and returns the block start; operation 8 works
// only under that lock. Pointers from 8 and 9 stay valid until operation 10,
// also when an insert grows the table in between (the entries added then are
// reached through operation 8; the block from 9 covers the entries that
// existed when it was locked). Operations 3, 4, 5 and 7 work locked or not.
//
// Operations: KeyedTable(op, table, entry, a, b, pointer) -> TableResult
// ----------------------------------------------------------------------
// For operations 2 to 10, `table` must be 1 to 32 and in use, else -1. Where
// an operation takes "`entry`, or `entry` 0 with `b` = mode and `pointer` =
// key", a non-zero `entry` names the entry by number; with `entry` 0 the
// entry is searched for with the `keyLength` bytes at `pointer` and the mode
// `b`: 'e' the equal key, 'o' the smallest key not below it, 'g' the smallest
// key above it (from the all-zero key 'o' and 'g' give the first entry in key
// order; repeating 'g' with each key found walks the table in key order). An
// unknown mode or a null `pointer` gives -1. An entry number outside 1 to
// `capacity`, or of a free entry, is "not found" (operation 8 alone gives
// free entries too). A search key is the key itself, `keyLength` bytes at
// `pointer`; the data of operations 3 and 7 holds its key at `keyOffset`.
//
//   op  name        arguments                    result
//    1  create      table = data size,           the table number 1 to 32; -1
//                   entry = capacity,            when data size, capacity or key
//                   a = key offset (0),          length is 0, the key does not
//                   b = key length               lie within the data, data size
//                                                is above 32762, capacity above
//                                                65534, no number is free, or
//                                                there is no memory
//    2  destroy     table                        1; the block is freed, the
//                                                number becomes free
//    3  insert      table, pointer = data        the new entry's number; 0 when
//                   (`dataSize` bytes)           the key exists (nothing
//                                                inserted); -1 when `pointer` is
//                                                null or the table cannot grow
//                                                (nothing changed)
//    4  delete      table, entry | mode + key    the deleted entry's number; 0
//                                                when none was found
//    5  read        table, entry | mode + key,   the entry's number, 0 when not
//                   a = 'i' to look up only      found; unless a is 'i', the
//                                                entry's `dataSize` bytes are
//                                                copied to `pointer` (which also
//                                                held the key, and must be
//                                                writable); -1 when that copy
//                                                has no `pointer`
//    6  descriptor  table                        pointer to the table's
//                                                `KeyedTableDescriptor`
//    7  update      table, entry | mode,         the entry's number; 0 when not
//                   pointer = new data           found or when the entry's key
//                                                differs from the key in the new
//                                                data (nothing written); the
//                                                entry's data is overwritten
//                                                with `dataSize` bytes; the
//                                                search key is the key in the
//                                                new data
//    8  address     table locked by 9,           pointer to the entry's data
//                   entry | mode + key           (free entries too, by number);
//                                                0 when not found or the number
//                                                exceeds `capacity`; -1 when the
//                                                table is not locked
//    9  lock        table                        pointer to the block start
//                                                (entry 0); -1 when locked
//                                                already (or no memory)
//   10  unlock      table                        1; pointers become invalid
//  other                                         -1
#pragma once

#include <cstddef>
#include <cstdint>

#include "containers/table_result.h"

namespace tavlin {

// Operation codes of `KeyedTable`.
constexpr int kKeyedCreate = 1;
constexpr int kKeyedDestroy = 2;
constexpr int kKeyedInsert = 3;
constexpr int kKeyedDelete = 4;
constexpr int kKeyedRead = 5;
constexpr int kKeyedDescriptor = 6;
constexpr int kKeyedUpdate = 7;
constexpr int kKeyedAddress = 8;
constexpr int kKeyedLock = 9;
constexpr int kKeyedUnlock = 10;

// Search modes (`b`) and the look-up-only flag of read (`a`).
constexpr int kKeyedEqual = 'e';
constexpr int kKeyedEqualOrNext = 'o';
constexpr int kKeyedNext = 'g';
constexpr int kKeyedLookUpOnly = 'i';

constexpr int kKeyedTableCount = 32;  // table numbers 1 to 32
constexpr int kKeyedGrowth = 8;       // entries added when the free list is empty

// Entry layout (see the table above).
constexpr std::size_t kKeyedParentOffset = 0;
constexpr std::size_t kKeyedLeftOffset = 2;
constexpr std::size_t kKeyedRightOffset = 4;
constexpr std::size_t kKeyedDataOffset = 2 + 2 + 2;
constexpr std::uint16_t kKeyedFreeMark = 0xFFFF;

// The table's descriptor, handed out by operation 6 and kept current by the
// table (callers read `capacity` there). Fields in this order:
struct KeyedTableDescriptor {
  std::uint16_t entriesBlock;  // non-zero while the table number is in use
  std::uint8_t* entries;       // block start while locked by operation 9, else null
  std::uint16_t dataSize;      // bytes of caller data per entry
  std::uint16_t entryNeed;     // dataSize + 6, the bytes an entry needs
  std::uint16_t entrySize;     // smallest power of two not below entryNeed
  std::uint16_t capacity;      // entries numbered 1 to capacity
  std::uint16_t keyLength;     // key length in bytes
  std::uint16_t keyOffset;     // key offset in the data
  std::uint16_t count;         // entries in the tree, used by the rebuild rule
};

// The entry point; see the operation table above.
TableResult KeyedTable(int op, int table, int entry = 0, int a = 0, int b = 0,
                       const void* pointer = nullptr);

// Enters many entries at once without rebuilding the tree as they come.
// `KeyedTableDefer(table, true)` starts a deferral (0; -1 when one runs
// already). Until it ends, insert (3) takes and fills entries exactly as it
// otherwise would, so entry numbers are the same, but neither looks the key
// up nor links the entry: searches by key do not see deferred entries (the
// caller keeps its own index of them, and must not insert a key twice),
// entries are reached by number, and delete (4) gives -1.
// `KeyedTableDefer(table, false)` ends it: the deferred entries and the
// tree's are linked in one pass into the shape `TableKeyBalance` gives, and
// `count` becomes their number; a deferred key that repeats a key in the
// tree or an earlier deferred one goes back to the free list. Returns the
// number of entries linked, or -1 when no deferral runs.
TableResult KeyedTableDefer(int table, bool defer);

// The entry after entry `entry` in key order, or the first for `entry` 0,
// found by following the tree's links (no key is compared): a walk in key
// order from 0 meets every entry in the tree once. 0 past the last, and
// for an entry that is not in the tree (free, deferred, outside the
// table); -1 when `table` is not in use.
TableResult KeyedTableNext(int table, int entry);

// Rebuilds the tree of table `table` in one pass over at most `count`
// entries; returns the middle position used as root, or 0 when the tree
// holds more than `count` entries (it is then left as it was and
// "*ERROR* TableKeyBalance() keys table corrupted." goes to the log). The
// table's inserts call it; it is public for tests and diagnostics.
int TableKeyBalance(int table, int count);

}  // namespace tavlin
