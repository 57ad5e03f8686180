// The program's one source of "now".
//
// The value is the local wall clock as a count of seconds since
// 1970-01-01 00:00:00, with no time zone: 09:05 in the user's town is 09:05
// here. The environment variable TAVLIN_NOW ("YYYY-MM-DD HH:MM:SS") fixes
// it for a whole run; tests replace it with SetClockForTest.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace tavlin::platform {

std::int64_t LocalNow();

// Replaces the clock; an empty function restores the standard one.
// Allows override by test.
void SetClockForTest(std::function<std::int64_t()> clock);

// "YYYY-MM-DD HH:MM:SS" as seconds since 1970 with no time zone, or nothing
// when the text is not exactly of that form with a real date and time.
std::optional<std::int64_t> ParseWallClock(std::string_view text);

}  // namespace tavlin::platform
