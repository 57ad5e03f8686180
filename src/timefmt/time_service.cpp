/*
 * Converts between TimeValue seconds since 1970 and broken-down DateParts (year counted from 1900,
 * month from 0, weekday from Sunday), formats dates and durations from pattern letters, and parses
 * typed dates. Day counts go through a March-based Gregorian calendar in 64-bit integers with
 * floor division, so times before 1970 and out-of-range fields carry correctly; no time zone is
 * applied and isdst is always 0. TimeService dispatches these by op code, while the Time*
 * functions call the same helpers directly. The window used by TimeInWindow and kTimeCheckValue
 * holds kTimeWindowLow and kTimeWindowHigh until TimeServiceInit recomputes it.
 */
#include "timefmt/time_service.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "os/clock.h"

namespace tavlin {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// 1970-01-01 was a Thursday.
constexpr std::int64_t kEpochWeekday = 4;

constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
// Indexed by wday, where 0 is Sunday, to match FloorMod(days + kEpochWeekday, 7): day 0 gives 4,
// Thursday.
constexpr const char* kWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};

// The valid window; TimeServiceInit recomputes both.
TimeValue g_window_low = kTimeWindowLow;
// The high bound is exclusive in every window check.
TimeValue g_window_high = kTimeWindowHigh;

// Rounds toward minus infinity, whereas / rounds toward zero: FloorDiv(-1, 86400) is -1, so one
// second before 1970 falls on 1969-12-31.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The result takes the sign of b: FloorMod(-1, 12) is 11, which carries month -1 to December of
// the year before.
constexpr std::int64_t FloorMod(std::int64_t a, std::int64_t b) { return a - FloorDiv(a, b) * b; }

constexpr bool IsLeapYear(std::int64_t full_year) {
  return full_year % 4 == 0 && (full_year % 100 != 0 || full_year % 400 == 0);
}

// Years are counted from 1 March, so that the leap day ends them, in eras of
// 400 years (146 097 days). Only the era needs wide, signed arithmetic; the
// rest stays in 32-bit unsigned values, which keeps the divisions cheap.

// Days from 1970-01-01 to day `day` of month `month` (1-12) of `full_year`.
// Linear in `day`, so a day outside the month counts on from day 1.
constexpr std::int64_t DaysFromCivil(std::int64_t full_year, int month, std::int64_t day) {
  // January and February belong to the March-based year before: 2024-02-10 counts in year 2023, so
  // the leap day ends its year.
  const std::int64_t y = full_year - (month <= 2 ? 1 : 0);
  const std::int64_t era = FloorDiv(y, 400);
  // FloorDiv keeps this value within 0-399 even for negative years, so the unsigned cast loses
  // nothing.
  const auto year_of_era = static_cast<std::uint32_t>(y - era * 400);  // 0-399
  const auto march_month = static_cast<std::uint32_t>(month > 2 ? month - 3 : month + 9);
  // Gives the offset of day 1 of a month from 1 March: march_month 1 (April) gives (153 + 2) / 5 =
  // 31, and 11 (February) gives 337.
  const std::uint32_t day_of_year = (153 * march_month + 2) / 5;  // of day 1, from 1 March
  const std::uint32_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // Trace for 1970-01-01: y 1969, era 4, year_of_era 369, day_of_year 306, day_of_era 135080; 4 ×
  // 146097 + 135080 is 719468, so the result is 0.
  return era * 146097 + day_of_era - 719468 + (day - 1);
}

// Day `days` after 1970-01-01 into `parts` (date fields, `wday` and `yday`).
void CivilFromDays(std::int64_t days, DateParts* parts) {
  const std::int64_t z = days + 719468;  // days since 1 March of year 0
  const std::int64_t era = FloorDiv(z, 146097);
  const auto day_of_era = static_cast<std::uint32_t>(z - era * 146097);  // 0-146096
  const std::uint32_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::uint32_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);  // from 1 March
  // Inverts the formula in DaysFromCivil: day_of_year 31 gives (155 + 2) / 153 = 1, April.
  const std::uint32_t mp = (5 * day_of_year + 2) / 153;  // 0 = March ... 11 = February
  const std::uint32_t mday = day_of_year - (153 * mp + 2) / 5 + 1;
  std::int64_t full_year = era * 400 + year_of_era;
  std::uint32_t yday;
  std::uint32_t month;
  if (mp < 10) {
    // March to December; the year's February lies before, in the same era year.
    const bool leap = year_of_era % 4 == 0 && (year_of_era % 100 != 0 || year_of_era == 0);
    month = mp + 2;
    // 59 days, January and February of a common year, come before 1 March; a leap year adds one.
    yday = day_of_year + 59 + (leap ? 1 : 0);
  } else {
    month = mp - 10;
    // January and February fall in the next calendar year. 306 days run from 1 March to 1 January,
    // so day_of_year 306 becomes yday 0.
    ++full_year;
    yday = day_of_year - 306;
  }
  parts->mday = static_cast<std::int16_t>(mday);
  parts->mon = static_cast<std::int16_t>(month);
  parts->year = static_cast<std::int16_t>(full_year - 1900);
  parts->yday = static_cast<std::int16_t>(yday);
  // FloorMod keeps the weekday within 0-6 for days before 1970: day -1 gives 3, Wednesday.
  parts->wday = static_cast<std::int16_t>(FloorMod(days + kEpochWeekday, 7));
  parts->isdst = 0;
}

// Seconds since 1970 into all nine fields. The caller keeps the year inside
// the 16-bit field (any TimeValue does).
void SplitSeconds(std::int64_t seconds, DateParts* parts) {
  const std::int64_t days = FloorDiv(seconds, kSecondsPerDay);
  // FloorDiv leaves of_day within 0-86399 even for negative seconds, so -1 gives 23:59:59 of the
  // day before.
  const auto of_day = static_cast<std::int32_t>(seconds - days * kSecondsPerDay);
  CivilFromDays(days, parts);
  parts->hour = static_cast<std::int16_t>(of_day / 3600);
  parts->min = static_cast<std::int16_t>(of_day / 60 % 60);
  parts->sec = static_cast<std::int16_t>(of_day % 60);
}

// Day 1 of the month of `parts`, `mon` first carried into the year.
std::int64_t FirstOfMonth(const DateParts& parts) {
  // mon may lie outside 0-11 and is carried into the year: year 124 with mon 13 gives February
  // 2025.
  const std::int64_t full_year = 1900 + parts.year + FloorDiv(parts.mon, 12);
  return DaysFromCivil(full_year, static_cast<int>(FloorMod(parts.mon, 12)) + 1, 1);
}

// The seconds that `parts` stand for, every field carried.
std::int64_t JoinParts(const DateParts& parts) {
  // mday and the time fields are added linearly, so mday 0 is the last day of the month before and
  // hour 24 is the next day's midnight.
  const std::int64_t days = FirstOfMonth(parts) + (parts.mday - 1);
  return days * kSecondsPerDay + parts.hour * 3600 + parts.min * 60 + parts.sec;
}

int DaysInMonth(std::int64_t year, std::int64_t mon) {
  static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const std::int64_t full_year = 1900 + year + FloorDiv(mon, 12);
  const auto month = static_cast<int>(FloorMod(mon, 12));
  // February gets its leap day from the carried year: year 124 with mon 1 gives 29.
  return kLengths[month] + (month == 1 && IsLeapYear(full_year) ? 1 : 0);
}

// FromParts and kTimeFromParts refuse any result outside TimeValue's range.
bool Representable(std::int64_t seconds) {
  return seconds >= std::numeric_limits<TimeValue>::min() &&
         seconds <= std::numeric_limits<TimeValue>::max();
}

// Days before day 1 of each month of a common year.
constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Turns possibly out-of-range fields into seconds and normalises parts. It returns -1, with
// nothing changed, when the seconds do not fit TimeValue, and 1 otherwise.
int FromParts(DateParts* parts, TimeValue* value) {
  const std::int64_t seconds = JoinParts(*parts);
  if (!Representable(seconds)) return -1;
  // When every field is in range and mday is at most 28, which every month has, no field can
  // carry, so the full split is skipped.
  if (parts->mon >= 0 && parts->mon < 12 && parts->mday >= 1 && parts->mday <= 28 &&
      parts->hour >= 0 && parts->hour < 24 && parts->min >= 0 && parts->min < 60 &&
      parts->sec >= 0 && parts->sec < 60) {
    // Nothing to carry: only the weekday and the day of the year are new.
    const bool leap = IsLeapYear(1900 + parts->year);
    // For 1 March of a leap year this gives 59 + 1 + 0 = 60.
    parts->yday = static_cast<std::int16_t>(kDaysBeforeMonth[parts->mon] +
                                            (parts->mon > 1 && leap ? 1 : 0) + parts->mday - 1);
    parts->wday =
        static_cast<std::int16_t>(FloorMod(FloorDiv(seconds, kSecondsPerDay) + kEpochWeekday, 7));
    parts->isdst = 0;
  } else {
    // Otherwise every field is rewritten from the seconds: mon 12 of year 125 becomes January of
    // year 126.
    SplitSeconds(seconds, parts);
  }
  if (value) *value = static_cast<TimeValue>(seconds);
  return 1;
}

// Builds a formatted text of at most kTimeTextSize - 1 characters; what does
// not fit is dropped.
class TextBuilder {
 public:
  void Put(char c) {
    // One byte stays free for the terminator that CopyTo writes; characters past that are dropped
    // without notice.
    if (length_ < kTimeTextSize - 1) buffer_[length_++] = c;
  }
  void Put(const char* text, std::size_t count) {
    // Stops at count or at a NUL, whichever comes first, so Put(name, 3) gives a three-letter
    // abbreviation and "" adds nothing.
    for (std::size_t i = 0; i < count && text[i] != '\0'; ++i) Put(text[i]);
  }
  void Put(const char* text) { Put(text, std::strlen(text)); }
  void PutUpper(const char* text, std::size_t count) {
    for (std::size_t i = 0; i < count && text[i] != '\0'; ++i) {
      const char c = text[i];
      Put(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
  }
  // Decimal, at least `min_digits` digits, a minus sign before them.
  void Number(std::int64_t value, int min_digits = 1) {
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char digits[24];
    int count = 0;
    // The do-while writes "0" for 0. Digits are collected least significant first and put out in
    // reverse: Number(7, 2) gives "07". The padding goes after the sign, so Number(-5, 2) gives
    // "-05".
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (count < min_digits) digits[count++] = '0';
    if (value < 0) Put('-');
    while (count > 0) Put(digits[--count]);
  }

  // Copies the text into `text`, cut to its capacity; returns the length.
  int CopyTo(const TimeText& text) const {
    // Nothing is written without a buffer or without room for a terminator.
    if (text.out() == nullptr || text.capacity() == 0) return 0;
    const std::size_t count = std::min(length_, text.capacity() - 1);
    std::memcpy(text.out(), buffer_, count);
    text.out()[count] = '\0';
    return static_cast<int>(count);
  }

 private:
  // Not terminated; length_ marks its end.
  char buffer_[kTimeTextSize];
  std::size_t length_ = 0;
};

// An out-of-range month or weekday gives "", so its pattern letter writes nothing.
const char* MonthName(int mon) { return mon >= 0 && mon < 12 ? kMonthNames[mon] : ""; }
const char* WeekdayName(int wday) { return wday >= 0 && wday < 7 ? kWeekdayNames[wday] : ""; }

// True when the format shows the hour on a 12-hour clock: it holds `A`
// other than as the character after `^`.
bool HasTwelveHourClock(const char* format) {
  for (const char* f = format; *f != '\0'; ++f) {
    if (*f == '^') {
      // The character after ^ is literal, so "^A" does not ask for a 12-hour clock; a trailing ^
      // ends the scan.
      if (*++f == '\0') break;
    } else if (*f == 'A') {
      return true;
    }
  }
  return false;
}

void FormatDate(const DateParts& parts, const char* format, TextBuilder* out) {
  const bool twelve = HasTwelveHourClock(format);
  int hour = parts.hour;
  // Taken before the hour is changed: 13 becomes 1 PM, 0 becomes 12 AM and 12 stays 12 PM.
  const bool pm = hour >= 12;
  if (twelve) {
    if (hour > 12 && hour <= 23) {
      hour -= 12;
    } else if (hour == 0) {
      hour = 12;
    }
  }
  // Letters not listed below, and all other characters, are copied as they stand.
  for (const char* f = format; *f != '\0'; ++f) {
    switch (*f) {
      case 'Y': out->Number(1900 + parts.year, 4); break;
      // FloorMod keeps two digits: 2005 gives "05".
      case 'y': out->Number(FloorMod(1900 + parts.year, 100), 2); break;
      case 'm': out->Number(parts.mon + 1, 2); break;
      case 'n': out->Number(parts.mon + 1); break;
      case 'L': out->Put(MonthName(parts.mon)); break;
      // 'N' gives "Jan" and 'M' gives "JAN"; 'E' and 'D' do the same for weekdays.
      case 'N': out->Put(MonthName(parts.mon), 3); break;
      case 'M': out->PutUpper(MonthName(parts.mon), 3); break;
      case 'd': out->Number(parts.mday, 2); break;
      case 'e': out->Number(parts.mday); break;
      case 'C': out->Put(WeekdayName(parts.wday)); break;
      case 'E': out->Put(WeekdayName(parts.wday), 3); break;
      case 'D': out->PutUpper(WeekdayName(parts.wday), 3); break;
      case 'h': out->Number(hour, 2); break;
      case 'i': out->Number(parts.min, 2); break;
      case 's': out->Number(parts.sec, 2); break;
      case 'A': out->Put(pm ? "PM" : "AM"); break;
      case '^':
        // A trailing ^ ends the text without writing anything for it.
        if (f[1] == '\0') return;
        out->Put(*++f);
        break;
      default: out->Put(*f); break;
    }
  }
}

void FormatDuration(std::int64_t value, const char* format, TextBuilder* out) {
  if (value < 0) {
    out->Put('-');
    value = -value;
  }
  const std::int64_t days = value / kSecondsPerDay;
  const std::int64_t rest = value % kSecondsPerDay;
  const std::int64_t hours = rest / 3600;
  const std::int64_t minutes = rest % 3600 / 60;
  const std::int64_t seconds = rest % 60;
  // With no format the text is "d hh:ii": 90061 seconds gives "1 01:01".
  if (format == nullptr) {
    out->Number(days);
    out->Put(' ');
    out->Number(hours, 2);
    out->Put(':');
    out->Number(minutes, 2);
    return;
  }
  for (const char* f = format; *f != '\0'; ++f) {
    switch (*f) {
      case 'd': out->Number(days); break;
      case 'h': out->Number(hours, 2); break;
      case 'i': out->Number(minutes, 2); break;
      case 's': out->Number(seconds, 2); break;
      case 'L':
        // Nothing is written for 0 days.
        if (days > 1) {
          out->Put("days");
        } else if (days == 1) {
          out->Put("day");
        }
        break;
      case 'D':
        out->Number(days);
        out->Put('.');
        // Hundredths of a day, truncated: 12 hours gives "0.50".
        out->Number(rest * 100 / kSecondsPerDay, 2);
        break;
      case 'H':
        out->Number(days * 24 + hours);
        out->Put('.');
        // 'H' is total hours with hundredths, so 5400 seconds gives "1.50"; 'M' does the same for
        // minutes.
        out->Number(rest % 3600 * 100 / 3600, 2);
        break;
      case 'M':
        out->Number(days * 1440 + rest / 60);
        out->Put('.');
        out->Number(rest % 60 * 100 / 60, 2);
        break;
      case '1': {
        // Counts whole hours across days and writes words, each followed by a space: 3660 seconds
        // gives "1 hour 1 minute ", and anything under a minute gives "0".
        const std::int64_t total_hours = value / 3600;
        const std::int64_t hour_minutes = value % 3600 / 60;
        if (total_hours != 0) {
          out->Number(total_hours);
          out->Put(total_hours == 1 ? " hour " : " hours ");
        }
        if (hour_minutes != 0) {
          out->Number(hour_minutes);
          out->Put(hour_minutes == 1 ? " minute " : " minutes ");
        }
        if (total_hours == 0 && hour_minutes == 0) out->Put('0');
        break;
      }
      case '^':
        if (f[1] == '\0') return;
        out->Put(*++f);
        break;
      default: out->Put(*f); break;
    }
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Works on a copy, so parts changes only on success. Fields the format does not name keep the
// caller's values, which act as defaults.
int Parse(const char* format, const char* text, DateParts* parts) {
  if (parts == nullptr || text == nullptr) return -1;
  DateParts work = *parts;
  // A year field of 0 passes here; any other year must lie within the year limits.
  if (work.year != 0 && (work.year < kTimeYearLow || work.year > kTimeYearHigh)) return -1;
  const char* f = format != nullptr ? format : "";
  const char* t = text;
  // Stops when either string ends. Format letters left over leave their fields as given, while
  // text left over is refused below.
  for (; *f != '\0' && *t != '\0'; ++f) {
    const char letter = *f;
    if (letter != 'd' && letter != 'h' && letter != 'i' && letter != 'm' && letter != 's' &&
        letter != 'y') {
      // Any format character other than the six letters skips one text character, whatever it is,
      // so the separators in "m/d/y" match "-" as well as "/".
      ++t;  // a separator: skips one character, whatever it is
      continue;
    }
    int number = 0;
    int digits = 0;
    // Reads up to four digits; a field with no digit, or with a fifth digit, refuses the text.
    while (digits < 4 && IsDigit(*t)) {
      number = number * 10 + (*t++ - '0');
      ++digits;
    }
    if (digits == 0 || IsDigit(*t)) return -1;
    switch (letter) {
      // The day is checked only after the loop, once month and year are known, so the letters may
      // come in any order.
      case 'd': work.mday = static_cast<std::int16_t>(number); break;
      case 'h':
        if (number > 23) return -1;
        work.hour = static_cast<std::int16_t>(number);
        break;
      case 'i':
        if (number > 59) return -1;
        work.min = static_cast<std::int16_t>(number);
        break;
      case 's':
        if (number > 59) return -1;
        work.sec = static_cast<std::int16_t>(number);
        break;
      case 'm':
        if (number < 1 || number > 12) return -1;
        work.mon = static_cast<std::int16_t>(number - 1);
        break;
      case 'y': {
        if (digits == 3) return -1;
        // Numbers over 1900 are full years, numbers under 80 fall in the 2000s, and the rest count
        // from 1900: "26" and "2026" both give 126, and "85" gives 85.
        const int year = number > 1900 ? number - 1900 : number < 80 ? number + 100 : number;
        if (year < kTimeYearLow || year > kTimeYearHigh) return -1;
        work.year = static_cast<std::int16_t>(year);
        break;
      }
    }
  }
  if (*t != '\0') return -1;
  // Refuses days past the end of the month, such as 2/30.
  if (work.mday < 1 || work.mday > DaysInMonth(work.year, work.mon)) return -1;
  // Also fills wday and yday, and refuses a date whose seconds fall outside TimeValue.
  if (FromParts(&work, nullptr) < 0) return -1;
  *parts = work;
  return 1;
}

// Adds `years` to `parts->year`; false (nothing changed) when the result
// leaves the field's range.
bool MoveYear(DateParts* parts, std::int64_t years) {
  // Computed in 64 bits, so the sum cannot wrap before the range check.
  const std::int64_t year = parts->year + years;
  if (year < std::numeric_limits<std::int16_t>::min() ||
      year > std::numeric_limits<std::int16_t>::max()) {
    return false;
  }
  parts->year = static_cast<std::int16_t>(year);
  return true;
}

// Places mday in a month grid of weeks starting on Sunday, with the weekday in the high byte and
// the 0-based row in the low byte. For a month starting on a Wednesday (3), day 10 gives k 12, row
// 1 and weekday 5, so 0x0501.
std::int16_t WeekRow(const DateParts& parts) {
  const std::int64_t first_weekday = FloorMod(FirstOfMonth(parts) + kEpochWeekday, 7);
  const std::int64_t k = parts.mday + first_weekday - 1;
  const auto row = static_cast<std::uint16_t>(FloorDiv(k, 7) & 0xFF);
  const auto weekday = static_cast<std::uint16_t>(FloorMod(k, 7));
  return static_cast<std::int16_t>(weekday << 8 | row);
}

}  // namespace

// One entry point for all time operations: op selects the work, and each op reads only the
// arguments it needs. Depending on the op, a null pointer gives 0 or -1, or is replaced by the
// current time. The result is a text length, 1 on success, 0 or -1 on refusal, a day count or the
// packed week row; unknown ops return 1.
std::int16_t TimeService(std::int16_t op, std::int16_t arg, const char* format, TimeText text,
                         DateParts* parts, TimeValue* value) {
  switch (op) {
    case kTimeFormatDate: {
      DateParts now;
      // Without parts, the current local time is formatted.
      if (parts == nullptr) SplitSeconds(platform::LocalNow(), &now);
      TextBuilder out;
      FormatDate(parts != nullptr ? *parts : now, format != nullptr ? format : "", &out);
      return static_cast<std::int16_t>(out.CopyTo(text));
    }
    case kTimeToParts:
      if (parts == nullptr) return 0;
      // Without a value, the current time is split.
      SplitSeconds(value != nullptr ? *value : platform::LocalNow(), parts);
      return 1;
    case kTimeFromParts: {
      if (parts != nullptr) return static_cast<std::int16_t>(FromParts(parts, value));
      if (value == nullptr) return 0;
      const std::int64_t now = platform::LocalNow();
      // Without parts, the current time is returned, or -1 when it does not fit TimeValue.
      if (!Representable(now)) return -1;
      *value = static_cast<TimeValue>(now);
      return 1;
    }
    case kTimeDaysInMonth:
      if (parts == nullptr) return 0;
      return static_cast<std::int16_t>(DaysInMonth(parts->year, parts->mon));
    case kTimeWeekdayName: {
      if (parts == nullptr) return 0;
      TextBuilder out;
      out.Put(WeekdayName(parts->wday));
      out.CopyTo(text);
      // The text is written even for an out-of-range wday, where it is empty, and the result tells
      // the two cases apart.
      return parts->wday >= 0 && parts->wday < 7 ? 1 : 0;
    }
    case kTimeAddMonths: {
      if (parts == nullptr) return 0;
      // Summed in 64 bits: mon 11 plus 2 gives 13, one year on and mon 1; mon 0 minus 1 gives the
      // year before and mon 11. The other fields, mday included, are kept.
      const std::int64_t months = static_cast<std::int64_t>(parts->mon) + arg;
      DateParts moved = *parts;
      // parts is written only when the new year fits.
      if (!MoveYear(&moved, FloorDiv(months, 12))) return 0;
      moved.mon = static_cast<std::int16_t>(FloorMod(months, 12));
      *parts = moved;
      return 1;
    }
    case kTimeAddYears:
      if (parts == nullptr) return 0;
      return MoveYear(parts, arg) ? 1 : 0;
    case kTimeWeekRow:
      if (parts == nullptr) return 0;
      return WeekRow(*parts);
    case kTimeFormatDuration: {
      if (value == nullptr) return 0;
      TextBuilder out;
      FormatDuration(*value, format, &out);
      out.CopyTo(text);
      // Returns 1 even when the text was cut to fit.
      return 1;
    }
    case kTimeParse: return static_cast<std::int16_t>(Parse(format, text.in(), parts));
    case kTimeCheckValue:
      if (value == nullptr) return -1;
      // Half-open: the high bound itself lies outside the window.
      return *value >= g_window_low && *value < g_window_high ? 1 : -1;
    case kTimeCheckYear: return arg >= kTimeYearLow && arg <= kTimeYearHigh ? 1 : -1;
    default: return 1;
  }
}

int TimeServiceInit() {
  // Zero-initialised, so both bounds are midnight on 1 January. The high bound is in the year
  // after kTimeYearHigh, so the window ends with that year.
  DateParts low{};
  low.mday = 1;
  low.year = kTimeYearLow;
  DateParts high{};
  high.mday = 1;
  high.year = kTimeYearHigh + 1;
  // Window checks use these bounds only after this runs; before that they use the initial values.
  FromParts(&low, &g_window_low);
  FromParts(&high, &g_window_high);
  return 1;
}

DateParts TimeToParts(TimeValue value) {
  DateParts parts;
  SplitSeconds(value, &parts);
  return parts;
}

int TimeFromParts(DateParts* parts, TimeValue* value) {
  if (parts == nullptr) return 0;
  return FromParts(parts, value);
}

TimeValue TimeNow() {
  const std::int64_t now = platform::LocalNow();
  // Clamped rather than wrapped when the clock lies outside TimeValue.
  return static_cast<TimeValue>(std::clamp<std::int64_t>(now, std::numeric_limits<TimeValue>::min(),
                                                         std::numeric_limits<TimeValue>::max()));
}

// mon is carried into the year, as in every other day count here.
int TimeDaysInMonth(int year, int mon) { return DaysInMonth(year, mon); }

int TimeFormatDate(const DateParts& parts, const char* format, char* buffer, std::size_t capacity) {
  TextBuilder out;
  FormatDate(parts, format != nullptr ? format : "", &out);
  // Returns the number of characters copied into buffer, which may be fewer than were built.
  return out.CopyTo(TimeText(buffer, capacity));
}

int TimeFormatDuration(TimeValue duration, const char* format, char* buffer, std::size_t capacity) {
  TextBuilder out;
  FormatDuration(duration, format, &out);
  return out.CopyTo(TimeText(buffer, capacity));
}

int TimeParse(const char* format, const char* text, DateParts* parts) {
  return Parse(format, text, parts);
}

bool TimeInWindow(TimeValue value) { return value >= g_window_low && value < g_window_high; }

// For values beyond TimeValue; the year must still fit the 16-bit field.
DateParts TimeToParts64(std::int64_t value) {
  DateParts parts;
  SplitSeconds(value, &parts);
  return parts;
}

// Carries every field, with no range check on the result.
std::int64_t TimeJoinParts64(const DateParts& parts) { return JoinParts(parts); }

// The same half-open window, for 64-bit values.
bool TimeInWindow64(std::int64_t value) { return value >= g_window_low && value < g_window_high; }

}  // namespace tavlin
