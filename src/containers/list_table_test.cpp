/*
 * Tests ListTable through its public entry point with GoogleTest, on tables of 4-byte std::int32_t
 * records. A fixture frees every table number around each test and wraps create-and-lock, append,
 * insert and data reads. Walk reads a list forward and backward, compares both directions and
 * restores the current record, so tests can check contents without losing the position they test
 * next. The tests cover table numbering, argument ranges, growth and its limit, pointer lifetime
 * under a lock, navigation off the ends, unlink and insert positions, seek, unlocked behaviour,
 * and a seeded random run checked against vector models.
 */
#include "containers/list_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace tavlin {
namespace {

// Every test starts and ends with all 32 table numbers free.
class ListTableTest : public ::testing::Test {
 protected:
  // Destroying a free number just returns -1 and changes nothing, so sweeping all 32 leaves every
  // number free.
  void SetUp() override { DestroyAll(); }
  void TearDown() override { DestroyAll(); }
  static void DestroyAll() {
    for (int t = 1; t <= kListTableCount; ++t) ListTable(kListDestroy, t, 0);
  }

  // A locked table of `lists` lists of 4-byte records.
  static int Make(int lists, int capacity) {
    // Record size 4 fits one std::int32_t; with all numbers free, the first Make returns table 1.
    const int t = static_cast<int>(ListTable(kListCreate, 0, lists, capacity, 4));
    EXPECT_GE(t, 1);
    EXPECT_EQ(ListTable(kListLock, t, 0), 1);
    return t;
  }

  static TableResult Append(int t, int list, std::int32_t value) {
    return ListTable(kListAppend, t, list, &value);
  }
  static TableResult Insert(int t, int list, std::int32_t value) {
    return ListTable(kListInsert, t, list, &value);
  }
  // The value behind a data pointer result; -100 for 0 and -101 for -1.
  static std::int32_t Value(TableResult r) {
    if (r == 0) return -100;
    if (r == -1) return -101;
    std::int32_t v;
    // memcpy is used because record data has no particular alignment.
    std::memcpy(&v, TablePointer(r), sizeof v);
    return v;
  }
  static std::int32_t Current(int t, int list) { return Value(ListTable(kListCurrent, t, list)); }

  // The list's values front to back, checked against a walk back to front;
  // the current record is put back afterwards.
  static std::vector<std::int32_t> Walk(int t, int list) {
    // The record number to seek back to afterwards; 0 means there was no current record.
    const auto current = static_cast<int>(ListTable(kListIndex, t, list));
    std::vector<std::int32_t> forward;
    // The loop stops on 0 at the end and also on -1, so it ends even when navigation is refused.
    for (TableResult r = ListTable(kListFirst, t, list); r > 0; r = ListTable(kListNext, t, list)) {
      forward.push_back(Value(r));
    }
    std::vector<std::int32_t> backward;
    for (TableResult r = ListTable(kListLast, t, list); r > 0; r = ListTable(kListPrev, t, list)) {
      // Inserting at the front turns the back-to-front walk into front-to-back order for the
      // comparison.
      backward.insert(backward.begin(), Value(r));
    }
    EXPECT_EQ(forward, backward) << "prev and next links disagree";
    // Both walks end with current at 0, so only a non-zero start needs a seek; otherwise last then
    // next ends past the end again, which also gives 0.
    if (current != 0) {
      ListTable(kListSeek, t, list, 0, current);
    } else if (ListTable(kListLast, t, list) > 0) {
      ListTable(kListNext, t, list);
    }
    EXPECT_EQ(ListTable(kListIndex, t, list), current);
    return forward;
  }
};

using Values = std::vector<std::int32_t>;

TEST_F(ListTableTest, TableNumbersAreTheLowestFreeAndEndAt32) {
  for (int i = 1; i <= kListTableCount; ++i) {
    EXPECT_EQ(ListTable(kListCreate, 0, 1, 4, 4), i);
  }
  EXPECT_EQ(ListTable(kListCreate, 0, 1, 4, 4), -1);
  EXPECT_EQ(ListTable(kListDestroy, 7, 0), 1);
  EXPECT_EQ(ListTable(kListDestroy, 7, 0), -1) << "a free number is not in use";
  // 7 is again the lowest free number after its destroy.
  EXPECT_EQ(ListTable(kListCreate, 0, 1, 4, 4), 7);
}

TEST_F(ListTableTest, CreateRefusesArgumentsOutOfRange) {
  // The cases sit on both sides of each limit: 65535 lists or records and a 65531-byte record are
  // accepted, and one more of any is refused.
  struct Case {
    int lists, capacity, record_size;
    bool ok;
  } cases[] = {
      {4, 12, 4, true},      {0, 0, 0, true},       {0xFFFF, 1, 1, true},
      {1, 0xFFFF, 1, true},  {1, 1, 0xFFFB, true},  {-1, 4, 4, false},
      {0x10000, 4, 4, false}, {1, -1, 4, false},    {1, 0x10000, 4, false},
      {1, 4, -1, false},     {1, 4, 0xFFFC, false},
  };
  for (const auto& c : cases) {
    const TableResult t = ListTable(kListCreate, 0, c.lists, c.capacity, c.record_size);
    EXPECT_EQ(t > 0, c.ok) << c.lists << " " << c.capacity << " " << c.record_size;
    if (t > 0) ListTable(kListDestroy, static_cast<int>(t), 0);
  }
}

TEST_F(ListTableTest, BadTableOrListNumbersAreRefused) {
  const int t = Make(2, 4);
  std::int32_t v = 1;
  for (int op = kListDestroy; op <= kListUnlock; ++op) {
    // t + 1 is in range but free, since Make took the lowest number; 33, 0 and -1 are out of
    // range.
    for (int bad_table : {0, -1, 33, t + 1}) {
      EXPECT_EQ(ListTable(op, bad_table, 1, 0, 0, &v), -1) << "op " << op << " table " << bad_table;
    }
  }
  for (int op = kListUnlink; op <= kListSeek; ++op) {
    // The table has 2 lists, so 3 is one past the end.
    for (int bad_list : {0, -1, 3}) {
      EXPECT_EQ(ListTable(op, t, bad_list, 0, 1, &v), -1) << "op " << op << " list " << bad_list;
    }
  }
  EXPECT_EQ(ListTable(15, t, 1), -1);
  EXPECT_EQ(ListTable(0, t, 1), -1);
  // nullptr selects the four-argument overload, and a null record with record size 4 is refused
  // before any record is taken.
  EXPECT_EQ(ListTable(kListAppend, t, 1, nullptr), -1) << "no data";
  EXPECT_EQ(Walk(t, 1), Values{});
  EXPECT_EQ(Append(t, 1, 5), 1) << "the refused calls took no record";
}

TEST_F(ListTableTest, GrowsByEightAndKeepsNumbering) {
  const int t = Make(2, 2);
  EXPECT_EQ(Append(t, 1, 10), 1);
  EXPECT_EQ(Append(t, 2, 20), 2);
  // With capacity 2, the third record finds the free list empty and grows the table to 10 records,
  // numbered 3 to 10 in order.
  EXPECT_EQ(Append(t, 1, 11), 3) << "the third record grows the table to 10";
  for (int r = 4; r <= 10; ++r) EXPECT_EQ(Append(t, 2, r), r);
  // Record 11 needs the second growth, to capacity 18.
  EXPECT_EQ(Append(t, 1, 12), 11) << "the next growth";
  EXPECT_EQ(Walk(t, 1), (Values{10, 11, 12}));
  EXPECT_EQ(Walk(t, 2), (Values{20, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(ListTableTest, CapacityZeroGrowsAtTheFirstRecord) {
  const int t = Make(1, 0);
  EXPECT_EQ(Append(t, 1, 1), 1);
  EXPECT_EQ(Append(t, 1, 2), 2);
  EXPECT_EQ(Walk(t, 1), (Values{1, 2}));
}

TEST_F(ListTableTest, GrowthStopsAtTheLastRecordNumber) {
  // All 65528 records start free; once they are used, 65528 + 8 = 65536 would pass the largest
  // record number, so growth is refused.
  const int t = static_cast<int>(ListTable(kListCreate, 0, 1, 0xFFF8, 0));
  ASSERT_GT(t, 0);
  ASSERT_EQ(ListTable(kListLock, t, 0), 1);
  for (int r = 1; r <= 0xFFF8; ++r) ASSERT_EQ(ListTable(kListAppend, t, 1), r);
  EXPECT_EQ(ListTable(kListAppend, t, 1), -1) << "65535 + 1 records would not fit a word";
  EXPECT_EQ(ListTable(kListIndex, t, 1), 0xFFF8) << "nothing changed";
}

TEST_F(ListTableTest, DataPointersSurviveGrowthWhileLocked) {
  // Capacity 1 plus 40 more records forces five growths, to 9, 17, 25, 33 and 41 slots, all while
  // the table stays locked.
  const int t = Make(1, 1);
  ASSERT_EQ(Append(t, 1, 77), 1);
  auto* first = TablePointer<std::uint8_t>(ListTable(kListCurrent, t, 1));
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 40; ++i) Append(t, 1, i);
  EXPECT_EQ(Value(PointerResult(first)), 77);
  const std::int32_t changed = 78;
  // The write through the old pointer must show in a fresh lookup, proving the pointer still
  // addresses the record's slot.
  std::memcpy(first, &changed, sizeof changed);
  EXPECT_EQ(Value(ListTable(kListFirst, t, 1)), 78);
  ASSERT_EQ(ListTable(kListUnlock, t, 0), 1);
  // Relocking joins the grown slots; afterwards the list must still hold all 41 records and the
  // written value.
  ASSERT_EQ(ListTable(kListLock, t, 0), 1);
  EXPECT_EQ(Walk(t, 1).size(), 41u);
  EXPECT_EQ(Value(ListTable(kListFirst, t, 1)), 78);
}

TEST_F(ListTableTest, NextAndPrevRunOffTheEnds) {
  const int t = Make(1, 4);
  Append(t, 1, 1);
  Append(t, 1, 2);
  // After two appends record 2 is current, so next runs off the end and returns 0.
  EXPECT_EQ(Value(ListTable(kListNext, t, 1)), -100) << "next on the last record";
  EXPECT_EQ(ListTable(kListIndex, t, 1), 0);
  EXPECT_EQ(ListTable(kListNext, t, 1), -1);
  EXPECT_EQ(ListTable(kListPrev, t, 1), -1);
  EXPECT_EQ(ListTable(kListCurrent, t, 1), 0);
  EXPECT_EQ(Value(ListTable(kListFirst, t, 1)), 1);
  // prev from the first record also runs off, answering 0 and clearing current.
  EXPECT_EQ(ListTable(kListPrev, t, 1), 0) << "prev on the first record";
  EXPECT_EQ(ListTable(kListIndex, t, 1), 0);
}

TEST_F(ListTableTest, EmptyListHasNothing) {
  const int t = Make(1, 4);
  for (int op : {kListCurrent, kListFirst, kListLast, kListIndex}) {
    EXPECT_EQ(ListTable(op, t, 1), 0) << "op " << op;
  }
  // These need a current record, which an empty list lacks.
  for (int op : {kListNext, kListPrev, kListUnlink}) EXPECT_EQ(ListTable(op, t, 1), -1) << "op " << op;
}

TEST_F(ListTableTest, UnlinkAtEachPosition) {
  struct Case {
    const char* name;
    int size;     // records 1..size with values 1..size
    int current;  // record made current before the unlink
    Values rest;
    int new_current;  // record number, 0 = none
  } cases[] = {
      {"only", 1, 1, {}, 0},
      {"first", 3, 1, {2, 3}, 2},
      {"middle", 3, 2, {1, 3}, 3},
      {"last", 3, 3, {1, 2}, 0},
      {"last of two", 2, 2, {1}, 0},
  };
  // Each case gets a fresh table, so record numbers start at 1 every time.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int t = Make(1, 4);
    for (int v = 1; v <= c.size; ++v) Append(t, 1, v);
    // Records were appended in order, so the record number equals the value, and seeking by number
    // picks the position.
    ListTable(kListSeek, t, 1, 0, c.current);
    ASSERT_EQ(ListTable(kListIndex, t, 1), c.current);
    EXPECT_EQ(ListTable(kListUnlink, t, 1), 1);
    EXPECT_EQ(ListTable(kListIndex, t, 1), c.new_current);
    EXPECT_EQ(Walk(t, 1), c.rest);
    if (c.rest.empty()) {
      EXPECT_EQ(ListTable(kListFirst, t, 1), 0);
      EXPECT_EQ(ListTable(kListLast, t, 1), 0);
    } else {
      EXPECT_EQ(Value(ListTable(kListFirst, t, 1)), c.rest.front());
      EXPECT_EQ(Value(ListTable(kListLast, t, 1)), c.rest.back());
    }
    // The append gets size + 1 rather than the unlinked number.
    EXPECT_EQ(Append(t, 1, 9), c.size + 1) << "an unlinked record is not handed out again";
    ListTable(kListDestroy, t, 0);
  }
}

TEST_F(ListTableTest, InsertGoesBeforeTheCurrentRecord) {
  const int t = Make(1, 4);
  // In an empty list, insert acts like append.
  Insert(t, 1, 3);  // empty list
  Insert(t, 1, 1);  // before the first
  EXPECT_EQ(Walk(t, 1), (Values{1, 3}));
  EXPECT_EQ(Current(t, 1), 1) << "the new record is current";
  // Current moves from record 2 (value 1) to record 1 (value 3), so the next insert lands between
  // them.
  ListTable(kListNext, t, 1);
  Insert(t, 1, 2);  // between two
  EXPECT_EQ(Walk(t, 1), (Values{1, 2, 3}));
  EXPECT_EQ(Current(t, 1), 2);
  ListTable(kListLast, t, 1);
  ListTable(kListNext, t, 1);  // past the end: no current record
  EXPECT_EQ(Insert(t, 1, 4), -1);
  // Insert always answers -1, so only the contents check shows that the record went last.
  EXPECT_EQ(Walk(t, 1), (Values{1, 2, 3, 4})) << "without a current record insert appends";
  EXPECT_EQ(Current(t, 1), 4);
}

TEST_F(ListTableTest, RepeatedInsertsBuildAListInReverse) {
  // The shape the plan window relies on for its schedule lists.
  const int t = Make(4, 12);
  for (int i = 1; i <= 4; ++i) {
    // Each insert becomes current, so the next one goes in front of it, which reverses the order.
    for (int j = 1; j <= 8; ++j) EXPECT_EQ(Insert(t, i, 10 * i + j), -1);
  }
  EXPECT_EQ(Walk(t, 2), (Values{28, 27, 26, 25, 24, 23, 22, 21}));
  EXPECT_EQ(Walk(t, 4), (Values{48, 47, 46, 45, 44, 43, 42, 41}));
}

TEST_F(ListTableTest, SeekMovesOnlyWithinItsList) {
  const int t = Make(2, 8);
  Append(t, 1, 11);                // record 1
  Append(t, 2, 21);                // record 2
  Append(t, 1, 12);                // record 3
  ListTable(kListFirst, t, 1);     // current of list 1 = record 1
  // Record 2 exists but sits on list 2; seek walks only list 1, so nothing changes.
  EXPECT_EQ(ListTable(kListSeek, t, 1, 0, 2), -1);
  EXPECT_EQ(ListTable(kListIndex, t, 1), 1) << "record 2 is on list 2";
  // 40 is past every handed-out record number.
  EXPECT_EQ(ListTable(kListSeek, t, 1, 0, 40), -1);
  EXPECT_EQ(ListTable(kListIndex, t, 1), 1);
  EXPECT_EQ(ListTable(kListSeek, t, 1, 0, 3), -1);
  EXPECT_EQ(ListTable(kListIndex, t, 1), 3);
  EXPECT_EQ(Current(t, 1), 12);
}

TEST_F(ListTableTest, OperationsOnAnUnlockedTableChangeNothing) {
  const int t = Make(1, 4);
  Append(t, 1, 1);
  Append(t, 1, 2);
  ListTable(kListFirst, t, 1);
  // Record 1 is current when the table is unlocked; the checks after relocking show the refused
  // calls left it and the records as they were.
  ASSERT_EQ(ListTable(kListUnlock, t, 0), 1);
  std::int32_t v = 9;
  struct Case {
    int op;
    TableResult result;
  } cases[] = {
      {kListUnlink, -1}, {kListCurrent, 0}, {kListFirst, 0},   {kListLast, 0},
      {kListNext, -1},   {kListPrev, -1},   {kListInsert, -1}, {kListAppend, -1},
      {kListIndex, -1},  {kListSeek, -1},
  };
  // Index is refused while unlocked too, and seek gets b = 2, a record that is on the list.
  for (const auto& c : cases) EXPECT_EQ(ListTable(c.op, t, 1, 0, 2, &v), c.result) << "op " << c.op;
  ASSERT_EQ(ListTable(kListLock, t, 0), 1);
  EXPECT_EQ(ListTable(kListIndex, t, 1), 1) << "current unchanged";
  EXPECT_EQ(Walk(t, 1), (Values{1, 2}));
  // Record 3 confirms that the refused append and insert took no number.
  EXPECT_EQ(Append(t, 1, 3), 3) << "no record was taken";
}

TEST_F(ListTableTest, LockTwiceAndDestroyWhileLocked) {
  const int t = Make(1, 4);
  // A second lock on a locked table skips the slot join and still answers 1.
  EXPECT_EQ(ListTable(kListLock, t, 0), 1);
  Append(t, 1, 5);
  EXPECT_EQ(ListTable(kListUnlock, t, 0), 1);
  // Locks do not nest: this single unlock ends both lock calls.
  EXPECT_EQ(ListTable(kListCurrent, t, 1), 0) << "one unlock ends the lock";
  EXPECT_EQ(ListTable(kListUnlock, t, 0), 1);
  ASSERT_EQ(ListTable(kListLock, t, 0), 1);
  EXPECT_EQ(ListTable(kListDestroy, t, 0), 1);
  // After destroy the number is free, so even reads get -1.
  EXPECT_EQ(ListTable(kListCurrent, t, 1), -1);
}

// Random operations on several lists checked against std::vector models:
// values, order in both directions, the current record, and the record
// numbers handed out (1, 2, 3, ... since records never return to the free
// list).
TEST_F(ListTableTest, MatchesAModelUnderRandomOperations) {
  constexpr int kLists = 4;
  // A fixed seed makes every run perform the same 4000 steps.
  std::mt19937 rng(20240611);
  // Capacity 3 makes growth happen early and often during the run.
  const int t = Make(kLists, 3);
  struct ModelList {
    std::vector<int> records;  // record numbers front to back
    // A position in records, not a record number, so insert and erase shift it the way the table's
    // links do.
    int current = -1;          // index into records, -1 = none
  };
  std::vector<ModelList> model(kLists + 1);
  // Records come out 1, 2, 3, ..., so pushing each new value keeps the index equal to the record
  // number; entry 0 is padding.
  std::vector<std::int32_t> value_of(1, 0);  // by record number
  int next_record = 1;
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto current_value = [&](const ModelList& m) {
    return m.current < 0 ? -100 : value_of[static_cast<std::size_t>(m.records[static_cast<std::size_t>(m.current)])];
  };

  for (int step = 0; step < 4000; ++step) {
    const int list = 1 + pick(kLists);
    ModelList& m = model[static_cast<std::size_t>(list)];
    const int size = static_cast<int>(m.records.size());
    const int op = 1 + pick(10);
    SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
    switch (op) {
      case 1:
        m.current = size ? 0 : -1;
        ASSERT_EQ(Value(ListTable(kListFirst, t, list)), current_value(m));
        break;
      case 2:
        m.current = size - 1;
        ASSERT_EQ(Value(ListTable(kListLast, t, list)), current_value(m));
        break;
      case 3:
      case 4: {
        const TableResult r = ListTable(op == 3 ? kListNext : kListPrev, t, list);
        if (m.current < 0) {
          ASSERT_EQ(r, -1);
        } else {
          // prev from index 0 gives -1, which current_value maps to -100, the same as the 0 the
          // table returns.
          m.current += op == 3 ? 1 : -1;
          // next past the last index also means no current record.
          if (m.current >= size) m.current = -1;
          ASSERT_EQ(Value(r), current_value(m));
        }
        break;
      }
      case 5:
      case 6: {
        const auto value = static_cast<std::int32_t>(rng());
        const bool append = op == 5;
        const TableResult r = append ? Append(t, list, value) : Insert(t, list, value);
        ASSERT_EQ(r, append ? next_record : -1);
        value_of.push_back(value);
        // Insert without a current record appends, matching the fallback in LinkBeforeCurrent.
        int at = (append || m.current < 0) ? size : m.current;
        m.records.insert(m.records.begin() + at, next_record++);
        m.current = at;
        break;
      }
      case 7: {
        const TableResult r = ListTable(kListUnlink, t, list);
        if (m.current < 0) {
          ASSERT_EQ(r, -1);
          break;
        }
        ASSERT_EQ(r, 1);
        const int at = m.current;
        m.records.erase(m.records.begin() + at);
        // Mirrors Unlink: removing the last record clears current; otherwise the record after it
        // now sits at the same index.
        m.current = (at == size - 1 || m.records.empty()) ? -1 : at;
        break;
      }
      case 8: {
        // Targets run from 1 to next_record + 2, so they include numbers not yet handed out and
        // records on other lists; only a record on this list moves current.
        const int target = 1 + pick(next_record + 2);
        ASSERT_EQ(ListTable(kListSeek, t, list, 0, target), -1);
        for (int i = 0; i < size; ++i) {
          if (m.records[static_cast<std::size_t>(i)] == target) m.current = i;
        }
        break;
      }
      case 9:
        ASSERT_EQ(ListTable(kListIndex, t, list),
                  m.current < 0 ? 0 : m.records[static_cast<std::size_t>(m.current)]);
        break;
      default:
        ASSERT_EQ(Current(t, list), current_value(m));
        break;
    }
    // Every seventh step all lists are walked and compared, which also checks that Walk restores
    // current.
    if (step % 7 == 0) {
      for (int l = 1; l <= kLists; ++l) {
        Values expected;
        for (int r : model[static_cast<std::size_t>(l)].records) {
          expected.push_back(value_of[static_cast<std::size_t>(r)]);
        }
        ASSERT_EQ(Walk(t, l), expected) << "list " << l;
      }
    }
    if (step % 500 == 0) {  // growth under an earlier lock must survive a relock
      ASSERT_EQ(ListTable(kListUnlock, t, 0), 1);
      ASSERT_EQ(ListTable(kListLock, t, 0), 1);
    }
  }
}

}  // namespace
}  // namespace tavlin
