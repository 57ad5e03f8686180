/*
 * Builds the default calendar and resource records and sets a calendar's day-profile scale. Each
 * maker first zeroes the whole struct, so unused schedule entries and reserved bytes are zero, and
 * then fills its texts with SetText, which cuts them to fit. Calendars get their scale from
 * CalInitScale, so the settings at the time of the call decide dayResolution and dayStart.
 */
#include "catalog/records.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/settings.h"
#include "timefmt/text.h"

namespace tavlin {
namespace {

// The number of day-profile rows a start is checked against: at 60 minutes the 11 rows cover 660
// minutes, so 780 is the latest start.
constexpr int kProfileRows = 11;

void MakeCalendar(CalendarRecord* cal, std::string_view name, std::string_view description,
                  std::string_view default_name,
                  std::initializer_list<std::uint16_t> segments) {
  // Zeroing also clears all 64 schedule entries, so only the entries the counts cover hold data.
  std::memset(cal, 0, sizeof *cal);
  SetText(cal->calName, name);
  SetText(cal->calDescription, description);
  CalInitScale(cal);
  cal->countDefault = 1;
  ScheduleEntry& entry = cal->schedules[0];
  entry.schedType = kSchedDefault;
  SetText(entry.schedName, default_name);
  int i = 0;
  // The lists given here have at most five words; the remaining words stay zero from the memset.
  for (std::uint16_t word : segments) entry.segments[i++] = word;
}

}  // namespace

bool IsReservedName(std::string_view name) { return EqualIgnoringCase(name, "UNTITLED"); }

int CalScheduleCount(const CalendarRecord& cal) {
  int n = cal.countDefault + cal.countPattern + cal.countEveryMonth + cal.countEveryYear +
          cal.countDoNotRepeat;
  // The cap keeps a corrupt count from giving a length beyond the 64 entries held in memory.
  return n < kMaxSchedules ? n : kMaxSchedules;
}

int CalRecordLength(const CalendarRecord& cal) {
  return static_cast<int>(kCalendarHeaderSize + sizeof(ScheduleEntry) * CalScheduleCount(cal));
}

int CalCheckStart(int rows, int resolution, int hour, int minute) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return -1;
  if (resolution <= 0) return -1;
  // Rounds down to the resolution: 7:59 at 15 is 479, and 479 / 15 × 15 = 465.
  int start = (hour * 60 + minute) / resolution * resolution;
  // The latest start that still fits all the rows before midnight: 1440 − 60 × 11 = 780 at 60.
  if (start > kMinutesPerDay - resolution * rows) return -2;
  return start;
}

int CalInitScale(CalendarRecord* cal) {
  cal->calStamp = 1;
  // atoi gives 0 for text that is not a number, and 0 falls to the default of 60.
  int resolution = std::atoi(ProfileRead("CalDayTimeRes", "60").c_str());
  switch (resolution) {
    case 5: case 10: case 15: case 20: case 30: case 60:
      break;
    default:
      resolution = 60;
  }
  cal->dayResolution = static_cast<std::uint16_t>(resolution);
  int hour = 0, minute = 0;
  std::string start = ProfileRead("CalDayTimeStart", "07:00");
  // Only -1 resets the time to 07:00. A -2, where the rows would run past midnight, keeps the time
  // as read, and dayStart stores hour × 60 + minute without rounding.
  if (std::sscanf(start.c_str(), "%2d:%2d", &hour, &minute) != 2 ||
      CalCheckStart(kProfileRows, resolution, hour, minute) == -1) {
    hour = 7;
    minute = 0;
  }
  cal->dayStart = static_cast<std::uint16_t>(hour * 60 + minute);
  return 1;
}

void CalMakeUntitled(CalendarRecord* cal) {
  MakeCalendar(cal, "UNTITLED", "", "DEFAULT",
               {kSegmentUnavailable | 480, 720, kSegmentUnavailable | 780, 1020,
                kSegmentUnavailable | 1440});
}

void CalMakeOpen(CalendarRecord* cal) {
  MakeCalendar(cal, "Open", "All time is available.", "Default", {1440});
}

void RscMakeUntitled(ResourceRecord* rsc) {
  std::memset(rsc, 0, sizeof *rsc);
  SetText(rsc->rscName, "UNTITLED");
  rsc->rscUsage = 100;
}

void RscMakeTimeOnly(ResourceRecord* rsc) {
  std::memset(rsc, 0, sizeof *rsc);
  SetText(rsc->rscName, "Time Only");
  SetText(rsc->rscDescription, "Special resource that follows the Open calendar.");
  SetText(rsc->rscNotes, "Use for those events that do not require normal resources.");
  SetText(rsc->rscCalendar, "Open");
  rsc->rscUsage = 100;
}

}  // namespace tavlin
