// The routines that edit a calendar held in memory: the schedule entries of
// a `CalendarRecord` (add, delete, store, find by name), the schedule type
// names, the conversion of a day profile between its segment words and the
// 1440-bit minute map, and the translation of a month-grid selection into
// the `schedDays` bytes of a new schedule.
//
// A `CalendarRecord` here is the calendar window's block: the record with
// room for 64 entries. Every routine keeps the record's invariants:
//   1. the entries are grouped by type in the order Default, Pattern, Every
//      Month, Every Year, Do Not Repeat, each group in order of addition;
//   2. the five counts give the size of each group, and their sum (at most
//      64) is the number of entries;
//   3. entry 0 is the Default and is never deleted.
// Routines that would break one of them refuse with -1 and change nothing.
//
// Day profiles. Twelve segment words describe the 1440 minutes of a day as
// runs; each word is the run's state (bit 15: 1 unavailable) plus its end
// minute (bits 0-11, exclusive), and the word ending at 1440 is the last.
// The minute map holds one bit per minute, 1 = unavailable. Twelve words
// allow at most eleven changes of state:
//
//   available 08:00-12:00 and 13:00-17:00 (four changes) is
//     0x81E0 (unavailable to 480), 0x02D0 (available to 720),
//     0x830C (unavailable to 780), 0x03FC (available to 1020),
//     0x85A0 (unavailable to 1440);
//   all day available is the single word 0x05A0.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "catalog/records.h"

namespace tavlin {

// One bit per minute of the day, minute m in bit m % 8 of byte m / 8;
// 1 = unavailable, 0 = available.
constexpr int kMinuteMapBytes = kMinutesPerDay / 8;
using MinuteMap = std::array<std::uint8_t, kMinuteMapBytes>;

// The calendar window's month grid: 6 week rows (row 0 holds day 1) by 7
// weekday columns (Sunday first). `day` is 1-31, or 0 for a cell outside
// the month.
constexpr int kGridRows = 6;
constexpr int kGridColumns = 7;
struct MonthCell {
  std::uint8_t day = 0;
  bool selected = false;
};
struct MonthGrid {
  MonthCell cells[kGridRows][kGridColumns];
};

// Address of entry `i` (260 + 48 × i bytes into the record); nullptr when
// `i` is outside 0-63.
ScheduleEntry* CalScheduleAt(CalendarRecord* cal, int i);
const ScheduleEntry* CalScheduleAt(const CalendarRecord* cal, int i);

// Inserts `entry` at the end of its type's group, moving the entries of the
// later groups up by one, and raises that type's count. Returns the new
// entry's number, or -1 with nothing changed when the calendar already
// holds 64 schedules or the entry's `schedType` is not a schedule type.
// Adding a Pattern to Default, Pattern, Every Month, Every Month gives it
// entry number 2.
int CalAddSchedule(CalendarRecord* cal, const ScheduleEntry& entry);

// Removes entry `i`, moving the later entries down by one and lowering the
// count of its group. The vacated last slot is zeroed. Returns 1; -1 with
// nothing changed when `i` is 0 (the Default) or not an entry.
int CalDeleteSchedule(CalendarRecord* cal, int i);

// Copies `entry` over entry `i`. Returns `i`; -1 with nothing changed when
// `i` is not an entry or `entry` is of another type than the group it would
// land in.
int CalStoreSchedule(CalendarRecord* cal, const ScheduleEntry& entry, int i);

// The number of the first entry, in record order, whose `schedName` equals
// `name` ignoring case (ASCII letters); -1 when none does.
int CalFindScheduleByName(const CalendarRecord* cal, std::string_view name);
// The same with the `schedName` of `entry` as the name.
int CalFindScheduleByName(const CalendarRecord* cal, const ScheduleEntry& entry);

// The type code of a type name ("Default" 500, "Pattern" 510, "Every Month"
// 520, "Every Year" 530, "Do Not Repeat" 540), ignoring case; 0 for any
// other text.
int CalTypeCode(std::string_view name);
// The type name of a code; empty for a code that is not a schedule type.
std::string_view CalTypeName(int code);

// Builds the segment words of `map` into `segments`, which has room for
// `capacity` words. Returns the number of words, or -1 when the profile
// needs more than `capacity` words (more than capacity - 1 changes of
// state); on -1 nothing is written to `segments`.
int CalBitmapToSegments(const MinuteMap& map, std::uint16_t* segments, int capacity);
// The same into the twelve segment words of `entry`. Words after the last
// one are left as they were (readers stop at the word ending at 1440).
int CalBitmapToSegments(const MinuteMap& map, ScheduleEntry* entry);

// Expands twelve segment words into `map`: every minute starts unavailable,
// the available runs are cleared. The walk stops after the word ending at
// 1440, after twelve words, or at a word whose end exceeds 1440 (the
// minutes after the last word read stay unavailable). Returns 1.
// REQUIRES: `segments` holds 12 words.
int CalSegmentsToBitmap(const std::uint16_t* segments, MinuteMap* map);
int CalSegmentsToBitmap(const ScheduleEntry& entry, MinuteMap* map);

// The `schedDays` of a dated schedule made from the grid's selection of
// the month `mon` (0-11) of `year` (since 1900): byte 0 the month, byte 1
// the first selected day, byte 2 the year, byte 3 the number of selected
// cells counted row by row (an unselected cell after the first selected
// one ends the count of its row only), bytes 4-5 zero. For a contiguous run
// byte 3 is the run's length. Returns 1.
int CalSelectionToDates(const MonthGrid& grid, int mon, int year, std::uint8_t days[6]);

// The `schedDays` of a Pattern: bit k of byte r set for every selected cell
// of row r, column k. Returns 1.
int CalSelectionToPattern(const MonthGrid& grid, std::uint8_t days[6]);

// 1 when some weekday column is selected in all six rows, else 0.
int CalSelectionHasFullColumn(const MonthGrid& grid);

// The group of a type code, 0 (Default) to 4 (Do Not Repeat); -1 for a code
// that is not a schedule type.
int CalTypeGroup(int code);

// The first entry number and the end (one past the last) of each type's
// group, from the record's counts; clamped to 64 entries so that a walk by
// them never leaves the record.
struct ScheduleGroups {
  int begin[5];
  int end[5];
};
ScheduleGroups CalGroups(const CalendarRecord& cal);

}  // namespace tavlin
