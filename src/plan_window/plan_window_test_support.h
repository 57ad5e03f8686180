// The plan window in a frame of its own, for the tests of the plan window
// and its dialogs: a frame with an MDI client and a menu of every command,
// the plan child class, a plan stored on disk and opened in a window, and
// the records of its working copy.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "childwin/child_window.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_load.h"
#include "plan/plan_test_support.h"
#include "plan_window/plan_window.h"
#include "plan_window/plan_window_state.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/platform_test_support.h"
#include "platform/test_hooks.h"
#include "platform/window.h"
#include "recfile/rec_file.h"

namespace tavlin::planwintest {

// Every record of a plan file slot, by the text of its key.
using Records = std::map<std::string, std::vector<std::uint8_t>>;
inline Records AllRecords(int slot) {
  Records records;
  char key[16] = {};
  for (;;) {
    const std::int32_t length = RecFind(slot, key, kRecNext, key);
    if (length <= 0) break;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    RecRead(slot, key, bytes.data(), static_cast<std::uint16_t>(length), kRecEqual);
    records[std::string(TextOf(key))] = bytes;
  }
  return records;
}

inline plantest::Assign Open100() { return {"Time Only", "Open", 100}; }

// An event of `seconds` duration on `line` with the one assignment above.
inline EventRecordParts Fixed(const std::string& name, TimeValue start, int seconds, int line = 1,
                              std::vector<std::string> preds = {}) {
  EventRecordParts e = plantest::Event(name, kCalcDuration, start, {Open100()}, std::move(preds));
  e.fixed.duration = seconds;
  e.fixed.line = static_cast<std::uint16_t>(line);
  return e;
}

inline std::string g_planDirectory;

inline platform::LResult PlanChildProc(platform::WindowHandle w, unsigned m, platform::WParam wp,
                                       platform::LParam lp) {
  if (m == platform::kWmCreate) platform::SetWindowWord(w, childwin::kWordKind, lp);
  if (WNDPROCPLAN(w, m, wp, lp) == 0) return 0;
  return platform::DefMdiChildProc(w, m, wp, lp);
}

class PlanWindowFixture : public plantest::PlanFixture {
 protected:
  static void SetUpTestSuite() {
    using namespace platform;  // NOLINT: the fixture speaks the layer's vocabulary
    MenuTemplate menu;
    menu.name = "PLANTESTMENU";
    MenuItemTemplate file{"&File", 0, kMfEnabled, {}};
    for (int id = 1; id < kCommandCount; ++id) {
      file.items.push_back({"Command " + std::to_string(id), id, kMfEnabled, {}});
    }
    menu.popups = {file};
    RegisterMenu(menu);
    WindowClass frame;
    frame.name = "planTestFrame";
    frame.procedure = TestFrameProc;
    frame.menu = "PLANTESTMENU";
    RegisterWindowClass(frame);
    WindowClass child;
    child.name = "kvChildPlanTest";
    child.procedure = PlanChildProc;
    child.extra_bytes = 10;
    RegisterWindowClass(child);
    RegisterPlanWindowClasses();
  }

  void SetUp() override {
    using namespace platform;  // NOLINT
    PlanFixture::SetUp();
    g_planDirectory = dir_;
    SetPlanDirectoryQuery([] { return g_planDirectory; });
    frame_ = CreateWindow("planTestFrame", "Frame", kWsOverlappedWindow | kWsVisible, 0, 0, 1000, 700,
                          nullptr, 0);
    client_ = FindMdiClient(frame_);
    ASSERT_TRUE(frame_ && client_);
  }

  void TearDown() override {
    using namespace platform;  // NOLINT
    // Nothing asks to save what a test left changed.
    EnumChildWindows(client_, [](WindowHandle w) {
      if (PlanWindowState* st = PlanWndState(w)) st->plan.modified = false;
      return true;
    });
    if (IsWindow(frame_)) DestroyWindow(frame_);
    RunPostedMessages();
    PlanFixture::TearDown();
  }

  // Stores plan `name` with `events`, saved on disk; `edit` may change its
  // header first.
  void SavePlan(const std::vector<EventRecordParts>& events,
                const std::function<void(PlanHeader*)>& edit = nullptr, const std::string& name = "P1") {
    auto plan = NewPlan();
    if (edit) edit(&plan->header);
    ASSERT_GT(PlanWriteHeader(plan.get()), 0);
    for (const EventRecordParts& e : events) Write(*plan, e);
    PlanView view;
    ASSERT_EQ(PlanSaveAs(view, plan.get(), name), 1);
    planFile_ = dir_ + "/" + plan->fileName;
    plan.reset();
    CatalogCommit();
  }

  // Opens plan `name` in a maximized plan window.
  platform::WindowHandle OpenWindow(const std::string& name = "P1") {
    using namespace platform;  // NOLINT
    CurrentName = name;
    MdiCreateStruct cs;
    cs.class_name = "kvChildPlanTest";
    cs.param = kKindPlan;
    cs.style = kWsHScroll | kWsVScroll;
    WindowHandle w = MdiCreate(client_, cs);
    EXPECT_NE(w, nullptr);
    MdiMaximize(client_, w);
    RunPostedMessages();
    return w;
  }

  static PlanWindowState& St(platform::WindowHandle w) { return *PlanWndState(w); }

  platform::WindowHandle frame_ = nullptr;
  platform::WindowHandle client_ = nullptr;
  std::string planFile_;  // the file of the plan saved last
};

}  // namespace tavlin::planwintest
