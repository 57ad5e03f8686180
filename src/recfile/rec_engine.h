// Inside the record file engine: the in-memory image of an open file's
// header and key table, the key tree, the block bitmap and run lists, and
// the slots. Nothing here is for other modules; tests use it to build and
// inspect tables directly.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "os/files.h"
#include "recfile/rec_file.h"
#include "recfile/rec_format.h"

namespace tavlin {

// The header and the key table of one open file, as bytes laid out exactly
// as on disk, with accessors that move fields by memcpy. Every change is
// remembered (header byte range, key entries) so that WriteBack writes only
// what changed; a key entry field set to the value it has is no change.
class RecTable {
 public:
  // Geometry, fixed while the file is open.
  std::uint32_t headerLength = 0;
  std::uint32_t blockSize = 0;
  std::uint32_t bitmapWords = 0;
  std::uint32_t keyLength = 0;
  std::uint32_t keyPosition = 0;
  std::uint32_t keySegmentsMax = 0;
  std::uint32_t keySegmentsOffset = 0;
  std::uint32_t keyEntrySize = 0;
  std::uint32_t recordSegmentsMax = 0;
  std::uint32_t maxRunBlocks = 0;  // the longest run whose byte size stays below 65536

  std::vector<std::uint8_t> header;
  std::vector<std::uint8_t> keys;

  // Sets the geometry from `header` (already checked). Makes nothing dirty.
  void TakeGeometry();

  std::uint32_t BlockTotal() const { return bitmapWords * 16; }
  std::int64_t BlockOffset(std::uint32_t block) const {
    return std::int64_t{headerLength} + std::int64_t{block} * blockSize;
  }

  // Header fields that change while the file is open.
  std::uint16_t HeaderField(std::size_t offset) const { return Get16(header, offset); }
  void SetHeaderField(std::size_t offset, std::uint16_t value);
  std::uint32_t KeyTableAlloc() const { return HeaderField(offsetof(RecFileHeader, keyTableAlloc)); }
  std::uint32_t KeySegmentsUsed() const { return HeaderField(offsetof(RecFileHeader, keySegmentsUsed)); }
  std::uint32_t RecordCount() const { return HeaderField(offsetof(RecFileHeader, recordCount)); }

  // Bitmap.
  std::uint16_t BitmapWord(std::uint32_t word) const { return Get16(header, kRecBitmapOffset + 2 * word); }
  bool Bit(std::uint32_t block) const { return (BitmapWord(block / 16) >> (block % 16)) & 1u; }
  void SetBit(std::uint32_t block, bool in_use);

  // Key segment descriptors.
  SegmentDesc KeySegment(std::uint32_t i) const;
  void SetKeySegment(std::uint32_t i, SegmentDesc run);

  // Key entries. REQUIRES: the entry lies in the table in memory (entry <
  // KeyTableAlloc(), or below the grown size while a growth is written).
  std::size_t EntryOffset(std::uint32_t entry) const {
    assert((std::size_t{entry} + 1) * keyEntrySize <= keys.size());
    return std::size_t{entry} * keyEntrySize;
  }
  std::uint8_t Status(std::uint32_t e) const { return keys[EntryOffset(e)]; }
  std::uint8_t SegmentCount(std::uint32_t e) const { return keys[EntryOffset(e) + 1]; }
  std::uint16_t Length(std::uint32_t e) const { return EntryField(e, offsetof(KeyEntryHead, recordLength)); }
  std::uint16_t Parent(std::uint32_t e) const { return EntryField(e, offsetof(KeyEntryHead, parentEntry)); }
  std::uint16_t Left(std::uint32_t e) const { return EntryField(e, offsetof(KeyEntryHead, leftEntry)); }
  std::uint16_t Right(std::uint32_t e) const { return EntryField(e, offsetof(KeyEntryHead, rightEntry)); }
  const std::uint8_t* Key(std::uint32_t e) const { return keys.data() + EntryOffset(e) + kKeyEntryHeadSize; }
  SegmentDesc Run(std::uint32_t e, std::uint32_t i) const;

  void SetStatus(std::uint32_t e, std::uint8_t v);
  void SetSegmentCount(std::uint32_t e, std::uint8_t v);
  void SetLength(std::uint32_t e, std::uint16_t v) { SetEntryField(e, offsetof(KeyEntryHead, recordLength), v); }
  void SetParent(std::uint32_t e, std::uint16_t v) { SetEntryField(e, offsetof(KeyEntryHead, parentEntry), v); }
  void SetLeft(std::uint32_t e, std::uint16_t v) { SetEntryField(e, offsetof(KeyEntryHead, leftEntry), v); }
  void SetRight(std::uint32_t e, std::uint16_t v) { SetEntryField(e, offsetof(KeyEntryHead, rightEntry), v); }
  void SetKey(std::uint32_t e, const std::uint8_t* key);
  void SetRun(std::uint32_t e, std::uint32_t i, SegmentDesc run);
  void ClearEntry(std::uint32_t e);

  // The record's run list as a working array of recordSegmentsMax
  // descriptors (scratch owned by the table), and back.
  std::span<SegmentDesc> LoadRuns(std::uint32_t e);
  void StoreRuns(std::uint32_t e, std::span<const SegmentDesc> runs);
  // The key table's run list, and back (updates keySegmentsUsed).
  std::span<SegmentDesc> LoadKeySegments();
  void StoreKeySegments(std::span<const SegmentDesc> runs, std::uint32_t used);

  // Enlarges the key table by `entries` zero entries; false when there is no
  // memory (the table is unchanged).
  bool GrowKeys(std::uint32_t entries);

  // Write-back. Writes what changed since the last successful write-back:
  // the changed key entries over the key segments first, then the changed
  // header bytes, in as few positioned writes as the layout allows. Returns
  // 1, or kRecErrorWriteBack (everything stays pending).
  int WriteBack(platform::File& file);
  bool HasPendingWrites() const { return header_lo_ < header_hi_ || !dirty_entries_.empty(); }
  void MarkHeaderDirty(std::size_t from, std::size_t to);
  void ForgetPendingWrites();

  // Scratch kept with the table so that operations do not allocate.
  std::vector<std::uint16_t> positions;  // KeyBalance: entries by position in key order
  std::vector<std::uint16_t> links;      // KeyBalance: new parent, left, right by position
  std::uint32_t balance_count = 0;       // KeyBalance rebuilds done; read by tests

 private:
  static std::uint16_t Get16(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::uint16_t v;
    std::memcpy(&v, bytes.data() + offset, 2);
    return v;
  }
  std::uint16_t EntryField(std::uint32_t e, std::size_t field) const { return Get16(keys, EntryOffset(e) + field); }
  void SetEntryField(std::uint32_t e, std::size_t field, std::uint16_t v) {
    if (EntryField(e, field) == v) return;
    std::memcpy(keys.data() + EntryOffset(e) + field, &v, 2);
    MarkEntry(e);
  }
  void MarkEntry(std::uint32_t e);

  struct Piece {
    std::int64_t offset;
    std::int64_t length;
  };
  // Where the image lies in the file: the header (region 0), then the key
  // table's bytes over its segments. Recomputed after the segments or the
  // table's size change.
  struct Region {
    std::int64_t offset;       // in the file
    std::int64_t length;
    std::size_t table_start;   // byte of the key table it holds (table regions)
  };
  bool RefreshRegions();
  const std::uint8_t* RegionData(std::size_t r) const {
    return r == 0 ? header.data() : keys.data() + regions_[r].table_start;
  }
  void CollectTablePieces(std::size_t from, std::size_t to);
  bool CopyImage(std::int64_t from, std::int64_t to, std::uint8_t* out) const;

  std::size_t header_lo_ = 0, header_hi_ = 0;
  std::vector<std::uint8_t> entry_dirty_;
  std::vector<std::uint16_t> dirty_entries_;
  std::vector<SegmentDesc> run_scratch_;
  std::vector<SegmentDesc> key_segment_scratch_;
  std::vector<Piece> merged_;
  std::vector<Piece> pieces_;
  std::vector<Region> regions_;
  bool regions_stale_ = true;
  std::vector<std::uint8_t> write_scratch_;
};

// A copy of a whole file in memory, read in one piece. Its buffer is taken
// without zero-filling: the read fills it.
struct RecImage {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::int64_t size = 0;

  // Reads the whole of `file` when it holds at most `limit` bytes; false
  // (and empty) when it is larger, cannot be read, or memory runs out.
  bool Read(platform::File& file, std::int64_t limit);
  bool empty() const { return bytes == nullptr; }
};

// Where an operation reads from: the file itself, or an image of it.
class RecSource {
 public:
  explicit RecSource(platform::File& file, const RecImage* image = nullptr)
      : file_(&file), image_(image != nullptr && !image->empty() ? image : nullptr) {}

  // As platform::File::ReadAt with an offset.
  std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t length) const;
  // The `length` bytes at `offset` where the image holds them all; null
  // otherwise (also without an image).
  const std::uint8_t* View(std::int64_t offset, std::int64_t length) const;

 private:
  platform::File* file_;
  const RecImage* image_;
};

// Reads and checks the header and key table of `file` into `table`.
// Returns 1; -4 or -5 when memory runs out; -8 when the file is not a
// readable record file. Checked: the header fields against each other and
// the file size; the key segments and every record's runs lie inside the
// bitmap, are marked in it and overlap nothing else; the tree is a search
// tree in key order with consistent parent links, no cycle and recordCount
// entries; the free list has no cycle and no entry of the tree.
int LoadRecTable(platform::File& file, RecTable& table);

// Key table (key_table.cpp). Entry numbers are 16 bits; 0 is "none".
std::uint32_t KeySearch(const RecTable& t, std::uint32_t start, const std::uint8_t* key, int mode);
// The first entry of the tree in key order, and the one after `e`; 0 past
// the last. Bounded by the size of the table.
std::uint32_t KeyFirst(const RecTable& t);
std::uint32_t KeyNext(const RecTable& t, std::uint32_t e);
// 1, or 0 when the table turned out corrupted (nothing linked).
int KeyInsert(RecTable& t, std::uint32_t entry);
// 1, or 0 when the table turned out corrupted.
int KeyRemove(RecTable& t, std::uint32_t entry);
// The middle position used, or 0 when the tree held more than `count`
// entries ("*ERROR* KeyBalance() keys table corrupted." is logged and the
// tree is left as it was).
std::uint32_t KeyBalance(RecTable& t, std::uint32_t count);
std::uint32_t KeyEntryAlloc(RecTable& t);
std::uint32_t KeyEntryFree(RecTable& t, std::uint32_t entry);
// Length of the free list.
std::uint32_t KeyFreeCount(const RecTable& t);

// Blocks and run lists (blocks.cpp).
constexpr int kBlockSet = 'S';
constexpr int kBlockClear = 'C';
constexpr int kBlockRead = 'R';
bool BlockBit(RecTable& t, int op, std::uint32_t block);
// First fit over bitmap words firstWord..lastWord for `need` blocks, at most
// maxRuns runs, none longer than t.maxRunBlocks. Returns the runs recorded
// in `out` (may be null): all `need` blocks found, or fewer when the bitmap
// ran out; 0 no free block; -maxRuns when more blocks were still needed.
int BlockFindFree(const RecTable& t, std::uint32_t firstWord, std::uint32_t lastWord,
                  std::uint32_t need, SegmentDesc* out, int maxRuns);
std::uint32_t BlockCountSegs(std::span<const SegmentDesc> runs, std::uint32_t n);
std::uint32_t BlockFreeCount(const RecTable& t);
// Appends runs after runs[used] until the list holds `length` bytes or no
// descriptor or free block is left; marks their blocks. Returns the runs
// added.
int SegmentsExtend(RecTable& t, std::uint32_t length, std::span<SegmentDesc> runs, std::uint32_t used);

struct SegmentWrite {
  std::uint32_t stored;  // bytes written
  std::uint32_t used;    // runs now in use
  bool failed;           // the system reported an error or wrote nothing
};
// Writes `length` bytes over the runs (extending them first), returns the
// blocks of runs no longer used to the bitmap. On a failed write the runs
// added by this call are returned and the list keeps `used` runs.
SegmentWrite RecWriteSegments(RecTable& t, platform::File& file, std::span<SegmentDesc> runs,
                              std::uint32_t used, std::uint32_t length, const std::uint8_t* data);
// Reads up to `length` bytes from the first n runs; the bytes read, or -1.
std::int32_t RecReadSegments(const RecTable& t, const RecSource& file,
                             std::span<const SegmentDesc> runs, std::uint32_t n,
                             std::uint32_t length, std::uint8_t* buffer);
// Returns every block of the first n runs to the bitmap.
void BlocksFree(RecTable& t, std::span<const SegmentDesc> runs, std::uint32_t n);

// Slots (rec_file.cpp).
struct RecSlot {
  bool in_use = false;
  std::uint16_t flags = 0;
  std::string record_path;
  std::string working_path;  // equals record_path without a working copy
  RecTable table;
  platform::File file;    // the file of the operation in progress
  platform::File handle;  // RecFileHandle .. RecFileRelease
  platform::File held;    // kRecOpenHoldHandle: the file read at open, until close
};

// One operation on a slot: RecFileBegin when made, RecFileEnd when gone.
class RecSession {
 public:
  RecSession(int slot, bool for_change);
  ~RecSession();
  RecSession(const RecSession&) = delete;
  RecSession& operator=(const RecSession&) = delete;

  int status() const { return status_; }  // 1, or the negative code to return
  RecSlot& slot() { return *slot_; }
  RecTable& table() { return slot_->table; }
  platform::File& file() { return *file_; }

 private:
  RecSlot* slot_ = nullptr;
  platform::File* file_ = nullptr;
  int status_;
};

// Test seams.
RecTable* RecFileTableForTest(int slot);
std::string RecFileWorkingPathForTest(int slot);

}  // namespace tavlin
