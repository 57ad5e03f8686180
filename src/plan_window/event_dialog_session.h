// What the event dialog and the two list dialogs it opens share while it
// is open: the window and plan, the event's record as read, and whether a
// refusal is being shown (leaving a field then recalculates nothing, so
// that one wrong field gives one message).
#pragma once

#include <cstdint>
#include <vector>

#include "os/types.h"
#include "plan/plan_state.h"

namespace tavlin {

struct PlanWindowState;

struct EventDialogSession {
  PlanWindowState* window = nullptr;
  PlanState* plan = nullptr;
  platform::WindowHandle dialog = nullptr;
  std::vector<std::uint8_t> record;  // the event's record as read (a new one: 186 bytes)
  char oldKey[16] = {};              // its key; empty for a new event
  int edited = 0;                    // its events-table entry; 0 for a new event
  bool refusing = false;
  bool ending = false;
};

// The session of the open event dialog, nullptr when none is open.
EventDialogSession* PlanEventDialogSession();

}  // namespace tavlin
