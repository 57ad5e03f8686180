/*
 * Maps each view option to its own settings key and reads or writes it through the profile as "1"
 * or "0". PlanViewOptionOf and PlanSetViewOption get and set the struct's three flags by the same
 * enum, so PlanReadViewOptions can loop over the enum and set each field in turn.
 */
#include "plan/plan_view_options.h"

#include "settings/settings.h"

namespace tavlin {

std::string_view PlanViewOptionKey(PlanViewOption option) {
  switch (option) {
    case PlanViewOption::kLinks: return "ShowPredecessorLinks";
    case PlanViewOption::kChain: return "ShowDrivingChain";
    case PlanViewOption::kDaysOff: return "ShowDaysOff";
  }
  return "";
}

PlanViewOptions PlanReadViewOptions() {
  PlanViewOptions options;
  for (PlanViewOption o : {PlanViewOption::kLinks, PlanViewOption::kChain, PlanViewOption::kDaysOff}) {
    // Only the exact text "1" turns an option on; the "0" default also covers a key the settings
    // file lacks.
    PlanSetViewOption(&options, o, ProfileRead(PlanViewOptionKey(o), "0") == "1");
  }
  return options;
}

int PlanWriteViewOption(PlanViewOption option, bool on) {
  // ProfileWrite's result is passed on unchanged.
  return ProfileWrite(PlanViewOptionKey(option), on ? "1" : "0");
}

bool PlanViewOptionOf(const PlanViewOptions& options, PlanViewOption option) {
  switch (option) {
    case PlanViewOption::kLinks: return options.links;
    case PlanViewOption::kChain: return options.chain;
    case PlanViewOption::kDaysOff: return options.daysOff;
  }
  return false;
}

void PlanSetViewOption(PlanViewOptions* options, PlanViewOption option, bool on) {
  switch (option) {
    case PlanViewOption::kLinks: options->links = on; break;
    case PlanViewOption::kChain: options->chain = on; break;
    case PlanViewOption::kDaysOff: options->daysOff = on; break;
  }
}

}  // namespace tavlin
