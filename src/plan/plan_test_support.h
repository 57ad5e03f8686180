// Test fixture of the plan module: a data directory with its catalogs in a
// fresh temporary directory, calendars and resources made to order, a new
// plan, and event records written into it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calendar/calendar_records.h"
#include "calendar/calendar_store.h"
#include "catalog/catalog.h"
#include "os/clock.h"
#include "plan/plan_load.h"
#include "plan/plan_records.h"
#include "plan/plan_state.h"
#include "plan/plan_timing.h"
#include "recfile/rec_file.h"

namespace tavlin::plantest {

// Available ranges of a day, [from, to) in minutes.
using Ranges = std::vector<std::pair<int, int>>;

// The map starts with every bit set, meaning unavailable, and each available minute clears its
// bit: minute m is bit m % 8 of byte m / 8. For {480, 487} that clears bits 0 to 6 of byte 60. The
// bitmap is then turned into segment words, and at least one segment is expected.
inline void SetProfile(ScheduleEntry* entry, const Ranges& available) {
  MinuteMap map;
  map.fill(0xFF);
  for (const auto& [from, to] : available) {
    for (int m = from; m < to; ++m) map[m / 8] &= static_cast<std::uint8_t>(~(1u << (m % 8)));
  }
  EXPECT_GT(CalBitmapToSegments(map, entry), 0);
}

inline ScheduleEntry Schedule(ScheduleType type, const Ranges& available,
                              std::initializer_list<int> days = {}) {
  ScheduleEntry entry;
  // Zeroing first leaves schedDays entries past the given days at 0.
  std::memset(&entry, 0, sizeof entry);
  entry.schedType = type;
  int i = 0;
  for (int d : days) entry.schedDays[i++] = static_cast<std::uint8_t>(d);
  SetProfile(&entry, available);
  return entry;
}

// A Pattern of the weekdays whose bits are set in `weekdays` (bit 0 Sunday).
inline ScheduleEntry Pattern(std::uint8_t weekdays, const Ranges& available) {
  ScheduleEntry entry = Schedule(kSchedPattern, available);
  // Every day byte gets the same weekday mask.
  std::memset(entry.schedDays, weekdays, sizeof entry.schedDays);
  return entry;
}

inline CalendarRecord Calendar(const std::string& name, const Ranges& default_available,
                               std::initializer_list<ScheduleEntry> others = {}) {
  CalendarRecord cal;
  // Zeroed so the schedule slots after those added hold nothing.
  std::memset(&cal, 0, sizeof cal);
  SetText(cal.calName, name);
  cal.calStamp = 1;
  cal.dayResolution = 60;
  cal.countDefault = 1;
  // Slot 0 holds the default schedule; the others are added after it, and each add must return at
  // least 1.
  cal.schedules[0] = Schedule(kSchedDefault, default_available);
  for (const ScheduleEntry& entry : others) EXPECT_GE(CalAddSchedule(&cal, entry), 1);
  return cal;
}

// Nothing on Sunday and Saturday, `hours` on the other days.
constexpr std::uint8_t kMondayToFriday = 0x3E;
inline CalendarRecord WeekdayCalendar(const std::string& name, const Ranges& hours) {
  // The default schedule has no available ranges, so weekends give no work.
  return Calendar(name, {}, {Pattern(kMondayToFriday, hours)});
}

// Years count from 1900 and months from 0, as in struct tm: At(2026, 3, 2) stores year 126 and mon
// 2.
inline TimeValue At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  DateParts parts{};
  parts.year = static_cast<std::int16_t>(year - 1900);
  parts.mon = static_cast<std::int16_t>(month - 1);
  parts.mday = static_cast<std::int16_t>(day);
  parts.hour = static_cast<std::int16_t>(hour);
  parts.min = static_cast<std::int16_t>(minute);
  parts.sec = static_cast<std::int16_t>(second);
  TimeValue value = 0;
  EXPECT_EQ(TimeFromParts(&parts, &value), 1);
  return value;
}

constexpr int kHour = 3600;

struct Assign {
  std::string resource;
  std::string calendar;
  // Percent of a day's available minutes worked; timing multiplies the minutes by usage / 100.
  int usage = 100;
};

// An event record as the event dialog would make it.
inline EventRecordParts Event(const std::string& name, int method, TimeValue start,
                              std::vector<Assign> assignments,
                              std::vector<std::string> predecessors = {}) {
  EventRecordParts parts;
  // Zeroed so fields not set below, such as duration and money, start at 0.
  std::memset(&parts.fixed, 0, sizeof parts.fixed);
  SetText(parts.fixed.name, name);
  parts.fixed.createStamp = kEventCreateStamp;
  parts.fixed.createStamp2 = kEventCreateStamp2Dialog;
  parts.fixed.creationByte = 1;
  parts.fixed.calcMethod = static_cast<std::uint16_t>(method);
  parts.fixed.startTime = start;
  parts.fixed.line = 1;
  for (const Assign& a : assignments) {
    ResourceAssignment r;
    std::memset(&r, 0, sizeof r);
    SetText(r.resourceName, a.resource);
    SetText(r.calendarName, a.calendar);
    r.usage = static_cast<std::uint16_t>(a.usage);
    parts.assignments.push_back(r);
  }
  parts.predecessors = std::move(predecessors);
  return parts;
}

// With kCalcTimeForAll, timing derives the duration from quantityAll, the work in seconds.
inline EventRecordParts WorkEvent(const std::string& name, TimeValue start, int seconds,
                                  std::vector<Assign> assignments,
                                  std::vector<std::string> predecessors = {}) {
  EventRecordParts parts = Event(name, kCalcTimeForAll, start, std::move(assignments),
                                 std::move(predecessors));
  parts.fixed.quantityAll = seconds;
  return parts;
}

class PlanFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/plantest.XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in place, so pattern afterwards names the directory it
    // created.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Today is Monday 2 March 2026.
    platform::SetClockForTest([] { return static_cast<std::int64_t>(At(2026, 3, 2, 9, 30)); });
    ASSERT_EQ(CatalogOpen(dir_), 1);
  }

  void TearDown() override {
    // The catalog is discarded before the real clock comes back and the directory is removed;
    // removal errors are ignored so they cannot fail the test.
    CatalogDiscard();
    platform::SetClockForTest({});
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  void AddCalendar(const CalendarRecord& cal) {
    // The write returns the number of bytes written, which must equal the calendar record's
    // length.
    ASSERT_EQ(CalWriteRecord(CalendarSlot, cal), CalRecordLength(cal));
  }

  // The rates are amount per so many minutes, e.g. 5.0 per 60. With the defaults of 0 minutes,
  // timing books no money for the resource.
  void AddResource(const std::string& name, double cost = 0, int cost_minutes = 0,
                   double income = 0, int income_minutes = 0) {
    ResourceRecord rsc;
    RscMakeUntitled(&rsc);
    SetText(rsc.rscName, name);
    SetText(rsc.rscCalendar, "Open");
    rsc.costAmount = cost;
    rsc.costMinutes = cost_minutes;
    rsc.incomeAmount = income;
    rsc.incomeMinutes = income_minutes;
    ASSERT_EQ(RecWrite(ResourceSlot, &rsc, sizeof rsc), static_cast<std::int32_t>(sizeof rsc));
  }

  std::unique_ptr<PlanState> NewPlan() {
    auto state = std::make_unique<PlanState>();
    // Every test opens the plan under the same name in its own directory.
    EXPECT_EQ(PlanOpen(state.get(), dir_, "UNTITLED"), 1);
    return state;
  }

  static void Write(PlanState& state, const EventRecordParts& parts) {
    const std::vector<std::uint8_t> bytes = EventRecordBuild(parts);
    // The length is cast to 16 bits, so records must stay under 65,536 bytes.
    ASSERT_EQ(RecWrite(state.slot, bytes.data(), static_cast<std::uint16_t>(bytes.size())),
              static_cast<std::int32_t>(bytes.size()));
  }

  // Writes bytes as given, for records that EventRecordBuild would not produce.
  static void WriteBytes(PlanState& state, const std::vector<std::uint8_t>& bytes) {
    ASSERT_EQ(RecWrite(state.slot, bytes.data(), static_cast<std::uint16_t>(bytes.size())),
              static_cast<std::int32_t>(bytes.size()));
  }

  static EventEntry EntryOf(const PlanState& state, const std::string& name) {
    const NameKey key(name);
    EventEntry entry;
    // When the name is not found, the entry comes back all zero and the failure message names it.
    std::memset(&entry, 0, sizeof entry);
    const int n = PlanFindEntry(state, key);
    EXPECT_GT(n, 0) << name;
    if (n > 0) PlanReadEntry(state, n, &entry);
    return entry;
  }

  std::string dir_;
};

// Every record of the plan file in record file slot `slot` by key, byte
// for byte, for before/after comparisons.
inline std::map<std::string, std::vector<std::uint8_t>> AllRecords(int slot) {
  std::map<std::string, std::vector<std::uint8_t>> records;
  char key[16] = {};
  for (;;) {
    // RecFind writes the key it found back into key, so each call continues after the previous
    // record; a length of 0 or less ends the walk.
    const std::int32_t length = RecFind(slot, key, kRecNext, key);
    if (length <= 0) break;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    RecRead(slot, key, bytes.data(), static_cast<std::uint16_t>(length), kRecEqual);
    // The map key keeps all 16 key bytes, trailing bytes included.
    records[std::string(key, 16)] = bytes;
  }
  return records;
}

}  // namespace tavlin::plantest
