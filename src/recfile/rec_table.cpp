// The in-memory image of a record file's header and key table: field
// access, change tracking, write-back, and the checks a file must pass to be
// opened.
#include <algorithm>
#include <cstring>
#include <new>

#include "recfile/rec_engine.h"

namespace tavlin {
namespace {

// Two changed pieces of the image closer than this are written as one
// piece, with the unchanged bytes between them: a positioned write costs
// about as much as copying a few kilobytes.
constexpr std::int64_t kCoalesceGap = 4096;

}  // namespace

// Caches the header fields that every offset computation uses. It also derives maxRunBlocks, the
// most blocks a run can have while its byte size stays within kRecMaxRunBytes, and sizes both
// scratch lists to the descriptor counts. It must run again whenever `header` is replaced.
void RecTable::TakeGeometry() {
  headerLength = HeaderField(offsetof(RecFileHeader, headerLength));
  blockSize = HeaderField(offsetof(RecFileHeader, blockSize));
  bitmapWords = HeaderField(offsetof(RecFileHeader, bitmapWords));
  keyLength = HeaderField(offsetof(RecFileHeader, keyLength));
  keyPosition = HeaderField(offsetof(RecFileHeader, keyPosition));
  keySegmentsMax = HeaderField(offsetof(RecFileHeader, keySegmentsMax));
  keySegmentsOffset = HeaderField(offsetof(RecFileHeader, keySegmentsOffset));
  keyEntrySize = HeaderField(offsetof(RecFileHeader, keyEntrySize));
  recordSegmentsMax = HeaderField(offsetof(RecFileHeader, recordSegmentsMax));
  // Example: blockSize 512 gives 65535 / 512 = 127 blocks (65024 bytes). A blockSize above 65535
  // is impossible in 16 bits, and 0 is guarded, so the result is at least 1.
  maxRunBlocks = blockSize == 0 ? 1 : std::max<std::uint32_t>(1, kRecMaxRunBytes / blockSize);
  run_scratch_.assign(recordSegmentsMax, SegmentDesc{});
  key_segment_scratch_.assign(keySegmentsMax, SegmentDesc{});
}

// Keeps a single half-open range [header_lo_, header_hi_) that covers every header change since
// the last write-back. The range counts as empty when lo >= hi, so the first mark replaces it
// instead of widening from 0. Example: marks [6,8) and then [46,48) leave [6,48).
void RecTable::MarkHeaderDirty(std::size_t from, std::size_t to) {
  if (header_lo_ >= header_hi_) {
    header_lo_ = from;
    header_hi_ = to;
  } else {
    header_lo_ = std::min(header_lo_, from);
    header_hi_ = std::max(header_hi_, to);
  }
}

void RecTable::SetHeaderField(std::size_t offset, std::uint16_t value) {
  std::memcpy(header.data() + offset, &value, 2);
  MarkHeaderDirty(offset, offset + 2);
}

// Example: block 37 is word 37 / 16 = 2 at header offset 42 + 4 = 46, with mask 1 << 5.
void RecTable::SetBit(std::uint32_t block, bool in_use) {
  const std::size_t offset = kRecBitmapOffset + 2 * (block / 16);
  std::uint16_t word = Get16(header, offset);
  const auto mask = static_cast<std::uint16_t>(1u << (block % 16));
  word = in_use ? static_cast<std::uint16_t>(word | mask) : static_cast<std::uint16_t>(word & ~mask);
  SetHeaderField(offset, word);
}

SegmentDesc RecTable::KeySegment(std::uint32_t i) const {
  SegmentDesc d;
  std::memcpy(&d, header.data() + keySegmentsOffset + kSegmentDescSize * i, sizeof d);
  return d;
}

// Sets regions_stale_ because the mapping from key table bytes to file offsets is built from these
// descriptors.
void RecTable::SetKeySegment(std::uint32_t i, SegmentDesc run) {
  const std::size_t offset = keySegmentsOffset + kSegmentDescSize * i;
  std::memcpy(header.data() + offset, &run, sizeof run);
  MarkHeaderDirty(offset, offset + sizeof run);
  regions_stale_ = true;
}

// entry_dirty_ keeps each entry in dirty_entries_ only once, however many fields change. e must be
// below the current entry count.
void RecTable::MarkEntry(std::uint32_t e) {
  if (entry_dirty_[e]) return;
  entry_dirty_[e] = 1;
  dirty_entries_.push_back(static_cast<std::uint16_t>(e));
}

// An unchanged value leaves the entry unmarked, so it costs no write.
void RecTable::SetStatus(std::uint32_t e, std::uint8_t v) {
  if (keys[EntryOffset(e)] == v) return;
  keys[EntryOffset(e)] = v;
  MarkEntry(e);
}

void RecTable::SetSegmentCount(std::uint32_t e, std::uint8_t v) {
  if (keys[EntryOffset(e) + 1] == v) return;
  keys[EntryOffset(e) + 1] = v;
  MarkEntry(e);
}

void RecTable::SetKey(std::uint32_t e, const std::uint8_t* key) {
  std::memcpy(keys.data() + EntryOffset(e) + kKeyEntryHeadSize, key, keyLength);
  MarkEntry(e);
}

// Descriptor i starts at 10 + keyLength + 4 * i inside the entry; with keyLength 16, i = 2 is at
// byte 34.
SegmentDesc RecTable::Run(std::uint32_t e, std::uint32_t i) const {
  SegmentDesc d;
  std::memcpy(&d, keys.data() + EntryOffset(e) + kKeyEntryHeadSize + keyLength + kSegmentDescSize * i,
              sizeof d);
  return d;
}

void RecTable::SetRun(std::uint32_t e, std::uint32_t i, SegmentDesc run) {
  std::memcpy(keys.data() + EntryOffset(e) + kKeyEntryHeadSize + keyLength + kSegmentDescSize * i, &run,
              sizeof run);
  MarkEntry(e);
}

void RecTable::ClearEntry(std::uint32_t e) {
  std::memset(keys.data() + EntryOffset(e), 0, keyEntrySize);
  MarkEntry(e);
}

// Copies all recordSegmentsMax descriptors, not just segmentCount of them, into one shared buffer.
// The span is overwritten by the next call, and editing it changes nothing until StoreRuns.
std::span<SegmentDesc> RecTable::LoadRuns(std::uint32_t e) {
  std::memcpy(run_scratch_.data(), keys.data() + EntryOffset(e) + kKeyEntryHeadSize + keyLength,
              kSegmentDescSize * recordSegmentsMax);
  return run_scratch_;
}

// Writes runs.size() descriptors, which must not exceed recordSegmentsMax. Identical bytes leave
// the entry unmarked.
void RecTable::StoreRuns(std::uint32_t e, std::span<const SegmentDesc> runs) {
  std::uint8_t* at = keys.data() + EntryOffset(e) + kKeyEntryHeadSize + keyLength;
  const std::size_t bytes = kSegmentDescSize * runs.size();
  if (std::memcmp(at, runs.data(), bytes) == 0) return;
  std::memcpy(at, runs.data(), bytes);
  MarkEntry(e);
}

// Returns a span over a shared buffer, as LoadRuns does, so the next call overwrites it.
std::span<SegmentDesc> RecTable::LoadKeySegments() {
  std::memcpy(key_segment_scratch_.data(), header.data() + keySegmentsOffset,
              kSegmentDescSize * keySegmentsMax);
  return key_segment_scratch_;
}

// Rewrites only the descriptors that differ. A changed used count marks the regions stale because
// RefreshRegions maps only the used segments.
void RecTable::StoreKeySegments(std::span<const SegmentDesc> runs, std::uint32_t used) {
  for (std::uint32_t i = 0; i < runs.size(); ++i) {
    if (!(KeySegment(i) == runs[i])) SetKeySegment(i, runs[i]);
  }
  if (KeySegmentsUsed() != used) {
    SetHeaderField(offsetof(RecFileHeader, keySegmentsUsed), static_cast<std::uint16_t>(used));
    regions_stale_ = true;
  }
}

// Adds zeroed entries to the image only. keyTableAlloc and the key segments in the header are left
// to the caller.
bool RecTable::GrowKeys(std::uint32_t entries) {
  const auto old_entries = static_cast<std::uint32_t>(keys.size() / keyEntrySize);
  try {
    keys.resize(keys.size() + std::size_t{entries} * keyEntrySize, 0);
    entry_dirty_.resize(keys.size() / keyEntrySize, 0);
    // Reserving here lets the MarkEntry loop below push without reallocating.
    dirty_entries_.reserve(dirty_entries_.size() + entries);
  } catch (const std::bad_alloc&) {
    // Shrinking back restores the sizes keys and entry_dirty_ had, so the two stay in step after a
    // failed allocation.
    keys.resize(std::size_t{old_entries} * keyEntrySize);
    entry_dirty_.resize(old_entries);
    return false;
  }
  regions_stale_ = true;
  // The new entries are not on disk yet, whatever their fields are set to.
  for (std::uint32_t e = old_entries; e < old_entries + entries; ++e) MarkEntry(e);
  return true;
}

// Treats the image as identical to the file. It resizes entry_dirty_ to the current table and
// forces the region map to be rebuilt.
void RecTable::ForgetPendingWrites() {
  regions_stale_ = true;
  header_lo_ = header_hi_ = 0;
  dirty_entries_.clear();
  entry_dirty_.assign(keys.size() / keyEntrySize, 0);
}

// Region 0 is the header at file offset 0. Each used key segment then maps the next slice of table
// bytes to the file offset of its first block, and the last slice is cut to the bytes that remain.
// Example: blockSize 512, a 1920-byte table and segments {5,3},{20,2} give 1536 bytes at block 5
// and 384 at block 20.
bool RecTable::RefreshRegions() {
  if (!regions_stale_) return true;
  regions_.clear();
  regions_.push_back({0, headerLength, 0});
  std::size_t done = 0;
  for (std::uint32_t i = 0; i < KeySegmentsUsed() && done < keys.size(); ++i) {
    const SegmentDesc run = KeySegment(i);
    const std::size_t bytes = std::min<std::size_t>(std::size_t{run.blockCount} * blockSize, keys.size() - done);
    regions_.push_back({BlockOffset(run.firstBlock), static_cast<std::int64_t>(bytes), done});
    done += bytes;
  }
  // The regions stay stale, so the next call tries again.
  if (done < keys.size()) return false;  // the segments cannot hold the table
  regions_stale_ = false;
  return true;
}

// Adds the file pieces that hold bytes [from, to) of the key table.
void RecTable::CollectTablePieces(std::size_t from, std::size_t to) {
  // Starts at 1 to skip the header region. An entry that straddles two segments yields two pieces.
  for (std::size_t r = 1; r < regions_.size() && from < to; ++r) {
    const Region& region = regions_[r];
    const std::size_t start = region.table_start;
    const std::size_t end = start + static_cast<std::size_t>(region.length);
    if (from >= end || to <= start) continue;
    const std::size_t a = std::max(from, start);
    const std::size_t b = std::min(to, end);
    merged_.push_back({region.offset + static_cast<std::int64_t>(a - start), static_cast<std::int64_t>(b - a)});
  }
}

// Copies the image bytes of file range [from, to) into `out` (when given);
// false when part of the range is not header or key table.
bool RecTable::CopyImage(std::int64_t from, std::int64_t to, std::uint8_t* out) const {
  // Finds the region holding `from` by a linear search and copies up to that region's end, so a
  // range that crosses regions is walked one region at a time.
  while (from < to) {
    std::size_t hit = regions_.size();
    for (std::size_t r = 0; r < regions_.size(); ++r) {
      if (regions_[r].offset <= from && from < regions_[r].offset + regions_[r].length) {
        hit = r;
        break;
      }
    }
    if (hit == regions_.size()) return false;
    const Region& region = regions_[hit];
    const std::int64_t n = std::min(to, region.offset + region.length) - from;
    if (out != nullptr) {
      std::memcpy(out, RegionData(hit) + (from - region.offset), static_cast<std::size_t>(n));
      out += n;
    }
    from += n;
  }
  return true;
}

// Returns 1 when nothing is pending or every write succeeds, and kRecErrorWriteBack otherwise.
int RecTable::WriteBack(platform::File& file) {
  if (!HasPendingWrites()) return 1;

  if (!RefreshRegions()) return kRecErrorWriteBack;

  // The changed pieces, in file order, merged where they touch or lie
  // close together with only header or key table bytes between them.
  merged_.clear();
  for (auto e : dirty_entries_) CollectTablePieces(EntryOffset(e), EntryOffset(e) + keyEntrySize);
  if (header_lo_ < header_hi_) {
    merged_.push_back({static_cast<std::int64_t>(header_lo_), static_cast<std::int64_t>(header_hi_ - header_lo_)});
  }
  std::sort(merged_.begin(), merged_.end(), [](const Piece& a, const Piece& b) { return a.offset < b.offset; });
  pieces_.clear();
  for (const Piece& p : merged_) {
    if (!pieces_.empty()) {
      Piece& last = pieces_.back();
      const std::int64_t end = last.offset + last.length;
      // A gap of up to kCoalesceGap bytes is bridged only when every gap byte is header or key
      // table, since the bridge rewrites it from the image. Example: last piece [1000,1030) and
      // next piece at 1500 inside the same region merge into [1000,1530). Blocks holding record
      // data between them keep the pieces apart.
      if (p.offset <= end + kCoalesceGap && (p.offset <= end || CopyImage(end, p.offset, nullptr))) {
        last.length = std::max(end, p.offset + p.length) - last.offset;
        continue;
      }
    }
    pieces_.push_back(p);
  }

  // The key table is written before the header, so a header on disk never
  // names a table that is not there yet.
  std::stable_partition(pieces_.begin(), pieces_.end(),
                        [this](const Piece& p) { return p.offset >= std::int64_t{headerLength}; });
  for (const Piece& p : pieces_) {
    const std::uint8_t* data = nullptr;
    // A piece that lies inside one region is written straight from the image.
    for (std::size_t r = 0; r < regions_.size(); ++r) {
      const Region& region = regions_[r];
      if (region.offset <= p.offset && p.offset + p.length <= region.offset + region.length) {
        data = RegionData(r) + (p.offset - region.offset);
        break;
      }
    }
    // A merged piece that spans regions is first assembled in write_scratch_.
    if (data == nullptr) {
      write_scratch_.resize(static_cast<std::size_t>(p.length));
      if (!CopyImage(p.offset, p.offset + p.length, write_scratch_.data())) return kRecErrorWriteBack;
      data = write_scratch_.data();
    }
    if (file.WriteAt(p.offset, data, p.length) != p.length) return kRecErrorWriteBack;
  }
  // The marks are cleared only after every write succeeded, so a failed write-back leaves them all
  // pending.
  header_lo_ = header_hi_ = 0;
  for (auto e : dirty_entries_) entry_dirty_[e] = 0;
  dirty_entries_.clear();
  return 1;
}

namespace {

constexpr int kNotRecordFile = -8;

// Claims the blocks of a run for one owner: inside the bitmap, marked in
// use, and claimed by no one else.
bool ClaimRun(const RecTable& t, SegmentDesc run, std::vector<std::uint8_t>& owned) {
  // The end is computed in 32 bits, so a run like firstBlock 65530 with blockCount 10 yields 65540
  // and is rejected instead of wrapping.
  if (run.blockCount == 0) return false;
  const std::uint32_t end = std::uint32_t{run.firstBlock} + run.blockCount;
  if (end > t.BlockTotal()) return false;
  for (std::uint32_t b = run.firstBlock; b < end; ++b) {
    if (owned[b] || !t.Bit(b)) return false;
    owned[b] = 1;
  }
  return true;
}

// Claims an entry's runs and checks that they can hold its length.
bool ClaimRecord(const RecTable& t, std::uint32_t e, std::vector<std::uint8_t>& owned) {
  // The capacity is 64-bit, and an entry with no runs has capacity 0, so only a length of 0
  // passes.
  std::uint64_t capacity = 0;
  for (std::uint32_t i = 0; i < t.SegmentCount(e); ++i) {
    const SegmentDesc run = t.Run(e, i);
    if (!ClaimRun(t, run, owned)) return false;
    capacity += std::uint64_t{run.blockCount} * t.blockSize;
  }
  return t.Length(e) <= capacity;
}

bool HeaderAgrees(const RecFileHeader& h, std::int64_t file_size) {
  const std::uint64_t table_bytes = std::uint64_t{h.keyTableAlloc} * h.keyEntrySize;
  // Each derived field must equal its formula. Example: bitmapWords 64 and keySegmentsMax 32
  // require headerLength 42 + 128 + 128 = 298 and keySegmentsOffset 170.
  return h.bitmapOffset == kRecBitmapOffset && h.blockSize != 0 &&
         h.bitmapWords >= 1 && h.bitmapWords <= kRecMaxBitmapWords &&
         h.keyLength % 2 == 0 && h.keyLength >= kRecMinKeyLength && h.keyLength <= kRecMaxKeyLength &&
         h.keySegmentsMax >= 1 && h.keySegmentsUsed >= 1 && h.keySegmentsUsed <= h.keySegmentsMax &&
         h.headerLength == RecHeaderLength(h.bitmapWords, h.keySegmentsMax) &&
         h.keySegmentsOffset == RecHeaderLength(h.bitmapWords, 0) &&
         h.recordSegmentsMax >= 1 && h.recordSegmentsMax <= kRecMaxRecordSegments &&
         h.keyEntrySize == RecKeyEntrySize(h.keyLength, h.recordSegmentsMax) &&
         h.keyTableAlloc >= 1 && table_bytes <= kRecMaxTableBytes &&
         file_size >= h.headerLength;
}

}  // namespace

// Validates and loads a file into t in stages: fixed header, whole header, key table through its
// segments, anchor, tree, then free list. Returns 1 on success and a negative code otherwise, and
// a failure can leave t partly filled.
int LoadRecTable(platform::File& file, RecTable& t) {
  const std::int64_t file_size = file.Size();
  RecFileHeader h;
  if (file_size < std::int64_t{kRecHeaderFixedSize} ||
      file.ReadAt(0, &h, sizeof h) != std::int64_t{sizeof h} || !HeaderAgrees(h, file_size)) {
    return kNotRecordFile;
  }
  try {
    t.header.assign(h.headerLength, 0);
  } catch (const std::bad_alloc&) {
    return -4;
  }
  // Rereads from offset 0 to take in the bitmap and the key segment descriptors that follow the
  // fixed header.
  if (file.ReadAt(0, t.header.data(), h.headerLength) != h.headerLength) return kNotRecordFile;
  t.TakeGeometry();

  const std::uint32_t alloc = t.KeyTableAlloc();
  const std::uint32_t table_bytes = alloc * t.keyEntrySize;
  try {
    t.keys.assign(table_bytes, 0);
    t.positions.clear();
  } catch (const std::bad_alloc&) {
    return -5;
  }

  // One flag per block, shared by the key segments and every record's runs, so any block that two
  // owners claim fails the load.
  std::vector<std::uint8_t> owned(t.BlockTotal(), 0);
  std::span<SegmentDesc> segments = t.LoadKeySegments();
  for (std::uint32_t i = 0; i < t.KeySegmentsUsed(); ++i) {
    if (!ClaimRun(t, segments[i], owned)) return kNotRecordFile;
  }
  // The capacity is checked before the read, so the read never asks the segments for more bytes
  // than they hold.
  if (std::uint64_t{BlockCountSegs(segments, t.KeySegmentsUsed())} * t.blockSize < table_bytes ||
      RecReadSegments(t, RecSource(file), segments, t.KeySegmentsUsed(), table_bytes, t.keys.data()) !=
          static_cast<std::int32_t>(table_bytes)) {
    return kNotRecordFile;
  }

  for (std::uint32_t i = 0; i < t.keyLength; ++i) {
    if (t.Key(0)[i] != 0) return kNotRecordFile;  // every descent from entry 0 must go right
  }
  // Bounds every segmentCount before any Run read relies on it.
  for (std::uint32_t e = 0; e < alloc; ++e) {
    if (t.SegmentCount(e) > t.recordSegmentsMax) return kNotRecordFile;
  }
  if (!ClaimRecord(t, 0, owned)) return kNotRecordFile;

  // The tree, in key order, without recursion; an entry met twice is a cycle
  // or a shared subtree.
  std::vector<std::uint8_t> seen(alloc, 0);
  std::vector<std::uint32_t> stack;
  std::uint32_t count = 0;
  std::uint32_t previous = 0;
  std::uint32_t cur = t.Right(0);
  // The root must name the anchor as its parent.
  if (cur != 0 && (cur >= alloc || t.Parent(cur) != 0)) return kNotRecordFile;
  while (cur != 0 || !stack.empty()) {
    while (cur != 0) {
      if (cur >= alloc || seen[cur]) return kNotRecordFile;
      seen[cur] = 1;
      stack.push_back(cur);
      const std::uint32_t left = t.Left(cur);
      // Each child link must be matched by the child's parentEntry, so a one-way link fails the
      // load.
      if (left != 0 && (left >= alloc || t.Parent(left) != cur)) return kNotRecordFile;
      cur = left;
    }
    cur = stack.back();
    stack.pop_back();
    // Keys must rise strictly in byte order, so a duplicate key fails the load.
    if (previous != 0 && std::memcmp(t.Key(previous), t.Key(cur), t.keyLength) >= 0) return kNotRecordFile;
    if (!ClaimRecord(t, cur, owned)) return kNotRecordFile;
    previous = cur;
    ++count;
    const std::uint32_t right = t.Right(cur);
    if (right != 0 && (right >= alloc || t.Parent(right) != cur)) return kNotRecordFile;
    cur = right;
  }
  if (count != t.RecordCount()) return kNotRecordFile;

  // Follows the free list through leftEntry. An entry that is in the tree (seen 1) or was already
  // met on the list (seen 2) fails the load, which also ends a cyclic list.
  for (std::uint32_t e = t.Left(0); e != 0; e = t.Left(e)) {
    if (e >= alloc || seen[e]) return kNotRecordFile;
    seen[e] = 2;
  }

  // Loading filled the image directly, so all dirty state from earlier use of t is dropped.
  t.ForgetPendingWrites();
  return 1;
}

}  // namespace tavlin
