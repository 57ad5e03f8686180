// The plan window on the largest plan the format holds (1,500 events on 150
// lines, chains of ten), maximised in a 1920 x 1080 frame on the offscreen
// platform: a full repaint, a scroll by one column, and one edit (an event
// dragged one column later: drop, RecWrite, reload, repaint), and the full
// repaint again with the Options menu's predecessor links, driving chain
// (of the last event of a chain, selected) and days off (the plan's default
// calendar has its weekends off) all shown. Each is repeated and reported
// as a median; the target is one 60 Hz frame (16 ms).
// Run with QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_plans.h"
#include "calendar/calendar_records.h"
#include "calendar/calendar_store.h"
#include "catalog/catalog.h"
#include "childwin/child_window.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_links.h"
#include "plan/plan_load.h"
#include "plan/plan_records.h"
#include "plan_window/plan_window.h"
#include "plan_window/plan_window_state.h"
#include "platform/mdi.h"
#include "platform/test_hooks.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "recfile/rec_file.h"

namespace tavlin {
namespace {

using namespace platform;  // NOLINT

// Builds a weekday calendar and a 1,500-event plan in a fresh temporary catalog, opens the plan in
// a maximised plan child of a test frame, and times four benchmarks against that one window. Setup
// runs before benchmark::Initialize, because every benchmark reads g_plan and its state. The
// benchmarks share the window, so a scroll or edit left by one carries into the next; the later
// ones scroll back to the left edge first. main then clears the plan's modified flag, destroys the
// frame, closes the catalog and removes the directory.
constexpr int kEvents = 1500;
std::string g_dir;
WindowHandle g_frame = nullptr, g_client = nullptr, g_plan = nullptr;

// The creation parameter (the window kind) goes into the window word on create. The plan procedure
// sees every message, and the default MDI child procedure runs only when it returns nonzero.
LResult ChildProc(WindowHandle w, unsigned m, WParam wp, LParam lp) {
  if (m == kWmCreate) SetWindowWord(w, childwin::kWordKind, lp);
  if (WNDPROCPLAN(w, m, wp, lp) == 0) return 0;
  return DefMdiChildProc(w, m, wp, lp);
}

// Succeeds only when the write returns exactly the record's length.
bool MakeCalendar() {
  CalendarRecord cal;
  return bench::WeekdaysCalendar(&cal) && CalWriteRecord(CalendarSlot, cal) == CalRecordLength(cal);
}

// The plan starts as "UNTITLED" with "Weekdays" as its default calendar, so the days-off overlay
// has weekends to draw. It is saved as "Largest", the name Setup puts in CurrentName before
// MdiCreate.
bool MakePlan() {
  PlanState plan;
  if (PlanOpen(&plan, g_dir, "UNTITLED") != 1) return false;
  SetText(plan.header.defaultCalendar, "Weekdays");
  if (PlanWriteHeader(&plan) <= 0) return false;
  if (!bench::WriteChainEvents(plan.slot, kEvents, "Time Only", "Open", bench::TwoDays)) return false;
  PlanView view;
  return PlanSaveAs(view, &plan, "Largest") == 1;
}

bool Setup() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp ? tmp : "/tmp") + "/planwinbench.XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  g_dir = pattern;
  // The catalog must be open before the calendar and the plan are written into it.
  if (CatalogOpen(g_dir) != 1 || !MakeCalendar() || !MakePlan()) return false;
  WindowClass frame;
  frame.name = "benchFrame";
  frame.procedure = TestFrameProc;
  RegisterWindowClass(frame);
  WindowClass child;
  child.name = "benchPlanChild";
  child.procedure = ChildProc;
  child.extra_bytes = 10;
  RegisterWindowClass(child);
  RegisterPlanWindowClasses();
  // The plan window looks up its files in g_dir through this query.
  SetPlanDirectoryQuery([] { return g_dir; });
  g_frame = CreateWindow("benchFrame", "Bench", kWsOverlappedWindow | kWsVisible, 0, 0, 1920, 1080,
                         nullptr, 0);
  g_client = FindMdiClient(g_frame);
  CurrentName = "Largest";
  MdiCreateStruct cs;
  cs.class_name = "benchPlanChild";
  cs.param = kKindPlan;
  cs.style = kWsHScroll | kWsVScroll;
  g_plan = MdiCreate(g_client, cs);
  MdiMaximize(g_client, g_plan);
  // Lets the posted creation and maximise messages take effect before the state is checked.
  RunPostedMessages();
  return g_plan != nullptr && PlanWndState(g_plan) != nullptr;
}

void BM_FullRepaint(benchmark::State& state) {
  for (auto _ : state) {
    InvalidateRect(g_plan, nullptr, true);
    UpdateWindow(g_plan);
  }
}

// Alternating right and left keeps the view between two columns instead of running off either end.
void BM_ScrollOneColumn(benchmark::State& state) {
  bool right = true;
  for (auto _ : state) {
    SendMessage(g_plan, kWmHScroll, MakeWParam(right ? kSbLineRight : kSbLineLeft, 0), 0);
    right = !right;
  }
}

void BM_EditMoveOneColumn(benchmark::State& state) {
  PlanWindowState* st = PlanWndState(g_plan);
  SendMessage(g_plan, kWmHScroll, MakeWParam(kSbLeft, 0), 0);
  const int y = PlanLineTop(1, st->linesTop, st->lineHeight, st->firstLine) + st->lineHeight / 2;
  int step = st->columnWidth;
  for (auto _ : state) {
    char key[16] = {};
    SetText(key, "C000E00");
    EventEntry e{};
    PlanReadEntry(st->plan, PlanFindEntry(st->plan, key), &e);
    const int x = PlanTimeToX(PlanWndAxis(*st), e.start) + 4;
    SendMouse(g_plan, MouseAction::kPress, {x, y});
    SendMouse(g_plan, MouseAction::kMove, {x + step, y}, 0, true);
    SendMouse(g_plan, MouseAction::kRelease, {x + step, y});
    // Lets posted work from the drop finish, so the repaint that follows is part of the timed
    // edit.
    RunPostedMessages();
    UpdateWindow(g_plan);
    step = -step;
  }
  char key[16] = {};
  SetText(key, "C000E00");
  EventEntry e{};
  PlanReadEntry(st->plan, PlanFindEntry(st->plan, key), &e);
  state.counters["moved"] = st->plan.modified ? 1 : 0;
  state.counters["start"] = e.start;
}

void BM_FullRepaintWithOverlays(benchmark::State& state) {
  PlanWindowState* st = PlanWndState(g_plan);
  SendMessage(g_plan, kWmHScroll, MakeWParam(kSbLeft, 0), 0);
  char key[16] = {};
  SetText(key, "C000E09");
  // "C000E09" is the tenth event of the first chain, so the driving-chain overlay has a selected
  // event to trace.
  st->selection.entry = static_cast<std::uint16_t>(PlanFindEntry(st->plan, key));
  PlanWndSetViewOptions(PlanViewOptions{true, true, true});
  for (auto _ : state) {
    InvalidateRect(g_plan, nullptr, true);
    UpdateWindow(g_plan);
  }
  // Restores the default options and clears the selection so that nothing after this benchmark
  // draws the overlays.
  PlanWndSetViewOptions(PlanViewOptions{});
  st->selection.entry = 0;
  state.counters["links"] = static_cast<double>(PlanLinks(st->plan).size());
}

BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScrollOneColumn)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_EditMoveOneColumn)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FullRepaintWithOverlays)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tavlin

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!tavlin::Setup()) {
    std::fprintf(stderr, "plan window bench: set-up failed\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // The edits left the plan marked modified; the flag is cleared before the frame is destroyed.
  if (auto* st = tavlin::PlanWndState(tavlin::g_plan)) st->plan.modified = false;
  tavlin::platform::DestroyWindow(tavlin::g_frame);
  tavlin::platform::RunPostedMessages();
  tavlin::CatalogClose();
  tavlin::platform::ShutdownWindowSystem();
  std::filesystem::remove_all(tavlin::g_dir);
  return 0;
}
