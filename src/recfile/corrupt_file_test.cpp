// Damaged files: truncated, bytes flipped, header fields changed, links
// turned into cycles. Each must be refused at open, or opened and then
// served by every operation and dump without a crash, a hang or a read or
// write out of bounds, leaving a file that opens again.
#include <gtest/gtest.h>

#include <random>

#include "recfile/rec_engine.h"
#include "recfile/recfile_test_support.h"

namespace tavlin {
namespace {

using rectest::Key;
using rectest::MakeRecord;
using rectest::ReadBytes;
using rectest::Write;
using rectest::WriteBytes;

class CorruptFile : public rectest::RecFileTest {
 protected:
  void SetUp() override {
    rectest::RecFileTest::SetUp();
    // 8-byte keys, 64-byte blocks, three runs per record; grown once, with
    // holes in the tree, the free list and the blocks.
    base_path_ = Path("base.dat");
    ASSERT_EQ(RecFileCreate(base_path_, 64, 256, 8, 8, 0, 8, 3, 0), 1);
    const int slot = RecFileOpen(nullptr, base_path_, 0);
    for (int i = 0; i < 24; ++i) {
      ASSERT_GT(Write(slot, MakeRecord("r" + std::to_string(i * 7 % 24), 20 + i * 9, 'a', 8)), 0);
    }
    for (int i = 0; i < 24; i += 5) ASSERT_EQ(RecDelete(slot, Key("r" + std::to_string(i), 8).data()), 1);
    ASSERT_EQ(RecFileClose(slot, 1), 1);
    base_ = ReadBytes(base_path_);
    std::memcpy(&head_, base_.data(), sizeof head_);
  }

  // Opens the damaged file and runs everything on it. Returns the open result.
  int Exercise(const std::string& bytes) {
    const std::string path = Path("damaged.dat");
    WriteBytes(path, bytes);
    const int slot = RecFileOpen(nullptr, path, 0);
    if (slot < 0) {
      EXPECT_EQ(slot, -8);
      return slot;
    }
    std::string buffer(2000, '\0');
    std::string key(8, '\0');
    int steps = 0;
    // Stepping with the keys the engine hands out must end: they increase.
    // (Stepping with the key inside the record's data need not, when a
    // damaged block holds another key.)
    while (RecFind(slot, key.data(), 'g', key.data()) > 0 && ++steps < 1000) {
      RecRead(slot, key.data(), buffer.data(), 2000, 'e');
    }
    EXPECT_LT(steps, 1000);
    for (std::uint16_t n = 0; n < RecFileInfo(slot, 504, 0) + 2; ++n) {
      std::string number(8, '\0');
      std::memcpy(number.data(), &n, 2);
      RecRead(slot, number.data(), buffer.data(), 2000, 'n');
      RecFind(slot, number.data(), 'n', key.data());
    }
    for (const char* name : {"r3", "r7", "r12", "q", "zz"}) {
      RecFind(slot, Key(name, 8).data(), 'o', key.data());
      RecRead(slot, Key(name, 8).data(), buffer.data(), 2000, 'e');
    }
    Write(slot, MakeRecord("r3", 300, 'z', 8));
    Write(slot, MakeRecord("new1", 90, 'z', 8));
    Write(slot, MakeRecord("new2", 700, 'z', 8));
    RecDelete(slot, Key("r7", 8).data());
    RecDelete(slot, Key("new1", 8).data());
    for (int code : {501, 502, 503, 504}) RecFileInfo(slot, code, 0);
    std::size_t lines = 0;
    for (int code : {591, 592, 593}) RecFileDump(slot, code, 0, [&](std::string_view) { ++lines; });
    EXPECT_GT(lines, 0u);
    EXPECT_EQ(RecFileClose(slot, 1), 1);
    // What the engine leaves behind is a record file.
    const int again = RecFileOpen(nullptr, path, 0);
    EXPECT_GT(again, 0) << "the engine turned an accepted file into a bad one";
    RecFileClose(again, 0);
    return slot;
  }

  void Tally(int rc) { (rc > 0 ? accepted_ : refused_)++; }

  std::string base_path_;
  std::string base_;
  RecFileHeader head_{};
  int accepted_ = 0;
  int refused_ = 0;
};

TEST_F(CorruptFile, TheBaseFileIsSound) {
  EXPECT_GT(head_.keyTableAlloc, 8);
  EXPECT_GT(Exercise(base_), 0);
}

TEST_F(CorruptFile, TruncatedFiles) {
  std::vector<std::size_t> sizes = {0, 1, 41, 42, head_.headerLength - 1u, head_.headerLength, head_.headerLength + 1u};
  for (std::size_t n = head_.headerLength + 64; n < base_.size(); n += 97) sizes.push_back(n);
  for (std::size_t n : sizes) {
    SCOPED_TRACE(n);
    Tally(Exercise(base_.substr(0, n)));
  }
  EXPECT_GT(refused_, 7);
}

TEST_F(CorruptFile, HeaderFieldsThatContradict) {
  for (std::size_t offset = 0; offset <= 24; offset += 2) {
    const std::uint16_t value = rectest::Get16(base_, offset);
    for (std::uint16_t changed : {std::uint16_t{0}, std::uint16_t{1}, static_cast<std::uint16_t>(value + 1),
                                  static_cast<std::uint16_t>(value - 1), std::uint16_t{0x8000},
                                  std::uint16_t{0xFFFF}}) {
      if (changed == value) continue;
      SCOPED_TRACE(testing::Message() << "offset " << offset << " = " << changed);
      std::string bytes = base_;
      std::memcpy(bytes.data() + offset, &changed, 2);
      const int rc = Exercise(bytes);
      Tally(rc);
      // These fields are tied to the others or to the file; blockSize,
      // keyPosition and keyTableAlloc are checked through what they lead to.
      if (offset != 2 && offset != 10 && offset != 18) {
        EXPECT_LT(rc, 0);
      }
    }
  }
}

TEST_F(CorruptFile, CyclesAndStrayLinks) {
  rectest::DiskImage image;
  rectest::CheckDiskFile(base_path_, &image);
  ASSERT_GE(image.in_order.size(), 4u);
  // Offsets of an entry's fields in the file: the key table is in the
  // key segments, in order.
  auto entry_offset = [&](std::uint32_t e, std::size_t field) {
    std::size_t at = std::size_t{e} * head_.keyEntrySize + field;
    for (std::uint32_t i = 0;; ++i) {
      const std::uint32_t first = rectest::Get16(base_, head_.keySegmentsOffset + 4 * i);
      const std::size_t bytes = std::size_t{rectest::Get16(base_, head_.keySegmentsOffset + 4 * i + 2)} * head_.blockSize;
      if (at < bytes) return head_.headerLength + std::size_t{first} * head_.blockSize + at;
      at -= bytes;
    }
  };
  auto with = [&](std::uint32_t e, std::size_t field, std::uint16_t value) {
    std::string bytes = base_;
    std::memcpy(bytes.data() + entry_offset(e, field), &value, 2);
    return bytes;
  };
  const std::uint32_t root = rectest::Get16(image.keys, 8);
  // An entry of the tree that is not the root.
  const std::uint32_t deepest = image.in_order.front() != root ? image.in_order.front() : image.in_order.back();
  const std::uint32_t free_head = rectest::Get16(image.keys, 6);
  ASSERT_NE(free_head, 0u);
  std::uint32_t free_last = free_head;
  while (rectest::Get16(image.keys, free_last * head_.keyEntrySize + 6) != 0) {
    free_last = rectest::Get16(image.keys, free_last * head_.keyEntrySize + 6);
  }
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"leaf points back at the root", with(deepest, 6, static_cast<std::uint16_t>(root))},
      {"root is its own child", with(root, 8, static_cast<std::uint16_t>(root))},
      {"free list loops", with(free_last, 6, static_cast<std::uint16_t>(free_head))},
      {"free list runs into the tree", with(free_last, 6, static_cast<std::uint16_t>(root))},
      {"child outside the table", with(root, 6, 0xFFF0)},
      {"parent link wrong", with(deepest, 4, 0)},
      {"segment count above the maximum", with(deepest, 0, 0x0900)},
      {"length beyond the runs", with(deepest, 2, 0xFFFF)},
      {"run outside the bitmap", with(deepest, 10 + 8, 0xFFF0)},
      {"run over the key table", with(deepest, 10 + 8, 0)},
      {"entry 0 key not zero", with(0, 10, 0x4141)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exercise(c.bytes), -8);
  }
}

TEST_F(CorruptFile, RandomByteFlips) {
  std::mt19937 rng(7);
  const std::size_t table_end = std::min<std::size_t>(base_.size(), head_.headerLength + 40u * head_.blockSize);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = base_;
    const int flips = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < flips; ++i) {
      // Mostly the header and the first blocks, where the key table lives.
      const std::size_t at = rng() % 4 ? rng() % table_end : rng() % bytes.size();
      bytes[at] = static_cast<char>(bytes[at] ^ (1 + rng() % 255));
    }
    SCOPED_TRACE(round);
    Tally(Exercise(bytes));
    if (HasFailure()) return;
  }
  EXPECT_GT(accepted_, 20);
  EXPECT_GT(refused_, 20);
}

}  // namespace
}  // namespace tavlin
