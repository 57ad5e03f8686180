// Schedule selection: which schedule of a calendar governs a date.
//
// Every date is governed by exactly one schedule, the most specific one
// that covers it. Precedence, highest first:
//   1. Do Not Repeat, the one added last first;
//   2. Every Year, the one added last first;
//   3. Every Month, the one added last first;
//   4. Pattern, the one added last first;
//   5. the Default, which covers every date.
// Since the record keeps the groups in this order reversed, each in order
// of addition, the precedence order is simply the record order walked
// backwards.
//
// A schedule covers the date (year y, month m, day t) when
//   Do Not Repeat  its year is y, its month m, and first <= t < first + count
//   Every Year     its month is m and first <= t < first + count
//   Every Month    first <= t < first + count
//   Pattern        the bit of the date's weekday is set
// where first and count are bytes 1 and 3 of `schedDays`. Worked cases:
//
//   Every Month, first 29, count 3 (made in January): covers the 29th to
//   the 31st of every month that has them; in February only the 29th of a
//   leap year; never 1 March ("the run" does not spill into the next month).
//
//   Every Year made in February 1996 for the 29th: covers 29 February of
//   every leap year and nothing in other years.
//
//   Do Not Repeat for 24-26 December 1993: covers exactly those three dates;
//   24 December 1994 falls to the next schedule in precedence.
//
// Patterns are tested two ways. The calendar window (`CalFindSchedules`)
// takes the date's week row r in its month grid (weeks begin on Sunday,
// row 0 holds day 1) and tests the weekday bit of byte r; event timing
// (`CalScheduleForDate`) tests the weekday bit of byte 0. The window makes
// patterns only from whole weekday columns, so all six bytes are equal and
// the two tests agree.
#pragma once

#include <array>
#include <cstdint>

#include "catalog/records.h"
#include "timefmt/time_service.h"

namespace tavlin {

// Entry numbers of the schedules that cover a date, most specific first,
// closed by 0 (the Default): at most 63 covering schedules and the 0.
using ScheduleList = std::array<std::int16_t, kMaxSchedules>;

// Whether `entry` covers day `mday` of month `mon` (0-11) of `year` (since
// 1900), whose weekday is `wday` (0 = Sunday); `pattern_row` is the byte of
// a Pattern's `schedDays` tested (0-5). An entry of no known type covers
// nothing.
bool CalCovers(const ScheduleEntry& entry, int year, int mon, int mday, int wday, int pattern_row);

// The schedules of `cal` that cover `date` (only `year`, `mon` and `mday`
// are read; the date is normalised first). With `list`: every covering
// schedule in precedence order, then 0, and the number listed (at least 1).
// Without: the entry number of the governing schedule, 0 when only the
// Default covers (or the date cannot be represented).
int CalFindSchedules(const CalendarRecord* cal, const DateParts& date, ScheduleList* list);

// The Pattern schedules whose six `schedDays` bytes equal those of
// `pattern`, the one added last first. With `list`: those, then 0, and the
// number listed. Without: the first of them, or 0.
int CalFindPatterns(const CalendarRecord* cal, const ScheduleEntry& pattern, ScheduleList* list);

// Event timing's choice: walks list `list` of list table `table`, whose
// records are 48-byte schedule entries in precedence order, and returns the
// address of the segment words (offset 24) of the first entry covering the
// date; nullptr when none does (an empty list) or the date cannot be
// represented. The date is `value` when it is not 0, else `*parts` (time
// of day ignored).
// REQUIRES: the table is locked; the address is valid until it is unlocked.
const std::uint8_t* CalScheduleForDate(TimeValue value, const DateParts* parts, int table,
                                       int list);

// Copies the twelve segment words at `bytes` (as returned above).
void CalCopySegments(const std::uint8_t* bytes, std::uint16_t (&segments)[kSegmentWords]);

}  // namespace tavlin
