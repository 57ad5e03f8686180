/*
 * Checks the exact lines of each dump on a small file made and written in SetUp, that RecFileInfo
 * logs those same lines, and how a block range in `param` picks the blocks shown. The dumps are
 * selected by number: the test expects 591 to give the header dump, 592 the key table and 593 the
 * blocks.
 */
#include <gtest/gtest.h>

#include "recfile/recfile_test_support.h"

namespace tavlin {
namespace {

using RecDump = rectest::RecFileTest;

std::vector<std::string> Dump(int slot, int code, std::uint32_t param) {
  std::vector<std::string> lines;
  // Every dump is expected to return 1, even one that writes no line.
  EXPECT_EQ(RecFileDump(slot, code, param, [&](std::string_view line) { lines.emplace_back(line); }), 1);
  return lines;
}

// 16-byte blocks, 16 blocks, 2 entries of 4-byte keys, one run per record,
// and one record "ABCD" 0 "z": every line of each dump can be written out.
class SmallFile : public RecDump {
 protected:
  void SetUp() override {
    RecDump::SetUp();
    // Block size 16, 16 blocks, 2 key entries, key length 4, key position 0, 8 key segments, 1
    // record run. An 18-byte entry times 2 is 36 bytes, so the key table takes blocks 0 to 2. The
    // header is 44 + 8 × 4 = 76 bytes.
    ASSERT_EQ(RecFileCreate(Path("small.dat"), 16, 16, 2, 4, 0, 8, 1, 0), 1);
    slot_ = RecFileOpen(nullptr, Path("small.dat"), 0);
    // Six bytes fit in one 16-byte block, so the record gets block 3. The bitmap then reads 000f:
    // blocks 0 to 3 in use.
    ASSERT_EQ(RecWrite(slot_, "ABCD\0z", 6), 6);
  }
  int slot_ = 0;
};

const std::vector<std::string> kHeaderDump = {
    "<<<<< File Header >>>>>",
    "      Full Header length : 76",
    "              Block size : 16",
    "         Words in Bitmap : 1",
    "  Offset (hex) to bitmap : 42 (2a)",
    "              Key length : 4",
    "            Key position : 0",
    "     Key Record segments : 8",
    "   Key Rec segments used : 1",
    "Offset (hex) to Key segs : 44 (2c)",
    "    Key Table allocation : 2 ",
    "    Key Table entry size : 18 ",
    "         Record Segments : 1 ",
    "            Record count : 1 ",
    "<<<<< Bitmap >>>>>",
    "Block     Offset     Bits",
    "00000  00000 (0000) = 000f",
    "<<<<< Key Record Segment Map >>>>>",
    "Segment   Start Block   Length",
    "00000     00000         3",
    "00001     00000         0",
    "00002     00000         0",
    "00003     00000         0",
    "00004     00000         0",
    "00005     00000         0",
    "00006     00000         0",
    "00007     00000         0",
};

// Entry 0's Right is 1, the one record, whose Parent is 0. Its Left is 0 because the free list
// emptied when entry 1 was taken. The key words are little-endian: 'A' | 'B' << 8 = 4241.
const std::vector<std::string> kKeyTableDump = {
    "<<<<< Key Table >>>>>",
    "Entry Parent Left  Right Length  Segs Status",
    "00000 00000  00000 00001  00000 00000  00000",
    "     segments: 00000 00000 00000",
    "     key data: 00000 0000",
    "               00001 0000",
    "00001 00000  00000 00000  00006 00001  00000",
    "     segments: 00000 00003 00001",
    "     key data: 00000 4241",
    "               00001 4443",
};

// A "%c" of a zero byte ends the line, as it would a C string.
const std::vector<std::string> kBlockDump = {
    "<<<<< Dump by Blocks from 2 to 4 >>>>>",
    "Block 000002:",  // the key table's last bytes: entry 1's run (3, 1)
    "00000 (0000)  000003 (0003) \x03 ",
    "00002 (0002)  000001 (0001) \x01 ",
    "00004 (0004)  000000 (0000) ",
    "00006 (0006)  000000 (0000) ",
    "00008 (0008)  000000 (0000) ",
    "00010 (000a)  000000 (0000) ",
    "00012 (000c)  000000 (0000) ",
    "00014 (000e)  000000 (0000) ",
    "Block 000003:",
    "00000 (0000)  016961 (4241) A B",
    "00002 (0002)  017475 (4443) C D",
    "00004 (0004)  031232 (7a00) ",
    "00006 (0006)  000000 (0000) ",
    "00008 (0008)  000000 (0000) ",
    "00010 (000a)  000000 (0000) ",
    "00012 (000c)  000000 (0000) ",
    "00014 (000e)  000000 (0000) ",
    "Block 000004 unused.",
};

TEST_F(SmallFile, DumpLines) {
  EXPECT_EQ(Dump(slot_, 591, 0), kHeaderDump);
  EXPECT_EQ(Dump(slot_, 592, 0), kKeyTableDump);
  // First block 2 and count 3 give an end of 5, so blocks 2, 3 and 4 are shown. Block 4 is not in
  // the bitmap and shows as unused.
  EXPECT_EQ(Dump(slot_, 593, 2 | (3u << 16)), kBlockDump);
}

TEST_F(SmallFile, RecFileInfoWritesTheSameLinesToTheLog) {
  EXPECT_EQ(RecFileInfo(slot_, 591, 0), 1);
  EXPECT_EQ(RecFileInfo(slot_, 592, 0), 1);
  EXPECT_EQ(RecFileInfo(slot_, 593, 2 | (3u << 16)), 1);
  std::string expected;
  for (const auto* dump : {&kHeaderDump, &kKeyTableDump, &kBlockDump}) {
    // The log ends each line with "\r\n".
    for (const auto& line : *dump) expected += line + "\r\n";
  }
  EXPECT_EQ(LogText(), expected);
}

TEST_F(RecDump, BlockRanges) {
  // 512-byte blocks, 1024 blocks, 64 entries of 16-byte keys, 32 key segments and 8 runs per
  // record. The test expects the key table to fill blocks 0 to 7.
  ASSERT_EQ(RecFileCreate(Path("cal.dat"), 512, 1024, 64, 16, 0, 32, 8, 0), 1);
  const int slot = RecFileOpen(nullptr, Path("cal.dat"), 0);
  // Everything: the key table's blocks 0 to 7 in full, the rest unused.
  const auto all = Dump(slot, 593, 0);
  // One title line, then for each of the 8 used blocks one "Block" line and 512 / 2 = 256 word
  // lines, then one line for each of the other 1016 blocks.
  ASSERT_EQ(all.size(), 1u + 8 * (1 + 256) + (1024 - 8));
  EXPECT_EQ(all.front(), "<<<<< Dump by Blocks from 0 to 1023 >>>>>");
  EXPECT_EQ(all[1 + 7 * 257], "Block 000007:");
  EXPECT_EQ(all[1 + 8 * 257], "Block 000008 unused.");
  EXPECT_EQ(all.back(), "Block 001023 unused.");

  // First 10 and count 5 give an end of 15; the title shows end - 1. With first 1022 and count 5,
  // the loop stops at the bitmap's 1024 blocks: one title and two block lines.
  EXPECT_EQ(Dump(slot, 593, 10 | (5u << 16)),
            (std::vector<std::string>{"<<<<< Dump by Blocks from 10 to 14 >>>>>", "Block 000010 unused.",
                                      "Block 000011 unused.", "Block 000012 unused.", "Block 000013 unused.",
                                      "Block 000014 unused."}));
  // Past the end of the bitmap nothing is read.
  EXPECT_EQ(Dump(slot, 593, 1022 | (5u << 16)).size(), 3u);
  // An unknown code still returns 1 and writes nothing.
  EXPECT_EQ(Dump(slot, 590, 0).size(), 0u);
  // The slot after the one just opened is free, so the session reports -3.
  EXPECT_EQ(RecFileDump(slot + 1, 591, 0, [](std::string_view) {}), -3);
}

}  // namespace
}  // namespace tavlin
