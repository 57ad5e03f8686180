// The plan window's event and line commands (10-16), the event picker
// (9014-9016) and the line dialogs (9017-9019) they open, and message 1225.
#include <cstring>
#include <string>

#include "catalog/records.h"
#include "childwin/child_window.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "plan/plan_event_edit.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_records.h"
#include "plan_window/event_dialog.h"
#include "plan_window/plan_window.h"
#include "plan_window/plan_window_state.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "resources/event_dialogs.h"
#include "strings/string_table.h"

namespace tavlin {

using platform::LParam;
using platform::LResult;
using platform::WindowHandle;
using platform::WParam;

namespace {

constexpr unsigned kWarning = platform::kMbOk | platform::kMbIconExclamation;
constexpr int kNameChars = 15;
constexpr int kLineChars = 3;
constexpr int kLastInsertableLine = kPlanMaxLine - 1;  // 254

constexpr const char* kTextNotWritten =
    "The plan could not be written.  It is as it was before the command.";

// The plan the open picker or line dialog works on (one at a time).
PlanState* g_plan = nullptr;

int RunOn(PlanWindowState* st, int templateId, platform::DialogProc procedure) {
  PlanState* previous = g_plan;
  g_plan = &st->plan;
  const int result = platform::DialogBox(templateId, st->window, procedure, 0);
  g_plan = previous;
  return result;
}

void TellFileError(PlanWindowState* st, int result) {
  if (result != kPlanOpFileError) return;
  platform::ShowMessageBox(st->window, kTextNotWritten, StringText(kStrError).value_or("Error"),
                           platform::kMbOk | platform::kMbIconHand);
}

void AfterChange(PlanWindowState* st, int result) {
  TellFileError(st, result);
  st->modified = st->plan.modified;
}

bool Ended(WindowHandle dialog, int id) {
  if (id != platform::kIdDialogCancel) return false;
  platform::EndDialog(dialog, platform::kIdDialogCancel);
  return true;
}

void PickerInit(WindowHandle dialog) {
  WindowHandle combo = platform::GetDlgItem(dialog, kIdPickName);
  platform::ComboLimitText(combo, kNameChars);
  for (const PlanEventName& e : PlanEventNames(*g_plan)) platform::ComboAddString(combo, e.name);
  const std::string selected(TextOf(g_plan->selectedName));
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
void PickerOk(WindowHandle dialog) {
  char key[16] = {};
  SetText(key, platform::GetDlgItemText(dialog, kIdPickName, kNameChars));
  const int entry = key[0] != '\0' ? PlanFindEntry(*g_plan, key) : 0;
  EventEntry e;
  if (entry <= 0 || PlanReadEntry(*g_plan, entry, &e) != 1 || PlanIsPlaceholder(e)) {
    NotifyUser_(dialog, kWarning, kStrError, kStrUniqueName);
    platform::SetDlgItemFocus(dialog, kIdPickName);
    return;
  }
  std::memcpy(g_plan->selectedName, key, sizeof key);
  g_plan->selectedEntry = static_cast<std::uint16_t>(entry);
  g_plan->selectedLine = 0;
  platform::EndDialog(dialog, platform::kIdDialogOk);
}

void LineInit(WindowHandle dialog) {
  platform::EditLimitText(platform::GetDlgItem(dialog, kIdLineNumber), kLineChars);
  if (g_plan->selectedLine != 0) platform::SetDlgItemInt(dialog, kIdLineNumber, g_plan->selectedLine, false);
}

void LineOk(WindowHandle dialog) {
  bool ok = false;
  const long line = platform::GetDlgItemInt(dialog, kIdLineNumber, &ok, false);
  if (!ok || line < 1 || line > kLastInsertableLine) {
    NotifyUser_(dialog, kWarning, kStrError, kStrLineRangeEdit, kLastInsertableLine);
    platform::SetDlgItemFocus(dialog, kIdLineNumber);
    return;
  }
  g_plan->selectedLine = static_cast<std::uint16_t>(line);
  platform::EndDialog(dialog, platform::kIdDialogOk);
}

void Duplicate(PlanWindowState* st) {
  if (RunOn(st, kDlgDuplicateEvent, PLANDLGEDITEVENT) != platform::kIdDialogOk) return;
  AfterChange(st, PlanDuplicate(*st, &st->plan));
}

void DeleteEvent(PlanWindowState* st) {
  if (RunOn(st, kDlgDeleteEvent, PLANDLGEDITEVENT) != platform::kIdDialogOk) return;
  // The picker cleared the selected line: this deletes the chosen event.
  AfterChange(st, PlanDeleteLine(*st, &st->plan));
}

void Modify(PlanWindowState* st) {
  if (RunOn(st, kDlgModifyEvent, PLANDLGEDITEVENT) != platform::kIdDialogOk) return;
  platform::PostMessage(st->window, kMsgPlanEventDialog, 0, kEventDialogSelected);
}

void LineCommand(PlanWindowState* st, int templateId, int (*operation)(PlanView&, PlanState*)) {
  if (RunOn(st, templateId, PLANDLGEDITLINE) != platform::kIdDialogOk) return;
  AfterChange(st, operation(*st, &st->plan));
}

}  // namespace

bool PlanWindowState::EditEvent(PlanState&) {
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
  const bool edit = platform::LoWord(static_cast<std::uintptr_t>(lparam)) != 0;
  if (edit && st->plan.selectedEntry == 0) return;
  if (st->dragMode != kDragNone) return;
  PlanEventDialog(st, lparam);
}

LResult PLANDLGEDITEVENT(WindowHandle dialog, unsigned message, WParam wparam, LParam) {
  if (message == platform::kWmInitDialog) {
    if (g_plan) PickerInit(dialog);
    return 1;
  }
  if (message != platform::kWmCommand || !g_plan) return 0;
  const int id = platform::CommandId(wparam);
  if (platform::CommandNotification(wparam) != platform::kBnClicked) return 0;
  if (Ended(dialog, id)) return 1;
  if (id != platform::kIdDialogOk) return 0;
  PickerOk(dialog);
  return 1;
}

LResult PLANDLGEDITLINE(WindowHandle dialog, unsigned message, WParam wparam, LParam) {
  if (message == platform::kWmInitDialog) {
    if (g_plan) LineInit(dialog);
    return 1;
  }
  if (message != platform::kWmCommand || !g_plan) return 0;
  const int id = platform::CommandId(wparam);
  if (platform::CommandNotification(wparam) != platform::kBnClicked) return 0;
  if (Ended(dialog, id)) return 1;
  if (id != platform::kIdDialogOk) return 0;
  LineOk(dialog);
  return 1;
}

}  // namespace tavlin
