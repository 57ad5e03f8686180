/*
 * Exercises the record operations on a working copy made by RecFileCreate and RecFileOpen: reads
 * into short buffers, walks by key and by entry number, keys placed inside the record, refused
 * records, the info codes, and a write-back that fails and is redone. The RecordOps fixture
 * recreates one file per test and can install a file-fault hook that counts or fails positioned
 * writes. A long randomized test drives writes, deletes, reads, finds, commits and discards
 * against std::map models. After each step it uses the support header's disk reader to check the
 * format's invariants and that memory, disk and model agree.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "recfile/rec_engine.h"
#include "recfile/recfile_test_support.h"

namespace tavlin {
namespace {

using rectest::Key;
using rectest::MakeRecord;
using rectest::Write;

class RecordOps : public rectest::RecFileTest {
 protected:
  // Recreates ops.dat, replacing any earlier one, and returns the slot of its working copy;
  // key_position lets a test move the key off offset 0.
  int Open(std::uint16_t key_position = 0) {
    EXPECT_EQ(RecFileCreate(Path("ops.dat"), 512, 1024, 64, 16, key_position, 32, 8, kRecCreateReplace), 1);
    return RecFileOpen(nullptr, Path("ops.dat"), kRecOpenWorkingCopy);
  }
  // Counts the positioned writes that reach the file system.
  void CountWrites() {
    writes_ = 0;
    // The hook only counts and returns nullopt, unlike the -1 the write-back test returns to make
    // a write fail.
    platform::SetFileFaultsForTest({.write = [this](std::int64_t, std::int64_t) -> std::optional<std::int64_t> {
                                      ++writes_;
                                      return std::nullopt;
                                    },
                                    .replace = {}});
  }
  int writes_ = 0;
};

TEST_F(RecordOps, ShortBufferGetsTheRecordsFirstBytes) {
  const int slot = Open();
  const std::string record = MakeRecord("calendar a", 308);
  ASSERT_EQ(Write(slot, record), 308);
  // Eight guard bytes of '#' after the 24 offered show whether the read wrote past bufferSize.
  char buffer[24 + 8];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(RecRead(slot, Key("calendar a").data(), buffer, 24, 'e'), 24);
  EXPECT_EQ(std::string(buffer, 24), record.substr(0, 24));
  EXPECT_EQ(std::string(buffer + 24, 8), std::string(8, '#')) << "nothing past the buffer";
  // A zero bufferSize gives min(308, 0) = 0 bytes to read, so the call returns 0 although the
  // record exists.
  EXPECT_EQ(RecRead(slot, Key("calendar a").data(), buffer, 0, 'e'), 0);
}

TEST_F(RecordOps, WalksInKeyOrderAndByEntry) {
  const int slot = Open();
  const std::vector<std::string> names = {"mike", "alpha", "zulu", "kilo", "bravo", "x-ray", "echo"};
  for (const auto& name : names) ASSERT_EQ(Write(slot, MakeRecord(name, 50 + name.size())), 50 + name.size());

  std::vector<std::string> walked;
  std::string key(16, '\0');
  std::string buffer(100, '\0');
  // Starting from the all-zero key, each 'g' read returns the record after the given key; with the
  // key at offset 0, its first 16 bytes are the next key to ask for, and the name ends at the
  // first zero of its padding.
  while (RecRead(slot, key.data(), buffer.data(), 100, 'g') > 0) {
    walked.push_back(buffer.substr(0, buffer.find('\0')));
    key = buffer.substr(0, 16);
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"alpha", "bravo", "echo", "kilo", "mike", "x-ray", "zulu"}));
  // Nothing follows the greatest key, so the walk ends with 0.
  EXPECT_EQ(RecRead(slot, Key("zulu").data(), buffer.data(), 100, 'g'), 0);

  // The same walk with RecFind advancing the key in place.
  key.assign(16, '\0');
  int found = 0;
  while (RecFind(slot, key.data(), 'g', key.data()) > 0) ++found;
  EXPECT_EQ(found, 7);

  // By entry number: entries in the order they were taken.
  std::vector<std::string> by_entry;
  // The entry number goes in the key's first two bytes; numbers run from 1 to the table size minus
  // one, since entry 0 holds the tree root and the free list head.
  for (std::uint16_t n = 1; n < RecFileInfo(slot, 504, 0); ++n) {
    std::memcpy(key.data(), &n, 2);
    if (RecFind(slot, key.data(), 'n', nullptr) > 0) {
      RecRead(slot, key.data(), buffer.data(), 100, 'n');
      by_entry.push_back(buffer.substr(0, buffer.find('\0')));
    }
  }
  // Entries are expected to be handed out in increasing order, so the entry walk repeats the order
  // of the writes.
  EXPECT_EQ(by_entry, names);
}

TEST_F(RecordOps, KeyAtAPositionInsideTheRecord) {
  const int slot = Open(4);
  std::string a = "0001" + Key("same") + "payload one";
  std::string b = "0002" + Key("same") + "payload two!";
  ASSERT_EQ(Write(slot, a), static_cast<std::int32_t>(a.size()));
  // Only the 16 bytes at offset 4 are the key, so b, with another prefix and length, replaces a
  // instead of adding a second record.
  ASSERT_EQ(Write(slot, b), static_cast<std::int32_t>(b.size())) << "the key at 4 decides: a replace";
  EXPECT_EQ(RecFileInfo(slot, 503, 0), 1);
  std::string buffer(64, '\0');
  EXPECT_EQ(RecRead(slot, Key("same").data(), buffer.data(), 64, 'e'), static_cast<std::int32_t>(b.size()));
  EXPECT_EQ(buffer.substr(0, b.size()), b);
}

TEST_F(RecordOps, RecordsTheKeyCannotBeTakenFromAreRefused) {
  const int slot = Open(4);
  const std::string short_record = "0001" + std::string("shortkey");
  // 12 bytes, fewer than the 4 + 16 the key needs.
  EXPECT_EQ(Write(slot, short_record), kRecErrorBadRecord) << "shorter than keyPosition + keyLength";
  EXPECT_EQ(Write(slot, "0001" + std::string(16, '\0') + "data"), kRecErrorBadRecord) << "all-zero key";
  EXPECT_EQ(RecWrite(slot, nullptr, 40), kRecErrorBadRecord);
  EXPECT_EQ(RecFileInfo(slot, 503, 0), 0);
}

TEST_F(RecordOps, DeleteOfAMissingKeyWritesNothing) {
  const int slot = Open();
  ASSERT_EQ(Write(slot, MakeRecord("alpha", 40)), 40);
  CountWrites();
  EXPECT_EQ(RecDelete(slot, Key("bravo").data()), 0);
  // Key("") is all zeros, a key RecWrite never accepts, so no stored record can match it.
  EXPECT_EQ(RecDelete(slot, Key("").data()), 0) << "entry 0 is never a record";
  EXPECT_EQ(writes_, 0);
  EXPECT_EQ(RecDelete(slot, Key("alpha").data()), 1);
  EXPECT_GT(writes_, 0);
  EXPECT_EQ(RecFileInfo(slot, 503, 0), 0);
  // With no records, free entries plus records equal the table size minus one, here 63 + 0 = 64 -
  // 1.
  EXPECT_EQ(RecFileInfo(slot, 502, 0), 63);
}

TEST_F(RecordOps, OtherInfoCodesTouchNothing) {
  // Before any open, an unlisted code is answered by the default branch without touching the slot,
  // while a listed code reaches RecSession and gets its error.
  EXPECT_EQ(RecFileInfo(1, 500, 0), 1);
  EXPECT_EQ(RecFileInfo(1, 501, 0), -2);
  const int slot = Open();
  EXPECT_EQ(RecFileInfo(slot + 1, 503, 0), -3);
  EXPECT_EQ(RecFileInfo(slot, 505, 0), 1);
  EXPECT_EQ(RecFileInfo(slot, 501, 0), 1024 - 8);
}

TEST_F(RecordOps, FailedWriteBackIsReportedAndRetried) {
  int slot = Open();
  ASSERT_EQ(Write(slot, MakeRecord("alpha", 40)), 40);
  const auto header_length = static_cast<std::int64_t>(RecFileTableForTest(slot)->headerLength);
  bool fail = true;
  platform::SetFileFaultsForTest({.write = [&](std::int64_t offset, std::int64_t) -> std::optional<std::int64_t> {
                                    // Only writes starting below headerLength fail, so the
                                    // record's blocks reach the disk while the header write-back
                                    // does not.
                                    if (fail && offset < header_length) return -1;
                                    return std::nullopt;
                                  },
                                  .replace = {}});
  EXPECT_EQ(Write(slot, MakeRecord("bravo", 40)), kRecErrorWriteBack);
  EXPECT_TRUE(RecFileTableForTest(slot)->HasPendingWrites());
  EXPECT_EQ(RecFind(slot, Key("bravo").data(), 'e', nullptr), 40) << "the change stands in memory";
  EXPECT_EQ(RecFileHandle(slot), nullptr) << "the whole file is not on disk yet";
  fail = false;
  // Once writes succeed, this write-back also carries the earlier pending change, which
  // CheckMemoryMatchesDisk confirms.
  ASSERT_EQ(Write(slot, MakeRecord("charlie", 40)), 40);
  rectest::CheckMemoryMatchesDisk(slot);

  // Pending changes are written before a commit.
  fail = true;
  EXPECT_EQ(RecDelete(slot, Key("alpha").data()), kRecErrorWriteBack);
  // A commit first writes what is pending, so it fails while the fault is on and succeeds once it
  // is off.
  EXPECT_EQ(RecFileClose(slot, 1), -1);
  fail = false;
  EXPECT_EQ(RecFileClose(slot, 1), 1);
  rectest::DiskImage image;
  rectest::CheckDiskFile(Path("ops.dat"), &image);
  EXPECT_EQ(image.records.size(), 2u);
  // The delete whose write-back failed still took effect: alpha is gone while bravo and charlie
  // remain.
  EXPECT_EQ(image.records.count(Key("alpha")), 0u);
}

// Thousands of random writes, deletes and reads, with commits, discards and
// re-opens, against a std::map; after every step the file on disk must equal
// the engine's memory and satisfy every invariant of the format, and its
// records must equal the map.
TEST_F(RecordOps, RandomOperationsAgreeWithAMap) {
  const std::string path = Path("model.dat");
  // Small blocks, few of them and four runs per record: files fill up,
  // records get cut off, and the key table grows.
  ASSERT_EQ(RecFileCreate(path, 128, 256, 16, 16, 0, 12, 4, 0), 1);
  // A fixed seed repeats the same sequence of operations on every run.
  std::mt19937 rng(20240607);
  std::map<std::string, std::string> model;
  // Mirrors what the last commit left on disk, so a discard can restore the model from it.
  std::map<std::string, std::string> committed;
  int slot = RecFileOpen(nullptr, path, kRecOpenWorkingCopy);
  ASSERT_GT(slot, 0);
  int cut_off = 0, table_full = 0, growths = 0;
  std::string buffer(1400, '\0');
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    const unsigned op = rng() % 100;
    // Sixty names give replaces and deletes of existing keys as well as new inserts.
    const std::string name = "n" + std::to_string(rng() % 60);
    const std::string key = Key(name);
    if (op < 45) {
      // At least 16 bytes, so the key always fits; at most 1215, within the 1400-byte buffer.
      const std::size_t length = 16 + rng() % 1200;
      const std::string record = MakeRecord(name, length, static_cast<char>('a' + step % 20));
      const std::int32_t alloc = RecFileInfo(slot, 504, 0);
      const std::int32_t rc = Write(slot, record);
      if (rc >= 0) {
        ASSERT_LE(rc, static_cast<std::int32_t>(length));
        cut_off += rc < static_cast<std::int32_t>(length);
        // The engine may store fewer bytes than asked when blocks or runs run out; the model keeps
        // just the stored prefix.
        model[key] = record.substr(0, static_cast<std::size_t>(rc));
        growths += RecFileInfo(slot, 504, 0) != alloc;
      } else {
        ASSERT_EQ(rc, kRecErrorTableFull);
        // A replace keeps its entry, so only an insert may report a full table.
        ASSERT_EQ(model.count(key), 0u) << "only a new record needs a new entry";
        ++table_full;
      }
    } else if (op < 65) {
      // erase returns 1 only when the key was in the model, matching RecDelete's 1 or 0.
      ASSERT_EQ(RecDelete(slot, key.data()), model.erase(key) ? 1 : 0);
    } else if (op < 85) {
      const auto it = model.find(key);
      const std::int32_t want = it == model.end() ? 0 : static_cast<std::int32_t>(it->second.size());
      ASSERT_EQ(RecRead(slot, key.data(), buffer.data(), static_cast<std::uint16_t>(buffer.size()), 'e'), want);
      if (want > 0) {
        ASSERT_EQ(buffer.substr(0, static_cast<std::size_t>(want)), it->second);
      }
    } else if (op < 92) {
      std::string out(16, '?');
      // upper_bound gives the first key greater than the one asked, which is what 'g' must find.
      const auto it = model.upper_bound(key);
      const std::int32_t want = it == model.end() ? 0 : static_cast<std::int32_t>(it->second.size());
      ASSERT_EQ(RecFind(slot, key.data(), 'g', out.data()), want);
      if (want > 0) {
        ASSERT_EQ(out, it->first);
      }
    } else if (op < 97) {
      ASSERT_EQ(RecFileClose(slot, 1), 1);
      committed = model;
      slot = RecFileOpen(nullptr, path, kRecOpenWorkingCopy);
      ASSERT_GT(slot, 0);
    } else {
      // Closing with 0 discards the working copy's changes, so the model goes back to the last
      // committed state.
      ASSERT_EQ(RecFileClose(slot, 0), 1);
      model = committed;
      slot = RecFileOpen(nullptr, path, kRecOpenWorkingCopy);
      ASSERT_GT(slot, 0);
    }
    rectest::CheckMemoryMatchesDisk(slot);
    rectest::DiskImage image;
    rectest::CheckDiskFile(RecFileWorkingPathForTest(slot), &image);
    ASSERT_EQ(image.records, model);
    // ASSERT failures inside the helpers return only from them, so the loop has to stop here
    // itself.
    if (HasFatalFailure()) return;
  }
  // The run went through the interesting paths.
  EXPECT_GT(cut_off, 0);
  EXPECT_GT(table_full + growths, 0);
  EXPECT_GT(growths, 0);
}

}  // namespace
}  // namespace tavlin
