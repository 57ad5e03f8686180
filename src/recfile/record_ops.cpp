// The record operations: find, read, write (insert or replace), delete,
// and the counts of a file. Each is complete in itself: it re-opens the
// slot's working file, works on the in-memory header and key table and on
// the record's blocks, writes back what changed, and closes the file.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "messages/log.h"
#include "recfile/rec_engine.h"

namespace tavlin {
namespace {

// Grows a full key table by 64 entries, in memory only, for a new record of
// `length` bytes. Returns the first new entry, to be used at once; the
// other 63 go on the free list in increasing order. The grown table's
// blocks are taken later, after the record's own blocks
// (KeySegmentsCover, at the write-back), so this checks beforehand, on a
// copy of the bitmap, that the record's blocks and then the table's blocks
// will both be found. Fails with kRecErrorTableFull when no key segment is
// left, when there is no usable free block for the record, when the table
// would reach 65536 bytes, or when its new blocks cannot all be found
// within the key segments left once the record has its blocks (the enlarged
// table must reach the disk in full); with kRecErrorNoMemory when the
// memory cannot grow. On failure nothing has changed.
std::int32_t KeyTableGrow(RecTable& t, std::uint32_t length) {
  const std::uint32_t used = t.KeySegmentsUsed();
  if (used >= t.keySegmentsMax) return kRecErrorTableFull;
  const std::uint32_t need = (t.blockSize + t.keyEntrySize + length - 1) / t.blockSize + 2;
  if (BlockFindFree(t, 0, t.bitmapWords - 1, need, nullptr, static_cast<int>(t.recordSegmentsMax)) < 1) {
    return kRecErrorTableFull;
  }
  const std::uint32_t alloc = t.KeyTableAlloc();
  const std::uint32_t new_alloc = alloc + kRecKeyTableGrowth;
  const std::uint32_t new_bytes = new_alloc * t.keyEntrySize;
  if (new_bytes > kRecMaxTableBytes) return kRecErrorTableFull;

  // The rehearsal: the record's runs first, then the table's, on a copy of
  // the header (which holds the bitmap).
  RecTable trial;
  trial.header = t.header;
  trial.TakeGeometry();
  std::vector<SegmentDesc> record_runs(t.recordSegmentsMax);
  const int record_taken = SegmentsExtend(trial, length, record_runs, 0);
  if (length > 0 && record_taken <= 0) return kRecErrorTableFull;
  std::span<const SegmentDesc> segments = t.LoadKeySegments();
  const std::uint64_t have = std::uint64_t{BlockCountSegs(segments, used)} * t.blockSize;
  if (have < new_bytes) {
    const auto blocks = static_cast<std::uint32_t>((new_bytes - have + t.blockSize - 1) / t.blockSize);
    std::vector<SegmentDesc> table_runs(t.keySegmentsMax - used);
    const int added = BlockFindFree(trial, 0, trial.bitmapWords - 1, blocks, table_runs.data(),
                                    static_cast<int>(table_runs.size()));
    if (added <= 0 || BlockCountSegs(table_runs, static_cast<std::uint32_t>(added)) < blocks) {
      return kRecErrorTableFull;
    }
  }
  if (!t.GrowKeys(kRecKeyTableGrowth)) return kRecErrorNoMemory;
  t.SetHeaderField(offsetof(RecFileHeader, keyTableAlloc), static_cast<std::uint16_t>(new_alloc));
  for (std::uint32_t j = alloc + 1; j < new_alloc; ++j) KeyEntryFree(t, j);
  return static_cast<std::int32_t>(alloc);
}

// Takes the blocks of a key table that has grown beyond its key segments:
// new runs after the last one, first fit, until the segments hold the whole
// table. KeyTableGrow checked that they will be found.
void KeySegmentsCover(RecTable& t) {
  const std::uint32_t used = t.KeySegmentsUsed();
  std::span<SegmentDesc> segments = t.LoadKeySegments();
  const std::uint64_t bytes = std::uint64_t{t.KeyTableAlloc()} * t.keyEntrySize;
  const std::uint64_t have = std::uint64_t{BlockCountSegs(segments, used)} * t.blockSize;
  if (have >= bytes) return;
  const auto blocks = static_cast<std::uint32_t>((bytes - have + t.blockSize - 1) / t.blockSize);
  int added = BlockFindFree(t, 0, t.bitmapWords - 1, blocks, segments.data() + used,
                            static_cast<int>(t.keySegmentsMax - used));
  if (added < 0) added = -added;
  for (int i = 0; i < added; ++i) {
    const SegmentDesc run = segments[used + static_cast<std::uint32_t>(i)];
    for (std::uint32_t b = run.firstBlock; b < std::uint32_t{run.firstBlock} + run.blockCount; ++b) {
      BlockBit(t, kBlockSet, b);
    }
  }
  t.StoreKeySegments(segments, used + static_cast<std::uint32_t>(added));
}

bool AllZero(const std::uint8_t* bytes, std::uint32_t n) {
  return std::all_of(bytes, bytes + n, [](std::uint8_t b) { return b == 0; });
}

}  // namespace

std::int32_t RecFind(int slot, const void* key, int mode, void* keyOut) {
  RecSession s(slot, false);
  if (s.status() < 0) return s.status();
  RecTable& t = s.table();
  const std::uint32_t e = KeySearch(t, 0, static_cast<const std::uint8_t*>(key), mode);
  if (e == 0) return 0;
  const std::uint16_t length = t.Length(e);
  if (length != 0 && keyOut != nullptr) std::memcpy(keyOut, t.Key(e), t.keyLength);
  return length;
}

int RecFindKey(int slot, const void* key, int mode, void* keyOut, std::uint16_t* storedOut) {
  RecSession s(slot, false);
  if (s.status() < 0) return s.status();
  RecTable& t = s.table();
  const std::uint32_t e = KeySearch(t, 0, static_cast<const std::uint8_t*>(key), mode);
  if (e == 0) return 0;
  // A damaged tree could answer a key that does not follow the given one.
  if (mode == kRecNext && std::memcmp(t.Key(e), key, t.keyLength) <= 0) return 0;
  if (keyOut != nullptr) std::memcpy(keyOut, t.Key(e), t.keyLength);
  if (storedOut != nullptr) *storedOut = t.Length(e);
  return 1;
}

namespace {

// A walk reads its records in few reads of the file. The records visited
// one after another that each lie whole in their first run, and together
// within kWalkWindow bytes of the file (in any order), are read in one
// piece into a window and visited there: a file whose records lie roughly
// in the order of the walk is read in about file size / kWalkWindow reads,
// through one small buffer. A walk whose records lie so scattered that it
// would take many more reads than that reads the file whole instead (when
// it holds at most kWalkImageLimit bytes). Other records (in several runs,
// or longer than a window) are read on their own.
constexpr std::int64_t kWalkWindow = 32 * 1024;
constexpr std::int64_t kWalkImageLimit = 8 << 20;

// Where a record lies in the file, when it can be read through the window.
struct WalkSpan {
  std::int64_t offset = -1;  // -1: read on its own (or nothing to read)
  std::int64_t end = 0;
};

// The records of one window read: [first, last) of the walk, and the bytes
// [offset, end) of the file that hold those of them with a span.
struct WalkBatch {
  std::size_t last = 0;
  std::int64_t offset = 0;
  std::int64_t end = 0;
};

WalkBatch BatchFrom(const std::vector<WalkSpan>& spans, std::size_t first) {
  WalkBatch b{first + 1, spans[first].offset, spans[first].end};
  for (; b.last < spans.size(); ++b.last) {
    const WalkSpan& span = spans[b.last];
    if (span.offset < 0) continue;
    const std::int64_t offset = std::min(b.offset, span.offset);
    const std::int64_t end = std::max(b.end, span.end);
    if (end - offset > kWalkWindow) break;
    b.offset = offset;
    b.end = end;
  }
  return b;
}

}  // namespace

int RecForEach(int slot, int order, const std::function<bool(const RecVisit&)>& visit) {
  if (order != kRecNext && order != kRecByEntry) return -4;
  // The file stays open for the whole walk, also for what the visits read
  // of it meanwhile: the walk reads it as it goes.
  RecFileHold hold(slot);
  RecSession s(slot, false);
  if (s.status() < 0) return s.status();
  RecTable& t = s.table();
  const std::uint32_t alloc = t.KeyTableAlloc();
  // The entries in the tree, in key order; an entry order walk visits
  // them by number. The walk is bounded by the table's size.
  std::vector<std::uint32_t> entries;
  if (order == kRecNext) {
    for (std::uint32_t e = KeyFirst(t); e != 0 && entries.size() < alloc; e = KeyNext(t, e)) {
      entries.push_back(e);
    }
  } else {
    std::vector<bool> in_tree(alloc, false);
    std::uint32_t met = 0;
    for (std::uint32_t e = KeyFirst(t); e != 0 && met < alloc; e = KeyNext(t, e), ++met) {
      if (e < alloc) in_tree[e] = true;
    }
    for (std::uint32_t e = 1; e < alloc; ++e) {
      if (in_tree[e]) entries.push_back(e);
    }
  }

  std::vector<WalkSpan> spans(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::uint32_t e = entries[i];
    const std::uint32_t length = t.Length(e);
    if (length == 0 || length > kWalkWindow || t.SegmentCount(e) == 0) continue;
    const SegmentDesc run = t.Run(e, 0);
    if (std::uint32_t{run.blockCount} * t.blockSize < length) continue;
    spans[i].offset = t.BlockOffset(run.firstBlock);
    spans[i].end = spans[i].offset + length;
  }
  std::size_t reads = 0;
  for (std::size_t i = 0; i < spans.size();) {
    if (spans[i].offset < 0) {
      ++i;
      continue;
    }
    i = BatchFrom(spans, i).last;
    ++reads;
  }
  RecImage image;
  const std::int64_t size = s.file().Size();
  if (reads > 4 + 2 * static_cast<std::size_t>(std::max<std::int64_t>(size, 0) / kWalkWindow)) {
    image.Read(s.file(), kWalkImageLimit);
  }
  const RecSource source(s.file(), &image);

  std::unique_ptr<std::uint8_t[]> window;  // the current batch's bytes
  WalkBatch batch;
  std::int64_t window_read = 0;            // bytes of it read, or -1
  std::unique_ptr<std::uint8_t[]> record;  // a record read on its own
  static constexpr std::uint8_t kNothing[1] = {0};
  int visited = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::uint32_t e = entries[i];
    RecVisit v;
    v.entry = e;
    v.key = t.Key(e);
    v.stored = t.Length(e);
    v.bytes = kNothing;
    const WalkSpan& span = spans[i];
    if (v.stored == 0) {
      v.read = 0;
    } else if (const std::uint8_t* in_place = span.offset >= 0 ? source.View(span.offset, v.stored) : nullptr) {
      v.bytes = in_place;
      v.read = v.stored;
    } else if (span.offset >= 0 && !image.empty()) {
      // Past the end of the file's image: what there is of it.
      v.bytes = image.bytes.get() + std::min(span.offset, image.size);
      v.read = static_cast<std::int32_t>(std::max<std::int64_t>(0, image.size - span.offset));
    } else if (span.offset >= 0) {
      if (i >= batch.last) {
        batch = BatchFrom(spans, i);
        if (!window) window.reset(new std::uint8_t[kWalkWindow]);
        window_read = s.file().ReadAt(batch.offset, window.get(), batch.end - batch.offset);
      }
      if (window_read < 0) {
        v.read = -1;
      } else {
        // A file that ends early leaves the record what it holds of it.
        v.bytes = window.get() + (span.offset - batch.offset);
        v.read = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(batch.offset + window_read - span.offset, 0, v.stored));
      }
    } else {
      if (!record) record.reset(new std::uint8_t[0xFFFF]);
      v.bytes = record.get();
      v.read = RecReadSegments(t, source, t.LoadRuns(e), t.SegmentCount(e), v.stored, record.get());
    }
    ++visited;
    if (!visit(v)) break;
  }
  return visited;
}

std::int32_t RecRead(int slot, const void* key, void* buffer, std::uint16_t bufferSize, int mode) {
  RecSession s(slot, false);
  if (s.status() < 0) return s.status();
  RecTable& t = s.table();
  const std::uint32_t e = KeySearch(t, 0, static_cast<const std::uint8_t*>(key), mode);
  if (e == 0 || t.Length(e) == 0) return 0;
  const std::uint32_t n = std::min<std::uint32_t>(t.Length(e), bufferSize);
  return RecReadSegments(t, RecSource(s.file()), t.LoadRuns(e), t.SegmentCount(e), n, static_cast<std::uint8_t*>(buffer));
}

std::int32_t RecWrite(int slot, const void* record, std::uint16_t length) {
  RecSession s(slot, true);
  if (s.status() < 0) return s.status();
  RecTable& t = s.table();
  const auto* data = static_cast<const std::uint8_t*>(record);
  if (data == nullptr || length < t.keyPosition + t.keyLength) return kRecErrorBadRecord;
  const std::uint8_t* key = data + t.keyPosition;
  if (AllZero(key, t.keyLength)) return kRecErrorBadRecord;

  std::uint32_t e = KeySearch(t, 0, key, kRecEqual);
  if (e != 0) {
    // Replace: in place over the record's runs. When length and run list
    // stay the same, only the record's blocks are written.
    std::span<SegmentDesc> runs = t.LoadRuns(e);
    const SegmentWrite w = RecWriteSegments(t, s.file(), runs, t.SegmentCount(e), length, data);
    t.StoreRuns(e, runs);
    if (t.SegmentCount(e) != w.used) t.SetSegmentCount(e, static_cast<std::uint8_t>(w.used));
    if (t.Length(e) != w.stored) t.SetLength(e, static_cast<std::uint16_t>(w.stored));
    if (t.WriteBack(s.file()) != 1) return kRecErrorWriteBack;
    return t.Length(e);
  }

  // An insert writes the record's blocks first; a grown key table takes its
  // blocks after them, at the write-back.
  e = KeyEntryAlloc(t);
  bool grown = false;
  if (e == 0) {
    const std::int32_t first_new = KeyTableGrow(t, length);
    if (first_new < 0) return first_new;
    e = static_cast<std::uint32_t>(first_new);
    grown = true;
  }
  t.SetKey(e, key);
  std::span<SegmentDesc> runs = t.LoadRuns(e);
  const SegmentWrite w = RecWriteSegments(t, s.file(), runs, 0, length, data);
  t.StoreRuns(e, runs);
  t.SetSegmentCount(e, static_cast<std::uint8_t>(w.used));
  t.SetLength(e, static_cast<std::uint16_t>(w.stored));
  if (KeyInsert(t, e) == 0) {
    BlocksFree(t, runs, w.used);
    KeyEntryFree(t, e);
    if (grown) KeySegmentsCover(t);
    t.WriteBack(s.file());
    return kRecErrorCorrupt;
  }
  t.SetHeaderField(offsetof(RecFileHeader, recordCount), static_cast<std::uint16_t>(t.RecordCount() + 1));
  if (grown) KeySegmentsCover(t);
  if (t.WriteBack(s.file()) != 1) return kRecErrorWriteBack;
  return t.Length(e);
}

int RecDelete(int slot, const void* key) {
  RecSession s(slot, true);
  if (s.status() < 0) return s.status();
  RecTable& t = s.table();
  const std::uint32_t e = KeySearch(t, 0, static_cast<const std::uint8_t*>(key), kRecEqual);
  if (e == 0) return 0;
  // KeyRemove puts the entry on the free list, which clears its run count.
  const std::span<const SegmentDesc> runs = t.LoadRuns(e);
  const std::uint32_t count = t.SegmentCount(e);
  if (KeyRemove(t, e) == 0) return kRecErrorCorrupt;
  BlocksFree(t, runs, count);
  t.SetHeaderField(offsetof(RecFileHeader, recordCount), static_cast<std::uint16_t>(t.RecordCount() - 1));
  if (t.WriteBack(s.file()) != 1) return kRecErrorWriteBack;
  return 1;
}

std::int32_t RecFileInfo(int slot, int code, std::uint32_t param) {
  switch (code) {
    case kRecInfoFreeBlocks:
    case kRecInfoFreeEntries:
    case kRecInfoRecordCount:
    case kRecInfoKeyTableAlloc:
      break;
    case kRecDumpHeader:
    case kRecDumpKeyTable:
    case kRecDumpBlocks:
      return RecFileDump(slot, code, param, [](std::string_view line) { LogMessage(0, "%s", line); });
    default:
      return 1;
  }
  RecSession s(slot, false);
  if (s.status() < 0) return s.status();
  const RecTable& t = s.table();
  switch (code) {
    case kRecInfoFreeBlocks:
      return static_cast<std::int32_t>(BlockFreeCount(t));
    case kRecInfoFreeEntries:
      return static_cast<std::int32_t>(KeyFreeCount(t));
    case kRecInfoRecordCount:
      return static_cast<std::int32_t>(t.RecordCount());
    default:
      return static_cast<std::int32_t>(t.KeyTableAlloc());
  }
}

}  // namespace tavlin
