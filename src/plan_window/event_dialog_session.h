// What the event dialog and the two list dialogs it opens share while it
// is open: the window and plan, the event as read, and whether a
// refusal is being shown (leaving a field then recalculates nothing, so
// that one wrong field gives one message).
#pragma once

#include <cstdint>
#include <vector>

#include "plan/plan_edit.h"
#include "plan/plan_state.h"
#include "platform/types.h"

namespace tavlin {

struct PlanWindowState;

struct EventDialogSession {
  PlanWindowState* window = nullptr;
  PlanState* plan = nullptr;
  platform::WindowHandle dialog = nullptr;
  PlanEventDraft draft;  // the event as read (a new one: the plan's defaults)
  bool refusing = false;
  bool ending = false;
};

// The session of the open event dialog, nullptr when none is open.
EventDialogSession* PlanEventDialogSession();

}  // namespace tavlin
