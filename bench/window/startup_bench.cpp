// The program from its start to the first paint of a plan opened at start:
// the real `tavlin` binary is started as a process, on the offscreen
// platform with a 1920 x 1080 screen and the frame filling it, on a data
// directory holding a plan of 1,500 events on 150 lines (chains of ten),
// which the settings open at start ("AutoOpenOnStart" one, "AutoOpenName"
// the plan). Each run is timed from just before the process is made to the
// input trace's "childpainted" line of the plan window, which the program
// writes once the paint is done; the program is then ended by TERM. The
// report is the median of the runs; the target is under 100 ms. The times
// of the frame's first "shown" line and of the plan window's "child" line
// are reported beside it, as where the time goes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_plans.h"
#include "catalog/catalog.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_load.h"
#include "plan/plan_records.h"
#include "recfile/rec_file.h"
#include "settings/settings.h"

namespace tavlin {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEvents = 1500;
constexpr const char* kPlanName = "Largest";

std::string g_work;  // everything of the benchmark: data, settings, traces

bool MakePlan(const std::string& dir) {
  if (CatalogOpen(dir) != 1) return false;
  PlanState plan;
  if (PlanOpen(&plan, dir, "UNTITLED") != 1) return false;
  if (!bench::WriteChainEvents(plan.slot, kEvents, "Time Only", "Open", bench::TwoDays)) return false;
  PlanView view;
  const bool saved = PlanSaveAs(view, &plan, kPlanName) == 1;
  return CatalogClose() == 1 && saved;
}

bool Setup() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp ? tmp : "/tmp") + "/startupbench.XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  g_work = pattern;
  const std::string home = g_work + "/home", data = g_work + "/data";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(g_work + "/runtime");
  std::filesystem::permissions(g_work + "/runtime", std::filesystem::perms::owner_all);
  ::setenv("TAVLIN_HOME", home.c_str(), 1);
  ::setenv("TAVLIN_NOW", "2026-03-01 09:00:00", 1);
  if (!MakePlan(data)) return false;
  // The plan opens at start; the frame fills the screen.
  ProfileWrite("AutoOpenOnStart", "one");
  ProfileWrite("AutoOpenName", kPlanName);
  ProfileWrite("FramePlacement", "0 0 1920 1080");
  std::ofstream(g_work + "/screen.json")
      << R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
      << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  return true;
}

// Milliseconds from the start to the frame's first showing, the plan
// window's showing and its first paint (0: not seen).
struct Marks {
  double shown = 0, child = 0, painted = 0;
  // By the paint, over the program's threads: the processor time, and the
  // time they were ready to run but waited for a processor (which a loaded
  // machine adds to the wall clock).
  double cpu = 0, queued = 0;
};

// The scheduler's counts of all threads of process `pid` so far, in
// milliseconds: time on a processor, time waiting for one.
void SchedulerTimes(pid_t pid, Marks* marks) {
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    double run_ns = 0, wait_ns = 0;
    if (in >> run_ns >> wait_ns) {
      marks->cpu += run_ns / 1e6;
      marks->queued += wait_ns / 1e6;
    }
  }
}

// One start of the program, timed until the plan window is painted; false
// when it does not get there.
bool StartOnce(const char* program, Marks* marks) {
  const std::string trace_dir = g_work + "/trace";
  std::filesystem::remove_all(trace_dir);
  std::filesystem::create_directories(trace_dir);
  const std::string trace = trace_dir + "/trace.txt";
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0 || ::inotify_add_watch(watch, trace_dir.c_str(), IN_CREATE | IN_MODIFY) < 0) return false;

  const std::string platform = "offscreen:configfile=" + g_work + "/screen.json";
  const std::string data = g_work + "/data";
  // A runtime directory of its own: the start asks the running copies of
  // the program whether one uses the data directory, and copies others run
  // on this machine are not part of what is measured.
  const std::string runtime = g_work + "/runtime";
  const Clock::time_point start = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    ::setenv("TAVLIN_TRACE", trace.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::unsetenv("TAVLIN_DATA");
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(program, program, data.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::setpgid(pid, pid);

  auto since = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
  std::string seen;  // the trace read so far
  std::size_t scanned = 0;
  const Clock::time_point give_up = start + std::chrono::seconds(30);
  while (marks->painted == 0 && Clock::now() < give_up) {
    pollfd p{watch, POLLIN, 0};
    ::poll(&p, 1, 100);
    char events[4096];
    while (::read(watch, events, sizeof events) > 0) {
    }
    const double now = since();
    std::ifstream in(trace, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(seen.size()));
    seen.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Whole lines only; each mark takes the time it was first seen.
    for (std::size_t end; (end = seen.find('\n', scanned)) != std::string::npos; scanned = end + 1) {
      const std::string line = seen.substr(scanned, end - scanned);
      const bool names_plan = line.find(kPlanName) != std::string::npos;
      if (marks->shown == 0 && line.rfind("shown\tQMainWindow", 0) == 0) marks->shown = now;
      if (marks->child == 0 && names_plan && line.rfind("child\t", 0) == 0) marks->child = now;
      if (marks->painted == 0 && names_plan && line.rfind("childpainted\t", 0) == 0) {
        marks->painted = now;
        SchedulerTimes(pid, marks);
      }
    }
  }
  ::close(watch);
  ::kill(-pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 500 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) ::usleep(10000);
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  return marks->painted > 0;
}

// One start a repetition: the aggregates are over the starts, and so are
// those of the counters (the milestones, the program's processor time, and
// its time queued for a processor: on a loaded machine the wall clock less
// that time is what the start takes on an idle one).
// With TAVLIN_PROGRAM_BEFORE naming another build of the program, each
// repetition starts that one too, right after, for a before/after in one
// run (counters before_ms and before_cpu_ms).
void BM_StartToFirstPaint(benchmark::State& state) {
  const char* before = std::getenv("TAVLIN_PROGRAM_BEFORE");
  for (auto _ : state) {
    Marks marks;
    if (!StartOnce(TAVLIN_PROGRAM_PATH, &marks)) {
      state.SkipWithError("the plan window was not painted");
      return;
    }
    state.SetIterationTime(marks.painted / 1000.0);
    state.counters["frame_shown_ms"] = marks.shown;
    state.counters["plan_shown_ms"] = marks.child;
    state.counters["cpu_ms"] = marks.cpu;
    state.counters["queued_ms"] = marks.queued;
    if (before != nullptr && *before != '\0') {
      Marks then;
      if (!StartOnce(before, &then)) {
        state.SkipWithError("the plan window of TAVLIN_PROGRAM_BEFORE was not painted");
        return;
      }
      state.counters["before_ms"] = then.painted;
      state.counters["before_cpu_ms"] = then.cpu;
    }
  }
}

BENCHMARK(BM_StartToFirstPaint)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavlin

int main(int argc, char** argv) {
  if (!tavlin::Setup()) {
    std::fprintf(stderr, "start-up bench: set-up failed in %s\n", tavlin::g_work.c_str());
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(tavlin::g_work);
  return 0;
}
