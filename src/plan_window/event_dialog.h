// The plan window's event dialogs: the event itself (9009, `PLANDLGEVENT`)
// with its predecessors (9010, `PLANDLGPRIOR`) and resource assignments
// (9011, `PLANDLGRESRC`), the event pickers of Duplicate, Delete and Modify
// (9014-9016, `PLANDLGEDITEVENT`) and the line dialogs of Insert, Clear and
// Delete Line (9017-9019, `PLANDLGEDITLINE`), and the window's commands
// 10-16 that open them.
//
// The event dialog keeps the event's record and works on the plan's
// calculation block: it recalculates as fields change and writes nothing
// before OK. OK writes every record it changes (the event, and the
// predecessor lists of other events when the event is renamed) as one
// change (`PlanEditStoreEvent`): when a write fails, the plan is put back as
// it was before the dialog opened and the user is told.
//
// Where the dialogs are stricter than a literal reading, on purpose:
//  - a number field that does not read as a whole number (days, hours,
//    minutes, line, the money fields) is refused with a message that names
//    the field and what it takes, and the focus on it, never read as 0; an
//    empty days, hours, minutes or money field counts as 0;
//  - days, hours and minutes each hold at most what 32-bit seconds can
//    (24855 days, 74565 days of 8 hours, 596523 hours, 35791394 minutes);
//    an amount that does not fit together, or a duration that would end
//    the event past the valid time window, is refused;
//  - a fixed amount is refused alike when it is no number, negative or
//    above 21,474,836.47, naming Fixed Cost or Fixed Income;
//  - a money total that stopped at the 32-bit limit is marked "*" and a
//    note under the totals says so;
//  - the event lists offer only events that have a record: a name that is
//    only a placeholder for a missing record can be neither edited nor made
//    a predecessor (its successor could never be timed);
//  - a name that other events list as a predecessor without its record is
//    refused when the event follows one of them (it would wait for itself);
//  - the exclusion marks of the predecessor dialog are cleared again when
//    it ends, and never reach the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/types.h"
#include "plan/plan_change.h"
#include "plan/plan_state.h"
#include "platform/messages.h"

namespace tavlin {

struct PlanWindowState;

// The event dialog's parameter: low word 0 a new event, else the selected
// event; high word 1 reads the record by the selected name (Duplicate).
inline constexpr platform::LParam kEventDialogNew = 0;
inline constexpr platform::LParam kEventDialogSelected = 1;
inline constexpr platform::LParam kEventDialogBySelectedName = 0x10001;

// Runs the event dialog on the window's plan: 1 after OK, 2 otherwise.
int PlanEventDialog(PlanWindowState* st, platform::LParam param);

// The window's commands 10-16.
void PlanWndEventCommand(PlanWindowState* st, int command);
// Message 1225: the event dialog on a new (lParam 0) or the selected event.
void PlanWndEventDialogMessage(PlanWindowState* st, platform::LParam lparam);

// The dialog procedures: each is its session's (platform/dialog_session.h).
// 9010 and 9011 are opened by the event dialog, on its state
// (event_dialog_session.h), and change the plan's calculation block on OK.
platform::LResult PLANDLGEVENT(platform::WindowHandle dialog, unsigned message,
                               platform::WParam wparam, platform::LParam lparam);
platform::LResult PLANDLGPRIOR(platform::WindowHandle dialog, unsigned message,
                               platform::WParam wparam, platform::LParam lparam);
platform::LResult PLANDLGRESRC(platform::WindowHandle dialog, unsigned message,
                               platform::WParam wparam, platform::LParam lparam);
platform::LResult PLANDLGEDITEVENT(platform::WindowHandle dialog, unsigned message,
                                   platform::WParam wparam, platform::LParam lparam);
platform::LResult PLANDLGEDITLINE(platform::WindowHandle dialog, unsigned message,
                                  platform::WParam wparam, platform::LParam lparam);

// The event dialog's routines over its controls and the calculation block.
// PlanEventRead's results: 1, or the field that refused.
enum PlanEventReadResult : int {
  kEventReadOk = 1,
  kEventReadStart = -1,    // the start time does not parse
  kEventReadDays = -2,     // not a whole number of zero or more
  kEventReadHours = -3,
  kEventReadMinutes = -4,
  kEventReadTooLong = -5,  // the amount does not fit, or ends past the window
};
void PlanEventFill(platform::WindowHandle dialog, PlanState* state,
                   const std::vector<std::uint8_t>& record);
int PlanEventRead(platform::WindowHandle dialog, PlanState* state);
void PlanEventShow(platform::WindowHandle dialog, PlanState* state);

}  // namespace tavlin
