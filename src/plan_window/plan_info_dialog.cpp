// The plan information dialog (9022): the header's description, defaults
// and notes for editing, and figures of the whole plan from PlanSummarize,
// the one summary the printed plan summary uses too.
#include <algorithm>
#include <cstring>
#include <string>

#include "catalog/records.h"
#include "childwin/dialog_refuse.h"
#include "plan/plan_edit.h"
#include "plan/plan_summary.h"
#include "plan_window/plan_dialogs.h"
#include "plan_window/plan_window_state.h"
#include "platform/dialog.h"
#include "platform/dialog_session.h"
#include "platform/window.h"
#include "resources/plan_dialogs.h"
#include "strings/string_table.h"
#include "timefmt/money_text.h"
#include "timefmt/time_service.h"

namespace tavlin {
namespace {

using platform::WindowHandle;

// Shows a dialog for one plan window that edits the plan header's description, default resource,
// default calendar, default usage and notes, and shows the plan's dates and totals. Init fills the
// controls from the header and from a PlanSummarize result. Ok reads them back, checks the usage
// and hands the fields to PlanEditInformation. The plan window's state is looked up again through
// StateOf on each call, because InfoDialog keeps only the window handle.
constexpr int kDescriptionLimit = FieldChars(&PlanHeader::description);
constexpr int kUsageLimit = 4;  // the default usage as typed, 1 to 100
constexpr int kNotesLimit = FieldChars(&PlanHeader::notes);
constexpr int kMaxUsage = 100;
constexpr const char* kUndefined = "(not defined)";

// Character limits the dialog session gives each edit field; four characters are enough for the
// largest usage, 100.
constexpr platform::DialogField kInfoFields[] = {{kIdPlanDescription, kDescriptionLimit},
                                                 {kIdPlanDefaultUsage, kUsageLimit},
                                                 {kIdPlanNotes, kNotesLimit}};

// The plan window the dialog was opened for.
struct InfoDialog {
  WindowHandle window = nullptr;
};

std::string DateText(TimeValue t) {
  // A zero time means the plan has no such date, so the placeholder text is shown.
  if (t == 0) return kUndefined;
  char text[kTimeTextSize] = {};
  TimeFormatDate(TimeToParts(t), "m/d/y h:i", text, sizeof text);
  return text;
}

std::string DurationText(std::int64_t seconds, const char* format) {
  char text[kTimeTextSize] = {};
  // The 64-bit span is clamped to the int32 range before the cast, so a huge span shows as the
  // largest value rather than a wrapped one.
  const auto clamped = static_cast<TimeValue>(std::clamp<std::int64_t>(seconds, INT32_MIN, INT32_MAX));
  TimeFormatDuration(clamped, format, text, sizeof text);
  return text;
}

// Every key of catalog `slot`, in key order, into combo box `id`.
void FillNames(WindowHandle dialog, int id, int slot) {
  const WindowHandle combo = platform::GetDlgItem(dialog, id);
  for (const std::string& name : PlanEditCatalogNames(slot)) platform::ComboAddString(combo, name);
}

void ShowFigures(WindowHandle dialog, const PlanState& plan, const PlanSummary& s) {
  platform::SetDlgItemText(dialog, kIdPlanStartTime, DateText(plan.planStart));
  platform::SetDlgItemText(dialog, kIdPlanEndTime, DateText(plan.planEnd));
  platform::SetDlgItemText(dialog, kIdPlanDuration,
                           plan.planEnd == 0 ? std::string(kUndefined)
                                             : DurationText(plan.planEnd - plan.planStart, "d L h:i"));
  // Income and cost are each the sum of the resource part and the fixed part of the summary.
  platform::SetDlgItemText(dialog, kIdPlanTotalIncome,
                           MoneyText64(s.resourceIncome + s.fixedIncome, true));
  platform::SetDlgItemText(dialog, kIdPlanTotalCost, MoneyText64(s.resourceCost + s.fixedCost, true));
  platform::SetDlgItemText(dialog, kIdPlanResourceCount, std::to_string(s.resourcesUsed));
  platform::SetDlgItemText(dialog, kIdPlanTotalTime, DurationText(s.totalWork, "1"));
  platform::SetDlgItemText(dialog, kIdPlanEventCount, std::to_string(s.events));
}

void Init(WindowHandle dialog, InfoDialog& d) {
  PlanWindowState* st = plandlg::StateOf(d.window);
  // If the plan window's state is gone, the dialog is left with empty controls.
  if (st == nullptr) return;
  const PlanState& plan = st->plan;
  const PlanHeader& h = plan.header;
  PlanSummary summary;
  PlanSummarize(plan, &summary);
  platform::SetWindowText(dialog, "Information for Plan: " + std::string(TextOf(h.planName)));
  FillNames(dialog, kIdPlanDefaultResource, PlanResourceSlot(plan));
  FillNames(dialog, kIdPlanDefaultCalendar, PlanCalendarSlot(plan));
  const WindowHandle used = platform::GetDlgItem(dialog, kIdPlanResourcesUsed);
  for (const std::string& name : summary.resourceNames) platform::ComboAddString(used, name);
  // Selects the first resource the plan uses, so the combo box does not start out blank.
  platform::ComboSetCurSel(used, 0);
  platform::SetDlgItemText(dialog, kIdPlanDescription, TextOf(h.description));
  plandlg::SelectExact(dialog, kIdPlanDefaultResource, TextOf(h.defaultResource));
  plandlg::SelectExact(dialog, kIdPlanDefaultCalendar, TextOf(h.defaultCalendar));
  platform::SetDlgItemInt(dialog, kIdPlanDefaultUsage, h.defaultUsage, false);
  // The notes control is set only when the header records a nonzero notes length.
  if (h.notesLength != 0) platform::SetDlgItemText(dialog, kIdPlanNotes, TextOf(h.notes));
  ShowFigures(dialog, plan, summary);
}

// The dialog's fields; false after refusing one.
bool ReadFields(WindowHandle dialog, PlanInformationFields* out) {
  bool ok = false;
  const long usage = platform::GetDlgItemInt(dialog, kIdPlanDefaultUsage, &ok, false);
  // The usage is checked before any other field is read, so a refusal leaves `out` untouched. For
  // example, 0, 101 or a non-number (ok false) are all refused.
  if (!ok || usage < 1 || usage > kMaxUsage) {
    childwin::RefuseField(dialog, kIdPlanDefaultUsage, childwin::kRefuseError, kStrUsageRange);
    return false;
  }
  out->description = platform::GetDlgItemText(dialog, kIdPlanDescription, kDescriptionLimit);
  out->defaultResource = plandlg::SelectedText(dialog, kIdPlanDefaultResource);
  out->defaultCalendar = plandlg::SelectedText(dialog, kIdPlanDefaultCalendar);
  // The usage is already known to be 1 to 100, so it fits in 16 bits.
  out->defaultUsage = static_cast<std::uint16_t>(usage);
  out->notes = platform::GetDlgItemText(dialog, kIdPlanNotes, kNotesLimit);
  return true;
}

bool Ok(WindowHandle dialog, InfoDialog& d) {
  PlanWindowState* st = plandlg::StateOf(d.window);
  // If the window's state is gone, the dialog ends as if cancelled, and nothing is edited.
  if (st == nullptr) {
    platform::EndDialog(dialog, platform::kIdDialogCancel);
    return false;
  }
  PlanInformationFields fields;
  // The edit runs only when every field read, and PlanWndEdited's answer is what Ok returns.
  return ReadFields(dialog, &fields) && PlanWndEdited(st, PlanEditInformation(&st->plan, fields));
}

// Binds the init and OK handlers, the field limits and the procedure that the dialog session uses
// for this dialog.
constexpr platform::DialogHandlers<InfoDialog> kInfoDialog{
    .init = Init, .ok = Ok, .fields = kInfoFields, .procedure = PLANDLGHDR};

}  // namespace

platform::LResult PLANDLGHDR(WindowHandle dialog, unsigned message, platform::WParam wparam,
                             platform::LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}

int PlanInfoDialog(PlanWindowState* st) {
  // The state holds only the plan window, which RunDialog passes on to Init and Ok.
  InfoDialog state{st->window};
  return platform::RunDialog(kDlgPlanInfo, st->window, kInfoDialog, state);
}

}  // namespace tavlin
