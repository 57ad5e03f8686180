/*
 * Tests of the key table through a real record file: where an insertion triggers a rebuild, what
 * shape a rebuild gives, how the search modes pick an entry, how a root with two children is
 * removed, and how the table grows. Each test creates a file, writes records through `Write`, and
 * then looks at the in-memory table from `RecFileTableForTest` or reads the file back through the
 * disk checks. The rebuild tests count changes of `balance_count` around single writes, so they
 * rely on each write inserting exactly one key.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "recfile/rec_engine.h"
#include "recfile/recfile_test_support.h"

namespace tavlin {
namespace {

using rectest::Key;
using rectest::MakeRecord;
using rectest::Write;

// Tests use 16-byte keys, so `Key(name)` pads a name with zero bytes to 16. A table of `alloc`
// entries holds `alloc - 1` records, since entry 0 is the tree's anchor and never a record.
class KeyTable : public rectest::RecFileTest {
 protected:
  // A calendar-catalog-shaped file opened directly.
  int OpenFile(std::uint16_t alloc = 64) {
    const std::string path = Path("k.dat");
    EXPECT_EQ(RecFileCreate(path, 512, 1024, alloc, 16, 0, 32, 8, kRecCreateReplace), 1);
    const int slot = RecFileOpen(nullptr, path, 0);
    EXPECT_GT(slot, 0);
    return slot;
  }
  static std::string Name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "key%04d", i);
    return name;
  }
  // Returns 0 when the name is not in the tree, so comparing two missing names would wrongly pass.
  static std::uint32_t Entry(int slot, const std::string& name) {
    return KeySearch(*RecFileTableForTest(slot), 0, reinterpret_cast<const std::uint8_t*>(Key(name).data()), 'e');
  }
  // The 1-based insertion numbers at which the tree was rebuilt.
  std::vector<int> RebuildPoints(int slot, const std::vector<int>& order) {
    std::vector<int> points;
    for (std::size_t n = 0; n < order.size(); ++n) {
      // A single write can rebuild at most once, so a change in the counter marks one rebuild
      // point.
      const std::uint32_t before = RecFileTableForTest(slot)->balance_count;
      EXPECT_EQ(Write(slot, MakeRecord(Name(order[n]), 40)), 40);
      if (RecFileTableForTest(slot)->balance_count != before) points.push_back(static_cast<int>(n) + 1);
    }
    return points;
  }
};

TEST_F(KeyTable, AscendingInsertionsRebuildAtTheDepthLimit) {
  const int slot = OpenFile();
  std::vector<int> order;
  for (int i = 1; i <= 51; ++i) order.push_back(i);
  // The first rebuild: the 7th ascending key goes down a chain of 7, and depth 7 exceeds
  // floor(log2 7) + 4 = 6, while the 6th stopped at depth 6, equal to the limit. Later points
  // follow from the shape each rebuild leaves.
  EXPECT_EQ(RebuildPoints(slot, order), (std::vector<int>{7, 12, 19, 25, 31, 36, 44, 51}));
  rectest::CheckMemoryMatchesDisk(slot);
}

TEST_F(KeyTable, DescendingInsertionsRebuildAtTheDepthLimit) {
  const int slot = OpenFile();
  std::vector<int> order;
  for (int i = 29; i >= 1; --i) order.push_back(i);
  EXPECT_EQ(RebuildPoints(slot, order), (std::vector<int>{7, 12, 17, 21, 25, 29}));
  rectest::CheckMemoryMatchesDisk(slot);
}

TEST_F(KeyTable, NoRebuildWithFourRecordsOrFewer) {
  const int slot = OpenFile();
  EXPECT_EQ(RebuildPoints(slot, {1, 2, 3, 4}), std::vector<int>{});
  // Even a forced rebuild does nothing with so few.
  EXPECT_EQ(KeyBalance(*RecFileTableForTest(slot), 4), 2u);
  EXPECT_EQ(RecFileTableForTest(slot)->balance_count, 0u);
}

TEST_F(KeyTable, RebuildShapes) {
  // 7 records: root the 4th key, children the 2nd and 6th.
  int slot = OpenFile();
  RebuildPoints(slot, {1, 2, 3, 4, 5, 6, 7});
  const RecTable* t = RecFileTableForTest(slot);
  // For 7, p = 8 and mid = 4. Level 1 links positions 1 and 3 under 2 and positions 5 and 7 under
  // 6. Level 2 links 2 and 6 under 4.
  EXPECT_EQ(t->Right(0), Entry(slot, Name(4)));
  EXPECT_EQ(t->Left(Entry(slot, Name(4))), Entry(slot, Name(2)));
  EXPECT_EQ(t->Right(Entry(slot, Name(4))), Entry(slot, Name(6)));
  EXPECT_EQ(t->Left(Entry(slot, Name(1))), 0u);
  RecFileClose(slot, 0);

  // 12 records: root the 8th key, children the 4th and 12th; the 12th has
  // only the 10th, as its left child.
  slot = OpenFile();
  RebuildPoints(slot, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  t = RecFileTableForTest(slot);
  // For 12, p = 16 and mid = 8. Level 4 puts 4 and 12 under 8. On level 2, position 10 becomes the
  // left child of 12 because 10 + 2 is not past the end, and 14 is past it.
  EXPECT_EQ(t->Right(0), Entry(slot, Name(8)));
  EXPECT_EQ(t->Left(Entry(slot, Name(8))), Entry(slot, Name(4)));
  EXPECT_EQ(t->Right(Entry(slot, Name(8))), Entry(slot, Name(12)));
  EXPECT_EQ(t->Left(Entry(slot, Name(12))), Entry(slot, Name(10)));
  EXPECT_EQ(t->Right(Entry(slot, Name(12))), 0u);
}

TEST_F(KeyTable, RebuildOfAPowerOfTwoKeepsEveryEntry) {
  for (std::uint32_t n : {8u, 16u, 32u}) {
    const int slot = OpenFile();
    // Multiplying by 7 modulo n gives every key from 0 to n - 1 once, out of order, because 7 and
    // a power of two share no factor.
    for (std::uint32_t i = 0; i < n; ++i) ASSERT_EQ(Write(slot, MakeRecord(Name(static_cast<int>(i * 7 % n)), 40)), 40);
    RecTable& t = *RecFileTableForTest(slot);
    // With exactly n = p entries, the last position is on no level and is linked as the right
    // child of position n - 1. The check below shows that no entry is lost.
    EXPECT_EQ(KeyBalance(t, n), n / 2);
    platform::File file = platform::File::OpenReadWrite(RecFileWorkingPathForTest(slot));
    // The rebuild only changed the table in memory, so it is written back by hand before the file
    // is checked.
    ASSERT_EQ(t.WriteBack(file), 1);
    rectest::DiskImage image;
    rectest::CheckDiskFile(RecFileWorkingPathForTest(slot), &image);
    EXPECT_EQ(image.in_order.size(), n);
    RecFileClose(slot, 0);
  }
}

TEST_F(KeyTable, CorruptedTreeIsLoggedAndLeftAlone) {
  const int slot = OpenFile();
  for (int i = 1; i <= 10; ++i) Write(slot, MakeRecord(Name(i), 40));
  RecTable& t = *RecFileTableForTest(slot);
  const auto before = t.keys;
  // Ten records are in the tree, but a count of 9 is passed. Gathering finds a tenth entry after
  // nine, logs the error and returns before any link is written.
  EXPECT_EQ(KeyBalance(t, 9), 0u);
  EXPECT_EQ(t.keys, before);
  EXPECT_FALSE(t.HasPendingWrites());
  EXPECT_EQ(LogText(), "*ERROR* KeyBalance() keys table corrupted.\r\n");
}

TEST_F(KeyTable, SearchModes) {
  const int slot = OpenFile();
  for (const char* name : {"bravo", "delta", "foxtrot"}) Write(slot, MakeRecord(name, 30 + name[0] - 'a'));
  struct Case {
    const char* key;
    int mode;
    const char* found;  // null: not found
  } cases[] = {
      {"delta", 'e', "delta"},   {"charlie", 'e', nullptr}, {"charlie", 'o', "delta"}, {"delta", 'o', "delta"},
      {"delta", 'g', "foxtrot"}, {"foxtrot", 'g', nullptr}, {"", 'g', "bravo"},        {"alpha", 'o', "bravo"},
      {"golf", 'o', nullptr},    {"delta", 'x', nullptr},   {"bravo", 'e', "bravo"},   {"deltaa", 'g', "foxtrot"},
      {"delt", 'o', "delta"},    {"Delta", 'e', nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << static_cast<char>(c.mode));
    // The `?` filler shows that a failed find leaves the output key untouched.
    std::string out(16, '?');
    const std::int32_t length = RecFind(slot, Key(c.key).data(), c.mode, out.data());
    if (c.found == nullptr) {
      EXPECT_EQ(length, 0);
      EXPECT_EQ(out, std::string(16, '?'));
    } else {
      // Record lengths are 30 plus the first letter's offset, so the length tells which record was
      // found: bravo 31, delta 33, foxtrot 35.
      EXPECT_EQ(length, 30 + c.found[0] - 'a');
      EXPECT_EQ(out, Key(c.found));
    }
  }
  // By entry number: entries 1 to 3 hold the records; a free entry and
  // numbers outside the table give 0.
  for (std::uint16_t n : {0, 1, 2, 3, 4, 63, 64, 65535}) {
    std::string key(16, '\0');
    std::memcpy(key.data(), &n, 2);
    // Entry 0 is the anchor, entries 4 to 63 are free, and 64 and 65535 are outside a table of 64
    // entries.
    EXPECT_EQ(RecFind(slot, key.data(), 'n', nullptr) > 0, n >= 1 && n <= 3) << n;
  }
}

TEST_F(KeyTable, RemovingARootWithTwoChildren) {
  // delta(bravo, foxtrot(echo, -)): the right child takes the top and the
  // old left subtree hangs below the smallest key of the right subtree.
  const int slot = OpenFile();
  for (const char* name : {"delta", "bravo", "foxtrot", "echo"}) Write(slot, MakeRecord(name, 40));
  // Removal makes foxtrot the root through entry 0's right link. It then reinserts bravo from the
  // top, going right to foxtrot, then left to echo, then left into the empty slot.
  EXPECT_EQ(RecDelete(slot, Key("delta").data()), 1);
  const RecTable& t = *RecFileTableForTest(slot);
  EXPECT_EQ(t.Right(0), Entry(slot, "foxtrot"));
  EXPECT_EQ(t.Left(Entry(slot, "foxtrot")), Entry(slot, "echo"));
  // That reinsertion reaches depth 3, far under the limit, so no rebuild follows.
  EXPECT_EQ(t.Left(Entry(slot, "echo")), Entry(slot, "bravo"));
  EXPECT_EQ(t.Parent(Entry(slot, "bravo")), Entry(slot, "echo"));
  EXPECT_EQ(t.balance_count, 0u);
  rectest::CheckMemoryMatchesDisk(slot);
}

TEST_F(KeyTable, GrowthTakesTheFirstNewEntryThenTheHighest) {
  const int slot = OpenFile();
  // Info 502 counts free entries: 63 of 64, since entry 0 is never free.
  EXPECT_EQ(RecFileInfo(slot, 502, 0), 63);
  ASSERT_EQ(Write(slot, MakeRecord(Name(1), 40)), 40);
  EXPECT_EQ(RecFileInfo(slot, 502, 0), 62);
  for (int i = 2; i <= 63; ++i) ASSERT_EQ(Write(slot, MakeRecord(Name(i), 40)), 40);
  EXPECT_EQ(RecFileInfo(slot, 502, 0), 0);
  EXPECT_EQ(RecFileInfo(slot, 504, 0), 64);

  ASSERT_EQ(Write(slot, MakeRecord(Name(64), 40)), 40);
  // The 64th record grows the table by 64 entries to 128. The new record takes one of them,
  // leaving 63 free.
  EXPECT_EQ(RecFileInfo(slot, 504, 0), 128);
  EXPECT_EQ(RecFileInfo(slot, 502, 0), 63);
  ASSERT_EQ(Write(slot, MakeRecord(Name(65), 40)), 40);
  // After growth, the first record gets entry 64, the lowest new one, and the next gets entry 127,
  // the highest.
  for (auto [entry, name] : {std::pair{64, 64}, std::pair{127, 65}}) {
    std::string key(16, '\0');
    std::memcpy(key.data(), &entry, 2);
    std::string buffer(40, '\0');
    EXPECT_EQ(RecRead(slot, key.data(), buffer.data(), 40, 'n'), 40);
    EXPECT_EQ(buffer, MakeRecord(Name(name), 40));
  }
  rectest::CheckMemoryMatchesDisk(slot);
  // The enlarged table is read back whole.
  RecFileClose(slot, 1);
  const int again = RecFileOpen(nullptr, Path("k.dat"), 0);
  EXPECT_EQ(RecFileInfo(again, 504, 0), 128);
  EXPECT_EQ(RecFileInfo(again, 503, 0), 65);
}

TEST_F(KeyTable, GrowthPastTheSixteenBitLimitFailsAndChangesNothing) {
  // Entries of 58 bytes: 1088 entries make 63104 bytes, 1152 would make 66816.
  const std::string path = Path("big.dat");
  // The file uses 16-byte keys and 8 runs, which gives entries of 10 + 16 + 8 × 4 = 58 bytes.
  // Growing by 64 entries would take the table past 65535 bytes.
  ASSERT_EQ(RecFileCreate(path, 512, 4096, 1088, 16, 0, 32, 8, 0), 1);
  const int slot = RecFileOpen(nullptr, path, 0);
  for (int i = 1; i <= 1087; ++i) ASSERT_EQ(Write(slot, MakeRecord(Name(i), 20)), 20) << i;
  const std::string before = rectest::ReadBytes(path);
  // The refused write must leave the file's bytes, the table size and the pending writes as they
  // were.
  EXPECT_EQ(Write(slot, MakeRecord(Name(2000), 20)), kRecErrorTableFull);
  EXPECT_EQ(rectest::ReadBytes(path), before);
  EXPECT_EQ(RecFileInfo(slot, 504, 0), 1088);
  EXPECT_FALSE(RecFileTableForTest(slot)->HasPendingWrites());
}

TEST_F(KeyTable, GrowthNeedsAKeySegmentAndBlocksForTheWholeTable) {
  // 8 key segments, all used up by growth between records.
  const std::string path = Path("segs.dat");
  // Each 64-byte record takes a whole block, and each growth of the table takes another key
  // segment, until all 8 are used.
  ASSERT_EQ(RecFileCreate(path, 64, 2048, 8, 16, 0, 8, 1, 0), 1);
  int slot = RecFileOpen(nullptr, path, 0);
  int written = 0;
  std::int32_t rc = 0;
  while ((rc = Write(slot, MakeRecord(Name(++written), 64))) == 64) {
  }
  EXPECT_EQ(rc, kRecErrorTableFull);
  {
    rectest::DiskImage image;
    rectest::CheckDiskFile(path, &image);
    EXPECT_EQ(image.head.keySegmentsUsed, image.head.keySegmentsMax);
  }
  RecFileClose(slot, 0);

  // A table that could grow by one segment but finds too few free blocks for
  // its new entries fails before anything changes.
  ASSERT_EQ(RecFileCreate(path, 64, 16, 1, 16, 0, 8, 1, kRecCreateReplace), 1);
  slot = RecFileOpen(nullptr, path, 0);
  const std::string before = rectest::ReadBytes(path);
  // Here 16 blocks are left for a grown table of 65 entries of 30 bytes. That is 1950 bytes, which
  // needs far more blocks than there are, so the write is refused before anything changes.
  EXPECT_EQ(Write(slot, MakeRecord("alpha", 20)), kRecErrorTableFull);
  EXPECT_EQ(rectest::ReadBytes(path), before);
  EXPECT_EQ(RecFileInfo(slot, 501, 0), 15);
}

TEST_F(KeyTable, GrowthTakesTheRecordsBlocksBeforeTheTables) {
  // A table of one entry (entry 0): the first record grows it. The record's
  // block comes first (block 1), then the grown table's 20 blocks (65 entries
  // of 20 bytes = 1300 bytes over 64-byte blocks): blocks 2 to 21.
  const std::string path = Path("order.dat");
  // The key is 2 bytes at position 1 of the record, and each entry has room for 2 runs. An entry
  // is therefore 10 + 2 + 2 × 4 = 20 bytes.
  ASSERT_EQ(RecFileCreate(path, 64, 400, 1, 2, 1, 8, 2, 0), 1);
  const int slot = RecFileOpen(nullptr, path, kRecOpenWorkingCopy);
  ASSERT_GT(slot, 0);
  std::string record(10, '\x07');
  record[1] = record[2] = '\x01';
  ASSERT_EQ(Write(slot, record), 10);
  ASSERT_EQ(RecFileClose(slot, 1), 1);

  rectest::DiskImage image;
  rectest::CheckDiskFile(path, &image);
  EXPECT_EQ(image.head.keyTableAlloc, 65);
  ASSERT_EQ(image.head.keySegmentsUsed, 2);
  auto key_segment = [&](int i) {
    return std::pair{rectest::Get16(image.header, image.head.keySegmentsOffset + 4 * i),
                     rectest::Get16(image.header, image.head.keySegmentsOffset + 4 * i + 2)};
  };
  EXPECT_EQ(key_segment(0), (std::pair<std::uint16_t, std::uint16_t>{0, 1}));
  // Segment 0 keeps its one block of 64 bytes. The other 1236 of the 1300 bytes need 20 blocks,
  // and those follow the record's block 1.
  EXPECT_EQ(key_segment(1), (std::pair<std::uint16_t, std::uint16_t>{2, 20}));
  // Entry 1 (the first new one) holds the record: one run, block 1.
  const std::size_t entry = image.head.keyEntrySize;
  EXPECT_EQ(static_cast<std::uint8_t>(image.keys[entry + 1]), 1) << "segmentCount";
  // The run list of an entry follows its head and its key. Each run is a first block and a block
  // count, 2 bytes each.
  const std::size_t runs = entry + kKeyEntryHeadSize + image.head.keyLength;
  EXPECT_EQ(rectest::Get16(image.keys, runs), 1) << "firstBlock";
  EXPECT_EQ(rectest::Get16(image.keys, runs + 2), 1) << "blockCount";
  EXPECT_EQ(image.records.at(std::string("\x01\x01", 2)), record);
}

}  // namespace
}  // namespace tavlin
