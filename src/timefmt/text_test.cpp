/*
 * Tests quoting with and without escapes, ASCII-only case folding, and the time-to-text helpers.
 * Times are built from calendar dates with std::chrono, so the expected values do not pass through
 * the code under test.
 */
#include "timefmt/text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace tavlin {
namespace {

TimeValue At(int year, unsigned month, unsigned day, int hour, int minute, int second) {
  using namespace std::chrono;
  const sys_days date{year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}}};
  // Days since 1970 from sys_days, times 86400, plus the time of day: seconds since 1970 with no
  // time zone.
  return static_cast<TimeValue>(date.time_since_epoch().count() * 86400LL + hour * 3600 + minute * 60 + second);
}

TEST(Text, QuotingKeepsOrEscapesTheText) {
  struct Case {
    std::string in, quoted, escaped;
  } const cases[] = {
      {"Bridge", "\"Bridge\"", "\"Bridge\""},
      {"", "\"\"", "\"\""},
      {"two\nlines", "\"two\nlines\"", "\"two\\x0alines\""},
      {"say \"hi\"", "\"say \"hi\"\"", "\"say \"hi\"\""},  // quotes inside are not doubled
      {"caf\xc3\xa9\x1b", "\"caf\xc3\xa9\x1b\"", "\"caf\xc3\xa9\\x1b\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Quoted(c.in), c.quoted) << c.in;
    EXPECT_EQ(QuotedEscaped(c.in), c.escaped) << c.in;
  }
}

TEST(Text, NamesCompareIgnoringTheCaseOfAsciiLettersOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } const cases[] = {
      {"UNTITLED", "untitled", true},
      {"Untitled", "UNTITLED", true},
      {"Weekend", "weekend", true},
      {"Weekend", "Weekends", false},
      {"", "", true},
      {"@[", "`{", false},                      // neighbours of the letters stay apart
      {"caf\xc3\xa9", "CAF\xc3\x89", false},  // only ASCII letters fold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    // Each pair is tried both ways round.
    EXPECT_EQ(EqualIgnoringCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

TEST(Text, TimesAsText) {
  struct Case {
    TimeValue value;
    std::string minutes, seconds;
  } const cases[] = {
      {At(2026, 3, 2, 8, 0, 0), "2026-03-02 08:00", "2026-03-02 08:00:00"},
      {At(2026, 3, 2, 8, 0, 7), "2026-03-02 08:00:07", "2026-03-02 08:00:07"},  // seconds shown when not 0
      {At(1985, 12, 31, 23, 59, 59), "1985-12-31 23:59:59", "1985-12-31 23:59:59"},
      {At(2034, 1, 9, 0, 5, 0), "2034-01-09 00:05", "2034-01-09 00:05:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WallTime(c.value, false), c.minutes);
    EXPECT_EQ(WallTime(c.value, true), c.seconds);
    // The prefix shows that AppendWallTime adds to the string instead of replacing it.
    std::string csv = "x,";
    AppendWallTime(&csv, c.value);
    EXPECT_EQ(csv, "x," + c.seconds);
  }
  EXPECT_EQ(MinuteOfDayText(0), "00:00");
  EXPECT_EQ(MinuteOfDayText(7 * 60 + 5), "07:05");
  EXPECT_EQ(MinuteOfDayText(1440), "24:00");
}

}  // namespace
}  // namespace tavlin
