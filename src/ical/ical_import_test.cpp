/*
 * Tests reading and merging with gtest: fixture feeds are read from the TAVLIN_ICAL_TESTDATA
 * directory, and single events are wrapped in a minimal VCALENDAR. ExpectSchedules and
 * ExpectSkipped compare the output of IcsReadDaysOff with tables of expected schedules and skip
 * reasons, in file order. The IcsAddDaysOff tests start from CalMakeUntitled calendars and check
 * the added count, names, group counts and that a refused or repeated import leaves the record
 * byte-for-byte unchanged.
 */
#include "ical/ical_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "calendar/calendar_records.h"

namespace tavlin {
namespace {

// Binary mode keeps CR LF as written. A missing file fails the test but returns empty text.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TAVLIN_ICAL_TESTDATA) + "/" + name, std::ios::binary);
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A schedule as the tests name it: type, month 1-12, first day, year,
// count, name.
struct Expected {
  int type;
  int month, first, year, count;
  const char* name;
};

void ExpectSchedules(const std::vector<ScheduleEntry>& got, const std::vector<Expected>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("schedule " + std::to_string(i));
    const ScheduleEntry& e = got[i];
    EXPECT_EQ(e.schedType, want[i].type);
    // Undoes the packing of DaysOffEntry: the month is stored 0-11 and the year minus 1900.
    EXPECT_EQ(e.schedDays[0] + 1, want[i].month);
    EXPECT_EQ(e.schedDays[1], want[i].first);
    EXPECT_EQ(e.schedDays[2] + 1900, want[i].year);
    EXPECT_EQ(e.schedDays[3], want[i].count);
    EXPECT_EQ(TextOf(e.schedName), want[i].name);
    // 0x85A0 is the high bit with 1440 (0x5A0) minutes.
    EXPECT_EQ(e.segments[0], 0x85A0) << "unavailable all day";
  }
}

struct Skip {
  const char* summary;
  const char* date;
  const char* reason;  // a part of the reason
};

void ExpectSkipped(const std::vector<IcsSkippedEvent>& got, const std::vector<Skip>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].summary, want[i].summary);
    EXPECT_EQ(got[i].date, want[i].date);
    // The reason only has to contain the expected part.
    EXPECT_NE(got[i].reason.find(want[i].reason), std::string::npos) << got[i].reason;
  }
}

// Short names keep the tables readable.
constexpr int kDnr = kSchedDoNotRepeat;
constexpr int kYear = kSchedEveryYear;
constexpr int kMonth = kSchedEveryMonth;

// Feeds in the shapes real ones take, each read whole.
TEST(IcsReadDaysOff, FeedsBecomeTheirSchedulesAndSkippedEvents) {
  struct Case {
    const char* file;
    std::vector<Expected> schedules;
    std::vector<Skip> skipped;
  };
  // Each file's schedules and skips are listed in the order the file gives its events.
  const std::vector<Case> cases = {
      // A national holiday feed: yearly rules on dates, one movable feast
      // given for its year, and rules a schedule cannot hold.
      {"national_holidays.ics",
       {{kYear, 1, 1, 2000, 1, "Første nyttår"},
        {kYear, 5, 1, 1990, 1, "Arbeidernes dag"},
        {kYear, 5, 17, 1990, 1, "Grunnlovsdag"},
        {kYear, 12, 24, 2000, 3, "Jul"},
        {kDnr, 4, 6, 2026, 1, "Andre påskedag"}},
       {{"Thanksgiving", "2026-11-26", "by weekday (BYDAY)"},
        {"Jubilee", "2025-06-09", "ends in 2027"},
        {"Midsummer", "2000-06-25", "EXDATE"}}},
      // An office feed: a VTIMEZONE, folded lines (one inside a UTF-8
      // character), escapes, a VALARM, a timed meeting and a VTODO.
      {"company_closures.ics",
       {{kDnr, 9, 16, 2026, 2, "Brückentag und"}, {kDnr, 10, 2, 2026, 1, "Tag der Deutsch"}},
       {{"Teambesprechung", "2026-09-21 09:00", "timed event"}}},
      // Closures over a month end and a year end, one day without DTEND.
      {"closure_month_end.ics",
       {{kDnr, 12, 23, 2026, 9, "Winter closure"},
        {kDnr, 1, 1, 2027, 3, "Winter closure"},
        {kDnr, 7, 29, 2026, 3, "Summer closure"},
        {kDnr, 8, 1, 2026, 3, "Summer closure"},
        {kDnr, 2, 27, 2026, 1, "Inventory"}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    IcsDaysOff days;
    std::string error;
    // ASSERT, so a refused file stops its case with the error shown.
    ASSERT_EQ(IcsReadDaysOff(Fixture(c.file), &days, &error), 1) << error;
    ExpectSchedules(days.schedules, c.schedules);
    ExpectSkipped(days.skipped, c.skipped);
  }
}

// One event at a time: what each rule and run becomes, or why it is
// skipped.
TEST(IcsReadDaysOff, EachShapeOfEventBecomesItsSchedulesOrItsReason) {
  struct Case {
    const char* lines;  // the VEVENT's properties, SUMMARY:X added
    std::vector<Expected> schedules;
    const char* reason;  // nullptr: not skipped
  };
  // Worked cases: DTEND equal to DTSTART gives one day; P1W gives 7. 20280228 to 20280302 is 2028
  // February 28-29 and March 1. A yearly start of 1970 is moved to 1985, and 1980-02-29 to the
  // leap year 1988. Monthly COUNT=63 from January 31 2026 reaches December 2034 because only
  // 31-day months count.
  const std::vector<Case> cases = {
      // Runs.
      {"DTSTART;VALUE=DATE:20260310", {{kDnr, 3, 10, 2026, 1, "X"}}, nullptr},
      {"DTSTART;VALUE=DATE:20260310\nDTEND;VALUE=DATE:20260310", {{kDnr, 3, 10, 2026, 1, "X"}}, nullptr},
      {"DTSTART;VALUE=DATE:20260310\nDURATION:P1W", {{kDnr, 3, 10, 2026, 7, "X"}}, nullptr},
      {"DTSTART;VALUE=DATE:20260310\nDURATION:PT24H", {{kDnr, 3, 10, 2026, 1, "X"}}, nullptr},
      {"DTSTART;VALUE=DATE:20260310\nDTEND;VALUE=DATE:20260312\nDURATION:P2D",
       {{kDnr, 3, 10, 2026, 2, "X"}}, nullptr},
      {"DTSTART;VALUE=DATE:20280228\nDTEND;VALUE=DATE:20280302",
       {{kDnr, 2, 28, 2028, 2, "X"}, {kDnr, 3, 1, 2028, 1, "X"}}, nullptr},
      {"DTSTART;VALUE=DATE:20341231\nDTEND;VALUE=DATE:20350102", {}, "outside the years 1985-2034"},
      {"DTSTART;VALUE=DATE:19841231", {}, "outside the years 1985-2034"},
      {"DTSTART;VALUE=DATE:20260310\nDTEND;VALUE=DATE:20260309", {}, "ends before it starts"},
      {"DTSTART;VALUE=DATE:20260310\nDURATION:PT1H", {}, "whole days"},
      {"DTSTART;VALUE=DATE:20260310\nDURATION:-P1D", {}, "whole days"},
      {"DTSTART;VALUE=DATE:20260310\nDTEND;VALUE=DATE:20260312\nDURATION:P1D", {}, "disagree"},
      {"DTSTART;VALUE=DATE:20260310\nDTEND:20260311T000000", {}, "DTEND is not a date"},
      {"DTSTART:20260310T080000Z\nDTEND:20260310T160000Z", {}, "timed event"},
      {"DTEND;VALUE=DATE:20260310", {}, "no DTSTART"},
      {"DTSTART;VALUE=DATE:20260310\nSTATUS:CANCELLED", {}, "cancelled"},
      {"DTSTART;VALUE=DATE:20260310\nRECURRENCE-ID;VALUE=DATE:20260309", {}, "RECURRENCE-ID"},
      {"DTSTART;VALUE=DATE:20260310\nRDATE;VALUE=DATE:20260410", {}, "RDATE"},
      {"DTSTART;VALUE=DATE:20260310\nDTEND;VALUE=DATE:2026031", {}, "DTEND cannot be read"},
      {"DTSTART;VALUE=DATE:20260310\nRRULE:FREQ=YEARLY;BYDAY=XX", {}, "RRULE cannot be read"},
      // Yearly.
      {"DTSTART;VALUE=DATE:19701231\nDTEND;VALUE=DATE:19710102\nRRULE:FREQ=YEARLY",
       {{kYear, 12, 31, 1985, 1, "X"}, {kYear, 1, 1, 1985, 1, "X"}}, nullptr},
      {"DTSTART;VALUE=DATE:19800229\nRRULE:FREQ=YEARLY", {{kYear, 2, 29, 1988, 1, "X"}}, nullptr},
      {"DTSTART;VALUE=DATE:20250228\nDTEND;VALUE=DATE:20250302\nRRULE:FREQ=YEARLY", {}, "February"},
      {"DTSTART;VALUE=DATE:20250227\nDTEND;VALUE=DATE:20250301\nRRULE:FREQ=YEARLY",
       {{kYear, 2, 27, 2025, 2, "X"}}, nullptr},
      {"DTSTART;VALUE=DATE:20000704\nRRULE:FREQ=YEARLY;UNTIL=20340704", {{kYear, 7, 4, 2000, 1, "X"}}, nullptr},
      {"DTSTART;VALUE=DATE:20000704\nRRULE:FREQ=YEARLY;UNTIL=20340703", {}, "ends in 2033"},
      {"DTSTART;VALUE=DATE:20000704\nRRULE:FREQ=YEARLY;COUNT=35", {{kYear, 7, 4, 2000, 1, "X"}}, nullptr},
      {"DTSTART;VALUE=DATE:20000704\nRRULE:FREQ=YEARLY;COUNT=34", {}, "ends in 2033"},
      {"DTSTART;VALUE=DATE:20000704\nRRULE:FREQ=YEARLY;INTERVAL=2", {}, "every 2 years"},
      {"DTSTART;VALUE=DATE:20000704\nRRULE:FREQ=YEARLY;BYMONTH=8", {}, "not on its own date"},
      {"DTSTART;VALUE=DATE:20000704\nRRULE:FREQ=YEARLY;BYMONTHDAY=4", {}, "not on its own date"},
      {"DTSTART;VALUE=DATE:20000704\nRRULE:FREQ=YEARLY;BYYEARDAY=186", {}, "BYYEARDAY"},
      {"DTSTART;VALUE=DATE:20000704\nRRULE:FREQ=YEARLY\nRRULE:FREQ=MONTHLY", {}, "more than one RRULE"},
      {"DTSTART;VALUE=DATE:20000704\nRRULE:FREQ=YEARLY\nEXDATE;VALUE=DATE:20200704", {}, "EXDATE"},
      {"DTSTART;VALUE=DATE:20400704\nRRULE:FREQ=YEARLY", {}, "outside the years 1985-2034"},
      {"DTSTART;VALUE=DATE:20000704\nRRULE:FREQ=WEEKLY", {}, "other than yearly or monthly"},
      // Monthly.
      {"DTSTART;VALUE=DATE:20260115\nRRULE:FREQ=MONTHLY;BYMONTHDAY=15", {{kMonth, 1, 15, 2026, 1, "X"}}, nullptr},
      {"DTSTART;VALUE=DATE:19600131\nRRULE:FREQ=MONTHLY", {{kMonth, 1, 31, 1985, 1, "X"}}, nullptr},
      {"DTSTART;VALUE=DATE:20260101\nDTEND;VALUE=DATE:20260104\nRRULE:FREQ=MONTHLY",
       {{kMonth, 1, 1, 2026, 3, "X"}}, nullptr},
      {"DTSTART;VALUE=DATE:20260130\nDTEND;VALUE=DATE:20260201\nRRULE:FREQ=MONTHLY", {}, "shorter month"},
      {"DTSTART;VALUE=DATE:20260115\nRRULE:FREQ=MONTHLY;BYMONTH=1,7", {}, "not on its own day"},
      {"DTSTART;VALUE=DATE:20260115\nRRULE:FREQ=MONTHLY;BYDAY=-1FR", {}, "by weekday"},
      // Only months of 31 days have a 31st: the 63rd is December 2034.
      {"DTSTART;VALUE=DATE:20260131\nRRULE:FREQ=MONTHLY;COUNT=60", {}, "ends in 2034"},
      {"DTSTART;VALUE=DATE:20260131\nRRULE:FREQ=MONTHLY;COUNT=63", {{kMonth, 1, 31, 2026, 1, "X"}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // The shared SUMMARY:X lets every skip be checked for the summary "X".
    const std::string text = std::string("BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:1\nSUMMARY:X\n") +
                             c.lines + "\nEND:VEVENT\nEND:VCALENDAR\n";
    IcsDaysOff days;
    std::string error;
    ASSERT_EQ(IcsReadDaysOff(text, &days, &error), 1) << error;
    ExpectSchedules(days.schedules, c.schedules);
    if (c.reason == nullptr) {
      // gtest evaluates the streamed message only on failure, so skipped[0] is read only when the
      // list is not empty.
      EXPECT_TRUE(days.skipped.empty()) << IcsSkippedLine(days.skipped[0]);
    } else {
      // A skipped event gives exactly one record and no schedules.
      ASSERT_EQ(days.skipped.size(), 1u);
      EXPECT_EQ(days.skipped[0].summary, "X");
      EXPECT_NE(days.skipped[0].reason.find(c.reason), std::string::npos) << days.skipped[0].reason;
    }
  }
}

TEST(IcsReadDaysOff, SummariesBecomeOneLineNamesOfFifteenBytes) {
  struct Case {
    const char* summary;  // as written in the file
    const char* name;
  };
  // Escaped text is unescaped by libical before cleaning: "Semi; and, comma" is 16 bytes and is
  // cut to 15. The tab is a control character and becomes a blank.
  const Case cases[] = {
      {"", ""},
      {"  Padded  ", "Padded"},
      {"Two\\nlines", "Two lines"},
      {"Semi\\; and\\, comma", "Semi; and, comm"},
      {"Ærlig talt daæ", "Ærlig talt da"},  // 15 bytes would cut "æ" in half
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\xAE\xE7\xA5\x9D\xE6\x97\xA5",  // five CJK characters, 15 bytes
       "\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\xAE\xE7\xA5\x9D\xE6\x97\xA5"},
      {"Bad \xFF byte", "Bad ? byte"},
      {"Tab\there", "Tab here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    // CR LF line ends, as the standard writes them.
    const std::string text = std::string("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:") + c.summary +
                             "\r\nDTSTART;VALUE=DATE:20260310\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    IcsDaysOff days;
    std::string error;
    ASSERT_EQ(IcsReadDaysOff(text, &days, &error), 1) << error;
    ASSERT_EQ(days.schedules.size(), 1u);
    EXPECT_EQ(TextOf(days.schedules[0].schedName), c.name);
  }
}

TEST(IcsReadDaysOff, HostileTextIsRefusedWholeOrReadSafely) {
  // 5000 BEGINs with no END exceed the limit of 16 long before libical would see them.
  std::string deep = "BEGIN:VCALENDAR\n";
  for (int i = 0; i < 5000; ++i) deep += "BEGIN:VEVENT\n";
  // BEGIN lines hidden by folding count too.
  std::string folded = "BEGIN:VCALENDAR\n";
  // Each "BEG" line followed by " IN:X" unfolds to "BEGIN:X".
  for (int i = 0; i < 5000; ++i) folded += "BEG\n IN:X\n";
  // "END;X=1:" counts as an END through its parameter, and lowercase "end:" counts too, so the
  // third END has no BEGIN.
  const struct {
    std::string text;
    const char* error;
  } refused[] = {
      {"", "no VCALENDAR"},
      {"hello\n", "no VCALENDAR"},
      {"BEGIN:VEVENT\nDTSTART;VALUE=DATE:20260310\nEND:VEVENT\n", "no VCALENDAR"},
      {std::string("BEGIN:VCALENDAR\n\0END:VCALENDAR\n", 31), "zero byte"},
      {deep, "deeper than 16"},
      {folded, "deeper than 16"},
      {"BEGIN:VCALENDAR\nEND:VCALENDAR\nEND:VEVENT\n", "never began"},
      {"BEGIN:VCALENDAR\nEND;X=1:VCALENDAR\nend:VCALENDAR\n", "never began"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.text.substr(0, 40));
    IcsDaysOff days;
    std::string error;
    EXPECT_EQ(IcsReadDaysOff(c.text, &days, &error), 0);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }

  // Cut short, unbalanced, noise: read as far as they go, never more.
  const std::string odd[] = {
      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:20260310\n",
      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nEND:VCALENDAR\nBEGIN:VEVENT\nEND:VEVENT\n",
      "BEGIN:VCALENDAR\n:\n;\n;;;:::\nBEGIN:\nEND:\n\xFF\xFE\nEND:VCALENDAR\n",
      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:99991231\nRRULE:FREQ=MONTHLY\nEND:VEVENT\n"
      "BEGIN:VEVENT\nDTSTART;VALUE=DATE:00010101\nDTEND;VALUE=DATE:99991231\nEND:VEVENT\nEND:VCALENDAR\n",
  };
  // These only bound what comes out, since the results vary: the out-of-range dates 9999 and 0001
  // give no schedules, and nothing else may give more than one.
  for (const std::string& text : odd) {
    IcsDaysOff days;
    std::string error;
    IcsReadDaysOff(text, &days, &error);
    EXPECT_LE(days.schedules.size(), 1u) << text;
  }

  // Two calendars in one file are both read.
  IcsDaysOff days;
  std::string error;
  // The root holds two VCALENDARs here, and the events of both are read.
  ASSERT_EQ(IcsReadDaysOff("BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:20260310\nEND:VEVENT\n"
                           "END:VCALENDAR\nBEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:20260311\n"
                           "END:VEVENT\nEND:VCALENDAR\n",
                           &days, &error),
            1)
      << error;
  EXPECT_EQ(days.schedules.size(), 2u);
}

// ---------------------------------------------------------------------------
// Adding to a calendar.

ScheduleEntry DaysOff(int type, int month, int first, int year, int count, const char* name) {
  // The same packing as DaysOffEntry, with the month, first day, year and count given in the order
  // the tests name them.
  ScheduleEntry e;
  std::memset(&e, 0, sizeof e);
  e.schedType = static_cast<std::uint16_t>(type);
  e.schedDays[0] = static_cast<std::uint8_t>(month - 1);
  e.schedDays[1] = static_cast<std::uint8_t>(first);
  e.schedDays[2] = static_cast<std::uint8_t>(year - 1900);
  e.schedDays[3] = static_cast<std::uint8_t>(count);
  SetText(e.schedName, name);
  e.segments[0] = 0x85A0;
  return e;
}

TEST(IcsAddDaysOff, NamesAreMadeUniqueAndWhatTheCalendarHoldsIsNotAddedAgain) {
  CalendarRecord cal;
  CalMakeUntitled(&cal);
  ScheduleEntry working = DaysOff(kDnr, 3, 10, 2026, 1, "JUL");
  // 1440 without the high bit marks the same day as available, so Holds does not match it and the
  // file's March 10 entry is still added.
  working.segments[0] = 1440;  // the same days, but available: not days off
  ASSERT_GE(CalAddSchedule(&cal, working), 0);

  const std::vector<ScheduleEntry> file = {
      DaysOff(kYear, 12, 24, 2000, 3, "Jul"),
      DaysOff(kYear, 12, 24, 1990, 3, "Christmas"),  // the same days as the one before
      DaysOff(kDnr, 3, 10, 2026, 1, "Jul"),
      DaysOff(kMonth, 1, 15, 2026, 1, "Jul"),
      DaysOff(kMonth, 6, 15, 2020, 1, "Payday"),     // the same days as the one before
      DaysOff(kDnr, 4, 6, 2026, 1, "\xC3\x86\xC3\x86\xC3\x86\xC3\x86\xC3\x86\xC3\x86\xC3\x86"),
      DaysOff(kDnr, 4, 7, 2026, 1, "\xC3\x86\xC3\x86\xC3\x86\xC3\x86\xC3\x86\xC3\x86\xC3\x86"),
      DaysOff(kDnr, 4, 8, 2026, 1, ""),
      DaysOff(kDnr, 4, 9, 2026, 1, ""),
  };
  std::string error;
  // Nine entries, seven added: "Christmas" has the days of the first "Jul" (Every Year ignores the
  // year), and "Payday" has the days of the Every Month "Jul" (the month and year are ignored).
  ASSERT_EQ(IcsAddDaysOff(&cal, file, &error), 7) << error;
  EXPECT_EQ(cal.countEveryMonth, 1);
  EXPECT_EQ(cal.countEveryYear, 1);
  EXPECT_EQ(cal.countDoNotRepeat, 6);
  // Record order: Every Month, Every Year, then Do Not Repeat in order.
  const char* names[] = {"DEFAULT", "Jul-4", "Jul-2", "JUL", "Jul-3",
                         "\xC3\x86\xC3\x86\xC3\x86\xC3\x86\xC3\x86\xC3\x86\xC3\x86",
                         "\xC3\x86\xC3\x86\xC3\x86\xC3\x86\xC3\x86\xC3\x86-2", "", ""};
  ASSERT_EQ(CalScheduleCount(cal), 9);
  // The group order comes from CalAddSchedule. The suffixes follow the order of adding: Every Year
  // "Jul" gets -2, Do Not Repeat gets -3 and Every Month gets -4, since names clash regardless of
  // case with "JUL". The 14-byte name is cut to 12 bytes before "-2".
  for (int i = 0; i < 9; ++i) EXPECT_EQ(TextOf(cal.schedules[i].schedName), names[i]) << i;

  // The same file again adds nothing.
  const CalendarRecord before = cal;
  // Every entry is now held, so nothing is added and the record stays byte-for-byte the same.
  EXPECT_EQ(IcsAddDaysOff(&cal, file, &error), 0);
  EXPECT_EQ(std::memcmp(&before, &cal, sizeof cal), 0);
}

TEST(IcsAddDaysOff, MoreThanSixtyFourSchedulesAreRefusedWithNothingChanged) {
  CalendarRecord cal;
  CalMakeUntitled(&cal);
  std::vector<ScheduleEntry> file;
  // 56 entries, each with its own day and month.
  for (int day = 1; day <= 28; ++day) {
    for (int month : {1, 2}) file.push_back(DaysOff(kDnr, month, day, 2026, 1, "Day"));
  }
  std::string error;
  // With the default schedule the calendar now holds 57.
  ASSERT_EQ(IcsAddDaysOff(&cal, file, &error), 56) << error;
  std::vector<ScheduleEntry> more;
  for (int day = 1; day <= 8; ++day) more.push_back(DaysOff(kDnr, 3, day, 2026, 1, "More"));
  // It has the days of an entry already held, so it is not counted: only 8 are needed, and 57 + 8
  // = 65 exceeds the limit of 64.
  more.push_back(DaysOff(kDnr, 1, 1, 2026, 1, "Held"));  // held already: needs no room
  const CalendarRecord full = cal;
  EXPECT_EQ(IcsAddDaysOff(&cal, more, &error), -1);
  EXPECT_NE(error.find("holds 57 schedules and the file's days off need 8 more"), std::string::npos) << error;
  EXPECT_EQ(std::memcmp(&full, &cal, sizeof cal), 0);
  more.erase(more.begin());
  // With one "More" removed, 57 + 7 = 64 fits exactly. The first "More" keeps its name and the
  // rest become "More-2" to "More-7".
  EXPECT_EQ(IcsAddDaysOff(&cal, more, &error), 7) << error;
  EXPECT_EQ(CalScheduleCount(cal), kMaxSchedules);
  EXPECT_EQ(TextOf(cal.schedules[63].schedName), "More-7");
}

TEST(IcsCleanText, KeepsUtf8AndLinesAsAsked) {
  // CR LF and a lone CR each become one line feed; a plain LF is kept.
  EXPECT_EQ(IcsCleanText("a\r\nb\rc\nd", true), "a\nb\nc\nd");
  EXPECT_EQ(IcsCleanText("a\r\nb", false), "a  b");
  // "\xC2\x85" lies in the C1 range and becomes a blank; "\xC2\xA0" lies above that range and is
  // kept.
  EXPECT_EQ(IcsCleanText("\xC2\x85 next line, \xC2\xA0 no-break", false), "  next line, \xC2\xA0 no-break");
  // Overlong forms, surrogates and cut sequences are not UTF-8.
  EXPECT_EQ(IcsCleanText("\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82", false), "?? ??? ???? ??");
  // A four-byte sequence whose F0 lead byte is followed by a second byte of at least 0x90 is
  // copied unchanged.
  EXPECT_EQ(IcsCleanText("\xF0\x9F\x8E\x84", false), "\xF0\x9F\x8E\x84");
}

}  // namespace
}  // namespace tavlin
