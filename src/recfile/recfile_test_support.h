// For the record file tests only: a fixture with its own directory and log,
// record builders, and an independent reader of a record file on disk that
// checks everything the engine promises about the file it leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "messages/log.h"
#include "os/files.h"
#include "recfile/rec_engine.h"
#include "recfile/rec_file.h"

namespace tavlin::rectest {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A record of `length` bytes whose key is `name` zero-padded to `key_length`
// bytes at offset 0, the rest filled from `fill`.
inline std::string MakeRecord(const std::string& name, std::size_t length, char fill = 'x',
                              std::size_t key_length = 16) {
  std::string r(length, '\0');
  for (std::size_t i = key_length; i < length; ++i) r[i] = static_cast<char>(fill + (i % 7));
  std::memcpy(r.data(), name.data(), std::min(name.size(), key_length));
  return r;
}

inline std::string Key(const std::string& name, std::size_t key_length = 16) {
  std::string k(key_length, '\0');
  std::memcpy(k.data(), name.data(), std::min(name.size(), key_length));
  return k;
}

inline std::int32_t Write(int slot, const std::string& record) {
  return RecWrite(slot, record.data(), static_cast<std::uint16_t>(record.size()));
}

// Each test gets a fresh directory, a log without time stamps in it, no
// file faults, and every slot closed at the end.
class RecFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(::testing::TempDir()) /
           (std::string("recfile_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    LogGetSettings(&saved_log_);
    LogSettings log = saved_log_;
    std::memset(log.path, 0, sizeof log.path);
    const std::string log_path = Path("test.LOG");
    std::memcpy(log.path, log_path.data(), std::min(log_path.size(), sizeof log.path - 1));
    log.options = 0;
    LogSetSettings(&log);
  }
  void TearDown() override {
    platform::SetFileFaultsForTest({});
    for (int s = 1; s <= kRecFileSlots; ++s) RecFileClose(s, 0);
    LogSetSettings(&saved_log_);
    std::filesystem::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string LogText() const { return ReadBytes(Path("test.LOG")); }
  // Names of the files in the test directory, the log left out.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      if (e.path().filename() != "test.LOG") names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path dir_;
  LogSettings saved_log_{};
};

// What an independent reading of a record file on disk finds.
struct DiskImage {
  RecFileHeader head{};
  std::string header;
  std::string keys;
  std::vector<std::uint32_t> in_order;  // entries of the tree in key order
  std::map<std::string, std::string> records;  // key -> stored bytes
};

inline std::uint16_t Get16(const std::string& bytes, std::size_t offset) {
  std::uint16_t v;
  std::memcpy(&v, bytes.data() + offset, 2);
  return v;
}

// Reads `path` and checks: the tree is a search tree in key order with
// consistent parent links and recordCount entries; the free list is
// disjoint from it and every entry is in one of the two; each record's runs
// hold its length, and it uses all of them; the bitmap marks exactly the
// blocks of the key table and of the records, which overlap nowhere.
inline void CheckDiskFile(const std::string& path, DiskImage* image_out = nullptr) {
  DiskImage image;
  const std::string file = ReadBytes(path);
  ASSERT_GE(file.size(), sizeof(RecFileHeader));
  std::memcpy(&image.head, file.data(), sizeof image.head);
  const RecFileHeader& h = image.head;
  ASSERT_EQ(h.headerLength, 42u + 2u * h.bitmapWords + 4u * h.keySegmentsMax);
  ASSERT_EQ(h.keyEntrySize, h.keyLength + 10u + 4u * h.recordSegmentsMax);
  ASSERT_GE(file.size(), h.headerLength);
  image.header = file.substr(0, h.headerLength);
  const std::uint32_t total = 16u * h.bitmapWords;
  auto block_offset = [&](std::uint32_t b) { return std::size_t{h.headerLength} + std::size_t{b} * h.blockSize; };
  auto bit = [&](std::uint32_t b) { return (Get16(image.header, 42 + 2 * (b / 16)) >> (b % 16)) & 1; };
  std::vector<bool> owned(total, false);
  auto claim = [&](std::uint32_t first, std::uint32_t count) {
    ASSERT_GT(count, 0u);
    ASSERT_LE(first + count, total);
    ASSERT_LE(count * h.blockSize, 65535u) << "run of 65536 bytes or more";
    for (std::uint32_t b = first; b < first + count; ++b) {
      ASSERT_FALSE(owned[b]) << "block " << b << " has two owners";
      owned[b] = true;
    }
  };

  // Key table over its segments.
  const std::size_t table_bytes = std::size_t{h.keyTableAlloc} * h.keyEntrySize;
  for (std::uint32_t i = 0; i < h.keySegmentsUsed && image.keys.size() < table_bytes; ++i) {
    const std::uint32_t first = Get16(image.header, h.keySegmentsOffset + 4 * i);
    const std::uint32_t count = Get16(image.header, h.keySegmentsOffset + 4 * i + 2);
    claim(first, count);
    if (::testing::Test::HasFatalFailure()) return;
    const std::size_t want = std::min<std::size_t>(std::size_t{count} * h.blockSize, table_bytes - image.keys.size());
    ASSERT_LE(block_offset(first) + want, file.size());
    image.keys += file.substr(block_offset(first), want);
  }
  ASSERT_EQ(image.keys.size(), table_bytes) << "key segments do not hold the key table";

  auto field = [&](std::uint32_t e, std::size_t off) { return Get16(image.keys, e * std::size_t{h.keyEntrySize} + off); };
  auto parent = [&](std::uint32_t e) { return field(e, 4); };
  auto left = [&](std::uint32_t e) { return field(e, 6); };
  auto right = [&](std::uint32_t e) { return field(e, 8); };
  auto key = [&](std::uint32_t e) { return image.keys.substr(e * std::size_t{h.keyEntrySize} + 10, h.keyLength); };
  const std::uint32_t alloc = h.keyTableAlloc;

  // Tree, in order, with an explicit stack.
  std::vector<int> where(alloc, 0);
  std::vector<std::uint32_t> stack;
  std::uint32_t cur = right(0);
  if (cur != 0) {
    ASSERT_EQ(parent(cur), 0u);
  }
  while (cur != 0 || !stack.empty()) {
    while (cur != 0) {
      ASSERT_LT(cur, alloc);
      ASSERT_EQ(where[cur], 0) << "entry " << cur << " reached twice";
      where[cur] = 1;
      stack.push_back(cur);
      if (left(cur) != 0) {
        ASSERT_EQ(parent(left(cur)), cur);
      }
      cur = left(cur);
    }
    cur = stack.back();
    stack.pop_back();
    if (!image.in_order.empty()) {
      ASSERT_LT(key(image.in_order.back()), key(cur)) << "tree out of key order";
    }
    image.in_order.push_back(cur);
    if (right(cur) != 0) {
      ASSERT_EQ(parent(right(cur)), cur);
    }
    cur = right(cur);
  }
  ASSERT_EQ(image.in_order.size(), h.recordCount);

  std::uint32_t free_count = 0;
  for (std::uint32_t e = left(0); e != 0; e = left(e)) {
    ASSERT_LT(e, alloc);
    ASSERT_EQ(where[e], 0) << "entry " << e << " in the free list twice or also in the tree";
    where[e] = 2;
    ++free_count;
  }
  EXPECT_EQ(free_count + h.recordCount, alloc - 1) << "entries neither in the tree nor free";

  for (std::uint32_t e : image.in_order) {
    const std::size_t base = e * std::size_t{h.keyEntrySize};
    const std::uint32_t count = static_cast<std::uint8_t>(image.keys[base + 1]);
    const std::uint32_t length = field(e, 2);
    ASSERT_LE(count, h.recordSegmentsMax);
    std::string data;
    std::uint32_t capacity = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t first = field(e, 10 + h.keyLength + 4 * i);
      const std::uint32_t blocks = field(e, 10 + h.keyLength + 4 * i + 2);
      ASSERT_LT(capacity, std::max<std::uint32_t>(length, 1)) << "record keeps a run it does not use";
      claim(first, blocks);
      if (::testing::Test::HasFatalFailure()) return;
      const std::uint32_t piece = std::min(blocks * h.blockSize, length - std::min(length, capacity));
      data += file.substr(std::min(file.size(), block_offset(first)), piece);
      capacity += blocks * h.blockSize;
    }
    ASSERT_LE(length, capacity);
    data.resize(length, '\0');
    image.records[key(e)] = data;
  }
  for (std::uint32_t b = 0; b < total; ++b) {
    ASSERT_EQ(bit(b) != 0, owned[b]) << "bitmap bit of block " << b;
  }
  if (image_out != nullptr) *image_out = std::move(image);
}

// The engine's in-memory header and key table equal what is on disk.
inline void CheckMemoryMatchesDisk(int slot) {
  RecTable* t = RecFileTableForTest(slot);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->HasPendingWrites());
  DiskImage image;
  CheckDiskFile(RecFileWorkingPathForTest(slot), &image);
  ASSERT_EQ(image.header, std::string(t->header.begin(), t->header.end()));
  ASSERT_EQ(image.keys, std::string(t->keys.begin(), t->keys.end()));
}

}  // namespace tavlin::rectest
