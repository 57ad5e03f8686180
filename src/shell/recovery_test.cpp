// Attaching a data directory: the writer's lock, and what a killed run left.
#include "shell/recovery.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "plan/data_check.h"
#include "plan/plan_load.h"
#include "plan/plan_records.h"
#include "plan/plan_test_support.h"
#include "recfile/rec_engine.h"
#include "shell/shell_test_support.h"

namespace tavlin {
namespace {

using namespace shell_test;

class AttachTest : public ShellFixture {
 protected:
  // The plan "Bridge" with event "A", saved; then, when `edited`, a working
  // copy holding event "B" as a run killed with unsaved edits leaves it.
  void MakePlan(bool edited) {
    ASSERT_EQ(CatalogOpen(data_), 1);
    {
      PlanState plan;
      ASSERT_EQ(PlanOpen(&plan, data_, "UNTITLED"), 1);
      Put(plan, "A");
      SetText(plan.header.planName, "Bridge");
      ASSERT_GT(PlanWriteHeader(&plan), 0);
      ASSERT_EQ(RecFileClose(plan.slot, 1), 1);
      plan.slot = 0;
      AddPlanIndex("Bridge", plan.fileName);
    }
    ASSERT_EQ(CatalogClose(), 1);
    ASSERT_EQ(CatalogOpen(data_), 1);
    PlanState plan;
    ASSERT_EQ(PlanOpen(&plan, data_, "Bridge"), 1);
    if (edited) Put(plan, "B");
    std::filesystem::copy_file(RecFileWorkingPathForTest(plan.slot), data_ + "/~ZT1A2B.TMP");
    CatalogDiscard();
    std::filesystem::copy_file(data_ + "/ztcal.dat", data_ + "/~ZT0E0F.TMP");
  }
  static void Put(PlanState& plan, const char* name) {
    const auto bytes = EventRecordBuild(
        plantest::Event(name, kCalcDuration, plantest::At(2026, 3, 2, 8), {{"Time Only", "Open"}}));
    ASSERT_EQ(RecWrite(plan.slot, bytes.data(), static_cast<std::uint16_t>(bytes.size())),
              static_cast<std::int32_t>(bytes.size()));
  }
  // Whether "Bridge", opened as the plan window opens it, holds `event`
  // and is modified.
  std::pair<bool, bool> OpenBridge(const char* event) {
    PlanState plan;
    if (PlanOpen(&plan, DataDirectory, "Bridge") != 1 || PlanLoad(&plan, true) != 1) return {false, false};
    char key[16];
    SetText(key, event);
    return {PlanFindEntry(plan, key) > 0, plan.modified};
  }
  int PlanChildren() {
    int n = 0;
    for (platform::WindowHandle c = platform::GetWindow(MdiClientWindow, platform::kGwChild); c != nullptr;
         c = platform::GetWindow(c, platform::kGwHwndNext)) {
      n += ChildKind(c) == kKindPlan;
    }
    return n;
  }
};

TEST_F(AttachTest, UnsavedPlanEditsAreOfferedAndYesOpensThemAsEdits) {
  MakePlan(true);
  boxes_.Answer(platform::kIdYes);
  Start();
  ASSERT_FALSE(boxes_.shown().empty());
  EXPECT_EQ(boxes_.shown()[0].text.rfind("Recover the unsaved changes to plan \"Bridge\" from ", 0), 0u)
      << boxes_.shown()[0].text;
  EXPECT_EQ(boxes_.shown()[0].text.back(), '?');
  EXPECT_FALSE(platform::FileExists(data_ + "/~ZT0E0F.TMP"));  // a catalog's copy goes
  EXPECT_EQ(PlanChildren(), 1);
  EXPECT_EQ(OpenBridge("B"), (std::pair{true, true}));
  EXPECT_FALSE(platform::FileExists(data_ + "/~ZT1A2B.TMP"));  // now the open plan's copy, dropped
}

TEST_F(AttachTest, TheEndOfASessionDuringAMessageBoxDropsTheOpenPlansWorkingCopy) {
  // TERM while a modal box is up (a plan telling of its damaged records)
  // ends the program at once, without destroying its windows: the files
  // they hold are let go all the same, so no working copy is left.
  MakePlan(true);
  boxes_.Answer(platform::kIdNo);
  Start();
  PlanState plan;  // as an open plan window holds it
  ASSERT_EQ(PlanOpen(&plan, DataDirectory, "Bridge"), 1);
  auto copies = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(data_)) n += IsWorkingCopyName(e.path().filename().string());
    return n;
  };
  ASSERT_EQ(copies(), 4);  // the plan's and the three catalogs'
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ShellEndWithoutUser(true);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(copies(), 0);
}

TEST_F(AttachTest, NoDiscardsTheUnsavedEdits) {
  MakePlan(true);
  boxes_.Answer(platform::kIdNo);
  Start();
  EXPECT_FALSE(platform::FileExists(data_ + "/~ZT1A2B.TMP"));
  EXPECT_EQ(PlanChildren(), 0);
  EXPECT_EQ(OpenBridge("B"), (std::pair{false, false}));
  EXPECT_EQ(OpenBridge("A"), (std::pair{true, false}));
}

TEST_F(AttachTest, ACopyWithoutChangesIsRemovedWithoutAQuestion) {
  MakePlan(false);
  Start();
  for (const auto& box : boxes_.shown()) EXPECT_EQ(box.text.find("Recover"), std::string::npos) << box.text;
  EXPECT_FALSE(platform::FileExists(data_ + "/~ZT1A2B.TMP"));
  EXPECT_FALSE(platform::FileExists(data_ + "/~ZT0E0F.TMP"));
}

TEST_F(AttachTest, TheAttachedDirectoryIsLockedAndAHeldLockRefusesIt) {
  Start();
  ASSERT_GT(CalendarSlot, 0);
  DataDirectoryLock other;
  EXPECT_EQ(other.Take(data_, 0), 0);  // the program holds it
  platform::DestroyWindow(FrameWindow);
  SettleQuit();
  EXPECT_EQ(other.Take(data_, 0), 1);  // let go with the directory

  // Another writer holds it: the program says so (message 75) and runs
  // without a directory.
  boxes_.Clear();
  Start();
  ASSERT_FALSE(boxes_.shown().empty());
  EXPECT_EQ(boxes_.shown()[0].text.rfind("Data directory \"" + Canonical(data_) + "\" is being used.", 0), 0u);
  EXPECT_EQ(boxes_.shown()[0].caption, "Orvanta");
  EXPECT_EQ(CalendarSlot, 0);
  EXPECT_EQ(platform::GetWindowText(FrameWindow), "TAVLIN 2.2 - (data directory not specified)");
}

TEST_F(AttachTest, AnUnusableChannelDirectoryFallsBackToTheSettingsDirectory) {
  // Something not ours where the channel's sockets would go.
  const std::string planted = base_ + "/planted";
  WriteFile(planted, "");
  platform::SetInstanceRuntimeDirectory(planted);
  ASSERT_EQ(platform::InstanceRuntimeDirectory(), "");
  Start();
  EXPECT_EQ(platform::InstanceRuntimeDirectory(), SettingsDirectory() + "/channel");
  EXPECT_TRUE(platform::IsDirectory(SettingsDirectory() + "/channel"));
}

}  // namespace
}  // namespace tavlin
