/*
 * Exercises the numbered keyed tables, every operation going through one KeyedTable call that
 * takes an operation code, a table number, an entry number, flags, a search mode and a data or key
 * pointer, returning an entry number, 0 for nothing found or -1 for a refused call. Table slots
 * are shared state for the whole run, so the fixture destroys every slot before and after each
 * test, and table numbers come back from 1 upward. Inspect locks a table, reads the raw link words
 * of every entry from the entries block, and checks the tree and free list. Calls follow fixed
 * orders: Lock before Address and Unlock after, and KeyedTableDefer(true) before a batch of
 * inserts that KeyedTableDefer(false) then merges into the tree. The last test replays random
 * operations against a std::map model and checks the whole table after each step.
 */
#include "containers/keyed_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "messages/log.h"

namespace tavlin {
namespace {

// The records most tests store: a 16-byte zero-padded name as key, then a
// payload.
struct Rec {
  char name[16];
  std::int32_t payload;
  char rest[4];
};
// Rec must be exactly 16 + 4 + 4 bytes with no padding, since Make passes sizeof(Rec) as the
// table's data size and the key length of 16 covers exactly the name field.
static_assert(sizeof(Rec) == 24);

// The record is zero-filled first and at most 16 name bytes are copied, so shorter names are
// zero-padded and a 16-character name is stored without a terminator.
Rec MakeRec(const std::string& name, std::int32_t payload = 0) {
  Rec r{};
  std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name));
  r.payload = payload;
  return r;
}

// Builds the bare 16-byte key that searches take, padded the same way as MakeRec, so it compares
// equal to the name of a record made from the same string.
std::array<char, 16> KeyOf(const std::string& name) {
  std::array<char, 16> k{};
  std::memcpy(k.data(), name.data(), std::min(name.size(), k.size()));
  return k;
}

// Zero-padded to four digits, e.g. Name(7) is "k0007", so byte order of the names matches numeric
// order for 0 to 9999; ascending and descending insert tests rely on that.
std::string Name(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "k%04d", i);
  return text;
}

// Entry data sits 6 bytes into an entry, so it is only 2-byte aligned: its
// fields are copied, never read through a cast.
std::int32_t PayloadAt(const std::uint8_t* data) {
  // Copies a whole Rec out of the entry, so sizeof(Rec) bytes must lie behind data.
  Rec r;
  std::memcpy(&r, data, sizeof r);
  return r.payload;
}
void SetPayloadAt(std::uint8_t* data, std::int32_t payload) {
  // Writes only the payload bytes, found by offsetof, so the stored key is never touched.
  std::memcpy(data + offsetof(Rec, payload), &payload, sizeof payload);
}

// Link words are read by memcpy in host byte order, because entry headers carry no alignment
// guarantee.
std::uint16_t Word(const std::uint8_t* at) {
  std::uint16_t w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

class KeyedTableTest : public ::testing::Test {
 protected:
  // Tests expect particular table numbers (a fresh Make gives 1, and table 2 is taken as unused),
  // so every slot is released both before and after each test.
  void SetUp() override { DestroyAll(); }
  void TearDown() override { DestroyAll(); }
  static void DestroyAll() {
    for (int t = 1; t <= kKeyedTableCount; ++t) KeyedTable(kKeyedDestroy, t);
  }

  // Create takes data size, capacity, key offset (always 0 here) and key length; EXPECT_GE records
  // a failure but lets the test go on with the -1 that comes back.
  static int Make(int capacity, int data_size = sizeof(Rec), int key_length = 16) {
    const auto t = static_cast<int>(KeyedTable(kKeyedCreate, data_size, capacity, 0, key_length));
    EXPECT_GE(t, 1);
    return t;
  }
  // Returns a mutable reference into the table's own descriptor, which is how a test can overwrite
  // count to simulate corruption.
  static KeyedTableDescriptor& Desc(int t) {
    return *TablePointer<KeyedTableDescriptor>(KeyedTable(kKeyedDescriptor, t));
  }
  // The whole record is passed; the result is the entry number used, 0 when the key is already
  // present, or -1 on a refused call.
  static TableResult Insert(int t, const std::string& name, std::int32_t payload = 0) {
    const Rec r = MakeRec(name, payload);
    return KeyedTable(kKeyedInsert, t, 0, 0, 0, &r);
  }
  // kKeyedLookUpOnly keeps the table from copying a record back into the 16-byte key array, which
  // is smaller than a Rec; the result is the entry number or 0.
  static TableResult Find(int t, const std::string& name, int mode = kKeyedEqual) {
    const auto k = KeyOf(name);
    return KeyedTable(kKeyedRead, t, 0, kKeyedLookUpOnly, mode, k.data());
  }

  // The shape of a table as seen through the block, read under a lock
  // (taken here when the caller holds none).
  struct Shape {
    // Empty when every check passed; otherwise it holds the first failure, and later checks stop.
    std::string error;                  // empty when the table is sound
    std::vector<int> in_order;          // entries of the tree in key order
    // All four maps are keyed by entry number; depth counts the root as 1.
    std::map<int, int> parent, left, right, depth;
    std::vector<int> free_list;         // head first
    int root = 0;
  };

  // Lock returns a positive block only when this call took the lock; if the caller already holds
  // it, Lock returns -1, the table is read the same way and is left locked. d.entries points at
  // the block only while the table is locked.
  static Shape Inspect(int t) {
    Shape s;
    const bool lock_here = KeyedTable(kKeyedLock, t) > 0;
    KeyedTableDescriptor& d = Desc(t);
    const std::uint8_t* anchor = d.entries;
    // Entry 0 is the anchor at the start of the block: its right word holds the root and its left
    // word heads the free list. Other entries are found by stepping back kKeyedDataOffset from the
    // data address the table reports.
    auto links = [&](int n) -> const std::uint8_t* {
      if (n == 0) return anchor;
      auto* data = TablePointer<std::uint8_t>(KeyedTable(kKeyedAddress, t, n));
      return data ? data - kKeyedDataOffset : nullptr;
    };
    auto parent = [&](int n) { return Word(links(n) + kKeyedParentOffset); };
    auto left = [&](int n) { return Word(links(n) + kKeyedLeftOffset); };
    auto right = [&](int n) { return Word(links(n) + kKeyedRightOffset); };
    // The key sits 6 + keyOffset bytes into the entry. std::string compares through
    // char_traits<char>, which orders bytes as unsigned char, so the order check matches unsigned
    // byte order.
    auto key = [&](int n) { return std::string(reinterpret_cast<const char*>(links(n)) + 6 + d.keyOffset, d.keyLength); };

    s.root = right(0);
    std::set<int> seen;
    // Iterative in-order walk with parent checks.
    std::vector<std::pair<int, int>> stack;  // entry, depth
    int n = s.root, depth = 1;
    // The root's parent word must be 0; any other value means the root is linked under another
    // entry.
    if (n != 0 && parent(n) != 0) s.error = "root has a parent";
    while ((n != 0 || !stack.empty()) && s.error.empty()) {
      while (n != 0) {
        // The seen set catches out-of-range numbers, cycles, and entries reached twice, including
        // an entry that is both in the tree and on the free list.
        if (n < 1 || n > d.capacity || !seen.insert(n).second) {
          s.error = "bad or repeated entry " + std::to_string(n);
          break;
        }
        // A right word equal to kKeyedFreeMark marks a free entry, so no entry in the tree may
        // carry it.
        if (right(n) == kKeyedFreeMark) s.error = "free entry in the tree " + std::to_string(n);
        stack.emplace_back(n, depth);
        const int l = left(n);
        if (l != 0 && parent(l) != n) s.error = "parent link of " + std::to_string(l);
        n = l;
        ++depth;
      }
      if (!s.error.empty() || stack.empty()) break;
      auto [e, e_depth] = stack.back();
      stack.pop_back();
      // Strictly increasing keys, so a duplicate key in the tree fails here too.
      if (!s.in_order.empty() && key(s.in_order.back()) >= key(e)) s.error = "keys out of order at " + std::to_string(e);
      s.in_order.push_back(e);
      s.parent[e] = parent(e);
      s.left[e] = left(e);
      s.right[e] = right(e);
      s.depth[e] = e_depth;
      const int r = right(e);
      if (r != 0 && parent(r) != e) s.error = "parent link of " + std::to_string(r);
      n = r;
      depth = e_depth + 1;
    }
    int prev = 0;
    // Free entries are chained through their left words, each parent word points back to the
    // previous free entry (0 for the head), and each right word holds the free mark.
    for (int f = left(0); f != 0 && s.error.empty(); prev = f, f = left(f)) {
      if (f < 1 || f > d.capacity || !seen.insert(f).second) {
        s.error = "bad free entry " + std::to_string(f);
      } else if (parent(f) != prev || right(f) != kKeyedFreeMark) {
        s.error = "free list links of " + std::to_string(f);
      }
      s.free_list.push_back(f);
    }
    // Every entry from 1 to capacity must be in exactly one of the tree or the free list; a lost
    // entry shows up as a smaller seen set.
    if (s.error.empty() && seen.size() != d.capacity) s.error = "entries lost from tree and free list";
    if (lock_here) KeyedTable(kKeyedUnlock, t);
    return s;
  }

  static void RunRandom(unsigned seed, int key_space, int steps);

  // Reads each entry by number in key order and takes the name as a C string, which works because
  // every name used with this helper is shorter than 16 bytes and so zero-terminated.
  static std::vector<std::string> Keys(int t, const Shape& s) {
    std::vector<std::string> keys;
    Rec r{};
    for (int e : s.in_order) {
      KeyedTable(kKeyedRead, t, e, 0, 0, &r);
      keys.emplace_back(r.name);
    }
    return keys;
  }
};

TEST_F(KeyedTableTest, EntrySizesArePowersOfTwo) {
  struct Case {
    int data_size, entry_size;
  } cases[] = {{142, 256}, {16, 32}, {42, 64}, {1, 8}, {2, 8}, {26, 32}, {27, 64}, {32762, 32768}};
  for (const auto& c : cases) {
    const int t = Make(4, c.data_size, 1);
    const KeyedTableDescriptor& d = Desc(t);
    EXPECT_EQ(d.entrySize, c.entry_size) << c.data_size;
    EXPECT_EQ(d.entryNeed, c.data_size + 6);
    EXPECT_EQ(d.dataSize, c.data_size);
    EXPECT_EQ(d.capacity, 4);
    EXPECT_EQ(d.keyLength, 1);
    EXPECT_EQ(d.keyOffset, 0);
    EXPECT_EQ(d.count, 0);
    // A fresh table owns an entries block but exposes no pointer to it until it is locked.
    EXPECT_NE(d.entriesBlock, 0);
    EXPECT_EQ(d.entries, nullptr);
    KeyedTable(kKeyedDestroy, t);
  }
}

TEST_F(KeyedTableTest, CreateRefusesBadArguments) {
  struct Case {
    int data_size, capacity, key_offset, key_length;
  } cases[] = {
      {0, 4, 0, 1},  {16, 0, 0, 16},    {16, 4, 0, 0},     {16, 4, 0, 17},     {16, 4, 1, 16},
      {-1, 4, 0, 1}, {16, -4, 0, 16},   {16, 4, -1, 8},    {32763, 4, 0, 16},  {16, 65535, 0, 16},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyedTable(kKeyedCreate, c.data_size, c.capacity, c.key_offset, c.key_length), -1)
        << c.data_size << " " << c.capacity << " " << c.key_offset << " " << c.key_length;
  }
  // Each create takes the lowest free slot, so numbers run 1 up to kKeyedTableCount, and one more
  // create is refused once all slots are in use.
  for (int i = 1; i <= kKeyedTableCount; ++i) EXPECT_EQ(KeyedTable(kKeyedCreate, 16, 1, 0, 16), i);
  EXPECT_EQ(KeyedTable(kKeyedCreate, 16, 1, 0, 16), -1);
}

TEST_F(KeyedTableTest, BadTableNumbersAreRefused) {
  Make(4);
  const Rec r = MakeRec("a");
  // With only table 1 in use, 0, -1, 2 and 33 are refused for every operation code from
  // kKeyedDestroy through 11.
  for (int op = kKeyedDestroy; op <= 11; ++op) {
    for (int table : {0, -1, 2, 33}) EXPECT_EQ(KeyedTable(op, table, 1, 0, 'e', &r), -1) << op;
  }
  // Operation code 11 is refused even on a table that is in use.
  EXPECT_EQ(KeyedTable(11, 1), -1);
}

TEST_F(KeyedTableTest, GrowthAppendsEightAndHandsOutTheLastFirst) {
  const int t = Make(16);
  for (int i = 1; i <= 16; ++i) ASSERT_EQ(Insert(t, Name(i)), i);
  // When the table is full, it grows by eight entries and hands out the highest new entry: 16 + 8
  // = 24. Entries 17 to 23 go onto the free list with 17 at the head, so they are then handed out
  // in ascending order.
  EXPECT_EQ(Insert(t, Name(17)), 24);
  EXPECT_EQ(Desc(t).capacity, 24);
  for (int i = 18; i <= 24; ++i) EXPECT_EQ(Insert(t, Name(i)), i - 1);
  EXPECT_EQ(Insert(t, Name(25)), 32) << "the next growth";
  const Shape s = Inspect(t);
  EXPECT_EQ(s.error, "");
  EXPECT_EQ(s.in_order.size(), 25u);
  // The second growth goes from 24 to 32 and hands out 32, leaving 25 to 31 on the free list, head
  // first.
  EXPECT_EQ(s.free_list, (std::vector<int>{25, 26, 27, 28, 29, 30, 31}));
}

TEST_F(KeyedTableTest, ExistingAndAllZeroKeysAreNotInserted) {
  const int t = Make(4);
  ASSERT_EQ(Insert(t, "alpha", 1), 1);
  // A repeated key returns 0, keeps the first record's data, leaves the count unchanged and uses
  // up no entry, as the next insert taking entry 2 shows.
  EXPECT_EQ(Insert(t, "alpha", 2), 0);
  EXPECT_EQ(Insert(t, "", 3), 0) << "the anchor's key";
  EXPECT_EQ(Desc(t).count, 1);
  Rec r{};
  const auto k = KeyOf("alpha");
  std::memcpy(r.name, k.data(), 16);
  // Without kKeyedLookUpOnly, a read by key copies the stored record over the buffer, so the
  // payload shows what the table kept.
  EXPECT_EQ(KeyedTable(kKeyedRead, t, 0, 0, kKeyedEqual, &r), 1);
  EXPECT_EQ(r.payload, 1) << "the first data stays";
  EXPECT_EQ(Insert(t, "beta"), 2) << "no entry was used up";
  EXPECT_EQ(KeyedTable(kKeyedInsert, t, 0, 0, 0, nullptr), -1);
}

TEST_F(KeyedTableTest, SearchModes) {
  const int t = Make(8);
  for (const char* name : {"b", "d", "f", "h"}) Insert(t, name);
  struct Case {
    const char* key;
    int mode;
    const char* found;  // nullptr = 0
  } cases[] = {
      {"d", 'e', "d"}, {"d", 'o', "d"}, {"d", 'g', "f"}, {"c", 'e', nullptr}, {"c", 'o', "d"},
      {"c", 'g', "d"}, {"h", 'g', nullptr}, {"i", 'o', nullptr}, {"a", 'o', "b"}, {"", 'g', "b"},
      {"", 'o', "b"},  {"", 'e', nullptr},
  };
  for (const auto& c : cases) {
    const TableResult n = Find(t, c.key, c.mode);
    // Expected results are compared as entry numbers, found by exact look-up of the expected key.
    const TableResult expected = c.found ? Find(t, c.found) : 0;
    EXPECT_EQ(n, expected) << c.key << " " << static_cast<char>(c.mode);
  }
  EXPECT_EQ(Find(t, "d", 'n'), -1) << "unknown mode";
  EXPECT_EQ(KeyedTable(kKeyedRead, t, 0, kKeyedLookUpOnly, 'e', nullptr), -1);

  // Repeating 'g' walks in key order, the buffer carrying the key.
  Rec r{};
  std::string walk;
  while (KeyedTable(kKeyedRead, t, 0, 0, kKeyedNext, &r) > 0) walk += r.name;
  EXPECT_EQ(walk, "bdfh");
}

TEST_F(KeyedTableTest, KeysCompareAsUnsignedBytes) {
  // Ten-byte keys: differences in the first word, the second, and the tail.
  const auto t = static_cast<int>(KeyedTable(kKeyedCreate, 10, 8, 0, 10));
  // Expected order: a difference in the tail (0x01 before 0xFF after equal bytes), in the first
  // word, and a leading 0xE9 byte placed after "zebra", which holds only if bytes compare as
  // unsigned.
  const std::string keys[] = {
      std::string("zebra\0\0\0\0\0", 10), std::string("\xE9t\xE9\0\0\0\0\0\0\0", 10),
      std::string("abcdefgh\0\x01", 10),     std::string("abcdefgh\0\xFF", 10),
      std::string("abcdefgh\x01\0", 10),     std::string("abcdefg\0\0\0", 10),
  };
  for (const auto& k : keys) ASSERT_GT(KeyedTable(kKeyedInsert, t, 0, 0, 0, k.data()), 0);
  std::vector<std::string> order;
  std::string buffer(10, '\0');
  while (KeyedTable(kKeyedRead, t, 0, 0, kKeyedNext, buffer.data()) > 0) order.push_back(buffer);
  EXPECT_EQ(order, (std::vector<std::string>{keys[5], keys[2], keys[3], keys[4], keys[0], keys[1]}));
}

TEST_F(KeyedTableTest, ReadCopiesOrOnlyLooksUp) {
  const int t = Make(8);
  Insert(t, "x", 42);
  Rec buffer = MakeRec("x", 7);
  // Look-up only returns the entry number but leaves the buffer alone, so the payload keeps the
  // caller's 7.
  EXPECT_EQ(KeyedTable(kKeyedRead, t, 0, kKeyedLookUpOnly, kKeyedEqual, &buffer), 1);
  EXPECT_EQ(buffer.payload, 7) << "look-up only leaves the buffer";
  EXPECT_EQ(KeyedTable(kKeyedRead, t, 0, 0, kKeyedEqual, &buffer), 1);
  EXPECT_EQ(buffer.payload, 42);
  Rec by_number{};
  // With a nonzero entry number, read copies that entry directly with no search.
  EXPECT_EQ(KeyedTable(kKeyedRead, t, 1, 0, 0, &by_number), 1);
  EXPECT_EQ(by_number.payload, 42);
  EXPECT_EQ(KeyedTable(kKeyedRead, t, 1, 0, 0, nullptr), -1) << "nowhere to copy";
  for (int entry : {2, 9, -1}) {
    // A free entry (2), one past capacity (9) and a negative number all give 0 rather than -1.
    EXPECT_EQ(KeyedTable(kKeyedRead, t, entry, 0, 0, &by_number), 0) << "free or outside: " << entry;
  }
}

TEST_F(KeyedTableTest, UpdateKeepsTheKey) {
  const int t = Make(8);
  Insert(t, "a", 1);
  Insert(t, "c", 3);
  Rec r = MakeRec("c", 30);
  // Update finds the entry by the key inside the new record and overwrites its data, returning the
  // entry number.
  EXPECT_EQ(KeyedTable(kKeyedUpdate, t, 0, 0, kKeyedEqual, &r), 2);
  r = MakeRec("a", 10);
  EXPECT_EQ(KeyedTable(kKeyedUpdate, t, 1, 0, 0, &r), 1);
  r = MakeRec("b", 99);
  EXPECT_EQ(KeyedTable(kKeyedUpdate, t, 0, 0, kKeyedEqual, &r), 0);
  // Every update whose record key differs from the key of the entry it reaches is refused with 0:
  // the 'o' search from "b" reaches "c", and entry 1 holds "a".
  EXPECT_EQ(KeyedTable(kKeyedUpdate, t, 0, 0, kKeyedEqualOrNext, &r), 0) << "would rename c";
  EXPECT_EQ(KeyedTable(kKeyedUpdate, t, 1, 0, 0, &r), 0) << "would rename a";
  r = MakeRec("a", 99);
  // The 'g' search from "a" reaches "c", whose key differs from the record's "a", so nothing
  // changes.
  EXPECT_EQ(KeyedTable(kKeyedUpdate, t, 0, 0, kKeyedNext, &r), 0);
  EXPECT_EQ(KeyedTable(kKeyedUpdate, t, 5, 0, 0, &r), 0) << "free entry";
  EXPECT_EQ(KeyedTable(kKeyedUpdate, t, 1, 0, 0, nullptr), -1);
  Rec out{};
  KeyedTable(kKeyedRead, t, 1, 0, 0, &out);
  EXPECT_EQ(out.payload, 10);
  KeyedTable(kKeyedRead, t, 2, 0, 0, &out);
  EXPECT_EQ(out.payload, 30);
  EXPECT_EQ(Inspect(t).error, "");
}

TEST_F(KeyedTableTest, AddressNeedsTheLockAndEndsAWalkByNumber) {
  const int t = Make(6);
  for (int i = 1; i <= 6; ++i) Insert(t, Name(i), i);
  // Address hands out raw pointers and is refused with -1 until the table is locked.
  EXPECT_EQ(KeyedTable(kKeyedAddress, t, 1), -1) << "not locked";
  const TableResult block = KeyedTable(kKeyedLock, t);
  ASSERT_GT(block, 0);
  // Lock returns the entries block, the same pointer the descriptor exposes while the table is
  // locked.
  EXPECT_EQ(Desc(t).entries, TablePointer<std::uint8_t>(block));
  EXPECT_EQ(KeyedTable(kKeyedLock, t), -1) << "locked already";
  ASSERT_EQ(KeyedTable(kKeyedDelete, t, 5), 5);

  // The walk the plan window does: address 1, 2, ... until 0, skipping free.
  std::vector<int> payloads;
  for (int n = 1;; ++n) {
    auto* data = TablePointer<std::uint8_t>(KeyedTable(kKeyedAddress, t, n));
    if (data == nullptr) {
      EXPECT_EQ(n, 7) << "capacity + 1 ends the walk";
      break;
    }
    // Entry n's data sits at block + n * entrySize + kKeyedDataOffset, so the anchor, entry 0,
    // takes the first slot of the block.
    EXPECT_EQ(data, TablePointer<std::uint8_t>(block) + n * Desc(t).entrySize + kKeyedDataOffset);
    // The word right before the data holds kKeyedFreeMark when the entry is free, so deleted entry
    // 5 is skipped.
    if (Word(data - 2) == kKeyedFreeMark) continue;
    Rec r;
    std::memcpy(&r, data, sizeof r);
    payloads.push_back(r.payload);
  }
  EXPECT_EQ(payloads, (std::vector<int>{1, 2, 3, 4, 6}));
  const auto k = KeyOf(Name(3));
  auto* by_key = TablePointer<std::uint8_t>(KeyedTable(kKeyedAddress, t, 0, 0, kKeyedEqual, k.data()));
  ASSERT_NE(by_key, nullptr);
  EXPECT_EQ(PayloadAt(by_key), 3);
  // Unlike an address taken while unlocked, a negative entry number while locked gives 0, which is
  // not an error.
  EXPECT_EQ(KeyedTable(kKeyedAddress, t, -3), 0);
  EXPECT_EQ(KeyedTable(kKeyedUnlock, t), 1);
  // Unlocking withdraws the block pointer, so later Address calls are refused again.
  EXPECT_EQ(Desc(t).entries, nullptr);
  EXPECT_EQ(KeyedTable(kKeyedAddress, t, 1), -1);
}

TEST_F(KeyedTableTest, DeleteSetsTheFreeMarkAndReusesTheEntryFirst) {
  const int t = Make(8);
  for (int i = 1; i <= 8; ++i) Insert(t, Name(i), i);
  EXPECT_EQ(KeyedTable(kKeyedDelete, t, 5), 5);
  EXPECT_EQ(Desc(t).count, 7);
  ASSERT_GT(KeyedTable(kKeyedLock, t), 0);
  auto* data = TablePointer<std::uint8_t>(KeyedTable(kKeyedAddress, t, 5));
  ASSERT_NE(data, nullptr);
  // Deleting only marks the entry free and links it onto the free list; the data bytes stay as
  // they were.
  EXPECT_EQ(Word(data - 2), kKeyedFreeMark);
  Rec left_as_it_was;
  std::memcpy(&left_as_it_was, data, sizeof left_as_it_was);
  EXPECT_EQ(left_as_it_was.payload, 5);
  KeyedTable(kKeyedUnlock, t);

  EXPECT_EQ(KeyedTable(kKeyedDelete, t, 5), 0) << "already free";
  // Deleting a free entry, an entry past capacity or a missing key returns 0; a null key pointer
  // returns -1.
  EXPECT_EQ(KeyedTable(kKeyedDelete, t, 9), 0);
  EXPECT_EQ(KeyedTable(kKeyedDelete, t, 0, 0, kKeyedEqual, KeyOf("zz").data()), 0);
  EXPECT_EQ(KeyedTable(kKeyedDelete, t, 0, 0, kKeyedEqual, nullptr), -1);
  EXPECT_EQ(KeyedTable(kKeyedDelete, t, 0, 0, kKeyedNext, KeyOf("").data()), 1) << "the first key";
  // The free list hands out the most recently freed entry first: entry 1 was freed after 5, so it
  // is reused before 5.
  EXPECT_EQ(Insert(t, "new"), 1) << "the last deleted is the free list's head";
  EXPECT_EQ(Insert(t, "new2"), 5);
  EXPECT_EQ(Inspect(t).error, "");
}

TEST_F(KeyedTableTest, RemovingARootWithTwoChildren) {
  // b d c a: b is the root with a on the left and d (with c) on the right.
  const int t = Make(8);
  // Four inserts do not trigger a rebuild, so the tree keeps insertion shape; b takes entry 1.
  for (const char* name : {"b", "d", "c", "a"}) Insert(t, name);
  EXPECT_EQ(KeyedTable(kKeyedDelete, t, 0, 0, kKeyedEqual, KeyOf("b").data()), 1);
  const Shape s = Inspect(t);
  ASSERT_EQ(s.error, "");
  const int a = static_cast<int>(Find(t, "a")), c = static_cast<int>(Find(t, "c"));
  const int d = static_cast<int>(Find(t, "d"));
  // Removing a node with two children lifts its right child into its place and attaches the old
  // left subtree as the left child of the smallest key in the right subtree.
  EXPECT_EQ(s.root, d) << "the right child moves up";
  EXPECT_EQ(s.left.at(d), c);
  EXPECT_EQ(s.left.at(c), a) << "the old left subtree hangs below the smallest key";
  EXPECT_EQ(Keys(t, s), (std::vector<std::string>{"a", "c", "d"}));
}

TEST_F(KeyedTableTest, RemovalAtEachShape) {
  struct Case {
    const char* inserts;
    char removed;
    const char* remaining;
  } cases[] = {
      {"b", 'b', ""},       {"ba", 'b', "a"},     {"bc", 'b', "c"},    {"bac", 'a', "bc"},
      {"bac", 'c', "ab"},   {"dbfaceg", 'b', "acdefg"}, {"dbfaceg", 'f', "abcdeg"},
      {"dbfaceg", 'd', "abcefg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inserts + std::string(" - ") + c.removed);
    const int t = Make(8);
    for (const char* p = c.inserts; *p; ++p) Insert(t, std::string(1, *p));
    EXPECT_GT(KeyedTable(kKeyedDelete, t, 0, 0, kKeyedEqual, KeyOf(std::string(1, c.removed)).data()), 0);
    const Shape s = Inspect(t);
    EXPECT_EQ(s.error, "");
    std::string keys;
    for (const auto& k : Keys(t, s)) keys += k;
    EXPECT_EQ(keys, c.remaining);
    // The descriptor's count must drop in step with the keys still reachable.
    EXPECT_EQ(Desc(t).count, keys.size());
    KeyedTable(kKeyedDestroy, t);
  }
}

// The tree as key-order positions (1-based): the root, then for each entry
// with children "entry:left,right" (0 = none).
std::string ShapeText(const std::vector<int>& in_order, const std::map<int, int>& left,
                      const std::map<int, int>& right, int root) {
  std::map<int, int> position;
  for (std::size_t i = 0; i < in_order.size(); ++i) position[in_order[i]] = static_cast<int>(i) + 1;
  auto pos = [&](int e) { return e == 0 ? 0 : position.at(e); };
  std::ostringstream out;
  out << "root " << pos(root);
  for (int e : in_order) {
    if (left.at(e) || right.at(e)) out << "; " << pos(e) << ":" << pos(left.at(e)) << "," << pos(right.at(e));
  }
  return out.str();
}

TEST_F(KeyedTableTest, RebuildShapes) {
  struct Case {
    int records;
    const char* shape;
  } cases[] = {
      {7, "root 4; 2:1,3; 4:2,6; 6:5,7"},
      {12, "root 8; 2:1,3; 4:2,6; 6:5,7; 8:4,12; 10:9,11; 12:10,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.records);
    const int t = Make(16);
    for (int i = 1; i <= c.records; ++i) Insert(t, Name(i));
    const Shape s = Inspect(t);
    ASSERT_EQ(s.error, "");
    EXPECT_EQ(ShapeText(s.in_order, s.left, s.right, s.root), c.shape);
    KeyedTable(kKeyedDestroy, t);
  }
}

TEST_F(KeyedTableTest, PowerOfTwoRebuildKeepsEveryEntry) {
  for (int n : {8, 16, 32, 64}) {
    SCOPED_TRACE(n);
    const int t = Make(n);
    for (int i = 1; i <= n; ++i) Insert(t, Name(i));
    // For a power-of-two count n, the root is the (n/2)-th key and the largest key hangs right of
    // the one before it, so the height is log2(n) + 1, e.g. 4 for 8 keys.
    EXPECT_EQ(TableKeyBalance(t, n), n / 2);
    const Shape s = Inspect(t);
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.in_order.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(s.depth.at(s.root), 1);
    EXPECT_EQ(s.root, s.in_order[static_cast<std::size_t>(n / 2 - 1)]);
    EXPECT_EQ(s.parent.at(s.in_order.back()), s.in_order[static_cast<std::size_t>(n - 2)])
        << "the last entry hangs right of the one before it";
    int height = 0;
    for (const auto& [e, depth] : s.depth) height = std::max(height, depth);
    int log2 = 0;
    while ((1 << log2) < n) ++log2;
    EXPECT_EQ(height, log2 + 1);
    KeyedTable(kKeyedDestroy, t);
  }
}

// count, gathered + 1, gathered + 5 and 3 * gathered all exceed or equal the keys present; each
// rebuild must still leave a sound tree holding exactly the gathered entries.
TEST_F(KeyedTableTest, RebuildWithFewerEntriesThanCount) {
  // During a removal the count exceeds the entries still in the tree; the
  // topmost entry then takes the anchor's right word.
  for (int gathered = 1; gathered <= 40; ++gathered) {
    for (int count : {gathered, gathered + 1, gathered + 5, 3 * gathered}) {
      const int t = Make(64);
      for (int i = 1; i <= gathered; ++i) Insert(t, Name(i));
      TableKeyBalance(t, count);
      const Shape s = Inspect(t);
      EXPECT_EQ(s.error, "") << gathered << " of " << count;
      EXPECT_EQ(s.in_order.size(), static_cast<std::size_t>(gathered)) << gathered << " of " << count;
      KeyedTable(kKeyedDestroy, t);
    }
  }
}

TEST_F(KeyedTableTest, AscendingAndDescendingInsertsRebuildOnSchedule) {
  // After a rebuild the newest key (the largest or the smallest) is no deeper
  // than the one inserted before it; without one it hangs a level below it.
  auto rebuild_points = [](bool ascending, int n) {
    const int t = Make(64);
    std::vector<int> points;
    int previous_depth = 0;
    for (int i = 1; i <= n; ++i) {
      const auto e = static_cast<int>(Insert(t, Name(ascending ? i : 1000 - i)));
      const Shape s = Inspect(t);
      EXPECT_EQ(s.error, "");
      const int depth = s.depth.at(e);
      if (i > 1 && depth <= previous_depth) points.push_back(i);
      previous_depth = depth;
    }
    KeyedTable(kKeyedDestroy, t);
    return points;
  };
  EXPECT_EQ(rebuild_points(true, 55), (std::vector<int>{7, 12, 19, 25, 31, 36, 44, 51}));
  EXPECT_EQ(rebuild_points(false, 30), (std::vector<int>{7, 12, 17, 21, 25, 29}));
}

TEST_F(KeyedTableTest, NoRebuildWithFourRecords) {
  const int t = Make(8);
  for (int i = 1; i <= 4; ++i) Insert(t, Name(i));
  // TableKeyBalance returns 2 for four records but leaves the ascending inserts as a chain, so the
  // fourth key sits at depth 4.
  EXPECT_EQ(TableKeyBalance(t, 4), 2);
  const Shape s = Inspect(t);
  EXPECT_EQ(s.depth.at(static_cast<int>(Find(t, Name(4)))), 4) << "still a chain";
}

// Redirects the log to a fresh file in the gtest temporary directory, with options cleared and all
// sixteen class bits set, and restores the saved settings when it goes out of scope.
class LogToFile {
 public:
  LogToFile() {
    LogGetSettings(&saved_);
    LogSettings s = saved_;
    path_ = ::testing::TempDir() + "containers_test.log";
    // The old file is removed first, so Text returns only what this test logs.
    std::remove(path_.c_str());
    std::snprintf(s.path, sizeof s.path, "%s", path_.c_str());
    s.options = 0;
    s.classMask = 0xFFFF;
    LogSetSettings(&s);
  }
  ~LogToFile() { LogSetSettings(&saved_); }
  std::string Text() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

 private:
  LogSettings saved_{};
  std::string path_;
};

TEST_F(KeyedTableTest, CorruptedCountIsLoggedAndTheTreeKept) {
  LogToFile log;
  const int t = Make(16);
  for (int i = 1; i <= 6; ++i) Insert(t, Name(i));
  const Shape before = Inspect(t);
  // The count is set below the six keys the tree holds, which the balancing step treats as
  // corruption.
  Desc(t).count = 4;  // fewer than the tree holds
  EXPECT_EQ(Insert(t, Name(7)), 7) << "the insertion still counts as done";
  // Exactly one error line is logged, with a CR LF ending.
  EXPECT_EQ(log.Text(), "*ERROR* TableKeyBalance() keys table corrupted.\r\n");
  const Shape after = Inspect(t);
  ASSERT_EQ(after.error, "");
  EXPECT_EQ(after.root, before.root);
  // Six ascending keys form a chain of depth 6 before any rebuild; with the rebuild refused, the
  // new entry 7 hangs one level lower, at depth 7.
  EXPECT_EQ(after.depth.at(7), 7) << "no rebuild: the chain grew by one";
  EXPECT_EQ(TableKeyBalance(t, 6), 0);
  EXPECT_EQ(TableKeyBalance(t, 7), 4);
  // A table number not in use gives -1.
  EXPECT_EQ(TableKeyBalance(99, 7), -1);
}

TEST_F(KeyedTableTest, PointersSurviveGrowthWhileLocked) {
  const int t = Make(2);
  Insert(t, "a", 1);
  Insert(t, "b", 2);
  ASSERT_GT(KeyedTable(kKeyedLock, t), 0);
  auto* a = TablePointer<std::uint8_t>(KeyedTable(kKeyedAddress, t, 1));
  ASSERT_NE(a, nullptr);
  // Thirty inserts grow the table well past its capacity of 2 while a pointer into entry 1 is
  // held; the pointer must still address the same live data.
  for (int i = 0; i < 30; ++i) ASSERT_GT(Insert(t, Name(i), 100 + i), 0);
  EXPECT_EQ(PayloadAt(a), 1) << "entry 1 did not move";
  // A write through the pointer kept across growth must show up later, after unlocking and locking
  // again.
  SetPayloadAt(a, 11);
  auto* grown = TablePointer<std::uint8_t>(KeyedTable(kKeyedAddress, t, 0, 0, kKeyedEqual, KeyOf(Name(29)).data()));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(PayloadAt(grown), 129);
  EXPECT_EQ(Inspect(t).error, "");
  KeyedTable(kKeyedUnlock, t);

  const TableResult block = KeyedTable(kKeyedLock, t);
  ASSERT_GT(block, 0);
  const KeyedTableDescriptor& d = Desc(t);
  Rec r;
  // After relocking, every entry, old or added during growth, is reached by plain offset from the
  // one returned block.
  std::memcpy(&r, TablePointer<std::uint8_t>(block) + 1 * d.entrySize + kKeyedDataOffset, sizeof r);
  EXPECT_EQ(r.payload, 11);
  const auto last = static_cast<std::size_t>(Find(t, Name(29)));
  std::memcpy(&r, TablePointer<std::uint8_t>(block) + last * d.entrySize + kKeyedDataOffset, sizeof r);
  EXPECT_EQ(r.payload, 129) << "one block again after the relock";
  KeyedTable(kKeyedUnlock, t);
}

TEST_F(KeyedTableTest, KeysAtAnOffset) {
  struct Item {
    std::int32_t tag;
    char key[4];
  };
  // An 8-byte item whose 4-byte key starts at offset 4, after the tag.
  const auto t = static_cast<int>(KeyedTable(kKeyedCreate, sizeof(Item), 4, 4, 4));
  ASSERT_GT(t, 0);
  for (const char* k : {"ccc", "aaa", "bbb"}) {
    Item item{k[0], {}};
    std::memcpy(item.key, k, 4);
    ASSERT_GT(KeyedTable(kKeyedInsert, t, 0, 0, 0, &item), 0);
  }
  // Searches take the bare key; data carries it at the offset.
  std::string order;
  char key[4] = {};
  // Look-up only 'g' returns the next entry number without writing the key buffer; the loop then
  // reads the item by number and copies its key into the buffer as the next search key.
  for (TableResult n; (n = KeyedTable(kKeyedRead, t, 0, kKeyedLookUpOnly, kKeyedNext, key)) > 0;) {
    Item item{};
    ASSERT_EQ(KeyedTable(kKeyedRead, t, static_cast<int>(n), 0, 0, &item), n);
    order += static_cast<char>(item.tag);
    std::memcpy(key, item.key, 4);
  }
  EXPECT_EQ(order, "abc");
  Item changed{'z', {'b', 'b', 'b', 0}};
  // Update takes the whole item and searches with the key found at the offset, "bbb", which was
  // the third insert.
  EXPECT_EQ(KeyedTable(kKeyedUpdate, t, 0, 0, kKeyedEqual, &changed), 3);
  EXPECT_EQ(Inspect(t).error, "");
}

// Random operations checked against std::map, with the whole table (tree
// order, parent links, free list, count) checked after every step.
// Key spaces of a few sizes keep the count near 8, 16, 32 and above, and
// runs of consecutive keys make deep insertions, so rebuilds (also of a power
// of two of entries) and removals that re-link a subtree all occur.
TEST_F(KeyedTableTest, DeferredInsertsMatchOneByOne) {
  // A batch of distinct keys entered under a deferral takes the same entry
  // numbers as the same inserts one by one, into a table that already holds
  // keys, and ends as a sound tree of the rebuilt height.
  std::mt19937 rng(4711);
  // Keys are drawn from Name(0) to Name(2999), leaving out 17 and 2999, which are inserted into
  // both tables first, so every batch key is new.
  for (int batch : {1, 3, 4, 5, 8, 31, 200, 1500}) {
    SCOPED_TRACE(batch);
    std::vector<std::string> keys;
    for (int i = 0; i < 3000; ++i) {
      if (i != 17 && i != 2999) keys.push_back(Name(i));
    }
    std::shuffle(keys.begin(), keys.end(), rng);
    keys.resize(static_cast<std::size_t>(batch));
    const int one = Make(16);
    const int bulk = Make(16);
    for (int t : {one, bulk}) {
      Insert(t, Name(17));
      Insert(t, Name(2999));
    }
    std::vector<TableResult> expected, numbers;
    for (const auto& k : keys) expected.push_back(Insert(one, k, 7));
    // Starting a deferral returns 0; a second start while one is open is refused.
    ASSERT_EQ(KeyedTableDefer(bulk, true), 0);
    EXPECT_EQ(KeyedTableDefer(bulk, true), -1) << "one deferral at a time";
    for (const auto& k : keys) numbers.push_back(Insert(bulk, k, 7));
    EXPECT_EQ(numbers, expected);
    // Deferred keys are not in the tree yet, so a search misses them, and deleting a deferred
    // entry is refused.
    EXPECT_EQ(Find(bulk, keys.front()), 0) << "deferred keys are not searched";
    EXPECT_EQ(KeyedTable(kKeyedDelete, bulk, static_cast<int>(numbers.front())), -1);
    // Ending the deferral returns the number of keys merged into the tree, here the whole batch,
    // and a second end is refused.
    EXPECT_EQ(KeyedTableDefer(bulk, false), batch);
    EXPECT_EQ(KeyedTableDefer(bulk, false), -1);

    const Shape a = Inspect(one);
    const Shape b = Inspect(bulk);
    ASSERT_EQ(b.error, "");
    EXPECT_EQ(Keys(bulk, b), Keys(one, a));
    EXPECT_EQ(Desc(bulk).count, Desc(one).count);
    EXPECT_EQ(Desc(bulk).capacity, Desc(one).capacity);
    EXPECT_EQ(b.free_list, a.free_list);
    for (const auto& k : keys) EXPECT_EQ(Find(bulk, k), Find(one, k)) << k;
    int height = 0;
    for (const auto& [e, depth] : b.depth) height = std::max(height, depth);
    int log2 = 0;
    while ((1 << log2) < static_cast<int>(b.in_order.size())) ++log2;
    // The bound is log2 of the key count plus 1, but at least 4; e.g. 1500 + 2 keys gives log2 =
    // 11 and allows height 12.
    EXPECT_LE(height, std::max(log2 + 1, 4));
    // The depth rule still holds for inserts afterwards.
    EXPECT_GT(Insert(bulk, "zzz"), 0);
    EXPECT_EQ(Inspect(bulk).error, "");
    KeyedTable(kKeyedDestroy, one);
    KeyedTable(kKeyedDestroy, bulk);
  }
}

TEST_F(KeyedTableTest, NextFollowsTheTreeInKeyOrder) {
  // Against std::map after random inserts and deletes: the walk by links
  // meets what a walk by searches meets. Free, deferred and out-of-range
  // entries have no next.
  std::mt19937 rng(99);
  const int t = Make(8);
  std::map<std::string, TableResult> model;
  for (int step = 0; step < 600; ++step) {
    // Keys come from a space of 300 names; about a third of steps delete and the rest insert, and
    // the model tracks key to entry number.
    const std::string k = Name(static_cast<int>(rng() % 300));
    if (rng() % 3 == 0) {
      if (KeyedTable(kKeyedDelete, t, 0, 0, kKeyedEqual, KeyOf(k).data()) > 0) model.erase(k);
    } else if (const TableResult n = Insert(t, k); n > 0) {
      model[k] = n;
    }
  }
  std::vector<TableResult> walked, expected;
  // The size guard stops the walk if links ever loop.
  for (TableResult n = KeyedTableNext(t, 0); n > 0 && walked.size() <= model.size();
       n = KeyedTableNext(t, static_cast<int>(n))) {
    walked.push_back(n);
  }
  for (const auto& [key, n] : model) expected.push_back(n);
  EXPECT_EQ(walked, expected);

  // The block returned by Lock starts with the anchor, whose left word is the free list's head;
  // after the deletes there must be one.
  const int free_entry = Word(TablePointer<std::uint8_t>(KeyedTable(kKeyedLock, t)) + kKeyedLeftOffset);
  KeyedTable(kKeyedUnlock, t);
  ASSERT_GT(free_entry, 0);
  ASSERT_EQ(KeyedTableDefer(t, true), 0);
  const TableResult deferred = Insert(t, "zzz");
  ASSERT_GT(deferred, 0);
  // A free entry, a deferred one not yet merged, one past capacity and a negative number all have
  // no next.
  for (const int entry : {free_entry, static_cast<int>(deferred), static_cast<int>(Desc(t).capacity) + 1, -1}) {
    EXPECT_EQ(KeyedTableNext(t, entry), 0) << entry;
  }
  EXPECT_EQ(KeyedTableNext(t, static_cast<int>(expected.back())), 0) << "the last key";
  ASSERT_EQ(KeyedTableDefer(t, false), 1);
  // "zzz" sorts after every "k" name, so once merged it follows the previous last key.
  EXPECT_EQ(KeyedTableNext(t, static_cast<int>(expected.back())), deferred);
  // t is 1 here, and slot 2 is not in use yet.
  EXPECT_EQ(KeyedTableNext(t + 1, 0), -1) << "a table not in use";
  const int empty = Make(4);
  EXPECT_EQ(KeyedTableNext(empty, 0), 0);
}

TEST_F(KeyedTableTest, DeferredKeysAreOrderedByEveryByte) {
  // Keys shorter and longer than the 16 bytes the ordering reads at once.
  for (const int key_length : {4, 24}) {
    SCOPED_TRACE(key_length);
    const int t = Make(8, 32, key_length);
    std::vector<std::string> keys;
    for (int i = 0; i < 40; ++i) {
      std::string k(static_cast<std::size_t>(key_length), 'k');
      // (i * 7) % 40 hits each of 40 values once, so the 40 keys differ in their last byte. For
      // length 24, byte 3 also alternates, so order depends first on byte 3 and then on byte 23,
      // past the first 16 bytes.
      k[static_cast<std::size_t>(key_length) - 1] = static_cast<char>('A' + (i * 7) % 40);
      if (key_length > 16) k[3] = static_cast<char>('a' + i % 2);
      keys.push_back(k);
    }
    keys.push_back(keys[5]);  // a repeat: the first stays
    ASSERT_EQ(KeyedTableDefer(t, true), 0);
    std::vector<TableResult> numbers;
    for (const std::string& k : keys) {
      std::uint8_t data[32] = {};
      std::memcpy(data, k.data(), k.size());
      numbers.push_back(KeyedTable(kKeyedInsert, t, 0, 0, 0, data));
    }
    // The repeat of keys[5] takes an entry during the deferral but is not counted when merging,
    // and keeps out of the walk.
    EXPECT_EQ(KeyedTableDefer(t, false), 40);
    std::vector<std::string> walked;
    for (TableResult n = KeyedTableNext(t, 0); n > 0; n = KeyedTableNext(t, static_cast<int>(n))) {
      std::uint8_t data[32];
      ASSERT_GT(KeyedTable(kKeyedRead, t, static_cast<int>(n), 0, 0, data), 0);
      walked.emplace_back(reinterpret_cast<const char*>(data), static_cast<std::size_t>(key_length));
    }
    std::vector<std::string> sorted(keys.begin(), keys.end() - 1);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(walked, sorted);
    EXPECT_EQ(KeyedTable(kKeyedRead, t, 0, kKeyedLookUpOnly, kKeyedEqual, keys[5].data()), numbers[5]);
    // By number, the repeat's entry now reads as free.
    EXPECT_EQ(KeyedTable(kKeyedRead, t, static_cast<int>(numbers.back()), kKeyedLookUpOnly), 0)
        << "the repeat's entry is free again";
    KeyedTable(kKeyedDestroy, t);
  }
}

TEST_F(KeyedTableTest, DeferredRepeatsGoBackToTheFreeList) {
  // A key inserted twice in a batch, or already in the tree, keeps its
  // first entry; the repeat's entry is free again afterwards.
  const int t = Make(16);
  const auto in_tree = Insert(t, Name(5));
  ASSERT_EQ(KeyedTableDefer(t, true), 0);
  const auto first = Insert(t, Name(9));
  for (int i = 1; i <= 8; ++i) Insert(t, Name(100 + i));
  const auto repeat = Insert(t, Name(9));
  const auto tree_repeat = Insert(t, Name(5));
  // Eleven inserts were deferred, but the repeat of Name(9) and the key already in the tree are
  // dropped, so nine are merged and the tree holds ten.
  EXPECT_EQ(KeyedTableDefer(t, false), 9);
  const Shape s = Inspect(t);
  ASSERT_EQ(s.error, "");
  EXPECT_EQ(s.in_order.size(), 10u);
  EXPECT_EQ(Desc(t).count, 10);
  EXPECT_EQ(Find(t, Name(9)), first);
  EXPECT_EQ(Find(t, Name(5)), in_tree);
  EXPECT_EQ(std::count(s.free_list.begin(), s.free_list.end(), static_cast<int>(repeat)), 1);
  EXPECT_EQ(std::count(s.free_list.begin(), s.free_list.end(), static_cast<int>(tree_repeat)), 1);
}

TEST_F(KeyedTableTest, MatchesStdMapUnderRandomOperations) {
  for (int key_space : {14, 26, 50, 250}) {
    SCOPED_TRACE("key space " + std::to_string(key_space));
    // Each key space gets its own seed, and all tables are released between runs.
    RunRandom(static_cast<unsigned>(7041 + key_space), key_space, 2500);
    DestroyAll();
  }
}

void KeyedTableTest::RunRandom(unsigned seed, int key_space, int steps) {
  std::mt19937 rng(seed);
  const int t = Make(5);
  std::map<std::string, std::pair<int, std::int32_t>> model;  // key -> entry, payload
  // A fresh table hands out entries 1, 2, 3 ... in order, so the modeled free list starts as 1 to
  // 5, head first.
  std::deque<int> free_list{1, 2, 3, 4, 5};                   // head first
  int capacity = 5;
  bool locked = false;
  // Checked after every later step: its address must not change, even when inserts grow the table,
  // while the lock is held.
  std::uint8_t* held = nullptr;  // a pointer kept while locked, to entry held_entry
  int held_entry = 0;
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };

  // Half the keys come from a cursor that moves one step at a time and reverses about once in 40
  // steps, giving runs of ascending and descending inserts; the other half are random.
  int cursor = 0, direction = 1;
  for (int step = 0; step < steps; ++step) {
    if (pick(40) == 0) direction = -direction;
    // Adding key_space keeps the remainder non-negative when direction is -1.
    cursor = (cursor + direction + key_space) % key_space;
    const std::string key = Name(pick(2) ? cursor : pick(key_space));
    const int op = pick(10);
    SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op) + " key " + key);
    const auto found = model.find(key);
    // Ops 0 to 2 insert, 3 deletes by key, 4 deletes by number, 5 and 6 read with 'o' or 'g', 7
    // updates, 8 toggles the lock and the rest take an address by key.
    switch (op) {
      case 0:
      case 1:
      case 2: {
        const std::int32_t payload = static_cast<std::int32_t>(rng());
        const TableResult n = Insert(t, key, payload);
        if (found != model.end()) {
          ASSERT_EQ(n, 0);
          break;
        }
        int expected;
        if (free_list.empty()) {
          // Growth model: with capacity 5, entries 6 to 12 join the back of the free list,
          // capacity becomes 13, and 13 is handed out.
          for (int i = capacity + 1; i < capacity + 8; ++i) free_list.push_back(i);
          capacity += 8;
          expected = capacity;
        } else {
          expected = free_list.front();
          free_list.pop_front();
        }
        ASSERT_EQ(n, expected);
        model[key] = {expected, payload};
        break;
      }
      case 3: {
        const TableResult n = KeyedTable(kKeyedDelete, t, 0, 0, kKeyedEqual, KeyOf(key).data());
        ASSERT_EQ(n, found == model.end() ? 0 : found->second.first);
        if (n > 0) {
          // A freed entry goes to the head of the list, matching the table's last-freed-first
          // reuse.
          free_list.push_front(found->second.first);
          model.erase(found);
        }
        break;
      }
      case 4: {
        // Entry numbers run 1 to capacity + 2, so two are out of range, and out-of-range entries,
        // like free ones, must give 0.
        const int entry = 1 + pick(capacity + 2);
        const TableResult n = KeyedTable(kKeyedDelete, t, entry);
        auto it = model.begin();
        while (it != model.end() && it->second.first != entry) ++it;
        ASSERT_EQ(n, it == model.end() ? 0 : entry);
        if (n > 0) {
          free_list.push_front(entry);
          model.erase(it);
        }
        break;
      }
      case 5:
      case 6: {
        const int mode = op == 5 ? kKeyedEqualOrNext : kKeyedNext;
        // 'o' matches lower_bound (equal or greater), 'g' matches upper_bound (strictly greater).
        auto it = op == 5 ? model.lower_bound(key) : model.upper_bound(key);
        Rec buffer = MakeRec(key);
        const TableResult n = KeyedTable(kKeyedRead, t, 0, 0, mode, &buffer);
        ASSERT_EQ(n, it == model.end() ? 0 : it->second.first);
        if (n > 0) {
          ASSERT_EQ(std::string(buffer.name), it->first);
          ASSERT_EQ(buffer.payload, it->second.second);
        }
        break;
      }
      case 7: {
        const Rec r = MakeRec(key, step);
        const TableResult n = KeyedTable(kKeyedUpdate, t, 0, 0, kKeyedEqual, &r);
        ASSERT_EQ(n, found == model.end() ? 0 : found->second.first);
        // The step number becomes the new payload, so later reads and addresses check that the
        // update landed.
        if (n > 0) found->second.second = step;
        break;
      }
      case 8: {
        if (locked) {
          ASSERT_EQ(KeyedTable(kKeyedUnlock, t), 1);
          held = nullptr;
        } else {
          ASSERT_GT(KeyedTable(kKeyedLock, t), 0);
          if (!model.empty()) {
            // Holds a pointer to the smallest key's entry; the entry may be deleted later, but the
            // memory stays part of the block.
            held_entry = model.begin()->second.first;
            held = TablePointer<std::uint8_t>(KeyedTable(kKeyedAddress, t, held_entry));
            ASSERT_NE(held, nullptr);
            ASSERT_EQ(PayloadAt(held), model.begin()->second.second);
          }
        }
        locked = !locked;
        break;
      }
      default: {
        const TableResult p = KeyedTable(kKeyedAddress, t, 0, 0, kKeyedEqual, KeyOf(key).data());
        if (!locked) {
          // Without the lock, Address is refused with -1; with it, a missing key gives 0.
          ASSERT_EQ(p, -1);
        } else if (found == model.end()) {
          ASSERT_EQ(p, 0);
        } else {
          ASSERT_EQ(PayloadAt(TablePointer<std::uint8_t>(p)), found->second.second);
        }
        break;
      }
    }
    if (held != nullptr) {
      ASSERT_EQ(TablePointer<std::uint8_t>(KeyedTable(kKeyedAddress, t, held_entry)), held)
          << "entries do not move while locked";
      Rec through_held;
      std::memcpy(&through_held, held, sizeof through_held);  // live memory, never freed
    }

    const Shape s = Inspect(t);
    ASSERT_EQ(s.error, "");
    // After every step, the capacity, count, free-list order and in-order entry numbers must all
    // equal the model.
    ASSERT_EQ(Desc(t).capacity, capacity);
    ASSERT_EQ(Desc(t).count, model.size());
    ASSERT_EQ(s.free_list, std::vector<int>(free_list.begin(), free_list.end()));
    std::vector<int> expected_order;
    for (const auto& [k, v] : model) expected_order.push_back(v.first);
    ASSERT_EQ(s.in_order, expected_order);
  }
}

}  // namespace
}  // namespace tavlin
