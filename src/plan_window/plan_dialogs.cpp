/*
 * Registers the plan dialogs' templates and holds what the dialog files share. That covers turning
 * an edit result into what the user and the window see, finding a plan window's state, and reading
 * or selecting combo box lines by exact text. StateOf is asked for the state afresh rather than
 * the state being kept by the dialog.
 */
#include "plan_window/plan_dialogs.h"

#include "messages/notify.h"
#include "os/message_box.h"
#include "plan_window/plan_window.h"
#include "plan_window/plan_window_state.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "resources/plan_dialogs.h"
#include "strings/string_table.h"

namespace tavlin {

void RegisterPlanDialogs() {
  for (const platform::DialogTemplate& t : PlanDialogTemplates()) {
    platform::RegisterDialogTemplate(t);
  }
}

bool PlanWndEdited(PlanWindowState* st, PlanEditResult result) {
  switch (result) {
    case PlanEditResult::kDone:
    // An edit that had nothing to write counts as taken, so OK closes the dialog without writing.
    case PlanEditResult::kUnchanged: return true;
    case PlanEditResult::kFailed:
    case PlanEditResult::kFailedNotRestored: {
      const bool restored = result == PlanEditResult::kFailed;
      platform::ShowMessageBox(st->window,
                               restored ? "The plan file could not be written.  The plan is unchanged."
                                        : "The plan file could not be written, nor put back as it "
                                          "was.  The plan shows what the file now holds.",
                               "Plan", platform::kMbOk | platform::kMbIconExclamation);
      // What the file holds is what the window must show.
      if (!restored) st->RequestReload(false);
      return false;
    }
    // Any other result also keeps the dialog open, with no message.
    default: return false;
  }
}

namespace plandlg {

PlanWindowState* StateOf(platform::WindowHandle planWindow) { return PlanWndState(planWindow); }

std::string SelectedText(platform::WindowHandle dialog, int id) {
  const platform::WindowHandle combo = platform::GetDlgItem(dialog, id);
  const int index = platform::ComboGetCurSel(combo);
  // A missing selection yields the empty text, which matches none of the dialogs' choice texts.
  return index < 0 ? std::string() : platform::ComboGetText(combo, index);
}

int SelectExact(platform::WindowHandle dialog, int id, std::string_view text) {
  const platform::WindowHandle combo = platform::GetDlgItem(dialog, id);
  const int count = platform::ComboGetCount(combo);
  for (int i = 0; i < count; ++i) {
    if (platform::ComboGetText(combo, i) == text) {
      platform::ComboSetCurSel(combo, i);
      return i;
    }
  }
  // With no matching line the selection is cleared rather than left at a previous line.
  platform::ComboSetCurSel(combo, -1);
  return -1;
}

}  // namespace plandlg
}  // namespace tavlin
