// The plan window's event and line commands (10-16), the event picker
// (9014-9016) and the line dialogs (9017-9019) they open, and message 1225.
#include <cstring>
#include <string>

#include "catalog/records.h"
#include "childwin/child_window.h"
#include "childwin/dialog_refuse.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "plan/plan_event_edit.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_records.h"
#include "plan_window/event_dialog.h"
#include "plan_window/plan_window.h"
#include "plan_window/plan_window_state.h"
#include "platform/dialog.h"
#include "os/message_box.h"
#include "platform/dialog_session.h"
#include "platform/window.h"
#include "resources/event_dialogs.h"
#include "strings/string_table.h"

namespace tavlin {

using platform::LParam;
using platform::LResult;
using platform::WindowHandle;
using platform::WParam;

namespace {

// The picker field holds as many characters as the event record's name field.
constexpr int kNameChars = FieldChars(&EventRecord::name);
constexpr int kLastInsertableLine = kPlanMaxLine - 1;  // 254

constexpr const char* kTextNotWritten =
    "The plan could not be written.  It is as it was before the command.";

constexpr platform::DialogField kPickerFields[] = {{kIdPickName, kNameChars}};
constexpr platform::DialogField kLineFields[] = {{kIdLineNumber, kPlanLineDigits}};

// Only kPlanOpFileError shows a box, titled "Error" when the string table has no text for
// kStrError; any other result passes silently.
void TellFileError(PlanWindowState* st, int result) {
  if (result != kPlanOpFileError) return;
  platform::ShowMessageBox(st->window, kTextNotWritten, StringText(kStrError).value_or("Error"),
                           platform::kMbOk | platform::kMbIconHand);
}

void AfterChange(PlanWindowState* st, int result) {
  TellFileError(st, result);
}

// The picker and the line dialogs work on the plan window's selection.
void PickerInit(WindowHandle dialog, PlanWindowState& st) {
  // Fills the combo with every event name, then preselects the selected event: first an exact
  // match, else whatever ComboFindString returns.
  WindowHandle combo = platform::GetDlgItem(dialog, kIdPickName);
  for (const PlanEventName& e : PlanEventNames(st.plan)) platform::ComboAddString(combo, e.name);
  const std::string selected(TextOf(st.selection.name));
  if (selected.empty()) return;
  int at = platform::ComboFindStringExact(combo, -1, selected);
  if (at < 0) at = platform::ComboFindString(combo, -1, selected);
  if (at >= 0) {
    platform::ComboSetCurSel(combo, at);
    platform::SetDlgItemText(dialog, kIdPickName, platform::ComboGetText(combo, at));
  }
}

// The name in the picker's field is the choice: it is the selected item's
// text when one was chosen, and what was typed otherwise.
bool PickerOk(WindowHandle dialog, PlanWindowState& st) {
  // The key starts zeroed, so an empty field gives entry 0 and the choice is refused.
  char key[16] = {};
  SetText(key, platform::GetDlgItemText(dialog, kIdPickName, kNameChars));
  const int entry = key[0] != '\0' ? PlanFindEntry(st.plan, key) : 0;
  EventEntry e;
  // A name that is not found, cannot be read or names a placeholder is refused, and the dialog
  // stays open.
  if (entry <= 0 || PlanReadEntry(st.plan, entry, &e) != 1 || PlanIsPlaceholder(e)) {
    childwin::RefuseField(dialog, kIdPickName, childwin::kRefuseError, kStrUniqueName);
    return false;
  }
  std::memcpy(st.selection.name, key, sizeof key);
  st.selection.entry = static_cast<std::uint16_t>(entry);
  // Clearing the line makes the commands that follow act on the chosen event rather than on a
  // line.
  st.selection.line = 0;
  return true;
}

void LineInit(WindowHandle dialog, PlanWindowState& st) {
  if (st.selection.line != 0) platform::SetDlgItemInt(dialog, kIdLineNumber, st.selection.line, false);
}

bool LineOk(WindowHandle dialog, PlanWindowState& st) {
  bool ok = false;
  const long line = platform::GetDlgItemInt(dialog, kIdLineNumber, &ok, false);
  // Accepts 1 to kLastInsertableLine; 0, 255 or text that is not a number is refused with that
  // upper bound.
  if (!ok || line < 1 || line > kLastInsertableLine) {
    childwin::RefuseField(dialog, kIdLineNumber, childwin::kRefuseError, kStrLineRangeEdit,
                          kLastInsertableLine);
    return false;
  }
  st.selection.line = static_cast<std::uint16_t>(line);
  return true;
}

constexpr platform::DialogHandlers<PlanWindowState> kPickerDialog{
    .init = PickerInit, .ok = PickerOk, .fields = kPickerFields, .procedure = PLANDLGEDITEVENT};
constexpr platform::DialogHandlers<PlanWindowState> kLineDialog{
    .init = LineInit, .ok = LineOk, .fields = kLineFields, .procedure = PLANDLGEDITLINE};

int RunOn(PlanWindowState* st, int templateId,
          const platform::DialogHandlers<PlanWindowState>& handlers) {
  // The state is the dialog's data, so the handlers write st.selection directly before the command
  // runs.
  return platform::RunDialog(templateId, st->window, handlers, *st);
}

void Duplicate(PlanWindowState* st) {
  if (RunOn(st, kDlgDuplicateEvent, kPickerDialog) != platform::kIdDialogOk) return;
  // Runs only when the picker closed with OK; PlanDuplicate works on the selection the picker just
  // set.
  AfterChange(st, PlanDuplicate(*st, &st->plan, &st->selection));
}

void DeleteEvent(PlanWindowState* st) {
  if (RunOn(st, kDlgDeleteEvent, kPickerDialog) != platform::kIdDialogOk) return;
  // The picker cleared the selected line: this deletes the chosen event.
  AfterChange(st, PlanDeleteLine(*st, &st->plan, &st->selection));
}

void Modify(PlanWindowState* st) {
  if (RunOn(st, kDlgModifyEvent, kPickerDialog) != platform::kIdDialogOk) return;
  // The picker set the selection, and the event dialog for that entry is posted so that it opens
  // after this command returns.
  platform::PostMessage(st->window, kMsgPlanEventDialog, 0, kEventDialogSelected);
}

void LineCommand(PlanWindowState* st, int templateId, int (*operation)(PlanView&, PlanState*, PlanSelection*)) {
  if (RunOn(st, templateId, kLineDialog) != platform::kIdDialogOk) return;
  // Whatever the line operation returns goes to AfterChange, which reports only a file error.
  AfterChange(st, operation(*st, &st->plan, &st->selection));
}

}  // namespace

bool PlanWindowState::EditEvent(PlanState&) {
  // Opens the event dialog on the selected name and reports whether it closed with OK.
  return PlanEventDialog(this, kEventDialogBySelectedName) == platform::kIdDialogOk;
}

void PlanWndEventCommand(PlanWindowState* st, int command) {
  switch (command) {
    case childwin::kCmdEventNew:
      platform::PostMessage(st->window, kMsgPlanEventDialog, 0, kEventDialogNew);
      break;
    case childwin::kCmdEventDuplicate: Duplicate(st); break;
    case childwin::kCmdEventDelete: DeleteEvent(st); break;
    case childwin::kCmdEventModify: Modify(st); break;
    case childwin::kCmdLineInsert: LineCommand(st, kDlgInsertLine, PlanInsertLine); break;
    case childwin::kCmdLineClear: LineCommand(st, kDlgClearLine, PlanClearLine); break;
    case childwin::kCmdLineDelete: LineCommand(st, kDlgDeleteLine, PlanDeleteLine); break;
    default: break;
  }
}

void PlanWndEventDialogMessage(PlanWindowState* st, LParam lparam) {
  // A non-zero low word means editing an existing entry, which needs a selection; nothing opens
  // while a drag is under way.
  const bool edit = platform::LoWord(static_cast<std::uintptr_t>(lparam)) != 0;
  if (edit && st->selection.entry == 0) return;
  if (st->dragMode != kDragNone) return;
  PlanEventDialog(st, lparam);
}

LResult PLANDLGEDITEVENT(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  // Both procedures hand everything to the shared dialog session; the handler set passed to
  // RunDialog decides what each dialog does.
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}

LResult PLANDLGEDITLINE(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}

}  // namespace tavlin
