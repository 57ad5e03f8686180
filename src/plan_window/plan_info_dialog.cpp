// The plan information dialog (9022): the header's description, defaults
// and notes for editing, and figures of the whole plan from PlanSummarize,
// the one summary the printed plan summary uses too.
#include <algorithm>
#include <cstring>
#include <string>

#include "catalog/records.h"
#include "plan/plan_edit.h"
#include "plan/plan_summary.h"
#include "plan_window/plan_dialogs.h"
#include "plan_window/plan_window_state.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "resources/plan_dialogs.h"
#include "timefmt/money_text.h"
#include "timefmt/time_service.h"
#include "resources/string_table.h"

namespace tavlin {
namespace {

using platform::WindowHandle;

constexpr int kDescriptionLimit = 59;
constexpr int kUsageLimit = 4;
constexpr int kNotesLimit = kPlanHeaderNotesCapacity - 1;
constexpr int kMaxUsage = 100;
constexpr const char* kUndefined = "(not defined)";

WindowHandle g_window = nullptr;  // the plan window of the open dialog

std::string DateText(TimeValue t) {
  if (t == 0) return kUndefined;
  char text[kTimeTextSize] = {};
  TimeFormatDate(TimeToParts(t), "m/d/y h:i", text, sizeof text);
  return text;
}

std::string DurationText(std::int64_t seconds, const char* format) {
  char text[kTimeTextSize] = {};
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
  platform::SetDlgItemText(dialog, kIdPlanTotalIncome,
                           MoneyText64(s.resourceIncome + s.fixedIncome, true));
  platform::SetDlgItemText(dialog, kIdPlanTotalCost, MoneyText64(s.resourceCost + s.fixedCost, true));
  platform::SetDlgItemText(dialog, kIdPlanResourceCount, std::to_string(s.resourcesUsed));
  platform::SetDlgItemText(dialog, kIdPlanTotalTime, DurationText(s.totalWork, "1"));
  platform::SetDlgItemText(dialog, kIdPlanEventCount, std::to_string(s.events));
}

void Init(WindowHandle dialog, PlanWindowState* st) {
  const PlanState& plan = st->plan;
  const PlanHeader& h = plan.header;
  PlanSummary summary;
  PlanSummarize(plan, &summary);
  platform::SetWindowText(dialog, "Information for Plan: " + std::string(TextOf(h.planName)));
  platform::EditLimitText(platform::GetDlgItem(dialog, kIdPlanDescription), kDescriptionLimit);
  platform::EditLimitText(platform::GetDlgItem(dialog, kIdPlanDefaultUsage), kUsageLimit);
  platform::EditLimitText(platform::GetDlgItem(dialog, kIdPlanNotes), kNotesLimit);
  FillNames(dialog, kIdPlanDefaultResource, PlanResourceSlot(plan));
  FillNames(dialog, kIdPlanDefaultCalendar, PlanCalendarSlot(plan));
  const WindowHandle used = platform::GetDlgItem(dialog, kIdPlanResourcesUsed);
  for (const std::string& name : summary.resourceNames) platform::ComboAddString(used, name);
  platform::ComboSetCurSel(used, 0);
  platform::SetDlgItemText(dialog, kIdPlanDescription, TextOf(h.description));
  plandlg::SelectExact(dialog, kIdPlanDefaultResource, TextOf(h.defaultResource));
  plandlg::SelectExact(dialog, kIdPlanDefaultCalendar, TextOf(h.defaultCalendar));
  platform::SetDlgItemInt(dialog, kIdPlanDefaultUsage, h.defaultUsage, false);
  if (h.notesLength != 0) platform::SetDlgItemText(dialog, kIdPlanNotes, TextOf(h.notes));
  ShowFigures(dialog, plan, summary);
}

// The dialog's fields; false after refusing one.
bool ReadFields(WindowHandle dialog, PlanInformationFields* out) {
  bool ok = false;
  const long usage = platform::GetDlgItemInt(dialog, kIdPlanDefaultUsage, &ok, false);
  if (!ok || usage < 1 || usage > kMaxUsage) {
    plandlg::Refuse(dialog, kIdPlanDefaultUsage, kStrUsageRange);
    return false;
  }
  out->description = platform::GetDlgItemText(dialog, kIdPlanDescription, kDescriptionLimit);
  out->defaultResource = plandlg::SelectedText(dialog, kIdPlanDefaultResource);
  out->defaultCalendar = plandlg::SelectedText(dialog, kIdPlanDefaultCalendar);
  out->defaultUsage = static_cast<std::uint16_t>(usage);
  out->notes = platform::GetDlgItemText(dialog, kIdPlanNotes, kNotesLimit);
  return true;
}

void Ok(WindowHandle dialog) {
  PlanWindowState* st = plandlg::StateOf(g_window);
  if (st == nullptr) {
    platform::EndDialog(dialog, platform::kIdDialogCancel);
    return;
  }
  PlanInformationFields fields;
  if (!ReadFields(dialog, &fields) || !PlanWndEdited(st, PlanEditInformation(&st->plan, fields))) return;
  platform::EndDialog(dialog, platform::kIdDialogOk);
}

}  // namespace

platform::LResult PLANDLGHDR(WindowHandle dialog, unsigned message, platform::WParam wparam,
                             platform::LParam lparam) {
  if (message == platform::kWmInitDialog) {
    g_window = platform::WindowFromParam(lparam);
    if (PlanWindowState* st = plandlg::StateOf(g_window)) Init(dialog, st);
    return 1;
  }
  if (message != platform::kWmCommand || platform::HiWord(wparam) != platform::kBnClicked) return 0;
  switch (platform::CommandId(wparam)) {
    case platform::kIdDialogOk: Ok(dialog); return 1;
    case platform::kIdDialogCancel: platform::EndDialog(dialog, platform::kIdDialogCancel); return 1;
    default: return 0;
  }
}

int PlanInfoDialog(PlanWindowState* st) {
  const WindowHandle previous = g_window;
  const int result = platform::DialogBox(kDlgPlanInfo, st->window, PLANDLGHDR,
                                         platform::WindowParam(st->window));
  g_window = previous;
  return result;
}

}  // namespace tavlin
