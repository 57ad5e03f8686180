// The templates of the plan option dialogs: plan information (9022),
// scale (9030), shift all events (9035) and colors and fonts (9036), with
// the ids of their controls. Positions and sizes are in dialog units.
#pragma once

#include <vector>

#include "platform/dialog.h"

namespace tavlin {

inline constexpr int kDlgPlanInfo = 9022;
inline constexpr int kDlgPlanScale = 9030;
inline constexpr int kDlgPlanShift = 9035;
inline constexpr int kDlgPlanColors = 9036;

// Controls, by dialog.
enum PlanDialogControlId : int {
  // 9022
  kIdPlanDescription = 106,
  kIdPlanDefaultResource = 122,
  kIdPlanDefaultCalendar = 123,
  kIdPlanDefaultUsage = 124,
  kIdPlanNotes = 118,
  kIdPlanResourcesUsed = 117,
  kIdPlanStartTime = 304,
  kIdPlanEndTime = 302,
  kIdPlanDuration = 306,
  kIdPlanTotalIncome = 307,
  kIdPlanTotalCost = 308,
  kIdPlanResourceCount = 309,
  kIdPlanTotalTime = 402,
  kIdPlanEventCount = 401,
  // 9030
  kIdScaleColumn = 132,
  kIdScaleUnit = 113,
  kIdScaleResolution = 133,
  kIdScaleWidth = 144,
  kIdScaleHeight = 145,
  // 9035 (its list of units has the id of the scale's)
  kIdShiftQuantity = 112,
  kIdShiftUnit = 113,
  kIdShiftText = 9036,
  kIdShiftFrame = 9037,
  // 9036
  kIdColorsGridChoice = 170,
  kIdColorsGridBackground = 29,
  kIdColorsGridLabels = 30,
  kIdColorsGridLines = 31,
  kIdColorsEventGroup = 403,
  kIdColorsEventChoice = 171,
  kIdColorsEventBackground = 32,
  kIdColorsEventText = 33,
  kIdColorsEventBorder = 34,
  kIdColorsApplyAll = 172,
  kIdColorsGridFont = 37,
  kIdColorsEventFont = 38,
  kIdColorsSample = 173,
};

// The four templates, for the program to register at start-up.
std::vector<platform::DialogTemplate> PlanDialogTemplates();

}  // namespace tavlin
