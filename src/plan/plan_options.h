// The record work and the checks of the plan option dialogs (plan
// information, scale, shift, colors and fonts), kept apart from the dialogs
// so that tools and tests can run them on a plan without a window.
//
// Every change of records goes through the caller's `PlanRecordChange`, so
// that one dialog's OK is one all-or-nothing change: the caller rolls it
// back when a write fails.
//
// NUMBERS TYPED IN THE DIALOGS. The width, height and shift fields take one
// decimal number: blanks, an optional sign, digits with an optional point
// and fraction, an optional exponent, blanks. Anything else ("abc", "1.5x",
// "", "0x10", "nan") is not a number and the field refuses it with its own
// message. Ranges are checked in single precision, as typed values were
// always read, so a typed 0.1 passes the height's lower bound:
//
//   width   0.25 and 5 pass; 0.24 and 5.01 do not
//   height  0.1 and 2 pass; 0.09 and 2.1 do not
//
// Inches become hundredths truncated toward zero, after the single
// precision error is taken out: "0.29" is 29 hundredths (not 28, which the
// nearest float 0.28999999 would give), "0.299" is still 29.
//
// A shift quantity is truncated toward zero to whole units (1.9 days is 1
// day, -1.9 is -1, 0.5 is 0) and multiplied in 64 bits, so a huge quantity
// is refused as out of range rather than wrapping round.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "os/geometry.h"
#include "os/types.h"
#include "plan/plan_change.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_state.h"

namespace tavlin {

// The number in `text` as described above; nothing when it is not one.
std::optional<double> PlanReadNumber(std::string_view text);

// Whether a typed width or height (inches) lies in its range.
bool PlanWidthInRange(double inches);
bool PlanHeightInRange(double inches);
// Inches as hundredths, truncated.
std::uint16_t PlanInchesToHundredths(double inches);
// Hundredths as the dialog shows them: "%d.%.2d" (100 is "1.00", 25 "0.25").
std::string PlanHundredthsText(int hundredths);

// Seconds of a shift of `quantity` units (kResolutionDays, -Hours,
// -Minutes), the quantity truncated toward zero; nothing for an unknown
// unit or a shift beyond 32 bits.
std::optional<std::int32_t> PlanShiftSeconds(double quantity, std::uint16_t unit);
// Whether the plan start and the plan end moved by `shift` stay in the
// valid time window. A plan end of 0 (no event timed) is not checked.
bool PlanShiftFits(const PlanState& state, std::int32_t shift);
// The whole quantities of `unit` whose shift fits (PlanShiftFits), from
// `low` to `high`: what the shift dialog tells a user it takes.
struct PlanShiftRange {
  std::int64_t low = 0;
  std::int64_t high = 0;
};
PlanShiftRange PlanShiftLimits(const PlanState& state, std::uint16_t unit);

// Adds `shift` to the `startTime` of every event record that has no
// predecessors (the others follow their predecessors on reload), through
// `change`. Records that do not change are not written: a shift of 0 writes
// nothing. Returns the number of records written, or kPlanOpFileError when
// a record could not be read or written (the caller rolls back).
int PlanShiftStarts(PlanState* state, PlanRecordChange* change, std::int32_t shift);

// Gives every event record `colorChoice` = `choice` and, for choice 2, the
// three event colors `fill`, `text`, `border`, through `change`; records
// that would not change are not written. Returns the number written, or
// kPlanOpFileError. Sets `modified` when it wrote any.
int PlanApplyEventColors(PlanState* state, PlanRecordChange* change, int choice,
                         platform::ColorRef fill, platform::ColorRef text,
                         platform::ColorRef border);

// The 16 custom colors of the color dialog, kept in the settings file as
// "CustomColor1" to "CustomColor16", each "%d %d %d" (red, green, blue).
// A key that is missing or does not hold three numbers gives its default.
using PlanCustomColors = std::array<platform::ColorRef, 16>;
int ColorLoadCustom(PlanCustomColors* colors);
// Writes all 16; 1, or 0 when the settings file refused a key.
int ColorSaveCustom(const PlanCustomColors& colors);

}  // namespace tavlin
