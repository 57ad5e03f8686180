// The scale dialog (9030), which sets the column scale, the resolution and
// the column and line sizes in the header, and the shift dialog (9035),
// which moves every event that has its own start.
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "catalog/records.h"
#include "childwin/dialog_refuse.h"
#include "messages/format_text.h"
#include "plan/plan_edit.h"
#include "plan/plan_options.h"
#include "plan_window/plan_dialogs.h"
#include "plan_window/plan_window.h"
#include "plan_window/plan_window_state.h"
#include "platform/dialog.h"
#include "platform/dialog_session.h"
#include "platform/window.h"
#include "resources/plan_dialogs.h"
#include "strings/string_table.h"

namespace tavlin {
namespace {

using platform::WindowHandle;

constexpr int kNumberChars = 79;
constexpr int kCountLimit = 4;  // the resolution count as typed, up to kMaxCount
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

// The plan window a dialog was opened for.
struct PlanDialog {
  WindowHandle window = nullptr;
};

constexpr platform::DialogField kScaleFields[] = {{kIdScaleResolution, kCountLimit}};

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

// --- Scale -------------------------------------------------------------------

void InitScale(WindowHandle dialog, PlanDialog& d) {
  const PlanWindowState* st = plandlg::StateOf(d.window);
  if (st == nullptr) return;
  const PlanHeader& h = st->plan.header;
  platform::SetWindowText(dialog, "Scale for Plan: " + std::string(TextOf(h.planName)));
  Fill(dialog, kIdScaleColumn, kScales);
  plandlg::SelectExact(dialog, kIdScaleColumn, TextOfValue(kScales, ScaleUnit(h.columnScale)));
  Fill(dialog, kIdScaleUnit, kUnits);
  plandlg::SelectExact(dialog, kIdScaleUnit, TextOfValue(kUnits, h.resolutionUnit));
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

// The dialog's scale; false after refusing a field.
bool ReadScale(WindowHandle dialog, PlanScaleFields* out) {
  const std::optional<double> width = ReadInches(dialog, kIdScaleWidth, PlanWidthInRange);
  if (!width) {
    childwin::RefuseField(dialog, kIdScaleWidth, childwin::kRefuseError, kStrWidthRange);
    return false;
  }
  const std::optional<double> height = ReadInches(dialog, kIdScaleHeight, PlanHeightInRange);
  if (!height) {
    childwin::RefuseField(dialog, kIdScaleHeight, childwin::kRefuseError, kStrHeightRange);
    return false;
  }
  const std::uint16_t scale = ValueOfText(kScales, plandlg::SelectedText(dialog, kIdScaleColumn));
  bool ok = false;
  const long count = platform::GetDlgItemInt(dialog, kIdScaleResolution, &ok, false);
  if (!ok || count < kMinCount || count > kMaxCount) {
    // The field named first, then the program's words with the range.
    const FormatArg range[] = {FormatArg(kMinCount), FormatArg(kMaxCount)};
    childwin::RefuseFieldText(dialog, kIdScaleResolution, childwin::kRefuseError,
                              "Event Duration Resolution: " +
                                  FormatText(StringText(kStrNumberRange).value_or(""), range));
    return false;
  }
  out->columnWidth = PlanInchesToHundredths(*width);
  out->lineHeight = PlanInchesToHundredths(*height);
  out->columnScale = scale;
  out->resolutionUnit = ValueOfText(kUnits, plandlg::SelectedText(dialog, kIdScaleUnit));
  out->resolutionCount = static_cast<std::int32_t>(count);
  return true;
}

// The new scale stored; the view goes back to the scale origin.
bool ScaleStore(PlanWindowState* st, const PlanScaleFields& fields) {
  const PlanEditResult result = PlanEditScale(&st->plan, fields);
  if (!PlanWndEdited(st, result)) return false;
  if (result == PlanEditResult::kDone) {
    st->viewOrigin = 0;
    st->horizontalPosition = 0;
    platform::PostMessage(st->window, kMsgPlanGeometry, 0, 0);
  }
  return true;
}

// Every event without predecessors moved; the plan reloads with its view reset.
bool ShiftStore(PlanWindowState* st, std::int32_t shift) {
  if (!PlanWndEdited(st, PlanEditShift(&st->plan, shift))) return false;
  st->Invalidate();
  st->RequestReload(true);
  return true;
}

bool ScaleOk(WindowHandle dialog, PlanDialog& d) {
  PlanWindowState* st = plandlg::StateOf(d.window);
  if (st == nullptr) {
    platform::EndDialog(dialog, platform::kIdDialogCancel);
    return false;
  }
  PlanScaleFields fields;
  return ReadScale(dialog, &fields) && ScaleStore(st, fields);
}

// --- Shift -------------------------------------------------------------------

void InitShift(WindowHandle dialog, PlanDialog&) {
  Fill(dialog, kIdShiftUnit, kUnits);
  plandlg::SelectExact(dialog, kIdShiftUnit, TextOfValue(kUnits, kResolutionDays));
  platform::SetDlgItemText(dialog, kIdShiftQuantity, "0");
}

bool ShiftOk(WindowHandle dialog, PlanDialog& d) {
  PlanWindowState* st = plandlg::StateOf(d.window);
  if (st == nullptr) {
    platform::EndDialog(dialog, platform::kIdDialogCancel);
    return false;
  }
  const std::optional<double> quantity =
      PlanReadNumber(platform::GetDlgItemText(dialog, kIdShiftQuantity, kNumberChars));
  const std::uint16_t unit = ValueOfText(kUnits, plandlg::SelectedText(dialog, kIdShiftUnit));
  const std::optional<std::int32_t> shift =
      quantity ? PlanShiftSeconds(*quantity, unit) : std::nullopt;
  if (!shift || !PlanShiftFits(st->plan, *shift)) {
    // What the field takes for this plan in the chosen unit; a number out
    // of it is told so in the program's words first.
    const PlanShiftRange range = PlanShiftLimits(st->plan, unit);
    std::string unitName = TextOfValue(kUnits, unit);
    for (char& c : unitName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string text = "The Time Shift Quantity must be a whole number of " + unitName + " from " +
                       std::to_string(range.low) + " to " + std::to_string(range.high) + ".";
    if (quantity) text = std::string(StringText(kStrShiftOutOfRange).value_or("")) + "\n\n" + text;
    childwin::RefuseFieldText(dialog, kIdShiftQuantity, childwin::kRefuseError, text);
    return false;
  }
  // A shift of nothing (0.5 days is 0) leaves the plan as it is.
  return *shift == 0 || ShiftStore(st, *shift);
}

constexpr platform::DialogHandlers<PlanDialog> kScaleDialog{
    .init = InitScale, .ok = ScaleOk, .fields = kScaleFields, .procedure = PLANDLGSCALE};
constexpr platform::DialogHandlers<PlanDialog> kShiftDialog{
    .init = InitShift, .ok = ShiftOk, .procedure = PLANDLGSHIFT};

int Run(PlanWindowState* st, int id, const platform::DialogHandlers<PlanDialog>& handlers) {
  PlanDialog state{st->window};
  return platform::RunDialog(id, st->window, handlers, state);
}

}  // namespace

platform::LResult PLANDLGSCALE(WindowHandle dialog, unsigned message, platform::WParam wparam,
                               platform::LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}

platform::LResult PLANDLGSHIFT(WindowHandle dialog, unsigned message, platform::WParam wparam,
                               platform::LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}

int PlanScaleDialog(PlanWindowState* st) { return Run(st, kDlgPlanScale, kScaleDialog); }
int PlanShiftDialog(PlanWindowState* st) { return Run(st, kDlgPlanShift, kShiftDialog); }

}  // namespace tavlin
