#include "catalog/catalog.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <cstring>
#include <utility>
#include <vector>

#include "catalog/records.h"
#include "messages/log.h"
#include "os/files.h"
#include "recfile/rec_file.h"
#include "strings/string_table.h"
#include "timefmt/time_service.h"

namespace tavlin {

int CurrentKind = kKindPlan;
std::string CurrentName;

std::int16_t CalendarSlot = 0;
std::int16_t ResourceSlot = 0;
std::int16_t PlanIndexSlot = 0;

namespace {

// The directory whose catalogs CatalogOpen opened last.
std::string g_catalog_directory;

struct CatalogParams {
  int name_id;
  std::uint16_t blockSize, blocks, keyTableAlloc, keyLength, keyPosition, keySegments,
      recordSegments;
};

constexpr CatalogParams kCalendarCatalog{kStrCalendarCatalog, 512, 1024, 64, 16, 0, 32, 8};
constexpr CatalogParams kResourceCatalog{kStrResourceCatalog, 350, 512, 64, 16, 0, 32, 1};
constexpr CatalogParams kPlanIndex{kStrPlanIndex, 170, 1024, 96, 16, 0, 64, 1};


void LogUnableToConnect(const std::string& path) {
  LogMessage(0, "*ERROR* Unable to connect to {%s}", path);
}

// Opens a catalog on a working copy. A missing catalog is created (never
// over an existing file) and opened again, `fill` writing its default
// records; `open_new_flags` is how a just-created catalog is opened.
// Returns the slot, or 0 after logging the path.
template <class Fill>
std::int16_t OpenCatalog(const std::string& directory, const CatalogParams& p,
                         std::uint16_t open_new_flags, Fill fill) {
  std::string path = DataFilePath(directory, StringText(p.name_id).value_or(""));
  std::int16_t slot = static_cast<std::int16_t>(RecFileOpen(nullptr, path, kRecOpenWorkingCopy));
  if (slot > 0) return slot;
  // Only a missing file is created: an existing one that cannot be opened
  // is left exactly as it is.
  if (platform::FileExists(path)) {
    LogUnableToConnect(path);
    return 0;
  }
  RecFileCreate(path, p.blockSize, p.blocks, p.keyTableAlloc, p.keyLength,
                p.keyPosition, p.keySegments, p.recordSegments, 0);
  slot = static_cast<std::int16_t>(RecFileOpen(nullptr, path, open_new_flags));
  if (slot <= 0) {
    LogUnableToConnect(path);
    return 0;
  }
  fill(slot);
  // The first records are on disk at once, not only in the working copy.
  if (open_new_flags & kRecOpenWorkingCopy) {
    if (RecFileClose(slot, 1) != 1) {
      LogUnableToConnect(path);
      RecFileClose(slot, 0);
      return 0;
    }
    slot = static_cast<std::int16_t>(RecFileOpen(nullptr, path, kRecOpenWorkingCopy));
    if (slot <= 0) {
      LogUnableToConnect(path);
      return 0;
    }
  }
  return slot;
}

}  // namespace

std::vector<std::string> CatalogNames(int slot) {
  std::vector<std::string> names;
  RecForEach(slot, kRecNext, [&](const RecVisit& record) {
    const char* key = reinterpret_cast<const char*>(record.key);
    names.emplace_back(key, ::strnlen(key, sizeof(NameKey::bytes)));
    return true;
  });
  return names;
}

std::string DataFilePath(const std::string& dataDirectory, std::string_view name) {
  std::string path = dataDirectory;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

int PathOpenFile(const std::string& directory, std::string_view name, int style) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
    return -1;
  }
  if (directory.size() + 1 + name.size() >= 260) return -1;
  const std::string path = DataFilePath(directory, name);
  if (style & kOfDelete) return platform::RemoveFile(path) ? 1 : -1;
  if (style & kOfCreate) return platform::File::CreateNew(path).IsOpen() ? 1 : -1;
  return platform::FileExists(path) ? 1 : -1;
}

CatalogDeleteResult CatalogDelete(int kind, std::string_view name, const std::string& dataDirectory) {
  CatalogDeleteResult result;
  const NameKey key(name);
  const int slot = kind == kKindPlan ? PlanIndexSlot : kind == kKindCalendar ? CalendarSlot : ResourceSlot;
  PlanIndexEntry entry{};
  const bool planFile = kind == kKindPlan && RecRead(slot, key.bytes, &entry, sizeof entry, kRecEqual) > 0 &&
                        IsPlanFileName(TextOf(entry.indexFileName));
  result.deleted = RecDelete(slot, key.bytes);
  result.committed = CatalogCommit() == 1;
  if (result.committed && planFile) {
    result.planFile = PathOpenFile(dataDirectory, TextOf(entry.indexFileName), kOfDelete);
  }
  return result;
}

int CatalogOpen(const std::string& dataDirectory) {
  g_catalog_directory = dataDirectory;
  // A catalog whose last commit failed is still open on its working copy,
  // which holds changes not yet in the catalog file: keep using it.
  auto attach = [&](std::int16_t* slot, const CatalogParams& p, std::uint16_t open_new_flags,
                    auto fill) {
    if (*slot <= 0) *slot = OpenCatalog(dataDirectory, p, open_new_flags, fill);
    return *slot > 0;
  };

  LogSettings log{};
  LogGetSettings(&log);
  std::string log_path = DataFilePath(dataDirectory, StringText(kStrLogFile).value_or(""));
  std::memset(log.path, 0, sizeof log.path);
  std::strncpy(log.path, log_path.c_str(), sizeof log.path - 1);
  LogSetSettings(&log);

  if (!attach(&CalendarSlot, kCalendarCatalog, kRecOpenWorkingCopy, [](std::int16_t slot) {
        CalendarRecord open;
        CalMakeOpen(&open);
        RecWrite(slot, &open, static_cast<std::uint16_t>(CalRecordLength(open)));
      })) {
    return 0;
  }
  if (!attach(&ResourceSlot, kResourceCatalog, kRecOpenWorkingCopy, [](std::int16_t slot) {
        ResourceRecord time_only;
        RscMakeTimeOnly(&time_only);
        RecWrite(slot, &time_only, sizeof time_only);
      })) {
    return 0;
  }
  // A plan index that has just been created is opened directly.
  return attach(&PlanIndexSlot, kPlanIndex, 0, [](std::int16_t) {}) ? 1 : 0;
}

int CatalogCommit() {
  if (CalendarSlot <= 0 && ResourceSlot <= 0 && PlanIndexSlot <= 0) return 0;
  const std::string directory = g_catalog_directory;
  const int committed = CatalogClose();
  const int opened = CatalogOpen(directory);
  return committed == 1 && opened == 1 ? 1 : 0;
}

int CatalogClose() {
  int ok = 1;
  for (std::int16_t* slot : {&CalendarSlot, &ResourceSlot, &PlanIndexSlot}) {
    if (*slot <= 0) continue;
    int result = RecFileClose(*slot, 1);
    if (result == -1) {
      // The catalog file is as it was and the changes are still in the
      // working copy: keep the slot open rather than lose them.
      LogMessage(0, "*ERROR* Unable to save catalog slot %d", *slot);
      ok = 0;
      continue;
    }
    *slot = 0;
  }
  return ok;
}

namespace {
std::string g_last_full;
}  // namespace

const std::string& CatalogLastFullText() { return g_last_full; }

std::int32_t CatalogWrite(int slot, const void* record, std::uint16_t length) {
  // Every catalog keys its records by their first 16 bytes.
  if (record == nullptr || length < 16) return RecWrite(slot, record, length);
  char key[16];
  std::memcpy(key, record, sizeof key);
  std::vector<std::uint8_t> before(65535);
  const std::int32_t had = RecRead(slot, key, before.data(), static_cast<std::uint16_t>(before.size()), kRecEqual);
  const std::int32_t written = RecWrite(slot, record, length);
  if (written == length) return written;
  // A record stored cut off ran out of room; one not stored at all did so
  // when no free block is left (otherwise the file could not be written).
  const bool full = written == kRecErrorTableFull ||
                    (written >= 0 && (written > 0 || RecFileInfo(slot, kRecInfoFreeBlocks, 0) == 0));
  if (!full) return written;
  if (written >= 0) {
    if (had > 0) {
      RecWrite(slot, before.data(), static_cast<std::uint16_t>(had));
    } else {
      RecDelete(slot, key);
    }
  }
  g_last_full = CatalogFullText(slot);
  return kCatalogFull;
}

std::string CatalogFullText(int slot) {
  const char* catalog = "catalog";
  const char* things = "records";
  const char* thing = "record";
  if (slot != 0 && slot == CalendarSlot) {
    catalog = "calendar catalog", things = "calendars", thing = "calendar";
  } else if (slot != 0 && slot == ResourceSlot) {
    catalog = "resource catalog", things = "resources", thing = "resource";
  } else if (slot != 0 && slot == PlanIndexSlot) {
    catalog = "plan index", things = "plans", thing = "plan";
  }
  const std::int32_t count = RecFileInfo(slot, kRecInfoRecordCount, 0);
  return std::string("The ") + catalog + " is full: it holds " + std::to_string(count) + " " + things +
         ", and nothing more fits in it. Nothing was saved; delete a " + thing + " to make room.";
}

void CatalogDiscard() {
  for (std::int16_t* slot : {&CalendarSlot, &ResourceSlot, &PlanIndexSlot}) {
    if (*slot > 0) RecFileClose(*slot, 0);
    *slot = 0;
  }
}

namespace {

// The directories whose lock this process holds, as their lock files'
// paths made canonical.
std::multiset<std::string>& HeldLocks() {
  static std::multiset<std::string> held;
  return held;
}

std::string LockKey(const std::string& dataDirectory) {
  std::error_code ec;
  const std::filesystem::path path =
      std::filesystem::weakly_canonical(DataFilePath(dataDirectory, kDataDirectoryLockFile), ec);
  return ec ? DataFilePath(dataDirectory, kDataDirectoryLockFile) : path.string();
}

}  // namespace

int DataDirectoryLock::Take(const std::string& dataDirectory, int waitMs) {
  Release();
  platform::File f = platform::File::OpenOrCreateRegular(DataFilePath(dataDirectory, kDataDirectoryLockFile));
  if (!f.IsOpen()) return -1;
  if (!f.LockExclusive(waitMs)) return 0;
  file_ = std::move(f);
  directory_ = LockKey(dataDirectory);
  HeldLocks().insert(directory_);
  return 1;
}

void DataDirectoryLock::Release() {
  if (!file_.IsOpen()) return;
  file_.Close();
  const auto it = HeldLocks().find(directory_);
  if (it != HeldLocks().end()) HeldLocks().erase(it);
  directory_.clear();
}

bool DataDirectoryLock::HeldFor(const std::string& dataDirectory) {
  return HeldLocks().count(LockKey(dataDirectory)) > 0;
}

bool IsPlanFileName(std::string_view name) {
  constexpr std::string_view kForm = "ZT999999.999";  // 9: a digit; anything else: itself
  if (name.size() != kForm.size()) return false;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const char c = name[i];
    if (kForm[i] == '9' ? (c < '0' || c > '9') : c != kForm[i]) return false;
  }
  return true;
}

int PlanFileName(const std::string& directory, std::string_view prefix, int start,
                 std::string* out) {
  if (start < 1) return 0;
  DateParts today{};
  TimeService(kTimeToParts, 0, nullptr, nullptr, &today, nullptr);
  char date[16];
  std::snprintf(date, sizeof date, "%.2d%.2d%.2d.", today.year % 100, (today.mon + 1) % 100,
                today.mday % 100);
  std::string stem(prefix.substr(0, 2));
  stem.insert(0, 2 - stem.size(), ' ');  // "%2s"
  stem += date;
  for (int n = start; n <= 999; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%.3d", n);
    std::string name = stem + number;
    if (!platform::FileExists(DataFilePath(directory, name))) {
      if (out) *out = name;
      return n;
    }
  }
  return 0;
}

}  // namespace tavlin
