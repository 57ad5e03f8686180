// The plan commands of tavlin-tool:
//
//   plan import DIR FILE [--replace]   a plan from a JSON file
//   plan export DIR NAME               a plan as JSON on standard output
//   plan compute DIR NAME              every event timed, as CSV
//   plan explain DIR NAME EVENT        the day-by-day ledger of one event
//   plan chain DIR NAME [EVENT]        the driving chain of an event
//   plan export-ics DIR NAME           the timed events as iCalendar text
//
// The JSON form of a plan (keys are the record field names):
//
//   {
//     "planName": "Bridge", "description": "", "defaultResource": "Time Only",
//     "defaultCalendar": "Open", "defaultUsage": 100, "columnScale": "Week",
//     "columnWidth": 100, "lineHeight": 25, "resolutionCount": 1,
//     "resolutionUnit": "Days", "notes": "None.",
//     "events": [
//       {"name": "Weld", "description": "", "eventClass": "", "line": 1,
//        "startTime": "2026-03-02 08:00", "calcMethod": "Time for all Resources",
//        "duration": 93600, "quantityAll": 36000, "quantityPerResource": 0,
//        "assignments": [{"resource": "Welder", "calendar": "Office", "usage": 100}],
//        "predecessors": [], "fixedCost": 0, "fixedIncome": 0, "notes": ""}
//     ]
//   }
//
// `columnScale` is "Day", "Week", "Month" or "Year"; `resolutionUnit`
// "Days", "Hours" or "Minutes"; `calcMethod` "Duration", "Time for all
// Resources" or "Time per Resource". Times of day are "YYYY-MM-DD HH:MM"
// (":SS" added when the seconds are not 0), inside 1985-2034; durations
// and quantities are seconds, money is cents. An event may also carry
// `calcFlags` (0-3), `colorChoice` (0-2) and, with `colorChoice` 2,
// `eventFillColor`, `eventBorderColor` and `eventTextColor` as "#rrggbb";
// export writes them only when they are not 0.
//
// Import stores each event as the event dialog's OK stores it: the stamps
// of a dialog-made event, the start (the latest end of its predecessors, or
// `startTime` without them), and the values its method computes from its
// input amount (`duration` for "Duration", `quantityAll` for "Time for all
// Resources", `quantityPerResource` for "Time per Resource", whole minutes);
// the other amounts in the file are results and are computed again. The
// plan gets its file and plan index entry as Save As gives them to a new
// plan. Anything the records cannot hold, unknown resources, calendars or
// predecessors, a cycle of predecessors, and a name that exists (without
// --replace) are refused with the field named; then nothing is written.
//
// `compute` loads the plan as the plan window does and writes
//   name,line,start,end,duration,quantityAll,quantityPerResource,
//   resourceCost,resourceIncome,fixedCost,fixedIncome
// then one row per event in key order: start and end as
// "YYYY-MM-DD HH:MM:SS" (empty for an event that could not be timed), the
// rest as integers (seconds, cents). A name is quoted only when it holds a
// comma, a quote or a line break.
//
// `explain` shows, for each day and assignment the timing walked, the
// governing schedule, the minutes available, worked, where the work ended
// and the money booked, then the totals that `compute` gives.
//
// `chain` writes the driving chain of EVENT (plan/plan_chain.h), or
// without EVENT the plan's critical chain (that of the event ending last),
// one event a line from the first of the chain: name, start, end separated
// by tabs, the times as `compute` writes them. A plan with no timed event
// has no critical chain and writes nothing. A chain that stops at a
// predecessor name without a record is written, with a warning, exit 3.
//
// `export-ics` writes a VCALENDAR with one VEVENT per event that compute
// gives a start and an end (ical/ical_export.h): the same times, as local
// time, and a UID that stays the same for the plan and event across
// exports. DTSTAMP is "now" (TAVLIN_NOW fixes it).
//
// Reading commands open the catalogs and the plan file for reading only and
// never change the data directory. Exit codes: 0 success; 2 bad input,
// unreadable data or a failed write, with one line on standard error.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/plan_records.h"
#include "plan/plan_state.h"

namespace tavlin {

// Runs a plan command; `args` are the words after "plan".
int ToolPlan(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// The usage lines of the plan commands.
const char* ToolPlanUsage();

// A plan as its JSON form holds it: the header and the event records (in
// the order of the file).
struct PlanDocument {
  PlanHeader header{};
  std::optional<PlanFontRecord> fonts;  // the plan's font record, when it has one
  std::vector<EventRecordParts> events;
};

// Reads the JSON form into `doc`, checking everything that needs no
// catalog: texts and their lengths, ranges, names unique, predecessors
// among the events, no cycle. Returns 1; 0 with "field: problem" in
// `error`.
int PlanFromJson(std::string_view json, PlanDocument* doc, std::string* error);

// The JSON text of `doc`. Returns 1; 0 with the field and the problem in
// `error` when a record holds what the JSON form cannot.
int PlanToJson(const PlanDocument& doc, std::string* json, std::string* error);

// Writes the CSV of a loaded plan (header line and one row per event) to
// `out` as it is made, a buffer at a time; false when a write failed.
bool PlanWriteCsv(const PlanState& state, std::FILE* out);

// An assignment of the JSON form read without a usage: it takes its
// resource's (the import fills it in).
constexpr std::uint16_t kUsageOfResource = 0;

// The events (indices) in an order in which every event comes after its
// predecessors (`predecessors[i]`: the indices event i follows); events in
// a cycle are left out.
std::vector<int> PlanPredecessorOrder(const std::vector<std::vector<int>>& predecessors);

// A name as a CSV field.
std::string CsvField(std::string_view text);

}  // namespace tavlin
