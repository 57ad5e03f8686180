/*
 * Edits the schedule entries of a calendar record in place, keeping them grouped by type, and
 * converts day profiles and month-grid selections into the record's fields. Every entry edit first
 * derives the group bounds from the five counts with CalGroups, then shifts the whole entries
 * array and adjusts one count, so the counts are the only shared state and must match the array. A
 * day profile goes from a minute map to segment words in CalBitmapToSegments and back in
 * CalSegmentsToBitmap, and the two are inverses for any map with at most eleven changes of state.
 */
#include "calendar/calendar_records.h"
#include "timefmt/text.h"

#include <cassert>
#include <cstring>

namespace tavlin {
namespace {

// Pairs a type name with its code; CalTypeCode and CalTypeName search kTypeNames linearly in both
// directions.
struct TypeName {
  std::string_view name;
  int code;
};
// In the order the names are looked up.
constexpr TypeName kTypeNames[] = {
    {"Do Not Repeat", kSchedDoNotRepeat}, {"Every Month", kSchedEveryMonth},
    {"Every Year", kSchedEveryYear},      {"Pattern", kSchedPattern},
    {"Default", kSchedDefault},
};

// Indexed by group number, in the order the groups lie in the record, so kGroupTypes[g] is the
// only type an entry of group g may have.
constexpr int kGroupTypes[5] = {kSchedDefault, kSchedPattern, kSchedEveryMonth,
                                kSchedEveryYear, kSchedDoNotRepeat};

// Maps a group number to its count field; any number other than 0-3 falls to the Do Not Repeat
// count, so callers pass only a checked group.
std::uint16_t* GroupCount(CalendarRecord* cal, int group) {
  switch (group) {
    case 0: return &cal->countDefault;
    case 1: return &cal->countPattern;
    case 2: return &cal->countEveryMonth;
    case 3: return &cal->countEveryYear;
    default: return &cal->countDoNotRepeat;
  }
}

// The sum of the five counts, unclamped.
int RawCount(const CalendarRecord& cal) {
  // CalAddSchedule uses this unclamped sum, so counts that already claim 64 or more entries are
  // refused rather than hidden by the clamp in CalGroups.
  return cal.countDefault + cal.countPattern + cal.countEveryMonth + cal.countEveryYear +
         cal.countDoNotRepeat;
}

// The group holding entry `i`, or -1.
int GroupOf(const CalendarRecord& cal, int i) {
  ScheduleGroups groups = CalGroups(cal);
  for (int g = 0; g < 5; ++g) {
    // Works on the clamped bounds, so a negative `i` or one at or past the last entry matches no
    // group.
    if (i >= groups.begin[g] && i < groups.end[g]) return g;
  }
  return -1;
}

bool MapBit(const MinuteMap& map, int minute) {
  return (map[static_cast<std::size_t>(minute / 8)] >> (minute % 8)) & 1;
}

}  // namespace

int CalTypeGroup(int code) {
  for (int g = 0; g < 5; ++g) {
    if (kGroupTypes[g] == code) return g;
  }
  return -1;
}

// With counts 1, 2, 2, 0, 0 the begins are 0, 1, 3, 5, 5 and the ends 1, 3, 5, 5, 5; an empty
// group has begin equal to end.
ScheduleGroups CalGroups(const CalendarRecord& cal) {
  const int counts[5] = {cal.countDefault, cal.countPattern, cal.countEveryMonth,
                         cal.countEveryYear, cal.countDoNotRepeat};
  ScheduleGroups groups{};
  int at = 0;
  for (int g = 0; g < 5; ++g) {
    groups.begin[g] = at;
    at += counts[g];
    // Clamping keeps every later begin and end within 64 as well, since `at` never grows back past
    // the limit.
    if (at > kMaxSchedules) at = kMaxSchedules;
    groups.end[g] = at;
  }
  return groups;
}

ScheduleEntry* CalScheduleAt(CalendarRecord* cal, int i) {
  if (cal == nullptr || i < 0 || i >= kMaxSchedules) return nullptr;
  return &cal->schedules[i];
}

const ScheduleEntry* CalScheduleAt(const CalendarRecord* cal, int i) {
  if (cal == nullptr || i < 0 || i >= kMaxSchedules) return nullptr;
  return &cal->schedules[i];
}

int CalAddSchedule(CalendarRecord* cal, const ScheduleEntry& entry) {
  if (cal == nullptr) return -1;
  const int group = CalTypeGroup(entry.schedType);
  const int n = RawCount(*cal);
  // With n below 64 the shift below writes at most up to slot n, which is still inside the record.
  if (group < 0 || n >= kMaxSchedules) return -1;
  // Adding a Pattern to Default, Pattern, Every Month, Every Month gives end[1] = 2, so the two
  // Every Month entries move from 2-3 to 3-4.
  const int p = CalGroups(*cal).end[group];
  std::memmove(&cal->schedules[p + 1], &cal->schedules[p],
               sizeof(ScheduleEntry) * static_cast<std::size_t>(n - p));
  std::memcpy(&cal->schedules[p], &entry, sizeof entry);
  ++*GroupCount(cal, group);
  return p;
}

int CalDeleteSchedule(CalendarRecord* cal, int i) {
  // `i < 1` refuses both entry 0, the Default, and negative numbers before any group lookup.
  if (cal == nullptr || i < 1) return -1;
  const int group = GroupOf(*cal, i);
  if (group < 0) return -1;
  const int n = CalScheduleCount(*cal);
  std::memmove(&cal->schedules[i], &cal->schedules[i + 1],
               sizeof(ScheduleEntry) * static_cast<std::size_t>(n - i - 1));
  // Clearing the old last slot leaves no stale copy of the moved entry past the new end.
  std::memset(&cal->schedules[n - 1], 0, sizeof(ScheduleEntry));
  --*GroupCount(cal, group);
  return 1;
}

int CalStoreSchedule(CalendarRecord* cal, const ScheduleEntry& entry, int i) {
  if (cal == nullptr) return -1;
  const int group = GroupOf(*cal, i);
  // Requiring the group's own type keeps invariant 1: an entry can be replaced but never moved to
  // another group this way.
  if (group < 0 || kGroupTypes[group] != entry.schedType) return -1;
  std::memcpy(&cal->schedules[i], &entry, sizeof entry);
  return i;
}

int CalFindScheduleByName(const CalendarRecord* cal, std::string_view name) {
  if (cal == nullptr) return -1;
  const int n = CalScheduleCount(*cal);
  for (int i = 0; i < n; ++i) {
    // Whole-string comparison, so a prefix or a trailing space does not match.
    if (EqualIgnoringCase(TextOf(cal->schedules[i].schedName), name)) return i;
  }
  return -1;
}

int CalFindScheduleByName(const CalendarRecord* cal, const ScheduleEntry& entry) {
  return CalFindScheduleByName(cal, TextOf(entry.schedName));
}

int CalTypeCode(std::string_view name) {
  for (const TypeName& type : kTypeNames) {
    if (EqualIgnoringCase(type.name, name)) return type.code;
  }
  return 0;
}

std::string_view CalTypeName(int code) {
  for (const TypeName& type : kTypeNames) {
    if (type.code == code) return type.name;
  }
  return {};
}

int CalBitmapToSegments(const MinuteMap& map, std::uint16_t* segments, int capacity) {
  if (segments == nullptr || capacity < 1) return -1;
  // Built aside and copied only on success, so that a refused profile
  // leaves the caller's words as they were. Every change of state needs one
  // word and the run ending at 1440 one more: a change met when only the
  // last word is left is refused, wherever in the day it falls.
  std::uint16_t words[kMinutesPerDay];
  int k = 0;
  bool state = MapBit(map, 0);
  for (int m = 1; m < kMinutesPerDay; ++m) {
    const bool bit = MapBit(map, m);
    if (bit == state) continue;
    // Checking k + 1 keeps the last word free for the closing run: with capacity 12, eleven
    // changes fill words 0-10, and a twelfth change at k = 11 is refused.
    if (k + 1 >= capacity) return -1;
    // The word closes the run that just ended, carrying that run's state; a change from
    // unavailable at minute 480 gives 0x8000 + 480 = 0x81E0.
    words[k++] = static_cast<std::uint16_t>((state ? kSegmentUnavailable : 0) + m);
    state = bit;
  }
  words[k++] = static_cast<std::uint16_t>((state ? kSegmentUnavailable : 0) + kMinutesPerDay);
  std::memcpy(segments, words, sizeof(std::uint16_t) * static_cast<std::size_t>(k));
  return k;
}

int CalBitmapToSegments(const MinuteMap& map, ScheduleEntry* entry) {
  if (entry == nullptr) return -1;
  std::uint16_t words[kSegmentWords];
  const int k = CalBitmapToSegments(map, words, kSegmentWords);
  // On -1 the loop does not run, so the entry keeps its old words.
  for (int i = 0; i < k; ++i) entry->segments[i] = words[i];
  return k;
}

int CalSegmentsToBitmap(const std::uint16_t* segments, MinuteMap* map) {
  assert(segments != nullptr && map != nullptr);
  map->fill(0xFF);
  int start = 0;
  for (int w = 0; w < kSegmentWords; ++w) {
    const int end = segments[w] & kSegmentEndMask;
    // A word whose end is not past the previous one clears nothing, since its inner loop is empty.
    if (end > kMinutesPerDay) break;
    if ((segments[w] & kSegmentUnavailable) == 0) {
      for (int m = start; m < end; ++m) {
        (*map)[static_cast<std::size_t>(m / 8)] &= static_cast<std::uint8_t>(~(1u << (m % 8)));
      }
    }
    if (end == kMinutesPerDay) break;
    start = end;
  }
  return 1;
}

int CalSegmentsToBitmap(const ScheduleEntry& entry, MinuteMap* map) {
  std::uint16_t words[kSegmentWords];
  // Copies the entry's words into a local array so the pointer form can walk all twelve.
  for (int i = 0; i < kSegmentWords; ++i) words[i] = entry.segments[i];
  return CalSegmentsToBitmap(words, map);
}

int CalSelectionToDates(const MonthGrid& grid, int mon, int year, std::uint8_t days[6]) {
  int count = 0;
  int first = 0;
  for (const auto& row : grid.cells) {
    for (const MonthCell& cell : row) {
      if (cell.selected) {
        if (count == 0) first = cell.day;
        ++count;
      } else if (count > 0) {
        break;
      }
    }
  }
  days[0] = static_cast<std::uint8_t>(mon);
  days[1] = static_cast<std::uint8_t>(first);
  days[2] = static_cast<std::uint8_t>(year);
  days[3] = static_cast<std::uint8_t>(count);
  days[4] = 0;
  days[5] = 0;
  return 1;
}

int CalSelectionToPattern(const MonthGrid& grid, std::uint8_t days[6]) {
  for (int r = 0; r < kGridRows; ++r) {
    std::uint8_t bits = 0;
    for (int k = 0; k < kGridColumns; ++k) {
      // Mondays (column 1) and Fridays (column 5) give bits 0x02 | 0x20 = 0x22 in every row.
      if (grid.cells[r][k].selected) bits = static_cast<std::uint8_t>(bits | (1u << k));
    }
    days[r] = bits;
  }
  return 1;
}

int CalSelectionHasFullColumn(const MonthGrid& grid) {
  for (int k = 0; k < kGridColumns; ++k) {
    bool full = true;
    // Checks `selected` only, so cells with day 0 outside the month must also be selected for a
    // column to count as full.
    for (int r = 0; r < kGridRows; ++r) full = full && grid.cells[r][k].selected;
    if (full) return 1;
  }
  return 0;
}

}  // namespace tavlin
