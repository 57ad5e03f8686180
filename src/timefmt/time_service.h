// The time service: every date, time and duration of the program passes
// through `TimeService`, one entry point selected by an operation code
// (2201-2212). It owns the time value, the broken-down date, the calendar
// arithmetic, the letters of the date and duration formats, the parser of
// typed dates and the window of valid times.
//
// A `TimeValue` counts seconds since 1970-01-01 00:00:00 of the local wall
// clock. There is no time zone and no daylight saving: every day has 86 400
// seconds and the conversions are pure calendar arithmetic, the same on every
// machine. "Now" is the wall clock as platform::LocalNow() reads it.
//
// Worked cases that surprise:
//
//   31 January plus one month. 2206 changes only `mon` and `year`, so the
//   result is `mon` 1 (February) with `mday` still 31. Normalising with 2203
//   turns that into 3 March (2 March in a leap year). A caller that wants
//   "the last day of February" must clamp `mday` itself (2204 gives the
//   month's length).
//
//   `mday` 0 and 32. 2203 counts `mday` - 1 days from day 1 of the month, so
//   `mday` 0 is the last day of the previous month (0 March 1996 is
//   29 February 1996) and `mday` 32 of January is 1 February. `mon` 12 is
//   January of the next year, `mon` -1 December of the previous one; `hour`,
//   `min` and `sec` carry the same way (`hour` 24 is 00:00 of the next day).
//
//   The 12-hour clock. A date format holding the letter `A` (not as "^A")
//   shows the hour on a 12-hour clock: 00:30 shows "12" and "AM", 12:00
//   shows "12" and "PM", 13:05 shows "01" and "PM".
//
//   The parser's years. `y` takes 1, 2 or 4 digits, never 3. A number n
//   above 1900 is a full year; below 80 it means 2000 + n; from 80 to 1900
//   it means 1900 + n. So "93" is 1993, "05", "5" and "2005" are 2005, "79"
//   is 2079 and "80" to "84" are 1980-1984; years outside 1985-2034 are
//   refused, as is "205" (three digits).
//
// Decisions on points the callers never reach:
//
//   - 2202 and 2203 are exact for every `TimeValue`, 1901-12-13 20:45:52
//     (-2^31) to 2038-01-19 03:14:07 (2^31 - 1), with the Gregorian calendar
//     (inside that span it agrees with "every fourth year is a leap year";
//     2204 follows the same calendar, so February 1900 has 28 days).
//     A date outside that span cannot be represented: 2203 returns -1 and
//     changes neither `parts` nor `*value`.
//   - A `^` as the last character of a date or duration format outputs
//     nothing; nothing past the end of the format is read.
//   - A negative duration given to 2209 is shown as "-" followed by the text
//     of its magnitude: -5 400 with "1" gives "-1 hour 30 minutes ".
//   - The daylight-saving switch (`arg` of 2201, 2202, 2203 and 2210) is
//     ignored: this program has no daylight saving.
//   - Month and weekday names of a `mon` outside 0-11 or a `wday` outside
//     0-6 are empty; 2201 shows numbers as they stand in `parts`.
//   - An operation whose required pointer is null does nothing and returns
//     0 (2210 and 2211 return -1, their failure).
//
// The service keeps only the two bounds of the valid window between calls;
// they hold their right values from the start, and `TimeServiceInit`
// recomputes them.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

namespace tavlin {

// Seconds since 1970-01-01 00:00:00 of the local wall clock; also durations.
using TimeValue = std::int32_t;

// A broken-down date and time, in memory only. After 2202 or 2203 every
// field lies in its range; callers may set fields out of range and let 2203
// carry them.
struct DateParts {
  std::int16_t sec;    // 0-59
  std::int16_t min;    // 0-59
  std::int16_t hour;   // 0-23, 24-hour clock
  std::int16_t mday;   // 1-31
  std::int16_t mon;    // 0-11, 0 = January
  std::int16_t year;   // years since 1900: 93 = 1993, 105 = 2005
  std::int16_t wday;   // 0-6, 0 = Sunday
  std::int16_t yday;   // 0-365, 0 = 1 January
  std::int16_t isdst;  // always 0
};
static_assert(sizeof(DateParts) == 9 * 2);

// Operation codes of `TimeService`.
enum TimeOp : std::int16_t {
  kTimeFormatDate = 2201,      // format `parts` (null: now) into `text` by `format`
  kTimeToParts = 2202,         // `*value` (null: now) into `parts`
  kTimeFromParts = 2203,       // `parts` (null: now) into `*value`, normalising `parts`
  kTimeDaysInMonth = 2204,     // days of month `mon` of `year` of `parts`
  kTimeWeekdayName = 2205,     // full name of `wday` of `parts` into `text`
  kTimeAddMonths = 2206,       // add `arg` months to `parts`
  kTimeAddYears = 2207,        // add `arg` years to `parts`
  kTimeWeekRow = 2208,         // week row and weekday of `parts` in its month
  kTimeFormatDuration = 2209,  // format the duration `*value` into `text`
  kTimeParse = 2210,           // parse `text` by `format` into `parts`
  kTimeCheckValue = 2211,      // `*value` inside the valid window?
  kTimeCheckYear = 2212,       // `arg` a year (since 1900) of the valid window?
};

// The valid window: 1985-01-01 00:00:00 inclusive to 2035-01-01 00:00:00
// exclusive.
constexpr TimeValue kTimeWindowLow = 473385600;
constexpr TimeValue kTimeWindowHigh = 2051222400;
constexpr int kTimeYearLow = 85;    // 1985
constexpr int kTimeYearHigh = 134;  // 2034

// A formatted date or duration is at most 81 characters; a buffer of this
// size always holds it whole.
constexpr std::size_t kTimeTextSize = 82;

// The `text` argument: a buffer that 2201, 2205 and 2209 write, or the text
// that 2210 reads.
//   - a char array: a buffer of the array's size;
//   - a char pointer: a buffer of kTimeTextSize characters, unless a
//     capacity is given with TimeText(buffer, capacity);
//   - a const char pointer or a string literal: input only; the writing
//     operations write nothing through it;
//   - nullptr or 0: no text.
// Output is cut to capacity - 1 characters and always terminated.
class TimeText {
 public:
  template <std::size_t N>
  TimeText(char (&buffer)[N]) : out_(buffer), in_(buffer), capacity_(N) {}
  template <class P>
    requires std::same_as<P, char*>
  TimeText(P buffer) : out_(buffer), in_(buffer), capacity_(buffer ? kTimeTextSize : 0) {}
  TimeText(char* buffer, std::size_t capacity)
      : out_(buffer), in_(buffer), capacity_(buffer ? capacity : 0) {}
  TimeText(const char* input) : in_(input) {}

  char* out() const { return out_; }
  const char* in() const { return in_; }
  std::size_t capacity() const { return capacity_; }

 private:
  char* out_ = nullptr;
  const char* in_ = nullptr;
  std::size_t capacity_ = 0;
};

// The single entry to date and time work.
//   op      operation code 2201-2212 (TimeOp)
//   arg     2201, 2202, 2203, 2210: daylight-saving switch, pass 0 (ignored);
//           2206: months to add; 2207: years to add; 2212: the year to check
//   format  format of 2201, 2209 and 2210; may be null
//   text    output of 2201, 2205 and 2209; input of 2210
//   parts   the broken-down time; may be null
//   value   the time or duration; may be null
// Results:
//   2201  length of the text written. Letters: Y year (1993), y year mod 100
//         (93, 05), m month 01-12, n month 1-12, L month name ("March"),
//         N "Mar", M "MAR", d day 01-31, e day 1-31, C weekday name
//         ("Saturday"), E "Sat", D "SAT", h hour 00-23 (01-12 with A),
//         i minutes 00-59, s seconds 00-59, A "AM"/"PM", ^x the character x;
//         anything else is itself. At most 81 characters. A null `parts`
//         formats now; a null `format` gives an empty text.
//   2202  1; all nine fields filled, `isdst` 0. A null `value` converts now.
//   2203  1; -1 when the date cannot be represented (see above). `wday` and
//         `yday` are recomputed and every field is written back normalised.
//         A null `value` only normalises `parts`; a null `parts` stores now
//         into `*value`.
//   2204  28, 29, 30 or 31 (a `mon` out of range is first carried into
//         `year`).
//   2205  1; 0 and an empty text when `wday` is not 0-6.
//   2206  1: `mon` = (`mon` + arg) mod 12, `year` moves by the floor of
//         (`mon` + arg) / 12; `mday` keeps its value. 0 when the year would
//         leave the 16-bit range (parts unchanged).
//   2207  1: `year` += arg; nothing else changes. 0 as for 2206.
//   2208  low byte: week row k div 7, high byte: weekday k mod 7, with
//         k = `mday` + (weekday of day 1 of the month) - 1; the row is 0-5
//         for a day of the month (mod and div round down otherwise).
//         25 December 1993 gives 0x0603. `parts` is not changed.
//   2209  1. Letters: d days, h hours of the day 00-23, i minutes 00-59,
//         s seconds 00-59, L "days" (days > 1), "day" (days = 1) or nothing,
//         D days with hundredths (36 hours: "1.50"), H hours with hundredths
//         of an hour, M minutes with hundredths of a minute, 1 in words
//         ("1 hour 30 minutes ", "2 hours ", "1 minute ", "0"), ^x the
//         character x; anything else is itself. A null format gives
//         "%ld %.2d:%.2d" of days, hours and minutes: 93 784 gives "1 02:03".
//   2210  1 on success, -1 on failure (then `parts` is unchanged). Format
//         letters d h i m s y read 1-4 digits, no sign, and a fifth digit
//         fails (d 1 to the month's length, h 0-23, i 0-59, s 0-59, m 1-12,
//         y as above); any other format character skips one text character
//         unread ("12-25-93 14.05" parses like "12/25/93 14:05"). The walk
//         stops at the end of either; the text must be used up. Fields the
//         text does not reach keep the values of the incoming `parts`, whose
//         `year`, when not 0, must be 85-134. On success `parts` is
//         normalised as by 2203.
//   2211  1 if kTimeWindowLow <= *value < kTimeWindowHigh, else -1.
//   2212  1 if 85 <= arg <= 134, else -1.
//   other 1, nothing done.
// The operations keep no state between calls; only TimeServiceInit writes
// the window bounds.
std::int16_t TimeService(std::int16_t op, std::int16_t arg, const char* format, TimeText text,
                         DateParts* parts, TimeValue* value);

// Computes the bounds of the valid window (1 January 1985 and 1 January 2035)
// with the conversion of 2203. Returns 1.
int TimeServiceInit();

// Typed forms of the operations, for code that knows which one it wants.

// 2202 on `value`.
DateParts TimeToParts(TimeValue value);
// 2203: 1, or -1 when the date cannot be represented (nothing changed);
// 0 when `parts` is null. A null `value` only normalises `parts`.
int TimeFromParts(DateParts* parts, TimeValue* value);
// The current wall-clock time; clamped to the TimeValue range.
TimeValue TimeNow();
// 2204 for month `mon` (0 = January) of `year` (since 1900).
int TimeDaysInMonth(int year, int mon);
// 2201 / 2209 into `buffer` of `capacity` characters; returns the length.
int TimeFormatDate(const DateParts& parts, const char* format, char* buffer, std::size_t capacity);
int TimeFormatDuration(TimeValue duration, const char* format, char* buffer, std::size_t capacity);
// 2210: 1 on success, -1 on failure.
int TimeParse(const char* format, const char* text, DateParts* parts);
// 2211.
bool TimeInWindow(TimeValue value);

// Wide forms for the edges of a view, which may lie past the 32-bit range
// (a Year view that ends after 2038): seconds since 1970 in 64 bits, split
// and joined by the same calendar arithmetic. Years stay within the 16-bit
// field for any time of the next thousands of years.
DateParts TimeToParts64(std::int64_t value);
// The seconds `parts` stand for, every field carried; no range check.
std::int64_t TimeJoinParts64(const DateParts& parts);
// Whether a wide time lies in the valid time window.
bool TimeInWindow64(std::int64_t value);

}  // namespace tavlin
