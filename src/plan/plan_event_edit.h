// The event dialog's work on the plan itself, apart from the window: the
// events that may not become predecessors of the event being edited, and
// the writes of the dialog's OK as one change of the working copy.
//
// No cycle can be made through the dialogs: the event being edited and
// every event that follows it, directly or through others, are marked
// (bit 2 of an entry's `calcFlags`, which the file never holds) and are not
// offered as its predecessors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plan/plan_change.h"
#include "plan/plan_state.h"

namespace tavlin {

// Marks event entry `edited` and every event that depends on it; clears
// the mark on all others. `edited` 0 (a new event) marks nothing. Returns
// the number of entries marked.
int PlanMarkDependents(PlanState* state, int edited);
// Whether entry `entry` carries the mark.
bool PlanIsMarked(const PlanState& state, int entry);

// Whether naming the event in the calculation block `name` would close a
// cycle: `name` is a placeholder (a predecessor name of other events that
// has no record) and one of the event's predecessors follows it, so the
// event would come to wait for itself. Leaves no marks behind.
bool PlanNameClosesCycle(PlanState* state, const char name[16]);

// An event of the events table as the dialogs list it.
struct PlanEventName {
  int entry = 0;
  std::string name;
};
// The events that have a record (no placeholders), in key order.
std::vector<PlanEventName> PlanEventNames(const PlanState& state);

// The writes of the event dialog's OK. `record` is the whole event record,
// its key the event's name; it replaces the event stored under `oldKey`
// (a 16-byte field, empty for a new event). When the name is not `oldKey`
// it must be free, every predecessor reference to the old name takes the
// new one and the record under the old name goes.
//
// Every write goes through `change`, so the caller holds the before- and
// after-images of the whole step. Returns 1 (sets `modified`); 0 when the
// name is taken (nothing written); kPlanOpFileError when a write failed:
// everything `change` wrote is put back and `modified` is as it was;
// kPlanEventNotRestored when that putting back failed too.
constexpr int kPlanEventNotRestored = -5;  // a write failed and so did the putting back
int PlanWriteEvent(PlanState* state, const char oldKey[16], const std::vector<std::uint8_t>& record,
                   PlanRecordChange* change);

}  // namespace tavlin
