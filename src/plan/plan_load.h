// Opening a plan file and loading it into the tables of a `PlanState`.
//
// A plan is opened on a working copy for the life of its state: an
// "UNTITLED" plan (the name compared ignoring case) gets a new file of its
// own, named by PlanFileName in the data directory, with a new header; a
// named plan's file is the one its plan index entry names. Every edit
// writes the changed record to the working copy and is followed by a
// reload (`PlanLoad`), so the tables always mirror the working copy.
//
// The load:
//   1. create the tables (the events table sized for the file's events + 8);
//   2. the owner makes its fonts;
//   3. read every record by entry number (`PlanReadEvents`): the header
//      enters the default calendar and resource, each event becomes an
//      `EventEntry` (its predecessor names looked up, a placeholder entered
//      for a name without a record; its resources and calendars entered);
//   4. find the selected and the previously selected event;
//   5. load the schedules of every calendar entered (`PlanLoadSchedules`);
//   6. place the events on their lines, then time them all in predecessor
//      order (PlanTimeAll), which also sets plan start and plan end;
//   7. a plan start of 0 (or, for a plan whose file this state created, one
//      later than today) becomes today at 00:00;
//   8. with reset, the view goes back to its origin; the owner recomputes
//      its scroll range.
//
// What a load does with a file that is not as the program writes it:
//   - an event record whose counts do not fit its length (more than 8
//     assignments or predecessors, or 152 + 34 R + 16 P + notesLength beyond
//     the record) is skipped and counted in `skippedRecords`; nothing past a
//     record's end is read;
//   - an event whose predecessors never all get a start (a name without a
//     record, a cycle) stays untimed with start 0; the load finishes;
//   - a plan using more calendars than the schedule lists were made for
//     gets more lists: every calendar's schedules are loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plan/plan_state.h"
#include "recfile/rec_file.h"

namespace tavlin {

// Failures of PlanOpen and PlanLoad.
constexpr int kPlanErrorNoFileName = -1;    // every plan file name of today is taken
constexpr int kPlanErrorCreate = -2;        // the new plan file cannot be created
constexpr int kPlanErrorOpen = -3;          // the plan file cannot be opened
constexpr int kPlanErrorNotInIndex = -4;    // the plan index has no such plan
constexpr int kPlanErrorBadIndexEntry = -5; // the entry names no plan file name
constexpr int kPlanErrorNoHeader = -6;      // the file holds no readable header
constexpr int kPlanErrorWrite = -7;         // the new plan's header cannot be written
constexpr int kPlanErrorNoTables = -8;      // no table numbers or memory for the load

// Whether `name` is the reserved "UNTITLED", ignoring case.
bool PlanIsUntitled(std::string_view name);

// Creates (for "UNTITLED") or opens the plan `planName` of `dataDirectory`
// into `state`: sets the slot, the file name, the plan name, the new-plan
// flag and the header. A new plan's header is written with length 184.
// `openFlags` are those of RecFileOpen (kRecOpenReadOnly only for a named
// plan). Returns 1 or a kPlanError code; on failure nothing stays open and
// a file created here is removed again.
// A working copy marked for the plan with PlanSetRecovered (data_check.h)
// is taken over when the plan is opened on a working copy: the plan opens
// with the copy's changes, modified.
// REQUIRES: `state` has no plan open.
int PlanOpen(PlanState* state, const std::string& dataDirectory, std::string_view planName,
             std::uint16_t openFlags = kRecOpenWorkingCopy);

// Writes the state's header whole (length 178 + notesLength). Returns
// RecWrite's result.
std::int32_t PlanWriteHeader(PlanState* state);

// The number of records in the plan file less the two header records;
// a negative record file code when the slot cannot be asked.
int PlanCountEvents(int slot);

// The load sequence above. Returns 1, or kPlanErrorNoTables (the tables are
// then all destroyed).
int PlanLoad(PlanState* state, bool reset, PlanOwner* owner = nullptr);

// One line for each record the last load could not read, as
// `calendar "Office" cannot be read (...)`, names with control characters
// escaped; empty when every record was read. The program shows them in a
// message, tavlin-tool as warnings.
std::vector<std::string> PlanUnreadLines(const PlanState& state);

// Step 3 of the load. Returns 1.
int PlanReadEvents(PlanState* state);

// Enters the default calendar and resource (each when its name is not
// empty) and records their entry numbers; with `withSchedules` the
// calendar's schedules are loaded as well. Names are 16-byte fields.
// Returns 1.
int PlanLoadDefaults(PlanState* state, const char resourceName[16], const char calendarName[16],
                     bool withSchedules);

// Loads the schedules of calendar `calendarName` (a 16-byte field), or of
// every entered calendar when it is null, into the schedule lists. A
// calendar whose list holds schedules already is left as it is. Returns the
// number of calendars whose schedules are loaded.
int PlanLoadSchedules(PlanState* state, const char* calendarName);

// Appends every event entry, in entry order, to the list of its line
// (1-255). Returns the number placed.
int PlanBuildLines(PlanState* state);

// A free four-digit event name ("%.4d"), trying from PlanCountEvents + 1
// upwards, wrapping once after 9999 to 0000; when the numbers wrap a second
// time the last name tried is given. Returns 1.
int PlanNewEventName(PlanState* state, char out[16]);

// Builds the entry of one event record and enters it: its predecessors are
// looked up (a placeholder entered for each missing name), its resources
// and calendars entered (calendars without their schedules), and the entry
// of its name replaced or inserted. Bit 2 of `calcFlags` is cleared; the
// start is 0 when the event has predecessors. Returns the entry number; 0
// when the record is malformed or has an empty name; -1 when the table
// cannot take it.
int PlanEnterEvent(PlanState* state, const std::uint8_t* record, std::size_t length);

// The entry number of resource `name` (16 bytes), entering it with the rates
// of its resource record (zero rates when there is none) when absent; 0
// when it cannot be entered.
int PlanEnterResource(PlanState* state, const char name[16]);

// The entry number of calendar `name`, entering it when absent; with
// `withSchedules` its schedules are loaded when its list is empty. 0 when
// it cannot be entered.
int PlanEnterCalendar(PlanState* state, const char name[16], bool withSchedules);

}  // namespace tavlin
