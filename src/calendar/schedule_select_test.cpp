/*
 * Tests schedule selection against one calendar of nine added schedules and their Default. Each
 * entry is tagged through its first segment word, so the segment address returned by
 * CalScheduleForDate shows which entry governs. The list table holds the entries in precedence
 * order, as event timing sees them. Fixed cases, normalisation, pattern lookup and the difference
 * between row and byte-0 tests are checked directly. A randomized cross-check then compares every
 * date from 1985 to 2034 against a reference built from the precedence rule alone.
 */
#include "calendar/schedule_select.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "calendar/calendar_records.h"
#include "containers/list_table.h"

namespace tavlin {
namespace {

namespace chr = std::chrono;

// Each entry gets a profile of its own: unavailable up to minute 10 + its
// tag, so that a segment address tells which entry governs.
ScheduleEntry Entry(int type, std::string_view name, int tag) {
  ScheduleEntry entry;
  std::memset(&entry, 0, sizeof entry);
  entry.schedType = static_cast<std::uint16_t>(type);
  SetText(entry.schedName, name);
  // The tag is stored as 10 + tag within the end-minute bits, next to the unavailable flag, and
  // TagOf subtracts the 10 again.
  entry.segments[0] = static_cast<std::uint16_t>(kSegmentUnavailable | (10 + tag));
  entry.segments[1] = kMinutesPerDay;
  return entry;
}

ScheduleEntry Dated(int type, std::string_view name, int tag, int year, int month, int first,
                    int count) {
  ScheduleEntry entry = Entry(type, name, tag);
  // Months are taken as 1-12 and years in full, then stored as 0-11 and years since 1900, as
  // CalCovers expects.
  entry.schedDays[0] = static_cast<std::uint8_t>(month - 1);
  entry.schedDays[1] = static_cast<std::uint8_t>(first);
  entry.schedDays[2] = static_cast<std::uint8_t>(year - 1900);
  entry.schedDays[3] = static_cast<std::uint8_t>(count);
  return entry;
}

ScheduleEntry Pattern(std::string_view name, int tag, std::uint8_t weekday_bits) {
  ScheduleEntry entry = Entry(kSchedPattern, name, tag);
  // All six bytes are made equal, as the window builds patterns, so the row test and the byte-0
  // test agree.
  std::memset(entry.schedDays, weekday_bits, sizeof entry.schedDays);
  return entry;
}

int TagOf(const std::uint8_t* segments) {
  // -1 marks a null result, which no entry's tag can equal.
  if (segments == nullptr) return -1;
  std::uint16_t words[kSegmentWords];
  CalCopySegments(segments, words);
  return (words[0] & kSegmentEndMask) - 10;
}

DateParts Date(int year, int month, int day) {
  // Hour, minute and second are left at zero.
  DateParts parts{};
  parts.year = static_cast<std::int16_t>(year - 1900);
  parts.mon = static_cast<std::int16_t>(month - 1);
  parts.mday = static_cast<std::int16_t>(day);
  return parts;
}

// A list table holding one calendar's entries the way plan loading builds
// it: each entry inserted before the one inserted just before it.
class ScheduleListTable {
 public:
  explicit ScheduleListTable(const CalendarRecord& cal) {
    // The table is left locked for its whole life because CalScheduleForDate requires a locked
    // table.
    table_ = static_cast<int>(ListTable(kListCreate, 0, 1, 16, sizeof(ScheduleEntry)));
    EXPECT_GT(table_, 0);
    ListTable(kListLock, table_, 0);
    for (int i = 0; i < CalScheduleCount(cal); ++i) {
      // Inserting each entry before the one inserted just before reverses record order. Since the
      // record keeps the groups in reverse precedence, the list ends up in precedence order.
      ListTable(kListInsert, table_, 1, &cal.schedules[i]);
    }
  }
  ~ScheduleListTable() {
    ListTable(kListUnlock, table_, 0);
    ListTable(kListDestroy, table_, 0);
  }
  int table() const { return table_; }

 private:
  int table_ = 0;
};

// Tags double as the entries' order of addition.
class ScheduleSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    CalMakeOpen(&cal_);
    // The Default gets tag 0 here, and each added entry's tag equals its order of addition.
    cal_.schedules[0].segments[0] = kSegmentUnavailable | 10;  // tag 0
    cal_.schedules[0].segments[1] = kMinutesPerDay;
    Add(Pattern("Mondays", 1, 0x02));
    Add(Dated(kSchedEveryMonth, "Days5to7", 2, 1993, 3, 5, 3));
    Add(Dated(kSchedDoNotRepeat, "Christmas93", 3, 1993, 12, 24, 3));
    Add(Dated(kSchedEveryYear, "March10to12", 4, 1993, 3, 10, 3));
    Add(Dated(kSchedEveryMonth, "MonthEnd", 5, 1993, 1, 29, 3));
    // 0x41 sets bits 0 and 6, Sunday and Saturday. Mondays' 0x02 sets bit 1.
    Add(Pattern("Weekend", 6, 0x41));
    Add(Dated(kSchedEveryMonth, "Day6", 7, 1993, 12, 6, 1));
    Add(Dated(kSchedEveryYear, "Leap", 8, 1996, 2, 29, 1));
    Add(Dated(kSchedDoNotRepeat, "Feb29in2000", 9, 2000, 2, 29, 1));
  }

  void Add(const ScheduleEntry& entry) { ASSERT_GE(CalAddSchedule(&cal_, entry), 1); }

  std::vector<std::string> Listed(const DateParts& date) {
    ScheduleList list;
    // The -1 fill makes any slot the call did not write show up.
    list.fill(-1);
    const int n = CalFindSchedules(&cal_, date, &list);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.emplace_back(TextOf(cal_.schedules[list[i]].schedName));
    // The last listed slot must be the Default's 0.
    EXPECT_EQ(list[n - 1], 0) << "the list ends with the Default";
    return names;
  }

  CalendarRecord cal_;
};

TEST_F(ScheduleSelection, TheMostSpecificCoveringScheduleGoverns) {
  struct Case {
    int year, month, day;
    std::vector<std::string> covering;  // precedence order, Default last
  };
  const std::vector<Case> cases = {
      {1985, 1, 1, {"Default"}},
      {1993, 12, 8, {"Default"}},                                      // a Wednesday
      {1993, 3, 13, {"Weekend", "Default"}},
      {1995, 3, 10, {"March10to12", "Default"}},                       // any year
      {1993, 3, 12, {"March10to12", "Default"}},
      {1995, 4, 10, {"Mondays", "Default"}},                           // not April
      {1993, 12, 5, {"Days5to7", "Weekend", "Default"}},               // Every Month over Pattern
      {1993, 12, 6, {"Day6", "Days5to7", "Mondays", "Default"}},       // added later governs
      {1993, 12, 7, {"Days5to7", "Default"}},
      {1993, 12, 24, {"Christmas93", "Default"}},
      {1993, 12, 26, {"Christmas93", "Weekend", "Default"}},
      {1993, 12, 27, {"Mondays", "Default"}},
      {1994, 12, 24, {"Weekend", "Default"}},                          // another year
      {1994, 12, 25, {"Weekend", "Default"}},
      {1993, 1, 31, {"MonthEnd", "Weekend", "Default"}},
      {1993, 2, 28, {"Weekend", "Default"}},                           // February has no 29th
      {1993, 4, 29, {"MonthEnd", "Default"}},
      {1993, 4, 30, {"MonthEnd", "Default"}},
      {1996, 2, 29, {"Leap", "MonthEnd", "Default"}},
      {2000, 2, 29, {"Feb29in2000", "Leap", "MonthEnd", "Default"}},
      {2000, 3, 1, {"Default"}},                                       // no spill into March
      {2034, 12, 31, {"MonthEnd", "Weekend", "Default"}},
  };
  ScheduleListTable lists(cal_);
  for (const Case& c : cases) {
    const DateParts date = Date(c.year, c.month, c.day);
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    EXPECT_EQ(Listed(date), c.covering);

    const int governing = CalFindSchedules(&cal_, date, nullptr);
    // Without a list the result is the governing entry, the same as the first one listed.
    EXPECT_EQ(TextOf(cal_.schedules[governing].schedName), c.covering.front());

    // Event timing agrees, from parts and from a time value within the day.
    const int tag = TagOf(CalScheduleForDate(0, &date, lists.table(), 1));
    // Event timing's choice is compared by tag, since it returns an address, not an entry number.
    EXPECT_EQ(tag, (cal_.schedules[governing].segments[0] & kSegmentEndMask) - 10);
    DateParts afternoon = date;
    afternoon.hour = 14;
    afternoon.min = 30;
    TimeValue value = 0;
    ASSERT_EQ(TimeFromParts(&afternoon, &value), 1);
    // A time value at 14:30 must select the same entry as the bare date.
    EXPECT_EQ(TagOf(CalScheduleForDate(value, nullptr, lists.table(), 1)), tag);
  }
}

TEST_F(ScheduleSelection, OnlyTheDefaultWhenNothingElseIsThere) {
  CalendarRecord open;
  CalMakeOpen(&open);
  for (DateParts date : {Date(1985, 1, 1), Date(2000, 2, 29), Date(2034, 12, 31)}) {
    // 0 without a list, and 1 with a list whose only element is 0.
    EXPECT_EQ(CalFindSchedules(&open, date, nullptr), 0);
    ScheduleList list;
    EXPECT_EQ(CalFindSchedules(&open, date, &list), 1);
    EXPECT_EQ(list[0], 0);
  }
}

TEST_F(ScheduleSelection, DatesAreNormalisedBeforeTheTest) {
  // 32 January is 1 February; the time of day does not move the date.
  DateParts date = Date(1993, 1, 32);
  date.hour = 30;
  // Mondays is listed only for 1 February, so the hour of 30 did not carry the date into the 2nd.
  EXPECT_EQ(Listed(date), (std::vector<std::string>{"Mondays", "Default"}));
}

TEST_F(ScheduleSelection, PatternsAreFoundByTheirSixBytes) {
  // Same bytes as Mondays but added later, so it is listed first.
  Add(Pattern("MoreMondays", 10, 0x02));
  ScheduleEntry mondays = Pattern("", 0, 0x02);
  ScheduleList list;
  // Three counts MoreMondays, Mondays and the closing 0.
  ASSERT_EQ(CalFindPatterns(&cal_, mondays, &list), 3);
  EXPECT_EQ(TextOf(cal_.schedules[list[0]].schedName), "MoreMondays");
  EXPECT_EQ(TextOf(cal_.schedules[list[1]].schedName), "Mondays");
  EXPECT_EQ(list[2], 0);
  EXPECT_EQ(CalFindPatterns(&cal_, mondays, nullptr), list[0]);

  EXPECT_EQ(CalFindPatterns(&cal_, Pattern("", 0, 0x41), nullptr),
            CalFindScheduleByName(&cal_, "Weekend"));
  // No Pattern has only bit 2 set: 0 without a list, and a list holding just the 0.
  EXPECT_EQ(CalFindPatterns(&cal_, Pattern("", 0, 0x04), nullptr), 0);
  EXPECT_EQ(CalFindPatterns(&cal_, Pattern("", 0, 0x04), &list), 1);
  EXPECT_EQ(list[0], 0);
}

TEST_F(ScheduleSelection, WindowTestsTheWeekRowEventTimingByteZero) {
  // A pattern holding only the first week row (never made by the window):
  // the window's test covers days of that row only, event timing every day
  // of the weekdays set in byte 0.
  CalendarRecord cal;
  CalMakeOpen(&cal);
  ScheduleEntry first_row = Entry(kSchedPattern, "FirstRow", 1);
  // Byte 0 allows every weekday while bytes 1-5 stay zero, so only dates in week row 0 pass the
  // window's test.
  first_row.schedDays[0] = 0x7F;
  CalAddSchedule(&cal, first_row);
  ScheduleListTable lists(cal);
  // December 1993 starts on a Wednesday: 1-4 are in row 0, 5 is not.
  EXPECT_EQ(CalFindSchedules(&cal, Date(1993, 12, 4), nullptr), 1);
  // The 5th lies in row 1, whose byte is zero, so only the Default covers it.
  EXPECT_EQ(CalFindSchedules(&cal, Date(1993, 12, 5), nullptr), 0);
  DateParts fifth = Date(1993, 12, 5);
  // Event timing tests byte 0 whatever the row, so the same entry governs.
  EXPECT_EQ(TagOf(CalScheduleForDate(0, &fifth, lists.table(), 1)), 1);
}

TEST(ScheduleForDate, AnEmptyListGivesNoSchedule) {
  const int table = static_cast<int>(ListTable(kListCreate, 0, 2, 4, sizeof(ScheduleEntry)));
  ASSERT_GT(table, 0);
  ListTable(kListLock, table, 0);
  DateParts date = Date(1994, 6, 1);
  EXPECT_EQ(CalScheduleForDate(0, &date, table, 2), nullptr);
  // Value 0 with no parts returns nullptr before the list is walked.
  EXPECT_EQ(CalScheduleForDate(0, nullptr, table, 2), nullptr);
  ListTable(kListUnlock, table, 0);
  ListTable(kListDestroy, table, 0);
}

// ---------------------------------------------------------------------------
// Randomized cross-check against a reference written from the rule alone:
// the schedules are kept in order of addition (not record order), dates
// come from <chrono>, and the most specific type wins with ties going to
// the one added last.

struct RefSchedule {
  int type;
  // Unused by patterns and left zero for them.
  int year, mon, first, count;  // dated types (year since 1900, mon 0-11)
  std::uint8_t weekdays;        // patterns
  // The reference keeps only the tag, not the entry number, because record order is not modelled
  // here.
  int entry_tag;
};

// The same order as the walk in CalFindSchedules, with the Default lowest.
int Rank(int type) {
  switch (type) {
    case kSchedDoNotRepeat: return 4;
    case kSchedEveryYear: return 3;
    case kSchedEveryMonth: return 2;
    case kSchedPattern: return 1;
    default: return 0;
  }
}

bool RefCovers(const RefSchedule& s, const chr::year_month_day& ymd, unsigned weekday) {
  const int year = static_cast<int>(ymd.year()) - 1900;
  const int mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
  const int day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  // Written as first <= day <= first + count - 1, which is equivalent to CalCovers' half-open run.
  const bool in_run = day >= s.first && day <= s.first + s.count - 1;
  switch (s.type) {
    case kSchedDoNotRepeat: return s.year == year && s.mon == mon && in_run;
    case kSchedEveryYear: return s.mon == mon && in_run;
    case kSchedEveryMonth: return in_run;
    // Patterns here test a single weekday byte, matching the six equal bytes made below.
    case kSchedPattern: return (s.weekdays >> weekday) & 1;
    default: return true;
  }
}

// Tags of the covering schedules, most specific first, the Default (tag 0)
// last.
std::vector<int> RefCovering(const std::vector<RefSchedule>& added, const chr::year_month_day& ymd,
                             unsigned weekday) {
  std::vector<int> tags;
  for (int rank = 4; rank >= 1; --rank) {
    // Walking `added` backwards puts later additions first within each rank.
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
      if (Rank(it->type) == rank && RefCovers(*it, ymd, weekday)) tags.push_back(it->entry_tag);
    }
  }
  // The Default covers every date, so its tag 0 always closes the list.
  tags.push_back(0);
  return tags;
}

int DaysIn(int year1900, int mon) {
  // year_month_day_last gives the month's length, leap years included.
  const chr::year_month_day_last last{chr::year{1900 + year1900} / chr::month(mon + 1) /
                                      chr::last};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

TEST(ScheduleSelectionCrossCheck, EveryDateOf1985To2034AgreesWithTheReference) {
  // A fixed seed makes every run draw the same calendars.
  std::mt19937 rng(1993);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const chr::sys_days first_day = chr::year{1985} / 1 / 1;
  const chr::sys_days last_day = chr::year{2034} / 12 / 31;

  for (int round = 0; round < 12; ++round) {
    CalendarRecord cal;
    CalMakeOpen(&cal);
    cal.schedules[0].segments[0] = kSegmentUnavailable | 10;
    cal.schedules[0].segments[1] = kMinutesPerDay;
    std::vector<RefSchedule> added;
    // Round 0 fills the calendar to its limit: 63 added entries plus the Default.
    const int extra = round == 0 ? kMaxSchedules - 1 : uniform(1, kMaxSchedules - 1);
    for (int tag = 1; tag <= extra; ++tag) {
      RefSchedule s{};
      const int kind = uniform(0, 9);
      // Out of ten draws, 2 give Pattern, 3 Every Month, 2 Every Year and 3 Do Not Repeat.
      s.type = kind < 2 ? kSchedPattern
               : kind < 5 ? kSchedEveryMonth
               : kind < 7 ? kSchedEveryYear
                          : kSchedDoNotRepeat;
      s.entry_tag = tag;
      ScheduleEntry entry = Entry(s.type, "S" + std::to_string(tag), tag);
      if (s.type == kSchedPattern) {
        // At least one weekday bit is always set.
        s.weekdays = static_cast<std::uint8_t>(uniform(1, 0x7F));
        std::memset(entry.schedDays, s.weekdays, sizeof entry.schedDays);
      } else {
        // Years 85 to 134 stand for 1985 to 2034, the range walked below.
        s.year = uniform(85, 134);
        s.mon = uniform(0, 11);
        const int days = DaysIn(s.year, s.mon);
        // Half of the runs end on the last day of their month.
        s.first = uniform(0, 1) ? uniform(days - 3, days) : uniform(1, days);
        // A run never passes the end of its own month. Every Month and Every Year runs still meet
        // shorter months, for example a run from the 29th in February of a common year.
        s.count = uniform(0, 1) ? days - s.first + 1 : uniform(1, days - s.first + 1);
        entry.schedDays[0] = static_cast<std::uint8_t>(s.mon);
        entry.schedDays[1] = static_cast<std::uint8_t>(s.first);
        entry.schedDays[2] = static_cast<std::uint8_t>(s.year);
        entry.schedDays[3] = static_cast<std::uint8_t>(s.count);
      }
      ASSERT_GE(CalAddSchedule(&cal, entry), 1);
      added.push_back(s);
    }
    ScheduleListTable lists(cal);

    // Every day in the range is checked, 18262 days in each round.
    for (chr::sys_days d = first_day; d <= last_day; d += chr::days{1}) {
      const chr::year_month_day ymd{d};
      const unsigned weekday = chr::weekday{d}.c_encoding();
      const std::vector<int> expected = RefCovering(added, ymd, weekday);
      const DateParts date = Date(static_cast<int>(ymd.year()),
                                  static_cast<int>(static_cast<unsigned>(ymd.month())),
                                  static_cast<int>(static_cast<unsigned>(ymd.day())));

      ScheduleList list;
      const int n = CalFindSchedules(&cal, date, &list);
      std::vector<int> got;
      for (int i = 0; i < n; ++i) {
        got.push_back((cal.schedules[list[i]].segments[0] & kSegmentEndMask) - 10);
      }
      // ASSERT stops at the first disagreement, and the message names the round and the day.
      ASSERT_EQ(got, expected) << "round " << round << " day " << d.time_since_epoch().count();
      const int governing = CalFindSchedules(&cal, date, nullptr);
      ASSERT_EQ(governing, list[0]);
      ASSERT_EQ(TagOf(CalScheduleForDate(0, &date, lists.table(), 1)), expected.front());
      const TimeValue noon =
          static_cast<TimeValue>(d.time_since_epoch().count()) * 86400 + 12 * 3600;
      ASSERT_EQ(TagOf(CalScheduleForDate(noon, nullptr, lists.table(), 1)), expected.front());
    }
  }
}

}  // namespace
}  // namespace tavlin
