// The calendar commands of tavlin-tool:
//
//   calendar days DIR NAME FROM TO        the governing schedule of each date
//   calendar export DIR NAME              a calendar as JSON on standard output
//   calendar import DIR FILE [--replace]  a calendar from a JSON file
//   calendar import-ics DIR CALENDAR FILE days off from an iCalendar file
//
// Dates are YYYY-MM-DD, 1985-01-01 to 2034-12-31. `days` prints one line per
// date from FROM to TO, tab-separated: the date, the governing entry's
// number, its `schedName`, and its available time as HH:MM-HH:MM ranges
// joined by commas ("-" when none).
//
// The JSON form of a calendar:
//
//   {
//     "calName": "Office", "calDescription": "...", "calClass": "",
//     "dayStart": "07:00", "dayResolution": 60,
//     "schedules": [
//       {"schedType": "Default", "schedName": "DEFAULT",
//        "available": ["08:00-12:00", "13:00-17:00"]},
//       {"schedType": "Pattern", "schedName": "Weekend",
//        "weekdays": ["Sun", "Sat"], "available": []},
//       {"schedType": "Every Month", "schedName": "Payday",
//        "month": 3, "year": 1993, "first": 5, "count": 3,
//        "available": ["00:00-24:00"]}
//     ]
//   }
//
// The schedules are listed in record order: the one Default first, then the
// Patterns, Every Month, Every Year and Do Not Repeat schedules, each group
// in order of addition (the one added last takes precedence). Dated types
// carry the month (1-12) and year of the month they were made in, and the
// run of days `first` .. `first` + `count` - 1 inside that month. Available
// ranges are ascending and apart; "24:00" ends a range at midnight. Import
// refuses anything the calendar record cannot hold, naming the field; a
// file that export wrote always imports to the same calendar.
//
// Reading (days, export) opens the calendar catalog for reading only and
// never changes the data directory. Import attaches the directory (creating
// missing catalogs with their first records), writes the calendar and
// commits; on any failure the change is dropped.
//
// Import-ics adds the all-day events of an iCalendar file to an existing
// calendar as schedules unavailable all day (ical/ical_import.h says what
// each event becomes); events it cannot express are listed on standard
// error, one line each, and the exit code is 3. A file refused whole, or
// one whose days off would pass 64 schedules, writes nothing.
//
// Exit codes: 0 success; 2 bad input, unreadable data or a failed write;
// 3 (import-ics) done, with events skipped.
// Errors are one line on standard error.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/records.h"
#include "timefmt/time_service.h"

namespace tavlin {

// Runs a calendar command; `args` are the words after "calendar".
int ToolCalendar(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// The usage lines of the calendar commands.
const char* ToolCalendarUsage();

// The JSON text of `cal` (ending in a line feed). Returns 1; 0 with the
// offending field and the problem in `error` when the record holds what
// the JSON form cannot (a type, a date or a text that import would refuse).
int CalendarToJson(const CalendarRecord& cal, std::string* json, std::string* error);

// Builds `cal` from JSON text. Returns 1; 0 with "field: problem" in
// `error` (and `cal` unspecified) for any input the record cannot hold.
int CalendarFromJson(std::string_view json, CalendarRecord* cal, std::string* error);

// The `days` line of one date (without line end).
std::string CalendarDayLine(const CalendarRecord& cal, const DateParts& date);

}  // namespace tavlin
