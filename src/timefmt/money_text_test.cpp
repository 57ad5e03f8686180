/*
 * Tests the money reading and display functions against tables of inputs and expected outputs,
 * covering exact decimal cases, the limits of 32 and 64 bits, refused forms, and buffers too small
 * for separators. Also checks the reversal and character-position helpers those functions rely on.
 */
#include "timefmt/money_text.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <cstring>
#include <string>

namespace tavlin {
namespace {

TEST(MoneyFromTextTest, ReadsExactHundredthsAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::int32_t cents;
  } cases[] = {
      {"12.50", 1250},
      {"0.29", 29},  // 0.29 is not exact in binary; the decimal text is
      {"19.99", 1999},
      {"0.01", 1},
      {"1.239", 123},
      {"12", 1200},
      {"   7", 700},
      {"7   ", 700},
      {"0", 0},
      {"-0", 0},
      {"+3.5", 350},
      {".5", 50},
      {"5.", 500},
      {"1e2", 10000},
      {"1.5E-1", 15},
      {"123e-5", 0},
      {"21474836.47", 2147483647},
      {"21474836.48", -1},  // beyond what an amount holds
      {"1e40", -1},
      {"7 dollars", -1},
      {"", -1},
      {"   ", -1},
      {"-1", -1},
      {"-0.01", -1},
      {".", -1},
      {"1e", -1},
      {"1.2.3", -1},
      {"inf", -1},
      {"nan", -1},
      {"0x10", -1},
      {"1,000", -1},
  };
  // The streamed text names the failing input, since the case table gives no other label.
  for (const auto& c : cases) EXPECT_EQ(MoneyFromText(c.text), c.cents) << '"' << c.text << '"';
}

TEST(MoneyFromTextTest, OnlyTheFirst39CharactersCount) {
  // 37 blanks plus two digits fill the 39-character field exactly.
  std::string text = std::string(37, ' ') + "42";  // 39 characters: read whole
  EXPECT_EQ(MoneyFromText(text), 4200);
  EXPECT_EQ(MoneyFromText(text + "x"), 4200);  // the 40th is never read
  // 38 blanks push the "2" to the 40th character, so only "4" is read: 400 hundredths.
  EXPECT_EQ(MoneyFromText(std::string(38, ' ') + "42"), 400);
}

TEST(MoneyFromTextTest, ParseTellsWhyATextIsRefused) {
  struct Case {
    const char* text;
    MoneyParseResult result;
    std::int32_t amount;
  } const cases[] = {
      {"21474836.47", MoneyParseResult::kOk, 2147483647},
      {"21474836.48", MoneyParseResult::kTooLarge, 0},
      {"99999999999", MoneyParseResult::kTooLarge, 0},
      {"-1", MoneyParseResult::kNegative, 0},
      {"", MoneyParseResult::kNotANumber, 0},
      {"12x", MoneyParseResult::kNotANumber, 0},
  };
  for (const Case& c : cases) {
    // Starting at -7 shows that MoneyParse writes 0 on a refusal instead of leaving the old value.
    std::int32_t amount = -7;
    EXPECT_EQ(MoneyParse(c.text, &amount), c.result) << c.text;
    EXPECT_EQ(amount, c.amount) << c.text;
  }
}

TEST(MoneyTextTest, DisplayForms) {
  struct Case {
    std::int32_t cents;
    bool separators;
    const char* text;
  } cases[] = {
      {5, false, "0.05"},
      {1234567, false, "12345.67"},
      {1234567, true, "12,345.67"},
      {100000000, true, "1,000,000.00"},
      {99999, false, "999.99"},
      {99999, true, "999.99"},
      {0, true, "0.00"},
      {2147483647, true, "21,474,836.47"},
      {-5, false, "-0.05"},
      {-123456, true, "-1,234.56"},
      {-2147483647 - 1, true, "-21,474,836.48"},
  };
  // The last case is the most negative 32-bit value, whose magnitude does not fit in int32 and so
  // goes through the unsigned path.
  for (const auto& c : cases) EXPECT_EQ(MoneyText(c.cents, c.separators), c.text) << c.cents;
}

TEST(MoneyTextTest, SumsBeyond32BitsKeepTheSignFirst) {
  struct Case {
    std::int64_t cents;
    const char* text;
  } cases[] = {
      {-75, "-0.75"},
      {-1575, "-15.75"},
      {-12345600, "-123,456.00"},
      {24LL * 99999999, "23,999,999.76"},
      {INT64_MIN, "-92,233,720,368,547,758.08"},
  };
  // INT64_MIN tests the sign and grouping on the widest input, with a 17-digit integer part.
  for (const auto& c : cases) EXPECT_EQ(MoneyText64(c.cents, true), c.text) << c.cents;
}

TEST(MoneyAddCommasTest, InsertsSeparatorsWhenTheyFit) {
  char text[40];
  std::strcpy(text, "123.45");
  // Three integer digits need no separator, so the length stays 6.
  EXPECT_EQ(MoneyAddCommas(text, sizeof text), 6);
  EXPECT_STREQ(text, "123.45");
  std::strcpy(text, "1234.00");
  // One separator is added: 7 characters become 8.
  EXPECT_EQ(MoneyAddCommas(text, sizeof text), 8);
  EXPECT_STREQ(text, "1,234.00");
  std::strcpy(text, "1234");  // no point, no separators
  EXPECT_EQ(MoneyAddCommas(text, sizeof text), 4);
  EXPECT_STREQ(text, "1234");
  std::strcpy(text, "1234.00");
  EXPECT_EQ(MoneyAddCommas(text, 8), 0);  // 7 + 1 separator needs 9 bytes
  EXPECT_STREQ(text, "1234.00");
  // The refused call left the text as it was, so with one more byte the separator now fits and the
  // length is 8.
  EXPECT_EQ(MoneyAddCommas(text, 9), 8);
  EXPECT_EQ(MoneyAddCommas(nullptr, 9), 0);
}

TEST(TextHelpersTest, ReverseAndCharPos) {
  char out[6] = "xxxxx";
  EXPECT_EQ(TextReverse("abc", out, sizeof out), 3);
  EXPECT_STREQ(out, "cba");
  // Six characters need 7 bytes but out has 6, so it keeps "cba".
  EXPECT_EQ(TextReverse("abcdef", out, sizeof out), 0);  // does not fit: untouched
  EXPECT_STREQ(out, "cba");
  EXPECT_EQ(TextReverse("abcde", out, sizeof out), 5);
  EXPECT_STREQ(out, "edcba");
  EXPECT_EQ(TextReverse("abc", nullptr, 6), 0);
  // An empty source fits in one byte and writes just the terminator, yet the return is 0, the same
  // as on failure.
  EXPECT_EQ(TextReverse("", out, 1), 0);
  EXPECT_STREQ(out, "");

  EXPECT_EQ(TextCharPos('a', "abc"), 1);
  EXPECT_EQ(TextCharPos('c', "abc"), 3);
  EXPECT_EQ(TextCharPos('z', "abc"), 0);
  // Only the first point counts.
  EXPECT_EQ(TextCharPos('.', "12.5.0"), 3);
  // A NUL is not searched for, because strchr would find the terminator.
  EXPECT_EQ(TextCharPos('\0', "abc"), 0);
  EXPECT_EQ(TextCharPos('a', nullptr), 0);
}

}  // namespace
}  // namespace tavlin
