// Test fixture for child windows: a data directory with its catalogs, an
// MDI frame with a menu of commands 1-40, the child class of the program in
// small (the kind in word 0, every message to the procedure under test,
// the MDI child default when it asks), and a Save New dialog that answers
// from the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "catalog/catalog.h"
#include "childwin/child_window.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/test_hooks.h"
#include "platform/window.h"

namespace tavlin::childwin {

class ChildWindowFixture : public ::testing::Test {
 protected:
  // The procedure of the kind under test; the children run it.
  static inline platform::WindowProc procedure = nullptr;

  // What the Save New stand-in answers (1 with `save_new_name`, 2, 23),
  // how often it was asked and for which catalog slot.
  static inline int save_new_answer = 2;
  static inline std::string save_new_name;
  static inline int save_new_calls = 0;
  static inline int save_new_slot = 0;

  static void SetUpTestSuite() {
    platform::MenuTemplate menu;
    menu.name = "CHILDTESTMENU";
    platform::MenuItemTemplate file{"&File", 0, platform::kMfEnabled, {}};
    for (int id = 1; id <= kCommandCount; ++id) {
      file.items.push_back({"Command " + std::to_string(id), id, platform::kMfEnabled, {}});
    }
    menu.popups = {file};
    platform::RegisterMenu(menu);
    platform::WindowClass frame;
    frame.name = "childTestFrame";
    frame.procedure = platform::TestFrameProc;
    frame.menu = "CHILDTESTMENU";
    platform::RegisterWindowClass(frame);
    platform::WindowClass child;
    child.name = "childTestChild";
    child.procedure = ChildProc;
    child.extra_bytes = 10;
    child.background = platform::kColorWindow + 1;
    platform::RegisterWindowClass(child);
  }

  void SetUp() override {
    dir_ = ::testing::TempDir() + "childwin_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_EQ(CatalogOpen(dir_), 1);
    save_new_answer = 2;
    save_new_name.clear();
    save_new_calls = 0;
    save_new_slot = 0;
    SetSaveNewDialog([](platform::WindowHandle, int slot, std::string* name) {
      ++save_new_calls;
      save_new_slot = slot;
      if (save_new_answer == 1) *name = save_new_name;
      return save_new_answer;
    });
    frame_ = platform::CreateWindow("childTestFrame", "Frame",
                                    platform::kWsOverlappedWindow | platform::kWsVisible,
                                    platform::kCwUseDefault, platform::kCwUseDefault, 1000, 700,
                                    nullptr, 0);
    client_ = platform::FindMdiClient(frame_);
    ASSERT_TRUE(frame_ && client_);
    platform::RunPostedMessages();
  }

  void TearDown() override {
    if (platform::IsWindow(frame_)) platform::DestroyWindow(frame_);
    platform::RunPostedMessages();
    platform::SetCurrentAccelerators(nullptr);
    SetSaveNewDialog(nullptr);
    CatalogClose();
    std::filesystem::remove_all(dir_);
  }

  // A child of `kind` opened for `name` (the current name).
  platform::WindowHandle OpenChild(int kind, const std::string& name) {
    CurrentName = name;
    platform::MdiCreateStruct cs;
    cs.class_name = "childTestChild";
    cs.param = kind;
    platform::WindowHandle w = platform::MdiCreate(client_, cs);
    platform::RunPostedMessages();
    return w;
  }

  bool MenuEnabled(int id) {
    platform::MenuItemInfo info;
    return platform::FindMenuItem(platform::GetMenu(frame_), id, &info) && info.enabled;
  }

  std::string dir_;
  platform::WindowHandle frame_ = nullptr;
  platform::WindowHandle client_ = nullptr;

 private:
  static platform::LResult ChildProc(platform::WindowHandle w, unsigned m, platform::WParam wp,
                                     platform::LParam lp) {
    if (m == platform::kWmCreate) platform::SetWindowWord(w, kWordKind, lp);
    if (procedure != nullptr && procedure(w, m, wp, lp) == 0) return 0;
    return platform::DefMdiChildProc(w, m, wp, lp);
  }
};

}  // namespace tavlin::childwin
