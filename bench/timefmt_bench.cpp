// The time service's conversions beside the C library's on the same values:
// 2202 against gmtime_r, 2203 against timegm. Both sides see the same 4096
// times spread over the valid window.
#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

#include "timefmt/time_service.h"

namespace tavlin {
namespace {

constexpr std::size_t kCount = 4096;

std::vector<TimeValue> Values() {
  std::vector<TimeValue> values(kCount);
  std::uint32_t seed = 12345;
  for (TimeValue& v : values) {
    // A linear congruential step on 32-bit unsigned arithmetic, wrapping mod 2^32; the fixed seed
    // makes every call return the same 4096 values.
    seed = seed * 1664525u + 1013904223u;
    // The remainder keeps each value in [kTimeWindowLow, kTimeWindowHigh), which requires the
    // window's width to fit in 32 bits.
    v = kTimeWindowLow +
        static_cast<TimeValue>(seed % static_cast<std::uint32_t>(kTimeWindowHigh - kTimeWindowLow));
  }
  return values;
}

void BM_TimeService2202(benchmark::State& state) {
  std::vector<TimeValue> values = Values();
  DateParts parts{};
  std::size_t i = 0;
  for (auto _ : state) {
    // i++ % kCount cycles through the same values endlessly, however many iterations the library
    // runs.
    TimeService(kTimeToParts, 0, nullptr, nullptr, &parts, &values[i++ % kCount]);
    benchmark::DoNotOptimize(parts);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TimeService2202);

void BM_GmtimeR(benchmark::State& state) {
  std::vector<TimeValue> values = Values();
  std::tm tm{};
  std::size_t i = 0;
  for (auto _ : state) {
    const std::time_t t = values[i++ % kCount];
    gmtime_r(&t, &tm);
    benchmark::DoNotOptimize(tm);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GmtimeR);

void BM_TimeService2203(benchmark::State& state) {
  std::vector<DateParts> parts;
  // The parts are computed before the timed loop, so only the conversion back to a time value is
  // measured.
  for (TimeValue v : Values()) parts.push_back(TimeToParts(v));
  TimeValue value = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    TimeService(kTimeFromParts, 0, nullptr, nullptr, &parts[i++ % kCount], &value);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TimeService2203);

void BM_Timegm(benchmark::State& state) {
  std::vector<std::tm> tms;
  for (TimeValue v : Values()) {
    const std::time_t t = v;
    std::tm tm{};
    gmtime_r(&t, &tm);
    tms.push_back(tm);
  }
  std::time_t value = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    // The stored tm is passed directly; its fields are already in range, so whatever timegm
    // normalizes in place leaves the next pass's input as it was.
    value = timegm(&tms[i++ % kCount]);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Timegm);

// 2203 with a day beyond the month's end, as after 2206: the carry costs
// nothing extra.
void BM_TimeService2203Carry(benchmark::State& state) {
  std::vector<DateParts> parts;
  for (TimeValue v : Values()) {
    DateParts p = TimeToParts(v);
    // Pushes the day past the month's end, e.g. day 15 becomes 35, which must carry into the
    // following month.
    p.mday = static_cast<std::int16_t>(p.mday + 20);
    parts.push_back(p);
  }
  TimeValue value = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    // A copy, so any normalizing of the parts in place cannot change the stored input for the next
    // cycle through the values.
    DateParts p = parts[i++ % kCount];
    TimeService(kTimeFromParts, 0, nullptr, nullptr, &p, &value);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TimeService2203Carry);

void BM_Timegm_Carry(benchmark::State& state) {
  std::vector<std::tm> tms;
  for (TimeValue v : Values()) {
    const std::time_t t = v;
    std::tm tm{};
    gmtime_r(&t, &tm);
    tm.tm_mday += 20;
    tms.push_back(tm);
  }
  std::time_t value = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    // Copied for the same reason: timegm normalizes its argument in place, which would remove the
    // carry from the stored value.
    std::tm tm = tms[i++ % kCount];
    value = timegm(&tm);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Timegm_Carry);

}  // namespace
}  // namespace tavlin

BENCHMARK_MAIN();
