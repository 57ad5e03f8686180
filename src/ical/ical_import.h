// Days off from iCalendar text (RFC 5545): each all-day VEVENT of a file
// becomes schedules of a calendar that make its days unavailable all day,
// and what a calendar's schedules cannot hold is reported, never guessed.
//
// What an all-day event (DTSTART a DATE) becomes. Its run of days is
// DTSTART up to DTEND (exclusive), or DURATION in whole days; without
// either it is the one day of DTSTART (a DTEND equal to DTSTART is read so
// too). The run is cut at each month end, since a dated schedule stays
// inside one month:
//
//   no RRULE                         one "Do Not Repeat" schedule per month
//   RRULE:FREQ=YEARLY on its date    one "Every Year" schedule per month
//   RRULE:FREQ=MONTHLY on its day    one "Every Month" schedule
//
// "On its date": no BY part, or BYMONTH and BYMONTHDAY naming the event's
// own month and day. A rule with COUNT or UNTIL is taken only when it still
// repeats in 2034, the last year the program times: a schedule repeats in
// every year it knows. Worked cases:
//
//   Christmas Eve to Boxing Day, DTSTART 20261224, DTEND 20261227, yearly:
//     Every Year, December, days 24 to 26.
//   A closure DTSTART 20260729, DTEND 20260804:
//     Do Not Repeat July 29-31 2026, and Do Not Repeat August 1-3 2026.
//   New Year's Eve into New Year's Day, yearly: Every Year December 31 and
//     Every Year January 1.
//   February 29, yearly: Every Year February 29, which only leap years have,
//     as the rule's occurrences.
//
// Skipped, with the reason: timed events (DTSTART a DATE-TIME), rules by
// weekday or other BY parts, rules every second year or more, COUNT or
// UNTIL ending before 2034, EXDATE, RDATE, EXRULE, more than one RRULE, a
// changed occurrence (RECURRENCE-ID), a cancelled event, a yearly run that
// touches the end of February or a monthly run that could pass a month's
// end (its days differ from year to year or month to month), days outside
// 1985-2034, and an event whose dates or rule libical could not read.
//
// The text is read by libical; folded lines, escapes, VTIMEZONE blocks,
// VTODOs, VALARMs and unknown properties are read and passed over as the
// standard says. Refused whole: text holding a zero byte, components
// nested deeper than 16, an END without its BEGIN, and text holding no
// VCALENDAR.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/records.h"

namespace tavlin {

// Components may nest this deep (VCALENDAR, VEVENT, VALARM is 3).
inline constexpr int kIcsMaxNesting = 16;
// The largest file the import reads.
inline constexpr std::size_t kIcsMaxBytes = 16u << 20;

struct IcsSkippedEvent {
  std::string summary;  // the SUMMARY as in the file; may be empty
  std::string date;     // DTSTART as "YYYY-MM-DD" or "YYYY-MM-DD HH:MM"; empty without one
  std::string reason;
};

struct IcsDaysOff {
  // The schedules, in the order of the file: all day unavailable, named by
  // the event's SUMMARY cut to 15 bytes (not yet made unique).
  std::vector<ScheduleEntry> schedules;
  std::vector<IcsSkippedEvent> skipped;
};

// Reads the all-day events of `text` into `out`. Returns 1; 0 with the
// reason in `error` when the text is refused whole.
int IcsReadDaysOff(std::string_view text, IcsDaysOff* out, std::string* error);

// Adds `schedules` to `cal` at the end of their groups. A schedule the
// calendar already holds (same type and days, unavailable all day) is not
// added again, so importing a feed twice adds nothing. A name another
// schedule has (ignoring case) gets "-2", "-3", ... within its 15 bytes.
// Returns the number added; -1 with nothing changed and the reason in
// `error` when the calendar would hold more than 64 schedules.
int IcsAddDaysOff(CalendarRecord* cal, const std::vector<ScheduleEntry>& schedules,
                  std::string* error);

// One line for a skipped event: "\"Name\" (2026-01-01): reason".
std::string IcsSkippedLine(const IcsSkippedEvent& skipped);

// The text of a regular file of at most kIcsMaxBytes; nothing, with the
// reason in `error`, when it cannot be read.
std::optional<std::string> IcsReadFile(const std::string& path, std::string* error);

// `text` as valid UTF-8 without control characters: bytes that are not
// UTF-8 become '?', control characters blanks (line feeds too unless
// `keepLines`).
std::string IcsCleanText(std::string_view text, bool keepLines);

}  // namespace tavlin
