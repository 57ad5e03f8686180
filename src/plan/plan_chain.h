// The driving chain of an event: the predecessors that set its start, one
// step at a time back to an event that sets its own. An event with
// predecessors starts at the latest end among them, so at each step the
// chain goes to the predecessor whose end (start + duration) is latest; on a
// tie, the first of them in the event's list. The plan window highlights the
// chain of the selected event; `tavlin-tool plan chain` prints it.
//
// The critical chain of a plan is the chain of the event that ends last (on
// a tie, the first in key order): the events that decide when the plan is
// done.
//
// Where the plan cannot say (each case tested):
//  - an event without predecessors is a chain of one;
//  - an untimed predecessor (start 0: in a cycle, or behind a missing one)
//    ranks below every timed one;
//  - a predecessor name without a record ends the chain at the event that
//    names it, and the chain says which name it was;
//  - an event already in the chain (a cycle) ends the walk.
//
// Example: C follows A (ends Tue 12:00) and B (ends Tue 15:00); B follows
// S. The chain of C is S, B, C.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plan/plan_state.h"

namespace tavlin {

struct PlanChain {
  // Events-table entries, from the first of the chain to the event asked
  // for; empty when that entry is no event.
  std::vector<std::uint16_t> entries;
  // The predecessor name without a record at which the chain stopped; empty
  // when it did not.
  std::string missing;
};

// REQUIRES: the plan's tables are loaded (PlanLoad).
PlanChain PlanDrivingChain(const PlanState& state, int entry);

// The entry of the timed event with the latest end, the first in key order
// among equals; 0 when no event is timed (an empty plan).
int PlanLatestEvent(const PlanState& state);

}  // namespace tavlin
