// The record file engine: keyed files of variable-length records, each
// record found by a fixed-length key that lies inside it at a fixed position.
// Every catalog file and every plan file is a record file (format in
// rec_format.h).
//
// A file is opened into one of 16 slots, numbered 1 to 16, and every
// operation names its file by the slot. The engine holds no file handle
// between operations: each operation re-opens the slot's working file by its
// path, does its work on the header and key table it keeps in memory and on
// the record's blocks, writes back what changed, and closes the file again.
//
// INVARIANTS OF THE WORKING COPY
//
//  1. A file opened with kRecOpenWorkingCopy is copied into a new file
//     "~ZT####.TMP" in the record file's own directory; every change goes to
//     that copy, and the record file stays exactly as it was.
//  2. After every operation that returned, the working file on disk holds
//     the header and key table the engine has in memory (unless the
//     operation reported kRecErrorWriteBack: then the engine retries the
//     write-back with the next change, the commit, or RecFileHandle).
//  3. Commit is one step: the working copy is flushed to disk, renamed over
//     the record file, and the directory is flushed. At no instant is the
//     record file missing; if the commit fails, the record file is as it was.
//
// Results are values: negative failure, 0 not found or nothing done,
// positive success (a slot, a count, a length). Not re-entrant: one
// operation at a time, from one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tavlin {

namespace platform {
class File;
}

constexpr int kRecFileSlots = 16;

// RecFileOpen flags.
constexpr std::uint16_t kRecOpenWorkingCopy = 0x0001;  // changes go to a working copy
// Open for reading only: no working copy is made and every operation that
// would change the file fails with kRecErrorReadOnly (used by the dump).
constexpr std::uint16_t kRecOpenReadOnly = 0x0002;
// With kRecOpenReadOnly: the file opened here stays open until
// RecFileClose, and every operation reads through that one handle instead
// of re-opening the file by its path. A sequence of reads then sees one
// version of the file from first to last, even when another process
// commits a new version in between (a commit renames a new file over the
// name; the held handle still reads the file that was there at open).
constexpr std::uint16_t kRecOpenHoldHandle = 0x0004;

// RecFileCreate flags.
constexpr std::uint16_t kRecCreateReplace = 0x0001;  // replace an existing file

// Search modes of RecFind and RecRead.
constexpr int kRecEqual = 'e';         // the equal key
constexpr int kRecEqualOrNext = 'o';   // the smallest key >= the given one
constexpr int kRecNext = 'g';          // the smallest key > the given one (all-zero key: the first)
constexpr int kRecByEntry = 'n';       // the first 16 bits of the key buffer are an entry number

// Failures of the record operations beyond those listed with each routine.
constexpr int kRecErrorTableFull = -10;     // RecWrite: the key table cannot grow
constexpr int kRecErrorNoMemory = -11;      // RecWrite: the key table's memory cannot be enlarged
constexpr int kRecErrorNoLock = -12;        // RecWrite: the enlarged key table cannot be locked;
                                            // memory is never locked here, so never returned
constexpr int kRecErrorBadRecord = -13;     // RecWrite: record shorter than keyPosition + keyLength,
                                            // or its key is all zero (that key cannot be found)
constexpr int kRecErrorCorrupt = -14;       // the key tree turned out inconsistent (a guard of a
                                            // walk tripped); the operation was abandoned
constexpr int kRecErrorReadOnly = -15;      // RecWrite, RecDelete on a slot opened read-only
constexpr int kRecErrorWriteBack = -16;     // header or key table could not be written to the
                                            // working file; the change stands in memory and is
                                            // written with the next change, commit or handle

// Who a file is opened for. The working copy's name begins with "~" and the
// string whose id the owner answers (the program answers 1, "ZT").
class RecFileOwner {
 public:
  virtual ~RecFileOwner() = default;
  virtual int PrefixStringId() const;
};

// Creates a record file. blockSize below 4 becomes 4, blocks below 16
// become 16, an odd keyLength is made even, keySegments below 8 become 8,
// recordSegments 0 becomes 1, and a key table that would take more blocks
// than the file has is cut to blocks / 16 entries. The file is written
// whole under a temporary name and then renamed into place.
// Returns 1 created; 0 the file exists and flags lacks kRecCreateReplace
// (nothing touched); -1 the file cannot be created; -2 no memory for the
// header; -3 key length out of 2..32, or parameters the format cannot hold
// (header or key table of 65536 bytes or more, key table larger than the
// file, more than 255 record segments); -4 no memory for the key table.
// After a negative result an existing file is as it was.
int RecFileCreate(const std::string& path, std::uint16_t blockSize, std::uint16_t blocks,
                  std::uint16_t keyTableAlloc, std::uint16_t keyLength,
                  std::uint16_t keyPosition, std::uint16_t keySegments,
                  std::uint16_t recordSegments, std::uint16_t flags);

// Opens a record file into the lowest free slot and returns its number
// (1 to 16). `owner` may be null (prefix string 1). Returns -1 no memory for
// the slot table; -2 all 16 slots in use; -3 the file cannot be opened
// (for reading and writing, or for reading with kRecOpenReadOnly); -4 no
// memory for the header; -5 no memory for the key table; -6 the working
// file cannot be created; -7 copying into the working file failed (the
// partial working file is removed); -8 not a readable record file (too
// short, or a header, key table, bitmap or run list that contradicts itself
// or the file). A failed open takes no slot.
int RecFileOpen(const RecFileOwner* owner, const std::string& path, std::uint16_t flags);

// Opens the record file `path` with an existing working copy, one left
// behind by an earlier run: the slot works on `workingPath` as if this open
// had made it, so closing with commit makes its changes the record file's
// and closing without commit deletes it. Both must be record files;
// `workingPath` must lie in the record file's directory. Returns the slot,
// or RecFileOpen's codes (-3 either file cannot be opened for reading and
// writing, -8 either is not a readable record file).
int RecFileOpenWorkingCopy(const std::string& path, const std::string& workingPath);

// Closes a slot. With a working copy: `commit` non-zero replaces the record
// file by the working copy, zero deletes the working copy. Without one,
// nothing is renamed or deleted. Returns 1; 0 when `slot` is outside 1 to 16
// or not open; -1 when the commit failed (the working copy could not be
// brought up to date or renamed over the record file): the record file is as
// it was, and the slot stays open with its working copy, so the caller may
// try again or close without commit.
int RecFileClose(int slot, int commit);

// The slot's working file, opened for reading and writing, for a caller
// that reads it as a whole byte stream (Save As copies it); null when the
// slot is not open or the file cannot be opened. The file stays open until
// RecFileRelease(slot), which closes it and returns 1 (0 for a bad slot).
platform::File* RecFileHandle(int slot);
int RecFileRelease(int slot);

// Keeps a slot's working file open for a scope (RecFileHandle ...
// RecFileRelease), so that a run of operations goes through one handle
// instead of opening the file by its path for each. Does nothing for a slot
// whose file is held open already.
class RecFileHold {
 public:
  explicit RecFileHold(int slot);
  ~RecFileHold();
  RecFileHold(const RecFileHold&) = delete;
  RecFileHold& operator=(const RecFileHold&) = delete;

 private:
  int slot_ = 0;
};

// Whether a slot opened with kRecOpenHoldHandle still reads the version
// its path names: false once another process has committed a new version
// (or removed the file) since the open, and for a slot without a held
// handle. A reader that looked a name up in one file and then opened the
// file it names checks the first is still current: if so, both belong to
// one committed state of the directory.
bool RecFileIsCurrent(int slot);

// A file opened for reading only, through one held handle (a commit by
// another process meanwhile cannot mix two versions of it), and closed
// without commit when the guard goes. slot() is 0 when it could not be
// opened.
class RecReadSlot {
 public:
  explicit RecReadSlot(const std::string& path);
  ~RecReadSlot();
  RecReadSlot(const RecReadSlot&) = delete;
  RecReadSlot& operator=(const RecReadSlot&) = delete;
  int slot() const { return slot_; }

 private:
  int slot_ = 0;
};

// Every record operation below returns -1 for a slot outside 1 to 16, -2
// when no file is open at all, -3 when the slot's working file cannot be
// re-opened (also for a slot that is not open), before anything else.

// Looks `key` up with `mode`; returns the record's stored length (0: not
// found or empty). When the length is not 0 and keyOut is given, the found
// key (keyLength bytes) is copied into keyOut.
std::int32_t RecFind(int slot, const void* key, int mode, void* keyOut);

// Looks `key` up with `mode` as RecFind does, but meets every record,
// also one stored empty. Returns 1 when a record was found (its key copied
// into keyOut when given, and its stored length into *storedOut when
// given); 0 when none; or the failures of RecFind. A walk with kRecNext
// from the found key meets each key once and always moves forward, so a
// reader that resumes from keys can never loop, whatever the records hold.
int RecFindKey(int slot, const void* key, int mode, void* keyOut, std::uint16_t* storedOut = nullptr);

// One record met by RecForEach.
struct RecVisit {
  std::uint32_t entry = 0;             // its key table entry
  const std::uint8_t* key = nullptr;   // its key, keyLength bytes
  std::uint16_t stored = 0;            // its stored length (0: an empty record)
  const std::uint8_t* bytes = nullptr; // what could be read of it
  std::int32_t read = 0;               // bytes read: `stored` when whole; -1 read error
};

// Calls `visit` for every record of the file, in key order (kRecNext) or in
// entry order (kRecByEntry), through one handle. Unlike a walk with RecFind
// it also meets records stored empty (at which a key-order walk by search
// would stop) and records whose blocks cannot be read whole (`read` less
// than `stored`). `visit` returns false to stop; it must not change the
// file (a walk over many records reads it once, whole). Returns the number of
// records visited, -4 for another order, or the failures of RecFind.
int RecForEach(int slot, int order, const std::function<bool(const RecVisit&)>& visit);

// Reads the record found by `key` and `mode` into `buffer`: at most
// bufferSize bytes, the record's first ones. Returns the bytes read; 0 not
// found or empty; -1 read error.
std::int32_t RecRead(int slot, const void* key, void* buffer, std::uint16_t bufferSize, int mode);

// Inserts the record, or replaces the record with its key (the keyLength
// bytes at keyPosition). Returns the length stored: `length`, less when the
// file ran out of blocks (the record is stored cut off), 0 after a write
// error (the record then exists with length 0); kRecErrorTableFull,
// kRecErrorNoMemory, kRecErrorBadRecord, kRecErrorCorrupt, kRecErrorReadOnly
// (nothing changed), or kRecErrorWriteBack.
std::int32_t RecWrite(int slot, const void* record, std::uint16_t length);

// Deletes the record with `key`; its blocks are free again. Returns 1
// deleted, 0 no such record, kRecErrorReadOnly, kRecErrorCorrupt or
// kRecErrorWriteBack.
int RecDelete(int slot, const void* key);

// Queries and dumps of RecFileInfo.
constexpr int kRecInfoFreeBlocks = 501;
constexpr int kRecInfoFreeEntries = 502;    // free key table entries
constexpr int kRecInfoRecordCount = 503;    // recordCount
constexpr int kRecInfoKeyTableAlloc = 504;  // keyTableAlloc
constexpr int kRecDumpHeader = 591;
constexpr int kRecDumpKeyTable = 592;
// param: low 16 bits the first block, high 16 bits the number of blocks;
// 0 blocks = to the end of the bitmap.
constexpr int kRecDumpBlocks = 593;

// The queries above return their count; the dumps go to the error log,
// result 1. Any other code: 1, without touching the file.
std::int32_t RecFileInfo(int slot, int code, std::uint32_t param);

// The dumps of RecFileInfo (kRecDumpHeader, kRecDumpKeyTable,
// kRecDumpBlocks), one call of `sink` per line
// (without line end) instead of the error log. Returns 1, or a negative
// code as the record operations.
using RecLineSink = std::function<void(std::string_view line)>;
int RecFileDump(int slot, int code, std::uint32_t param, const RecLineSink& sink);

}  // namespace tavlin
