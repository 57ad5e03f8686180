// Opening and loading plans of 100, 500 and 1,500 events: the time from
// opening the plan file on a working copy to every event timed (`PlanOpen`
// and `PlanLoad`, what a plan window does when it opens), and the reload an
// edit asks for (`PlanLoad` on the open plan).
//
// The plans are chains of ten events; each event is "Time for all
// Resources" with 10 hours of work for one resource on a calendar open
// Monday to Friday 08:00-16:00, the first of each chain starting on a
// Monday at 08:00. Files live in a fresh directory under the system's
// temporary directory. After the benchmarks a summary prints each plan's
// times beside the targets: the largest plan opened, loaded and timed in
// under 3 ms, and reloaded in under 2 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_plans.h"
#include "calendar/calendar_records.h"
#include "calendar/calendar_store.h"
#include "catalog/catalog.h"
#include "plan/plan_load.h"
#include "plan/plan_records.h"
#include "plan/plan_state.h"
#include "recfile/rec_file.h"

namespace tavlin {
namespace {

constexpr int kSizes[] = {100, 500, 1500};
constexpr double kTargetMs = 3.0;        // open, load and time the largest plan
constexpr double kReloadTargetMs = 2.0;  // reload it after an edit

std::string& Dir() {
  static std::string dir;
  return dir;
}

std::string PlanName(int events) { return "Bench" + std::to_string(events); }


// Writes a plan of `events` events and enters it in the plan index.
bool MakePlan(int events) {
  PlanState plan;
  if (PlanOpen(&plan, Dir(), "UNTITLED") != 1) return false;
  SetText(plan.header.planName, PlanName(events));
  if (PlanWriteHeader(&plan) <= 0) return false;
  if (!bench::WriteChainEvents(plan.slot, events, "Worker", "Weekdays", bench::TenHoursForAll)) return false;
  if (RecFileClose(plan.slot, 1) != 1) return false;
  plan.slot = 0;
  PlanIndexEntry entry;
  std::memset(&entry, 0, sizeof entry);
  SetText(entry.indexPlanName, PlanName(events));
  SetText(entry.indexFileName, plan.fileName);
  return RecWrite(PlanIndexSlot, &entry, sizeof entry) == static_cast<std::int32_t>(sizeof entry);
}

void Setup() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/planbench.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::exit(1);
  Dir() = pattern;
  if (CatalogOpen(Dir()) != 1) std::exit(1);
  CalendarRecord cal;
  if (!bench::WeekdaysCalendar(&cal)) std::exit(1);
  ResourceRecord worker;
  RscMakeUntitled(&worker);
  SetText(worker.rscName, "Worker");
  worker.costAmount = 45.0;
  worker.costMinutes = 60;
  worker.incomeAmount = 70.0;
  worker.incomeMinutes = 60;
  if (CalWriteRecord(CalendarSlot, cal) <= 0 ||
      RecWrite(ResourceSlot, &worker, sizeof worker) != static_cast<std::int32_t>(sizeof worker)) {
    std::exit(1);
  }
  for (int events : kSizes) {
    if (!MakePlan(events)) {
      std::fprintf(stderr, "cannot make the plan of %d events\n", events);
      std::exit(1);
    }
  }
}

void Teardown() {
  CatalogDiscard();
  std::error_code ignored;
  std::filesystem::remove_all(Dir(), ignored);
}

// Open on a working copy, load and time every event, close.
void BM_OpenAndLoad(benchmark::State& state) {
  const std::string name = PlanName(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    PlanState plan;
    if (PlanOpen(&plan, Dir(), name) != 1 || PlanLoad(&plan, true) != 1) {
      state.SkipWithError("cannot load the plan");
      break;
    }
    benchmark::DoNotOptimize(plan.planEnd);
  }
}

// The reload after an edit: the tables rebuilt from the open working copy.
void BM_Reload(benchmark::State& state) {
  PlanState plan;
  if (PlanOpen(&plan, Dir(), PlanName(static_cast<int>(state.range(0)))) != 1) {
    state.SkipWithError("cannot open the plan");
    return;
  }
  for (auto _ : state) {
    PlanLoad(&plan, false);
    benchmark::DoNotOptimize(plan.planEnd);
  }
}

BENCHMARK(BM_OpenAndLoad)->ArgName("events")->Arg(100)->Arg(500)->Arg(1500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reload)->ArgName("events")->Arg(100)->Arg(500)->Arg(1500)->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each benchmark's real time per iteration (ms).
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      times_[run.benchmark_name()] =
          run.real_accumulated_time * 1e3 / static_cast<double>(run.iterations);
    }
  }

  void PrintSummary() const {
    std::printf("\n%-8s %18s %12s\n", "events", "open+load ms", "reload ms");
    for (int events : kSizes) {
      const std::string arg = "/events:" + std::to_string(events);
      std::printf("%-8d %18.2f %12.2f\n", events, Get("BM_OpenAndLoad" + arg),
                  Get("BM_Reload" + arg));
    }
    const double largest = Get("BM_OpenAndLoad/events:1500");
    std::printf("\n1,500 events opened, loaded and timed in %.2f ms (target: under %.0f ms): %s\n",
                largest, kTargetMs, largest > 0 && largest < kTargetMs ? "met" : "NOT met");
    const double reload = Get("BM_Reload/events:1500");
    std::printf("1,500 events reloaded in %.2f ms (target: under %.0f ms): %s\n", reload,
                kReloadTargetMs, reload > 0 && reload < kReloadTargetMs ? "met" : "NOT met");
  }

 private:
  double Get(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace tavlin

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tavlin::Setup();
  tavlin::SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  tavlin::Teardown();
  benchmark::Shutdown();
  return 0;
}
