// The plan option dialogs of the plan window: plan information (command
// 21, dialog 9022), scale (32, 9030), shift all events (34, 9035) and
// colors and fonts (35, 9036).
//
// Each dialog's OK makes its whole change of the plan file through one
// `PlanRecordChange`, in one function per dialog (the *Store functions
// below): when a write fails the change is rolled back, the header, the
// events and the screen stay as they were, and the user is told. An OK
// that changes nothing writes nothing and leaves the plan unmodified.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "os/geometry.h"
#include "os/types.h"
#include "plan/plan_change.h"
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

// The dialog procedures.
platform::LResult PLANDLGHDR(platform::WindowHandle dialog, unsigned message,
                             platform::WParam wparam, platform::LParam lparam);
platform::LResult PLANDLGSCALE(platform::WindowHandle dialog, unsigned message,
                               platform::WParam wparam, platform::LParam lparam);
platform::LResult PLANDLGSHIFT(platform::WindowHandle dialog, unsigned message,
                               platform::WParam wparam, platform::LParam lparam);
platform::LResult PLANDLGCOLORS(platform::WindowHandle dialog, unsigned message,
                                platform::WParam wparam, platform::LParam lparam);

// --- The change of each dialog's OK. Each returns true when the plan file
// took it whole (the window then shows it); false after the change was
// rolled back and the user told.

// The header `header` as the information dialog made it; the defaults it
// names are entered in the tables.
bool PlanInfoStore(PlanWindowState* st, const PlanHeader& header);
// The header with a new scale; the view goes back to the scale origin.
bool PlanScaleStore(PlanWindowState* st, const PlanHeader& header);
// Every event without predecessors moved by `shift` seconds; the plan
// reloads with its view reset.
bool PlanShiftStore(PlanWindowState* st, std::int32_t shift);

// What the colors dialog's OK stores.
struct PlanColorsChoice {
  int gridChoice = 0;        // 0, 1, 2 (bits 0-2 of colorFlags)
  int eventChoice = -1;      // 0, 1, 2; -1 none chosen
  platform::ColorRef working[6] = {};  // grid background, labels, lines,
                                       // event background, text, border
  bool applyToAll = false;   // "&Apply to all existing events in plan."
  bool fontsChanged = false; // a font was chosen
};
// The header's colors, the selected event's (or the new events') choice,
// the other events when asked, and the kept font record when a font was
// chosen or the plan has none; the window repaints with them.
bool PlanColorsStore(PlanWindowState* st, const PlanColorsChoice& choice);

// Ends a dialog's change: true when `ok`; otherwise rolls `change` back,
// tells the user that the plan is unchanged, and gives false.
bool PlanFinishChange(PlanWindowState* st, PlanRecordChange* change, bool ok);

// --- Shared by the dialog files.
namespace plandlg {

// The window state of the plan window a dialog works on.
PlanWindowState* StateOf(platform::WindowHandle planWindow);
// Refuses a field: message `textId` (caption "Error", warning icon), the
// focus back on `id`, its text selected.
void Refuse(platform::WindowHandle dialog, int id, int textId);
void Refuse(platform::WindowHandle dialog, int id, int textId, int low, int high);
// The text of the selected line of combo box `id`; empty when none.
std::string SelectedText(platform::WindowHandle dialog, int id);
// Selects the line that equals `text` exactly (names are case-sensitive);
// none when there is no such line. Returns the index or -1.
int SelectExact(platform::WindowHandle dialog, int id, std::string_view text);

}  // namespace plandlg

}  // namespace tavlin
