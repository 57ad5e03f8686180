/*
 * Inspects and repairs a data directory of record files: the plan index, the calendar and resource
 * catalogs, the plan files, and leftover working copies named like "~ZT0A1F.TMP". DataCheck
 * gathers working copies, index entries whose file is missing or misnamed, plan files no entry
 * names, headers whose name differs from their entry, and records that fail per-file checks.
 * DataRepair acts on such a report: it removes files, then changes only the index through one
 * working copy committed at the end. DataRollBack removes unchanged leftovers and unindexed plan
 * files, and both assert that the directory lock is held. A mutex-guarded map hands one recovered
 * working-copy path per directory and plan from PlanSetRecovered to PlanTakeRecovered.
 */
#include "plan/data_check.h"

#include <cassert>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "calendar/calendar_store.h"
#include "catalog/catalog.h"
#include "catalog/records.h"
#include "os/files.h"
#include "plan/plan_load.h"
#include "plan/plan_records.h"
#include "recfile/rec_file.h"
#include "strings/string_table.h"

namespace tavlin {
namespace {

// Size of every record buffer, which also fits the 16-bit length RecRead takes.
constexpr std::size_t kMaxRecord = 65535;

// Empty when the string table has no text for id.
std::string CatalogName(int id) { return std::string(StringText(id).value_or("")); }

// The regular files of a directory (no links followed), in name order.
std::vector<std::string> RegularFiles(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code ec;
  // An iteration error ends the walk silently and returns the names gathered so far.
  // symlink_status keeps links out, and an entry whose status fails counts as not regular.
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code status_ec;
    if (it->symlink_status(status_ec).type() == std::filesystem::file_type::regular) {
      names.push_back(it->path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Unlike the settings reader, this has no size limit; a failed open or a short read gives nothing.
std::optional<std::string> FileBytes(const std::string& path) {
  platform::File f = platform::File::OpenRead(path);
  if (!f.IsOpen()) return std::nullopt;
  const std::int64_t size = f.Size();
  if (size < 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (f.ReadAt(0, bytes.data(), size) != size) return std::nullopt;
  return bytes;
}

std::int64_t ModifiedTime(const std::string& path) {
  struct stat st {};
  // lstat times the link itself, not its target, and the result is 0 when the entry cannot be
  // examined.
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_mtime) : 0;
}

// The plan index: plan name -> file name as the entry holds it. *whole
// (when given) tells whether the index was read and every entry of it
// read whole.
std::map<std::string, std::string> ReadIndex(const std::string& directory, bool* whole = nullptr) {
  std::map<std::string, std::string> index;
  if (whole != nullptr) *whole = false;
  RecReadSlot idx(DataFilePath(directory, CatalogName(kStrPlanIndex)));
  if (idx.slot() == 0) return index;
  bool all = true;
  const int walked = RecForEach(idx.slot(), kRecNext, [&](const RecVisit& record) {
    if (record.stored != sizeof(PlanIndexEntry) || record.read != record.stored) all = false;
    PlanIndexEntry entry{};
    // A short record fills only the bytes read and leaves the rest zero, and a negative read
    // copies nothing. A plan name met twice keeps the later file name.
    std::memcpy(&entry, record.bytes, std::min<std::size_t>(sizeof entry, std::max(record.read, 0)));
    index[std::string(TextOf(entry.indexPlanName))] = std::string(TextOf(entry.indexFileName));
    return true;
  });
  // Every record the header counts must have been met by the walk.
  const std::int32_t count = RecFileInfo(idx.slot(), kRecInfoRecordCount, 0);
  // A negative walk result, or a count that differs from the header's, leaves *whole false.
  if (whole != nullptr) *whole = all && walked >= 0 && count == walked;
  return index;
}

// Entries of a directory with a working copy's name that are no regular
// file (links are not followed), in name order.
std::vector<std::string> ForeignWorkingNames(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code status_ec;
    const std::string name = it->path().filename().string();
    if (IsWorkingCopyName(name) &&
        it->symlink_status(status_ec).type() != std::filesystem::file_type::regular) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// readable means the file opened as a record file, has_header means its header record parsed, and
// records is the header's record count, never below zero.
struct PlanFileLook {
  bool readable = false;
  bool has_header = false;
  std::string name;
  std::int32_t records = 0;
};

PlanFileLook LookAtPlanFile(const std::string& path) {
  PlanFileLook look;
  RecReadSlot s(path);
  if (s.slot() == 0) return look;
  look.readable = true;
  look.records = std::max<std::int32_t>(RecFileInfo(s.slot(), kRecInfoRecordCount, 0), 0);
  std::vector<std::uint8_t> bytes(kMaxRecord);
  const std::int32_t n =
      RecRead(s.slot(), kPlanHeaderKey, bytes.data(), static_cast<std::uint16_t>(bytes.size()), kRecEqual);
  PlanHeader header;
  if (n > 0 && PlanHeaderFromBytes(bytes.data(), static_cast<std::size_t>(n), &header)) {
    look.has_header = true;
    look.name = std::string(TextOf(header.planName));
  }
  return look;
}

// Keys are 16-byte fields that need not end in NUL, so the text stops at the first NUL or at 16
// bytes.
std::string KeyText(const char* key) {
  std::size_t n = 0;
  while (n < 16 && key[n] != '\0') ++n;
  return std::string(key, n);
}

// Every record of `path` by entry number: read whole, then `judge` says
// what is wrong with it (empty: nothing).
template <class Judge>
void CheckRecords(const std::string& path, const std::string& file, std::vector<DataCheckReport::BadRecord>* bad,
                  Judge judge) {
  RecReadSlot s(path);
  if (s.slot() == 0) {
    // An absent file adds nothing here, since DataCheck reports missing plan files separately. A
    // file that exists but does not open gets one report with an empty key.
    if (platform::FileExists(path)) bad->push_back({file, "", "the file is not a readable record file"});
    return;
  }
  RecForEach(s.slot(), kRecByEntry, [&](const RecVisit& v) {
    char found[16] = {};
    // The key is copied into a local 16-byte buffer so judge always receives a full fixed-size
    // key.
    std::memcpy(found, v.key, sizeof found);
    const std::string name = KeyText(found);
    // Empty and unreadable records are reported before judge runs, so judge only ever sees the
    // full stored bytes.
    if (v.stored == 0) {
      bad->push_back({file, name, "it is stored empty"});
    } else if (v.read != v.stored) {
      bad->push_back({file, name, "its blocks cannot be read"});
    } else {
      std::string why = judge(s.slot(), found, v.bytes, static_cast<std::size_t>(v.stored));
      if (!why.empty()) bad->push_back({file, name, std::move(why)});
    }
    return true;
  });
}

// Guards the map Recovered returns; that map is built on first use and keyed by data directory and
// plan name.
std::mutex g_recovered_mutex;
std::map<std::pair<std::string, std::string>, std::string>& Recovered() {
  static std::map<std::pair<std::string, std::string>, std::string> recovered;
  return recovered;
}

// A free name for an orphan: its own, or NAME-2, NAME-3, ... cut to 15
// bytes without splitting a character.
std::string FreeVariant(const std::string& name, const std::map<std::string, std::string>& index) {
  auto taken = [&](const std::string& n) {
    // An empty or reserved name counts as taken, so an unnamed orphan starts at "Recovered-2".
    if (n.empty() || IsReservedName(n)) return true;
    return std::any_of(index.begin(), index.end(),
                       [&](const auto& entry) { return entry.first == n; });
  };
  if (!taken(name)) return name;
  const std::string base = name.empty() ? std::string("Recovered") : name;
  for (int n = 2; n < 100000; ++n) {
    const std::string suffix = "-" + std::to_string(n);
    // Example: for the 15-byte name "ABCDEFGHIJKLMNO", the suffix "-2" leaves 13 bytes of base,
    // giving "ABCDEFGHIJKLM-2"; longer suffixes cut the base further.
    const std::string candidate = base.substr(0, Utf8CutLength(base, 15 - suffix.size())) + suffix;
    if (!taken(candidate)) return candidate;
  }
  return {};
}

// Sets the plan name in the header of the plan file `path`, committed
// through a working copy.
bool RenamePlanFile(const std::string& path, const std::string& name) {
  // The change is made on a working copy. Closing with 1 commits it, and on any failure closing
  // with 0 is attempted instead.
  const int slot = RecFileOpen(nullptr, path, kRecOpenWorkingCopy);
  if (slot <= 0) return false;
  std::vector<std::uint8_t> bytes(kMaxRecord);
  const std::int32_t n =
      RecRead(slot, kPlanHeaderKey, bytes.data(), static_cast<std::uint16_t>(bytes.size()), kRecEqual);
  PlanHeader header;
  bool ok = n > 0 && PlanHeaderFromBytes(bytes.data(), static_cast<std::size_t>(n), &header);
  if (ok) {
    SetText(header.planName, name);
    const std::uint16_t length = PlanHeaderLength(header);
    ok = RecWrite(slot, &header, length) == length;
  }
  if (!ok || RecFileClose(slot, 1) != 1) {
    RecFileClose(slot, 0);
    return false;
  }
  return true;
}

}  // namespace

bool IsWorkingCopyName(std::string_view name) {
  // The name must be exactly 11 bytes: "~ZT", four hex digits of either case, and ".TMP" in that
  // case. So "~ZT0a1F.TMP" matches and "~zt0A1F.TMP" does not.
  constexpr std::string_view kForm = "~ZTxxxx.TMP";  // x: a hexadecimal digit
  if (name.size() != kForm.size()) return false;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const char c = name[i];
    if (kForm[i] == 'x') {
      if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
    } else if (c != kForm[i]) {
      return false;
    }
  }
  return true;
}

std::vector<WorkingCopyLeftover> FindWorkingCopies(const std::string& dataDirectory) {
  std::vector<WorkingCopyLeftover> found;
  const std::map<std::string, std::string> index = ReadIndex(dataDirectory);
  for (const std::string& name : RegularFiles(dataDirectory)) {
    if (!IsWorkingCopyName(name)) continue;
    WorkingCopyLeftover copy;
    copy.file = name;
    const std::string path = DataFilePath(dataDirectory, name);
    copy.modified = ModifiedTime(path);
    const PlanFileLook look = LookAtPlanFile(path);
    // Kinds: a file that does not open, one that opens but has no plan header, or a plan copy with
    // a header.
    if (!look.readable) {
      copy.kind = LeftoverKind::kUnreadable;
    } else if (!look.has_header) {
      copy.kind = LeftoverKind::kCatalogCopy;
    } else {
      copy.kind = LeftoverKind::kPlanCopy;
      copy.planName = look.name;
      const auto it = index.find(look.name);
      // The copy is compared byte for byte only when the index names this plan with a valid plan
      // file name and the plan is not untitled. A side that cannot be read counts as changed.
      if (it != index.end() && IsPlanFileName(it->second) && !PlanIsUntitled(look.name)) {
        copy.planFile = it->second;
        const auto mine = FileBytes(path);
        const auto theirs = FileBytes(DataFilePath(dataDirectory, it->second));
        copy.changed = !mine || !theirs || *mine != *theirs;
      } else {
        copy.changed = look.records > 1;  // more than the header: an event
      }
    }
    found.push_back(std::move(copy));
  }
  // Non-regular entries with a working-copy name are listed too, with only file, kind and time
  // filled.
  for (const std::string& name : ForeignWorkingNames(dataDirectory)) {
    WorkingCopyLeftover copy;
    copy.file = name;
    copy.kind = LeftoverKind::kNotAFile;
    copy.modified = ModifiedTime(DataFilePath(dataDirectory, name));
    found.push_back(std::move(copy));
  }
  std::sort(found.begin(), found.end(),
            [](const WorkingCopyLeftover& a, const WorkingCopyLeftover& b) { return a.file < b.file; });
  return found;
}

void PlanSetRecovered(const std::string& dataDirectory, std::string_view planName,
                      const std::string& workingCopyPath) {
  const std::lock_guard<std::mutex> lock(g_recovered_mutex);
  // A later call for the same directory and plan overwrites the earlier path.
  Recovered()[{dataDirectory, std::string(planName)}] = workingCopyPath;
}

std::string PlanTakeRecovered(const std::string& dataDirectory, std::string_view planName) {
  const std::lock_guard<std::mutex> lock(g_recovered_mutex);
  auto& recovered = Recovered();
  const auto it = recovered.find({dataDirectory, std::string(planName)});
  if (it == recovered.end()) return {};
  std::string path = it->second;
  // Erasing means each stored path is taken at most once; with none stored the result is empty.
  recovered.erase(it);
  return path;
}

DataCheckReport DataCheck(const std::string& dataDirectory) {
  DataCheckReport report;
  report.copies = FindWorkingCopies(dataDirectory);
  const std::map<std::string, std::string> index = ReadIndex(dataDirectory);

  for (const auto& [plan, file] : index) {
    if (!IsPlanFileName(file)) {
      // The third field is true when the entry's file name is not a valid plan file name, and
      // false when the name is valid but no such file exists.
      report.missing.push_back({plan, file, true});
    } else if (!platform::FileExists(DataFilePath(dataDirectory, file))) {
      report.missing.push_back({plan, file, false});
    }
  }
  for (const std::string& name : RegularFiles(dataDirectory)) {
    if (!IsPlanFileName(name)) continue;
    const bool named = std::any_of(index.begin(), index.end(),
                                   [&](const auto& entry) { return entry.second == name; });
    if (named) continue;
    const PlanFileLook look = LookAtPlanFile(DataFilePath(dataDirectory, name));
    // readable needs both an openable file and a parsed header, and empty means the file opened
    // and its header counts zero records. An unreadable orphan has an empty planName.
    report.orphans.push_back({name, look.name, look.readable && look.has_header,
                              look.readable && look.records == 0});
  }

  const std::string calendars = CatalogName(kStrCalendarCatalog);
  CheckRecords(DataFilePath(dataDirectory, calendars), calendars, &report.bad,
               [](int slot, const char* key, const std::uint8_t*, std::size_t) -> std::string {
                 CalendarRecord cal;
                 const int rc = CalReadRecord(slot, KeyText(key), &cal);
                 // A positive result means the record read. kCalErrorMalformed gets its own
                 // wording, and any other code is quoted.
                 if (rc > 0) return {};
                 if (rc == kCalErrorMalformed) return "its length and schedule count disagree";
                 return "it cannot be read (error " + std::to_string(rc) + ")";
               });
  const std::string resources = CatalogName(kStrResourceCatalog);
  CheckRecords(DataFilePath(dataDirectory, resources), resources, &report.bad,
               [](int, const char*, const std::uint8_t*, std::size_t length) -> std::string {
                 if (length == sizeof(ResourceRecord)) return {};
                 return "it holds " + std::to_string(length) + " bytes, not " +
                        std::to_string(sizeof(ResourceRecord));
               });
  const std::string plans = CatalogName(kStrPlanIndex);
  CheckRecords(DataFilePath(dataDirectory, plans), plans, &report.bad,
               [](int, const char*, const std::uint8_t*, std::size_t length) -> std::string {
                 if (length == sizeof(PlanIndexEntry)) return {};
                 return "it holds " + std::to_string(length) + " bytes, not " +
                        std::to_string(sizeof(PlanIndexEntry));
               });
  for (const auto& [plan, file] : index) {
    if (!IsPlanFileName(file)) continue;
    const std::string path = DataFilePath(dataDirectory, file);
    // Invalid names and absent files are skipped because they are already in report.missing.
    if (!platform::FileExists(path)) continue;
    const PlanFileLook look = LookAtPlanFile(path);
    if (look.has_header && look.name != plan) report.mismatched.push_back({plan, file, look.name});
    CheckRecords(path, file, &report.bad,
                 [](int, const char* key, const std::uint8_t* bytes, std::size_t length) -> std::string {
                   // In a plan file the font record is accepted as is, the header must parse, and
                   // each other record must pass EventRecordCheck.
                   if (std::memcmp(key, kPlanFontKey, 16) == 0) return {};
                   if (std::memcmp(key, kPlanHeaderKey, 16) == 0) {
                     PlanHeader header;
                     return PlanHeaderFromBytes(bytes, length, &header) ? "" : "the plan header is too short";
                   }
                   return EventRecordCheck(bytes, length) == EventRecordFault::kNone
                              ? ""
                              : "its counts do not fit its length";
                 });
  }
  return report;
}

DataRepairResult DataRepair(const std::string& dataDirectory, const DataCheckReport& report, bool relink_orphans) {
  // Callers must hold the directory lock; assert checks it only in builds without NDEBUG.
  assert(DataDirectoryLock::HeldFor(dataDirectory));
  DataRepairResult result;
  // Every listed working copy is removed, whatever its kind or whether it changed, unlike
  // DataRollBack, which keeps changed plan copies.
  for (const WorkingCopyLeftover& copy : report.copies) {
    if (platform::RemoveFile(DataFilePath(dataDirectory, copy.file))) {
      result.done.push_back("removed " + copy.file);
    } else {
      result.failed.push_back("could not remove " + copy.file);
    }
  }

  std::vector<DataCheckReport::Orphan> relink;
  // Without relinking, every orphan is removed. With it, empty orphans are removed, readable ones
  // are kept for the index, and unreadable ones are left in place.
  for (const auto& orphan : report.orphans) {
    if (!relink_orphans) {
      // Never committed: rolled back, as the next writer would.
      if (platform::RemoveFile(DataFilePath(dataDirectory, orphan.file))) {
        result.done.push_back("removed " + orphan.file + " (a plan file no index entry names)");
      } else {
        result.failed.push_back("could not remove " + orphan.file);
      }
    } else if (orphan.empty) {
      if (platform::RemoveFile(DataFilePath(dataDirectory, orphan.file))) {
        result.done.push_back("removed " + orphan.file + " (a plan file that holds no record)");
      } else {
        result.failed.push_back("could not remove " + orphan.file);
      }
    } else if (orphan.readable) {
      relink.push_back(orphan);
    } else {
      result.failed.push_back("left " + orphan.file + ": not a readable plan file");
    }
  }
  // With nothing to change in the index, it is never opened.
  if (relink.empty() && report.missing.empty()) return result;

  // The index alone is changed, on a working copy committed at the end.
  const std::string index_path = DataFilePath(dataDirectory, CatalogName(kStrPlanIndex));
  const int slot = RecFileOpen(nullptr, index_path, kRecOpenWorkingCopy);
  if (slot <= 0) {
    result.failed.push_back("cannot open the plan index (error " + std::to_string(slot) + ")");
    return result;
  }
  // Read from the committed index, then kept in step with each drop and link so FreeVariant sees
  // names given earlier in this run: two orphans both named "Plan" become "Plan" and "Plan-2".
  std::map<std::string, std::string> index = ReadIndex(dataDirectory);
  std::vector<std::string> done;
  bool ok = true;
  for (const auto& missing : report.missing) {
    // The key as stored: a crafted entry may use all 16 bytes.
    char key[16] = {};
    std::memcpy(key, missing.planName.data(), std::min<std::size_t>(missing.planName.size(), sizeof key));
    // A negative result aborts the whole index change; a result of zero or more is accepted.
    const int removed = RecDelete(slot, key);
    if (removed < 0) {
      ok = false;
      break;
    }
    index.erase(missing.planName);
    done.push_back("dropped the index entry of plan \"" + missing.planName + "\" (no file " +
                   missing.file + ")");
  }
  for (const auto& orphan : relink) {
    const std::string name = FreeVariant(orphan.planName, index);
    if (name.empty()) {
      result.failed.push_back("no free name for " + orphan.file);
      continue;
    }
    // Linked under another name, the plan's header takes that name too:
    // an entry's key and its file's header always agree.
    if (name != orphan.planName && !RenamePlanFile(DataFilePath(dataDirectory, orphan.file), name)) {
      result.failed.push_back("could not give " + orphan.file + " the name \"" + name + "\"");
      continue;
    }
    PlanIndexEntry entry;
    // Zeroing first leaves every unused byte of the fixed-size name fields zero in the stored
    // record.
    std::memset(&entry, 0, sizeof entry);
    SetText(entry.indexPlanName, name);
    SetText(entry.indexFileName, orphan.file);
    if (RecWrite(slot, &entry, sizeof entry) != static_cast<std::int32_t>(sizeof entry)) {
      ok = false;
      break;
    }
    index[name] = orphan.file;
    done.push_back("linked " + orphan.file + " to the plan index as \"" + name + "\"");
  }
  // On any failure the working copy is closed with 0 and none of this step's messages are kept.
  // Removals done earlier stay in result.done.
  if (!ok || RecFileClose(slot, 1) != 1) {
    RecFileClose(slot, 0);
    result.failed.push_back("the plan index could not be written; it is as it was");
    return result;
  }
  result.done.insert(result.done.end(), done.begin(), done.end());
  return result;
}

std::vector<std::string> DataRollBack(const std::string& dataDirectory) {
  assert(DataDirectoryLock::HeldFor(dataDirectory));
  std::vector<std::string> removed;
  for (const WorkingCopyLeftover& copy : FindWorkingCopies(dataDirectory)) {
    // Changed plan copies are kept. Every other leftover, including catalog copies and unreadable
    // ones, is removed when RemoveFile succeeds.
    if (copy.kind == LeftoverKind::kPlanCopy && copy.changed) continue;
    if (platform::RemoveFile(DataFilePath(dataDirectory, copy.file))) removed.push_back(copy.file);
  }
  bool whole = false;
  const std::map<std::string, std::string> index = ReadIndex(dataDirectory, &whole);
  // Unindexed plan files are removed only when the whole index was read, so a damaged index never
  // causes plan files to be deleted.
  if (!whole) return removed;
  for (const std::string& name : RegularFiles(dataDirectory)) {
    if (!IsPlanFileName(name)) continue;
    const bool named = std::any_of(index.begin(), index.end(),
                                   [&](const auto& entry) { return entry.second == name; });
    if (!named && platform::RemoveFile(DataFilePath(dataDirectory, name))) removed.push_back(name);
  }
  return removed;
}

}  // namespace tavlin
