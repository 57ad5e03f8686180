/*
 * Holds the resource record's field rules and catalog saves in one place for the resource window
 * and other callers. Field cuts texts to what the form holds, and rate and usage texts are checked
 * by the shared rule. RscSave and RscSaveAs write a ResourceEdit's record through CatalogWrite,
 * and ReportWriteFailure reports any write that does not return the record's full size. Both clear
 * the edit's modified flag only after a full write, so a caller can copy the edit back and see
 * whether the change is still unsaved.
 */
#include "resource/resource_record.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "catalog/catalog.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "recfile/rec_file.h"
#include "strings/string_table.h"

namespace tavlin {
namespace {


// The first `chars` characters, or the whole text when it is shorter.
std::string Field(std::string_view text, std::size_t chars) {
  return std::string(text.substr(0, chars));
}

// A full catalog gets its own message box with the catalog-full text; any other result is shown
// with the save error text and the result number.
void ReportWriteFailure(std::int32_t result) {
  if (result == kCatalogFull) {
    platform::ShowMessageBox(nullptr, CatalogFullText(ResourceSlot),
                             std::string(StringText(kStrResourceSaveCaption).value_or("Error")),
                             platform::kMbOk | platform::kMbIconHand);
    return;
  }
  NotifyUser_(nullptr, platform::kMbOk | platform::kMbIconHand, kStrResourceSaveCaption,
              kStrResourceSaveError, result);
}

}  // namespace

std::string RscAmountText(double amount) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.6f", amount);
  std::size_t length = std::strlen(buffer);
  // 12.5 prints "12.500000" and loses four zeros to become "12.50"; 0.125 prints "0.125000" and
  // stops at the 5 after three. At most four go, so two decimals always remain.
  for (int dropped = 0; dropped < 4 && length > 0 && buffer[length - 1] == '0'; ++dropped) {
    buffer[--length] = '\0';
  }
  return buffer;
}

namespace {

bool Blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// The length of the plain decimal number at the start of `s` (sign, digits,
// point, exponent); 0 when none starts there.
std::size_t DecimalLength(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  auto digit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  std::size_t digits = 0;
  while (digit(i)) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (digit(i)) ++i, ++digits;
  }
  // A sign or point with no digit, as "-" or ".", is no number.
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    // An "e" without exponent digits refuses the whole text, so "3e" gives 0 rather than the
    // length of "3".
    if (!digit(k)) return 0;
    while (digit(k)) ++k;
    i = k;
  }
  return i;
}

// `text` without the blanks around it.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

bool RscAmountAllowed(double amount) { return amount >= 0.0 && amount <= kRscAmountMax; }

bool RscMinutesAllowed(std::int64_t minutes) { return minutes >= 0 && minutes <= kRscMinutesMax; }

std::string RscAmountAllowedText() { return "a number from 0 to 21,474,836.47"; }

std::string RscMinutesAllowedText() { return "a whole number from 0 to " + std::to_string(kRscMinutesMax); }

bool RscAmountRead(std::string_view text, double* amount) {
  // Only the 29 characters the field holds count; anything after them is ignored, even when it is
  // not a number.
  const std::string field = Field(text, 29);
  if (Blank(field)) {
    *amount = 0.0;
    return true;
  }
  const std::string_view number = Trimmed(field);
  // The number must fill the whole trimmed text. This refuses "12x", "1 2", "nan", "inf" and
  // "0x10" before strtod could read part of them.
  if (DecimalLength(number) != number.size()) return false;
  const double value = std::strtod(std::string(number).c_str(), nullptr);
  // An exponent too large for a double gives infinity and is refused here, as "1e400" is;
  // negatives and amounts above kRscAmountMax fail the rule.
  if (!std::isfinite(value) || !RscAmountAllowed(value)) return false;
  *amount = value == 0.0 ? 0.0 : value;  // "-0" is 0
  return true;
}

bool RscMinutesRead(std::string_view text, std::int32_t* minutes) {
  const std::string field = Field(text, 29);
  if (Blank(field)) {
    *minutes = 0;
    return true;
  }
  const std::string_view number = Trimmed(field);
  // The text is not blank, so the trimmed number has at least one character.
  std::size_t i = number[0] == '+' || number[0] == '-' ? 1 : 0;
  // One optional sign, then digits only; "-" alone, "1.5" and "x60" are refused.
  if (i == number.size() || number.find_first_not_of("0123456789", i) != std::string_view::npos) return false;
  // More digits than the rule allows cannot be in range; stop before strtoll would overflow.
  const std::string_view digits = number.substr(number.find_first_not_of('0', i) == std::string_view::npos
                                                    ? number.size()
                                                    : number.find_first_not_of('0', i));
  // Leading zeros are dropped first, so "0000060" is read as "60". Ten or more significant digits
  // exceed 999999 anyway and are refused without calling stoll.
  if (digits.size() > 9) return false;
  std::int64_t value = digits.empty() ? 0 : std::stoll(std::string(digits));
  // A negative value reaches the rule and fails it; "-0" has no significant digits, gives 0 and
  // passes.
  if (number[0] == '-') value = -value;
  if (!RscMinutesAllowed(value)) return false;
  *minutes = static_cast<std::int32_t>(value);
  return true;
}

int RscUsageFromText(std::string_view text) {
  std::string s = Field(text, 19);
  char* end = nullptr;
  long value = std::strtol(s.c_str(), &end, 10);
  // strtol skips leading blanks and stops at the first non-digit, so " 75" gives 75 and "50%"
  // gives 50. No digits, or a value outside 1 to 100, gives 0.
  if (end == s.c_str() || value < 1 || value > 100) return 0;
  return static_cast<int>(value);
}

void RscSetText(ResourceRecord* rsc, RscTextField field, std::string_view text) {
  switch (field) {
    case RscTextField::kDescription:
      return SetText(rsc->rscDescription, text);
    case RscTextField::kNotes:
      return SetText(rsc->rscNotes, text);
    case RscTextField::kCalendar:
      return SetText(rsc->rscCalendar, text);
    case RscTextField::kClass:
      return SetText(rsc->rscClass, text);
  }
}

int RscRead(std::string_view name, ResourceRecord* rsc) {
  const NameKey key(name);
  ResourceRecord record{};
  // The read goes into a zeroed copy, so *rsc is left untouched when no resource has this name.
  std::int32_t n = RecRead(ResourceSlot, key, &record, sizeof record, kRecEqual);
  if (n <= 0) return 0;
  *rsc = record;  // a short record leaves the rest zero
  return 1;
}

int RscSave(ResourceEdit* edit) {
  // The reserved placeholder name is never written; the 0 tells the caller to ask for a name.
  if (TextOf(edit->record.rscName) == "UNTITLED") return 0;
  if (!edit->modified) return 1;
  std::int32_t result = CatalogWrite(ResourceSlot, &edit->record, sizeof edit->record);
  // Anything other than the record's full size counts as failure, a short positive write included;
  // the modified flag then stays set.
  if (result != static_cast<std::int32_t>(sizeof edit->record)) {
    ReportWriteFailure(result);
    return 1;
  }
  edit->modified = false;
  return 1;
}

std::int32_t RscSaveAs(ResourceEdit* edit, std::string_view name) {
  const NameKey key(name);
  std::int32_t found = RecFind(ResourceSlot, key, kRecEqual, nullptr);
  // The name is already held: nothing is written, and the edit keeps its old name.
  if (found != 0) return found;

  ResourceRecord renamed = edit->record;
  SetText(renamed.rscName, name);
  std::int32_t result = CatalogWrite(ResourceSlot, &renamed, sizeof renamed);
  if (result != static_cast<std::int32_t>(sizeof renamed)) {
    if (result >= 0) RecDelete(ResourceSlot, key);  // no cut copy under the new name
    ReportWriteFailure(result);
    // A positive short write becomes -1, so a failure returns 0 or less and never 1.
    return result > 0 ? -1 : result;
  }
  // The edit takes the new name only after the write succeeded, so a failed save keeps the old
  // name and caption.
  edit->record = renamed;
  edit->modified = false;
  edit->caption = "Resource: " + std::string(TextOf(renamed.rscName));
  return 1;
}

}  // namespace tavlin
