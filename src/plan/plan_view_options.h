// What the plan grid shows beyond the events, chosen in the plan window's
// Options menu and kept in the settings file, one key each, "1" on and
// anything else (or no key) off:
//
//   ShowPredecessorLinks  a connector from each predecessor's end to its
//                         successor's start (window and printed layout)
//   ShowDrivingChain      the selected event's driving chain highlighted
//   ShowDaysOff           the default calendar's days off shaded in the Day
//                         and Week scales (window and printed layout)
//
// All are off in a new settings file, so a plan looks as it always did
// until the user turns one on.
#pragma once

#include <string_view>

namespace tavlin {

struct PlanViewOptions {
  bool links = false;
  bool chain = false;
  bool daysOff = false;
  friend bool operator==(const PlanViewOptions&, const PlanViewOptions&) = default;
};

enum class PlanViewOption { kLinks, kChain, kDaysOff };

// The settings key of an option.
std::string_view PlanViewOptionKey(PlanViewOption option);

// The options as the settings file holds them.
PlanViewOptions PlanReadViewOptions();

// Writes one option through to the settings file; non-zero on success.
int PlanWriteViewOption(PlanViewOption option, bool on);

// The option's value in `options`, and `options` with it set.
bool PlanViewOptionOf(const PlanViewOptions& options, PlanViewOption option);
void PlanSetViewOption(PlanViewOptions* options, PlanViewOption option, bool on);

}  // namespace tavlin
