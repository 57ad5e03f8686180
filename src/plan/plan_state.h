// The working state of one open plan: its file, its header, the six
// in-memory tables its records are loaded into and the calculation block in
// which one event at a time is timed. A plan window owns one, beside its
// own view of it (selection, scroll position, fonts); the tools and the
// tests own one directly.
//
// THE TABLES (numbers of the program-wide keyed and list tables)
//
//   eventsTable     keyed, 142-byte `EventEntry`, key 16: one per event, and
//                   a placeholder (the name, all else zero) per predecessor
//                   name that has no record
//   calendarsTable  keyed, 16-byte names: the calendars of the assignments
//                   and the default calendar
//   resourcesTable  keyed, 42-byte `PlanResourceEntry`: the resources used
//   linesTable      list, 256 lists of 2-byte `eventsTable` entry numbers:
//                   list n holds the events of line n, in entry order
//   schedulesTable  list, 48-byte schedule entries: list c holds the
//                   schedules of the calendar in `calendarsTable` entry c,
//                   most specific first (the calendar record walked
//                   backwards)
//   pendingTable    list, 1 list of entry numbers still to be timed; exists
//                   during a load only
//
// Entry data in the tables is only 2-byte aligned: entries are copied in
// and out with std::memcpy (PlanReadEntry, PlanWriteEntry).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalog/records.h"
#include "os/types.h"
#include "plan/plan_records.h"
#include "os/types.h"
#include "recfile/rec_file.h"
#include "timefmt/time_service.h"

namespace tavlin {

class RecFileOwner;

#pragma pack(push, 1)

// EventEntry, the in-memory form of an event (key = name), 142 bytes:
//     0  16  name
//    16   2  createStamp
//    18   2  calcMethod
//    20   2  calcFlags
//    22   4  quantityAll
//    26   4  quantityPerResource
//    30   2  createStamp2
//    32   4  duration
//    36   4  start              0 = not yet known
//    40   4  resourceCost       cents
//    44   4  resourceIncome     cents
//    48   4  fixedCost
//    52   4  fixedIncome
//    56   2  line
//    58   1  selectedMark
//    59   1  creationByte
//    60   1  colorChoice
//    61   1  reserved
//    62   2  resourceCount
//    64   2  predecessorCount
//    66  16  predecessors       eventsTable entry numbers
//    82  16  resources          resourcesTable entry numbers
//    98  16  usages
//   114  16  calendars          calendarsTable entry numbers
//   130   3  eventFillColor
//   133   3  eventBorderColor
//   136   3  eventTextColor
//   139   3  reserved
//   = 16 + 3 * 2 + 2 * 4 + 2 + 6 * 4 + 2 + 4 * 1 + 2 * 2 + 4 * 16 + 3 * 3 + 3 = 142
// The end of an event is start + duration.
struct EventEntry {
  char name[16];
  std::uint16_t createStamp;
  std::uint16_t calcMethod;
  std::uint16_t calcFlags;
  std::int32_t quantityAll;
  std::int32_t quantityPerResource;
  std::uint16_t createStamp2;
  std::int32_t duration;
  std::int32_t start;
  std::int32_t resourceCost;
  std::int32_t resourceIncome;
  std::int32_t fixedCost;
  std::int32_t fixedIncome;
  std::uint16_t line;
  std::uint8_t selectedMark;
  std::uint8_t creationByte;
  std::uint8_t colorChoice;
  std::uint8_t reserved1;
  std::uint16_t resourceCount;
  std::uint16_t predecessorCount;
  std::uint16_t predecessors[8];
  std::uint16_t resources[8];
  std::uint16_t usages[8];
  std::uint16_t calendars[8];
  std::uint8_t eventFillColor[3];
  std::uint8_t eventBorderColor[3];
  std::uint8_t eventTextColor[3];
  std::uint8_t reserved2[3];
};
static_assert(sizeof(EventEntry) == 16 + 3 * 2 + 2 * 4 + 2 + 6 * 4 + 2 + 4 * 1 + 2 * 2 + 4 * 16 + 3 * 3 + 3);
static_assert(sizeof(EventEntry) == 142);
static_assert(offsetof(EventEntry, quantityAll) == 22);
static_assert(offsetof(EventEntry, createStamp2) == 30);
static_assert(offsetof(EventEntry, duration) == 32);
static_assert(offsetof(EventEntry, start) == 36);
static_assert(offsetof(EventEntry, resourceCost) == 40);
static_assert(offsetof(EventEntry, fixedIncome) == 52);
static_assert(offsetof(EventEntry, line) == 56);
static_assert(offsetof(EventEntry, resourceCount) == 62);
static_assert(offsetof(EventEntry, predecessors) == 66);
static_assert(offsetof(EventEntry, resources) == 82);
static_assert(offsetof(EventEntry, usages) == 98);
static_assert(offsetof(EventEntry, calendars) == 114);
static_assert(offsetof(EventEntry, eventFillColor) == 130);

// PlanResourceEntry (key = resource name), 42 bytes: copies of the
// resource's rates, taken when the resource is first entered.
//     0  16  name
//    16   8  costRate      currency units per costPeriod minutes
//    24   4  costPeriod    minutes; the rate counts only when above 0
//    28   8  incomeRate
//    36   4  incomePeriod
//    40   2  reserved
struct PlanResourceEntry {
  char name[16];
  double costRate;
  std::int32_t costPeriod;
  double incomeRate;
  std::int32_t incomePeriod;
  std::uint8_t reserved[2];
};
static_assert(sizeof(PlanResourceEntry) == 16 + 8 + 4 + 8 + 4 + 2);
static_assert(offsetof(PlanResourceEntry, costPeriod) == 24);
static_assert(offsetof(PlanResourceEntry, incomeRate) == 28);
static_assert(offsetof(PlanResourceEntry, incomePeriod) == 36);

#pragma pack(pop)

// Whether a stored 32-bit total stands at the money limit, where a total
// that did not fit was stopped.
constexpr bool PlanMoneyLimited(std::int32_t cents) { return cents == INT32_MAX || cents == INT32_MIN; }

// Whether an entry is a placeholder: a predecessor name without a record.
bool PlanIsPlaceholder(const EventEntry& entry);

// The calculation block: one event at a time is loaded, computed and read
// back. PlanCalcClear zeroes all of it.
struct PlanCalc {
  std::uint16_t createStamp = 0;
  std::uint16_t calcMethod = 0;
  std::uint16_t calcFlags = 0;
  TimeValue start = 0;
  std::int32_t duration = 0;  // seconds from start to end
  TimeValue end = 0;          // start + duration
  std::int32_t quantityAll = 0;
  std::int32_t quantityPerResource = 0;
  std::uint16_t createStamp2 = 0;
  std::int32_t resourceIncome = 0;  // cents
  std::int32_t resourceCost = 0;    // cents
  // Whether the total above stopped at the 32-bit money limit (a day's
  // charge or the sum did not fit): the true amount is beyond it. Never
  // stored; a stored total at the limit says the same (PlanMoneyLimited).
  bool incomeLimited = false;
  bool costLimited = false;
  std::uint16_t resourceCount = 0;  // R, 1-8
  std::int32_t resourceTime[8] = {};   // seconds worked by assignment i
  std::uint16_t resources[8] = {};     // resourcesTable entries
  std::uint16_t calendars[8] = {};     // calendarsTable entries = schedulesTable lists
  std::uint16_t usages[8] = {};        // percent
  std::uint16_t predecessorCount = 0;  // P, 0-8
  std::uint16_t predecessors[8] = {};  // eventsTable entries
};

// One day of one assignment in the day walk of the timing routines, as the
// walk booked it. Handed to `PlanState::dayObserver` when one is set.
struct PlanDayStep {
  char mode = 'Q';              // 'Q' work to be done, 'T' work within a duration
  int assignment = 0;           // 0-based
  TimeValue date = 0;           // 00:00 of the day
  bool governed = false;        // the date has a governing schedule ...
  ScheduleEntry schedule{};     // ... this one
  int fromMinute = 0;           // minute of the day the walk starts from
  int limitMinute = 1440;       // end of the window of the day looked at
  int wanted = 0;               // minutes still wanted
  int available = 0;            // available minutes in [from, limit)
  int worked = 0;               // minutes of work booked
  int endMinute = 0;            // minute of the day the work ends
  std::int32_t cost = 0;        // cents booked for these minutes
  std::int32_t income = 0;
  bool costLimited = false;     // the charge stopped at the money limit
  bool incomeLimited = false;
};
using PlanDayObserver = std::function<void(const PlanDayStep&)>;

struct PlanState;
class PlanHistory;

// The selection of a window that shows a plan: the selected line (0: none)
// or event (by name, and its events-table entry as of the last load), and
// the event selected before it.
struct PlanSelection {
  std::uint16_t line = 0;
  char name[16] = {};
  std::uint16_t entry = 0;
  char previousName[16] = {};
  std::uint16_t previousEntry = 0;
};

// What a plan load asks of the window that owns the state. Every hook has
// a default that does nothing, so a plain owner (a tool, a test) passes
// none.
class PlanOwner {
 public:
  virtual ~PlanOwner() = default;
  // Capture the mouse and show the wait cursor / release and restore.
  virtual void PlanLoadBegin(PlanState& state);
  virtual void PlanLoadEnd(PlanState& state);
  // Create the window's fonts from the plan's font record.
  virtual void PlanLoadFonts(PlanState& state);
  // The selection to find again in the new tables (its entries are looked
  // up by name and the selected event marked); nullptr for none.
  virtual PlanSelection* PlanLoadSelection();
  // A load with reset: the view goes back to the plan's start.
  virtual void PlanResetView(PlanState& state);
  // Recompute the horizontal scroll range after a load.
  virtual void PlanScrollRange(PlanState& state);
};

// The schedule that governs each day of each calendar, as far as the
// timing routines have asked since the schedules were last loaded: a load
// walks the same days for many events. Keyed by schedule list and date
// (1985-2034); the entries are copies, so they stay valid however the
// schedules table moves.
class PlanDayCache {
 public:
  // What is known of list `list` on the date of the normalised `parts`:
  // nothing yet, or a copy of the governing schedule (nullptr when none).
  std::optional<const ScheduleEntry*> Find(int list, const DateParts& parts) const;
  // Records what governs that day (`entry` null: no schedule).
  void Store(int list, const DateParts& parts, const ScheduleEntry* entry);
  // The most minutes any schedule of list `list` makes available on a whole
  // day, once it is known.
  std::optional<int> MostAvailable(int list) const;
  void StoreMostAvailable(int list, int minutes);
  // Forgets everything; called whenever a schedule list changes.
  void Clear();

 private:
  // The month of a normalised date, 0 to 599 (1985-2034); -1 outside.
  static int MonthOf(const DateParts& parts);
  // Only months asked about get room: months_[list][month] is 0, or 1 + the
  // index in days_ of that month's days. A day holds 0 unknown, -1 no
  // schedule, k the schedule entries_[k - 1].
  std::vector<std::vector<std::uint16_t>> months_;
  std::vector<std::array<std::int32_t, 31>> days_;
  std::deque<ScheduleEntry> entries_;
  std::vector<int> most_available_;  // by list: 1 + the minutes, 0 unknown
};

// The scale fields of the header, as the window works with them.
struct PlanScaleCopy {
  std::uint16_t columnScale = 0;
  std::int32_t resolution = 0;  // `resolutionSeconds`
  std::uint16_t resolutionUnit = 0;
};

// A record a load needed and could not read; its figures are then not
// what the plan's data would give, and the user is told.
struct PlanUnreadRecord {
  enum Kind { kCalendar, kResource, kEvent } kind;
  std::string name;  // the record's name (an event without one: "#" and its entry number)
  std::string why;   // "cannot be read", "is not in the calendar catalog", ...
  friend bool operator==(const PlanUnreadRecord&, const PlanUnreadRecord&) = default;
};

// The state of one open plan. Not copyable: it owns its tables and its
// record file slot, which the destructor releases (the slot is closed
// without commit when the owner has not closed it).
struct PlanState {
  PlanState();
  ~PlanState();
  PlanState(const PlanState&) = delete;
  PlanState& operator=(const PlanState&) = delete;

  // --- The file.
  int slot = 0;                 // record file slot of the plan file, 0 = none
  bool modified = false;
  char planName[16] = {};
  std::string dataDirectory;    // directory of the plan file
  std::string fileName;         // plan file name inside it (at most 12 characters)
  bool newPlan = false;         // the file was created for this state
  const RecFileOwner* fileOwner = nullptr;  // passed to RecFileOpen
  // Catalog slots the plan reads; 0 takes the program-wide CalendarSlot,
  // ResourceSlot and PlanIndexSlot. A tool sets read-only slots here.
  int calendarSlot = 0;
  int resourceSlot = 0;
  int planIndexSlot = 0;

  // --- The header, held whole in memory.
  PlanHeader header{};

  // --- Tables.
  int eventsTable = 0;
  int calendarsTable = 0;
  int resourcesTable = 0;
  int linesTable = 0;
  int schedulesTable = 0;
  int pendingTable = 0;
  int scheduleLists = 0;        // lists of schedulesTable
  std::uint16_t defaultResourceEntry = 0;
  std::uint16_t defaultCalendarEntry = 0;
  std::uint16_t defaultUsage = 0;
  TimeValue planStart = 0;
  TimeValue planEnd = 0;
  int skippedRecords = 0;       // event records the last load could not take
  // Calendar, resource and event records the last load could not read, in
  // the order met, each once.
  std::vector<PlanUnreadRecord> unreadRecords;

  // --- The header's colors and scale as the plan is drawn, and the font
  // record while the colors and fonts dialog is open (the fonts made of
  // it belong to whoever draws the plan).
  std::uint8_t colorFlags = 0;
  std::uint8_t colors[6][3] = {};  // the six header triples, in header order
  PlanScaleCopy scale;
  bool fontRecordKept = false;
  PlanFontRecord fontRecord{};

  // --- Timing.
  PlanCalc calc;
  // Sees every day and assignment the timing routines walk; empty = none.
  PlanDayObserver dayObserver;
  PlanDayCache dayCache;

  // --- The undo history a window keeps of its edits; none for a tool.
  PlanHistory* history = nullptr;
};

// The catalog slots a plan reads.
int PlanCalendarSlot(const PlanState& state);
int PlanResourceSlot(const PlanState& state);
int PlanIndexSlotOf(const PlanState& state);

// Zeroes the calculation block.
void PlanCalcClear(PlanState* state);

// Destroys the tables of the state (all six) and sets their numbers to 0.
void PlanDestroyTables(PlanState* state);

// Copies entry `entry` of the events table into `out`; 1, or 0 when there
// is no such entry (a number outside the table or a free entry).
int PlanReadEntry(const PlanState& state, int entry, EventEntry* out);
// Overwrites entry `entry` with `data` (whose name must be the entry's);
// the entry's number, or 0.
int PlanWriteEntry(const PlanState& state, int entry, const EventEntry& data);
// The entry number of the event named `name` (16-byte key); 0 when absent.
int PlanFindEntry(const PlanState& state, const char name[16]);
// The entry number of resource / calendar `name`; 0 when absent.
int PlanFindResource(const PlanState& state, const char name[16]);
int PlanFindCalendar(const PlanState& state, const char name[16]);
// Copies resource entry `entry`; 1, or 0 when there is none.
int PlanReadResource(const PlanState& state, int entry, PlanResourceEntry* out);
// The name of calendar entry `entry`; empty when there is none.
std::string PlanCalendarName(const PlanState& state, int entry);
// The entry numbers of the events of `line` (1-255) in list order; empty
// for a line without events or without a lines table.
std::vector<std::uint16_t> PlanLineEntries(const PlanState& state, int line);
// The capacity of a keyed table (0 for a table not in use).
int PlanTableCapacity(int table);

// Holds a keyed table locked (operation 9) for a scope, unless it was locked
// already; the lock is then left to its holder.
class KeyedTableLock {
 public:
  explicit KeyedTableLock(int table);
  ~KeyedTableLock();
  KeyedTableLock(const KeyedTableLock&) = delete;
  KeyedTableLock& operator=(const KeyedTableLock&) = delete;
  bool locked() const { return locked_; }

 private:
  int table_;
  bool mine_ = false;
  bool locked_ = false;
};

// The same for a list table (operations 13 and 14).
class ListTableLock {
 public:
  explicit ListTableLock(int table);
  ~ListTableLock();
  ListTableLock(const ListTableLock&) = delete;
  ListTableLock& operator=(const ListTableLock&) = delete;
  bool locked() const { return locked_; }

 private:
  int table_;
  bool mine_ = false;
  bool locked_ = false;
};

}  // namespace tavlin
