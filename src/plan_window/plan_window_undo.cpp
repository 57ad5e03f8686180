// Undo and Redo in the plan window, and the commands whose enabling follows
// the plan rather than the window kind: Undo and Redo (a step to take back
// or do again) and Explain Event (an event selected). The history itself
// is plan/plan_history.h; each drop of the mouse is a named step of it
// (plan_window_mouse.cpp), and every other record change of the plan is
// heard there too.
#include <optional>
#include <string>

#include "catalog/records.h"
#include "childwin/child_window.h"
#include "os/message_box.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_history.h"
#include "plan/plan_state.h"
#include "plan_window/plan_window.h"
#include "plan_window/plan_window_state.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/window.h"

namespace tavlin {
namespace {

constexpr const char* kUndoVerb = "&Undo";
constexpr const char* kRedoVerb = "&Redo";
constexpr const char* kUndoKey = "\tCtrl+Z";
constexpr const char* kRedoKey = "\tCtrl+Shift+Z";

constexpr const char* kUndoFailed =
    "The undo could not be written to the plan file.  The plan is as it was before the undo.";
constexpr const char* kRedoFailed =
    "The redo could not be written to the plan file.  The plan is as it was before the redo.";
constexpr const char* kNotRestored =
    "The change could not be written to the plan file, and the plan could not be put back as "
    "it was.  Save it under another name and check it before going on.";

// "&Undo Move of 0012\tCtrl+Z"; a step without a name: "&Undo\tCtrl+Z".
std::string ItemText(const char* verb, const std::string& step, const char* key) {
  std::string text = verb;
  if (!step.empty()) text += " " + step;
  return text + key;
}

platform::WindowHandle FrameOf(const PlanWindowState& st) {
  platform::WindowHandle client = platform::GetParent(st.window);
  return client ? platform::GetParent(client) : nullptr;
}

bool IsActive(const PlanWindowState& st) {
  platform::WindowHandle client = platform::GetParent(st.window);
  return client != nullptr && platform::MdiGetActive(client) == st.window;
}

void SetItem(platform::MenuHandle menu, int id, bool enabled, const std::string& text) {
  platform::EnableMenuItem(menu, id,
                           enabled ? platform::kMfEnabled : platform::kMfGrayed | platform::kMfDisabled);
  platform::SetMenuItemText(menu, id, text);
}

// The step name of a command that edits the plan; none for the others.
std::optional<std::string> EditStepName(const PlanWindowState& st, int command,
                                        std::uint16_t entry) {
  const std::string selected(TextOf(st.selection.name));
  auto of = [&](const char* verb, const std::string& what) {
    return what.empty() ? std::string(verb) : std::string(verb) + " of " + what;
  };
  switch (command) {
    case childwin::kCmdEventDuplicate: return of("Duplicate", selected);
    case childwin::kCmdEventDelete:
      return of("Delete", st.selection.line != 0
                              ? "Line " + std::to_string(st.selection.line)
                              : selected);
    case childwin::kCmdLineInsert: return "Insert Line";
    case childwin::kCmdLineClear: return "Clear Line";
    case childwin::kCmdLineDelete: return "Delete Line";
    case childwin::kCmdInfoPlan: return "Plan Information";
    case childwin::kCmdScale: return "Scale";
    case childwin::kCmdShiftEvents: return "Shift Events";
    case childwin::kCmdColorsFonts: return "Colors and Fonts";
    case static_cast<int>(kMsgPlanEventDialog): {
      // The message's low word: 0 a new event, else the selected one.
      EventEntry edited;
      if (entry == 0 || PlanReadEntry(st.plan, st.selection.entry, &edited) != 1) return "New Event";
      return "Changes to " + std::string(TextOf(edited.name));
    }
    default: return std::nullopt;
  }
}

}  // namespace

PlanWndEditStep::PlanWndEditStep(PlanWindowState* st, int command, std::uint16_t entry) : st_(st) {
  if (const std::optional<std::string> name = EditStepName(*st, command, entry)) {
    step_.emplace(st->plan, *name);
    changesToSelected_ = command == static_cast<int>(kMsgPlanEventDialog) && name->rfind("Changes to ", 0) == 0;
  }
}

PlanWndEditStep::~PlanWndEditStep() {
  if (step_ && changesToSelected_ && st_->selection.name[0] != '\0') {
    step_->Rename("Changes to " + std::string(TextOf(st_->selection.name)));
  }
}

void PlanWndStartHistory(PlanWindowState* st) {
  st->history = std::make_unique<PlanHistory>(&st->plan);
}

void PlanWndUndo(PlanWindowState* st, bool redo) {
  // A drag holds entries of the tables a reload would replace.
  if (!st->history || st->dragMode != kDragNone) return;
  const int rc = redo ? st->history->Redo() : st->history->Undo();
  if (rc == kPlanOpFileError || rc == kPlanUndoNotRestored) {
    const char* text = rc == kPlanUndoNotRestored ? kNotRestored : redo ? kRedoFailed : kUndoFailed;
    platform::ShowMessageBox(st->window, text, "Plan", platform::kMbOk | platform::kMbIconExclamation);
  }
  if (rc == kPlanUndoNotRestored) {
    // What the file holds now is shown, whatever it is.
    st->plan.modified = true;
    platform::PostMessage(st->window, kMsgPlanReload, 0, 0);
  } else if (rc == 1) {
    // A step of the plan information, scale or colors changed the header:
    // the geometry follows it as well as the tables.
    platform::PostMessage(st->window, kMsgPlanReload, 0, 0);
    platform::PostMessage(st->window, kMsgPlanGeometry, 0, 0);
  }
  PlanWndFollowState(st);
}

void PlanWndFollowState(PlanWindowState* st) {
  const bool undo = st->history && st->history->CanUndo();
  const bool redo = st->history && st->history->CanRedo();
  st->commands.Set(childwin::kCmdUndo, undo);
  st->commands.Set(childwin::kCmdRedo, redo);
  st->commands.Set(childwin::kCmdExplainEvent, st->selection.entry != 0);
  if (IsActive(*st)) {
    if (platform::MenuHandle menu = platform::GetMenu(FrameOf(*st))) {
      SetItem(menu, childwin::kCmdUndo, undo,
              ItemText(kUndoVerb, undo ? st->history->UndoName() : "", kUndoKey));
      SetItem(menu, childwin::kCmdRedo, redo,
              ItemText(kRedoVerb, redo ? st->history->RedoName() : "", kRedoKey));
      platform::EnableMenuItem(menu, childwin::kCmdExplainEvent,
                               st->commands.Test(childwin::kCmdExplainEvent)
                                   ? platform::kMfEnabled
                                   : platform::kMfGrayed | platform::kMfDisabled);
      const PlanViewOptions& options = PlanWndViewOptions();
      platform::CheckMenuItem(menu, childwin::kCmdShowLinks, options.links);
      platform::CheckMenuItem(menu, childwin::kCmdShowChain, options.chain);
      platform::CheckMenuItem(menu, childwin::kCmdShowDaysOff, options.daysOff);
    }
  }
  PlanWndExplainRefresh(st);
}

void PlanWndLeaveMenu(PlanWindowState* st) {
  // The next window greys the items; they no longer name this plan's steps.
  if (platform::MenuHandle menu = platform::GetMenu(FrameOf(*st))) {
    platform::SetMenuItemText(menu, childwin::kCmdUndo, ItemText(kUndoVerb, "", kUndoKey));
    platform::SetMenuItemText(menu, childwin::kCmdRedo, ItemText(kRedoVerb, "", kRedoKey));
  }
}

}  // namespace tavlin
