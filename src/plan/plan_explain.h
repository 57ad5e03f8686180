// Why an event starts and ends where it does: the day-by-day ledger of its
// timing, as text. For each day and assignment the timing walked it shows
// the governing schedule, the minutes available and worked, where the work
// ended and the cost and income booked, then the work of each assignment
// and the totals. The text is made from the day walk itself (the state's
// day observer while the event is computed once more), so it never differs
// from what the timing did. `tavlin-tool plan explain` prints it, and the
// plan window's Explain Event window shows it.
#pragma once

#include <string>
#include <string_view>

#include "plan/plan_state.h"

namespace tavlin {

// The ledger of events-table entry `entryNumber` of the loaded `plan`,
// called `planName` in its first line; empty when the entry is no event
// (free, or a placeholder). Uses the calculation block; the tables and any
// observer of the plan are left as they were.
std::string PlanExplainText(PlanState& plan, std::string_view planName, int entryNumber);

}  // namespace tavlin
