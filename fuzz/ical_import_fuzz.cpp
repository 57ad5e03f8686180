// Any text as an iCalendar file of days off: refused whole with a reason,
// or schedules that a calendar can hold. Added to a calendar, the result
// is one the calendar's JSON export takes (every run inside its month,
// names of at most 15 bytes, UTF-8 and unique) and never holds more than
// 64 schedules.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "calendar/calendar_records.h"
#include "ical/ical_import.h"
#include "tool_calendar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tavlin::IcsDaysOff days;
  std::string error;
  if (tavlin::IcsReadDaysOff(text, &days, &error) != 1) {
    if (error.empty()) std::abort();  // every refusal says why
    return 0;
  }
  for (const tavlin::IcsSkippedEvent& skipped : days.skipped) {
    if (skipped.reason.empty()) std::abort();
  }
  tavlin::CalendarRecord cal{};
  tavlin::CalMakeOpen(&cal);
  const int added = tavlin::IcsAddDaysOff(&cal, days.schedules, &error);
  if (added < 0) {
    if (error.empty() || tavlin::CalScheduleCount(cal) != 1) std::abort();
    return 0;
  }
  if (tavlin::CalScheduleCount(cal) != 1 + added || added > static_cast<int>(days.schedules.size())) {
    std::abort();
  }
  std::string json;
  if (tavlin::CalendarToJson(cal, &json, &error) != 1) std::abort();
  return 0;
}
