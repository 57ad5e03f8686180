// Record file lifecycle: creation, the slot table, opening on a working
// copy, commit and discard, and the begin and end of every operation.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "recfile/rec_engine.h"
#include "strings/string_table.h"

namespace tavlin {
namespace {

// Bytes per read and write when CopyFile copies a record file to its working copy.
constexpr std::int64_t kCopyChunk = 32000;

// Slots 1 to 16; index 0 is never used. Made when the first file is opened
// and dropped when the last one is closed.
std::unique_ptr<std::array<RecSlot, kRecFileSlots + 1>>& Slots() {
  static std::unique_ptr<std::array<RecSlot, kRecFileSlots + 1>> slots;
  return slots;
}

// Null when the slot table does not exist, the number is outside 1..kRecFileSlots, or the slot is
// free.
RecSlot* OpenSlot(int slot) {
  auto& slots = Slots();
  if (!slots || slot < 1 || slot > kRecFileSlots || !(*slots)[slot].in_use) return nullptr;
  return &(*slots)[slot];
}

// Keeps the low 16 bits and stores them in memory order, the same way RecTable reads them back
// with memcpy.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  const auto v = static_cast<std::uint16_t>(value);
  std::memcpy(bytes.data() + offset, &v, 2);
}

// Copies `from` into the new file `to`, in chunks; false on any failure.
bool CopyFile(platform::File& from, const std::string& to) {
  platform::File out = platform::File::OpenReadWrite(to);
  if (!out.IsOpen()) return false;
  std::vector<std::uint8_t> chunk(kCopyChunk);
  // A short read is fine: the offset moves on by what was read. The copy ends when ReadAt returns
  // 0.
  for (std::int64_t offset = 0;; ) {
    const std::int64_t got = from.ReadAt(offset, chunk.data(), kCopyChunk);
    if (got < 0) return false;
    if (got == 0) return true;
    // A partial write counts as a failure.
    if (out.WriteAt(offset, chunk.data(), got) != got) return false;
    offset += got;
  }
}

}  // namespace

int RecFileOwner::PrefixStringId() const { return kStrFilePrefix; }

// Returns 0 when the file exists and kRecCreateReplace is not set, -3 for parameters that do not
// fit, -2 or -4 when memory runs out, -1 when the file cannot be written or put in place, and 1 on
// success.
int RecFileCreate(const std::string& path, std::uint16_t blockSize, std::uint16_t blocks,
                  std::uint16_t keyTableAlloc, std::uint16_t keyLength, std::uint16_t keyPosition,
                  std::uint16_t keySegments, std::uint16_t recordSegments, std::uint16_t flags) {
  if (platform::FileExists(path) && !(flags & kRecCreateReplace)) return 0;

  // The parameters are settled before any file is touched, so a refused
  // creation leaves an existing file as it was.
  std::uint32_t block_size = std::max<std::uint32_t>(blockSize, 4);
  const std::uint32_t block_count = std::max<std::uint32_t>(blocks, 16);
  // An odd key length is rounded up to even, for example 5 becomes 6.
  std::uint32_t key_length = keyLength + (keyLength % 2);
  if (key_length < kRecMinKeyLength || key_length > kRecMaxKeyLength) return -3;
  const std::uint32_t key_segments = std::max<std::uint32_t>(keySegments, 8);
  const std::uint32_t record_segments = std::max<std::uint32_t>(recordSegments, 1);
  if (record_segments > kRecMaxRecordSegments) return -3;
  const std::uint32_t entry_size = RecKeyEntrySize(key_length, record_segments);
  std::uint32_t alloc = keyTableAlloc;
  // A table that would need more than the file's blocks is cut down to block_count / 16 entries.
  // For example, 16 blocks of 16 bytes with 20 entries of 18 bytes gives 20 + 360 / 16 = 42 > 16,
  // so alloc becomes 1.
  if (alloc + (alloc * entry_size) / block_size > block_count) alloc = std::max<std::uint32_t>(block_count / 16, 1);
  alloc = std::max<std::uint32_t>(alloc, 1);  // entry 0 always exists
  // Each bitmap word covers 16 blocks: 16 blocks need 1 word, 17 need 2.
  const std::uint32_t bitmap_words = (block_count + 15) / 16;
  const std::uint32_t header_length = RecHeaderLength(bitmap_words, key_segments);
  const std::uint32_t table_bytes = alloc * entry_size;
  const std::uint32_t table_blocks = (table_bytes + block_size - 1) / block_size;
  // A run is at least one block, even when one block is larger than kRecMaxRunBytes.
  const std::uint32_t max_run = std::max<std::uint32_t>(1, kRecMaxRunBytes / block_size);
  const std::uint32_t table_runs = (table_blocks + max_run - 1) / max_run;
  // Every field must fit the header's 16-bit slots, and the key table must fit in the bitmap and
  // in the key segments.
  if (header_length > 0xFFFF || entry_size > kRecMaxTableBytes || table_bytes > kRecMaxTableBytes ||
      table_blocks > bitmap_words * 16 || table_runs > key_segments) {
    return -3;
  }

  RecTable t;
  try {
    t.header.assign(header_length, 0);
  } catch (const std::bad_alloc&) {
    return -2;
  }
  Put16(t.header, offsetof(RecFileHeader, headerLength), header_length);
  Put16(t.header, offsetof(RecFileHeader, blockSize), block_size);
  Put16(t.header, offsetof(RecFileHeader, bitmapWords), bitmap_words);
  Put16(t.header, offsetof(RecFileHeader, bitmapOffset), kRecBitmapOffset);
  Put16(t.header, offsetof(RecFileHeader, keyLength), key_length);
  Put16(t.header, offsetof(RecFileHeader, keyPosition), keyPosition);
  Put16(t.header, offsetof(RecFileHeader, keySegmentsMax), key_segments);
  Put16(t.header, offsetof(RecFileHeader, keySegmentsUsed), table_runs);
  // The key segment descriptors start right after the bitmap, at the header length a file with no
  // key segments would have. In the small test file this is 44.
  Put16(t.header, offsetof(RecFileHeader, keySegmentsOffset), RecHeaderLength(bitmap_words, 0));
  Put16(t.header, offsetof(RecFileHeader, keyTableAlloc), alloc);
  Put16(t.header, offsetof(RecFileHeader, keyEntrySize), entry_size);
  Put16(t.header, offsetof(RecFileHeader, recordSegmentsMax), record_segments);
  t.TakeGeometry();
  try {
    t.keys.assign(std::size_t{table_blocks} * block_size, 0);  // padded to the end of its last block
  } catch (const std::bad_alloc&) {
    return -4;
  }
  // t is local and written out whole below, not through WriteBack, so nothing the setters mark
  // afterwards is ever written back.
  t.ForgetPendingWrites();

  // The key table takes blocks 0 onwards, one run (more when it is longer
  // than a run may be).
  for (std::uint32_t b = 0; b < table_blocks; ++b) t.SetBit(b, true);
  // With table_blocks 3 and a long enough run, this makes the single run (0, 3).
  for (std::uint32_t i = 0; i < table_runs; ++i) {
    const std::uint32_t first = i * max_run;
    t.SetKeySegment(i, {static_cast<std::uint16_t>(first),
                        static_cast<std::uint16_t>(std::min(max_run, table_blocks - first))});
  }
  // Entries 1 and up form the free list 1, 2, ..., alloc - 1.
  t.SetLeft(0, alloc > 1 ? 1 : 0);
  // The free list is chained through Left, with Parent pointing back. For alloc 4 it is 0 → 1 → 2
  // → 3, and entry 3's Left is 0.
  for (std::uint32_t j = 1; j < alloc; ++j) {
    t.SetParent(j, static_cast<std::uint16_t>(j - 1));
    t.SetLeft(j, static_cast<std::uint16_t>(j + 1 < alloc ? j + 1 : 0));
  }

  // Written whole under a temporary name, then renamed into place.
  const std::string temp = platform::CreateTempFile(platform::DirectoryOf(path), "ZT");
  // The temporary file lives in the target's directory, so ReplaceFile moves it within one
  // directory.
  if (temp.empty()) return -1;
  bool ok;
  {
    // The scope closes f before the rename.
    platform::File f = platform::File::OpenReadWrite(temp);
    const auto header_size = static_cast<std::int64_t>(t.header.size());
    const auto keys_size = static_cast<std::int64_t>(t.keys.size());
    ok = f.IsOpen() && f.WriteAt(0, t.header.data(), header_size) == header_size &&
         f.WriteAt(header_size, t.keys.data(), keys_size) == keys_size;
  }
  // On any failure only the temporary file is removed.
  if (!ok || !platform::ReplaceFile(temp, path)) {
    platform::RemoveFile(temp);
    return -1;
  }
  return 1;
}

// Returns the slot number, or -1 when the slot table cannot be made, -2 when every slot is in use,
// -3 when the path cannot be opened or is a directory, LoadRecTable's code when the file does not
// load, -6 when no working name can be made, and -7 when the copy fails.
int RecFileOpen(const RecFileOwner* owner, const std::string& path, std::uint16_t flags) {
  auto& slots = Slots();
  if (!slots) {
    try {
      slots = std::make_unique<std::array<RecSlot, kRecFileSlots + 1>>();
    } catch (const std::bad_alloc&) {
      return -1;
    }
  }
  int number = 0;
  for (int i = 1; i <= kRecFileSlots; ++i) {
    if (!(*slots)[i].in_use) {
      number = i;
      break;
    }
  }
  // Frees the slot table again on a failed open, but only when no slot is in use.
  auto drop_empty_table = [&] {
    if (std::none_of(slots->begin(), slots->end(), [](const RecSlot& s) { return s.in_use; })) slots.reset();
  };
  if (number == 0) return -2;

  const bool read_only = (flags & kRecOpenReadOnly) != 0;
  const std::string record_path = platform::AbsolutePath(path);
  platform::File file =
      read_only ? platform::File::OpenRead(record_path) : platform::File::OpenReadWrite(record_path);
  if (!file.IsOpen() || platform::IsDirectory(record_path)) {
    drop_empty_table();
    return -3;
  }
  RecTable table;
  if (const int rc = LoadRecTable(file, table); rc < 0) {
    drop_empty_table();
    return rc;
  }

  std::string working_path = record_path;
  // A read-only open never gets a working copy. The working copy's name prefix is two characters
  // from the owner's string, or the default one.
  if (!read_only && (flags & kRecOpenWorkingCopy)) {
    char prefix[3];
    LoadString(owner != nullptr ? owner->PrefixStringId() : kStrFilePrefix, prefix, sizeof prefix);
    working_path = platform::CreateTempFile(platform::DirectoryOf(record_path), prefix);
    if (working_path.empty()) {
      drop_empty_table();
      return -6;
    }
    if (!CopyFile(file, working_path)) {
      platform::RemoveFile(working_path);
      drop_empty_table();
      return -7;
    }
  }

  RecSlot& slot = (*slots)[number];
  slot.in_use = true;
  slot.flags = flags;
  slot.record_path = record_path;
  slot.working_path = working_path;
  slot.table = std::move(table);
  // Unless the handle is held, `file` closes at return, and each operation opens working_path
  // again.
  if (read_only && (flags & kRecOpenHoldHandle)) slot.held = std::move(file);
  return number;
}

// The working file must be a different path in the record file's directory. The record file is
// first checked by loading it; then the working file is opened as a slot and given the record
// path, so that a committing close replaces the record file with it.
int RecFileOpenWorkingCopy(const std::string& path, const std::string& workingPath) {
  const std::string record_path = platform::AbsolutePath(path);
  const std::string working_path = platform::AbsolutePath(workingPath);
  if (working_path == record_path || platform::DirectoryOf(working_path) != platform::DirectoryOf(record_path)) {
    return -3;
  }
  {
    platform::File record = platform::File::OpenReadWrite(record_path);
    if (!record.IsOpen() || platform::IsDirectory(record_path)) return -3;
    RecTable check;
    if (const int rc = LoadRecTable(record, check); rc < 0) return rc;
  }
  // Opened as a plain file, then pointed at the record file.
  const int number = RecFileOpen(nullptr, working_path, 0);
  if (number < 0) return number;
  RecSlot& slot = (*Slots())[number];
  slot.flags = kRecOpenWorkingCopy;
  slot.record_path = record_path;
  slot.working_path = working_path;
  return number;
}

// Returns 0 for a slot that is not open, and -1 when a pending write-back or the replace fails;
// the slot then stays open. Otherwise it returns 1.
int RecFileClose(int number, int commit) {
  RecSlot* slot = OpenSlot(number);
  if (slot == nullptr) return 0;
  const bool copy = slot->working_path != slot->record_path;

  // Changes whose write-back failed earlier are brought to disk first,
  // wherever they are still wanted.
  if (slot->table.HasPendingWrites() && (commit || !copy) && !(slot->flags & kRecOpenReadOnly)) {
    platform::File f = platform::File::OpenReadWrite(slot->working_path);
    if (!f.IsOpen() || slot->table.WriteBack(f) != 1) return -1;
  }
  if (copy) {
    if (commit) {
      if (!platform::ReplaceFile(slot->working_path, slot->record_path)) return -1;
    } else {
      platform::RemoveFile(slot->working_path);
    }
  }

  *slot = RecSlot();
  auto& slots = Slots();
  // The slot table is dropped with the last open slot, and the next RecFileOpen makes it again.
  if (std::none_of(slots->begin(), slots->end(), [](const RecSlot& s) { return s.in_use; })) slots.reset();
  return 1;
}

// A held read-only slot hands out its held file. Otherwise the working file is opened and kept in
// `handle` until RecFileRelease, and sessions use it meanwhile.
platform::File* RecFileHandle(int number) {
  RecSlot* slot = OpenSlot(number);
  if (slot == nullptr) return nullptr;
  if (slot->held.IsOpen()) return &slot->held;  // the version the slot reads
  const bool read_only = (slot->flags & kRecOpenReadOnly) != 0;
  platform::File f = read_only ? platform::File::OpenRead(slot->working_path)
                               : platform::File::OpenReadWrite(slot->working_path);
  if (!f.IsOpen()) return nullptr;
  // The caller reads the file as a whole: it must be complete.
  if (!read_only && slot->table.WriteBack(f) != 1) return nullptr;
  slot->handle = std::move(f);
  return &slot->handle;
}

// Afterwards each session opens the working file again for itself.
int RecFileRelease(int number) {
  RecSlot* slot = OpenSlot(number);
  if (slot == nullptr) return 0;
  slot->handle.Close();
  return 1;
}

// Takes a handle only when the slot has neither a held nor a kept one, so the destructor releases
// only what this object opened.
RecFileHold::RecFileHold(int number) {
  RecSlot* slot = OpenSlot(number);
  if (slot == nullptr || slot->held.IsOpen() || slot->handle.IsOpen()) return;
  if (RecFileHandle(number) != nullptr) slot_ = number;
}

RecFileHold::~RecFileHold() {
  if (slot_ != 0) RecFileRelease(slot_);
}

// False unless the slot holds a handle; then it is true when, as IsFileAt reports, that handle is
// still the file at record_path.
bool RecFileIsCurrent(int number) {
  RecSlot* slot = OpenSlot(number);
  return slot != nullptr && slot->held.IsOpen() && slot->held.IsFileAt(slot->record_path);
}

// A failed open leaves slot_ at 0, and the destructor then closes nothing.
RecReadSlot::RecReadSlot(const std::string& path) {
  const int slot = RecFileOpen(nullptr, path, kRecOpenReadOnly | kRecOpenHoldHandle);
  slot_ = slot > 0 ? slot : 0;
}

RecReadSlot::~RecReadSlot() {
  if (slot_ > 0) RecFileClose(slot_, 0);
}

// Status -1 for a number out of range, -2 with no slot table, -3 for a free slot or a file that
// will not open, and kRecErrorReadOnly for a change on a read-only slot.
RecSession::RecSession(int number, bool for_change) {
  auto& slots = Slots();
  if (number < 1 || number > kRecFileSlots) {
    status_ = -1;
    return;
  }
  if (!slots) {
    status_ = -2;
    return;
  }
  RecSlot& slot = (*slots)[number];
  if (!slot.in_use) {
    status_ = -3;  // a free slot names no file to re-open
    return;
  }
  const bool read_only = (slot.flags & kRecOpenReadOnly) != 0;
  if (for_change && read_only) {
    status_ = kRecErrorReadOnly;
    return;
  }
  // No file is opened here, and the destructor leaves these handles open.
  if (slot.held.IsOpen() || slot.handle.IsOpen()) {
    // One handle for the whole run: the held version, or the working file
    // kept open by RecFileHandle.
    slot_ = &slot;
    file_ = slot.held.IsOpen() ? &slot.held : &slot.handle;
    status_ = 1;
    return;
  }
  slot.file = read_only ? platform::File::OpenRead(slot.working_path)
                        : platform::File::OpenReadWrite(slot.working_path);
  if (!slot.file.IsOpen()) {
    status_ = -3;
    return;
  }
  slot_ = &slot;
  file_ = &slot.file;
  status_ = 1;
}

// Only the file opened by this session is closed; held and kept handles stay with the slot.
RecSession::~RecSession() {
  if (slot_ != nullptr && file_ == &slot_->file) slot_->file.Close();
}

RecTable* RecFileTableForTest(int number) {
  RecSlot* slot = OpenSlot(number);
  return slot != nullptr ? &slot->table : nullptr;
}

std::string RecFileWorkingPathForTest(int number) {
  RecSlot* slot = OpenSlot(number);
  return slot != nullptr ? slot->working_path : std::string();
}

}  // namespace tavlin
