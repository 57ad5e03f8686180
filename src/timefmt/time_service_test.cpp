/*
 * Checks TimeService and its typed wrappers against the standard library's chrono calendar and
 * against fixed worked cases. Date and Seconds build inputs and expected values without going
 * through the service: Date fills DateParts from a full year and a 1-based month, and Seconds
 * derives the TimeValue from sys_days. Each test runs in a fixture whose SetUp must see
 * TimeServiceInit return 1 and whose TearDown resets the test clock, so tests that replace "now"
 * run against the clock they install. Whole parts are compared with ExpectSameParts, a byte
 * comparison of all nine fields.
 */
#include "timefmt/time_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <utility>

#include "os/clock.h"

namespace tavlin {
namespace {

using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::weekday;
using std::chrono::year;
using std::chrono::year_month_day;

// A date and time as the fields of DateParts; `wday` and `yday` left 0.
DateParts Date(int full_year, int mon1, int mday, int hour = 0, int min = 0, int sec = 0) {
  // Value-initialising zeroes wday, yday and isdst, so the byte comparisons in ExpectSameParts see
  // defined values in every field.
  DateParts p{};
  p.sec = static_cast<std::int16_t>(sec);
  p.min = static_cast<std::int16_t>(min);
  p.hour = static_cast<std::int16_t>(hour);
  p.mday = static_cast<std::int16_t>(mday);
  // mon1 is 1-based, so Date(1993, 13, 5) gives mon 12 and Date(1993, 0, 5) gives mon -1; the
  // tests use this to feed out-of-range months.
  p.mon = static_cast<std::int16_t>(mon1 - 1);
  p.year = static_cast<std::int16_t>(full_year - 1900);
  return p;
}

// Reference seconds for a valid date: days since 1970 from sys_days, times 86400 in 64 bits, plus
// the time of day. Seconds(1985, 1, 1) is 5 479 days × 86 400 = 473 385 600, which is
// kTimeWindowLow.
TimeValue Seconds(int full_year, int mon1, int mday, int hour = 0, int min = 0, int sec = 0) {
  const sys_days d{year{full_year} / month{static_cast<unsigned>(mon1)} /
                   day{static_cast<unsigned>(mday)}};
  return static_cast<TimeValue>(d.time_since_epoch().count() * 86400LL + hour * 3600 + min * 60 +
                                sec);
}

void ExpectSameParts(const DateParts& a, const DateParts& b) {
  // DateParts is 18 bytes with no padding (the header's static_assert), so memcmp compares exactly
  // the nine fields; on a mismatch both dates are printed.
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0)
      << a.year << "/" << a.mon << "/" << a.mday << " " << a.hour << ":" << a.min << ":" << a.sec
      << " w" << a.wday << " y" << a.yday << " vs " << b.year << "/" << b.mon << "/" << b.mday
      << " " << b.hour << ":" << b.min << ":" << b.sec << " w" << b.wday << " y" << b.yday;
}

class TimeServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(TimeServiceInit(), 1); }
  // Runs after every test, so a clock set with SetClockForTest is replaced with an empty one
  // before the next test.
  void TearDown() override { platform::SetClockForTest({}); }
};

// --- Conversions -----------------------------------------------------------

// Every day of the valid window, at three times of day, against the standard
// library's calendar.
TEST_F(TimeServiceTest, ConversionsMatchTheCivilCalendarOverTheWindow) {
  const sys_days first{year{1985} / 1 / 1};
  const sys_days end{year{2035} / 1 / 1};
  // Walks every day from 1 January 1985 up to, but not including, 1 January 2035, which is the
  // whole valid window.
  for (sys_days d = first; d < end; d += days{1}) {
    const year_month_day ymd{d};
    const auto day_number = d.time_since_epoch().count();
    const sys_days jan1{ymd.year() / 1 / 1};
    // Three times of day: midnight, 12:34:56 (45 296 seconds) and the last second of the day (86
    // 399).
    for (int of_day : {0, 12 * 3600 + 34 * 60 + 56, 86399}) {
      TimeValue v = static_cast<TimeValue>(day_number * 86400 + of_day);
      DateParts p{};
      ASSERT_EQ(TimeService(2202, 0, nullptr, nullptr, &p, &v), 1);
      ASSERT_EQ(p.year + 1900, static_cast<int>(ymd.year()));
      ASSERT_EQ(p.mon + 1, static_cast<int>(static_cast<unsigned>(ymd.month())));
      ASSERT_EQ(p.mday, static_cast<int>(static_cast<unsigned>(ymd.day())));
      // c_encoding numbers Sunday as 0, the same numbering as `wday`.
      ASSERT_EQ(p.wday, static_cast<int>(weekday{d}.c_encoding()));
      ASSERT_EQ(p.yday, (d - jan1).count());
      ASSERT_EQ(p.hour * 3600 + p.min * 60 + p.sec, of_day);
      ASSERT_EQ(p.isdst, 0);

      DateParts back = p;
      // The impossible value 99 shows that 2203 recomputes wday and yday instead of keeping them;
      // ExpectSameParts then requires every field to match what 2202 produced.
      back.wday = back.yday = 99;
      TimeValue w = 0;
      ASSERT_EQ(TimeService(2203, 0, nullptr, nullptr, &back, &w), 1);
      ASSERT_EQ(w, v);
      ExpectSameParts(back, p);
    }
  }
}

// Outside the window the conversions still hold for every TimeValue.
TEST_F(TimeServiceTest, ConversionsRoundTripOverTheWholeValueRange) {
  // A step of 102 947 seconds (7919 × 13) is not a multiple of 86 400, so the samples land at
  // varying times of day while covering the full 32-bit range.
  for (std::int64_t s = INT32_MIN; s <= INT32_MAX; s += 7919 * 13) {
    TimeValue v = static_cast<TimeValue>(s);
    // Integer division truncates toward zero, so negative seconds are shifted by 86 399 first to
    // get floor division: -1 gives day -1, which is 31 December 1969.
    const sys_days d{days{(s >= 0 ? s : s - 86399) / 86400}};
    const year_month_day ymd{d};
    DateParts p = TimeToParts(v);
    ASSERT_EQ(p.year + 1900, static_cast<int>(ymd.year())) << s;
    ASSERT_EQ(p.mon + 1, static_cast<int>(static_cast<unsigned>(ymd.month()))) << s;
    ASSERT_EQ(p.mday, static_cast<int>(static_cast<unsigned>(ymd.day()))) << s;
    ASSERT_EQ(p.wday, static_cast<int>(weekday{d}.c_encoding())) << s;
    TimeValue w = 0;
    ASSERT_EQ(TimeFromParts(&p, &w), 1);
    ASSERT_EQ(w, v);
  }
  // -1 is 1969-12-31 23:59:59, 0 was a Thursday, and the two extremes fall in 2038 (year 138) and
  // 1901 (year 1).
  EXPECT_EQ(TimeToParts(-1).year, 69);
  EXPECT_EQ(TimeToParts(-1).hour, 23);
  EXPECT_EQ(TimeToParts(0).wday, 4);  // Thursday
  EXPECT_EQ(TimeToParts(INT32_MAX).year, 138);
  EXPECT_EQ(TimeToParts(INT32_MIN).year, 1);
}

TEST_F(TimeServiceTest, NormalisingCarriesEveryField) {
  struct Case {
    const char* what;
    DateParts in;
    // The want dates come from Date, so their wday and yday are 0; those two fields are checked by
    // comparing with TimeToParts of the resulting value instead.
    DateParts want;  // wday and yday checked through 2202 of the value
  };
  // Example: "mday 400" is 1 January 1993 plus 399 days; 1993 has 365, leaving 34 days past 1
  // January 1994, which is 4 February. "hour 1000" is 41 days and 16 hours, so 11 February 16:00.
  const Case cases[] = {
      {"mday 0 is the last day of the month before", Date(1996, 3, 0), Date(1996, 2, 29)},
      {"mday 0 of January", Date(1993, 1, 0), Date(1992, 12, 31)},
      {"mday 32 of January", Date(1993, 1, 32), Date(1993, 2, 1)},
      {"31 February, common year", Date(1993, 2, 31), Date(1993, 3, 3)},
      {"31 February, leap year", Date(1996, 2, 31), Date(1996, 3, 2)},
      {"29 February 2023", Date(2023, 2, 29), Date(2023, 3, 1)},
      {"29 February 2024", Date(2024, 2, 29), Date(2024, 2, 29)},
      {"29 February 2000", Date(2000, 2, 29), Date(2000, 2, 29)},
      {"mon 12", Date(1993, 13, 5), Date(1994, 1, 5)},
      {"mon -1", Date(1993, 0, 5), Date(1992, 12, 5)},
      {"mon -13", Date(1993, -12, 5), Date(1991, 12, 5)},
      {"mday 400", Date(1993, 1, 400), Date(1994, 2, 4)},
      {"hour 24", Date(1993, 12, 31, 24, 0, 0), Date(1994, 1, 1)},
      {"min -1", Date(1993, 1, 1, 0, -1, 0), Date(1992, 12, 31, 23, 59)},
      {"sec 3661", Date(1993, 1, 1, 0, 0, 3661), Date(1993, 1, 1, 1, 1, 1)},
      {"hour 1000", Date(1993, 1, 1, 1000), Date(1993, 2, 11, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DateParts p = c.in;
    TimeValue v = 0;
    ASSERT_EQ(TimeService(2203, 0, nullptr, nullptr, &p, &v), 1);
    // The expected seconds come from Seconds, independently of the service; the next line then
    // requires the normalised parts to equal a fresh split of that value.
    EXPECT_EQ(v, Seconds(c.want.year + 1900, c.want.mon + 1, c.want.mday, c.want.hour, c.want.min,
                         c.want.sec));
    ExpectSameParts(p, TimeToParts(v));
  }
}

TEST_F(TimeServiceTest, DatesThatCannotBeRepresentedAreRefusedUnchanged) {
  // Two dates far outside the span, and one second before -2^31 and one second after 2^31 - 1.
  for (DateParts in : {Date(1900, 1, 1), Date(1901, 12, 13, 20, 45, 51),
                       Date(2038, 1, 19, 3, 14, 8), Date(2040, 1, 1)}) {
    DateParts p = in;
    // The preset 12345 detects any write to the value on refusal.
    TimeValue v = 12345;
    EXPECT_EQ(TimeService(2203, 0, nullptr, nullptr, &p, &v), -1);
    EXPECT_EQ(v, 12345);
    ExpectSameParts(p, in);
  }
  // The first representable second must map exactly to INT32_MIN.
  DateParts first = Date(1901, 12, 13, 20, 45, 52);
  TimeValue v = 0;
  EXPECT_EQ(TimeService(2203, 0, nullptr, nullptr, &first, &v), 1);
  EXPECT_EQ(v, INT32_MIN);
}

TEST_F(TimeServiceTest, NowComesFromTheClock) {
  const TimeValue now = Seconds(1993, 12, 25, 14, 5, 9);
  // The fake clock returns 1993-12-25 14:05:09 for every reading of "now".
  platform::SetClockForTest([now] { return static_cast<std::int64_t>(now); });
  DateParts p{};
  EXPECT_EQ(TimeService(2202, 0, nullptr, nullptr, &p, nullptr), 1);
  ExpectSameParts(p, TimeToParts(now));
  TimeValue v = 0;
  EXPECT_EQ(TimeService(2203, 0, nullptr, nullptr, nullptr, &v), 1);
  EXPECT_EQ(v, now);
  char text[kTimeTextSize];
  // A null parts formats now; "m/d/y h:i:s" yields 17 characters.
  EXPECT_EQ(TimeService(2201, 0, "m/d/y h:i:s", text, nullptr, nullptr), 17);
  EXPECT_STREQ(text, "12/25/93 14:05:09");

  // A clock reading of 2^32 is past the 32-bit range: 2203 with a null parts refuses and leaves v
  // at 7, while TimeNow clamps to INT32_MAX.
  platform::SetClockForTest([] { return std::int64_t{1} << 32; });
  v = 7;
  EXPECT_EQ(TimeService(2203, 0, nullptr, nullptr, nullptr, &v), -1);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(TimeNow(), INT32_MAX);
}

// --- The valid window ------------------------------------------------------

TEST_F(TimeServiceTest, WindowBounds) {
  EXPECT_EQ(Seconds(1985, 1, 1), kTimeWindowLow);
  EXPECT_EQ(Seconds(2035, 1, 1), kTimeWindowHigh);
  const struct {
    TimeValue value;
    int result;
  } cases[] = {{473385600, 1}, {473385599, -1}, {2051222399, 1}, {2051222400, -1},
               {0, -1},        {-1, -1},        {INT32_MAX, -1}, {INT32_MIN, -1}};
  for (auto c : cases) {
    TimeValue v = c.value;
    EXPECT_EQ(TimeService(2211, 0, nullptr, nullptr, nullptr, &v), c.result) << c.value;
    EXPECT_EQ(TimeInWindow(c.value), c.result == 1) << c.value;
  }
  // A null value is a failure, -1, not the 0 of the other operations.
  EXPECT_EQ(TimeService(2211, 0, nullptr, nullptr, nullptr, nullptr), -1);

  const struct {
    int year;
    int result;
  } years[] = {{84, -1}, {85, 1}, {100, 1}, {134, 1}, {135, -1}, {0, -1}, {-85, -1}};
  for (auto c : years) {
    EXPECT_EQ(
        TimeService(2212, static_cast<std::int16_t>(c.year), nullptr, nullptr, nullptr, nullptr),
        c.result)
        << c.year;
  }
}

// --- Calendar arithmetic ---------------------------------------------------

TEST_F(TimeServiceTest, DaysInMonth) {
  const struct {
    int year, mon, days;
  } cases[] = {{124, 1, 29}, {123, 1, 28}, {100, 1, 29}, {96, 1, 29},  {93, 1, 28},
               {93, 0, 31},  {93, 3, 30},  {93, 11, 31}, {93, 12, 31},  // January 1994
               {96, 13, 28},                                            // February 1997
               {97, -11, 29}};                                          // February 1996
  for (auto c : cases) {
    DateParts p = Date(1900 + c.year, 1, 1);
    // The raw month is written after Date, because Date would subtract 1 from it.
    p.mon = static_cast<std::int16_t>(c.mon);
    EXPECT_EQ(TimeService(2204, 0, nullptr, nullptr, &p, nullptr), c.days)
        << c.year << " " << c.mon;
  }
}

TEST_F(TimeServiceTest, WeekdayNames) {
  const char* names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                         "Thursday", "Friday", "Saturday"};
  for (int w = 0; w < 7; ++w) {
    DateParts p{};
    p.wday = static_cast<std::int16_t>(w);
    // Presetting "x" shows the buffer is rewritten; for wday -1, 7 and 300 it becomes empty with
    // result 0.
    char text[16] = "x";
    EXPECT_EQ(TimeService(2205, 0, nullptr, text, &p, nullptr), 1);
    EXPECT_STREQ(text, names[w]);
  }
  for (int w : {-1, 7, 300}) {
    DateParts p{};
    p.wday = static_cast<std::int16_t>(w);
    char text[16] = "x";
    EXPECT_EQ(TimeService(2205, 0, nullptr, text, &p, nullptr), 0);
    EXPECT_STREQ(text, "");
  }
  DateParts wed{};
  wed.wday = 3;
  char small[4];
  TimeService(2205, 0, nullptr, small, &wed, nullptr);
  // A 4-byte array holds capacity - 1 = 3 characters, so "Wednesday" is cut to "Wed".
  EXPECT_STREQ(small, "Wed");
}

TEST_F(TimeServiceTest, AddMonthsChangesOnlyMonthAndYear) {
  const struct {
    int full_year, mon1, add, want_year, want_mon1;
  } cases[] = {
      {1990, 1, -1, 1989, 12}, {1990, 1, -12, 1989, 1}, {1990, 1, -13, 1988, 12},
      {1993, 12, 1, 1994, 1},  {1993, 1, 25, 1995, 2},  {1993, 5, 0, 1993, 5},
      {1993, 1, 1, 1993, 2},
  };
  for (auto c : cases) {
    DateParts p = Date(c.full_year, c.mon1, 31, 14, 5, 9);
    // mday 31 and the made-up wday and yday stay as they are: 2206 neither normalises the day nor
    // recomputes the weekday.
    p.wday = 5;
    p.yday = 77;
    DateParts want = p;
    want.year = static_cast<std::int16_t>(c.want_year - 1900);
    want.mon = static_cast<std::int16_t>(c.want_mon1 - 1);
    EXPECT_EQ(TimeService(2206, static_cast<std::int16_t>(c.add), nullptr, nullptr, &p, nullptr),
              1);
    ExpectSameParts(p, want);
  }
}

// 2206 leaves `mday` 31 in February; 2203 then carries it into March.
TEST_F(TimeServiceTest, EndOfJanuaryPlusOneMonthNormalisesIntoMarch) {
  // 31 February is 3 March in the common year 1993 and 2 March in the leap year 1996.
  for (auto [full_year, want_mday] : {std::pair{1993, 3}, std::pair{1996, 2}}) {
    DateParts p = Date(full_year, 1, 31);
    ASSERT_EQ(TimeService(2206, 1, nullptr, nullptr, &p, nullptr), 1);
    EXPECT_EQ(p.mon, 1);
    EXPECT_EQ(p.mday, 31);
    TimeValue v;
    ASSERT_EQ(TimeService(2203, 0, nullptr, nullptr, &p, &v), 1);
    EXPECT_EQ(p.mon, 2);
    EXPECT_EQ(p.mday, want_mday);
  }
}

TEST_F(TimeServiceTest, AddYearsChangesOnlyTheYear) {
  // 29 February 1996 plus one year stays 29 February 1997; 2207 leaves the impossible day for a
  // later 2203.
  DateParts p = Date(1996, 2, 29, 1, 2, 3);
  DateParts want = p;
  want.year = 97;
  EXPECT_EQ(TimeService(2207, 1, nullptr, nullptr, &p, nullptr), 1);
  ExpectSameParts(p, want);
  EXPECT_EQ(TimeService(2207, -12, nullptr, nullptr, &p, nullptr), 1);
  EXPECT_EQ(p.year, 85);

  DateParts edge{};
  // 32767 is the largest int16, so adding a year, or twelve months, would overflow; both return 0
  // and the year is left as it was.
  edge.year = 32767;
  EXPECT_EQ(TimeService(2207, 1, nullptr, nullptr, &edge, nullptr), 0);
  EXPECT_EQ(TimeService(2206, 12, nullptr, nullptr, &edge, nullptr), 0);
  EXPECT_EQ(edge.year, 32767);
}

TEST_F(TimeServiceTest, WeekRow) {
  const struct {
    DateParts date;
    int row, weekday;
  } cases[] = {
      {Date(1993, 12, 25), 3, 6},  // 1 December 1993 was a Wednesday
      {Date(1993, 12, 1), 0, 3},  {Date(1993, 12, 4), 0, 6}, {Date(1993, 12, 5), 1, 0},
      {Date(1993, 12, 31), 4, 5}, {Date(2020, 8, 31), 5, 1},  // 1 August 2020, a Saturday
      {Date(2015, 2, 1), 0, 0},   {Date(2015, 2, 28), 3, 6},  // February on four rows
  };
  for (auto c : cases) {
    DateParts p = c.date;
    const int r = TimeService(2208, 0, nullptr, nullptr, &p, nullptr);
    EXPECT_EQ(r & 0xFF, c.row) << p.mday << "/" << p.mon;
    EXPECT_EQ(r >> 8, c.weekday) << p.mday << "/" << p.mon;
    // 2208 must leave its input unchanged.
    ExpectSameParts(p, c.date);
  }
  DateParts christmas = Date(1993, 12, 25);
  EXPECT_EQ(TimeService(2208, 0, nullptr, nullptr, &christmas, nullptr), 0x0603);
}

// For every day of some years: the weekday agrees with 2202 and the row
// grows by one on each Sunday after day 1.
TEST_F(TimeServiceTest, WeekRowFollowsTheWeekdays) {
  // Two full years, one common and one leap, day by day.
  for (TimeValue v = Seconds(2023, 1, 1); v < Seconds(2025, 1, 1); v += 86400) {
    DateParts p = TimeToParts(v);
    const int r = TimeService(2208, 0, nullptr, nullptr, &p, nullptr);
    ASSERT_EQ(r >> 8, p.wday);
    DateParts first = p;
    first.mday = 1;
    // A null value only normalises, which fills in the weekday of day 1 of the month.
    TimeFromParts(&first, nullptr);
    int sundays = 0;
    // (first.wday + d - 1) % 7 is the weekday of day d, so this counts the Sundays from day 2 up
    // to mday, the number of row changes.
    for (int d = 2; d <= p.mday; ++d) sundays += (first.wday + d - 1) % 7 == 0;
    ASSERT_EQ(r & 0xFF, sundays);
  }
}

// --- Date formats ----------------------------------------------------------

std::string FormatDate(const DateParts& p, const char* format) {
  DateParts copy = p;
  char text[kTimeTextSize];
  // Filling with '#' means a missing terminator would show in strlen and in the string compared.
  std::memset(text, '#', sizeof text);
  const int n = TimeService(2201, 0, format, text, &copy, nullptr);
  EXPECT_EQ(n, static_cast<int>(std::strlen(text))) << format;
  // 2201 must not modify the parts it formats.
  EXPECT_EQ(std::memcmp(&copy, &p, sizeof p), 0);
  return text;
}

TEST_F(TimeServiceTest, DateFormatLetters) {
  DateParts christmas = TimeToParts(Seconds(1993, 12, 25, 14, 5, 9));
  DateParts march = TimeToParts(Seconds(2005, 3, 5, 9, 7, 0));
  const struct {
    const DateParts* date;
    const char* format;
    const char* want;
  } cases[] = {
      {&christmas, "m/d/y h:i", "12/25/93 14:05"},
      {&christmas, "E N e h:i", "Sat Dec 25 14:05"},
      {&christmas, "L d, Y", "December 25, 1993"},
      {&christmas, "L, Y", "December, 1993"},
      {&christmas, "m/d/Y", "12/25/1993"},
      {&christmas, "C D M s", "Saturday SAT DEC 09"},
      {&march, "m/d/y", "03/05/05"},
      {&march, "n/e/Y h:i:s", "3/5/2005 09:07:00"},
      {&march, "N M L", "Mar MAR March"},
      {&march, "C E D", "Saturday Sat SAT"},
      {&march, "Y", "2005"},
      {&march, "", ""},
      {&march, "x-Z (q)", "x-Z (q)"},
      {&march, "^h^m^^ h", "hm^ 09"},
      {&march, "h^", "09"},  // a lone ^ at the end writes nothing
      {&march, "^", ""},
  };
  for (auto c : cases) EXPECT_EQ(FormatDate(*c.date, c.format), c.want) << c.format;
}

TEST_F(TimeServiceTest, TwelveHourClock) {
  const struct {
    int hour, min;
    const char* format;
    const char* want;
  } cases[] = {
      {0, 30, "h:i A", "12:30 AM"},    {12, 0, "h:i A", "12:00 PM"}, {13, 5, "h:i A", "01:05 PM"},
      {11, 59, "h:i A", "11:59 AM"},   {23, 59, "hA", "11PM"},       {1, 0, "A h", "AM 01"},
      {13, 5, "h:i ^A", "13:05 A"},  // ^A is a plain letter, the 24-hour clock stays
      {13, 5, "h:i ^^A", "01:05 ^PM"},
  };
  for (auto c : cases) {
    DateParts p = Date(1993, 12, 25, c.hour, c.min);
    EXPECT_EQ(FormatDate(p, c.format), c.want) << c.hour << ":" << c.min << " " << c.format;
  }
}

TEST_F(TimeServiceTest, DateTextIsCutToTheBuffer) {
  DateParts p = TimeToParts(Seconds(1993, 12, 25, 14, 5));
  char small[6];
  std::memset(small, '#', sizeof small);
  EXPECT_EQ(TimeService(2201, 0, "m/d/y h:i", small, &p, nullptr), 5);
  // A 6-byte buffer keeps the first 5 characters, and the return value counts only what was
  // written.
  EXPECT_STREQ(small, "12/25");

  char big[300];
  std::memset(big, '#', sizeof big);
  // 200 × "December" is 1 600 characters, yet output stops at 81 and big[82] stays '#', so nothing
  // is written past the terminator at big[81].
  const std::string long_format(200, 'L');  // 200 × "December"
  EXPECT_EQ(TimeService(2201, 0, long_format.c_str(), big, &p, nullptr), 81);
  EXPECT_EQ(std::strlen(big), 81u);
  EXPECT_EQ(big[82], '#');

  char sized[40];
  std::memset(sized, '#', sizeof sized);
  EXPECT_EQ(TimeService(2201, 0, "L", TimeText(sized, 4), &p, nullptr), 3);
  EXPECT_STREQ(sized, "Dec");
  // The explicit capacity 4 wins over the array's 40: three characters plus the terminator, and
  // sized[4] is left untouched.
  EXPECT_EQ(sized[4], '#');

  EXPECT_EQ(TimeService(2201, 0, "L", nullptr, &p, nullptr), 0);
  // A string literal is input only, so 2201 writes nothing and returns 0, as for nullptr.
  EXPECT_EQ(TimeService(2201, 0, "L", "read only", &p, nullptr), 0);
  EXPECT_EQ(TimeService(2201, 0, nullptr, big, &p, nullptr), 0);
  EXPECT_STREQ(big, "");
}

TEST_F(TimeServiceTest, NamesOutsideTheTablesAreEmpty) {
  // Gives mon 12, mday 40 and hour 25; m shows mon + 1 = 13, and the name letters index past their
  // tables, so they show nothing.
  DateParts p = Date(1993, 13, 40, 25);
  p.wday = 9;
  EXPECT_EQ(FormatDate(p, "[L][N][M][C][E][D] m/d h"), "[][][][][][] 13/40 25");
  p.mon = -1;
  p.wday = -1;
  EXPECT_EQ(FormatDate(p, "[L][C]"), "[][]");
}

// --- Duration formats ------------------------------------------------------

TEST_F(TimeServiceTest, DurationFormatLetters) {
  const struct {
    TimeValue value;
    const char* format;
    const char* want;
  } cases[] = {
      {93784, nullptr, "1 02:03"},
      {0, nullptr, "0 00:00"},
      {1000 * 86400, nullptr, "1000 00:00"},
      {3600, "1", "1 hour "},
      {7200, "1", "2 hours "},
      {60, "1", "1 minute "},
      {5400, "1", "1 hour 30 minutes "},
      {90000, "1", "25 hours "},
      {0, "1", "0"},
      {59, "1", "0"},
      {3600, "d L h:i", "0  01:00"},
      {90000, "d L h:i", "1 day 01:00"},
      {180000, "d L h:i", "2 days 02:00"},
      {129600, "D", "1.50"},
      {5400, "H", "1.50"},
      {90, "M", "1.50"},
      {90061, "D|H|M", "1.04|25.01|1501.01"},
      {3723, "h:i:s", "01:02:03"},
      {3723, "^d^L^^x", "dL^x"},
      {3723, "h^", "01"},
      {-5400, "1", "-1 hour 30 minutes "},
      {-93784, nullptr, "-1 02:03"},
      {-90000, "d L h:i", "-1 day 01:00"},
      {-129600, "D", "-1.50"},
      {INT32_MIN, nullptr, "-24855 03:14"},
      {INT32_MAX, "d h:i:s", "24855 03:14:07"},
  };
  for (auto c : cases) {
    TimeValue v = c.value;
    char text[kTimeTextSize];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(TimeService(2209, 0, c.format, text, nullptr, &v), 1);
    EXPECT_STREQ(text, c.want) << c.value << " " << (c.format ? c.format : "(null)");
  }
}

TEST_F(TimeServiceTest, DurationTextIsCutToTheBuffer) {
  TimeValue v = 180000;
  char small[5];
  EXPECT_EQ(TimeService(2209, 0, "d L h:i", small, nullptr, &v), 1);
  // A 5-byte buffer keeps four characters of "2 days 02:00".
  EXPECT_STREQ(small, "2 da");
  char big[200];
  const std::string long_format(100, 'L');
  // 100 × "days" would be 400 characters; the output stops at 81.
  EXPECT_EQ(TimeService(2209, 0, long_format.c_str(), big, nullptr, &v), 1);
  EXPECT_EQ(std::strlen(big), 81u);
}

// --- Parser ----------------------------------------------------------------

TEST_F(TimeServiceTest, ParserAccepts) {
  // The incoming parts: 3 March 1990 08:09:10.
  const DateParts incoming = TimeToParts(Seconds(1990, 3, 3, 8, 9, 10));
  const struct {
    const char* text;
    TimeValue want;
  } cases[] = {
      {"12/25/93 14:05", Seconds(1993, 12, 25, 14, 5, 10)},
      {"12-25-93 14.05", Seconds(1993, 12, 25, 14, 5, 10)},
      {"12/25/93", Seconds(1993, 12, 25, 8, 9, 10)},  // keeps the time of day
      {"12/25/93 ", Seconds(1993, 12, 25, 8, 9, 10)},
      {"12/25/93 7", Seconds(1993, 12, 25, 7, 9, 10)},
      {"2/29/96", Seconds(1996, 2, 29, 8, 9, 10)},
      {"1/1/85", Seconds(1985, 1, 1, 8, 9, 10)},
      {"1/1/05", Seconds(2005, 1, 1, 8, 9, 10)},
      {"1/1/5", Seconds(2005, 1, 1, 8, 9, 10)},
      {"1/1/2005", Seconds(2005, 1, 1, 8, 9, 10)},
      {"1/1/1985", Seconds(1985, 1, 1, 8, 9, 10)},
      {"12/31/34 23:59", Seconds(2034, 12, 31, 23, 59, 10)},
      {"0012/0025/0093 0000:0000", Seconds(1993, 12, 25, 0, 0, 10)},
      {"4/30/24 0:0", Seconds(2024, 4, 30, 0, 0, 10)},
      {"6", Seconds(1990, 6, 3, 8, 9, 10)},  // the month alone
      {"6/", Seconds(1990, 6, 3, 8, 9, 10)},
  };
  for (auto c : cases) {
    DateParts p = incoming;
    ASSERT_EQ(TimeService(2210, 0, "m/d/y h:i", c.text, &p, nullptr), 1) << c.text;
    ExpectSameParts(p, TimeToParts(c.want));
  }
}

TEST_F(TimeServiceTest, ParserRefusalsLeavePartsUnchanged) {
  const DateParts incoming = TimeToParts(Seconds(1990, 3, 3, 8, 9, 10));
  const char* refused[] = {
      "2/29/93",            // no 29 February in 1993
      "2/29/23",            // nor 2023
      "1/1/84",             // before the window
      "1/1/1984",           //
      "1/1/35",             // 2035, after it
      "1/1/79",             // 2079
      "1/1/205",            // three digits of year
      "1/1/085",            //
      "1/1/005",            //
      "1/1/1900",           // 1900 + 1900
      "13/1/93",            // month 13
      "0/1/93",             // month 0
      "12/0/93",            // day 0
      "12/32/93",           // day 32
      "4/31/93",            // 31 April
      "12/25/93 24:00",     // hour 24
      "12/25/93 10:60",     // minute 60
      "12/25/93 14:05x",    // a character left over
      "12/25/93 14:05 ",    //
      "12/25/93 14:00005",  // a fifth digit
      "12/25/00093",        //
      "/25/93",             // no digit for the month
      "12//93",             // nor the day
      "12/25/x3",           //
      "12/25/93 -1:00",     // no sign
      "12/25/93  14:05",    // two blanks: the second is no digit
      " 12/25/93",          //
  };
  for (const char* text : refused) {
    DateParts p = incoming;
    EXPECT_EQ(TimeService(2210, 0, "m/d/y h:i", text, &p, nullptr), -1) << text;
    ExpectSameParts(p, incoming);
  }
}

TEST_F(TimeServiceTest, ParserChecksTheIncomingYear) {
  // The incoming year 80 (1980) is outside 85-134, so the parse fails even though the text brings
  // a valid year.
  DateParts p = TimeToParts(Seconds(1980, 6, 1));
  const DateParts before = p;
  // The text gives a good year, but the incoming one is outside the window.
  EXPECT_EQ(TimeService(2210, 0, "m/d/y h:i", "12/25/93", &p, nullptr), -1);
  ExpectSameParts(p, before);

  // Year 0 is let through, but the date needs a year from the text.
  DateParts zero{};
  zero.mday = 1;
  // Year 0 passes the incoming check, but "12/25" leaves it at 0, so the date is still refused and
  // year stays 0.
  EXPECT_EQ(TimeService(2210, 0, "m/d/y h:i", "12/25", &zero, nullptr), -1);
  EXPECT_EQ(zero.year, 0);
  EXPECT_EQ(TimeService(2210, 0, "m/d/y h:i", "12/25/93 14:05", &zero, nullptr), 1);
  // The seconds come from the incoming zero parts, hence 14:05:00.
  ExpectSameParts(zero, TimeToParts(Seconds(1993, 12, 25, 14, 5)));
}

TEST_F(TimeServiceTest, ParserOtherFormats) {
  const struct {
    const char* format;
    const char* text;
    int result;
    TimeValue want;
  } cases[] = {
      {"y-m-d h:i:s", "2024-02-29 23:59:58", 1, Seconds(2024, 2, 29, 23, 59, 58)},
      {"y-m-d h:i:s", "2023-02-29 23:59:58", -1, 0},
      {"h:i:s", "01:02:60", -1, 0},
      {"d.m.y", "31.12.99", 1, Seconds(1999, 12, 31)},
      {"", "", 1, Seconds(1990, 3, 3)},
      {"", "x", -1, 0},
      {"m/d/y", "", 1, Seconds(1990, 3, 3)},
  };
  for (auto c : cases) {
    DateParts p = TimeToParts(Seconds(1990, 3, 3));
    ASSERT_EQ(TimeService(2210, 0, c.format, c.text, &p, nullptr), c.result) << c.format;
    if (c.result == 1) ExpectSameParts(p, TimeToParts(c.want));
  }
}

TEST_F(TimeServiceTest, ParserReadsMutableAndConstTexts) {
  char typed[40] = "12/25/93 14:05";
  DateParts p = TimeToParts(Seconds(1990, 3, 3));
  EXPECT_EQ(TimeService(2210, 0, "m/d/y h:i", typed, &p, nullptr), 1);
  const std::string text = "1/2/03";
  EXPECT_EQ(TimeService(2210, 0, "m/d/y h:i", text.c_str(), &p, nullptr), 1);
  // The second parse reaches only month, day and year, so the time 14:05 set by the first parse
  // remains.
  ExpectSameParts(p, TimeToParts(Seconds(2003, 1, 2, 14, 5)));
  EXPECT_EQ(TimeParse("m/d/y", "2/3/04", &p), 1);
  EXPECT_EQ(p.year, 104);
  // A null text, or a null parts on the next line, is a failure, -1.
  EXPECT_EQ(TimeService(2210, 0, "m/d/y h:i", nullptr, &p, nullptr), -1);
  EXPECT_EQ(TimeService(2210, 0, "m/d/y h:i", typed, nullptr, nullptr), -1);
}

// --- The entry point -------------------------------------------------------

TEST_F(TimeServiceTest, OtherCodesDoNothing) {
  DateParts p = Date(1993, 12, 25);
  const DateParts before = p;
  TimeValue v = 5;
  char text[8] = "abc";
  // Unknown codes return 1 and touch none of the parts, value or text passed to them.
  for (int op : {0, 2200, 2213, -2201, 32767}) {
    EXPECT_EQ(TimeService(static_cast<std::int16_t>(op), 1, "m", text, &p, &v), 1) << op;
  }
  ExpectSameParts(p, before);
  EXPECT_EQ(v, 5);
  EXPECT_STREQ(text, "abc");
}

TEST_F(TimeServiceTest, MissingPointersDoNothing) {
  // With every pointer null these operations return 0 and do nothing.
  for (int op : {2202, 2203, 2204, 2205, 2206, 2207, 2208, 2209}) {
    EXPECT_EQ(TimeService(static_cast<std::int16_t>(op), 0, nullptr, nullptr, nullptr, nullptr), 0)
        << op;
  }
}

}  // namespace
}  // namespace tavlin
