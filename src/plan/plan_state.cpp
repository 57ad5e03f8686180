/*
 * Supports one open plan: owner hooks that do nothing by default, catalog slot fallbacks, teardown
 * of its tables, thin wrappers that read, write and look up entries of its keyed tables, scope
 * locks for keyed and list tables, and the day cache of governing schedules. Every wrapper answers
 * 0, empty or nullopt when the table number is not positive or the entry or list number is out of
 * range, so callers may use them before a load or after PlanDestroyTables.
 */
#include "plan/plan_state.h"

#include <cstring>

#include "catalog/catalog.h"
#include "containers/keyed_table.h"
#include "recfile/rec_file.h"
#include "containers/list_table.h"

namespace tavlin {

void PlanOwner::PlanLoadBegin(PlanState&) {}
void PlanOwner::PlanLoadEnd(PlanState&) {}
void PlanOwner::PlanLoadFonts(PlanState&) {}
void PlanOwner::PlanScrollRange(PlanState&) {}
PlanSelection* PlanOwner::PlanLoadSelection() { return nullptr; }
void PlanOwner::PlanResetView(PlanState&) {}

// Builds an all-zero entry that carries only the name and compares every byte, reserved bytes
// included, so any nonzero field makes the entry a real event.
bool PlanIsPlaceholder(const EventEntry& entry) {
  EventEntry blank;
  std::memset(&blank, 0, sizeof blank);
  std::memcpy(blank.name, entry.name, sizeof blank.name);
  return std::memcmp(&blank, &entry, sizeof blank) == 0;
}

PlanState::PlanState() = default;

// The tables go first; the record file slot is closed only when one was opened.
PlanState::~PlanState() {
  PlanDestroyTables(this);
  if (slot > 0) RecFileClose(slot, 0);
}

// A positive slot set in the state wins; 0 or a negative value falls back to the program-wide
// slot.
int PlanCalendarSlot(const PlanState& state) {
  return state.calendarSlot > 0 ? state.calendarSlot : CalendarSlot;
}

int PlanResourceSlot(const PlanState& state) {
  return state.resourceSlot > 0 ? state.resourceSlot : ResourceSlot;
}

int PlanIndexSlotOf(const PlanState& state) {
  return state.planIndexSlot > 0 ? state.planIndexSlot : PlanIndexSlot;
}

void PlanCalcClear(PlanState* state) { state->calc = PlanCalc{}; }

// Year 85 is 1985 and 134 is 2034, giving 600 months; for example year 90, mon 2 gives 5 * 12 + 2
// = 62. The mday check keeps the day index within the 31 slots of a block.
int PlanDayCache::MonthOf(const DateParts& parts) {
  if (parts.year < 85 || parts.year > 134 || parts.mon < 0 || parts.mon > 11 || parts.mday < 1 ||
      parts.mday > 31) {
    return -1;
  }
  return (parts.year - 85) * 12 + parts.mon;
}

// Three answers: nullopt when the day was never stored, a null pointer when it was stored as
// having no schedule, else a pointer into entries_, a deque, so pointers handed out earlier
// survive later push_back calls.
std::optional<const ScheduleEntry*> PlanDayCache::Find(int list, const DateParts& parts) const {
  const int month = MonthOf(parts);
  if (month < 0 || list <= 0 || static_cast<std::size_t>(list) >= months_.size()) return std::nullopt;
  const std::vector<std::uint16_t>& months = months_[static_cast<std::size_t>(list)];
  // An empty month vector belongs to a list that only got room because a higher list number grew
  // months_.
  if (months.empty() || months[static_cast<std::size_t>(month)] == 0) return std::nullopt;
  const std::size_t block = months[static_cast<std::size_t>(month)] - 1u;
  const std::int32_t known = days_[block][static_cast<std::size_t>(parts.mday - 1)];
  if (known == 0) return std::nullopt;
  if (known < 0) return nullptr;
  return &entries_[static_cast<std::size_t>(known - 1)];
}

// Month vectors and day blocks are made only when a day is stored.
void PlanDayCache::Store(int list, const DateParts& parts, const ScheduleEntry* entry) {
  constexpr std::size_t kMonths = 50 * 12;
  const int month = MonthOf(parts);
  if (month < 0 || list <= 0) return;
  if (static_cast<std::size_t>(list) >= months_.size()) months_.resize(static_cast<std::size_t>(list) + 1);
  std::vector<std::uint16_t>& months = months_[static_cast<std::size_t>(list)];
  if (months.empty()) months.assign(kMonths, 0);
  std::uint16_t& block = months[static_cast<std::size_t>(month)];
  if (block == 0) {
    // When the cap is hit, the day stays unstored and Find keeps answering nullopt for it.
    if (days_.size() >= 0xFFFF) return;  // every month of every list: nothing more to cache
    days_.emplace_back();
    days_.back().fill(0);
    // The block number is 1 + the new block's index, here the new size, so 0 keeps meaning no
    // block.
    block = static_cast<std::uint16_t>(days_.size());
  }
  std::int32_t& day = days_[block - 1u][static_cast<std::size_t>(parts.mday - 1)];
  if (entry == nullptr) {
    day = -1;
    return;
  }
  // Successive days mostly share their schedule: one copy serves them.
  if (entries_.empty() || std::memcmp(&entries_.back(), entry, sizeof *entry) != 0) entries_.push_back(*entry);
  // Whether pushed or reused, the last entry's index + 1 is the day's value.
  day = static_cast<std::int32_t>(entries_.size());
}

// Values are stored one higher so that 0 means unknown; for example 480 minutes is stored as 481.
std::optional<int> PlanDayCache::MostAvailable(int list) const {
  if (list <= 0 || static_cast<std::size_t>(list) >= most_available_.size()) return std::nullopt;
  const int known = most_available_[static_cast<std::size_t>(list)];
  if (known == 0) return std::nullopt;
  return known - 1;
}

void PlanDayCache::StoreMostAvailable(int list, int minutes) {
  // Negative minutes and non-positive lists are ignored, not stored.
  if (list <= 0 || minutes < 0) return;
  if (static_cast<std::size_t>(list) >= most_available_.size()) {
    most_available_.resize(static_cast<std::size_t>(list) + 1, 0);
  }
  most_available_[static_cast<std::size_t>(list)] = minutes + 1;
}

void PlanDayCache::Clear() {
  months_.clear();
  days_.clear();
  entries_.clear();
  most_available_.clear();
}

// The cache is cleared first because its copies describe the schedules being destroyed. Each
// number is set to 0 even when it was already 0, so a second call does nothing.
void PlanDestroyTables(PlanState* state) {
  state->dayCache.Clear();
  for (int* table : {&state->eventsTable, &state->calendarsTable, &state->resourcesTable}) {
    if (*table > 0) KeyedTable(kKeyedDestroy, *table);
    *table = 0;
  }
  for (int* table : {&state->linesTable, &state->schedulesTable, &state->pendingTable}) {
    if (*table > 0) ListTable(kListDestroy, *table, 0);
    *table = 0;
  }
  state->scheduleLists = 0;
}

int PlanReadEntry(const PlanState& state, int entry, EventEntry* out) {
  if (entry <= 0 || state.eventsTable <= 0) return 0;
  // Any positive table result becomes 1.
  return KeyedTable(kKeyedRead, state.eventsTable, entry, 0, 0, out) > 0 ? 1 : 0;
}

int PlanWriteEntry(const PlanState& state, int entry, const EventEntry& data) {
  if (entry <= 0 || state.eventsTable <= 0) return 0;
  const TableResult r = KeyedTable(kKeyedUpdate, state.eventsTable, entry, 0, 0, &data);
  return r > 0 ? static_cast<int>(r) : 0;
}

namespace {

int FindIn(int table, const char name[16]) {
  if (table <= 0) return 0;
  // A key lookup only; a positive result is taken as the entry number, anything else as 0.
  const TableResult r = KeyedTable(kKeyedRead, table, 0, kKeyedLookUpOnly, kKeyedEqual, name);
  return r > 0 ? static_cast<int>(r) : 0;
}

}  // namespace

int PlanFindEntry(const PlanState& state, const char name[16]) {
  return FindIn(state.eventsTable, name);
}

int PlanFindResource(const PlanState& state, const char name[16]) {
  return FindIn(state.resourcesTable, name);
}

int PlanFindCalendar(const PlanState& state, const char name[16]) {
  return FindIn(state.calendarsTable, name);
}

int PlanReadResource(const PlanState& state, int entry, PlanResourceEntry* out) {
  if (entry <= 0 || state.resourcesTable <= 0) return 0;
  return KeyedTable(kKeyedRead, state.resourcesTable, entry, 0, 0, out) > 0 ? 1 : 0;
}

std::string PlanCalendarName(const PlanState& state, int entry) {
  if (entry <= 0 || state.calendarsTable <= 0) return {};
  char name[16] = {};
  if (KeyedTable(kKeyedRead, state.calendarsTable, entry, 0, 0, name) <= 0) return {};
  return std::string(TextOf(name));
}

int PlanTableCapacity(int table) {
  if (table <= 0) return 0;
  // A null descriptor counts as a table not in use.
  const auto* d = TablePointer<const KeyedTableDescriptor>(KeyedTable(kKeyedDescriptor, table));
  return d != nullptr ? d->capacity : 0;
}

// A descriptor that already has its entries pointer counts as locked by someone else: locked_ is
// set but mine_ stays false, so the destructor leaves that lock alone.
KeyedTableLock::KeyedTableLock(int table) : table_(table) {
  if (table <= 0) return;
  const auto* d = TablePointer<const KeyedTableDescriptor>(KeyedTable(kKeyedDescriptor, table));
  if (d == nullptr) return;
  if (d->entries != nullptr) {
    locked_ = true;
    return;
  }
  // Only a lock this object took is released at scope end; a failed lock leaves locked() false.
  mine_ = locked_ = KeyedTable(kKeyedLock, table) > 0;
}

KeyedTableLock::~KeyedTableLock() {
  if (mine_) KeyedTable(kKeyedUnlock, table_);
}

ListTableLock::ListTableLock(int table) : table_(table) {
  if (table <= 0) return;
  // Operation 11 answers -1 only while the table is unlocked (list 1 exists
  // in every table locked this way).
  if (ListTable(kListIndex, table, 1) >= 0) {
    locked_ = true;
    return;
  }
  // As for keyed tables, unlocking happens only when this lock was taken here.
  mine_ = locked_ = ListTable(kListLock, table, 0) > 0;
}

ListTableLock::~ListTableLock() {
  if (mine_) ListTable(kListUnlock, table_, 0);
}

std::vector<std::uint16_t> PlanLineEntries(const PlanState& state, int line) {
  std::vector<std::uint16_t> entries;
  // Lines outside 1-255 and a missing lines table give an empty result.
  if (state.linesTable <= 0 || line < 1 || line > 255) return entries;
  ListTableLock lock(state.linesTable);
  // A failed lock gives the same empty result as a line without events.
  if (!lock.locked()) return entries;
  for (TableResult p = ListTable(kListFirst, state.linesTable, line); p > 0;
       p = ListTable(kListNext, state.linesTable, line)) {
    std::uint16_t entry = 0;
    // Each element starts with a 2-byte entry number.
    std::memcpy(&entry, TablePointer<const void>(p), sizeof entry);
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace tavlin
