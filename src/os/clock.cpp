/*
 * Turns the local wall clock into plain seconds since 1970: LocalNow takes a test function first,
 * then a valid TAVLIN_NOW value, then the system time shifted by the zone offset, and
 * ParseWallClock checks and converts the fixed text form.
 */
#include "os/clock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace tavlin::platform {
namespace {

std::function<std::int64_t()>& TestClock() {
  static std::function<std::int64_t()> clock;
  return clock;
}

// Reads `count` decimal digits from `at`; the caller has already checked the length, so no bounds
// check is made here.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int* out) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  *out = value;
  return true;
}

}  // namespace

std::optional<std::int64_t> ParseWallClock(std::string_view text) {
  // 0123456789012345678
  // YYYY-MM-DD HH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
      text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  int y, mo, d, h, mi, s;
  if (!Digits(text, 0, 4, &y) || !Digits(text, 5, 2, &mo) || !Digits(text, 8, 2, &d) ||
      !Digits(text, 11, 2, &h) || !Digits(text, 14, 2, &mi) || !Digits(text, 17, 2, &s)) {
    return std::nullopt;
  }
  using namespace std::chrono;
  year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  std::int64_t days = sys_days{ymd}.time_since_epoch().count();
  // Example: "1970-01-02 00:00:10" is day 1, so 86400 + 10 = 86410.
  return days * 86400 + h * 3600 + mi * 60 + s;
}

std::int64_t LocalNow() {
  if (TestClock()) return TestClock()();
  if (const char* fixed = std::getenv("TAVLIN_NOW")) {
    if (auto value = ParseWallClock(fixed)) return *value;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff moves UTC seconds by the zone offset, so at offset +3600 an instant of 08:05 UTC
  // reads as 09:05.
  return static_cast<std::int64_t>(now) + local.tm_gmtoff;
}

void SetClockForTest(std::function<std::int64_t()> clock) { TestClock() = std::move(clock); }

}  // namespace tavlin::platform
