// Plan statistics shared by the printed plan summary and the plan
// information dialog: counts, sums and duration figures over the events of
// a loaded plan, and the resources its events use.
//
// Sound arithmetic kept here:
//  - money and work are summed in 64 bits (24 events of 99,999,999 cents
//    each pass 32 bits);
//  - the average duration is the exact integer mean (sum / count): a
//    running floating-point mean of eight durations averaging 31,500 s gave
//    31,499.999... and printed a minute short;
//  - with no events there is no minimum duration (`hasEvents` false), rather
//    than a sentinel that prints as 11574 days;
//  - placeholders (predecessor names without a record) are no events.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plan/plan_state.h"

namespace tavlin {

struct PlanSummary {
  int events = 0;
  std::int64_t totalWork = 0;        // seconds, sum of quantityAll
  bool hasEvents = false;
  std::int32_t minimumDuration = 0;  // seconds; 0 when there are no events
  std::int32_t maximumDuration = 0;
  std::int32_t averageDuration = 0;  // exact mean, truncated to whole seconds
  int resourcesUsed = 0;
  std::int64_t resourceCost = 0;     // cents
  std::int64_t resourceIncome = 0;
  std::int64_t fixedCost = 0;
  std::int64_t fixedIncome = 0;
  // Whether an event's stored cost or income total stopped at the 32-bit
  // limit of its record, so the sums above are less than the truth.
  bool costLimited = false;
  bool incomeLimited = false;
  // Names of the resources assigned to at least one event, in key order.
  std::vector<std::string> resourceNames;
};

// Fills `out` from the state's tables; returns the number of events.
int PlanSummarize(const PlanState& state, PlanSummary* out);

// The cost and income booked for each assignment of the event in
// `state->calc`, summed day by day exactly as the event's totals are (each
// day's amount truncated to whole cents), so the per-assignment lines add up
// to the totals. Times the event again on a copy of the calculation block;
// the block is left as it was.
struct PlanAssignmentMoney {
  std::array<std::int64_t, 8> cost{};
  std::array<std::int64_t, 8> income{};
  // Whether a day's charge of the assignment stopped at the money limit:
  // its sum is less than the truth.
  std::array<bool, 8> costLimited{};
  std::array<bool, 8> incomeLimited{};
};
PlanAssignmentMoney PlanMoneyByAssignment(PlanState* state);

}  // namespace tavlin
