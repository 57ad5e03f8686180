// The data catalog: the data directory with its three catalog record files
// (calendars "ztcal.dat", resources "ztrsc.dat", the plan index
// "ztidx.dat"), the records the program cannot work without, and the names
// of plan files.
//
// While a data directory is attached the three catalogs are open in record
// file slots on working copies; every change goes to the copies and only
// CatalogClose makes it permanent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

#include "os/files.h"

namespace tavlin {

// The kinds of catalog objects, which are also the kinds of the child
// windows that show them.
enum CatalogKind : int { kKindPlan = 1001, kKindCalendar = 1002, kKindResource = 1003 };

// The frame's current kind and current name (at most 99 characters): what
// the last New, Open or Save As dialog chose. A child window being created
// finds the name it is to open here. While Save As checks a name, the
// current kind is the record file slot of the catalog to check against.
extern int CurrentKind;
extern std::string CurrentName;

// Slots of the attached catalogs (0 when not open).
extern std::int16_t CalendarSlot;
extern std::int16_t ResourceSlot;
extern std::int16_t PlanIndexSlot;

// Attaches `dataDirectory`: moves the error log there, opens the three
// catalogs on working copies and creates any that is missing with its
// default records ("Open", "Time Only"), committed at once; an existing
// catalog file that cannot be opened is never replaced. Returns 1 when all three are open,
// 0 otherwise (the failing catalog's path is logged and the later catalogs
// are not attempted).
int CatalogOpen(const std::string& dataDirectory);

// Commits and closes the three catalogs, in the order calendars, resources,
// plan index. Returns 1 when every one was committed. A catalog whose
// commit fails stays open on its working copy (its file as it was, nothing
// lost) and 0 is returned; CatalogOpen of the same directory keeps using it,
// so a caller must not attach another directory after a 0.
int CatalogClose();

// Commits the open catalogs and opens them again on the same directory,
// so that what has been saved is on disk. Returns 1 when every catalog was
// committed and is open again; a catalog whose commit fails keeps its
// working copy (logged, 0 returned).
int CatalogCommit();

// Closes the three catalogs without commit: every change since they were
// opened is dropped.
void CatalogDiscard();

// The writer's lock of a data directory: an advisory lock (flock) on the
// file "tavlin.LCK" in it. There is one writer at a time: the program for as
// long as it has the directory attached, a changing tavlin-tool command for
// as long as it runs. The lock goes with the object (or the process).
constexpr const char* kDataDirectoryLockFile = "tavlin.LCK";
constexpr int kDataDirectoryLockWaitMs = 2000;

class DataDirectoryLock {
 public:
  DataDirectoryLock() = default;
  ~DataDirectoryLock() { Release(); }
  DataDirectoryLock(const DataDirectoryLock&) = delete;
  DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

  // Takes the lock of `dataDirectory`, waiting up to `waitMs` for another
  // holder to let it go. Returns 1 held; 0 another copy holds it; -1 the
  // lock file cannot be opened or created (it is never followed through a
  // symbolic link).
  int Take(const std::string& dataDirectory, int waitMs = kDataDirectoryLockWaitMs);
  void Release();
  bool Held() const { return file_.IsOpen(); }

  // Whether this process holds the lock of `dataDirectory` (for the
  // preconditions of what only the writer may do).
  static bool HeldFor(const std::string& dataDirectory);

 private:
  platform::File file_;
  std::string directory_;
};

// A catalog file has a fixed number of blocks: once they are used up, a
// write stores a record cut off or not at all, or the key table cannot
// grow. CatalogWrite writes a catalog record whole or not at all: when the
// catalog has no room for it, what the attempt stored is undone (a new
// record removed, a replaced one written back as it was) and kCatalogFull
// is returned; any other result is RecWrite's.
constexpr std::int32_t kCatalogFull = -40;
std::int32_t CatalogWrite(int slot, const void* record, std::uint16_t length);

// What to tell the user when CatalogWrite found catalog `slot` full:
// "The calendar catalog is full: it holds 914 calendars, and nothing more
// fits in it. Nothing was saved; delete a calendar to make room."
std::string CatalogFullText(int slot);
// The text of the last catalog CatalogWrite found full (for a caller that
// reports a result without knowing the slot).
const std::string& CatalogLastFullText();

// The record names (keys up to their first zero) of an open catalog, in
// key order.
std::vector<std::string> CatalogNames(int slot);

// The full path of a file of the data directory.
std::string DataFilePath(const std::string& dataDirectory, std::string_view name);

// File operations on a plain file name inside a directory.
inline constexpr int kOfDelete = 0x0200;
inline constexpr int kOfCreate = 0x1000;
// Deletes or creates (empty, never over an existing file) directory/name.
// Returns 1, or -1 when the file operation failed, the name is not a plain
// file name, or the path would reach 260 characters.
int PathOpenFile(const std::string& directory, std::string_view name, int style);

// What CatalogDelete did.
struct CatalogDeleteResult {
  int deleted = 0;         // RecDelete's result: 1 gone, 0 there was no such record, < 0 its error
  bool committed = false;  // the catalogs were committed: what was deleted is gone on disk
  int planFile = 0;        // a plan's file: 1 removed, -1 could not be removed (left unnamed), 0 none to remove
};

// Deletes the record `name` from the catalog of `kind` (a plan: its entry
// in the plan index) and commits the catalogs. A plan's file is removed
// from `dataDirectory` after that, only once the commit put the deletion on
// disk, so an index entry never names a file that is gone; and only when
// the entry names a plan file name, so a crafted entry naming a catalog or
// the log loses its entry and nothing more.
CatalogDeleteResult CatalogDelete(int kind, std::string_view name, const std::string& dataDirectory);

// Whether `name` has the form of a plan file name: "ZT", six digits, ".",
// three digits ("ZT940218.001"). A file name read from the plan index is
// used only when it has this form, so an index entry can never name a
// catalog, the log, or a file outside the data directory.
bool IsPlanFileName(std::string_view name);

// A free plan file name of today: prefix, yymmdd, ".", and the lowest
// three-digit number from `start` to 999 that no file in `directory` has.
// Returns the number, or 0 (nothing in `out`) when `start` is below 1 or
// every number is taken.
int PlanFileName(const std::string& directory, std::string_view prefix, int start,
                 std::string* out);

}  // namespace tavlin
