// Resource records as the resource window and the tools edit them: the text
// forms of the fields, reading fields from text, and saving a resource held
// in memory into the resource catalog.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/records.h"

namespace tavlin {

// A resource being edited: the record and whether it changed since it was
// last written.
struct ResourceEdit {
  ResourceRecord record{};
  bool modified = false;
  std::string caption;  // "Resource: <name>" once saved under a name
};

// "%.6f" with up to four trailing zeros dropped: 12.5 → "12.50", 0.125 → "0.125".
std::string RscAmountText(double amount);

// The rule for a rate, the same in the resource window and the resource
// import. An amount is a decimal number from 0 to 21,474,836.47: a charge is
// money in 32-bit hundredths, never negative. Minutes are a whole number from
// 0 to 999999 (six digits, what the window's field holds); 0 leaves the rate
// not defined.
inline constexpr double kRscAmountMax = 21474836.47;
inline constexpr std::int32_t kRscMinutesMax = 999999;
bool RscAmountAllowed(double amount);
bool RscMinutesAllowed(std::int64_t minutes);
// What the rule allows, for messages: "a number from 0 to 21,474,836.47" and
// "a whole number from 0 to 999999".
std::string RscAmountAllowedText();
std::string RscMinutesAllowedText();

// A rate field's text read by the rule: the whole text (its first 29
// characters) must be one plain decimal number (sign, digits, point,
// exponent; blanks around it) within the rule; blank text is 0. False for
// anything else ("abc", "12x", "nan", "0x10", "-4", "1e9"), the value then
// unchanged.
bool RscAmountRead(std::string_view text, double* amount);
bool RscMinutesRead(std::string_view text, std::int32_t* minutes);
// The usage percentage typed as text (first 19 characters): the value when
// it is a number from 1 to 100, else 0 (the caller refuses it with its
// message).
int RscUsageFromText(std::string_view text);

// Text fields, cut to the field's size minus one.
enum class RscTextField { kDescription, kNotes, kCalendar, kClass };
void RscSetText(ResourceRecord* rsc, RscTextField field, std::string_view text);

// Reads a resource by name from the resource catalog; 1 when found.
int RscRead(std::string_view name, ResourceRecord* rsc);

// Save: 0 for a resource still named "UNTITLED" (the caller then asks for a
// name); otherwise writes a modified resource, clears the modified flag and
// returns 1. A write that fails is reported to the user and leaves the
// resource modified.
int RscSave(ResourceEdit* edit);

// Save under `name`: a name the catalog already holds gives RecFind's
// non-zero result and changes nothing. Otherwise the record takes the name,
// is written, and is no longer modified; returns 1. A failed write is
// reported, the old name is kept, and the write's result (0 or negative) is
// returned.
std::int32_t RscSaveAs(ResourceEdit* edit, std::string_view name);

}  // namespace tavlin
