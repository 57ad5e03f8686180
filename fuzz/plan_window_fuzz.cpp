// Any bytes as a plan file, opened the way a user opens a plan: the plan
// index names the file, a plan window is created for it on the offscreen
// platform (open, load with the window as owner, geometry and scroll
// ranges), painted, scrolled, and closed again. The window must either
// refuse the file with a message or show it; nothing may read or write
// outside its buffers, and closing leaves no working copy behind.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "childwin/child_window.h"
#include "os/message_box.h"
#include "plan_window/plan_window.h"
#include "plan_window/plan_window_state.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/test_hooks.h"
#include "platform/window.h"
#include "recfile/rec_file.h"
#include "resources/command_ids.h"

namespace {

using namespace tavlin;

constexpr char kPlanFile[] = "ZT990101.001";

std::string& Directory() {
  static std::string dir;
  return dir;
}

platform::LResult ChildProc(platform::WindowHandle w, unsigned m, platform::WParam wp, platform::LParam lp) {
  if (m == platform::kWmCreate) platform::SetWindowWord(w, childwin::kWordKind, lp);
  if (WNDPROCPLAN(w, m, wp, lp) == 0) return 0;
  return platform::DefMdiChildProc(w, m, wp, lp);
}

struct Setting {
  platform::WindowHandle client = nullptr;
  platform::ScriptedMessageBoxes* boxes = nullptr;  // every box answered cautiously
  int catalogCopies = 0;  // the working copies of the attached catalogs
};

int WorkingCopies();

Setting& Once() {
  static Setting setting = [] {
    Setting s;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Directory() = "/tmp/plan_window_fuzz_" + std::to_string(::getpid());
    std::filesystem::remove_all(Directory());
    std::filesystem::create_directories(Directory());
    CatalogOpen(Directory());
    // The index names the fuzzed file as plan "Fuzz".
    PlanIndexEntry entry{};
    SetText(entry.indexPlanName, "Fuzz");
    SetText(entry.indexFileName, kPlanFile);
    RecWrite(PlanIndexSlot, &entry, sizeof entry);

    platform::MenuTemplate menu;
    menu.name = "PLANFUZZMENU";
    platform::MenuItemTemplate file{"&File", 0, platform::kMfEnabled, {}};
    for (int id = 1; id < kCommandCount; ++id) {
      file.items.push_back({"Command " + std::to_string(id), id, platform::kMfEnabled, {}});
    }
    menu.popups = {file};
    platform::RegisterMenu(menu);
    platform::WindowClass frame;
    frame.name = "planFuzzFrame";
    frame.procedure = platform::TestFrameProc;
    frame.menu = "PLANFUZZMENU";
    platform::RegisterWindowClass(frame);
    platform::WindowClass child;
    child.name = "kvChildPlanFuzz";
    child.procedure = ChildProc;
    child.extra_bytes = 10;
    platform::RegisterWindowClass(child);
    RegisterPlanWindowClasses();
    SetPlanDirectoryQuery([] { return Directory(); });
    platform::WindowHandle window =
        platform::CreateWindow("planFuzzFrame", "Frame", platform::kWsOverlappedWindow | platform::kWsVisible, 0,
                               0, 800, 600, nullptr, 0);
    s.client = platform::FindMdiClient(window);
    s.boxes = new platform::ScriptedMessageBoxes();
    s.catalogCopies = WorkingCopies();
    return s;
  }();
  return setting;
}

int WorkingCopies() {
  int copies = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Directory())) {
    copies += entry.path().filename().string().rfind("~ZT", 0) == 0;
  }
  return copies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setting& s = Once();
  const std::string path = DataFilePath(Directory(), kPlanFile);
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  CurrentName = "Fuzz";
  platform::MdiCreateStruct cs;
  cs.class_name = "kvChildPlanFuzz";
  cs.param = kKindPlan;
  cs.style = platform::kWsHScroll | platform::kWsVScroll;
  platform::WindowHandle w = platform::MdiCreate(s.client, cs);
  platform::RunPostedMessages();
  if (w != nullptr && platform::IsWindow(w)) {
    platform::RenderWindow(w);
    for (unsigned key : {platform::kVkNext, platform::kVkEnd, platform::kVkRight, platform::kVkHome}) {
      platform::SendMessage(w, platform::kWmKeyDown, key, 0);
    }
    platform::RenderWindow(w);
    if (PlanWindowState* st = PlanWndState(w)) st->plan.modified = false;
    platform::MdiDestroy(s.client, w);
    platform::RunPostedMessages();
  }
  s.boxes->Clear();
  // Closing dropped the window's working copy.
  if (WorkingCopies() != s.catalogCopies) {
    std::fprintf(stderr, "a working copy was left behind\n");
    std::abort();
  }
  return 0;
}
