// Event timing: an event's start, calculation method and assignments give
// its duration (and so its end), the work of its resources and their cost
// and income. Time is consumed day by day over the available minutes that
// each assignment's calendar gives that day (the governing schedule of the
// date, taken from the plan's schedule lists). Nothing here snaps to the
// plan's duration resolution.
//
// The methods:
//   1 Duration               quantityAll = the work all assignments do from
//                            start during `duration`;
//   2 Time for all Resources duration = the time from start until the
//                            assignments together have done `quantityAll`;
//   3 Time per Resource      the first assignment alone doing
//                            `quantityPerResource` sets the duration, then
//                            quantityAll = what all of them do in it.
//
// A day of work (`PlanDayWork`). Each assignment works from minute `from`
// of the day (the start's minute on the first day, 00:00 afterwards) on the
// earliest available minutes; usage limits how much of the day's
// availability counts as work (truncated), and the end minute lies where
// that many raw available minutes have passed. Worked cases, on a calendar
// open 08:00-16:00 on weekdays:
//
//   10 hours for all resources from Monday 08:00 at 100 %: Monday gives 480
//   minutes, Tuesday the last 120, ending at 10:00; duration 26 hours.
//
//   The same at 50 %: each day counts 240 minutes of work (480 available),
//   so 240 + 240 + 120: the third day ends after 120 available minutes, at
//   10:00 on Wednesday.
//
//   Duration 24 hours from Monday 12:00: Monday 12:00-16:00 and Tuesday
//   08:00-12:00, quantityAll 8 hours.
//
//   Two assignments where the first has no time on the last day: that
//   assignment reports end minute 1440, so the event ends at 24:00.
//
// Money. For u minutes of one assignment on one day, income += trunc(rate
// * u * 100.0 / period) cents when the resource's income period is above 0,
// and likewise for cost: 10.00 per 60 minutes gives 500 cents for 30
// minutes, and 3 * 116 = 348 cents for three days of 7 minutes.
//
// Bounds this code keeps on any data:
//   - work is booked in whole minutes; a remainder under a minute of
//     `quantityAll` is not worked (it cannot be: the walk asks for whole
//     minutes), so the walk ends with it;
//   - no walk goes past the end of the valid time window (2035-01-01): when
//     no assignment's calendar ever supplies a minute, method 2 and 3 events
//     end exactly there, with the work done until then booked;
//   - totals that would leave 32 bits stop at the largest value.
#pragma once

#include <cstdint>
#include <vector>

#include "plan/plan_state.h"

namespace tavlin {

// PlanDayWork's answer: the minutes of work and the minute of the day at
// which that work ends; also the available minutes it counted.
struct PlanDayResult {
  int work = 0;
  int endMinute = 0;
  int available = 0;
};

// One day of one assignment. `segments` are the twelve segment words of the
// governing schedule, or null when the date has none. Mode 'Q': at most
// `wanted` minutes of work from `from` to the end of the day. Mode 'T': the
// work within [from, from + wanted), cut at 24:00. With no available minute
// the result is (0, the window's end); with work 0 but some availability,
// (0, the first available minute at or after `from`). Segment words past
// 1440, out of order or without the word ending at 1440 count as the end of
// the day's availability.
PlanDayResult PlanDayWork(const std::uint16_t* segments, int usage, int wanted, int from,
                          char mode);

// Computes the event in `state->calc` by its method: sets the resource
// times, `duration` or `quantityAll`, the resource cost and income, and
// end = start + duration. Returns 1.
int PlanCompute(PlanState* state);

// Distributes `quantityAll` over assignments 0 ... count - 1 from `start`
// and returns the elapsed seconds until the work is done; adds to the
// resource times and sets the resource cost and income.
std::int32_t PlanElapsedForWork(PlanState* state, int count);

// The total work assignments 0 ... count - 1 do from `start` during
// `duration`; adds to the resource times and sets cost and income.
std::int32_t PlanWorkInDuration(PlanState* state, int count);

// The latest end (start + duration) of the predecessors in `state->calc`;
// 0 when a predecessor has no start yet (or is no entry), and with none.
TimeValue PlanPredecessorEnd(PlanState* state);

// The pending pass of a load: times every event of `pendingTable` in
// predecessor order and widens plan start and plan end; destroys the
// pending table. An event waits until each of its predecessors has been
// timed in this pass, so the result does not depend on the order of the
// records. An event whose predecessors never all get a start (a
// placeholder, a cycle, or a chain that leads to one) and an event with
// neither predecessors nor a start stay untimed, start 0. Returns 1.
int PlanTimeAll(PlanState* state);

// Enters one new event record (`length` bytes) into the tables, appends it
// to its line and, when it has a start, computes it. Returns 1; -1 when it
// cannot be entered (also a record whose counts do not fit its length);
// -2 when its entry cannot be fetched after entering.
int PlanPutEvent(PlanState* state, const std::uint8_t* record, std::size_t length);

// Loads event entry `entry` into the calculation block as the pending pass
// does (start from the entry, or from the predecessors when it is 0).
// Returns 1 when the event has a start, 0 when it cannot be timed yet, -1
// when there is no such entry.
int PlanCalcLoadEntry(PlanState* state, int entry);

// The minutes schedule list `list` (a calendar of the plan) makes
// available on the day of `day`: those of the schedule governing it, 0
// without one. Looked up through the plan's day cache.
int PlanDayAvailableMinutes(PlanState* state, int list, TimeValue day);

// For each of `days` days from 00:00 of the day of `first`: whether the
// plan's default calendar gives no available minute that day (a weekend, a
// holiday). All false when the plan has no default calendar; days outside
// the valid time window are not days off.
std::vector<bool> PlanDaysOff(PlanState* state, TimeValue first, int days);

}  // namespace tavlin
