// The plan option dialogs of the plan window: plan information (command
// 21, dialog 9022), scale (32, 9030), shift all events (34, 9035) and
// colors and fonts (35, 9036).
//
// Each dialog's OK makes its whole change of the plan through one call of
// the editing interface (plan/plan_edit.h): when a write fails the change
// is rolled back, the header, the events and the screen stay as they were,
// and the user is told. An OK that changes nothing writes nothing and
// leaves the plan unmodified.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "os/geometry.h"
#include "os/types.h"
#include "plan/plan_change.h"
#include "plan/plan_edit.h"
#include "plan/plan_records.h"
#include "platform/messages.h"

namespace tavlin {

struct PlanWindowState;

// Registers the four templates; part of RegisterPlanWindowClasses.
void RegisterPlanDialogs();

// Runs the dialog of the command on the plan window: 1 after OK, 2 after
// Cancel.
int PlanInfoDialog(PlanWindowState* st);
int PlanScaleDialog(PlanWindowState* st);
int PlanShiftDialog(PlanWindowState* st);
int PlanColorsDialog(PlanWindowState* st);

// The dialog procedures: each is its session's (platform/dialog_session.h),
// whose state is the plan window the dialog was opened for.
platform::LResult PLANDLGHDR(platform::WindowHandle dialog, unsigned message,
                             platform::WParam wparam, platform::LParam lparam);
platform::LResult PLANDLGSCALE(platform::WindowHandle dialog, unsigned message,
                               platform::WParam wparam, platform::LParam lparam);
platform::LResult PLANDLGSHIFT(platform::WindowHandle dialog, unsigned message,
                               platform::WParam wparam, platform::LParam lparam);
platform::LResult PLANDLGCOLORS(platform::WindowHandle dialog, unsigned message,
                                platform::WParam wparam, platform::LParam lparam);

// What an edit of the plan came to, as the window shows it: true when it
// took (written, or nothing to write); after a failed write the user is
// told that the plan is unchanged, or, when it could not be put back, the
// window reloads what the file holds.
bool PlanWndEdited(PlanWindowState* st, PlanEditResult result);

// --- Shared by the dialog files.
namespace plandlg {

// The window state of the plan window a dialog works on.
PlanWindowState* StateOf(platform::WindowHandle planWindow);
// The text of the selected line of combo box `id`; empty when none.
std::string SelectedText(platform::WindowHandle dialog, int id);
// Selects the line that equals `text` exactly (names are case-sensitive);
// none when there is no such line. Returns the index or -1.
int SelectExact(platform::WindowHandle dialog, int id, std::string_view text);

}  // namespace plandlg

}  // namespace tavlin
