/*
 * Turns iCalendar text into all-day "unavailable" schedule entries and merges them into a calendar
 * record. IcsReadFile loads the bytes. IcsReadDaysOff refuses zero bytes and bad nesting
 * (CheckNesting) before libical parses, collects every VCALENDAR, and feeds each VEVENT to one
 * EventReader. For each event the reader appends either schedule entries (Once or Repeated, via
 * CutAtMonthEnds and DaysOffEntry) or one skipped record with its reason. IcsAddDaysOff then drops
 * entries that repeat one another or that the calendar already holds, checks room, and makes names
 * unique on a working copy that is copied back only when every add succeeds.
 */
#include "timefmt/text.h"
#include "ical/ical_import.h"

#include <libical/ical.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "calendar/calendar_records.h"
#include "os/files.h"

namespace tavlin {
namespace {

namespace chr = std::chrono;

// The window of years every schedule must fall in; Once and Repeated skip events outside it, and
// YearFor and the monthly branch of Repeated clamp into it.
constexpr int kFirstYear = 1985;
constexpr int kLastYear = 2034;

// Deleter for the parsed tree, so the root returned by the parser is freed on every return path of
// IcsReadDaysOff.
struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// A date of the proleptic Gregorian calendar.
struct Date {
  int year = 0, month = 0, day = 0;  // month 1-12
  // The defaulted comparison orders by year, then month, then day, so < and > are chronological;
  // Repeated relies on this against the window end and UNTIL.
  auto operator<=>(const Date&) const = default;
};

// Callers pass dates already checked by Valid or produced by DateOf, so the month and day are in
// range.
chr::sys_days DaysOf(const Date& d) {
  return chr::sys_days(chr::year(d.year) / chr::month(static_cast<unsigned>(d.month)) /
                       chr::day(static_cast<unsigned>(d.day)));
}

// The inverse of DaysOf; used to step through runs a day or a month at a time.
Date DateOf(chr::sys_days days) {
  const chr::year_month_day ymd(days);
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// The month's last day by the Gregorian leap rule, e.g. February gives 29 for 2028 and 28 for
// 2026.
int DaysInMonth(int year, int month) {
  const auto last = chr::year_month_day_last(chr::year(year) / chr::month(static_cast<unsigned>(month)) /
                                             chr::last);
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

// Rejects months 0 or 13 and days such as April 31 or February 29 of a common year; the year
// itself is not limited here.
bool Valid(const Date& d) {
  return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= DaysInMonth(d.year, d.month);
}

// A zero-padded date, e.g. {2026, 3, 10} gives "2026-03-10"; this is the date text of skipped
// events.
std::string DateText(const Date& d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

// The part of a run that lies in one month.
struct Piece {
  // The first day of the piece; count is how many days from it lie in the same month.
  Date first;
  int count = 0;
};

// Cuts the run of `days` days from `start` at each month end.
std::vector<Piece> CutAtMonthEnds(const Date& start, int days) {
  // Example: July 29 2026 for 6 days leaves room 31-29+1 = 3, giving {July 29, 3}; the next step
  // starts on August 1 with 3 days left, giving {August 1, 3}. A count of zero or less gives no
  // pieces.
  std::vector<Piece> pieces;
  chr::sys_days at = DaysOf(start);
  const chr::sys_days end = at + chr::days(days);
  while (at < end) {
    const Date d = DateOf(at);
    const int room = DaysInMonth(d.year, d.month) - d.day + 1;
    // The piece takes the month's remaining days or the run's remaining days, whichever is fewer.
    const int count = static_cast<int>(std::min<long>(room, (end - at).count()));
    pieces.push_back({d, count});
    at += chr::days(count);
  }
  return pieces;
}

// A year of 1985-2034 as near `preferred` as can be whose month `month`
// has day `lastDay` (February 29 needs a leap year).
int YearFor(int preferred, int month, int lastDay) {
  // A preferred year outside the window starts the search at the nearer end.
  const int from = std::clamp(preferred, kFirstYear, kLastYear);
  for (int step = 0; step <= kLastYear - kFirstYear; ++step) {
    // Searches outward from the start, the earlier year first at each distance. Example: 1980,
    // February, 29 clamps to 1985; at step 3, 1982 is out of range and 1988 is a leap year, so
    // 1988 is returned.
    for (int y : {from - step, from + step}) {
      if (y >= kFirstYear && y <= kLastYear && DaysInMonth(y, month) >= lastDay) return y;
    }
  }
  // Reached only when no year of the window has that day in that month.
  return from;
}

// Packs the run into schedDays: [0] month 0-11, [1] first day, [2] year minus 1900 (1985-2034
// gives 85-134, which fits a byte), [3] day count. The memset first zeroes every field that is not
// set.
ScheduleEntry DaysOffEntry(int type, const std::string& name, int year, int month, int first,
                           int count) {
  ScheduleEntry entry;
  std::memset(&entry, 0, sizeof entry);
  entry.schedType = static_cast<std::uint16_t>(type);
  entry.schedDays[0] = static_cast<std::uint8_t>(month - 1);
  entry.schedDays[1] = static_cast<std::uint8_t>(first);
  entry.schedDays[2] = static_cast<std::uint8_t>(year - 1900);
  entry.schedDays[3] = static_cast<std::uint8_t>(count);
  SetText(entry.schedName, name);
  // The tests expect 0x85A0 here, which is the high bit together with 1440 (0x5A0), the minutes of
  // a whole day.
  entry.segments[0] = 0x8000 | kMinutesPerDay;  // unavailable all day
  return entry;
}

// Whether a BY list of a rule holds any value (a list ends at
// ICAL_RECURRENCE_ARRAY_MAX unless it is full).
template <std::size_t N>
bool Has(const short (&list)[N]) {
  // libical ends each BY array with ICAL_RECURRENCE_ARRAY_MAX, so that value in the first slot
  // means the list is empty.
  return list[0] != ICAL_RECURRENCE_ARRAY_MAX;
}
// Whether it holds exactly `value` and nothing else.
template <std::size_t N>
bool Only(const short (&list)[N], int value) {
  // The N == 1 test keeps a one-slot list from being read past its end.
  return Has(list) && list[0] == value && (N == 1 || list[1] == ICAL_RECURRENCE_ARRAY_MAX);
}

// The properties the import reads: libical removes one whose value it
// cannot parse, and the event is then not what the file meant.
constexpr const char* kReadProperties[] = {"DTSTART", "DTEND",  "DURATION", "RRULE",
                                           "RDATE",   "EXDATE", "EXRULE",   "RECURRENCE-ID",
                                           "STATUS"};

// The first value error libical met on a property the import reads; empty
// when there is none.
std::string BrokenProperty(icalcomponent* event) {
  // libical records its problems as X-LIC-ERROR properties on the component; only value-parse
  // errors are looked at here, and other error types are passed over.
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_XLICERROR_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_XLICERROR_PROPERTY)) {
    icalparameter* type = icalproperty_get_first_parameter(p, ICAL_XLICERRORTYPE_PARAMETER);
    if (!type || icalparameter_get_xlicerrortype(type) != ICAL_XLICERRORTYPE_VALUEPARSEERROR) continue;
    const char* text = icalproperty_get_xlicerror(p);
    if (!text) continue;
    for (const char* name : kReadProperties) {
      // Returns the first name, in kReadProperties order, whose " in NAME property" phrase appears
      // in the error text; the tests see DTEND and RRULE errors reported this way.
      if (std::strstr(text, (std::string(" in ") + name + " property").c_str())) return name;
    }
  }
  return {};
}

// The DATE or DATE-TIME of a property, read from its value without any
// time zone look-up; false when it holds neither.
bool TimeOf(icalproperty* p, icaltimetype* out, bool* isDate) {
  // A null property gives false, so callers can pass the result of a property look-up directly.
  icalvalue* v = p ? icalproperty_get_value(p) : nullptr;
  if (!v) return false;
  const icalvalue_kind kind = icalvalue_isa(v);
  if (kind == ICAL_DATE_VALUE) {
    *out = icalvalue_get_date(v);
    *isDate = true;
  } else if (kind == ICAL_DATETIME_VALUE) {
    *out = icalvalue_get_datetime(v);
    *isDate = false;
  } else {
    return false;
  }
  // A value that libical reads as the null time also counts as having no date.
  return !icaltime_is_null_time(*out);
}

// The occurrences of a rule repeating a date every year or every month,
// where the date exists.
Date NextOccurrence(const Date& d, bool yearly, int day) {
  // Steps a year or a month at a time and resets the day to `day` each time, until the date
  // exists. Examples: monthly from January 31 tries February 31 (invalid), then gives March 31;
  // yearly from February 29 2028 gives 2032.
  Date next = d;
  do {
    if (yearly) {
      ++next.year;
    } else if (++next.month > 12) {
      next.month = 1;
      ++next.year;
    }
    next.day = day;
  } while (!Valid(next));
  return next;
}

// Whether a run of more than one day holds February 29, or February 28
// and a day after it: in other years the same run covers other days.
bool PassesFebruaryEnd(const Date& first, int days) {
  // A one-day run is the same day every year, so it never counts.
  if (days <= 1) return false;
  chr::sys_days at = DaysOf(first);
  for (int i = 0; i < days; ++i, at += chr::days(1)) {
    const Date d = DateOf(at);
    // Example: February 27 for 2 days covers the 27th and the 28th, and the 28th is the last day
    // (i + 1 == days), so false; February 28 for 2 days reaches the day after, so true.
    if (d.month == 2 && (d.day == 29 || (d.day == 28 && i + 1 < days))) return true;
  }
  return false;
}

// Turns one VEVENT at a time into entries or a skip record in out_, which the caller owns and
// which must outlive the reader. A single reader is reused for the whole file.
class EventReader {
 public:
  explicit EventReader(IcsDaysOff* out) : out_(out) {}

  // Builds the summary and date text before any Skip, so every skip record names its event and its
  // DTSTART when it has one.
  void Read(icalcomponent* event) {
    summary_.clear();
    date_.clear();
    if (const char* s = icalcomponent_get_summary(event)) summary_ = s;
    name_ = ScheduleName(summary_);

    icalproperty* dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    icaltimetype start{};
    bool startIsDate = false;
    const bool hasStart = TimeOf(dtstart, &start, &startIsDate);
    if (hasStart) {
      date_ = DateText({start.year, start.month, start.day});
      if (!startIsDate) {
        char hm[16];
        std::snprintf(hm, sizeof hm, " %02d:%02d", start.hour, start.minute);
        date_ += hm;
      }
    }
    // Checked before the DTSTART test: libical drops a property it cannot parse, and a broken
    // DTSTART would otherwise be reported as missing.
    if (const std::string broken = BrokenProperty(event); !broken.empty()) {
      return Skip("its " + broken + " cannot be read");
    }
    if (icalproperty* status = icalcomponent_get_first_property(event, ICAL_STATUS_PROPERTY);
        status && icalproperty_get_status(status) == ICAL_STATUS_CANCELLED) {
      return Skip("it is cancelled");
    }
    if (!hasStart) return Skip("it has no DTSTART date");
    if (!startIsDate) return Skip("it is a timed event, not a whole day");
    const Date first{start.year, start.month, start.day};
    // Rejects an impossible date before any day arithmetic is done with it.
    if (!Valid(first)) return Skip("its DTSTART is no date");
    if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
      return Skip("it changes one occurrence of a repeating event (RECURRENCE-ID)");
    }

    int days = 0;
    // On success `days` is at least 1.
    if (std::string why = RunLength(event, first, &days); !why.empty()) return Skip(why);

    if (icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY)) {
      return Skip("it leaves dates out of its repetition (EXDATE)");
    }
    if (icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY)) {
      return Skip("it adds further dates (RDATE)");
    }
    if (icalcomponent_get_first_property(event, ICAL_EXRULE_PROPERTY)) {
      return Skip("it has an EXRULE");
    }
    // Zero rules makes a one-off event; exactly one rule goes on to Repeated.
    const int rules = icalcomponent_count_properties(event, ICAL_RRULE_PROPERTY);
    if (rules > 1) return Skip("it has more than one RRULE");
    if (rules == 0) return Once(first, days);
    const icalrecurrencetype rule =
        icalproperty_get_rrule(icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY));
    return Repeated(rule, first, days);
  }

 private:
  // Records the raw SUMMARY, not the cleaned schedule name.
  void Skip(std::string reason) {
    out_->skipped.push_back({summary_, date_, std::move(reason)});
  }

  // The days from DTSTART to DTEND or over DURATION; an empty text, or why
  // the event has no run of whole days.
  static std::string RunLength(icalcomponent* event, const Date& first, int* days) {
    // A value of -1 marks that property as absent.
    int fromEnd = -1, fromDuration = -1;
    if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
      icaltimetype end{};
      bool isDate = false;
      if (!TimeOf(p, &end, &isDate) || !isDate) return "its DTEND is not a date";
      const Date last{end.year, end.month, end.day};
      if (!Valid(last)) return "its DTEND is no date";
      // DTEND is exclusive, so the span is the day count: 20260310 to 20260312 gives 2.
      const long span = (DaysOf(last) - DaysOf(first)).count();
      if (span < 0) return "it ends before it starts";
      // A span of 0 (DTEND equal to DTSTART) counts as one day; the cap of 2^20 days keeps the
      // value in an int and bounds later loops.
      fromEnd = static_cast<int>(std::min<long>(std::max<long>(span, 1), 1L << 20));
    }
    if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
      const icaldurationtype d = icalproperty_get_duration(p);
      // Everything in seconds: P1W is 604800, or 7 days, and PT24H is 86400, or 1 day.
      const long long seconds = ((static_cast<long long>(d.weeks) * 7 + d.days) * 24 + d.hours) * 3600LL +
                                d.minutes * 60LL + d.seconds;
      // Negative, zero and partial-day durations such as PT1H (3600 seconds) are refused.
      if (d.is_neg || seconds <= 0 || seconds % 86400 != 0) {
        return "its DURATION is not a number of whole days";
      }
      fromDuration = static_cast<int>(std::min<long long>(seconds / 86400, 1L << 20));
    }
    if (fromEnd >= 0 && fromDuration >= 0 && fromEnd != fromDuration) {
      return "its DTEND and DURATION disagree";
    }
    *days = fromEnd >= 0 ? fromEnd : fromDuration >= 0 ? fromDuration : 1;
    return {};
  }

  void Once(const Date& first, int days) {
    // The run's last day; e.g. 20341231 for two days ends on 2035-01-01, which is outside the
    // window.
    const Date last = DateOf(DaysOf(first) + chr::days(days - 1));
    if (first.year < kFirstYear || last.year > kLastYear) {
      return Skip("its days lie outside the years 1985-2034");
    }
    // One "Do Not Repeat" entry per month piece, in date order.
    const std::vector<Piece> pieces = CutAtMonthEnds(first, days);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const Piece& p = pieces[i];
      out_->schedules.push_back(DaysOffEntry(kSchedDoNotRepeat, name_, p.first.year,
                                             p.first.month, p.first.day, p.count));
    }
  }

  void Repeated(const icalrecurrencetype& rule, const Date& first, int days) {
    const bool yearly = rule.freq == ICAL_YEARLY_RECURRENCE;
    if (!yearly && rule.freq != ICAL_MONTHLY_RECURRENCE) {
      return Skip("it repeats other than yearly or monthly on its date");
    }
    // An RSCALE that is absent or empty counts as Gregorian.
    if (rule.rscale && *rule.rscale && !EqualIgnoringCase(rule.rscale, "GREGORIAN")) {
      return Skip("its rule counts in another calendar (RSCALE)");
    }
    // INTERVAL 0 and 1 are both taken as every period.
    if (rule.interval > 1) {
      return Skip(std::string("it repeats every ") + std::to_string(rule.interval) +
                  (yearly ? " years" : " months"));
    }
    if (Has(rule.by_day)) return Skip("it repeats by weekday (BYDAY)");
    if (Has(rule.by_set_pos)) return Skip("its rule picks occurrences (BYSETPOS)");
    if (Has(rule.by_week_no) || Has(rule.by_year_day)) {
      return Skip("its rule counts weeks or days of the year (BYWEEKNO, BYYEARDAY)");
    }
    if (Has(rule.by_hour) || Has(rule.by_minute) ||
        Has(rule.by_second)) {
      return Skip("its rule names times of day");
    }
    const bool byMonth = Has(rule.by_month);
    const bool byMonthDay = Has(rule.by_month_day);
    if (yearly) {
      // Yearly: BYMONTH, if given, must be only the event's month, and BYMONTHDAY is accepted only
      // together with such a BYMONTH naming the event's day. So BYMONTHDAY=4 alone is skipped.
      const bool onItsDate = (!byMonth || Only(rule.by_month, first.month)) &&
                             (!byMonthDay || (byMonth && Only(rule.by_month_day, first.day)));
      if (!onItsDate) return Skip("its yearly rule is not on its own date (BYMONTH, BYMONTHDAY)");
    } else {
      // Monthly: any BYMONTH is skipped, and BYMONTHDAY must be only the event's own day.
      if (byMonth || (byMonthDay && !Only(rule.by_month_day, first.day))) {
        return Skip("its monthly rule is not on its own day (BYMONTH, BYMONTHDAY)");
      }
    }
    // The last occurrence in the years the program knows, and whether the
    // rule still reaches it.
    const Date end{kLastYear, 12, 31};
    // A start after 2034-12-31 never reaches the window.
    if (first > end) return Skip("its days lie outside the years 1985-2034");
    Date last = first;
    int occurrences = 1;
    bool ended = false;
    // Walks the occurrences up to the window end. COUNT stops the walk once that many are counted,
    // and UNTIL is compared by date only. Example: yearly from 2000-07-04 with COUNT=34 counts
    // 2000 to 2033, then stops at 2034, so last is 2033 and the event is skipped. With COUNT=35,
    // 2034 is reached, 2035 ends the loop, and ended stays false.
    for (Date next = NextOccurrence(first, yearly, first.day); next <= end;
         next = NextOccurrence(next, yearly, first.day)) {
      if (rule.count > 0 && occurrences >= rule.count) {
        ended = true;
        break;
      }
      if (!icaltime_is_null_time(rule.until) &&
          next > Date{rule.until.year, rule.until.month, rule.until.day}) {
        ended = true;
        break;
      }
      last = next;
      ++occurrences;
    }
    // A schedule always repeats to 2034, so a rule that stops earlier is skipped, naming the year
    // of its last occurrence reached.
    if (ended || last.year < kFirstYear) {
      return Skip("its repetition ends in " + std::to_string(last.year) + " (COUNT or UNTIL); " +
                  (yearly ? "an \"Every Year\"" : "an \"Every Month\"") +
                  " schedule repeats in every year to 2034");
    }
    if (yearly) {
      if (days > 365) return Skip("its yearly run is longer than a year");
      if (PassesFebruaryEnd(first, days)) {
        return Skip("its yearly run passes the end of February, whose length changes");
      }
      // Each piece gets a year whose month holds the piece's last day, which only matters for
      // February 29: a start of 1980-02-29 becomes 1988, and 1970-12-31 clamps to 1985.
      for (const Piece& p : CutAtMonthEnds(first, days)) {
        out_->schedules.push_back(DaysOffEntry(kSchedEveryYear, name_,
                                               YearFor(p.first.year, p.first.month, p.first.day + p.count - 1),
                                               p.first.month, p.first.day, p.count));
      }
      return;
    }
    // A run ending past day 28 would spill into the next month in February. A single day on the
    // 29th to 31st is kept, since NextOccurrence counts it only in months that have it. Example:
    // January 30 for 2 days ends on day 31, so it is skipped.
    if (days > 1 && first.day + days - 1 > 28) {
      return Skip("its monthly run could pass the end of a shorter month");
    }
    // Only raises the year, since later starts were skipped above. When it is raised, the month
    // becomes January, so 1960-01-31 gives January 31 1985.
    const int year = std::clamp(first.year, kFirstYear, kLastYear);
    const int month = year == first.year ? first.month : 1;
    out_->schedules.push_back(DaysOffEntry(kSchedEveryMonth, name_, year, month, first.day, days));
  }

  // The SUMMARY as a schedule name: one line, cut to 15 bytes.
  static std::string ScheduleName(std::string_view summary) {
    // Line breaks become blanks; leading and trailing blanks are trimmed, the name is cut to 15
    // bytes without splitting a UTF-8 character, and blanks the cut leaves at the end are dropped.
    // Example: "Semi; and, comma" becomes "Semi; and, comm".
    std::string name = IcsCleanText(summary, false);
    const auto begin = name.find_first_not_of(' ');
    // A summary of blanks only gives an empty name.
    if (begin == std::string::npos) return {};
    name = name.substr(begin, name.find_last_not_of(' ') - begin + 1);
    name.resize(Utf8CutLength(name, 15));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
  }

  IcsDaysOff* out_;
  // summary_ and date_ feed skip records; name_ is the cleaned name given to every entry of the
  // current event.
  std::string summary_, date_, name_;
};

// How the BEGIN and END lines of `text` (folded lines joined, names
// before their parameters, any case) nest: "" when within `limit` and
// balanced enough for libical, else why not. libical frees and writes
// components recursively, and says on standard error when an END has no
// BEGIN.
std::string CheckNesting(std::string_view text, int limit) {
  // head keeps up to six characters of the current logical line, enough to tell "BEGIN:" or "END;"
  // apart. Continuation lines (a leading blank or tab) add to head, and finish judges a logical
  // line only when the next one starts. So "BEG" followed by " IN:X" counts as a BEGIN.
  int depth = 0;
  std::string head;  // the first characters of the current unfolded line
  auto named = [&head](std::string_view name) {
    // The name must be followed by ':' or ';', so "BEGINX:" does not count; a case-insensitive
    // match lets "end:" count.
    return head.size() > name.size() && EqualIgnoringCase(head.substr(0, name.size()), name) &&
           (head[name.size()] == ':' || head[name.size()] == ';');
  };
  auto finish = [&]() -> std::string {
    // The seventeenth open BEGIN is refused when the limit is 16.
    if (named("BEGIN") && ++depth > limit) return "nests components deeper than " + std::to_string(limit);
    // An END at depth 0 is refused. BEGINs left open at the end are allowed, so text that is cut
    // short still reaches the parser.
    if (named("END") && --depth < 0) return "ends a component it never began";
    head.clear();
    return {};
  };
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // Handles LF and CR LF line ends alike.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      line.remove_prefix(1);
    } else if (std::string why = finish(); !why.empty()) {
      return why;
    }
    if (head.size() < 6) head.append(line.substr(0, 6 - head.size()));
    at = end + 1;
  }
  // Judges the last logical line, which no following line closes.
  return finish();
}

}  // namespace

// Copies ASCII bytes except controls, and copies whole UTF-8 sequences only when they are well
// formed. Everything else becomes a blank (controls) or '?' (bad bytes).
std::string IcsCleanText(std::string_view text, bool keepLines) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '\r' && keepLines) {
        // A line break of CR LF or a lone CR is one line feed.
        out += '\n';
        // CR LF takes two bytes and a lone CR one; both become one line feed.
        i += i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        continue;
      }
      // When keepLines is false, LF becomes a blank too, so "a\r\nb" gives "a  b", with one blank
      // each for CR and LF.
      out += (c < 0x20 || c == 0x7F) ? (c == '\n' && keepLines ? '\n' : ' ') : static_cast<char>(c);
      ++i;
      continue;
    }
    // The length of a well-formed UTF-8 sequence (no overlong forms, no
    // surrogates, nothing past U+10FFFF); 0 when the bytes are not one.
    std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n > 0 && i + n <= text.size()) {
      const auto c1 = static_cast<unsigned char>(text[i + 1]);
      bool ok = (c1 & 0xC0) == 0x80;
      // The second-byte limits refuse overlong three-byte forms (E0), surrogates (ED), overlong
      // four-byte forms (F0) and values past U+10FFFF (F4).
      if (c == 0xE0) ok = ok && c1 >= 0xA0;
      if (c == 0xED) ok = ok && c1 <= 0x9F;
      if (c == 0xF0) ok = ok && c1 >= 0x90;
      if (c == 0xF4) ok = ok && c1 <= 0x8F;
      for (std::size_t k = 2; k < n; ++k) ok = ok && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
      // C1 controls (U+0080 to U+009F) are controls too.
      if (ok && c == 0xC2 && c1 < 0xA0) {
        out += ' ';
        i += n;
        continue;
      }
      if (ok) {
        out.append(text.substr(i, n));
        i += n;
        continue;
      }
    }
    out += '?';
    ++i;
  }
  return out;
}

int IcsReadDaysOff(std::string_view text, IcsDaysOff* out, std::string* error) {
  // Cleared first, so a refusal leaves out empty.
  out->schedules.clear();
  out->skipped.clear();
  if (text.find('\0') != std::string_view::npos) {
    *error = "holds a zero byte: it is no iCalendar text";
    return 0;
  }
  if (std::string why = CheckNesting(text, kIcsMaxNesting); !why.empty()) {
    *error = why;
    return 0;
  }
  // Keeps libical from aborting on errors, so broken properties become X-LIC-ERROR records that
  // BrokenProperty reads.
  icalerror_set_errors_are_fatal(0);
  // libical's temporary buffers live in a ring it keeps; they are let go
  // once the text is read, so nothing of a file outlives its import.
  struct RingFree {
    ~RingFree() { icalmemory_free_ring(); }
  } ring;
  // The view may not end in a NUL. The copy supplies one, and the zero-byte check above ensures
  // that c_str covers the whole text.
  const std::string copy(text);
  Component root(icalparser_parse_string(copy.c_str()));
  std::vector<icalcomponent*> calendars;
  // The root is either one VCALENDAR or a component holding several, as in a file of two
  // calendars; in the second case its VCALENDAR children are collected.
  if (root && icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
    calendars.push_back(root.get());
  } else if (root) {
    for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
         c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT)) {
      calendars.push_back(c);
    }
  }
  // Text such as a bare VEVENT with no VCALENDAR ends here.
  if (calendars.empty()) {
    *error = "is no iCalendar file: it holds no VCALENDAR";
    return 0;
  }
  EventReader reader(out);
  for (icalcomponent* calendar : calendars) {
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
      reader.Read(event);
    }
  }
  // Returns 1 even when every event was skipped.
  return 1;
}

namespace {

// The days of a dated schedule as the covering test compares them.
bool SameDays(const ScheduleEntry& a, const ScheduleEntry& b) {
  // Matches the type, the first day and the count in all cases; the month only for Every Year and
  // Do Not Repeat; the year only for Do Not Repeat. So Every Year December 24 of 2000 and of 1990
  // match, and so do Every Month January 15 2026 and June 15 2020.
  if (a.schedType != b.schedType) return false;
  const bool month = a.schedType != kSchedEveryMonth;
  const bool year = a.schedType == kSchedDoNotRepeat;
  return a.schedDays[1] == b.schedDays[1] && a.schedDays[3] == b.schedDays[3] &&
         (!month || a.schedDays[0] == b.schedDays[0]) && (!year || a.schedDays[2] == b.schedDays[2]);
}

bool UnavailableAllDay(const ScheduleEntry& entry) {
  MinuteMap map;
  CalSegmentsToBitmap(entry, &map);
  // Requires every byte of the minute map to have all bits set.
  return std::all_of(map.begin(), map.end(), [](std::uint8_t b) { return b == 0xFF; });
}

bool Holds(const CalendarRecord& cal, const ScheduleEntry& entry) {
  const int n = CalScheduleCount(cal);
  // Starts at index 1, so the first schedule (named DEFAULT in the tests) is never matched.
  for (int i = 1; i < n; ++i) {
    if (SameDays(cal.schedules[i], entry) && UnavailableAllDay(cal.schedules[i])) return true;
  }
  return false;
}

// `name`, or with the first free "-N" within 15 bytes when another
// schedule has it.
std::string UniqueName(const CalendarRecord& cal, const std::string& name) {
  // Empty names are never suffixed, so several can stay empty.
  if (name.empty() || CalFindScheduleByName(&cal, name) < 0) return name;
  for (int n = 2;; ++n) {
    const std::string suffix = "-" + std::to_string(n);
    // Leaves room for the suffix: for "-2", 13 bytes, cut back further so that no UTF-8 character
    // is split.
    std::string candidate = name.substr(0, Utf8CutLength(name, 15 - suffix.size())) + suffix;
    if (CalFindScheduleByName(&cal, candidate) < 0) return candidate;
  }
}

}  // namespace

int IcsAddDaysOff(CalendarRecord* cal, const std::vector<ScheduleEntry>& schedules,
                  std::string* error) {
  CalendarRecord work;
  std::memcpy(&work, cal, sizeof work);
  std::vector<ScheduleEntry> fresh;
  for (const ScheduleEntry& entry : schedules) {
    // Drops entries that repeat an earlier entry of the list. Holds looks at the calendar as it
    // was before this call, since nothing is added to work until later.
    const bool seen = std::any_of(fresh.begin(), fresh.end(),
                                  [&](const ScheduleEntry& e) { return SameDays(e, entry); });
    if (!seen && !Holds(work, entry)) fresh.push_back(entry);
  }
  const int have = CalScheduleCount(work);
  // Room is checked before any add, so a refusal leaves cal untouched.
  if (have + static_cast<int>(fresh.size()) > kMaxSchedules) {
    *error = "calendar \"" + std::string(TextOf(cal->calName)) + "\" holds " + std::to_string(have) +
             " schedules and the file's days off need " + std::to_string(fresh.size()) +
             " more; a calendar holds at most " + std::to_string(kMaxSchedules);
    return -1;
  }
  for (ScheduleEntry entry : fresh) {
    // Names are checked against work, which already holds the entries added before, so three
    // clashing "Jul" entries become "Jul-2", "Jul-3" and "Jul-4" in the order they are added.
    SetText(entry.schedName, UniqueName(work, std::string(TextOf(entry.schedName))));
    if (CalAddSchedule(&work, entry) < 0) {
      *error = "a schedule cannot be added";
      return -1;
    }
  }
  // Copied back only after every add succeeded; an earlier return leaves cal as it was.
  std::memcpy(cal, &work, sizeof work);
  return static_cast<int>(fresh.size());
}

// Example: "\"X\" (2026-03-10): it is cancelled"; without a date the parentheses are left out.
std::string IcsSkippedLine(const IcsSkippedEvent& skipped) {
  std::string line = "\"" + skipped.summary + "\"";
  if (!skipped.date.empty()) line += " (" + skipped.date + ")";
  return line + ": " + skipped.reason;
}

std::optional<std::string> IcsReadFile(const std::string& path, std::string* error) {
  // Reset first, so an open failure that leaves errno at 0 is reported as a file that is not
  // regular.
  errno = 0;
  platform::File file = platform::File::OpenRead(path);
  if (!file.IsOpen()) {
    *error = "\"" + path + "\" cannot be read (" +
             (errno != 0 ? std::strerror(errno) : "it is not a regular file") + ")";
    return std::nullopt;
  }
  const std::int64_t size = file.Size();
  // A negative size from Size() is refused with the same message.
  if (size < 0 || static_cast<std::uint64_t>(size) > kIcsMaxBytes) {
    *error = "\"" + path + "\" is larger than 16 MB";
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  // A short read is an error. An empty file returns empty text, which IcsReadDaysOff then refuses
  // for having no VCALENDAR.
  if (size > 0 && file.ReadAt(0, text.data(), size) != size) {
    *error = "\"" + path + "\" cannot be read (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  return text;
}

}  // namespace tavlin
