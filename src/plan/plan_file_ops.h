// Operations on a plan file as a whole or on several of its records at
// once: moving the events of whole lines, deleting an event (refused while
// another event names it as a predecessor), renaming the references to an
// event, the line commands Insert, Clear and Delete Line, the record work
// of Duplicate, Save and Save As.
//
// They work on the `PlanState` of an open plan and write through the record
// file engine into its working copy, setting `modified` where they change
// records. The tables are not touched: where the plan window must reload
// them (message 1074) the operation asks its `PlanView`; otherwise the
// reload is the caller's.
//
// SAVE AS of a named plan never touches the old plan file or its working
// copy until the new plan is complete:
//   1. the working copy is copied byte for byte into a new temporary file
//      "~ZT####.TMP" of the data directory;
//   2. that copy gets the header with the new name (through a working copy
//      of its own, committed);
//   3. it is renamed to the new plan file name in one step, so the name
//      never holds a half-written file;
//   4. the new file is opened on a working copy, and the plan index gets
//      the new name's entry;
//   5. only then is the old working copy dropped (the old plan file keeps
//      its last saved state) and the state moved to the new file.
// A failure at any step removes what the earlier steps made and leaves the
// plan name, the header, the old working copy and the old plan file as they
// were. Save As of an "UNTITLED" plan makes the plan's own file the named
// plan's file: the header and the index entry are written first and undone
// again if the commit fails.
#pragma once

#include <string_view>

#include "os/types.h"
#include "plan/plan_change.h"
#include "plan/plan_state.h"

namespace tavlin {

// What the operations ask of the window that shows the plan. The defaults
// suit an owner without a window (a tool, a test).
class PlanView {
 public:
  virtual ~PlanView() = default;
  // The owner of message boxes.
  virtual platform::WindowHandle Window() { return nullptr; }
  // Repaint the whole window.
  virtual void Invalidate() {}
  // Reload the tables from the working copy; the plan window posts 1074
  // with wParam `reset`.
  virtual void RequestReload(bool /*reset*/) {}
  // The plan is now called `name` (the window sets its caption).
  virtual void NameChanged(std::string_view /*name*/) {}
  // Duplicate: run the event dialog on the event named by the selected
  // name (read by that name); true when it ended with OK.
  virtual bool EditEvent(PlanState& /*state*/) { return false; }
};

// Results beyond "1 done" and "0 nothing done".
constexpr int kPlanOpRefused = -1;       // refused, after a message
constexpr int kPlanOpFileError = -2;     // the record file failed; the rest was not attempted
constexpr int kPlanOpNotCommitted = -3;  // Save: the commit failed; the working copy stays
                                         // open and `modified` as it was
constexpr int kPlanOpNotReopened = -4;   // saved, but the plan file could not be opened again:
                                         // the state has no slot and the window must close

// For every line from `firstLine` to `lastLine` (kept within 1-255) and each
// event on it in the lines table: reads its record, adds `offset` to `line`
// and writes it back. An event whose line would leave 1-255 is left where
// it is. Returns 1, or kPlanOpFileError when a record could not be written.
// REQUIRES: the tables are loaded.
int PlanShiftLines(PlanState* state, int firstLine, int lastLine, int offset);

// Deletes the event `name` (a 16-byte field) unless another event lists it
// among its predecessors: then shows "\"%s\" cannot be deleted.  It is a
// predecessor for \"%s\"." (naming the first such event in key order) and
// refuses. An event listing itself does not keep itself from deletion.
// Returns 1 deleted, 0 no such event, kPlanOpRefused, kPlanOpFileError.
int PlanDeleteEvent(PlanView& view, PlanState* state, const char name[16]);

// Gives every predecessor reference to `oldName` the name `newName` (the
// event dialog renames an event). Refused (0) when `newName` is empty, one
// of the two header keys, or already has a record. Returns 1 done, 0
// refused, kPlanOpFileError.
int PlanRenameReferences(PlanState* state, const char oldName[16], const char newName[16]);
// The same as part of a larger change: the rewritten records go through
// `change`, and a failure is left to the caller to roll back.
int PlanRenameReferencesIn(PlanState* state, const char oldName[16], const char newName[16],
                           PlanRecordChange* change);

// The line commands, on the selected line (`selection->line`) after the
// line dialogs. Each ends by clearing the selection, repainting and asking
// for a reload.
//
// Clear Line: deletes the line's events in list order, stopping at the
// first refusal. Returns the number deleted, or the refusal or failure.
int PlanClearLine(PlanView& view, PlanState* state, PlanSelection* selection);
// Delete Line: as Clear Line, and when every event of the line is gone the
// lines below move up one. With no line selected but an event selected,
// deletes that event. Returns 1 done, 0 nothing selected, or the refusal
// or failure (the lines then stay where they are).
int PlanDeleteLine(PlanView& view, PlanState* state, PlanSelection* selection);
// Insert Line: for a selected line 1-254, moves it and the lines below
// down one; refused with "Cannot Insert if last line is used." when line
// 255 holds an event. Returns 1 done, 0 nothing to do, kPlanOpRefused, or
// kPlanOpFileError.
int PlanInsertLine(PlanView& view, PlanState* state, PlanSelection* selection);

// Duplicate, once the Duplicate dialog has put the chosen event's name into
// `selection->name`: writes a copy of its record under a new four-digit name,
// selects the copy and runs the event dialog on it (`view.EditEvent`). OK
// clears the selected line and names; otherwise the copy is deleted again
// and the chosen event is selected as before. Returns 1 after OK, 0 when
// cancelled or nothing is chosen, kPlanOpRefused when the new name has a
// record already (after "Event \"%s\" already exists.  Try another name."),
// kPlanOpFileError.
int PlanDuplicate(PlanView& view, PlanState* state, PlanSelection* selection);

// Save: commits the working copy over the plan file and opens a new
// working copy; clears `modified`. Returns 1 saved, 0 the plan is untitled
// (the caller runs Save As), kPlanOpNotCommitted, kPlanOpNotReopened.
int PlanSave(PlanState* state);

// Save As under `newName` (at most 15 characters are taken), as described
// above. Refuses an empty name, "UNTITLED" and a name the plan index has,
// with the messages of the name check. Messages: "Unable to create a new
// file." when no new file can be made, "Unable to write to the new file."
// when it cannot be written, and one giving the code when the plan index
// cannot be written. On success the state is on the new plan's working
// copy, named `newName`, not modified, and `view.NameChanged` was called.
// Returns 1; 0 after a message (everything as it was); kPlanOpNotReopened
// (an untitled plan saved under its name whose file could not be opened
// again).
int PlanSaveAs(PlanView& view, PlanState* state, std::string_view newName);

}  // namespace tavlin
