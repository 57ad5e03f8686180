// What the event dialog and the two list dialogs it opens share while it
// is open: the window and plan, the event as read, and whether a
// refusal is being shown (leaving a field then recalculates nothing, so
// that one wrong field gives one message). The caller of the event dialog
// keeps it for the dialog's life; it is the state of the dialog's session
// (platform/dialog_session.h) and of the list dialogs' sessions.
#pragma once

#include <cstdint>
#include <vector>

#include "os/types.h"
#include "plan/plan_edit.h"
#include "plan/plan_state.h"
#include "platform/messages.h"

namespace tavlin {

struct PlanWindowState;

struct EventDialogSession {
  PlanWindowState* window = nullptr;
  PlanState* plan = nullptr;
  platform::LParam param = 0;  // what the dialog opens on (event_dialog.h)
  platform::WindowHandle dialog = nullptr;
  PlanEventDraft draft;  // the event as read (a new one: the plan's defaults)
  bool refusing = false;
  bool ending = false;
};

// The predecessors (9010) and resources (9011) dialogs over the event
// dialog of `session`, which owns them: 1 after OK changed the calculation
// block, 2 otherwise.
int PlanPredecessorsDialog(EventDialogSession& session);
int PlanAssignmentsDialog(EventDialogSession& session);

}  // namespace tavlin
