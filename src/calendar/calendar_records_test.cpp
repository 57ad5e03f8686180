/*
 * Google Test cases for the calendar record routines: adding, deleting, storing and finding
 * entries, the type names, the day-profile conversions and the month-grid selections. Small
 * helpers build entries, open calendars, minute maps and month grids. Each refusing case copies
 * the record or word buffer first and compares it afterwards, byte by byte, to show that nothing
 * changed.
 */
#include "calendar/calendar_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace tavlin {
namespace {

// The entry is zeroed first so that memcmp comparisons of whole records are not disturbed by
// padding or unset fields, and its profile is the single word 1440 with the unavailable bit clear,
// meaning available all day.
ScheduleEntry MakeEntry(int type, std::string_view name) {
  ScheduleEntry entry;
  std::memset(&entry, 0, sizeof entry);
  entry.schedType = static_cast<std::uint16_t>(type);
  SetText(entry.schedName, name);
  entry.segments[0] = kMinutesPerDay;
  return entry;
}

// The tests expect this calendar to hold only the Default, named "Default", giving a length of 260
// + 48 = 308.
CalendarRecord OpenCalendar() {
  CalendarRecord cal;
  CalMakeOpen(&cal);
  return cal;
}

// Lists the names in record order, which shows the group order and the order within each group.
std::vector<std::string> Names(const CalendarRecord& cal) {
  std::vector<std::string> names;
  for (int i = 0; i < CalScheduleCount(cal); ++i) {
    names.emplace_back(TextOf(cal.schedules[i].schedName));
  }
  return names;
}

MinuteMap AllUnavailable() {
  MinuteMap map;
  map.fill(0xFF);
  return map;
}

// Clears minutes `from` to `to` - 1, the same half-open runs that the segment words describe.
void SetAvailable(MinuteMap* map, int from, int to) {
  for (int m = from; m < to; ++m) (*map)[m / 8] &= static_cast<std::uint8_t>(~(1u << (m % 8)));
}

bool Unavailable(const MinuteMap& map, int m) { return (map[m / 8] >> (m % 8)) & 1; }

TEST(CalendarRecords, LengthFollowsTheSchedules) {
  CalendarRecord cal = OpenCalendar();
  EXPECT_EQ(CalRecordLength(cal), 308);
  ASSERT_EQ(CalAddSchedule(&cal, MakeEntry(kSchedPattern, "P")), 1);
  ASSERT_EQ(CalAddSchedule(&cal, MakeEntry(kSchedEveryMonth, "M")), 2);
  ASSERT_EQ(CalAddSchedule(&cal, MakeEntry(kSchedDoNotRepeat, "D")), 3);
  // 452 = 260 + 48 × 4: the Default plus three added entries.
  EXPECT_EQ(CalRecordLength(cal), 452);
}

TEST(CalendarRecords, AddKeepsGroupsInTypeOrderAndEachInOrderOfAddition) {
  CalendarRecord cal = OpenCalendar();
  struct Step {
    int type;
    const char* name;
    int expected_position;
  };
  // Traced through the counts: D1 goes to end[4] = 5, then Y1 to end[3] = 5, pushing D1 to 6; Y2
  // lands at 7 with counts 1, 3, 2, 1, 1, and D2 at 9.
  const Step steps[] = {
      {kSchedPattern, "P1", 1},      {kSchedEveryMonth, "M1", 2}, {kSchedEveryMonth, "M2", 3},
      {kSchedPattern, "P2", 2},  // before both Every Month entries, which move up
      {kSchedDoNotRepeat, "D1", 5},  {kSchedEveryYear, "Y1", 5},  {kSchedPattern, "P3", 3},
      {kSchedEveryYear, "Y2", 7},    {kSchedDoNotRepeat, "D2", 9},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(CalAddSchedule(&cal, MakeEntry(step.type, step.name)), step.expected_position)
        << step.name;
  }
  EXPECT_EQ(Names(cal), (std::vector<std::string>{"Default", "P1", "P2", "P3", "M1", "M2", "Y1",
                                                  "Y2", "D1", "D2"}));
  EXPECT_EQ(cal.countDefault, 1);
  EXPECT_EQ(cal.countPattern, 3);
  EXPECT_EQ(cal.countEveryMonth, 2);
  EXPECT_EQ(cal.countEveryYear, 2);
  EXPECT_EQ(cal.countDoNotRepeat, 2);
}

TEST(CalendarRecords, AddRefusesA65thScheduleAndUnknownTypes) {
  CalendarRecord cal = OpenCalendar();
  // 63 additions on top of the Default reach the 64-entry limit.
  for (int i = 1; i < kMaxSchedules; ++i) {
    ASSERT_GE(CalAddSchedule(&cal, MakeEntry(kSchedEveryMonth, "M" + std::to_string(i))), 0);
  }
  ASSERT_EQ(CalScheduleCount(cal), 64);
  EXPECT_EQ(CalRecordLength(cal), 260 + 48 * 64);

  CalendarRecord before = cal;
  EXPECT_EQ(CalAddSchedule(&cal, MakeEntry(kSchedPattern, "one too many")), -1);
  EXPECT_EQ(std::memcmp(&before, &cal, sizeof cal), 0);

  CalendarRecord small = OpenCalendar();
  CalendarRecord small_before = small;
  // Neither 0 nor 550 is in kGroupTypes, so CalTypeGroup returns -1.
  EXPECT_EQ(CalAddSchedule(&small, MakeEntry(0, "x")), -1);
  EXPECT_EQ(CalAddSchedule(&small, MakeEntry(550, "x")), -1);
  EXPECT_EQ(std::memcmp(&small_before, &small, sizeof small), 0);
}

TEST(CalendarRecords, DeleteMovesLaterEntriesDownAndLowersTheCount) {
  CalendarRecord cal = OpenCalendar();
  CalAddSchedule(&cal, MakeEntry(kSchedPattern, "P"));
  CalAddSchedule(&cal, MakeEntry(kSchedEveryMonth, "M1"));
  CalAddSchedule(&cal, MakeEntry(kSchedEveryMonth, "M2"));
  CalAddSchedule(&cal, MakeEntry(kSchedEveryYear, "Y"));

  // Entry 2 is M1; M2 and Y move down to 2 and 3.
  EXPECT_EQ(CalDeleteSchedule(&cal, 2), 1);
  EXPECT_EQ(Names(cal), (std::vector<std::string>{"Default", "P", "M2", "Y"}));
  EXPECT_EQ(cal.countEveryMonth, 1);
  EXPECT_EQ(CalRecordLength(cal), 260 + 48 * 4);
  EXPECT_EQ(cal.schedules[4].schedType, 0) << "the vacated slot is cleared";

  EXPECT_EQ(CalDeleteSchedule(&cal, 3), 1);  // the last entry
  EXPECT_EQ(cal.countEveryYear, 0);
  EXPECT_EQ(Names(cal), (std::vector<std::string>{"Default", "P", "M2"}));

  // The Default and entries that do not exist are refused, nothing changed.
  CalendarRecord before = cal;
  EXPECT_EQ(CalDeleteSchedule(&cal, 0), -1);
  // After the two deletions only 0-2 exist, so 3 is past the last entry and no group holds it.
  EXPECT_EQ(CalDeleteSchedule(&cal, 3), -1);
  EXPECT_EQ(CalDeleteSchedule(&cal, -1), -1);
  EXPECT_EQ(CalDeleteSchedule(&cal, 64), -1);
  EXPECT_EQ(std::memcmp(&before, &cal, sizeof cal), 0);
}

TEST(CalendarRecords, StoreReplacesOneEntryOfTheSameType) {
  CalendarRecord cal = OpenCalendar();
  CalAddSchedule(&cal, MakeEntry(kSchedPattern, "P"));
  ScheduleEntry changed = MakeEntry(kSchedPattern, "P");
  changed.segments[0] = kSegmentUnavailable | kMinutesPerDay;
  EXPECT_EQ(CalStoreSchedule(&cal, changed, 1), 1);
  EXPECT_EQ(cal.schedules[1].segments[0], kSegmentUnavailable | kMinutesPerDay);

  CalendarRecord before = cal;
  EXPECT_EQ(CalStoreSchedule(&cal, MakeEntry(kSchedEveryYear, "Y"), 1), -1);
  // Only entries 0 and 1 exist, so slot 2 belongs to no group even though it lies inside the
  // array.
  EXPECT_EQ(CalStoreSchedule(&cal, changed, 2), -1);
  EXPECT_EQ(CalStoreSchedule(&cal, changed, -1), -1);
  EXPECT_EQ(std::memcmp(&before, &cal, sizeof cal), 0);
}

TEST(CalendarRecords, FindByNameIgnoresCase) {
  CalendarRecord cal = OpenCalendar();
  CalAddSchedule(&cal, MakeEntry(kSchedEveryMonth, "Payday"));
  CalAddSchedule(&cal, MakeEntry(kSchedPattern, "Weekend"));
  EXPECT_EQ(CalFindScheduleByName(&cal, "DEFAULT"), 0);
  EXPECT_EQ(CalFindScheduleByName(&cal, "weekEND"), 1);
  // Weekend, a Pattern, was placed before the Every Month group, so Payday moved from 1 to 2.
  EXPECT_EQ(CalFindScheduleByName(&cal, MakeEntry(kSchedPattern, "payday")), 2);
  EXPECT_EQ(CalFindScheduleByName(&cal, "Payday "), -1);
  EXPECT_EQ(CalFindScheduleByName(&cal, "Pay"), -1);
}

TEST(CalendarRecords, TypeCodesAndNames) {
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {
      {"Default", 500},       {"pattern", 510}, {"EVERY MONTH", 520}, {"Every Year", 530},
      {"do not repeat", 540}, {"", 0},          {"Every  Month", 0},  {"Patterns", 0},
      {"Every Year ", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CalTypeCode(c.name), c.code) << '"' << c.name << '"';
  // Round trip: each code's name maps back to the same code.
  for (int code : {500, 510, 520, 530, 540}) EXPECT_EQ(CalTypeCode(CalTypeName(code)), code);
  EXPECT_EQ(CalTypeName(540), "Do Not Repeat");
  EXPECT_EQ(CalTypeName(505), "");
}

TEST(DayProfile, KnownProfilesGiveTheirSegmentWords) {
  MinuteMap open{};
  std::uint16_t words[kSegmentWords] = {};
  ASSERT_EQ(CalBitmapToSegments(open, words, kSegmentWords), 1);
  // An all-zero map is available all day: one word, 0x05A0 = 1440 with the state bit clear.
  EXPECT_EQ(words[0], 0x05A0);

  MinuteMap office = AllUnavailable();
  SetAvailable(&office, 480, 720);
  SetAvailable(&office, 780, 1020);
  ASSERT_EQ(CalBitmapToSegments(office, words, kSegmentWords), 5);
  const std::uint16_t expected[] = {0x81E0, 0x02D0, 0x830C, 0x03FC, 0x85A0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(words[i], expected[i]) << i;

  CalendarRecord untitled;
  CalMakeUntitled(&untitled);
  MinuteMap expanded;
  // The test expects the untitled calendar's Default profile to expand to exactly the office day
  // built above.
  CalSegmentsToBitmap(untitled.schedules[0], &expanded);
  EXPECT_EQ(expanded, office);
}

// A map of `stretches` available hours starting at 01:00, every other hour.
MinuteMap Stretches(int stretches, int last_end = 0) {
  // Stretch i is available from 60 + 120i to 120 + 120i, so n stretches make 2n changes; a nonzero
  // `last_end` adds the single available minute `last_end` - 1.
  MinuteMap map = AllUnavailable();
  for (int i = 0; i < stretches; ++i) SetAvailable(&map, 60 + 120 * i, 120 + 120 * i);
  if (last_end) SetAvailable(&map, last_end - 1, last_end);
  return map;
}

TEST(DayProfile, ElevenChangesFitTwelveDoNot) {
  // One spare word past kSegmentWords shows whether a call writes beyond its capacity.
  std::uint16_t words[kSegmentWords + 1];
  // Five available stretches and one more run to the end: 5 × 2 changes,
  // then one more when the sixth stretch runs to midnight = 11 changes.
  MinuteMap eleven = Stretches(5);
  SetAvailable(&eleven, 1380, 1440);
  EXPECT_EQ(CalBitmapToSegments(eleven, words, kSegmentWords), 12);
  // Minute 1380 starts the sixth available run, which is still open at 1440, so the closing word
  // is available to 1440.
  EXPECT_EQ(words[11], 0x05A0);

  // Six stretches inside the day: twelve changes.
  for (std::uint16_t& w : words) w = 0xABCD;
  // Stretches(6) has twelve changes; the twelfth, at 720, arrives when k = 11 and is refused.
  EXPECT_EQ(CalBitmapToSegments(Stretches(6), words, kSegmentWords), -1);
  for (std::uint16_t w : words) EXPECT_EQ(w, 0xABCD) << "a refused profile writes nothing";

  // The twelfth change in the very last minute of the day must not write a
  // thirteenth word.
  MinuteMap late = Stretches(5);
  SetAvailable(&late, 1439, 1440);
  // Only one change is added, at 1439, giving eleven changes and twelve words.
  EXPECT_EQ(CalBitmapToSegments(late, words, kSegmentWords), 12);
  MinuteMap latest = Stretches(5);
  SetAvailable(&latest, 1438, 1439);  // changes at 1438 and 1439: twelve
  EXPECT_EQ(CalBitmapToSegments(latest, words, kSegmentWords), -1);
  // The twelfth change would need word 12; the spare word stays at its fill value.
  EXPECT_EQ(words[kSegmentWords], 0xABCD);

  // Twelve separate available stretches, as a user could paint them.
  EXPECT_EQ(CalBitmapToSegments(Stretches(11), words, kSegmentWords), -1);
  EXPECT_EQ(CalBitmapToSegments(Stretches(1), words, 0), -1);
}

TEST(DayProfile, EntryFormKeepsTheOldProfileWhenRefused) {
  ScheduleEntry entry = MakeEntry(kSchedDefault, "D");
  entry.segments[0] = 0x05A0;
  // A refused profile leaves the entry's old segment words in place.
  EXPECT_EQ(CalBitmapToSegments(Stretches(6), &entry), -1);
  EXPECT_EQ(entry.segments[0], 0x05A0);
  EXPECT_EQ(CalBitmapToSegments(Stretches(2), &entry), 5);
  // Two stretches give four changes, and the day ends unavailable after minute 300, so the fifth
  // word is unavailable to 1440.
  EXPECT_EQ(entry.segments[4], kSegmentUnavailable | kMinutesPerDay);
}

TEST(DayProfile, RandomMapsRoundTripThroughSegments) {
  // A fixed seed makes every round reproducible.
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    // Up to eleven changes at arbitrary minutes (not only on a resolution).
    std::uniform_int_distribution<int> changes_dist(0, 11);
    std::uniform_int_distribution<int> minute_dist(1, kMinutesPerDay - 1);
    std::vector<int> changes;
    const int n = changes_dist(rng);
    // Drawing only distinct minutes in 1-1439 makes n exactly the number of state changes, so the
    // map needs n + 1 words.
    while (static_cast<int>(changes.size()) < n) {
      int m = minute_dist(rng);
      if (std::find(changes.begin(), changes.end(), m) == changes.end()) changes.push_back(m);
    }
    std::sort(changes.begin(), changes.end());
    MinuteMap map;
    bool state = rng() & 1;
    std::size_t next = 0;
    for (int m = 0; m < kMinutesPerDay; ++m) {
      if (next < changes.size() && changes[next] == m) {
        state = !state;
        ++next;
      }
      // Every bit is set or cleared here, so the uninitialised map is fully defined before it is
      // used.
      if (state) map[m / 8] |= static_cast<std::uint8_t>(1u << (m % 8));
      else map[m / 8] &= static_cast<std::uint8_t>(~(1u << (m % 8)));
    }
    std::uint16_t words[kSegmentWords];
    for (std::uint16_t& w : words) w = 0;
    ASSERT_EQ(CalBitmapToSegments(map, words, kSegmentWords), n + 1);
    MinuteMap back;
    CalSegmentsToBitmap(words, &back);
    ASSERT_EQ(back, map) << "round " << round;
  }
}

TEST(DayProfile, ExpansionStopsWhereTheWordsSay) {
  MinuteMap map;
  // Words after the one ending at 1440 hold an older profile and are ignored.
  const std::uint16_t stale[kSegmentWords] = {600, kSegmentUnavailable | 1440, 1300, 1440};
  // The walk stops at the second word; were it to go on, the final word would make 1300-1439
  // available, so minute 1350 shows that the later words were skipped.
  CalSegmentsToBitmap(stale, &map);
  EXPECT_FALSE(Unavailable(map, 599));
  EXPECT_TRUE(Unavailable(map, 600));
  EXPECT_TRUE(Unavailable(map, 1350));

  // A word ending past 1440 stops the walk: the rest of the day stays
  // unavailable.
  const std::uint16_t broken[kSegmentWords] = {kSegmentUnavailable | 60, 0x0FFF, 1440};
  // 0x0FFF masked to its end bits exceeds 1440, so the walk stops there and the available run from
  // the third word is never applied.
  CalSegmentsToBitmap(broken, &map);
  EXPECT_TRUE(Unavailable(map, 0));
  EXPECT_TRUE(Unavailable(map, 60));
  EXPECT_TRUE(Unavailable(map, 1439));

  // Twelve words that never reach 1440: the minutes after the twelfth stay
  // unavailable.
  std::uint16_t short_day[kSegmentWords];
  // Words 10, 20, …, 120 are all available runs, clearing minutes 0-119 only.
  for (int i = 0; i < kSegmentWords; ++i) short_day[i] = static_cast<std::uint16_t>(10 * (i + 1));
  CalSegmentsToBitmap(short_day, &map);
  EXPECT_FALSE(Unavailable(map, 119));
  EXPECT_TRUE(Unavailable(map, 120));
}

// The grid of a month whose day 1 falls on weekday `first_weekday`.
MonthGrid Month(int first_weekday, int days) {
  // Day d goes in cell first_weekday + d - 1 of the 42, read row by row; with weekday 3, day 1
  // falls in row 0, column 3.
  MonthGrid grid;
  for (int d = 1; d <= days; ++d) {
    int cell = first_weekday + d - 1;
    grid.cells[cell / 7][cell % 7].day = static_cast<std::uint8_t>(d);
  }
  return grid;
}

void SelectDays(MonthGrid* grid, int from, int to) {
  for (auto& row : grid->cells) {
    for (MonthCell& cell : row) {
      // Selects `from` to `to` inclusive; cells with day 0 are never selected.
      if (cell.day >= from && cell.day <= to) cell.selected = true;
    }
  }
}

TEST(Selection, RunOfDaysGivesMonthFirstYearAndCount) {
  // December 1993: day 1 a Wednesday.
  MonthGrid grid = Month(3, 31);
  SelectDays(&grid, 6, 7);
  std::uint8_t days[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(CalSelectionToDates(grid, 11, 93, days), 1);
  EXPECT_EQ(std::vector<int>(days, days + 6), (std::vector<int>{11, 6, 93, 2, 0, 0}));

  // A run that wraps over three week rows.
  MonthGrid wide = Month(3, 31);
  // Days 3-4 end row 0, 5-11 fill row 1 and 12 starts row 2: 2 + 7 + 1 = 10 cells.
  SelectDays(&wide, 3, 12);
  CalSelectionToDates(wide, 11, 93, days);
  EXPECT_EQ(days[1], 3);
  EXPECT_EQ(days[3], 10);

  // The run 24-31 reaches the end of the month and the grid.
  MonthGrid end = Month(3, 31);
  // Day 24 sits in row 3, column 5, and day 31 in row 4, column 5, giving eight cells in two rows.
  SelectDays(&end, 24, 31);
  CalSelectionToDates(end, 11, 93, days);
  EXPECT_EQ(days[1], 24);
  EXPECT_EQ(days[3], 8);
}

TEST(Selection, WholeColumnsMakePatterns) {
  MonthGrid grid = Month(3, 31);
  EXPECT_EQ(CalSelectionHasFullColumn(grid), 0);
  for (int r = 0; r < kGridRows; ++r) {
    // Every row is marked, including cells with day 0, as CalSelectionHasFullColumn requires.
    grid.cells[r][1].selected = true;  // Mondays
    grid.cells[r][5].selected = true;  // Fridays
  }
  EXPECT_EQ(CalSelectionHasFullColumn(grid), 1);
  std::uint8_t days[6];
  EXPECT_EQ(CalSelectionToPattern(grid, days), 1);
  for (std::uint8_t b : days) EXPECT_EQ(b, 0x22);

  // Five of six rows is not a whole column; a run is not a pattern.
  MonthGrid partial = Month(3, 31);
  for (int r = 0; r < kGridRows - 1; ++r) partial.cells[r][2].selected = true;
  EXPECT_EQ(CalSelectionHasFullColumn(partial), 0);
  CalSelectionToPattern(partial, days);
  // Column 2 gives bit 0x04 in rows 0-4, and row 5 is left at 0.
  EXPECT_EQ(days[0], 0x04);
  EXPECT_EQ(days[5], 0x00);
}

TEST(Selection, ScheduleAtAddressesEntriesInsideTheRecord) {
  CalendarRecord cal = OpenCalendar();
  // 260 + 48 × 3 = 404 bytes from the start of the record.
  EXPECT_EQ(reinterpret_cast<const char*>(CalScheduleAt(&cal, 3)) -
                reinterpret_cast<const char*>(&cal),
            260 + 48 * 3);
  EXPECT_EQ(CalScheduleAt(&cal, 64), nullptr);
  EXPECT_EQ(CalScheduleAt(&cal, -1), nullptr);
}

}  // namespace
}  // namespace tavlin
