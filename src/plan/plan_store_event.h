// Storing one whole event the way the event dialog's OK stores it, for
// callers that hold the event as parts (an import): its resources and
// calendars entered (with their schedules), its timing computed from its
// start (or its predecessors) and its method's input, the record written
// through one PlanRecordChange and entered into the tables.
#pragma once

#include <string>

#include "plan/plan_records.h"
#include "plan/plan_state.h"

namespace tavlin {

// Stores `parts`; false with the reason in `error` (naming the event) when
// an assignment cannot be entered or the record cannot be written or
// entered. A failed write leaves the plan file as it was.
bool PlanStoreEvent(PlanState* plan, EventRecordParts parts, std::string* error);

}  // namespace tavlin
