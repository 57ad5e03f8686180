// The templates of the plan window's event dialogs: the event (9009), the
// predecessors (9010), the resource assignments (9011), the event pickers
// Duplicate, Delete and Modify (9014-9016) and the line dialogs Insert,
// Clear and Delete Line (9017-9019), with the ids of their controls.
// Positions and sizes are in dialog units.
#pragma once

#include <vector>

#include "platform/dialog.h"

namespace tavlin {

inline constexpr int kDlgEvent = 9009;
inline constexpr int kDlgPredecessors = 9010;
inline constexpr int kDlgAssignments = 9011;
inline constexpr int kDlgDuplicateEvent = 9014;
inline constexpr int kDlgDeleteEvent = 9015;
inline constexpr int kDlgModifyEvent = 9016;
inline constexpr int kDlgInsertLine = 9017;
inline constexpr int kDlgClearLine = 9018;
inline constexpr int kDlgDeleteLine = 9019;

// Controls, by dialog.
enum EventControlId : int {
  // 9009
  kIdEventName = 105,
  kIdEventDescription = 106,
  kIdEventStart = 108,
  kIdEventEnd = 302,
  kIdEventDuration = 306,
  kIdEventTotalTime = 305,
  kIdEventMethod = 111,
  kIdEventDays = 150,
  kIdEventHours = 129,
  kIdEventMinutes = 130,
  kIdEventShowDays = 152,
  kIdEventDayIs8Hours = 151,
  kIdEventLine = 109,
  kIdEventClass = 107,
  kIdEventFixedCost = 115,
  kIdEventFixedIncome = 114,
  kIdEventNotes = 118,
  kIdEventUsage = 134,
  kIdEventResourceIncome = 307,
  kIdEventResourceCost = 308,
  kIdEventTotalIncome = 405,
  kIdEventTotalCost = 404,
  kIdEventMoneyNote = 406,  // says a total marked "*" stopped at the money limit
  kIdEventPredecessorList = 125,
  kIdEventResourceList = 122,
  kIdEventPredecessors = 14,
  kIdEventResources = 15,
  kIdEventCalculate = 20,
  kIdEventPrint = 27,
  // 9010
  kIdPriorExisting = 121,
  kIdPriorSelected = 104,
  // 9010 and 9011
  kIdListInsert = 21,
  kIdListDelete = 12,
  kIdListUp = 18,
  kIdListDown = 19,
  // 9011
  kIdAssignResources = 122,
  kIdAssignUsage = 124,
  kIdAssignCalendars = 123,
  kIdAssignReplace = 22,
  kIdAssignAdd = 10,
  kIdAssignSelected = 104,
  // 9014-9016
  kIdPickName = 104,
  // 9017-9019
  kIdLineNumber = 105,
};

// The templates, for the program to register at start-up.
std::vector<platform::DialogTemplate> EventDialogTemplates();

}  // namespace tavlin
