// Test fixture of the shell: a private data directory and settings file,
// the frame started as the program starts it, and helpers to act on it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "childwin/child_window.h"
#include "os/files.h"
#include "os/message_box.h"
#include "platform/dialog.h"
#include "platform/instance_channel.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/test_hooks.h"
#include "platform/window.h"
#include "recfile/rec_file.h"
#include "settings/settings.h"
#include "shell/child_kinds.h"
#include "shell/shell.h"

namespace tavlin::shell_test {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// After the frame was destroyed its quit message may have been seen; the
// next modal dialog would end at once. Consume it.
inline void SettleQuit() {
  platform::RunPostedMessages();
  if (!platform::PumpWaitingMessages()) {
    platform::PostQuitMessage(0);
    platform::RunMessageLoop(nullptr);
  }
}

// Whether the frame menu's item `id` is enabled.
inline bool MenuEnabled(int id) {
  platform::MenuItemInfo info;
  if (!platform::FindMenuItem(platform::GetMenu(FrameWindow), id, &info)) return false;
  return info.enabled;
}

// Whether catalog file `name` of `directory` holds a record `key` on disk
// (read without a working copy).
inline bool OnDisk(const std::string& directory, const char* name, std::string_view key) {
  const int slot = RecFileOpen(nullptr, DataFilePath(directory, name), kRecOpenReadOnly);
  if (slot <= 0) return false;
  char k[16] = {};
  SetText(k, key);
  const bool found = RecFind(slot, k, 'e', nullptr) > 0;
  RecFileClose(slot, 0);
  return found;
}

class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    base_ = platform::CurrentDirectory();
    if (base_.empty() || base_.back() != '/') base_ += '/';
    base_ += "case" + std::to_string(getpid()) + "_" + std::to_string(++serial);
    data_ = base_ + "/data";
    ASSERT_TRUE(platform::MakeDirectories(data_));
    std::remove(SettingsFilePath().c_str());
    runtime_ = "/tmp/tvsh" + std::to_string(getpid());
    platform::MakeDirectories(runtime_);
    platform::SetInstanceRuntimeDirectory(runtime_);
    ResetChildKindProcs();
    SetShellCommandHooks({});
    // The tests of the frame stand in for every kind of window and for
    // printing and reports, so every command of a kind is there.
    childwin::SetFeatures({true, true, true});
    start_dir_ = platform::CurrentDirectory();
    platform::SetCurrentDirectory(data_);
  }

  void TearDown() override {
    if (FrameWindow != nullptr && platform::IsWindow(FrameWindow)) {
      platform::DestroyWindow(FrameWindow);
    }
    SettleQuit();
    ShellShutdown();
    CatalogDiscard();
    ResetChildKindProcs();
    childwin::SetFeatures({});
    platform::SetInstanceRuntimeDirectory("");
    platform::SetCurrentDirectory(start_dir_);
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
    std::filesystem::remove_all(runtime_, ignored);
  }

  // Starts the program; the Open dialog of the attach is cancelled unless
  // the test queued an action for it.
  void Start() {
    ASSERT_EQ(ShellStartup(platform::kSwShowNormal), 1);
    platform::RunPostedMessages();
  }

  std::string Canonical(const std::string& path) { return platform::CanonicalPath(path); }

  void AddCalendar(const std::string& name) {
    CalendarRecord cal;
    CalMakeOpen(&cal);
    SetText(cal.calName, name);
    ASSERT_GT(RecWrite(CalendarSlot, &cal, static_cast<std::uint16_t>(CalRecordLength(cal))), 0);
  }
  void AddResource(const std::string& name, const std::string& calendar) {
    ResourceRecord rsc;
    RscMakeTimeOnly(&rsc);
    SetText(rsc.rscName, name);
    SetText(rsc.rscCalendar, calendar);
    ASSERT_GT(RecWrite(ResourceSlot, &rsc, sizeof rsc), 0);
  }
  void AddPlanIndex(const std::string& name, const std::string& file) {
    PlanIndexEntry entry{};
    SetText(entry.indexPlanName, name);
    SetText(entry.indexFileName, file);
    ASSERT_GT(RecWrite(PlanIndexSlot, &entry, sizeof entry), 0);
  }

  std::string base_;
  std::string data_;
  std::string runtime_;
  std::string start_dir_;
  platform::ModalDialogDriver driver_;
  platform::ScriptedMessageBoxes boxes_;
};

}  // namespace tavlin::shell_test
