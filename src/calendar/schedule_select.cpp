/*
 * Works out which schedules of a calendar cover a date. CalCovers tests one entry against a date.
 * CalFindSchedules walks a record's Do Not Repeat, Every Year, Every Month and Pattern groups,
 * each from its last entry back, and passes every hit to a Collector. The Collector either builds
 * the 0-terminated list or stops at the first hit. CalFindPatterns uses the same collector over
 * the Pattern group alone. CalScheduleForDate instead walks a locked list table in its stored
 * order and returns the address of the first covering entry's segment words, which CalCopySegments
 * copies out.
 */
#include "calendar/schedule_select.h"

#include <cassert>
#include <cstddef>
#include <cstring>

#include "calendar/calendar_records.h"
#include "containers/list_table.h"

namespace tavlin {
namespace {

// Groups walked for the covering schedules, most specific first.
constexpr int kWalkGroups[4] = {4, 3, 2, 1};  // Do Not Repeat ... Pattern
// Group 0, the Default, is never walked: it covers every date and is stood for by the closing 0.
constexpr int kPatternGroup = 1;

// Appends to `list` or remembers the first hit; returns false when the walk
// can stop (no list and a hit found).
class Collector {
 public:
  explicit Collector(ScheduleList* list) : list_(list) {}

  // Entries walked here are never 0, so first_ becomes nonzero on the first hit and later hits are
  // ignored.
  bool Add(int entry) {
    if (list_ == nullptr) {
      if (first_ == 0) first_ = entry;
      return false;
    }
    // 63 non-Default entries at most, so the closing 0 always has room.
    if (count_ < kMaxSchedules - 1) (*list_)[static_cast<std::size_t>(count_++)] = static_cast<std::int16_t>(entry);
    return true;
  }

  int Finish() {
    if (list_ == nullptr) return first_;
    (*list_)[static_cast<std::size_t>(count_++)] = 0;
    // The count includes the closing 0, so it is at least 1.
    return count_;
  }

 private:
  ScheduleList* list_;
  int first_ = 0;
  int count_ = 0;
};

}  // namespace

bool CalCovers(const ScheduleEntry& entry, int year, int mon, int mday, int wday,
               int pattern_row) {
  const std::uint8_t* days = entry.schedDays;
  const int first = days[1];
  // The sum is taken in int, so a byte overflow cannot occur. For example, first 29 and count 3
  // give 29 <= t < 32, which is the 29th to the 31st.
  const bool in_run = first <= mday && mday < first + days[3];
  switch (entry.schedType) {
    case kSchedDoNotRepeat: return days[2] == year && days[0] == mon && in_run;
    case kSchedEveryYear: return days[0] == mon && in_run;
    case kSchedEveryMonth: return in_run;
    case kSchedPattern:
      // Out-of-range rows or weekdays cover nothing, so no byte outside schedDays is read.
      return pattern_row >= 0 && pattern_row < 6 && wday >= 0 && wday < 7 &&
             ((days[pattern_row] >> wday) & 1) != 0;
    case kSchedDefault: return true;
    default: return false;
  }
}

int CalFindSchedules(const CalendarRecord* cal, const DateParts& date, ScheduleList* list) {
  Collector found(list);
  if (cal == nullptr) return found.Finish();
  DateParts day = date;
  // The time of day is cleared before normalising, so an hour of 30 cannot move the date on to the
  // next day.
  day.hour = day.min = day.sec = 0;
  if (TimeFromParts(&day, nullptr) != 1) return found.Finish();
  const auto row_and_weekday = static_cast<std::uint16_t>(
      TimeService(kTimeWeekRow, 0, nullptr, nullptr, &day, nullptr));
  // TimeService packs its result: the week row in the low byte and the weekday in the high byte.
  const int row = row_and_weekday & 0xFF;
  const int weekday = row_and_weekday >> 8;

  const ScheduleGroups groups = CalGroups(*cal);
  for (int g : kWalkGroups) {
    // Walking from end-1 down to begin puts the entry added last first within each group.
    for (int i = groups.end[g] - 1; i >= groups.begin[g]; --i) {
      if (CalCovers(cal->schedules[i], day.year, day.mon, day.mday, weekday, row) &&
          !found.Add(i)) {
        return found.Finish();
      }
    }
  }
  return found.Finish();
}

int CalFindPatterns(const CalendarRecord* cal, const ScheduleEntry& pattern, ScheduleList* list) {
  Collector found(list);
  if (cal == nullptr) return found.Finish();
  const ScheduleGroups groups = CalGroups(*cal);
  for (int i = groups.end[kPatternGroup] - 1; i >= groups.begin[kPatternGroup]; --i) {
    if (std::memcmp(cal->schedules[i].schedDays, pattern.schedDays, sizeof pattern.schedDays) == 0 &&
        !found.Add(i)) {
      // Reached only without a list, once the first match is remembered.
      break;
    }
  }
  return found.Finish();
}

const std::uint8_t* CalScheduleForDate(TimeValue value, const DateParts* parts, int table,
                                       int list) {
  assert(ListTableLocked(table));
  DateParts day;
  if (value != 0) {
    day = TimeToParts(value);
  } else {
    if (parts == nullptr) return nullptr;
    day = *parts;
    TimeValue ignored;
    // Normalising turns a date such as 32 January into 1 February before the fields are read.
    if (TimeFromParts(&day, &ignored) != 1) return nullptr;
  }
  for (TableResult at = ListTable(kListFirst, table, list); at > 0;
       at = ListTable(kListNext, table, list)) {
    const auto* bytes = TablePointer<const std::uint8_t>(at);
    ScheduleEntry entry;
    // The copy is used only for the test. The address returned still points into the table's own
    // bytes.
    std::memcpy(&entry, bytes, sizeof entry);
    // Row 0 is passed, so a Pattern is always tested against byte 0.
    if (CalCovers(entry, day.year, day.mon, day.mday, day.wday, 0)) {
      return bytes + offsetof(ScheduleEntry, segments);
    }
  }
  return nullptr;
}

void CalCopySegments(const std::uint8_t* bytes, std::uint16_t (&segments)[kSegmentWords]) {
  // memcpy reads the words byte by byte, so `bytes` need not be aligned for uint16_t.
  std::memcpy(segments, bytes, sizeof segments);
}

}  // namespace tavlin
