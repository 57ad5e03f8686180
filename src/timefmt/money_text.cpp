/*
 * Reads typed money amounts into cents and writes cents back as display text. MoneyParse scans one
 * decimal number by hand, collecting its significant digits and a power-of-ten scale, so the
 * hundredths come exactly from the decimal digits rather than through floating point;
 * MoneyFromText folds its verdicts into -1. MoneyText and MoneyText64 print the magnitude with
 * snprintf, let MoneyAddCommas group it, and put the sign in front last. MoneyAddCommas builds the
 * grouped text backwards and turns it round with TextReverse, finding the point with TextCharPos.
 */
#include "timefmt/money_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tavlin {
namespace {

// Only space and tab count as blanks around the number.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

MoneyParseResult MoneyParse(std::string_view text, std::int32_t* amount) {
  *amount = 0;
  // Characters past the field width are never seen: 38 blanks and then "42" reads as "4".
  text = text.substr(0, kMoneyFieldChars);
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;

  bool negative = false;
  // A sign is taken once; a second sign is not a digit, so the text is refused as not a number.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // The number is digits × 10^scale; leading zeros are dropped and digits
  // past any that could matter are only checked for being non-zero.
  std::string digits;
  std::int64_t scale = 0;
  bool any_digit = false;
  while (i < text.size() && IsDigit(text[i])) {
    any_digit = true;
    // digits never starts with '0', so its length is the count of significant digits; trailing
    // zeros stay and scale keeps track of the point. "0.01" keeps only "1", with scale -2.
    if (!digits.empty() || text[i] != '0') digits.push_back(text[i]);
    ++i;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) {
      any_digit = true;
      if (!digits.empty() || text[i] != '0') digits.push_back(text[i]);
      --scale;
      ++i;
    }
  }
  // An empty text, a lone sign or a lone point stops here.
  if (!any_digit) return MoneyParseResult::kNotANumber;

  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool exp_negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp_negative = text[j++] == '-';
    if (j < text.size() && IsDigit(text[j])) {
      std::int64_t exponent = 0;
      while (j < text.size() && IsDigit(text[j])) {
        // The cap keeps exponent * 10 from overflowing 64 bits on a long run of exponent digits;
        // an exponent that large already makes any nonzero number too large, or truncates it to 0.
        exponent = std::min<std::int64_t>(exponent * 10 + (text[j] - '0'), 1000000);
        ++j;
      }
      scale += exp_negative ? -exponent : exponent;
      i = j;
    }
    // An "e" without digits is not part of the number; the blank check below refuses it.
  }
  while (i < text.size() && IsBlank(text[i])) ++i;
  // Anything left after the trailing blanks refuses the text: the "x" of "12x", a second point, or
  // an "e" with no digits.
  if (i != text.size()) return MoneyParseResult::kNotANumber;

  bool zero = digits.empty();
  // A negative zero such as "-0" or "-0.00" is accepted as 0.
  if (negative && !zero) return MoneyParseResult::kNegative;
  if (zero) return MoneyParseResult::kOk;

  // Hundredths: shift by two, then truncate the fraction.
  scale += 2;
  // kept is how many digits the whole hundredths value has. "1.239": digits "1239", scale -3 + 2 =
  // -1, kept 3, value 123. "1e2": digits "1", scale 4, kept 5, value 10000.
  std::int64_t kept = static_cast<std::int64_t>(digits.size()) + scale;  // integer digits
  // Amounts under one hundredth, such as "123e-5", truncate to 0.
  if (kept <= 0) return MoneyParseResult::kOk;
  // A 32-bit value has at most 10 digits, so more cannot fit; a 10-digit value is checked exactly
  // below, where int64 holds it.
  if (kept > 10) return MoneyParseResult::kTooLarge;
  std::int64_t value = 0;
  for (std::int64_t d = 0; d < kept; ++d) {
    // When scale is positive, the positions past the significant digits are filled with zeros.
    value = value * 10 + (d < static_cast<std::int64_t>(digits.size()) ? digits[d] - '0' : 0);
  }
  if (value > std::numeric_limits<std::int32_t>::max()) return MoneyParseResult::kTooLarge;
  *amount = static_cast<std::int32_t>(value);
  return MoneyParseResult::kOk;
}

std::int32_t MoneyFromText(std::string_view text) {
  std::int32_t amount = 0;
  // -1 can mark a refusal because an accepted amount is never negative.
  return MoneyParse(text, &amount) == MoneyParseResult::kOk ? amount : -1;
}

std::string MoneyText(std::int32_t amount, bool separators) {
  return MoneyText64(amount, separators);
}

std::string MoneyText64(std::int64_t amount, bool separators) {
  // The magnitude as unsigned, so that the most negative value has one too.
  const std::uint64_t magnitude =
      amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
  char buffer[48];
  // %.2llu pads the cents to two digits, so 5 gives "0.05".
  std::snprintf(buffer, sizeof buffer, "%llu.%.2llu", static_cast<unsigned long long>(magnitude / 100),
                static_cast<unsigned long long>(magnitude % 100));
  // The separators go in before the sign is added, so the grouping sees digits only; 40 bytes hold
  // the largest 64-bit magnitude with all its separators.
  if (separators) MoneyAddCommas(buffer, 40);
  return (amount < 0 ? "-" : "") + std::string(buffer);
}

int MoneyAddCommas(char* text, std::size_t capacity) {
  if (text == nullptr) return 0;
  std::size_t length = std::strlen(text);
  int point = TextCharPos('.', text);
  // point - 1 is the number of characters before the point, and one separator is reserved per
  // three of them: for "1234.00" that is 1. With no point, nothing is grouped.
  std::size_t commas = point > 0 ? static_cast<std::size_t>(point - 1) / 3 : 0;
  // The terminator needs room too, so 7 characters plus 1 separator need capacity 9.
  if (length + commas >= capacity) return 0;

  // Walk from the right; once past the point, a comma goes before the
  // 4th, 7th, ... integer character, but never before a sign.
  std::string out;
  bool past_point = false;
  std::size_t copied = 0;
  for (std::size_t i = length; i-- > 0;) {
    char c = text[i];
    if (past_point) {
      // For "1234.00" the backwards walk writes "00.432", then a comma before "1", giving
      // "00.432,1".
      if (copied > 0 && copied % 3 == 0 && IsDigit(c)) out.push_back(',');
      ++copied;
    }
    out.push_back(c);
    if (c == '.') past_point = true;
  }
  // TextReverse turns the backwards text round into the caller's buffer; the size check above has
  // already made sure it fits.
  return TextReverse(out.c_str(), text, capacity);
}

int TextReverse(const char* source, char* destination, std::size_t capacity) {
  if (destination == nullptr || source == nullptr) return 0;
  std::size_t length = std::strlen(source);
  // Nothing is written when the text does not fit, so the destination keeps its old contents.
  if (length >= capacity) return 0;
  for (std::size_t i = 0; i < length; ++i) destination[i] = source[length - 1 - i];
  destination[length] = '\0';
  return static_cast<int>(length);
}

int TextCharPos(char c, const char* text) {
  // A NUL would otherwise match the terminator.
  if (text == nullptr || c == '\0') return 0;
  const char* found = std::strchr(text, c);
  return found ? static_cast<int>(found - text) + 1 : 0;
}

}  // namespace tavlin
