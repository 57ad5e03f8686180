/*
 * Opens or creates a plan's record file and loads its records into the keyed and list tables held
 * in a PlanState. PlanOpen sets the slot, the file name and the header. PlanLoad then rebuilds
 * every table from that slot in a fixed order: it reads the events (entering their resources,
 * calendars and placeholder predecessors as it goes), loads calendar schedules, places events on
 * lines and times them. EventNames stands in for the events table's lookup while that table defers
 * linking its tree. Every record that cannot be read is collected once in unreadRecords for
 * PlanUnreadLines.
 */
#include "plan/plan_load.h"

#include <algorithm>
#include <cassert>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar_store.h"
#include "catalog/catalog.h"
#include "containers/keyed_table.h"
#include "containers/list_table.h"
#include "messages/log.h"
#include "os/files.h"
#include "plan/data_check.h"
#include "plan/plan_geometry.h"
#include "plan/plan_timing.h"
#include "strings/string_table.h"
#include "timefmt/text.h"

namespace tavlin {
namespace {

// Room beyond the file's event count, so a loaded plan can take a few more events before its table
// has to grow.
constexpr int kEventsExtra = 8;
constexpr int kCalendarsCapacity = 16;
constexpr int kResourcesCapacity = 16;
constexpr int kLineLists = 256;
constexpr int kLinesCapacity = 16;
// Schedule lists made at load; EnsureScheduleLists also adds this many spare lists when it
// rebuilds the table.
constexpr int kScheduleListsAtStart = 16;
constexpr int kSchedulesCapacity = 64;
// Caps table capacity; entry numbers are kept as std::uint16_t throughout this file.
constexpr int kMaxTableEntries = 65534;

// True when all n bytes are zero; an all-zero name field counts as no name.
bool AllZero(const char* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes[i] != '\0') return false;
  }
  return true;
}

// A file name taken from the plan index: a plan file name, zero-terminated
// in its field; empty when it is not one.
std::string IndexFileName(const char (&field)[13]) {
  const std::string_view name = TextOf(field);
  return IsPlanFileName(name) ? std::string(name) : std::string();
}

// Reads up to 16 bytes and stops at the first zero, so a name filling its whole field still gives
// 16 characters.
std::string NameText(const char* field) {
  std::size_t n = 0;
  while (n < 16 && field[n] != '\0') ++n;
  return std::string(field, n);
}

// Skips a record equal to one already noted, so a calendar or resource named by many events is
// reported once.
void NoteUnread(PlanState* state, PlanUnreadRecord::Kind kind, std::string name, std::string why) {
  PlanUnreadRecord record{kind, std::move(name), std::move(why)};
  auto& list = state->unreadRecords;
  if (std::find(list.begin(), list.end(), record) == list.end()) list.push_back(std::move(record));
}

TimeValue TodayAtMidnight() {
  DateParts today = TimeToParts(TimeNow());
  // Zeroing the time of day leaves the date, so the plan start falls at 00:00 of the current day.
  today.hour = today.min = today.sec = 0;
  TimeValue value = 0;
  TimeFromParts(&today, &value);
  return value;
}

// Loads the schedules of calendar entry `entry` into list `entry`, unless
// that list holds some already. 1 when the list holds the calendar's
// schedules afterwards.
int LoadOneCalendar(PlanState* state, int entry) {
  // Entry 0 means "not entered", and an entry above scheduleLists has no list of its own in the
  // current table.
  if (entry <= 0 || entry > state->scheduleLists) return 0;
  // A list that already holds schedules is kept, which makes repeated loads of the same calendar
  // cost nothing.
  if (ListTable(kListFirst, state->schedulesTable, entry) > 0) return 1;
  const std::string name = PlanCalendarName(*state, entry);
  if (name.empty()) return 0;
  CalendarRecord cal;
  const int read = CalReadRecord(PlanCalendarSlot(*state), name, &cal);
  if (read <= 0) {
    // Its events are timed without its schedules: the user must know.
    const bool there = read == 0 && RecFindKey(PlanCalendarSlot(*state), NameKey(name), kRecEqual, nullptr) == 1;
    NoteUnread(state, PlanUnreadRecord::kCalendar, name,
               there       ? "cannot be read (it is stored empty)"
               : read == 0 ? "is not in the calendar catalog"
               : read == kCalErrorMalformed ? "cannot be read (its length and schedule count disagree)"
                                            : "cannot be read (error " + std::to_string(read) + ")");
    return 0;
  }
  // Cached day results come from the old schedule lists and would be out of date once this
  // calendar's schedules are inserted.
  state->dayCache.Clear();
  // Each schedule goes in front of the one before it, so the list runs in
  // reverse record order: the precedence order of schedule selection.
  const int count = CalScheduleCount(cal);
  for (int k = 0; k < count; ++k) {
    ListTable(kListInsert, state->schedulesTable, entry, &cal.schedules[k]);
  }
  return 1;
}

int LoadAllCalendars(PlanState* state) {
  int loaded = 0;
  // Starts from an all-zero key, and each kKeyedNext read moves this key on to the next calendar
  // until the read returns no entry.
  char key[16] = {};
  for (;;) {
    const TableResult entry =
        KeyedTable(kKeyedRead, state->calendarsTable, 0, 0, kKeyedNext, key);
    if (entry <= 0) break;
    loaded += LoadOneCalendar(state, static_cast<int>(entry));
  }
  return loaded;
}

// Makes the schedule lists as many as the calendars table has entries. The
// lists of a list table are fixed at its creation, so a plan that enters
// more calendars than there are lists gets a new table, and every calendar
// loaded in the old one is loaded again.
// REQUIRES: the schedules table is not locked.
bool EnsureScheduleLists(PlanState* state) {
  assert(!ListTableLocked(state->schedulesTable));
  // Example: 20 calendar entries against 16 lists gives a new table of 36 lists; with 16 or fewer
  // entries the old table is kept.
  const int capacity = PlanTableCapacity(state->calendarsTable);
  if (capacity <= state->scheduleLists) return true;
  bool any_loaded = false;
  {
    // The lock is released before the old table is destroyed below.
    ListTableLock lock(state->schedulesTable);
    // This only checks whether any list is loaded, so the scan stops at the first list holding a
    // schedule.
    for (int list = 1; list <= state->scheduleLists && !any_loaded; ++list) {
      any_loaded = ListTable(kListFirst, state->schedulesTable, list) > 0;
    }
  }
  // The extra lists leave room for more calendars before the table has to be rebuilt again; the
  // count is capped at 65535.
  const int lists = std::min(capacity + kScheduleListsAtStart, 65535);
  const TableResult table = ListTable(kListCreate, 0, lists, kSchedulesCapacity,
                                      static_cast<int>(sizeof(ScheduleEntry)));
  // When creation fails, the old table and its loaded schedules stay in place.
  if (table <= 0) return false;
  // The new table starts empty, so when schedules had been loaded before, every calendar is loaded
  // again below.
  ListTable(kListDestroy, state->schedulesTable, 0);
  state->dayCache.Clear();
  state->schedulesTable = static_cast<int>(table);
  state->scheduleLists = lists;
  if (any_loaded) {
    ListTableLock lock(state->schedulesTable);
    LoadAllCalendars(state);
  }
  return true;
}

// The events of a load by name, while the events table defers linking its
// tree (a plan's records come in key order, which would otherwise rebuild
// the tree every few inserts). An open-addressing table sized to the plan:
// the names in the order added, and a power-of-two array of their places
// (1 + index, 0 empty) at most half full.
class EventNames {
 public:
  // Slots double from 16 until they reach twice the expected count. Example: 20 expected gives 16,
  // 32, then 64 slots.
  explicit EventNames(std::size_t expected) {
    std::size_t slots = 16;
    while (slots < 2 * expected) slots *= 2;
    items_.reserve(expected);
    slots_.assign(slots, 0);
  }

  // Linear probing from the hash position; the table is never more than half full, so an empty
  // slot always ends a failed search.
  int Find(const char name[16]) const {
    const Key key = KeyOf(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      const std::uint32_t at = slots_[i];
      if (at == 0) return 0;
      // A slot holds 1 + the item index, which keeps 0 free to mean empty.
      if (items_[at - 1].key == key) return items_[at - 1].entry;
    }
  }

  // The entry of resource or calendar `name`, entered when absent: the
  // events of a plan mostly name the same few, so the last of each is kept.
  int Resource(PlanState* state, const char name[16]) {
    return Recall(&resource_, name, [&] { return PlanEnterResource(state, name); });
  }
  int Calendar(PlanState* state, const char name[16]) {
    return Recall(&calendar_, name, [&] { return PlanEnterCalendar(state, name, false); });
  }

  // Adds `name` unless it is there already.
  void Add(const char name[16], int entry) {
    // Grows before the insert that would pass half full. Example: with 16 slots, the 8th name fits
    // (16 is not above 16), but the 9th doubles the table to 32 first.
    if (2 * (items_.size() + 1) > slots_.size()) Grow();
    const Key key = KeyOf(name);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Hash(key) & mask;
    // A key that is already present ends the probe without change, so a later Add never replaces
    // an earlier entry.
    for (; slots_[i] != 0; i = (i + 1) & mask) {
      if (items_[slots_[i] - 1].key == key) return;
    }
    items_.push_back({key, entry});
    slots_[i] = static_cast<std::uint32_t>(items_.size());
  }

 private:
  struct Key {
    std::uint64_t low, high;
    bool operator==(const Key&) const = default;
  };
  struct Item {
    Key key;
    int entry;
  };
  // The whole 16-byte name field is the key, trailing zeros included, so names compare byte for
  // byte.
  static Key KeyOf(const char name[16]) {
    Key key;
    std::memcpy(&key.low, name, 8);
    std::memcpy(&key.high, name + 8, 8);
    return key;
  }
  // Mixes both halves of the key into one value; only its low bits pick the start slot.
  static std::size_t Hash(const Key& key) {
    std::uint64_t h = (key.low ^ (key.high * 0x9E3779B97F4A7C15ull)) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
  // Reinserts every item into the doubled slot array by index; the items themselves do not move.
  void Grow() {
    slots_.assign(slots_.size() * 2, 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t n = 0; n < items_.size(); ++n) {
      std::size_t i = Hash(items_[n].key) & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = static_cast<std::uint32_t>(n + 1);
    }
  }

  struct Recent {
    char name[16] = {};
    int entry = 0;
  };
  template <typename Enter>
  static int Recall(Recent* recent, const char name[16], Enter enter) {
    // The cache is used only for a positive entry, so a name whose enter returned 0 is tried again
    // the next time it appears.
    if (recent->entry > 0 && std::memcmp(recent->name, name, sizeof recent->name) == 0) return recent->entry;
    const int entry = enter();
    std::memcpy(recent->name, name, sizeof recent->name);
    recent->entry = entry;
    return entry;
  }

  std::vector<Item> items_;
  std::vector<std::uint32_t> slots_;
  Recent resource_, calendar_;
};

int FindEvent(const PlanState& state, const EventNames* names, const char name[16]) {
  // Without an EventNames (the tree is linked), the lookup goes to the events table itself.
  return names != nullptr ? names->Find(name) : PlanFindEntry(state, name);
}

int InsertEvent(PlanState* state, EventNames* names, const EventEntry& entry) {
  const TableResult n = KeyedTable(kKeyedInsert, state->eventsTable, 0, 0, 0, &entry);
  if (n <= 0) return 0;
  // The name is recorded only after the table has accepted the entry, so Find never returns a
  // number the table refused.
  if (names != nullptr) names->Add(entry.name, static_cast<int>(n));
  return static_cast<int>(n);
}

int EnterEvent(PlanState* state, const std::uint8_t* record, std::size_t length,
               EventNames* names);

}  // namespace

bool PlanIsUntitled(std::string_view name) { return EqualIgnoringCase(name, "UNTITLED"); }

int PlanOpen(PlanState* state, const std::string& dataDirectory, std::string_view planName,
             std::uint16_t openFlags) {
  assert(state->slot == 0);
  state->dataDirectory = dataDirectory;
  SetText(state->planName, planName);
  const bool untitled = PlanIsUntitled(planName);
  std::string file_name;
  if (untitled) {
    // A read-only open could not write the new file's header, so an untitled plan refuses it at
    // once.
    if (openFlags & kRecOpenReadOnly) return kPlanErrorCreate;
    // The string table's prefix is used when it has one; otherwise the literal fallback is used.
    const std::string_view prefix = StringText(kStrFilePrefix).value_or("ZT");
    // When every name of the day is taken there is no file for the plan; an
    // existing plan's file is never taken over.
    if (PlanFileName(dataDirectory, prefix, 1, &file_name) <= 0) return kPlanErrorNoFileName;
    const int created = RecFileCreate(DataFilePath(dataDirectory, file_name), kPlanFileBlockSize,
                                      kPlanFileBlocks, kPlanFileKeyTable, kPlanFileKeyLength,
                                      kPlanFileKeyPosition, kPlanFileKeySegments,
                                      kPlanFileRecordSegments, 0);
    if (created != 1) return kPlanErrorCreate;
  } else {
    const NameKey key(planName);
    PlanIndexEntry entry;
    std::memset(&entry, 0, sizeof entry);
    const std::int32_t read =
        RecRead(PlanIndexSlotOf(*state), key, &entry, sizeof entry, kRecEqual);
    if (read <= 0) return kPlanErrorNotInIndex;
    file_name = IndexFileName(entry.indexFileName);
    if (file_name.empty()) return kPlanErrorBadIndexEntry;
  }
  const std::string path = DataFilePath(dataDirectory, file_name);
  // Every failure after this point goes through here: it closes any slot that was opened and
  // removes the file only when this call created it.
  auto fail = [&](int slot, int code) {
    if (slot > 0) RecFileClose(slot, 0);
    if (untitled) platform::RemoveFile(path);
    return code;
  };

  // A working copy left by an earlier run, whose recovery the user chose,
  // becomes this open's working copy: its changes are unsaved edits.
  std::string recovered;
  if ((openFlags & kRecOpenWorkingCopy) && !(openFlags & kRecOpenReadOnly)) {
    // Only a working-copy open that is writable takes over a recovered copy; an untitled plan
    // looks it up under the reserved name.
    recovered = PlanTakeRecovered(dataDirectory, untitled ? std::string_view("UNTITLED") : planName);
  }
  const int slot = recovered.empty() ? RecFileOpen(state->fileOwner, path, openFlags)
                                     : RecFileOpenWorkingCopy(path, recovered);
  if (slot <= 0) return fail(0, kPlanErrorOpen);

  PlanHeader header;
  // Only a newly created file with no recovered copy gets a fresh header; a recovered untitled
  // copy already holds one.
  if (untitled && recovered.empty()) {
    PlanMakeNewHeader(&header, planName);
    const std::uint16_t length = PlanHeaderLength(header);
    if (RecWrite(slot, &header, length) != length) return fail(slot, kPlanErrorWrite);
  } else {
    // The find gives the header's stored length, so the buffer is sized to that record before
    // reading it.
    const std::int32_t length = RecFind(slot, kPlanHeaderKey, kRecEqual, nullptr);
    if (length <= 0) return fail(slot, kPlanErrorNoHeader);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    const std::int32_t read =
        RecRead(slot, kPlanHeaderKey, bytes.data(), static_cast<std::uint16_t>(length), kRecEqual);
    if (read != length || !PlanHeaderFromBytes(bytes.data(), bytes.size(), &header)) {
      return fail(slot, kPlanErrorNoHeader);
    }
    // A damaged or hand-made file may hold a scale the scale dialog would
    // refuse (a zero column width divides by zero): bring it into range.
    if (PlanClampScale(&header) != 0) {
      LogMessage(0, "*ERROR* Plan {%s}: scale values out of range were set within range",
                 std::string(TextOf(header.planName)));
    }
  }
  // State fields are set only after every step has succeeded, so a failed open leaves the state
  // with no plan open.
  std::memcpy(&state->header, &header, sizeof header);
  state->slot = slot;
  state->fileName = file_name;
  state->newPlan = untitled;
  // A recovered copy carries changes that were never saved, so the plan starts out marked
  // modified.
  state->modified = !recovered.empty();
  return 1;
}

std::int32_t PlanWriteHeader(PlanState* state) {
  return RecWrite(state->slot, &state->header, PlanHeaderLength(state->header));
}

int PlanCountEvents(int slot) {
  const std::int32_t records = RecFileInfo(slot, kRecInfoRecordCount, 0);
  if (records < 0) return records;
  int count = records;
  // The header and font records share the file with events; each one found is taken off the count.
  // Example: 12 records with both present gives 10.
  for (const char* key : {kPlanHeaderKey, kPlanFontKey}) {
    if (RecFind(slot, key, kRecEqual, nullptr) > 0) --count;
  }
  // Clamped so that a file with fewer records than expected never reports a negative count.
  return std::max(count, 0);
}

int PlanLoad(PlanState* state, bool reset, PlanOwner* owner) {
  PlanOwner plain;
  if (owner == nullptr) owner = &plain;

  // Old tables are destroyed first, since every load rebuilds them all from the file.
  PlanDestroyTables(state);
  state->unreadRecords.clear();
  RecFileHold hold(state->slot);  // every record through one handle
  // A negative count (the slot could not be asked) is treated as 0 events, which leaves the table
  // with kEventsExtra entries.
  const int events = std::max(PlanCountEvents(state->slot), 0);
  const int capacity = std::min(events + kEventsExtra, kMaxTableEntries);
  state->eventsTable = static_cast<int>(KeyedTable(
      kKeyedCreate, static_cast<int>(sizeof(EventEntry)), capacity, 0, kPlanFileKeyLength));
  state->calendarsTable =
      static_cast<int>(KeyedTable(kKeyedCreate, 16, kCalendarsCapacity, 0, kPlanFileKeyLength));
  state->resourcesTable = static_cast<int>(KeyedTable(
      kKeyedCreate, static_cast<int>(sizeof(PlanResourceEntry)), kResourcesCapacity, 0,
      kPlanFileKeyLength));
  // Every event goes on a line: room for all of them from the start, so
  // that placing them does not grow the table eight records at a time.
  state->linesTable = static_cast<int>(
      ListTable(kListCreate, 0, kLineLists, std::max(kLinesCapacity, capacity), 2));
  state->schedulesTable = static_cast<int>(ListTable(
      kListCreate, 0, kScheduleListsAtStart, kSchedulesCapacity, sizeof(ScheduleEntry)));
  state->scheduleLists = kScheduleListsAtStart;
  for (int* table : {&state->eventsTable, &state->calendarsTable, &state->resourcesTable,
                     &state->linesTable, &state->schedulesTable}) {
    // Any failed create is brought to 0, so the check below and PlanDestroyTables see only 0 or a
    // valid table.
    if (*table <= 0) *table = 0;
  }
  if (state->eventsTable == 0 || state->calendarsTable == 0 || state->resourcesTable == 0 ||
      state->linesTable == 0 || state->schedulesTable == 0) {
    PlanDestroyTables(state);
    return kPlanErrorNoTables;
  }
  owner->PlanLoadBegin(*state);
  // Fonts are made before any event is read.
  owner->PlanLoadFonts(*state);

  // The header record re-enters the defaults while the events are read; clearing them first leaves
  // 0 when the file names none.
  state->defaultResourceEntry = 0;
  state->defaultCalendarEntry = 0;
  PlanReadEvents(state);

  if (PlanSelection* selection = owner->PlanLoadSelection()) {
    // Entry numbers from the old tables are stale after the rebuild, so both the selection and the
    // previous selection are looked up again by name.
    selection->entry = static_cast<std::uint16_t>(PlanFindEntry(*state, selection->name));
    if (selection->entry != 0) {
      EventEntry entry;
      if (PlanReadEntry(*state, selection->entry, &entry)) {
        entry.selectedMark = 1;
        PlanWriteEntry(*state, selection->entry, entry);
      }
    }
    selection->previousEntry = static_cast<std::uint16_t>(PlanFindEntry(*state, selection->previousName));
  }

  // Calendars are entered without schedules while events are read; here the schedules of every
  // entered calendar are loaded together.
  PlanLoadSchedules(state, nullptr);

  // Timing sets plan start and end, so both start from 0 on every load.
  state->planStart = state->planEnd = 0;
  PlanBuildLines(state);
  const int entries = PlanTableCapacity(state->eventsTable);
  // One list holding every existing entry number, which is the work list for PlanTimeAll.
  const TableResult pending = ListTable(kListCreate, 0, 1, entries, 2);
  if (pending > 0) {
    state->pendingTable = static_cast<int>(pending);
    int received = 0;
    {
      ListTableLock lock(state->pendingTable);
      for (int n = 1; n <= entries; ++n) {
        // Entry numbers with no entry are skipped; the loop runs up to the table's capacity, not
        // its count.
        if (KeyedTable(kKeyedRead, state->eventsTable, n, kKeyedLookUpOnly) <= 0) continue;
        const std::uint16_t number = static_cast<std::uint16_t>(n);
        if (ListTable(kListAppend, state->pendingTable, 1, &number) > 0) ++received;
      }
    }
    if (received > 0) {
      PlanTimeAll(state);
    } else {
      // With nothing to time, the pending table is removed and PlanTimeAll is not called.
      ListTable(kListDestroy, state->pendingTable, 0);
      state->pendingTable = 0;
    }
  }

  const TimeValue today = TodayAtMidnight();
  if (state->newPlan) {
    // For a new plan, a start later than today is moved back to today; a named plan keeps any
    // start it has and only replaces 0.
    if (state->planStart == 0 || state->planStart > today) state->planStart = today;
  } else if (state->planStart == 0) {
    state->planStart = today;
  }

  if (reset) owner->PlanResetView(*state);
  owner->PlanScrollRange(*state);
  owner->PlanLoadEnd(*state);
  return 1;
}

std::vector<std::string> PlanUnreadLines(const PlanState& state) {
  std::vector<std::string> lines;
  for (const PlanUnreadRecord& r : state.unreadRecords) {
    // Any kind other than calendar or resource is printed as "event".
    const char* kind = r.kind == PlanUnreadRecord::kCalendar   ? "calendar"
                       : r.kind == PlanUnreadRecord::kResource ? "resource"
                                                               : "event";
    lines.push_back(std::string(kind) + " \"" + EscapeControls(r.name) + "\" " + r.why);
  }
  return lines;
}

int PlanReadEvents(PlanState* state) {
  state->skippedRecords = 0;
  // The map is sized to the events table's capacity, so a full load never has to grow it.
  EventNames names(static_cast<std::size_t>(std::max(PlanTableCapacity(state->eventsTable), 0)));
  // The name map is used only when the table agreed to defer; otherwise events are looked up in
  // the table's own tree.
  const bool deferred = KeyedTableDefer(state->eventsTable, true) == 0;
  // In entry order: the events table takes its entries in the same order,
  // which is the order of the events on a line.
  RecForEach(state->slot, kRecByEntry, [&](const RecVisit& v) {
    char found[16] = {};
    // The key is copied into a zeroed field so NameText can name the record even when its bytes
    // cannot be used.
    std::memcpy(found, v.key, sizeof found);
    if (v.stored == 0) {  // left by a write that failed: nothing to enter
      ++state->skippedRecords;
      NoteUnread(state, PlanUnreadRecord::kEvent, NameText(found), "is stored empty");
      return true;
    }
    // A short read, or a record shorter than its key, is skipped before any of its bytes are
    // parsed.
    if (v.read != v.stored || v.stored < kPlanFileKeyLength) {
      ++state->skippedRecords;
      NoteUnread(state, PlanUnreadRecord::kEvent, NameText(found),
                 v.read < 0 ? "cannot be read (error " + std::to_string(v.read) + ")"
                            : "cannot be read (its blocks hold less than its length)");
      return true;
    }
    const std::size_t length = v.stored;
    // The font record is not an event and was dealt with by the owner's PlanLoadFonts.
    if (std::memcmp(v.bytes, kPlanFontKey, sizeof kPlanFontKey) == 0) return true;
    if (std::memcmp(v.bytes, kPlanHeaderKey, sizeof kPlanHeaderKey) == 0) {
      PlanHeader header;
      if (PlanHeaderFromBytes(v.bytes, length, &header)) {
        // Defaults are entered without schedules, because PlanLoad loads every calendar's
        // schedules after this walk.
        PlanLoadDefaults(state, header.defaultResource, header.defaultCalendar, false);
      }
      return true;
    }
    // Both 0 (malformed) and -1 (the table refused the entry) count as skipped, with the same
    // reason given.
    if (EnterEvent(state, v.bytes, length, deferred ? &names : nullptr) <= 0) {
      ++state->skippedRecords;
      NoteUnread(state, PlanUnreadRecord::kEvent, NameText(found),
                 "cannot be read (its counts do not fit its length)");
    }
    // Every path returns true, the same value whether the record was entered or skipped.
    return true;
  });
  // Deferral is turned off only if it was turned on, after every event has been inserted.
  if (deferred) KeyedTableDefer(state->eventsTable, false);
  return 1;
}

int PlanLoadDefaults(PlanState* state, const char resourceName[16], const char calendarName[16],
                     bool withSchedules) {
  // An empty name leaves the current default entry unchanged. The calendar is entered before the
  // resource.
  if (!AllZero(calendarName, 16)) {
    state->defaultCalendarEntry =
        static_cast<std::uint16_t>(PlanEnterCalendar(state, calendarName, withSchedules));
  }
  if (!AllZero(resourceName, 16)) {
    state->defaultResourceEntry = static_cast<std::uint16_t>(PlanEnterResource(state, resourceName));
  }
  return 1;
}

int PlanLoadSchedules(PlanState* state, const char* calendarName) {
  if (state->schedulesTable <= 0 || state->calendarsTable <= 0) return 0;
  // This must run before the lock below, since rebuilding the table requires it unlocked.
  if (!EnsureScheduleLists(state)) return 0;
  ListTableLock lock(state->schedulesTable);
  if (calendarName != nullptr) {
    // An unknown calendar gives entry 0, which LoadOneCalendar rejects, returning 0.
    return LoadOneCalendar(state, PlanFindCalendar(*state, calendarName));
  }
  return LoadAllCalendars(state);
}

int PlanBuildLines(PlanState* state) {
  if (state->linesTable <= 0) return 0;
  ListTableLock lock(state->linesTable);
  const int entries = PlanTableCapacity(state->eventsTable);
  int placed = 0;
  EventEntry entry;
  for (int n = 1; n <= entries; ++n) {
    // Entry numbers with no entry are skipped.
    if (!PlanReadEntry(*state, n, &entry)) continue;
    const int line = entry.line;
    // Events with a line outside 1 to kPlanMaxLine are left off every line.
    if (line < 1 || line > kPlanMaxLine) continue;
    const std::uint16_t number = static_cast<std::uint16_t>(n);
    if (ListTable(kListAppend, state->linesTable, line, &number) > 0) ++placed;
  }
  return placed;
}

int PlanNewEventName(PlanState* state, char out[16]) {
  // Counting starts past the number of events, where a free name is likely. Example: 41 events
  // tries 0042 first.
  int n = std::max(PlanCountEvents(state->slot), 0) + 1;
  int wraps = 0;
  char name[16] = {};
  for (;;) {
    if (n > 9999) {
      // The second time 9999 is passed, name still holds "9999", so that is the name given.
      if (wraps == 1 && name[0] != '\0') break;  // the last name tried
      ++wraps;
      n = 0;
    }
    std::memset(name, 0, sizeof name);
    std::snprintf(name, sizeof name, "%.4d", n);
    // Stops at the first name with no entry.
    if (PlanFindEntry(*state, name) == 0) break;
    ++n;
  }
  std::memcpy(out, name, sizeof name);
  return 1;
}

int PlanEnterResource(PlanState* state, const char name[16]) {
  // An empty name enters nothing and gives entry 0.
  if (AllZero(name, 16)) return 0;
  const int found = PlanFindResource(*state, name);
  if (found > 0) return found;
  PlanResourceEntry entry;
  std::memset(&entry, 0, sizeof entry);
  std::memcpy(entry.name, name, sizeof entry.name);
  ResourceRecord rsc;
  std::memset(&rsc, 0, sizeof rsc);
  // A resource missing from the catalog charges nothing; one that cannot
  // be read charges nothing too, and the user is told.
  // A record stored empty, cut short or longer than a resource, or whose
  // blocks cannot be read, is as damaged as one that fails to read.
  const int slot = PlanResourceSlot(*state);
  std::uint16_t stored = 0;
  const int there = RecFindKey(slot, name, kRecEqual, nullptr, &stored);
  // When the key lookup did not find exactly one record, its result stands in for the read, so a
  // negative lookup is reported as a read error.
  const std::int32_t read = there == 1 ? RecRead(slot, name, &rsc, sizeof rsc, kRecEqual) : there;
  // Rates are taken only from a record whose stored length and read length both equal the resource
  // record's size.
  if (there == 1 && stored == sizeof rsc && read == static_cast<std::int32_t>(sizeof rsc)) {
    entry.costRate = rsc.costAmount;
    entry.costPeriod = rsc.costMinutes;
    entry.incomeRate = rsc.incomeAmount;
    entry.incomePeriod = rsc.incomeMinutes;
  } else if (there != 0) {
    NoteUnread(state, PlanUnreadRecord::kResource, NameText(name),
               read < 0                 ? "cannot be read (error " + std::to_string(read) + ")"
               : stored == 0            ? std::string("cannot be read (it is stored empty)")
               : stored != sizeof rsc   ? "cannot be read (it holds " + std::to_string(stored) + " bytes, not " +
                                            std::to_string(sizeof rsc) + ")"
                                        : std::string("cannot be read (its blocks hold less than its length)"));
  }
  // The resource is entered even when its record failed, so events still refer to it, with zero
  // rates.
  const TableResult n = KeyedTable(kKeyedInsert, state->resourcesTable, 0, 0, 0, &entry);
  return n > 0 ? static_cast<int>(n) : 0;
}

int PlanEnterCalendar(PlanState* state, const char name[16], bool withSchedules) {
  if (AllZero(name, 16)) return 0;
  int entry = PlanFindCalendar(*state, name);
  if (entry == 0) {
    // The 16-byte name is the whole calendar entry.
    const TableResult n = KeyedTable(kKeyedInsert, state->calendarsTable, 0, 0, 0, name);
    entry = n > 0 ? static_cast<int>(n) : 0;
  }
  // Without withSchedules, the schedules wait for PlanLoadSchedules.
  if (entry > 0 && withSchedules) PlanLoadSchedules(state, name);
  return entry;
}

int PlanEnterEvent(PlanState* state, const std::uint8_t* record, std::size_t length) {
  return EnterEvent(state, record, length, nullptr);
}

namespace {

// Enters one event record; with `names`, events are found and recorded
// there instead of in the events table's tree.
int EnterEvent(PlanState* state, const std::uint8_t* record, std::size_t length,
               EventNames* names) {
  // EventRecordCheck has confirmed the counts fit the length, so the reads below stay inside the
  // record.
  if (EventRecordCheck(record, length) != EventRecordFault::kNone) return 0;
  EventRecord r;
  std::memcpy(&r, record, sizeof r);
  if (AllZero(r.name, sizeof r.name)) return 0;

  EventEntry e;
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.name, r.name, sizeof e.name);
  e.createStamp = r.createStamp;
  e.calcMethod = r.calcMethod;
  // The dependent flag is cleared on entry.
  e.calcFlags = static_cast<std::uint16_t>(r.calcFlags & ~kCalcFlagDependent);
  e.quantityAll = r.quantityAll;
  e.quantityPerResource = r.quantityPerResource;
  e.createStamp2 = r.createStamp2;
  e.duration = r.duration;
  // An event with predecessors starts at 0, and timing sets its start from them.
  e.start = r.predecessorCount > 0 ? 0 : r.startTime;
  e.fixedCost = r.fixedCost;
  e.fixedIncome = r.fixedIncome;
  e.line = r.line;
  e.selectedMark = r.selectedMark;
  e.creationByte = r.creationByte;
  e.colorChoice = r.colorChoice;
  e.resourceCount = r.resourceCount;
  e.predecessorCount = r.predecessorCount;
  std::memcpy(e.eventFillColor, r.eventFillColor, 3);
  std::memcpy(e.eventBorderColor, r.eventBorderColor, 3);
  std::memcpy(e.eventTextColor, r.eventTextColor, 3);

  // Predecessor names follow the fixed part and one assignment per resource.
  const std::size_t predecessors_at = kEventFixedSize + kAssignmentSize * r.resourceCount;
  for (int j = 0; j < r.predecessorCount; ++j) {
    char name[16];
    std::memcpy(name, record + predecessors_at + kPredecessorNameSize * j, sizeof name);
    int entry = FindEvent(*state, names, name);
    // A name with no record yet gets an empty placeholder entry, which its own record replaces
    // when it is read. An all-zero name gets no placeholder.
    if (entry == 0 && !AllZero(name, sizeof name)) {
      EventEntry placeholder;
      std::memset(&placeholder, 0, sizeof placeholder);
      std::memcpy(placeholder.name, name, sizeof name);
      entry = InsertEvent(state, names, placeholder);
    }
    // An entry number of 0 never gets a start: the event stays untimed.
    e.predecessors[j] = static_cast<std::uint16_t>(entry);
  }
  for (int i = 0; i < r.resourceCount; ++i) {
    ResourceAssignment a;
    std::memcpy(&a, record + kEventFixedSize + kAssignmentSize * i, sizeof a);
    // During a deferred load the one-entry cache avoids a table lookup for runs of events that
    // name the same resource or calendar.
    e.resources[i] = static_cast<std::uint16_t>(names != nullptr ? names->Resource(state, a.resourceName)
                                                                 : PlanEnterResource(state, a.resourceName));
    e.calendars[i] = static_cast<std::uint16_t>(names != nullptr ? names->Calendar(state, a.calendarName)
                                                                 : PlanEnterCalendar(state, a.calendarName, false));
    e.usages[i] = a.usage;
  }

  const int existing = FindEvent(*state, names, e.name);
  // A placeholder entered earlier for this name, or an entry loaded before, is overwritten in
  // place and keeps its entry number.
  if (existing > 0) return PlanWriteEntry(*state, existing, e) > 0 ? existing : -1;
  const int n = InsertEvent(state, names, e);
  return n > 0 ? n : -1;
}

}  // namespace

}  // namespace tavlin
