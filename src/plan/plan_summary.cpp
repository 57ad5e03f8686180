/*
 * Adds up figures over a plan's events, and recomputes the money of the event in the calculation
 * block by assignment.
 */
#include "plan/plan_summary.h"

#include <cstdint>

#include <algorithm>
#include <cstring>
#include <set>

#include "plan/plan_timing.h"

namespace tavlin {

// Scans every entry number up to the events table's capacity, skipping free entries and
// placeholders; the first real event seeds the minimum and maximum duration. Returns the count of
// events.
int PlanSummarize(const PlanState& state, PlanSummary* out) {
  *out = PlanSummary{};
  // A 64-bit sum keeps many 32-bit durations from overflowing.
  std::int64_t durationSum = 0;
  // The set drops resources used by several events.
  std::set<std::string> used;  // byte-wise order, the key order of names
  const int capacity = PlanTableCapacity(state.eventsTable);
  for (int entry = 1; entry <= capacity; ++entry) {
    EventEntry e;
    if (PlanReadEntry(state, entry, &e) != 1 || PlanIsPlaceholder(e)) continue;
    if (!out->hasEvents) {
      out->minimumDuration = e.duration;
      out->maximumDuration = e.duration;
      out->hasEvents = true;
    }
    ++out->events;
    out->totalWork += e.quantityAll;
    out->minimumDuration = std::min(out->minimumDuration, e.duration);
    out->maximumDuration = std::max(out->maximumDuration, e.duration);
    durationSum += e.duration;
    out->resourceCost += e.resourceCost;
    out->resourceIncome += e.resourceIncome;
    // A total standing at the money limit marks the sum as limited.
    out->costLimited |= PlanMoneyLimited(e.resourceCost);
    out->incomeLimited |= PlanMoneyLimited(e.resourceIncome);
    out->fixedCost += e.fixedCost;
    out->fixedIncome += e.fixedIncome;
    // The bound keeps a resourceCount above the array size from reading past it.
    for (int i = 0; i < e.resourceCount && i < kPlanMaxAssignments; ++i) {
      PlanResourceEntry r;
      if (PlanReadResource(state, e.resources[i], &r) == 1) used.insert(std::string(TextOf(r.name)));
    }
  }
  // The average is truncated: durations 10 and 15 give 12.
  if (out->events > 0) out->averageDuration = static_cast<std::int32_t>(durationSum / out->events);
  out->resourceNames.assign(used.begin(), used.end());
  out->resourcesUsed = static_cast<int>(out->resourceNames.size());
  return out->events;
}

// Runs PlanCompute on the event already in the calculation block with an observer that adds each
// booked day's money to its assignment, then restores the block and the caller's observer, which
// sees none of these steps.
PlanAssignmentMoney PlanMoneyByAssignment(PlanState* state) {
  PlanAssignmentMoney money;
  const PlanCalc saved = state->calc;
  PlanDayObserver savedObserver = std::move(state->dayObserver);
  // Only days of the booking mode count: 'Q' for the time-for-all method, 'T' for every other.
  const char booked = state->calc.calcMethod == kCalcTimeForAll ? 'Q' : 'T';
  state->dayObserver = [&](const PlanDayStep& step) {
    if (step.mode != booked || step.assignment < 0 || step.assignment >= kPlanMaxAssignments) return;
    money.cost[static_cast<std::size_t>(step.assignment)] += step.cost;
    money.income[static_cast<std::size_t>(step.assignment)] += step.income;
    money.costLimited[static_cast<std::size_t>(step.assignment)] |= step.costLimited;
    money.incomeLimited[static_cast<std::size_t>(step.assignment)] |= step.incomeLimited;
  };
  PlanCompute(state);
  state->dayObserver = std::move(savedObserver);
  state->calc = saved;
  return money;
}

}  // namespace tavlin
