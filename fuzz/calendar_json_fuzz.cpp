// Any text as a calendar import: refused with a message, or a record that
// exports and imports again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tool_calendar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tavlin::CalendarRecord cal{};
  std::string error;
  if (tavlin::CalendarFromJson(text, &cal, &error) != 1) {
    if (error.empty()) std::abort();  // every refusal says why
    return 0;
  }
  std::string json;
  if (tavlin::CalendarToJson(cal, &json, &error) != 1) return 0;
  tavlin::CalendarRecord again{};
  if (tavlin::CalendarFromJson(json, &again, &error) != 1) std::abort();
  if (tavlin::CalRecordLength(again) != tavlin::CalRecordLength(cal) ||
      std::memcmp(&again, &cal, static_cast<std::size_t>(tavlin::CalRecordLength(cal))) != 0) {
    std::abort();
  }
  return 0;
}
