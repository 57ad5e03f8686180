// The plan and calendar the benchmarks time, made alike in each: events in
// chains of ten (each after the one before it in its chain), one chain a
// line, all starting Monday 2 March 2026 08:00, and the calendar
// "Weekdays" (08:00-16:00 Monday to Friday, nothing on weekends).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/calendar_records.h"
#include "plan/plan_records.h"
#include "recfile/rec_file.h"
#include "timefmt/time_service.h"

namespace tavlin::bench {

inline constexpr int kChain = 10;

inline std::string ChainEventName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "C%03dE%02d", (i / kChain) % 1000, i % kChain);
  return name;
}

// Writes `events` chained events into the record file in `slot`, each with
// one assignment of `resource` on `calendar`; `method` sets the calculation
// method and its amount. False when a write fails.
template <class Method>
bool WriteChainEvents(int slot, int events, const char* resource, const char* calendar, Method method) {
  DateParts monday{};
  monday.year = 126;
  monday.mon = 2;
  monday.mday = 2;
  monday.hour = 8;
  TimeValue start = 0;
  TimeFromParts(&monday, &start);
  for (int i = 0; i < events; ++i) {
    EventRecordParts parts;
    std::memset(&parts.fixed, 0, sizeof parts.fixed);
    SetText(parts.fixed.name, ChainEventName(i));
    parts.fixed.createStamp = kEventCreateStamp;
    parts.fixed.creationByte = 1;
    parts.fixed.startTime = start;
    parts.fixed.line = static_cast<std::uint16_t>(1 + (i / kChain) % kPlanMaxLine);
    method(&parts.fixed);
    ResourceAssignment a;
    std::memset(&a, 0, sizeof a);
    SetText(a.resourceName, resource);
    SetText(a.calendarName, calendar);
    a.usage = 100;
    parts.assignments.push_back(a);
    if (i % kChain != 0) parts.predecessors.push_back(ChainEventName(i - 1));
    const std::vector<std::uint8_t> bytes = EventRecordBuild(parts);
    if (RecWrite(slot, bytes.data(), static_cast<std::uint16_t>(bytes.size())) <= 0) return false;
  }
  return true;
}

// Two days each, by duration.
inline void TwoDays(EventRecord* e) {
  e->calcMethod = kCalcDuration;
  e->duration = 2 * 86400;
}

// Ten hours of time for all resources.
inline void TenHoursForAll(EventRecord* e) {
  e->createStamp2 = kEventCreateStamp2Dialog;
  e->calcMethod = kCalcTimeForAll;
  e->quantityAll = 10 * 3600;
}

// "Weekdays"; false when its schedules cannot be made.
inline bool WeekdaysCalendar(CalendarRecord* cal) {
  std::memset(cal, 0, sizeof *cal);
  SetText(cal->calName, "Weekdays");
  cal->calStamp = 1;
  cal->dayResolution = 60;
  cal->countDefault = 1;
  MinuteMap open;
  open.fill(0xFF);
  for (int m = 8 * 60; m < 16 * 60; ++m) open[m / 8] &= static_cast<std::uint8_t>(~(1u << (m % 8)));
  cal->schedules[0].schedType = kSchedDefault;
  if (CalBitmapToSegments(open, &cal->schedules[0]) <= 0) return false;
  ScheduleEntry weekend;
  std::memset(&weekend, 0, sizeof weekend);
  weekend.schedType = kSchedPattern;
  std::memset(weekend.schedDays, 0x41, sizeof weekend.schedDays);  // Sunday and Saturday
  MinuteMap closed;
  closed.fill(0xFF);
  return CalBitmapToSegments(closed, &weekend) > 0 && CalAddSchedule(cal, weekend) >= 1;
}

}  // namespace tavlin::bench
