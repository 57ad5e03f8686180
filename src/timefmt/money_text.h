// Money as text. An amount is a signed 32-bit count of hundredths (cents):
// 1234567 is 12345.67. The display form is the integer part, a point and
// two digits ("%ld.%.2ld" of amount / 100 and amount % 100); with
// separators a comma stands between groups of three integer digits.
// Negative amounts, which the program never stores, show with a leading
// minus sign: -5 is "-0.05".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavlin {

// The most characters an amount field holds.
constexpr std::size_t kMoneyFieldChars = 39;

// The amount typed in `text` (only its first 39 characters count), in
// hundredths, truncated toward zero and computed exactly from the decimal
// digits: "19.99" is 1999, "1.239" is 123, "1e2" is 10000. The text must be
// one decimal number (optional sign, digits, optional point and fraction,
// optional exponent) with blanks allowed around it. Returns -1 for anything
// else, for a negative number, and for an amount beyond the 32-bit range.
std::int32_t MoneyFromText(std::string_view text);

// The same reading, telling why a text is refused: not one number (also an
// empty text), a negative number, or an amount beyond 21,474,836.47.
enum class MoneyParseResult { kOk, kNotANumber, kNegative, kTooLarge };
MoneyParseResult MoneyParse(std::string_view text, std::int32_t* amount);

// The display form of `amount`, with separators when asked.
std::string MoneyText(std::int32_t amount, bool separators);
// The same for sums beyond 32 bits: "-" first, then the digits (with
// separators when asked): -15.75 is "-15.75", never "-15.-75".
std::string MoneyText64(std::int64_t amount, bool separators);

// Inserts separators into the display form held in `text` (a buffer of
// `capacity` bytes). Returns the new length, or 0 with the text unchanged
// when the result might not fit.
int MoneyAddCommas(char* text, std::size_t capacity);

// Copies `source` reversed into `destination`; returns its length, or 0
// with nothing written when `destination` is null or the source does not
// fit (its length is not below `capacity`).
int TextReverse(const char* source, char* destination, std::size_t capacity);

// 1-based position of the first `c` in `text`; 0 when absent.
int TextCharPos(char c, const char* text);

}  // namespace tavlin
