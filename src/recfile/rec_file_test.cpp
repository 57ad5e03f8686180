/*
 * Exercises the record file engine from outside, one lifecycle case per test: how creation sizes
 * or refuses a file, how slots are handed out, direct opens against working copies, commit and
 * discard, failed opens and commits, read-only opens, the held handle, RecForEach walks and
 * RecFileHold. Each test builds its files with Path() in the fixture's directory, and Files()
 * afterwards shows that no working copy or temporary file is left behind. CheckDiskFile parses a
 * file from disk into a DiskImage, so header fields and key table bytes can be checked directly.
 * Faults are injected through platform::SetFileFaultsForTest, and every test that sets one resets
 * it with {} before going on, so later operations run without faults.
 */
#include "recfile/rec_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include <sys/stat.h>

#include "recfile/rec_engine.h"
#include "recfile/recfile_test_support.h"

namespace tavlin {
namespace {

using rectest::CheckDiskFile;
using rectest::DiskImage;
using rectest::MakeRecord;
using rectest::ReadBytes;
using rectest::Write;
using RecFileLifecycle = rectest::RecFileTest;

// The expected numbers fit a header of 42 bytes, plus 2 bytes per 16 blocks of bitmap, plus 4
// bytes per key segment. The calendar catalog gives 42 + 128 + 128 = 298. A key table entry of a
// 16-byte key takes 26 bytes plus 4 per record segment: 30, 42 and 58 for 1, 4 and 8 segments.
TEST_F(RecFileLifecycle, CreateSizesTheFourKindsOfFile) {
  struct Case {
    std::uint16_t block_size, blocks, alloc, key_segments, record_segments;
    // table_blocks is keyTableAlloc times entry_size, rounded up to whole blocks. For the calendar
    // catalog, 64 * 58 = 3712 bytes, and 3712 / 512 = 7.25, so 8 blocks.
    std::uint32_t header_length, entry_size, table_blocks;
  } cases[] = {
      {512, 1024, 64, 32, 8, 298, 58, 8},   // calendar catalog
      {350, 512, 64, 32, 1, 234, 30, 6},    // resource catalog
      {170, 1024, 96, 64, 1, 426, 30, 17},  // plan index
      {256, 2048, 256, 128, 4, 810, 42, 42},  // plan file
  };
  for (const auto& c : cases) {
    // The same name serves every case, which is why kRecCreateReplace is needed from the second
    // case on.
    const std::string path = Path("kind.dat");
    ASSERT_EQ(RecFileCreate(path, c.block_size, c.blocks, c.alloc, 16, 0, c.key_segments, c.record_segments,
                            kRecCreateReplace),
              1);
    DiskImage image;
    CheckDiskFile(path, &image);
    EXPECT_EQ(image.head.headerLength, c.header_length);
    EXPECT_EQ(image.head.keyEntrySize, c.entry_size);
    EXPECT_EQ(image.head.keyTableAlloc, c.alloc);
    EXPECT_EQ(image.head.keySegmentsUsed, 1);
    // The first key segment's second 16-bit word is its block count;
    // CreateReservesTheKeyTableFromBlockZero shows the first word is its starting block.
    EXPECT_EQ(rectest::Get16(image.header, image.head.keySegmentsOffset + 2), c.table_blocks);
    // The key table is padded with zeros to the end of its last block.
    EXPECT_EQ(ReadBytes(path).size(), c.header_length + c.table_blocks * c.block_size);
    // Flags 0 opens without a working copy, and closing with 0 below leaves the file as it is.
    const int slot = RecFileOpen(nullptr, path, 0);
    ASSERT_GT(slot, 0);
    // Free blocks are the blocks rounded up to a multiple of 16, because the bitmap holds whole
    // 16-bit words, less the blocks the key table takes. The resource catalog gives 512 - 6 = 506.
    EXPECT_EQ(RecFileInfo(slot, 501, 0), static_cast<std::int32_t>((c.blocks + 15) / 16 * 16 - c.table_blocks));
    // One entry fewer than allocated is free: the free list starts at entry 1, as the next test
    // shows.
    EXPECT_EQ(RecFileInfo(slot, 502, 0), c.alloc - 1);
    EXPECT_EQ(RecFileInfo(slot, 503, 0), 0);
    EXPECT_EQ(RecFileInfo(slot, 504, 0), c.alloc);
    EXPECT_EQ(RecFileClose(slot, 0), 1);
  }
}

// want_bitmap_words shows how blocks are rounded up to whole 16-bit words. 20 blocks give 2 words,
// which is 32 addressable blocks, and the floor of 16 blocks gives 1 word.
TEST_F(RecFileLifecycle, CreateAdjustsOrRefusesParameters) {
  struct Case {
    std::uint16_t block_size, blocks, alloc, key_length, key_segments, record_segments;
    int result;
    std::uint16_t want_key_length, want_bitmap_words, want_block_size, want_alloc, want_key_segments;
  } cases[] = {
      {512, 1024, 64, 15, 32, 8, 1, 16, 64, 512, 64, 32},
      {512, 1024, 64, 0, 32, 8, -3, 0, 0, 0, 0, 0},
      {512, 1024, 64, 33, 32, 8, -3, 0, 0, 0, 0, 0},
      {512, 20, 1, 16, 32, 8, 1, 16, 2, 512, 1, 32},   // 32 addressable blocks
      {1, 5, 0, 2, 1, 0, 1, 2, 1, 4, 1, 8},            // floors: 4 bytes, 16 blocks, 8 segments
      {64, 64, 64, 16, 8, 8, 1, 16, 4, 64, 4, 8},      // table larger than the file: blocks / 16 entries
      {512, 1024, 64, 16, 32, 256, -3, 0, 0, 0, 0, 0}, // segmentCount is 8 bits
      {512, 65535, 2000, 16, 32, 8, -3, 0, 0, 0, 0, 0},  // key table of 65536 bytes or more
      {512, 65535, 64, 16, 16000, 8, -3, 0, 0, 0, 0, 0},  // header of 65536 bytes or more
  };
  for (const auto& c : cases) {
    const std::string path = Path("adjust.dat");
    // RecFileCreate is called with flags 0, so the file left by the previous case must be removed
    // first, or the call would return 0.
    platform::RemoveFile(path);
    SCOPED_TRACE(testing::Message() << "key length " << c.key_length << " blocks " << c.blocks);
    // A refused case (-3) must neither create a file nor change any expectation field, which is
    // why those fields are left 0 for it.
    ASSERT_EQ(RecFileCreate(path, c.block_size, c.blocks, c.alloc, c.key_length, 0, c.key_segments,
                            c.record_segments, 0),
              c.result);
    // Only successful creations are parsed; a refusal is checked just for leaving nothing on disk.
    if (c.result < 0) {
      EXPECT_FALSE(platform::FileExists(path)) << "a refused creation leaves no file";
      continue;
    }
    DiskImage image;
    CheckDiskFile(path, &image);
    EXPECT_EQ(image.head.keyLength, c.want_key_length);
    EXPECT_EQ(image.head.bitmapWords, c.want_bitmap_words);
    EXPECT_EQ(image.head.blockSize, c.want_block_size);
    EXPECT_EQ(image.head.keyTableAlloc, c.want_alloc);
    EXPECT_EQ(image.head.keySegmentsMax, c.want_key_segments);
    // recordSegments 0 is raised to 1 (the floors case), so every created file has at least one
    // record segment.
    EXPECT_GE(image.head.recordSegmentsMax, 1);
  }
}

TEST_F(RecFileLifecycle, CreateReservesTheKeyTableFromBlockZero) {
  const std::string path = Path("cal.dat");
  // An entry is 58 bytes here (16-byte key, 8 record segments), and 64 entries fill 8 blocks of
  // 512, as in the calendar case above.
  ASSERT_EQ(RecFileCreate(path, 512, 1024, 64, 16, 0, 32, 8, 0), 1);
  DiskImage image;
  CheckDiskFile(path, &image);
  // Offset 42 is the first bitmap word, just after the fixed part of the header. 0x00FF marks
  // blocks 0 to 7 as used by the key table.
  EXPECT_EQ(rectest::Get16(image.header, 42), 0x00FF);  // blocks 0 to 7
  EXPECT_EQ(rectest::Get16(image.header, image.head.keySegmentsOffset), 0);
  EXPECT_EQ(rectest::Get16(image.header, image.head.keySegmentsOffset + 2), 8);
  // Free list 1, 2, ..., 63: entry j has parent j - 1 and next j + 1.
  EXPECT_EQ(rectest::Get16(image.keys, 6), 1);
  EXPECT_EQ(rectest::Get16(image.keys, 58 * 5 + 4), 4);
  EXPECT_EQ(rectest::Get16(image.keys, 58 * 5 + 6), 6);
  // Entry 63, the last of 64, ends the list with 0.
  EXPECT_EQ(rectest::Get16(image.keys, 58 * 63 + 6), 0);
}

TEST_F(RecFileLifecycle, CreateOverAnExistingFile) {
  const std::string path = Path("old.dat");
  // The record file is given content first, so the byte comparisons below can show that a refused
  // create leaves it untouched.
  ASSERT_EQ(RecFileCreate(path, 512, 1024, 64, 16, 0, 32, 8, 0), 1);
  const int slot = RecFileOpen(nullptr, path, 0);
  ASSERT_EQ(Write(slot, MakeRecord("alpha", 100)), 100);
  ASSERT_EQ(RecFileClose(slot, 1), 1);
  const std::string before = ReadBytes(path);

  // Without kRecCreateReplace an existing file is kept and the result is 0, not a failure.
  EXPECT_EQ(RecFileCreate(path, 256, 64, 8, 8, 0, 8, 1, 0), 0);
  EXPECT_EQ(ReadBytes(path), before);
  // A refused replacement leaves the old file too.
  EXPECT_EQ(RecFileCreate(path, 256, 64, 8, 40, 0, 8, 1, kRecCreateReplace), -3);
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(RecFileCreate(path, 256, 64, 8, 8, 0, 8, 1, kRecCreateReplace), 1);
  DiskImage image;
  CheckDiskFile(path, &image);
  EXPECT_EQ(image.head.keyLength, 8);
  // The file is built under a temporary name and renamed; after success only the record file
  // remains.
  EXPECT_EQ(Files(), std::vector<std::string>{"old.dat"}) << "no temporary file left";
}

TEST_F(RecFileLifecycle, SixteenSlotsLowestFreeFirst) {
  const std::string path = Path("s.dat");
  ASSERT_EQ(RecFileCreate(path, 64, 64, 8, 16, 0, 8, 1, 0), 1);
  // Sixteen opens of one path are allowed, and each takes the lowest free slot.
  for (int i = 1; i <= kRecFileSlots; ++i) ASSERT_EQ(RecFileOpen(nullptr, path, 0), i);
  EXPECT_EQ(RecFileOpen(nullptr, path, 0), -2);
  EXPECT_EQ(RecFileClose(5, 0), 1);
  EXPECT_EQ(RecFileClose(9, 0), 1);
  // After slots 5 and 9 are closed, the next opens fill the lowest free slot first: 5, then 9.
  EXPECT_EQ(RecFileOpen(nullptr, path, 0), 5);
  EXPECT_EQ(RecFileOpen(nullptr, path, 0), 9);
  for (int i = 1; i <= kRecFileSlots; ++i) ASSERT_EQ(RecFileClose(i, 0), 1);

  // With no file open there is no slot table: -2 from every operation.
  char key[16] = "x";
  // With no slot open the slot table is gone, so a valid number gets -2. Numbers outside 1..16
  // still get -1, because that range check comes first.
  EXPECT_EQ(RecFind(1, key, 'e', nullptr), -2);
  EXPECT_EQ(RecFind(0, key, 'e', nullptr), -1);
  EXPECT_EQ(RecFind(17, key, 'e', nullptr), -1);
  EXPECT_EQ(RecFileOpen(nullptr, path, 0), 1);
  // Once any slot is open, an unopened slot in range fails at the re-open step, giving -3.
  EXPECT_EQ(RecFind(2, key, 'e', nullptr), -3) << "a slot that is not open";
}

TEST_F(RecFileLifecycle, CloseOfABadSlotReturnsZero) {
  // Closing before anything was ever opened is a bad slot, not a failure: result 0.
  EXPECT_EQ(RecFileClose(1, 0), 0);
  const std::string path = Path("c.dat");
  ASSERT_EQ(RecFileCreate(path, 64, 64, 8, 16, 0, 8, 1, 0), 1);
  ASSERT_EQ(RecFileOpen(nullptr, path, 0), 1);
  EXPECT_EQ(RecFileClose(0, 1), 0);
  EXPECT_EQ(RecFileClose(17, 1), 0);
  EXPECT_EQ(RecFileClose(2, 1), 0);
  EXPECT_EQ(RecFileClose(1, 1), 1);
  // A second close of the same slot finds it free and returns 0.
  EXPECT_EQ(RecFileClose(1, 1), 0);
}

TEST_F(RecFileLifecycle, DirectOpenWritesInPlaceAndCommitRenamesNothing) {
  const std::string path = Path("d.dat");
  ASSERT_EQ(RecFileCreate(path, 64, 64, 8, 16, 0, 8, 2, 0), 1);
  const int slot = RecFileOpen(nullptr, path, 0);
  // Without kRecOpenWorkingCopy the working path is the record file's own absolute path, so every
  // write lands in it at once.
  ASSERT_EQ(RecFileWorkingPathForTest(slot), platform::AbsolutePath(path));
  ASSERT_EQ(Write(slot, MakeRecord("alpha", 80)), 80);
  DiskImage image;
  CheckDiskFile(path, &image);
  // The record is in the file on disk before any close, which is invariant 2 for a direct open.
  EXPECT_EQ(image.records.size(), 1u);
  struct stat before {};
  ::stat(path.c_str(), &before);
  EXPECT_EQ(RecFileClose(slot, 1), 1);
  struct stat after {};
  ::stat(path.c_str(), &after);
  // A commit on a direct open renames nothing: the inode before and after the close is the same.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(Files(), std::vector<std::string>{"d.dat"});
}

TEST_F(RecFileLifecycle, WorkingCopyIsCommittedOrDiscarded) {
  const std::string path = Path("w.dat");
  ASSERT_EQ(RecFileCreate(path, 64, 64, 8, 16, 0, 8, 2, 0), 1);
  const std::string original = ReadBytes(path);

  int slot = RecFileOpen(nullptr, path, kRecOpenWorkingCopy);
  ASSERT_GT(slot, 0);
  const std::string working = RecFileWorkingPathForTest(slot);
  // The working copy must lie in the record file's own directory, so that the commit's rename
  // stays within one directory.
  EXPECT_EQ(platform::DirectoryOf(working), platform::DirectoryOf(platform::AbsolutePath(path)));
  // The default prefix is "ZT" (owner null answers string 1), followed by four uppercase
  // hexadecimal digits and ".TMP".
  EXPECT_THAT(working.substr(working.find_last_of('/') + 1), testing::MatchesRegex("~ZT[0-9A-F]{4}\\.TMP"));
  ASSERT_EQ(Write(slot, MakeRecord("alpha", 80)), 80);
  EXPECT_EQ(ReadBytes(path), original) << "the record file is untouched until commit";
  EXPECT_EQ(RecFileClose(slot, 0), 1);
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_EQ(Files(), std::vector<std::string>{"w.dat"}) << "discard deletes the working copy";

  slot = RecFileOpen(nullptr, path, kRecOpenWorkingCopy);
  ASSERT_EQ(Write(slot, MakeRecord("beta", 90)), 90);
  // The working copy's bytes are captured before the close, so the check below can prove the
  // commit put exactly those bytes in place.
  const std::string committed = ReadBytes(RecFileWorkingPathForTest(slot));
  EXPECT_EQ(RecFileClose(slot, 1), 1);
  EXPECT_EQ(ReadBytes(path), committed);
  EXPECT_EQ(Files(), std::vector<std::string>{"w.dat"});
  DiskImage image;
  CheckDiskFile(path, &image);
  EXPECT_EQ(image.records.count(rectest::Key("beta")), 1u);
}

TEST_F(RecFileLifecycle, OwnerNamesTheWorkingCopyPrefix) {
  struct Owner : RecFileOwner {
    int PrefixStringId() const override { return 125; }  // "TAVLIN": two characters are taken
  } owner;
  const std::string path = Path("o.dat");
  ASSERT_EQ(RecFileCreate(path, 64, 64, 8, 16, 0, 8, 2, 0), 1);
  const int slot = RecFileOpen(&owner, path, kRecOpenWorkingCopy);
  const std::string working = RecFileWorkingPathForTest(slot);
  // Only "~" and the first two characters of the owner's string appear in the name.
  EXPECT_EQ(working.substr(working.find_last_of('/') + 1, 3), "~TA");
}

TEST_F(RecFileLifecycle, FailedCommitKeepsRecordFileSlotAndWorkingCopy) {
  const std::string path = Path("f.dat");
  ASSERT_EQ(RecFileCreate(path, 64, 64, 8, 16, 0, 8, 2, 0), 1);
  const std::string original = ReadBytes(path);
  const int slot = RecFileOpen(nullptr, path, kRecOpenWorkingCopy);
  ASSERT_EQ(Write(slot, MakeRecord("alpha", 80)), 80);
  const std::string working = RecFileWorkingPathForTest(slot);

  // The write hook is left empty, so only the rename of the commit fails.
  platform::SetFileFaultsForTest({.write = {}, .replace = [](const std::string&, const std::string&) { return false; }});
  // The failed commit returns -1 but keeps the slot, the working copy and the record file as they
  // were.
  EXPECT_EQ(RecFileClose(slot, 1), -1);
  EXPECT_EQ(ReadBytes(path), original);
  EXPECT_TRUE(platform::FileExists(working));
  // The slot is still open and usable.
  EXPECT_EQ(Write(slot, MakeRecord("beta", 70)), 70);
  // The record count is 2: alpha, written before the failed commit, is still in the working copy
  // together with beta.
  EXPECT_EQ(RecFileInfo(slot, 503, 0), 2);

  platform::SetFileFaultsForTest({});
  // With the fault cleared, a second commit of the same slot succeeds and carries both records.
  EXPECT_EQ(RecFileClose(slot, 1), 1);
  DiskImage image;
  CheckDiskFile(path, &image);
  EXPECT_EQ(image.records.size(), 2u);
  EXPECT_EQ(Files(), std::vector<std::string>{"f.dat"});
}

TEST_F(RecFileLifecycle, FailedCopyRemovesTheWorkingFileAndTakesNoSlot) {
  const std::string path = Path("copy.dat");
  ASSERT_EQ(RecFileCreate(path, 64, 64, 8, 16, 0, 8, 2, 0), 1);
  // Every write fails, so copying the record file into its working copy fails part way.
  platform::SetFileFaultsForTest({.write = [](std::int64_t, std::int64_t) { return std::optional<std::int64_t>(-1); },
                                  .replace = {}});
  EXPECT_EQ(RecFileOpen(nullptr, path, kRecOpenWorkingCopy), -7);
  platform::SetFileFaultsForTest({});
  // The partial working copy has been removed.
  EXPECT_EQ(Files(), std::vector<std::string>{"copy.dat"});
  // The failed open took no slot, so slot 1 is still free.
  EXPECT_EQ(RecFileOpen(nullptr, path, kRecOpenWorkingCopy), 1);
}

TEST_F(RecFileLifecycle, OpenFailures) {
  // A missing file and a directory both fail at opening, giving -3.
  EXPECT_EQ(RecFileOpen(nullptr, Path("missing.dat"), 0), -3);
  EXPECT_EQ(RecFileOpen(nullptr, dir_.string(), 0), -3);
  rectest::WriteBytes(Path("empty.dat"), "");
  // An empty file opens but is too short to be a record file, giving -8. With a working copy
  // requested, the check still leaves no copy behind.
  EXPECT_EQ(RecFileOpen(nullptr, Path("empty.dat"), 0), -8);
  EXPECT_EQ(RecFileOpen(nullptr, Path("empty.dat"), kRecOpenWorkingCopy), -8);
  EXPECT_EQ(Files(), std::vector<std::string>{"empty.dat"});
  // The directory refuses new files: no working copy can be made.
  ASSERT_EQ(RecFileCreate(Path("ro.dat"), 64, 64, 8, 16, 0, 8, 2, 0), 1);
  ::chmod(dir_.c_str(), 0555);
  // A root process can create files in a mode 0555 directory; the probe file skips the check in
  // that case.
  if (!platform::File::CreateNew(Path("probe")).IsOpen()) {  // not when running as root
    EXPECT_EQ(RecFileOpen(nullptr, Path("ro.dat"), kRecOpenWorkingCopy), -6);
  }
  ::chmod(dir_.c_str(), 0755);
}

TEST_F(RecFileLifecycle, OnlyRegularFilesOpenAndNeverAPipeBlocks) {
  // Something other than a record file planted under the name is refused
  // at once (a pipe without a writer would block an open or a read for
  // ever); a link is read through but never written through.
  const std::string real = Path("real.dat");
  ASSERT_EQ(RecFileCreate(real, 64, 64, 8, 16, 0, 8, 2, 0), 1);
  ASSERT_EQ(::mkfifo(Path("fifo.dat").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(real.c_str(), Path("link.dat").c_str()), 0);
  struct Case {
    const char* name;
    std::uint16_t flags;
    int expected;  // 0: opens
  } cases[] = {
      {"fifo.dat", kRecOpenReadOnly | kRecOpenHoldHandle, -3},
      {"fifo.dat", kRecOpenWorkingCopy, -3},
      {"fifo.dat", 0, -3},
      {"link.dat", kRecOpenReadOnly, 0},
      {"link.dat", 0, -3},
      {"link.dat", kRecOpenWorkingCopy, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(c.flags));
    const int slot = RecFileOpen(nullptr, Path(c.name), c.flags);
    if (c.expected == 0) {
      EXPECT_GT(slot, 0);
      RecFileClose(slot, 0);
    } else {
      EXPECT_EQ(slot, c.expected);
    }
  }
  // None of the refused opens left a working copy behind.
  EXPECT_EQ(Files(), (std::vector<std::string>{"fifo.dat", "link.dat", "real.dat"})) << "no working copy left";
}

TEST_F(RecFileLifecycle, AWorkingCopySwappedForALinkIsNeverWrittenThrough) {
  // Between two operations the working copy is replaced by a link to a
  // file elsewhere: the next write and the commit refuse it, and the
  // link's target is untouched.
  const std::string path = Path("w.dat");
  ASSERT_EQ(RecFileCreate(path, 64, 64, 8, 16, 0, 8, 2, 0), 1);
  const std::string outside = (dir_.parent_path() / ("outside_" + dir_.filename().string())).string();
  rectest::WriteBytes(outside, "precious");
  const int slot = RecFileOpen(nullptr, path, kRecOpenWorkingCopy);
  ASSERT_GT(slot, 0);
  ASSERT_EQ(Write(slot, MakeRecord("alpha", 80)), 80);
  const std::string working = RecFileWorkingPathForTest(slot);
  const std::string before = ReadBytes(path);
  // The working copy's name is swapped for a link between operations, while no handle is held, so
  // the next operation re-opens by path.
  ASSERT_EQ(std::remove(working.c_str()), 0);
  ASSERT_EQ(::symlink(outside.c_str(), working.c_str()), 0);
  // The write fails, and the commit below fails too (-1), rather than following the link to the
  // outside file.
  EXPECT_LT(Write(slot, MakeRecord("bravo", 80)), 0);
  EXPECT_EQ(RecFileClose(slot, 1), -1);
  EXPECT_EQ(ReadBytes(outside), "precious");
  EXPECT_EQ(ReadBytes(path), before);
  // Closing without commit still succeeds, and the record file keeps the bytes it had before the
  // swap.
  EXPECT_EQ(RecFileClose(slot, 0), 1);
  std::remove(outside.c_str());
}

TEST_F(RecFileLifecycle, ReadOnlyOpenNeverWrites) {
  const std::string path = Path("r.dat");
  ASSERT_EQ(RecFileCreate(path, 64, 64, 8, 16, 0, 8, 2, 0), 1);
  int slot = RecFileOpen(nullptr, path, 0);
  ASSERT_EQ(Write(slot, MakeRecord("alpha", 80)), 80);
  RecFileClose(slot, 1);
  ::chmod(path.c_str(), 0444);
  const std::string before = ReadBytes(path);

  // kRecOpenReadOnly outweighs kRecOpenWorkingCopy: no copy is made and the open succeeds on the
  // 0444 file.
  slot = RecFileOpen(nullptr, path, kRecOpenReadOnly | kRecOpenWorkingCopy);
  ASSERT_GT(slot, 0);
  EXPECT_EQ(Files(), std::vector<std::string>{"r.dat"}) << "no working copy";
  const std::string key = rectest::Key("alpha");
  EXPECT_EQ(RecFind(slot, key.data(), 'e', nullptr), 80);
  EXPECT_EQ(Write(slot, MakeRecord("beta", 80)), kRecErrorReadOnly);
  EXPECT_EQ(RecDelete(slot, key.data()), kRecErrorReadOnly);
  // Param 0 dumps from block 0 to the end of the bitmap; a dump only reads, so it works on a
  // read-only slot.
  EXPECT_EQ(RecFileDump(slot, 593, 0, [](std::string_view) {}), 1);
  // Closing with commit on a read-only slot returns 1, and the file's bytes stay the same.
  EXPECT_EQ(RecFileClose(slot, 1), 1);
  EXPECT_EQ(ReadBytes(path), before);
  ::chmod(path.c_str(), 0644);
}

TEST_F(RecFileLifecycle, HandleGivesTheWholeWorkingFile) {
  const std::string path = Path("h.dat");
  ASSERT_EQ(RecFileCreate(path, 64, 64, 8, 16, 0, 8, 2, 0), 1);
  const int slot = RecFileOpen(nullptr, path, kRecOpenWorkingCopy);
  ASSERT_EQ(Write(slot, MakeRecord("alpha", 80)), 80);
  // Slot 0 is out of range and slot 3 is not open; both give null rather than a file.
  EXPECT_EQ(RecFileHandle(0), nullptr);
  EXPECT_EQ(RecFileHandle(3), nullptr);
  platform::File* file = RecFileHandle(slot);
  ASSERT_NE(file, nullptr);
  const std::string expected = ReadBytes(RecFileWorkingPathForTest(slot));
  std::string got(expected.size(), '\0');
  EXPECT_EQ(file->ReadAt(0, got.data(), static_cast<std::int64_t>(got.size())),
            static_cast<std::int64_t>(got.size()));
  EXPECT_EQ(got, expected);
  EXPECT_EQ(RecFileRelease(slot), 1);
  // RecFileRelease closes the very file object RecFileHandle returned.
  EXPECT_FALSE(file->IsOpen());
}

TEST_F(RecFileLifecycle, AHeldHandleReadsOneVersionAcrossACommit) {
  // A reader holds the file; a writer commits a new version in between two
  // reads. The reader goes on seeing the version it opened, whole.
  const std::string path = Path("held.dat");
  ASSERT_EQ(RecFileCreate(path, 64, 256, 16, 16, 0, 8, 4, 0), 1);
  {
    const int w = RecFileOpen(nullptr, path, kRecOpenWorkingCopy);
    ASSERT_EQ(Write(w, MakeRecord("alpha", 100, 'a')), 100);
    ASSERT_EQ(Write(w, MakeRecord("bravo", 100, 'b')), 100);
    ASSERT_EQ(RecFileClose(w, 1), 1);
  }
  const int reader = RecFileOpen(nullptr, path, kRecOpenReadOnly | kRecOpenHoldHandle);
  ASSERT_GT(reader, 0);
  std::string buffer(300, '\0');
  ASSERT_EQ(RecRead(reader, rectest::Key("alpha").data(), buffer.data(), 300, kRecEqual), 100);
  EXPECT_TRUE(RecFileIsCurrent(reader));

  const int w = RecFileOpen(nullptr, path, kRecOpenWorkingCopy);
  ASSERT_EQ(RecDelete(w, rectest::Key("alpha").data()), 1);
  // charlie reuses the blocks freed by alpha's delete. A reader going through the new file would
  // find charlie's bytes where alpha was.
  ASSERT_EQ(Write(w, MakeRecord("charlie", 250, 'c')), 250);  // takes alpha's blocks and more
  ASSERT_EQ(Write(w, MakeRecord("bravo", 200, 'B')), 200);
  ASSERT_EQ(RecFileClose(w, 1), 1);

  // The reader can tell that what it holds is no longer the committed file.
  EXPECT_FALSE(RecFileIsCurrent(reader));
  // The held handle still reads the unlinked old file, so alpha's blocks still hold 'a' bytes even
  // after the commit.
  EXPECT_EQ(RecRead(reader, rectest::Key("alpha").data(), buffer.data(), 300, kRecEqual), 100);
  EXPECT_EQ(buffer.substr(0, 100), MakeRecord("alpha", 100, 'a'));
  // bravo keeps its old length, 100, and its old 'b' bytes, not the 200 'B' bytes committed since.
  EXPECT_EQ(RecRead(reader, rectest::Key("bravo").data(), buffer.data(), 300, kRecEqual), 100);
  EXPECT_EQ(buffer.substr(0, 100), MakeRecord("bravo", 100, 'b'));
  platform::File* handle = RecFileHandle(reader);
  ASSERT_NE(handle, nullptr);
  // Releasing the handle taken through RecFileHandle succeeds on a read-only held slot, and the
  // slot stays usable for reads.
  EXPECT_EQ(RecFileRelease(reader), 1);
  // The reader's key table is the one read at its open, which has no charlie, so charlie is not
  // found.
  EXPECT_EQ(RecRead(reader, rectest::Key("charlie").data(), buffer.data(), 300, kRecEqual), 0);
  ASSERT_EQ(RecFileClose(reader, 0), 1);

  // Opened again, the reader sees the new version.
  const int again = RecFileOpen(nullptr, path, kRecOpenReadOnly | kRecOpenHoldHandle);
  EXPECT_TRUE(RecFileIsCurrent(again));
  EXPECT_EQ(RecRead(again, rectest::Key("bravo").data(), buffer.data(), 300, kRecEqual), 200);
  // The new version has alpha deleted and bravo at 200 bytes; a fresh open is current again.
  EXPECT_EQ(RecRead(again, rectest::Key("alpha").data(), buffer.data(), 300, kRecEqual), 0);
  RecFileClose(again, 0);
}

TEST_F(RecFileLifecycle, ForEachMeetsEveryRecordInEitherOrder) {
  // A write that fails leaves its record stored empty: a walk by search in
  // key order stops there; RecForEach goes on and reports it.
  const std::string path = Path("walk.dat");
  ASSERT_EQ(RecFileCreate(path, 64, 256, 16, 16, 0, 8, 4, 0), 1);
  const int slot = RecFileOpen(nullptr, path, kRecOpenWorkingCopy);
  ASSERT_GT(slot, 0);
  for (const char* name : {"delta", "alpha", "charlie"}) {
    ASSERT_EQ(Write(slot, MakeRecord(name, 100, name[0])), 100);
  }
  platform::SetFileFaultsForTest({.write = [](std::int64_t, std::int64_t) -> std::optional<std::int64_t> {
                                    return -1;
                                  },
                                  .replace = {}});
  // The failed write leaves bravo in the key table with stored length 0, so the result is 0 or
  // negative.
  EXPECT_LE(Write(slot, MakeRecord("bravo", 100, 'b')), 0);
  platform::SetFileFaultsForTest({});
  char key[16] = {};
  // An all-zero key with kRecNext finds the first key. The found key is copied back into the same
  // buffer, so the next call resumes from it.
  EXPECT_EQ(RecFind(slot, key, kRecNext, key), 100);  // alpha
  // RecFind returns the stored length, and for bravo that is 0, the same value as not found, so a
  // search walk ends here.
  EXPECT_EQ(RecFind(slot, key, kRecNext, key), 0) << "the search stops at the empty bravo";
  // RecFindKey steps over every key, the empty one included.
  std::vector<std::string> keys;
  std::uint16_t stored = 0;
  // The loop goes on while RecFindKey returns 1, and each step starts from the key it found last.
  for (char at[16] = {}; RecFindKey(slot, at, kRecNext, at, &stored) == 1;) {
    // Each key is a 16-byte zero-padded name, so it can be read as a C string.
    keys.push_back(std::string(at) + ":" + std::to_string(stored));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"alpha:100", "bravo:0", "charlie:100", "delta:100"}));
  EXPECT_EQ(RecFindKey(slot, rectest::Key("bravo").data(), kRecEqual, nullptr), 1);
  EXPECT_EQ(RecFindKey(slot, rectest::Key("echo").data(), kRecEqual, nullptr), 0);

  auto walk = [&](int order) {
    std::vector<std::string> seen;
    EXPECT_EQ(RecForEach(slot, order, [&](const RecVisit& v) {
                const std::string name(reinterpret_cast<const char*>(v.key));
                seen.push_back(name + ":" + std::to_string(v.stored) + ":" + std::to_string(v.read));
                if (v.stored > 0) {
                  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.bytes), v.stored),
                            MakeRecord(name, 100, name[0]));
                }
                return true;
              }),
              4);
    return seen;
  };
  EXPECT_EQ(walk(kRecNext),
            (std::vector<std::string>{"alpha:100:100", "bravo:0:0", "charlie:100:100", "delta:100:100"}));
  // Entry order follows write order, because entries come off the free list 1, 2, 3, 4: delta,
  // alpha, charlie, then the failed bravo.
  EXPECT_EQ(walk(kRecByEntry),
            (std::vector<std::string>{"delta:100:100", "alpha:100:100", "charlie:100:100", "bravo:0:0"}));
  int visits = 0;
  // The visitor returns false on its second call; the walk stops there and reports 2 visits.
  EXPECT_EQ(RecForEach(slot, kRecNext, [&](const RecVisit&) { return ++visits < 2; }), 2);
  // Only kRecNext and kRecByEntry are walk orders; kRecEqual gives -4.
  EXPECT_EQ(RecForEach(slot, kRecEqual, [](const RecVisit&) { return true; }), -4);
  // Slot 15 is in range but not open, so the walk fails at re-opening with -3.
  EXPECT_EQ(RecForEach(15, kRecNext, [](const RecVisit&) { return true; }), -3);
  ASSERT_EQ(RecFileClose(slot, 0), 1);
}

TEST_F(RecFileLifecycle, ForEachMeetsWhatEachRecordReadsWhateverTheLayout) {
  // A walk reads records together in windows of the file, or the file
  // whole when they lie scattered; each visit must hold what a read of that
  // record alone gives, through a working copy and through a held handle.
  struct Layout {
    const char* what;
    int records;
    bool shuffled;        // keys written in random order: key order jumps over the file
    bool fragmented;      // every other record deleted, then longer ones written over the holes
    bool long_records;    // some records longer than a window
    bool cut_short;       // the file ends in the middle of its records
  } layouts[] = {
      {"written in key order", 300, false, false, false, false},
      {"written in random order", 600, true, false, false, false},
      {"records in several runs", 200, false, true, false, false},
      {"records longer than a window", 40, false, false, true, false},
      {"file cut short", 300, false, false, false, true},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    const std::string path = Path("layout.dat");
    platform::RemoveFile(path);
    // Blocks of 256 bytes: most records, 180 to 229 bytes, take one block, and each record may use
    // up to 4 segments.
    ASSERT_EQ(RecFileCreate(path, 256, 4096, 1024, 16, 0, 128, 4, 0), 1);
    std::vector<std::string> names;
    for (int i = 0; i < layout.records; ++i) names.push_back("R" + std::to_string(10000 + i));
    if (layout.shuffled) std::shuffle(names.begin(), names.end(), std::mt19937(7));
    const int w = RecFileOpen(nullptr, path, kRecOpenWorkingCopy);
    ASSERT_GT(w, 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Every seventh record (i % 7 == 3) is 40000 bytes, about 157 blocks, when long_records is
      // set.
      const std::size_t length = layout.long_records && i % 7 == 3 ? 40000 : 180 + i % 50;
      ASSERT_EQ(Write(w, MakeRecord(names[i], length, static_cast<char>('a' + i % 20))),
                static_cast<std::int32_t>(length));
    }
    if (layout.fragmented) {
      // Deleting every even-indexed record leaves holes of one block between the remaining
      // records.
      for (std::size_t i = 0; i < names.size(); i += 2) ASSERT_EQ(RecDelete(w, rectest::Key(names[i]).data()), 1);
      for (std::size_t i = 1; i < names.size(); i += 4) {
        // A 700-byte record needs three 256-byte blocks, more than one hole holds, so it has to be
        // spread over several runs.
        ASSERT_EQ(Write(w, MakeRecord(names[i], 700, 'F')), 700);  // three holes of one block
      }
    }
    ASSERT_EQ(RecFileClose(w, 1), 1);
    if (layout.cut_short) {
      // Cutting the file to two thirds leaves the records near the end with blocks past the end,
      // which can then be read only in part.
      std::filesystem::resize_file(path, std::filesystem::file_size(path) * 2 / 3);
    }

    // Both read paths are checked: a working copy copied from the cut file, and a read-only held
    // handle on it.
    for (const std::uint16_t flags : {std::uint16_t{kRecOpenWorkingCopy},
                                      std::uint16_t{kRecOpenReadOnly | kRecOpenHoldHandle}}) {
      const int slot = RecFileOpen(nullptr, path, flags);
      ASSERT_GT(slot, 0);
      for (const int order : {kRecNext, kRecByEntry}) {
        int short_reads = 0;
        std::string alone(0xFFFF, '\0');
        const int visited = RecForEach(slot, order, [&](const RecVisit& v) {
          // Reading from inside the visitor uses RecRead on the same slot and only reads, so the
          // walk's file stays unchanged.
          const std::int32_t read = RecRead(slot, v.key, alone.data(), 0xFFFF, kRecEqual);
          EXPECT_EQ(v.read, read) << reinterpret_cast<const char*>(v.key);
          // The bytes are compared only when both reads got the same positive count; an empty
          // record or a read error has nothing to compare.
          if (v.read > 0 && v.read == read) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.bytes), v.read), alone.substr(0, read))
                << reinterpret_cast<const char*>(v.key);
          }
          short_reads += v.read < v.stored;
          return true;
        });
        // Every record counted in the header is visited, in both orders.
        EXPECT_EQ(visited, RecFileInfo(slot, kRecInfoRecordCount, 0));
        // Short reads occur exactly when the file was cut, never in a layout that is whole.
        EXPECT_EQ(short_reads > 0, layout.cut_short);
      }
      ASSERT_EQ(RecFileClose(slot, 0), 1);
    }
  }
}

TEST_F(RecFileLifecycle, AHoldRunsEveryOperationThroughOneHandle) {
  // While held, the working file is not opened by its path again: with its
  // name gone for a moment, reads and writes still reach it.
  const std::string path = Path("hold.dat");
  ASSERT_EQ(RecFileCreate(path, 64, 256, 16, 16, 0, 8, 4, 0), 1);
  const int slot = RecFileOpen(nullptr, path, kRecOpenWorkingCopy);
  ASSERT_GT(slot, 0);
  ASSERT_EQ(Write(slot, MakeRecord("alpha", 100, 'a')), 100);
  const std::string working = RecFileWorkingPathForTest(slot);
  const std::string aside = working + ".aside";
  std::string buffer(300, '\0');
  {
    RecFileHold hold(slot);
    // The outer hold already keeps the file open, so this one opens nothing and closes nothing
    // when it goes.
    RecFileHold nested(slot);  // does nothing: the outer hold keeps the file
    // With the name moved away, any open by path would fail. The read and write below can succeed
    // only through the held handle.
    ASSERT_EQ(std::rename(working.c_str(), aside.c_str()), 0);
    EXPECT_EQ(RecRead(slot, rectest::Key("alpha").data(), buffer.data(), 300, kRecEqual), 100);
    EXPECT_EQ(Write(slot, MakeRecord("bravo", 120, 'b')), 120);
  }
  // Once both holds are gone, the read re-opens the working file by its name, which is missing, so
  // it fails with -3.
  EXPECT_EQ(RecRead(slot, rectest::Key("alpha").data(), buffer.data(), 300, kRecEqual), -3)
      << "without the hold the file is opened by its name";
  ASSERT_EQ(std::rename(aside.c_str(), working.c_str()), 0);
  // bravo was written through the held handle into the same file, so it is there once the name is
  // restored.
  EXPECT_EQ(RecRead(slot, rectest::Key("bravo").data(), buffer.data(), 300, kRecEqual), 120);
  EXPECT_EQ(buffer.substr(0, 120), MakeRecord("bravo", 120, 'b'));
  ASSERT_EQ(RecFileClose(slot, 0), 1);
}

}  // namespace
}  // namespace tavlin
