#include <gtest/gtest.h>

#include <set>

#include "recfile/rec_engine.h"
#include "recfile/recfile_test_support.h"

namespace tavlin {
namespace {

using rectest::Key;
using rectest::MakeRecord;
using rectest::Write;

class Blocks : public rectest::RecFileTest {
 protected:
  // An open file whose table we shape by hand; nothing reaches the disk.
  RecTable& Table(std::uint16_t block_size = 512, std::uint16_t blocks = 64) {
    EXPECT_EQ(RecFileCreate(Path("b.dat"), block_size, blocks, 1, 16, 0, 8, 8, kRecCreateReplace), 1);
    slot_ = RecFileOpen(nullptr, Path("b.dat"), 0);
    RecTable& t = *RecFileTableForTest(slot_);
    for (std::uint32_t b = 0; b < t.BlockTotal(); ++b) t.SetBit(b, false);
    return t;
  }
  void TearDown() override {
    if (RecTable* t = RecFileTableForTest(slot_)) t->ForgetPendingWrites();
    rectest::RecFileTest::TearDown();
  }
  int slot_ = 0;
};

TEST_F(Blocks, FirstFitGathersRunsInBlockOrder) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> free;  // every other block up to 63 is in use
    std::uint32_t need;
    int max_runs;
    int result;
    std::vector<SegmentDesc> runs;
  } cases[] = {
      {"after 0-7", {8, 9, 10, 11, 12, 13, 14, 15, 16}, 3, 8, 1, {{8, 3}}},
      {"8 and 10-11", {8, 10, 11}, 3, 8, 2, {{8, 1}, {10, 2}}},
      {"across a full word", {14, 15, 32}, 3, 8, 2, {{14, 2}, {32, 1}}},
      {"too many runs", {8, 10}, 2, 1, -1, {{8, 1}}},
      {"no free block", {}, 1, 8, 0, {}},
      {"bitmap runs out", {3, 4, 60}, 5, 8, 2, {{3, 2}, {60, 1}}},
      {"exactly enough runs", {1, 3, 5}, 3, 3, 3, {{1, 1}, {3, 1}, {5, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecTable& t = Table();
    for (std::uint32_t b = 0; b < 64; ++b) t.SetBit(b, true);
    for (std::uint32_t b : c.free) t.SetBit(b, false);
    std::vector<SegmentDesc> out(8, SegmentDesc{0xEEEE, 0xEEEE});
    EXPECT_EQ(BlockFindFree(t, 0, t.bitmapWords - 1, c.need, out.data(), c.max_runs), c.result);
    EXPECT_EQ(BlockFindFree(t, 0, t.bitmapWords - 1, c.need, nullptr, c.max_runs), c.result) << "without out";
    out.resize(c.runs.size());
    EXPECT_EQ(out, c.runs);
    t.ForgetPendingWrites();
    RecFileClose(slot_, 0);
  }
}

TEST_F(Blocks, NoRunReachesSixtyFourKilobytes) {
  RecTable& t = Table(512, 512);
  ASSERT_EQ(t.maxRunBlocks, 127u);
  std::vector<SegmentDesc> out(4);
  EXPECT_EQ(BlockFindFree(t, 0, t.bitmapWords - 1, 130, out.data(), 4), 2);
  EXPECT_EQ(out[0], (SegmentDesc{0, 127}));
  EXPECT_EQ(out[1], (SegmentDesc{127, 3}));
}

TEST_F(Blocks, CountSegsStopsAtAnEmptyRun) {
  const std::vector<SegmentDesc> runs = {{5, 3}, {9, 2}, {0, 0}, {20, 7}};
  EXPECT_EQ(BlockCountSegs(runs, 2), 5u);
  EXPECT_EQ(BlockCountSegs(runs, 4), 5u);
  EXPECT_EQ(BlockCountSegs(runs, 0), 0u);
}

TEST_F(Blocks, BlockBitReportsThePreviousState) {
  RecTable& t = Table();
  EXPECT_FALSE(BlockBit(t, kBlockSet, 17));
  EXPECT_TRUE(BlockBit(t, kBlockRead, 17));
  EXPECT_TRUE(BlockBit(t, kBlockClear, 17));
  EXPECT_FALSE(BlockBit(t, kBlockRead, 17));
  EXPECT_FALSE(BlockBit(t, kBlockSet, 64)) << "outside the bitmap: nothing";
  EXPECT_EQ(BlockFreeCount(t), 64u);
}

// A record file: block size 512, 32 blocks, 16 entries, 2 blocks of key table.
class RecordBlocks : public rectest::RecFileTest {
 protected:
  int Open(std::uint16_t record_segments = 8, std::uint16_t blocks = 32) {
    EXPECT_EQ(RecFileCreate(Path("r.dat"), 512, blocks, 16, 16, 0, 8, record_segments, kRecCreateReplace), 1);
    return RecFileOpen(nullptr, Path("r.dat"), 0);
  }
  static std::string Name(int i) { return "rec" + std::to_string(i); }
};

TEST_F(RecordBlocks, RecordCutOffWhenTheFileIsFull) {
  const int slot = Open();
  ASSERT_EQ(RecFileInfo(slot, 501, 0), 30);
  for (int i = 0; i < 9; ++i) ASSERT_EQ(Write(slot, MakeRecord(Name(i), 1536)), 1536);
  ASSERT_EQ(Write(slot, MakeRecord("filler", 1024)), 1024);
  ASSERT_EQ(Write(slot, MakeRecord("long", 500)), 500);
  ASSERT_EQ(RecFileInfo(slot, 501, 0), 0);

  // 700 bytes, no free block after its first run: 512 stored.
  const std::string record = MakeRecord("long", 700, 'k');
  EXPECT_EQ(Write(slot, record), 512);
  std::string buffer(700, '\0');
  EXPECT_EQ(RecRead(slot, Key("long").data(), buffer.data(), 700, 'e'), 512);
  EXPECT_EQ(buffer.substr(0, 512), record.substr(0, 512));
  rectest::CheckMemoryMatchesDisk(slot);
}

TEST_F(RecordBlocks, ReplacingWithTheSameLengthWritesOnlyTheRecord) {
  const int slot = Open();
  ASSERT_EQ(Write(slot, MakeRecord("alpha", 900)), 900);
  const std::string header_before(RecFileTableForTest(slot)->header.begin(), RecFileTableForTest(slot)->header.end());
  int writes = 0;
  platform::SetFileFaultsForTest({.write = [&](std::int64_t, std::int64_t) -> std::optional<std::int64_t> {
                                    ++writes;
                                    return std::nullopt;
                                  },
                                  .replace = {}});
  EXPECT_EQ(Write(slot, MakeRecord("alpha", 900, 'q')), 900);
  EXPECT_EQ(writes, 1) << "the record's run of two blocks, nothing else";
  EXPECT_EQ(RecFileInfo(slot, 503, 0), 1);
  EXPECT_EQ(std::string(RecFileTableForTest(slot)->header.begin(), RecFileTableForTest(slot)->header.end()),
            header_before);
  platform::SetFileFaultsForTest({});
  rectest::CheckMemoryMatchesDisk(slot);
}

TEST_F(RecordBlocks, RunsAShorterRecordNoLongerUsesAreFreed) {
  const int slot = Open();
  // Fragment the free space: a, b, c, d of one block each, then free b, d.
  for (const char* name : {"a", "b", "c", "d"}) ASSERT_EQ(Write(slot, MakeRecord(name, 500)), 500);
  ASSERT_EQ(RecDelete(slot, Key("b").data()), 1);
  ASSERT_EQ(RecDelete(slot, Key("d").data()), 1);
  const std::int32_t free_before = RecFileInfo(slot, 501, 0);
  // "a" grows into three runs: its own block, b's hole, then the rest.
  ASSERT_EQ(Write(slot, MakeRecord("a", 2000)), 2000);
  EXPECT_EQ(RecFileTableForTest(slot)->SegmentCount(
                KeySearch(*RecFileTableForTest(slot), 0, reinterpret_cast<const std::uint8_t*>(Key("a").data()), 'e')),
            3);
  EXPECT_EQ(RecFileInfo(slot, 501, 0), free_before - 3);
  rectest::CheckMemoryMatchesDisk(slot);
  // Back to one block: the two runs it left are free again.
  ASSERT_EQ(Write(slot, MakeRecord("a", 100)), 100);
  EXPECT_EQ(RecFileInfo(slot, 501, 0), free_before);
  rectest::CheckMemoryMatchesDisk(slot);
}

TEST_F(RecordBlocks, FreeBlocksSpreadOverTooManyRunsCutTheRecordOff) {
  const int slot = Open(1);
  for (const char* name : {"a", "b", "c", "d", "e"}) ASSERT_EQ(Write(slot, MakeRecord(name, 500)), 500);
  for (const char* name : {"a", "c"}) ASSERT_EQ(RecDelete(slot, Key(name).data()), 1);
  // Free: a's block, c's block, and the end of the file. One descriptor per
  // record: the new record gets a's block alone and stores 512 bytes of 1500.
  EXPECT_EQ(Write(slot, MakeRecord("new", 1500)), 512);
  std::string buffer(1500, '\0');
  EXPECT_EQ(RecRead(slot, Key("new").data(), buffer.data(), 1500, 'e'), 512);
  EXPECT_EQ(buffer.substr(0, 512), MakeRecord("new", 1500).substr(0, 512));
  for (const char* name : {"b", "d", "e"}) {
    EXPECT_EQ(RecRead(slot, Key(name).data(), buffer.data(), 1500, 'e'), 500);
    EXPECT_EQ(buffer.substr(0, 500), MakeRecord(name, 500)) << "blocks of other records untouched";
  }
  rectest::CheckMemoryMatchesDisk(slot);
}

TEST_F(RecordBlocks, AWriteThatMovesNothingFails) {
  const int slot = Open();
  ASSERT_EQ(Write(slot, MakeRecord("alpha", 500)), 500);
  const std::int32_t free_before = RecFileInfo(slot, 501, 0);
  // The first write of each operation (the record's data) reports zero bytes.
  int calls = 0;
  platform::SetFileFaultsForTest({.write = [&](std::int64_t, std::int64_t) -> std::optional<std::int64_t> {
                                    if (calls++ == 0) return 0;
                                    return std::nullopt;
                                  },
                                  .replace = {}});
  // A new record exists with length 0 and no blocks.
  EXPECT_EQ(Write(slot, MakeRecord("bravo", 1500)), 0);
  EXPECT_EQ(RecFileInfo(slot, 501, 0), free_before);
  EXPECT_EQ(RecFileInfo(slot, 503, 0), 2);
  // A replacement that grows keeps its own run, returns the new ones.
  calls = 0;
  EXPECT_EQ(Write(slot, MakeRecord("alpha", 1500)), 0);
  EXPECT_EQ(RecFileInfo(slot, 501, 0), free_before);
  platform::SetFileFaultsForTest({});

  // Empty records look like missing ones; a walk in key order stops there.
  EXPECT_EQ(RecFind(slot, Key("bravo").data(), 'e', nullptr), 0);
  std::string buffer(100, '\0');
  EXPECT_EQ(RecRead(slot, Key("").data(), buffer.data(), 100, 'g'), 0);
  rectest::CheckMemoryMatchesDisk(slot);
}

}  // namespace
}  // namespace tavlin
