// What a run that ended without closing its files leaves in a data
// directory, and how it is found, recovered and repaired.
//
// A run works on working copies "~ZT####.TMP" beside the record files and
// removes them when it closes them. A run that was killed leaves them: the
// copies of the catalogs (their changes since the last commit), the copies
// of open plans (unsaved edits), half-written temporary files. A plan import
// or Save As that was killed may leave a plan file that the plan index does
// not name (an orphan), and a damaged index may name files that are gone.
//
// Only a holder of the directory's writer lock (DataDirectoryLock) may act
// on what is found here: without the lock, a working copy may belong to a
// running copy of the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plan/plan_state.h"

namespace tavlin {

// Whether `name` has the form of a working copy or temporary file: "~ZT",
// four hexadecimal digits, ".TMP".
bool IsWorkingCopyName(std::string_view name);

enum class LeftoverKind {
  kUnreadable,   // not a readable record file (a half-written temporary)
  kCatalogCopy,  // a record file without a plan header: a catalog's copy
  kPlanCopy,     // a copy of a plan file
  kNotAFile,     // a link, pipe or other non-regular entry under such a name
                 // (it takes a name every writer would try)
};

struct WorkingCopyLeftover {
  std::string file;          // its name in the data directory
  LeftoverKind kind = LeftoverKind::kUnreadable;
  std::string planName;      // kPlanCopy: the name in its header
  std::string planFile;      // kPlanCopy: the file the plan index names for it (empty: none)
  bool changed = false;      // kPlanCopy: holds changes its plan file does not
  std::int64_t modified = 0; // its last change, seconds since 1970 (system time)
};

// Every working copy in `dataDirectory`, in name order. A plan copy counts
// as changed when its bytes differ from the plan file the index names for
// it; a copy of an "UNTITLED" plan (or of a plan the index does not know)
// when it holds any event.
std::vector<WorkingCopyLeftover> FindWorkingCopies(const std::string& dataDirectory);

// Marks the working copy `workingCopyPath` to be taken over by the next
// PlanOpen of `planName` in `dataDirectory` on a working copy: the plan then
// opens with the copy's changes as unsaved edits (modified). The copy stays
// on disk until then, so a run that never opens the plan offers it again.
void PlanSetRecovered(const std::string& dataDirectory, std::string_view planName,
                      const std::string& workingCopyPath);
// The copy marked for the plan, taken off the list; empty when none.
std::string PlanTakeRecovered(const std::string& dataDirectory, std::string_view planName);

// The findings of `tavlin-tool check`.
struct DataCheckReport {
  std::vector<WorkingCopyLeftover> copies;
  struct Orphan {
    std::string file;
    std::string planName;  // from its header; empty when it has none
    bool readable = false; // a record file whose header could be read
    bool empty = false;    // a record file holding no record: a plan never saved
  };
  std::vector<Orphan> orphans;
  struct MissingFile {
    std::string planName;
    std::string file;  // as the entry names it
    bool malformed = false;  // not a plan file name at all
  };
  std::vector<MissingFile> missing;
  struct BadRecord {
    std::string file;  // catalog or plan file
    std::string name;  // the record's key, or "#n" for an entry number
    std::string why;
  };
  std::vector<BadRecord> bad;
  // Index entries whose plan file's header names another plan.
  struct Mismatch {
    std::string planName;    // the entry's key
    std::string file;
    std::string headerName;  // the name in the file's header
  };
  std::vector<Mismatch> mismatched;

  bool Clean() const {
    return copies.empty() && orphans.empty() && missing.empty() && bad.empty() && mismatched.empty();
  }
};

// Looks at the directory without changing anything: working copies, plan
// files the index does not name, index entries without a file, and records
// of the catalogs and plan files that cannot be read. Every file is read
// through one handle, so a commit meanwhile cannot mix two versions.
DataCheckReport DataCheck(const std::string& dataDirectory);

// What DataRepair did, one line per action.
struct DataRepairResult {
  std::vector<std::string> done;
  std::vector<std::string> failed;
};

// Repairs what `report` found, writing nothing else: removes the working
// copies; removes the orphan plan files (imports and saves that never
// finished: no one was told of them), or with `relink` links each readable
// orphan into the plan index under the name in its header (the first free
// variant "NAME-2", "NAME-3", ... when the name is taken, empty or
// reserved; the header then takes the variant) and removes only those
// holding no record; drops index entries
// whose file is missing or no plan file name. Records that cannot be read
// and mismatched entries are left as they are.
// REQUIRES: the caller holds the directory's writer lock.
DataRepairResult DataRepair(const std::string& dataDirectory, const DataCheckReport& report,
                            bool relink = false);

// Rolls back what writers that ended without committing left behind, as
// the first act of the next writer: removes stray working copies and
// temporaries (except a plan copy holding unsaved changes, which the
// program offers to recover) and the plan files no index entry names (an
// import or Save As that never finished was never reported done). Orphans
// are removed only when every record of the plan index could be read, so a
// damaged index never costs a plan file. Returns the names removed.
// REQUIRES: the caller holds the directory's writer lock.
std::vector<std::string> DataRollBack(const std::string& dataDirectory);

}  // namespace tavlin
