/*
 * Holds the work behind the plan option dialogs: parsing typed numbers, range checks, inch
 * conversions, and shift sizes and limits. `PlanReadNumber` accepts the text first, then the range
 * and conversion helpers work on its double in single precision. `PlanShiftStarts` and
 * `PlanApplyEventColors` both run on `RewriteEvents`, which walks the event records in key order
 * and writes each changed one through the caller's `PlanRecordChange`. `ColorLoadCustom` and
 * `ColorSaveCustom` move the 16 custom colors between `kDefaultCustomColors` and the settings
 * keys.
 */
#include "plan/plan_options.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "os/geometry.h"
#include "plan/plan_colors.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_records.h"
#include "recfile/rec_file.h"
#include "settings/settings.h"
#include "timefmt/time_service.h"

namespace tavlin {
namespace {

constexpr float kMinWidth = 0.25f, kMaxWidth = 5.0f;
constexpr float kMinHeight = 0.1f, kMaxHeight = 2.0f;
// Takes the error of the single precision reading out before truncating:
// far below a hundredth, far above the error of a float under 10.
constexpr double kHundredthsSlack = 1e-4;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// Whether `text` is exactly one decimal number between blanks.
bool IsDecimalNumber(std::string_view text) {
  // Walks blanks, sign, whole digits, point and fraction. At least one digit must appear before or
  // after the point, so "." and "-" fail. An exponent needs a digit, so "1e" fails. Only blanks
  // may follow, so "1 2", "0x10" and "2,5" fail.
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t whole = i;
  i = SkipDigits(text, i);
  bool digits = i > whole;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction = ++i;
    i = SkipDigits(text, i);
    digits = digits || i > fraction;
  }
  if (!digits) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponent = i;
    i = SkipDigits(text, i);
    if (i == exponent) return false;
  }
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i == text.size();
}

// The whole of record `key`; empty when it cannot be read.
std::vector<std::uint8_t> ReadRecord(int slot, const char key[16], std::int32_t length) {
  // The length is narrowed to 16 bits for `RecRead`; anything other than exactly `length` bytes
  // read gives an empty vector.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  if (RecRead(slot, key, bytes.data(), static_cast<std::uint16_t>(length), kRecEqual) != length) {
    return {};
  }
  return bytes;
}

// Calls `edit` on every event record in key order; a record `edit` changed
// (true) is written through `change`. Returns the number written, or
// kPlanOpFileError.
template <class Edit>
int RewriteEvents(PlanState* state, PlanRecordChange* change, Edit edit) {
  // An empty key makes the first `kRecNext` find the first record; each found key then becomes the
  // key for the next step.
  char key[16] = {};
  char next[16] = {};
  int written = 0;
  for (;;) {
    const std::int32_t length = RecFind(state->slot, key, kRecNext, next);
    if (length <= 0) break;
    std::memcpy(key, next, sizeof key);
    // Header records share the file but are not events.
    if (PlanIsHeaderKey(key)) continue;
    std::vector<std::uint8_t> bytes = ReadRecord(state->slot, key, length);
    // An unreadable record, or one shorter than the fixed part, stops the walk with an error,
    // leaving the caller's change to roll back.
    if (bytes.size() < kEventFixedSize) return kPlanOpFileError;
    EventRecord fixed;
    std::memcpy(&fixed, bytes.data(), sizeof fixed);
    // Only the fixed part is edited; the rest of the record's bytes are written back unchanged.
    if (!edit(&fixed)) continue;
    std::memcpy(bytes.data(), &fixed, sizeof fixed);
    if (!change->Write(bytes.data(), bytes.size())) return kPlanOpFileError;
    ++written;
  }
  return written;
}

// One default per custom color, in the order of the keys CustomColor1 to CustomColor16.
constexpr PlanCustomColors kDefaultCustomColors = {
    platform::Rgb(0, 0, 0),       platform::Rgb(0, 0, 64),     platform::Rgb(0, 64, 0),
    platform::Rgb(0, 64, 64),     platform::Rgb(64, 0, 0),     platform::Rgb(64, 0, 64),
    platform::Rgb(64, 64, 0),     platform::Rgb(64, 64, 64),   platform::Rgb(255, 255, 255),
    platform::Rgb(0, 0, 0),       platform::Rgb(0, 0, 128),    platform::Rgb(0, 128, 0),
    platform::Rgb(0, 128, 128),   platform::Rgb(128, 0, 0),    platform::Rgb(128, 0, 128),
    platform::Rgb(128, 128, 0)};

// Index 0 gives "CustomColor1", index 15 gives "CustomColor16".
std::string CustomColorKey(std::size_t i) { return "CustomColor" + std::to_string(i + 1); }

}  // namespace

std::optional<double> PlanReadNumber(std::string_view text) {
  if (!IsDecimalNumber(text)) return std::nullopt;
  // Copied so that `strtod` sees a terminated string. The syntax check has already passed, so
  // `strtod` consumes all of it.
  const std::string copy(text);
  const double value = std::strtod(copy.c_str(), nullptr);
  // Text such as "1e999" passes the syntax check, but `strtod` overflows to infinity, and the
  // result is refused.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

bool PlanWidthInRange(double inches) {
  const float f = static_cast<float>(inches);
  return f >= kMinWidth && f <= kMaxWidth;
}

bool PlanHeightInRange(double inches) {
  const float f = static_cast<float>(inches);
  return f >= kMinHeight && f <= kMaxHeight;
}

std::uint16_t PlanInchesToHundredths(double inches) {
  // Goes through float as typed values did: 0.29 becomes 0.28999999, times 100 is 28.999999, plus
  // the slack is just over 29, truncated to 29. 0.299 gives 29.9, truncated to 29.
  const double hundredths = static_cast<double>(static_cast<float>(inches)) * 100.0;
  return static_cast<std::uint16_t>(std::trunc(hundredths + kHundredthsSlack));
}

std::string PlanHundredthsText(int hundredths) {
  char text[16];
  // 505 gives "5" and "05", which is "5.05".
  std::snprintf(text, sizeof text, "%d.%.2d", hundredths / 100, hundredths % 100);
  return text;
}

std::optional<std::int32_t> PlanShiftSeconds(double quantity, std::uint16_t unit) {
  const std::int64_t per = unit == kResolutionDays      ? 86400
                           : unit == kResolutionHours   ? 3600
                           : unit == kResolutionMinutes ? 60
                                                        : 0;
  // Narrowed to float first, like the range checks, then truncated toward zero: -1.9 becomes -1.
  const double whole = std::trunc(static_cast<double>(static_cast<float>(quantity)));
  // Beyond this no shift can stay in the valid window; it also keeps the
  // conversion to 64 bits defined.
  if (per == 0 || std::fabs(whole) > 1e9) return std::nullopt;
  // 30000 days is 2,592,000,000 seconds, beyond `INT32_MAX`, so it is refused here after passing
  // the 1e9 check.
  const std::int64_t seconds = static_cast<std::int64_t>(whole) * per;
  if (seconds > INT32_MAX || seconds < INT32_MIN) return std::nullopt;
  return static_cast<std::int32_t>(seconds);
}

bool PlanShiftFits(const PlanState& state, std::int32_t shift) {
  auto fits = [shift](TimeValue t) {
    // Summed in 64 bits so that the 32-bit range check and then the window check see the true
    // moved time.
    const std::int64_t moved = static_cast<std::int64_t>(t) + shift;
    return moved >= INT32_MIN && moved <= INT32_MAX && TimeInWindow(static_cast<TimeValue>(moved));
  };
  return fits(state.planStart) && (state.planEnd == 0 || fits(state.planEnd));
}

PlanShiftRange PlanShiftLimits(const PlanState& state, std::uint16_t unit) {
  // Any unit other than days or hours counts as minutes here.
  const std::int64_t per = unit == kResolutionDays ? 86400 : unit == kResolutionHours ? 3600 : 60;
  // An end of 0 means nothing is timed, so only the start bounds the upper room.
  const std::int64_t latest = state.planEnd == 0 ? state.planStart : std::max(state.planStart, state.planEnd);
  // Room before the start and after the end, in seconds, rounded toward
  // zero to whole units (the window's last second is kTimeWindowHigh - 1).
  const std::int64_t before = static_cast<std::int64_t>(kTimeWindowLow) - state.planStart;  // <= 0
  const std::int64_t after = static_cast<std::int64_t>(kTimeWindowHigh) - 1 - latest;        // >= 0
  // Integer division truncates toward zero, so neither limit overshoots. For example, room of
  // -100000 seconds in days is -1, not -2.
  return {before / per, after / per};
}

int PlanShiftStarts(PlanState* state, PlanRecordChange* change, std::int32_t shift) {
  // Returns before walking the records, so nothing is read or written.
  if (shift == 0) return 0;
  return RewriteEvents(state, change, [shift](EventRecord* e) {
    if (e->predecessorCount != 0) return false;
    // Computed in 64 bits and narrowed back to the 32-bit field.
    e->startTime = static_cast<std::int32_t>(static_cast<std::int64_t>(e->startTime) + shift);
    return true;
  });
}

int PlanApplyEventColors(PlanState* state, PlanRecordChange* change, int choice,
                         platform::ColorRef fill, platform::ColorRef text,
                         platform::ColorRef border) {
  std::uint8_t fillTriple[3], textTriple[3], borderTriple[3];
  // Converted once, outside the per-record edit.
  PlanColorToTriple(fill, fillTriple);
  PlanColorToTriple(text, textTriple);
  PlanColorToTriple(border, borderTriple);
  const int written = RewriteEvents(state, change, [&](EventRecord* e) {
    EventRecord before;
    // A copy of the fixed part before the edit, so that a record whose bytes end up identical is
    // not written.
    std::memcpy(&before, e, sizeof before);
    e->colorChoice = static_cast<std::uint8_t>(choice);
    // Only choice 2 overwrites the three colors; any other choice changes `colorChoice` alone and
    // keeps each record's own colors.
    if (choice == 2) {
      std::memcpy(e->eventFillColor, fillTriple, 3);
      std::memcpy(e->eventTextColor, textTriple, 3);
      std::memcpy(e->eventBorderColor, borderTriple, 3);
    }
    return std::memcmp(&before, e, sizeof before) != 0;
  });
  // An error result is negative, so it leaves `modified` as it was.
  if (written > 0) state->modified = true;
  return written;
}

int ColorLoadCustom(PlanCustomColors* colors) {
  for (std::size_t i = 0; i < colors->size(); ++i) {
    (*colors)[i] = kDefaultCustomColors[i];
    // The default is set first, so a missing or malformed setting leaves it in place.
    PlanParseColorSetting(ProfileRead(CustomColorKey(i)), &(*colors)[i]);
  }
  return 1;
}

int ColorSaveCustom(const PlanCustomColors& colors) {
  int ok = 1;
  for (std::size_t i = 0; i < colors.size(); ++i) {
    // Keeps writing the remaining keys after one fails; the result is 0 if any write failed.
    if (ProfileWrite(CustomColorKey(i), PlanColorSettingText(colors[i])) == 0) ok = 0;
  }
  return ok;
}

}  // namespace tavlin
