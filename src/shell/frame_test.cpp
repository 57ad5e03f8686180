/*
 * Tests the frame window's commands and keys over child windows of a test kind, not the empty
 * child. TestKindProc records every close question and command, refuses to close the one window
 * named by g_refuse, and passes everything else on to EmptyChildProc. TestSave and TestSaveAs let
 * the frame's Save and Save As paths be watched. SetUp clears the globals and installs these
 * routines for all three kinds, so each test starts from a known state. The tests cover New, the
 * accelerator keys, Close All and Exit with refusals, catalog commits, Save As name checks,
 * auto-open at start, the Directories dialog, help and the record self-test.
 */
#include <algorithm>
#include <cstdlib>
#include <map>

#include "messages/log.h"
#include "platform/help.h"
#include "resources/shell_resources.h"
#include "shell/shell_test_support.h"

namespace tavlin {
namespace {

using namespace shell_test;

// A child kind whose windows refuse to close while `g_refuse` names them,
// and that counts the close questions asked.
std::map<platform::WindowHandle, int> g_asked;
platform::WindowHandle g_refuse = nullptr;
std::vector<std::pair<platform::WindowHandle, std::string>> g_saved_as;
std::vector<std::pair<platform::WindowHandle, int>> g_commands;

platform::LResult TestKindProc(platform::WindowHandle w, unsigned m, platform::WParam wp,
                               platform::LParam lp) {
  if (m == platform::kWmClose || m == platform::kWmQueryEndSession) {
    ++g_asked[w];
    // A refusal is reported as handled (0) without destroying the window, so the frame sees it
    // still exists.
    if (w == g_refuse) return 0;
    if (m == platform::kWmClose) {
      platform::MdiDestroy(MdiClientWindow, w);
      return 0;
    }
    // The query at session end is answered non-zero when the window may go. Only WM_CLOSE
    // destroys.
    return 1;
  }
  if (m == platform::kWmCommand) g_commands.emplace_back(w, platform::CommandId(wp));
  return EmptyChildProc(w, m, wp, lp);
}

std::string TestName(platform::WindowHandle w) {
  // Reads the name string stored behind the pointer at window offset 8, or returns empty when none
  // is set.
  const char* record = platform::GetWindowPointer<const char>(w, 8);
  return record ? std::string(record) : std::string();
}

// Returns 0 for "UNTITLED", which makes the frame run Save As.
int TestSave(platform::WindowHandle w) { return ChildName(w) == "UNTITLED" ? 0 : 1; }
int TestSaveAs(platform::WindowHandle w, std::string_view name) {
  g_saved_as.emplace_back(w, std::string(name));
  return 1;
}

class FrameTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    g_asked.clear();
    g_refuse = nullptr;
    g_saved_as.clear();
    g_commands.clear();
    ChildKindProcs procs;
    procs.procedure = TestKindProc;
    procs.save = TestSave;
    procs.save_as = TestSaveAs;
    procs.name = TestName;
    for (int kind : {kKindPlan, kKindCalendar, kKindResource}) SetChildKindProcs(kind, procs);
  }

  platform::WindowHandle Child(int kind, const std::string& name) {
    CurrentName = name;
    platform::WindowHandle w = ShellCreateChild(kind);
    platform::RunPostedMessages();
    return w;
  }

  void Command(int id) {
    platform::PostMessage(FrameWindow, platform::kWmCommand, platform::MakeWParam(id, 0), 0);
    platform::RunPostedMessages();
  }

  std::vector<platform::WindowHandle> Children() {
    std::vector<platform::WindowHandle> out;
    platform::EnumChildWindows(MdiClientWindow, [&](platform::WindowHandle c) {
      // Windows with an owner are skipped. Icon titles are owned, so only the real MDI children
      // are collected.
      if (platform::GetWindow(c, platform::kGwOwner) == nullptr) out.push_back(c);
      return true;
    });
    return out;
  }
};

TEST_F(FrameTest, NewCreatesTheChosenKindAndItEnablesItsCommands) {
  struct Case {
    int radio;
    int kind;
    const char* caption;
    std::string_view accelerators;
    std::vector<int> enabled;
    std::vector<int> greyed;
  };
  // Each kind must end up with its own caption, accelerator table, enabled and greyed menu ids.
  // Plans use the table that maps the Delete key; calendars and resources use the table without
  // it.
  const std::vector<Case> cases = {
      {311, kKindPlan, "Plan: UNTITLED", kAccTableName, {3, 4, 5, 10, 12, 21, 32, 33}, {20}},
      {313, kKindCalendar, "Calendar: UNTITLED", kAccTableNoDeleteName, {3, 4, 20, 32, 33}, {10, 12, 21, 35}},
      {312, kKindResource, "Resource: UNTITLED", kAccTableNoDeleteName, {3, 4, 7, 23}, {10, 20, 21, 32, 35}},
  };
  Start();
  for (const Case& c : cases) {
    driver_.OnDialog(kDlgNew, [&](platform::WindowHandle d) {
      platform::ClickButton(d, c.radio);
      platform::RunPostedMessages();
      platform::ClickButton(d, 1);
    });
    Command(1);
    platform::WindowHandle child = platform::MdiGetActive(MdiClientWindow);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(platform::GetWindowWord(child, 0), c.kind);
    EXPECT_EQ(platform::GetWindowText(child), c.caption);
    EXPECT_EQ(platform::CurrentAccelerators(), platform::LoadAccelerators(c.accelerators));
    for (int id : c.enabled) EXPECT_TRUE(MenuEnabled(id)) << c.caption << " " << id;
    for (int id : c.greyed) EXPECT_FALSE(MenuEnabled(id)) << c.caption << " " << id;
  }
}

TEST_F(FrameTest, KeysReachTheFrameAndDeleteOnlyAPlan) {
  Start();
  // F1 and Ctrl+N are pressed on the frame and must work there without any child.
  platform::PressKey(FrameWindow, platform::kVkF1);
  EXPECT_TRUE(platform::IsHelpShown("tavlin.hlp"));
  platform::PressKey(FrameWindow, 'N', platform::kMkControl);
  platform::RunPostedMessages();
  EXPECT_EQ(driver_.opened().back(), kDlgNew);

  platform::WindowHandle plan = Child(kKindPlan, "P1");
  // With the plan's accelerators, the Delete key becomes command 12 and is sent to the plan
  // window.
  platform::PressKey(plan, platform::kVkDelete);
  platform::RunPostedMessages();
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_commands[0], std::make_pair(plan, 12));

  platform::WindowHandle cal = Child(kKindCalendar, "Open");
  g_commands.clear();
  // A calendar's table has no Delete entry, so only Ctrl+P arrives, as command 7.
  platform::PressKey(cal, platform::kVkDelete);
  platform::PressKey(cal, 'P', platform::kMkControl);
  platform::RunPostedMessages();
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_commands[0], std::make_pair(cal, 7));
}

TEST_F(FrameTest, LastChildClosedCommitsTheCatalogs) {
  Start();
  platform::WindowHandle cal = Child(kKindCalendar, "Open");
  AddCalendar("Work");
  platform::RunPostedMessages();
  // Adding a calendar changes only the working copy. ztcal.dat on disk does not get it until the
  // last child closes.
  EXPECT_FALSE(OnDisk(data_, "ztcal.dat", "Work"));
  platform::SendMessage(cal, platform::kWmClose, 0, 0);
  platform::RunPostedMessages();
  EXPECT_TRUE(OnDisk(data_, "ztcal.dat", "Work"));
  // After the commit the catalog is reopened on a fresh working copy, so CalendarSlot is valid
  // again. With no child left, menu item 3 is greyed.
  EXPECT_GT(CalendarSlot, 0);  // open again on a fresh working copy
  EXPECT_FALSE(MenuEnabled(3));
}

TEST_F(FrameTest, ExitCancelledByAChildChangesNothing) {
  Start();
  Child(kKindPlan, "P1");
  platform::WindowHandle refusing = Child(kKindCalendar, "Open");
  AddCalendar("Work");
  g_refuse = refusing;
  // Exit asks each child in turn. A single refusal keeps the frame, skips the commit and leaves
  // LastClosedPlan unwritten.
  Command(9);
  EXPECT_TRUE(platform::IsWindow(FrameWindow));
  EXPECT_TRUE(platform::IsWindow(refusing));
  EXPECT_FALSE(OnDisk(data_, "ztcal.dat", "Work"));
  EXPECT_EQ(ProfileRead("LastClosedPlan"), "");

  // Once it lets go, Exit keeps the plan closed last and commits.
  g_refuse = nullptr;
  Command(9);
  // A successful Exit destroys the frame, which resets FrameWindow. It stores the name of the last
  // plan closed and commits the catalogs.
  EXPECT_EQ(FrameWindow, nullptr);
  EXPECT_EQ(ProfileRead("LastClosedPlan"), "P1");
  EXPECT_TRUE(OnDisk(data_, "ztcal.dat", "Work"));
}

TEST_F(FrameTest, CloseAllAsksEachChildAndStopsAtARefusal) {
  Start();
  platform::WindowHandle a = Child(kKindPlan, "A");
  platform::WindowHandle b = Child(kKindCalendar, "Open");
  platform::WindowHandle c = Child(kKindResource, "Time Only");
  const std::vector<platform::WindowHandle> walk = Children();
  ASSERT_EQ(walk.size(), 3u);
  // The refusal is set on the second window in enumeration order, the order in which Close All
  // walks the children.
  g_refuse = walk[1];
  Command(204);
  EXPECT_FALSE(platform::IsWindow(walk[0]));
  EXPECT_TRUE(platform::IsWindow(walk[1]));
  EXPECT_TRUE(platform::IsWindow(walk[2]));
  // The walk stops at the refusal, so the third window is never asked.
  EXPECT_EQ(g_asked[walk[2]], 0);
  (void)a;
  (void)b;
  (void)c;
}

TEST_F(FrameTest, CloseAllEndsAtAnIconTitle) {
  Start();
  Child(kKindPlan, "A");
  Child(kKindCalendar, "Open");
  Child(kKindResource, "Time Only");
  const std::vector<platform::WindowHandle> before = Children();
  ASSERT_EQ(before.size(), 3u);
  platform::WindowHandle iconic = before[1];
  platform::ShowWindow(iconic, platform::kSwMinimize);
  ASSERT_TRUE(platform::IsIconic(iconic));
  // The walk as the enumeration meets it: the icon title follows its child.
  std::vector<platform::WindowHandle> walk;
  // The full enumeration includes the owned icon title, which sits right after the minimized child
  // it belongs to.
  platform::EnumChildWindows(MdiClientWindow, [&](platform::WindowHandle w) {
    walk.push_back(w);
    return true;
  });
  const auto title = std::find_if(walk.begin(), walk.end(), [](platform::WindowHandle w) {
    return platform::GetWindow(w, platform::kGwOwner) != nullptr;
  });
  ASSERT_NE(title, walk.end());
  Command(204);
  // Windows before the icon title were asked once and closed. From the title on, none were asked
  // and all remain. The walk therefore ends at the title, whatever comes after it.
  for (auto it = walk.begin(); it != walk.end(); ++it) {
    if (it == title) continue;
    const bool before_title = it < title;
    EXPECT_EQ(g_asked[*it], before_title ? 1 : 0);
    EXPECT_EQ(platform::IsWindow(*it), !before_title);
  }
  EXPECT_LT(title, walk.end() - 1);  // something was left open
}

TEST_F(FrameTest, SaveOfAnUntitledChildRunsSaveAs) {
  Start();
  platform::WindowHandle cal = Child(kKindCalendar, "UNTITLED");
  driver_.OnDialog(kDlgSaveAs, [&](platform::WindowHandle d) {
    platform::TypeText(d, 105, "Night");
    platform::ClickButton(d, 1);
  });
  // Command 4 (Save) gets 0 from TestSave for "UNTITLED", runs Save As, and hands the typed name
  // to TestSaveAs.
  Command(4);
  ASSERT_EQ(g_saved_as.size(), 1u);
  EXPECT_EQ(g_saved_as[0].first, cal);
  EXPECT_EQ(g_saved_as[0].second, "Night");
  // A named child is saved without a dialog.
  Child(kKindCalendar, "Open");
  Command(4);
  // A named child saves through TestSave alone, so no second Save As is recorded.
  EXPECT_EQ(g_saved_as.size(), 1u);
}

TEST_F(FrameTest, SaveAsRefusesReservedAndUsedNames) {
  Start();
  Child(kKindCalendar, "UNTITLED");
  bool stayed_with_focus = false;
  driver_.OnDialog(kDlgSaveAs, [&](platform::WindowHandle d) {
    // "untitled" is refused as reserved although its case differs, and the box shows it as
    // "UNTITLED".
    platform::TypeText(d, 105, "untitled");
    platform::ClickButton(d, 1);
    platform::TypeText(d, 105, "Open");
    platform::ClickButton(d, 1);
    // After a refused name the dialog stays open with the focus back in edit 105.
    stayed_with_focus = platform::IsWindow(d) &&
                        platform::GetFocus() == platform::GetDlgItem(d, 105);
    platform::TypeText(d, 105, "");
    platform::ClickButton(d, 1);
    // The 18-character name is cut to 15 by the edit, and that name is accepted as the one Save
    // As.
    platform::TypeText(d, 105, "A23456789012345678");
    platform::ClickButton(d, 1);
  });
  Command(5);
  ASSERT_EQ(boxes_.shown().size(), 3u);
  EXPECT_EQ(boxes_.shown()[0].text, "The name \"UNTITLED\" is reserved.  Please use another.");
  EXPECT_EQ(boxes_.shown()[1].text, "The name \"Open\" is already used.  Please use another.");
  EXPECT_EQ(boxes_.shown()[2].text, "A name must be entered.");
  EXPECT_EQ(boxes_.shown()[0].caption, "Error");
  EXPECT_TRUE(stayed_with_focus);
  // Only 15 characters can be typed.
  ASSERT_EQ(g_saved_as.size(), 1u);
  EXPECT_EQ(g_saved_as[0].second, "A23456789012345");
}

TEST_F(FrameTest, AutoOpenOfTheLastPlan) {
  struct Case {
    const char* on_start;
    const char* last;
    const char* name;
    const char* opened;  // nullptr: nothing opens
  };
  // "last" opens LastClosedPlan, and "one" opens AutoOpenName. A last plan that is not in the
  // index, or an empty choice, opens nothing.
  const Case cases[] = {
      {"last", "P2", "", "P2"},
      {"one", "P2", "P1", "P1"},
      {"last", "Gone", "", nullptr},
      {"", "P2", "P1", nullptr},
  };
  for (const Case& c : cases) {
    ProfileWrite("AutoOpenOnStart", c.on_start);
    ProfileWrite("LastClosedPlan", c.last);
    ProfileWrite("AutoOpenName", c.name);
    // The plan index is built with the catalog opened directly before Start, so the auto-open
    // finds it at start.
    CatalogOpen(data_);
    AddPlanIndex("P1", "ZT940218.001");
    AddPlanIndex("P2", "ZT940218.002");
    CatalogClose();
    Start();
    platform::WindowHandle child = platform::MdiGetActive(MdiClientWindow);
    if (c.opened == nullptr) {
      EXPECT_EQ(child, nullptr) << c.on_start << c.last;
    } else {
      ASSERT_NE(child, nullptr) << c.opened;
      EXPECT_EQ(platform::GetWindowWord(child, 0), kKindPlan);
      EXPECT_EQ(platform::GetWindowText(child), std::string("Plan: ") + c.opened);
    }
    // Only the first Open dialog opens by itself.
    Command(2);
    // No handler is registered for this Open dialog, so the number of children must stay at what
    // start-up opened.
    EXPECT_EQ(Children().size(), c.opened ? 1u : 0u);
    platform::DestroyWindow(FrameWindow);
    // The frame is destroyed and the quit is settled before the next case calls Start again.
    SettleQuit();
  }
}

TEST_F(FrameTest, DirectoriesDialogAttachesTheNewDirectory) {
  const std::string other = base_ + "/other";
  platform::MakeDirectories(other);
  Start();
  Child(kKindCalendar, "Open");
  AddCalendar("Work");
  driver_.OnDialog(kDlgDirectories, [&](platform::WindowHandle d) {
    // A path that does not exist is refused, and the focus goes back to edit 146 with the dialog
    // still open.
    platform::TypeText(d, 146, "/no/such");
    platform::ClickButton(d, 1);
    EXPECT_EQ(platform::GetFocus(), platform::GetDlgItem(d, 146));
    // A trailing slash is accepted. DataPath is stored without it, since it must equal `other`.
    platform::TypeText(d, 146, other + "/");
    // Check box 148 makes the typed data path the saved default, written as "INI".
    platform::ClickButton(d, 148);
    platform::ClickButton(d, 1);
  });
  Command(33);
  ASSERT_FALSE(boxes_.shown().empty());
  EXPECT_EQ(boxes_.shown()[0].text, "Directory path \"/no/such\" is not valid.");
  EXPECT_EQ(ProfileRead("DefaultDataPath"), "INI");
  EXPECT_EQ(ProfileRead("DataPath"), other);
  EXPECT_EQ(platform::GetWindowText(FrameWindow), "TAVLIN 2.2 - " + Canonical(other));
  // Changing the data directory closes every child. The old directory's catalogs are committed
  // there before the new directory is attached.
  EXPECT_TRUE(Children().empty());
  EXPECT_TRUE(OnDisk(data_, "ztcal.dat", "Work"));
  EXPECT_TRUE(platform::FileExists(other + "/ztcal.dat"));
}

TEST_F(FrameTest, ADirectoryChangeAWindowRefusesToCloseForSaysSoAndKeepsTheDirectory) {
  const std::string other = base_ + "/other";
  platform::MakeDirectories(other);
  Start();
  const std::string attached = DataDirectory;
  platform::WindowHandle kept = Child(kKindPlan, "P1");
  g_refuse = kept;
  driver_.OnDialog(kDlgDirectories, [&](platform::WindowHandle d) {
    platform::TypeText(d, 146, other);
    platform::ClickButton(d, 1);
  });
  Command(33);
  EXPECT_TRUE(platform::IsWindow(kept));
  EXPECT_EQ(DataDirectory, attached);
  // One refusing window stops the change before any restart. The box names both the directory that
  // stays and the one asked for, and the new directory gets no catalog.
  EXPECT_FALSE(RestartFlag);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_NE(boxes_.shown()[0].text.find("stays \"" + attached + "\""), std::string::npos)
      << boxes_.shown()[0].text;
  EXPECT_NE(boxes_.shown()[0].text.find(other), std::string::npos);
  EXPECT_FALSE(platform::FileExists(other + "/ztcal.dat"));
}

TEST_F(FrameTest, ChangingOnlyTheHelpPathClosesNoWindow) {
  Start();
  platform::WindowHandle child = Child(kKindCalendar, "Open");
  driver_.OnDialog(kDlgDirectories, [&](platform::WindowHandle d) {
    platform::TypeText(d, 147, base_);
    platform::ClickButton(d, 149);
    // An empty data path means the start directory, which is already attached. No window closes,
    // and the data default is recorded as "CURRENT_DIR".
    platform::TypeText(d, 146, "");  // the start directory, which is attached
    platform::ClickButton(d, 148);
    platform::ClickButton(d, 1);
  });
  Command(33);
  EXPECT_TRUE(platform::IsWindow(child));
  EXPECT_EQ(HelpDirectory, base_);
  EXPECT_EQ(ProfileRead("DefaultHelpPath"), "INI");
  EXPECT_EQ(ProfileRead("HelpPath"), base_);
  EXPECT_EQ(ProfileRead("DefaultDataPath"), "CURRENT_DIR");
  EXPECT_FALSE(RestartFlag);
}

TEST_F(FrameTest, SaveAsDefaultIsKeptForATypedPathThatIsTheCurrentOne) {
  Start();
  platform::WindowHandle child = Child(kKindCalendar, "Open");
  driver_.OnDialog(kDlgDirectories, [&](platform::WindowHandle d) {
    // Typing the attached directory with a trailing slash counts as no change. Nothing closes, but
    // the default choice and the path are still stored.
    platform::TypeText(d, 146, DataDirectory + "/");
    platform::ClickButton(d, 148);
    platform::ClickButton(d, 1);
  });
  Command(33);
  EXPECT_TRUE(platform::IsWindow(child));
  EXPECT_FALSE(RestartFlag);
  EXPECT_EQ(ProfileRead("DefaultDataPath"), "INI");
  EXPECT_EQ(ProfileRead("DataPath"), DataDirectory);
}

TEST_F(FrameTest, BothDirectoriesAreCheckedBeforeEitherIsUsed) {
  const std::string other = base_ + "/other";
  platform::MakeDirectories(other);
  Start();
  platform::WindowHandle child = Child(kKindCalendar, "Open");
  const std::string attached = DataDirectory;
  // A bad help path must fail before the valid data path starts anything. It leaves no restart,
  // the old directory and the focus in edit 147.
  driver_.OnDialog(kDlgDirectories, [&](platform::WindowHandle d) {
    platform::TypeText(d, 146, other);
    platform::TypeText(d, 147, "/no/such/help");
    platform::ClickButton(d, 1);
    // The help path is refused: nothing has started closing meanwhile.
    EXPECT_FALSE(RestartFlag);
    EXPECT_EQ(DataDirectory, attached);
    EXPECT_EQ(platform::GetFocus(), platform::GetDlgItem(d, 147));
    platform::ClickButton(d, 2);
  });
  Command(33);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "Directory path \"/no/such/help\" is not valid.");
  EXPECT_TRUE(platform::IsWindow(child));
  EXPECT_EQ(DataDirectory, attached);
  EXPECT_FALSE(platform::FileExists(other + "/ztcal.dat"));
}

TEST_F(FrameTest, ATildeMeansTheHomeDirectory) {
  const std::string home = base_ + "/home";
  platform::MakeDirectories(home + "/help");
  const char* saved = std::getenv("HOME");
  const std::string saved_home = saved ? saved : "";
  ::setenv("HOME", home.c_str(), 1);
  Start();
  driver_.OnDialog(kDlgDirectories, [&](platform::WindowHandle d) {
    platform::TypeText(d, 147, "~/help");
    platform::ClickButton(d, 1);
  });
  Command(33);
  ::setenv("HOME", saved_home.c_str(), 1);
  EXPECT_TRUE(boxes_.shown().empty());
  EXPECT_EQ(HelpDirectory, home + "/help");
}

TEST_F(FrameTest, AFailedCommitKeepsTheCurrentDirectory) {
  const std::string other = base_ + "/other";
  platform::MakeDirectories(other);
  Start();
  AddCalendar("Work");
  platform::FileFaults faults;
  // Every file replace fails, so the commit to the old directory fails as well.
  faults.replace = [](const std::string&, const std::string&) { return false; };
  platform::SetFileFaultsForTest(faults);
  driver_.OnDialog(kDlgDirectories, [&](platform::WindowHandle d) {
    platform::TypeText(d, 146, other);
    platform::ClickButton(d, 1);
  });
  Command(33);
  platform::SetFileFaultsForTest({});
  // The failed commit keeps the old directory attached and the title unchanged, and a box is
  // shown.
  EXPECT_EQ(DataDirectory, Canonical(data_));
  EXPECT_EQ(platform::GetWindowText(FrameWindow), "TAVLIN 2.2 - " + Canonical(data_));
  EXPECT_FALSE(platform::FileExists(other + "/ztcal.dat"));
  ASSERT_FALSE(boxes_.shown().empty());
  // The change is still there and is committed with the next try.
  Child(kKindCalendar, "Open");
  // The pending change to the catalog survives, and the next last-child close commits it.
  platform::SendMessage(platform::MdiGetActive(MdiClientWindow), platform::kWmClose, 0, 0);
  platform::RunPostedMessages();
  EXPECT_TRUE(OnDisk(data_, "ztcal.dat", "Work"));
}

TEST_F(FrameTest, HelpShowsTheProgramsGuide) {
  Start();
  Command(38);
  EXPECT_TRUE(platform::IsHelpShown("tavlin.hlp"));
  // Exit also closes the help window that command 38 opened.
  Command(9);
  EXPECT_FALSE(platform::IsHelpShown("tavlin.hlp"));
}

TEST_F(FrameTest, SelfTestCommandsWorkOnTheTestFile) {
  Start();
  ASSERT_EQ(RecFileCreate(data_ + "/testz.dat", 64, 256, 64, 8, 0, 32, 4, 0), 1);
  LogSettings log{};
  LogGetSettings(&log);
  // Clearing the log options before the self-test commands run lets the checks below rely on the
  // text they find in the log.
  log.options = 0;
  LogSetSettings(&log);
  // The order matters: 105 runs before 103, so the record deleted by 105 is absent when 103 reads
  // all records.
  for (int id : {101, 102, 105, 103, 106, 107, 108, 109}) Command(id);
  const std::string text = ReadFile(data_ + "/tavlin.LOG");
  EXPECT_NE(text.find("added = {00000041(00)00000041}"), std::string::npos);
  EXPECT_NE(text.find("added = {00019169(04)00019169}"), std::string::npos);
  // 105 deleted the fifth record before 103 read them all.
  EXPECT_EQ(text.find("read = {00019169"), std::string::npos);
  EXPECT_NE(text.find("Reading all records..."), std::string::npos);
  EXPECT_NE(text.find("Free blocks = "), std::string::npos);
  EXPECT_NE(text.find("(1,8) content = 11"), std::string::npos);
  EXPECT_NE(text.find("(4,1) content = 48"), std::string::npos);
  EXPECT_NE(text.find("(2,5) content = "), std::string::npos);
  // The self-test commands also leave a calendar keyed "calendar a" in the calendar catalog, and
  // the test checks what RecFind returns for it.
  char key[16] = "calendar a";
  EXPECT_EQ(RecFind(CalendarSlot, key, 'e', nullptr), 500);
}

}  // namespace
}  // namespace tavlin
