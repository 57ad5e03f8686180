// The plan information dialog (9022): the header's description, defaults
// and notes for editing, and figures of the whole plan from PlanSummarize,
// the one summary the printed plan summary uses too.
#include <algorithm>
#include <cstring>
#include <string>

#include "catalog/records.h"
#include "plan/plan_load.h"
#include "plan/plan_summary.h"
#include "plan_window/plan_dialogs.h"
#include "plan_window/plan_window_state.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "recfile/rec_file.h"
#include "resources/plan_dialogs.h"
#include "strings/string_table.h"
#include "timefmt/money_text.h"
#include "timefmt/time_service.h"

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
  if (slot <= 0) return;
  char key[16] = {};
  char next[16] = {};
  while (RecFind(slot, key, kRecNext, next) > 0) {
    std::memcpy(key, next, sizeof key);
    platform::ComboAddString(combo, TextOf(key));
  }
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

// The header as the dialog's fields make it; false after refusing a field.
bool ReadFields(WindowHandle dialog, const PlanHeader& current, PlanHeader* out) {
  bool ok = false;
  const long usage = platform::GetDlgItemInt(dialog, kIdPlanDefaultUsage, &ok, false);
  if (!ok || usage < 1 || usage > kMaxUsage) {
    plandlg::Refuse(dialog, kIdPlanDefaultUsage, kStrUsageRange);
    return false;
  }
  std::memcpy(out, &current, sizeof *out);
  SetText(out->description, platform::GetDlgItemText(dialog, kIdPlanDescription, kDescriptionLimit));
  SetText(out->defaultResource, plandlg::SelectedText(dialog, kIdPlanDefaultResource));
  SetText(out->defaultCalendar, plandlg::SelectedText(dialog, kIdPlanDefaultCalendar));
  out->defaultUsage = static_cast<std::uint16_t>(usage);
  const std::string notes = platform::GetDlgItemText(dialog, kIdPlanNotes, kNotesLimit);
  PlanSetHeaderNotes(out, std::string_view(notes).substr(0, Utf8CutLength(notes, kNotesLimit)));
  return true;
}

bool SameHeader(const PlanHeader& a, const PlanHeader& b) {
  return PlanHeaderLength(a) == PlanHeaderLength(b) &&
         std::memcmp(&a, &b, PlanHeaderLength(a)) == 0;
}

void Ok(WindowHandle dialog) {
  PlanWindowState* st = plandlg::StateOf(g_window);
  if (st == nullptr) {
    platform::EndDialog(dialog, platform::kIdDialogCancel);
    return;
  }
  PlanHeader header;
  if (!ReadFields(dialog, st->plan.header, &header)) return;
  if (!SameHeader(header, st->plan.header) && !PlanInfoStore(st, header)) return;
  platform::EndDialog(dialog, platform::kIdDialogOk);
}

}  // namespace

bool PlanInfoStore(PlanWindowState* st, const PlanHeader& header) {
  PlanRecordChange change(st->plan.slot);
  const bool wrote =
      change.Write(reinterpret_cast<const std::uint8_t*>(&header), PlanHeaderLength(header));
  if (!PlanFinishChange(st, &change, wrote)) return false;
  std::memcpy(&st->plan.header, &header, sizeof header);
  st->plan.defaultUsage = header.defaultUsage;
  PlanLoadDefaults(&st->plan, header.defaultResource, header.defaultCalendar, true);
  st->plan.modified = true;
  st->modified = true;
  return true;
}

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
