// The scale dialog (9030), which sets the column scale, the resolution and
// the column and line sizes in the header, and the shift dialog (9035),
// which moves every event that has its own start.
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "catalog/records.h"
#include "plan/plan_options.h"
#include "plan_window/plan_dialogs.h"
#include "plan_window/plan_window.h"
#include "plan_window/plan_window_state.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "resources/plan_dialogs.h"
#include "strings/string_table.h"

namespace tavlin {
namespace {

using platform::WindowHandle;

constexpr int kNumberChars = 79;
constexpr int kCountLimit = 4;
constexpr int kMinCount = 1;
constexpr int kMaxCount = 9999;

struct Named {
  const char* text;
  std::uint16_t value;
};
constexpr std::array<Named, 4> kScales = {
    {{"Day", kScaleDay}, {"Week", kScaleWeek}, {"Month", kScaleMonth}, {"Year", kScaleYear}}};
constexpr std::array<Named, 3> kUnits = {
    {{"Days", kResolutionDays}, {"Hours", kResolutionHours}, {"Minutes", kResolutionMinutes}}};

WindowHandle g_window = nullptr;  // the plan window of the open dialog

template <std::size_t N>
void Fill(WindowHandle dialog, int id, const std::array<Named, N>& items) {
  const WindowHandle combo = platform::GetDlgItem(dialog, id);
  for (const Named& item : items) platform::ComboAddString(combo, item.text);
}

template <std::size_t N>
const char* TextOfValue(const std::array<Named, N>& items, std::uint16_t value) {
  for (const Named& item : items) {
    if (item.value == value) return item.text;
  }
  return "";
}

template <std::size_t N>
std::uint16_t ValueOfText(const std::array<Named, N>& items, std::string_view text) {
  for (const Named& item : items) {
    if (text == item.text) return item.value;
  }
  return 0;
}

// The unit of a column scale is its high byte; the low byte of a week
// scale is the weekday its columns begin on.
std::uint16_t ScaleUnit(std::uint16_t columnScale) {
  return static_cast<std::uint16_t>(columnScale & 0xFF00);
}

bool Ended(WindowHandle dialog, platform::WParam wparam) {
  if (platform::CommandId(wparam) != platform::kIdDialogCancel) return false;
  platform::EndDialog(dialog, platform::kIdDialogCancel);
  return true;
}

// --- Scale -------------------------------------------------------------------

void InitScale(WindowHandle dialog, const PlanHeader& h) {
  platform::SetWindowText(dialog, "Scale for Plan: " + std::string(TextOf(h.planName)));
  Fill(dialog, kIdScaleColumn, kScales);
  plandlg::SelectExact(dialog, kIdScaleColumn, TextOfValue(kScales, ScaleUnit(h.columnScale)));
  Fill(dialog, kIdScaleUnit, kUnits);
  plandlg::SelectExact(dialog, kIdScaleUnit, TextOfValue(kUnits, h.resolutionUnit));
  platform::EditLimitText(platform::GetDlgItem(dialog, kIdScaleResolution), kCountLimit);
  platform::SetDlgItemInt(dialog, kIdScaleResolution, h.resolutionCount, false);
  platform::SetDlgItemText(dialog, kIdScaleWidth, PlanHundredthsText(h.columnWidth));
  platform::SetDlgItemText(dialog, kIdScaleHeight, PlanHundredthsText(h.lineHeight));
}

// The inches typed in `id`, when they read as a number in range.
std::optional<double> ReadInches(WindowHandle dialog, int id, bool (*inRange)(double)) {
  const std::optional<double> inches =
      PlanReadNumber(platform::GetDlgItemText(dialog, id, kNumberChars));
  if (!inches || !inRange(*inches)) return std::nullopt;
  return inches;
}

// The header with the dialog's scale; false after refusing a field.
bool ReadScale(WindowHandle dialog, const PlanHeader& current, PlanHeader* out) {
  const std::optional<double> width = ReadInches(dialog, kIdScaleWidth, PlanWidthInRange);
  if (!width) {
    plandlg::Refuse(dialog, kIdScaleWidth, kStrWidthRange);
    return false;
  }
  const std::optional<double> height = ReadInches(dialog, kIdScaleHeight, PlanHeightInRange);
  if (!height) {
    plandlg::Refuse(dialog, kIdScaleHeight, kStrHeightRange);
    return false;
  }
  const std::uint16_t scale = ValueOfText(kScales, plandlg::SelectedText(dialog, kIdScaleColumn));
  bool ok = false;
  const long count = platform::GetDlgItemInt(dialog, kIdScaleResolution, &ok, false);
  if (!ok || count < kMinCount || count > kMaxCount) {
    plandlg::Refuse(dialog, kIdScaleResolution, kStrNumberRange, kMinCount, kMaxCount);
    return false;
  }
  const std::uint16_t unit = ValueOfText(kUnits, plandlg::SelectedText(dialog, kIdScaleUnit));
  std::memcpy(out, &current, sizeof *out);
  out->columnWidth = PlanInchesToHundredths(*width);
  out->lineHeight = PlanInchesToHundredths(*height);
  // A list without a selection keeps what the header has.
  if (scale != 0) out->columnScale = scale;
  if (unit != 0) out->resolutionUnit = unit;
  out->resolutionCount = static_cast<std::int32_t>(count);
  out->resolutionSeconds = PlanResolutionSeconds(out->resolutionCount, out->resolutionUnit);
  return true;
}

bool SameScale(const PlanHeader& a, const PlanHeader& b) {
  return a.columnScale == b.columnScale && a.resolutionCount == b.resolutionCount &&
         a.resolutionUnit == b.resolutionUnit && a.columnWidth == b.columnWidth &&
         a.lineHeight == b.lineHeight;
}

void ScaleOk(WindowHandle dialog) {
  PlanWindowState* st = plandlg::StateOf(g_window);
  if (st == nullptr) {
    platform::EndDialog(dialog, platform::kIdDialogCancel);
    return;
  }
  PlanHeader header;
  if (!ReadScale(dialog, st->plan.header, &header)) return;
  if (!SameScale(header, st->plan.header) && !PlanScaleStore(st, header)) return;
  platform::EndDialog(dialog, platform::kIdDialogOk);
}

// --- Shift -------------------------------------------------------------------

void InitShift(WindowHandle dialog) {
  Fill(dialog, kIdShiftUnit, kUnits);
  plandlg::SelectExact(dialog, kIdShiftUnit, TextOfValue(kUnits, kResolutionDays));
  platform::SetDlgItemText(dialog, kIdShiftQuantity, "0");
}

void ShiftOk(WindowHandle dialog) {
  PlanWindowState* st = plandlg::StateOf(g_window);
  if (st == nullptr) {
    platform::EndDialog(dialog, platform::kIdDialogCancel);
    return;
  }
  const std::optional<double> quantity =
      PlanReadNumber(platform::GetDlgItemText(dialog, kIdShiftQuantity, kNumberChars));
  const std::uint16_t unit = ValueOfText(kUnits, plandlg::SelectedText(dialog, kIdShiftUnit));
  const std::optional<std::int32_t> shift =
      quantity ? PlanShiftSeconds(*quantity, unit) : std::nullopt;
  if (!shift || !PlanShiftFits(st->plan, *shift)) {
    plandlg::Refuse(dialog, kIdShiftQuantity, kStrShiftOutOfRange);
    return;
  }
  // A shift of nothing (0.5 days is 0) leaves the plan as it is.
  if (*shift != 0 && !PlanShiftStore(st, *shift)) return;
  platform::EndDialog(dialog, platform::kIdDialogOk);
}

}  // namespace

bool PlanScaleStore(PlanWindowState* st, const PlanHeader& header) {
  PlanRecordChange change(st->plan.slot);
  const bool wrote =
      change.Write(reinterpret_cast<const std::uint8_t*>(&header), PlanHeaderLength(header));
  if (!PlanFinishChange(st, &change, wrote)) return false;
  std::memcpy(&st->plan.header, &header, sizeof header);
  st->plan.modified = true;
  st->modified = true;
  st->plan.viewOrigin = 0;
  st->plan.horizontalPosition = 0;
  platform::PostMessage(st->window, kMsgPlanGeometry, 0, 0);
  return true;
}

bool PlanShiftStore(PlanWindowState* st, std::int32_t shift) {
  PlanRecordChange change(st->plan.slot);
  const int written = PlanShiftStarts(&st->plan, &change, shift);
  if (!PlanFinishChange(st, &change, written >= 0)) return false;
  if (written > 0) {
    st->plan.modified = true;
    st->modified = true;
  }
  st->Invalidate();
  st->RequestReload(true);
  return true;
}

platform::LResult PLANDLGSCALE(WindowHandle dialog, unsigned message, platform::WParam wparam,
                               platform::LParam lparam) {
  if (message == platform::kWmInitDialog) {
    g_window = platform::WindowFromParam(lparam);
    if (PlanWindowState* st = plandlg::StateOf(g_window)) InitScale(dialog, st->plan.header);
    return 1;
  }
  if (message != platform::kWmCommand || platform::HiWord(wparam) != platform::kBnClicked) return 0;
  if (Ended(dialog, wparam)) return 1;
  if (platform::CommandId(wparam) != platform::kIdDialogOk) return 0;
  ScaleOk(dialog);
  return 1;
}

platform::LResult PLANDLGSHIFT(WindowHandle dialog, unsigned message, platform::WParam wparam,
                               platform::LParam lparam) {
  if (message == platform::kWmInitDialog) {
    g_window = platform::WindowFromParam(lparam);
    InitShift(dialog);
    return 1;
  }
  if (message != platform::kWmCommand || platform::HiWord(wparam) != platform::kBnClicked) return 0;
  if (Ended(dialog, wparam)) return 1;
  if (platform::CommandId(wparam) != platform::kIdDialogOk) return 0;
  ShiftOk(dialog);
  return 1;
}

namespace {
int Run(PlanWindowState* st, int id, platform::DialogProc procedure) {
  const WindowHandle previous = g_window;
  const int result =
      platform::DialogBox(id, st->window, procedure, platform::WindowParam(st->window));
  g_window = previous;
  return result;
}
}  // namespace

int PlanScaleDialog(PlanWindowState* st) { return Run(st, kDlgPlanScale, PLANDLGSCALE); }
int PlanShiftDialog(PlanWindowState* st) { return Run(st, kDlgPlanShift, PLANDLGSHIFT); }

}  // namespace tavlin
