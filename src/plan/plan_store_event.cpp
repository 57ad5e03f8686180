/*
 * Stores an event held as parts: the calculation block is filled from them, entering each
 * assignment's resource and calendar and turning predecessor names into entry numbers, the timing
 * is computed, and the computed start, duration and quantities are copied back into the record.
 * The rebuilt record bytes are then written to the plan file through a PlanRecordChange and put
 * into the tables. Each failure returns false with a message naming the event.
 */
#include "plan/plan_store_event.h"

#include <cerrno>
#include <cstring>

#include "catalog/records.h"
#include "plan/plan_change.h"
#include "plan/plan_load.h"
#include "plan/plan_timing.h"
#include "timefmt/text.h"

namespace tavlin {
namespace {

}  // namespace

bool PlanStoreEvent(PlanState* plan, EventRecordParts parts, std::string* error) {
  const std::string name(TextOf(parts.fixed.name));
  // Clearing first keeps figures of the event last timed out of this one.
  PlanCalcClear(plan);
  PlanCalc& c = plan->calc;
  c.createStamp = kEventCreateStamp;
  c.createStamp2 = kEventCreateStamp2Dialog;
  c.calcMethod = parts.fixed.calcMethod;
  c.calcFlags = parts.fixed.calcFlags;
  c.resourceCount = static_cast<std::uint16_t>(parts.assignments.size());
  for (std::size_t i = 0; i < parts.assignments.size(); ++i) {
    ResourceAssignment& a = parts.assignments[i];
    c.resources[i] = static_cast<std::uint16_t>(PlanEnterResource(plan, a.resourceName));
    c.calendars[i] = static_cast<std::uint16_t>(PlanEnterCalendar(plan, a.calendarName, true));
    c.usages[i] = a.usage;
    // The store stops before anything is written; resources and calendars entered for earlier
    // assignments stay in the tables.
    if (c.resources[i] == 0 || c.calendars[i] == 0) {
      *error = "event " + Quoted(name) + ": its assignments cannot be entered";
      return false;
    }
  }
  c.predecessorCount = static_cast<std::uint16_t>(parts.predecessors.size());
  for (std::size_t j = 0; j < parts.predecessors.size(); ++j) {
    char key[16];
    SetText(key, parts.predecessors[j]);
    // A predecessor name with no entry gives 0.
    c.predecessors[j] = static_cast<std::uint16_t>(PlanFindEntry(*plan, key));
  }
  c.start = PlanPredecessorEnd(plan);
  // When PlanPredecessorEnd gives 0, the record's own start time is used.
  if (c.start == 0) c.start = parts.fixed.startTime;
  const std::int32_t input = c.calcMethod == kCalcDuration    ? parts.fixed.duration
                             : c.calcMethod == kCalcTimeForAll ? parts.fixed.quantityAll
                                                               : parts.fixed.quantityPerResource;
  // The other inputs are zeroed so PlanCompute sees only the chosen method's one.
  c.duration = c.quantityAll = c.quantityPerResource = 0;
  if (c.calcMethod == kCalcDuration) c.duration = input;
  if (c.calcMethod == kCalcTimeForAll) c.quantityAll = input;
  if (c.calcMethod == kCalcTimePerResource) c.quantityPerResource = input;
  PlanCompute(plan);

  EventRecord& r = parts.fixed;
  r.createStamp = kEventCreateStamp;
  r.createStamp2 = kEventCreateStamp2Dialog;
  r.creationByte = 1;
  r.selectedMark = 0;
  r.startTime = c.start;
  r.duration = c.duration;
  r.quantityAll = c.quantityAll;
  r.quantityPerResource = c.quantityPerResource;
  const std::vector<std::uint8_t> bytes = EventRecordBuild(parts);
  // errno is cleared so a cause is reported only when the write set one.
  errno = 0;
  PlanRecordChange change(plan->slot);
  if (!change.Write(bytes.data(), bytes.size())) {
    const int cause = errno;
    change.Rollback();
    *error = "event " + Quoted(name) + " could not be written" +
             (cause != 0 ? std::string(": ") + std::strerror(cause) : std::string());
    return false;
  }
  // By this point the record is in the file; only entering it into the tables failed.
  if (PlanPutEvent(plan, bytes.data(), bytes.size()) != 1) {
    *error = "event " + Quoted(name) + " could not be entered";
    return false;
  }
  return true;
}

}  // namespace tavlin
