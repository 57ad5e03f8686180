// The block bitmap and run lists: first-fit search for free blocks, and
// byte streams read from and written over lists of runs.
//
// What the engine does where a run list cannot simply take its data:
//  - When the free blocks needed are spread over more runs than the list has
//    descriptors left, the runs that fit are taken and the stream is stored
//    cut off: bytes go only into blocks the list owns, and the stored length
//    is the bytes written.
//  - When a stream gets shorter, the runs it no longer uses are returned to
//    the bitmap (and their descriptors cleared), so no block is left marked
//    without an owner. A run still in use keeps all its blocks, so the
//    stream can grow back into them.
//  - No run is made longer than 65535 bytes (t.maxRunBlocks blocks); a
//    longer stretch of free blocks becomes several runs.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "recfile/rec_engine.h"

namespace tavlin {

bool BlockBit(RecTable& t, int op, std::uint32_t block) {
  if (block >= t.BlockTotal()) return false;
  const bool was = t.Bit(block);
  if (op == kBlockSet && !was) t.SetBit(block, true);
  if (op == kBlockClear && was) t.SetBit(block, false);
  return was;
}

int BlockFindFree(const RecTable& t, std::uint32_t firstWord, std::uint32_t lastWord,
                  std::uint32_t need, SegmentDesc* out, int maxRuns) {
  if (maxRuns <= 0 || need == 0) return 0;
  lastWord = std::min(lastWord, t.bitmapWords - 1);
  int n = 0;                 // runs completed
  std::uint32_t run = 0;     // length of the run in progress
  std::uint32_t found = 0;
  // Ends the run in progress; false when no descriptor is left for another.
  auto end_run = [&]() {
    if (run == 0) return true;
    if (out != nullptr) out[n].blockCount = static_cast<std::uint16_t>(run);
    run = 0;
    return ++n < maxRuns;
  };
  for (std::uint32_t w = firstWord; w <= lastWord; ++w) {
    const std::uint16_t word = t.BitmapWord(w);
    if (word == 0xFFFF) {
      if (!end_run()) return -n;
      continue;
    }
    for (std::uint32_t b = 0; b < 16; ++b) {
      if ((word >> b) & 1u) {
        if (!end_run()) return -n;
        continue;
      }
      if (run == t.maxRunBlocks && !end_run()) return -n;
      if (run == 0 && out != nullptr) out[n].firstBlock = static_cast<std::uint16_t>(16 * w + b);
      ++run;
      if (++found == need) {
        if (out != nullptr) out[n].blockCount = static_cast<std::uint16_t>(run);
        return n + 1;
      }
    }
  }
  if (run != 0) {
    if (out != nullptr) out[n].blockCount = static_cast<std::uint16_t>(run);
    return n + 1;
  }
  return n;
}

std::uint32_t BlockCountSegs(std::span<const SegmentDesc> runs, std::uint32_t n) {
  std::uint32_t total = 0;
  for (std::uint32_t i = 0; i < n && i < runs.size(); ++i) {
    if (runs[i].blockCount == 0) break;
    total += runs[i].blockCount;
  }
  return total;
}

std::uint32_t BlockFreeCount(const RecTable& t) {
  std::uint32_t used = 0;
  for (std::uint32_t w = 0; w < t.bitmapWords; ++w) used += static_cast<std::uint32_t>(std::popcount(t.BitmapWord(w)));
  return t.BlockTotal() - used;
}

void BlocksFree(RecTable& t, std::span<const SegmentDesc> runs, std::uint32_t n) {
  for (std::uint32_t i = 0; i < n && i < runs.size(); ++i) {
    const std::uint32_t end = std::min<std::uint32_t>(std::uint32_t{runs[i].firstBlock} + runs[i].blockCount,
                                                      t.BlockTotal());
    for (std::uint32_t b = runs[i].firstBlock; b < end; ++b) BlockBit(t, kBlockClear, b);
  }
}

int SegmentsExtend(RecTable& t, std::uint32_t length, std::span<SegmentDesc> runs, std::uint32_t used) {
  const std::uint64_t have = std::uint64_t{BlockCountSegs(runs, used)} * t.blockSize;
  if (have >= length) return 0;
  if (runs.size() <= used) return 0;
  const auto need = static_cast<std::uint32_t>((length - have + t.blockSize - 1) / t.blockSize);
  int r = BlockFindFree(t, 0, t.bitmapWords - 1, need, runs.data() + used,
                        static_cast<int>(runs.size() - used));
  // Negative: every descriptor left got a run of free blocks and more were
  // needed. Those runs are taken all the same; the stream is cut off.
  if (r < 0) r = -r;
  for (int i = 0; i < r; ++i) {
    const SegmentDesc run = runs[used + static_cast<std::uint32_t>(i)];
    for (std::uint32_t b = run.firstBlock; b < std::uint32_t{run.firstBlock} + run.blockCount; ++b) {
      BlockBit(t, kBlockSet, b);
    }
  }
  return r;
}

SegmentWrite RecWriteSegments(RecTable& t, platform::File& file, std::span<SegmentDesc> runs,
                              std::uint32_t used, std::uint32_t length, const std::uint8_t* data) {
  used = std::min<std::uint32_t>(used, static_cast<std::uint32_t>(runs.size()));
  if (length == 0) return {0, used, false};
  const auto extra = static_cast<std::uint32_t>(SegmentsExtend(t, length, runs, used));
  const std::uint32_t total = used + extra;
  std::uint32_t written = 0;
  for (std::uint32_t i = 0; i < total; ++i) {
    const std::uint32_t piece =
        std::min<std::uint32_t>(std::uint32_t{runs[i].blockCount} * t.blockSize, length - written);
    // A short write is a failed write: the system moved nothing, or less
    // than asked, and repeating could go on forever.
    if (piece == 0 || file.WriteAt(t.BlockOffset(runs[i].firstBlock), data + written, piece) != piece) {
      BlocksFree(t, runs.subspan(used), extra);
      std::fill(runs.begin() + used, runs.begin() + total, SegmentDesc{});
      return {0, used, true};
    }
    written += piece;
    if (written == length) {
      BlocksFree(t, runs.subspan(i + 1), total - (i + 1));
      std::fill(runs.begin() + i + 1, runs.begin() + total, SegmentDesc{});
      return {length, i + 1, false};
    }
  }
  return {written, total, false};
}

bool RecImage::Read(platform::File& file, std::int64_t limit) {
  bytes.reset();
  size = 0;
  const std::int64_t length = file.Size();
  if (length < 0 || length > limit) return false;
  std::unique_ptr<std::uint8_t[]> taken(new (std::nothrow) std::uint8_t[length > 0 ? length : 1]);
  if (!taken || file.ReadAt(0, taken.get(), length) != length) return false;
  bytes = std::move(taken);
  size = length;
  return true;
}

std::int64_t RecSource::ReadAt(std::int64_t offset, void* buffer, std::int64_t length) const {
  if (image_ == nullptr) return file_->ReadAt(offset, buffer, length);
  if (offset < 0 || length < 0) return -1;
  const std::int64_t n = offset >= image_->size ? 0 : std::min(length, image_->size - offset);
  if (n > 0) std::memcpy(buffer, image_->bytes.get() + offset, static_cast<std::size_t>(n));
  return n;
}

const std::uint8_t* RecSource::View(std::int64_t offset, std::int64_t length) const {
  if (image_ == nullptr || offset < 0 || length < 0 || offset > image_->size ||
      length > image_->size - offset) {
    return nullptr;
  }
  return image_->bytes.get() + offset;
}

std::int32_t RecReadSegments(const RecTable& t, const RecSource& file, std::span<const SegmentDesc> runs,
                             std::uint32_t n, std::uint32_t length, std::uint8_t* buffer) {
  n = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(runs.size()));
  std::uint32_t done = 0;
  for (std::uint32_t i = 0; i < n && done < length; ++i) {
    const std::uint32_t piece =
        std::min<std::uint32_t>(std::uint32_t{runs[i].blockCount} * t.blockSize, length - done);
    const std::int64_t got = file.ReadAt(t.BlockOffset(runs[i].firstBlock), buffer + done, piece);
    if (got < 0) return -1;
    done += static_cast<std::uint32_t>(got);
    if (got < piece) break;  // the file ends here
  }
  return static_cast<std::int32_t>(done);
}

}  // namespace tavlin
