/*
 * Tests of start-up run through ShellFixture: each case writes settings, calls Start
 * (ShellStartup, then the posted messages, so 1029 attaches the directory) and checks the settings
 * file, the shared globals, the frame title, the menu and the message boxes. A test that starts
 * more than once destroys the frame, calls SettleQuit so the next modal dialog does not end at
 * once, and calls CatalogDiscard so the next attach opens the catalogs anew. The two-copy case
 * runs this test program again as ShellPeer.RunAsOtherCopy. The two processes share the instance
 * runtime directory and signal each other with "ready" and "stop" files in the case directory.
 */
#include "shell/shell.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "messages/log.h"
#include "platform/platform_test_support.h"
#include "platform/window_system.h"
#include "resources/shell_resources.h"
#include "shell/shell_test_support.h"

namespace tavlin {
namespace {

using namespace shell_test;

using ShellStartupTest = ShellFixture;

// DefaultGridLines is already stored with its own value, so it is left out of the order checked
// below.
TEST_F(ShellStartupTest, WritesEveryDefaultInOrder) {
  ProfileWrite("DefaultDataPath", "CURRENT_DIR");
  ProfileWrite("DefaultGridLines", "1 2 3");
  Start();
  const std::string ini = ReadFile(SettingsFilePath());
  const std::vector<std::string> in_order = {
      "Version=2.2",           "DefaultRscCalendar=Open",      "DefaultHelpPath=CURRENT_DIR",
      "DefaultGridBkgd=192 192 192", "DefaultGridLabels=0 0 0", "DefaultEventBkgd=255 255 255",
      "DefaultEventText=0 0 0",  "DefaultEventBorder=0 0 0",     "AutoOpenOnStart=",
      "LastClosedPlan=",       "AutoOpenName=",                "RptFontFaceName=Courier New",
      "RptFontPtSize=12"};
  // Each line is searched for from where the one before it was found, so a default written ahead
  // of its predecessor fails the test.
  std::size_t at = 0;
  for (const std::string& line : in_order) {
    const std::size_t found = ini.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " after " << at << " in\n" << ini;
    at = found;
  }
  // What was there stays, and is taken.
  EXPECT_NE(ini.find("DefaultGridLines=1 2 3"), std::string::npos);
  // Index 2 is DefaultGridLines, so the stored "1 2 3" is read as red 1, green 2, blue 3.
  EXPECT_EQ(DefaultColors[2], platform::Rgb(1, 2, 3));
  EXPECT_EQ(DefaultColors[0], platform::Rgb(192, 192, 192));
  EXPECT_EQ(RptFontFaceName, "Courier New");
  EXPECT_EQ(RptFontPtSize, 12);
}

TEST_F(ShellStartupTest, ReportFontSizeIsClamped) {
  struct Case {
    const char* stored;
    int size;
  };
  // "4" is raised to the minimum of 6 and "30" lowered to the maximum of 18. "10" is taken as it
  // is, and "x", not a number, gives the default of 12.
  for (const Case& c : {Case{"4", 6}, Case{"30", 18}, Case{"10", 10}, Case{"x", 12}}) {
    ProfileWrite("RptFontPtSize", c.stored);
    Start();
    EXPECT_EQ(RptFontPtSize, c.size) << c.stored;
    // Clamping changes only the value in use; the text in the settings file is kept.
    EXPECT_EQ(ProfileRead("RptFontPtSize"), c.stored);
    platform::DestroyWindow(FrameWindow);
    SettleQuit();
  }
}

// Without settings, DefaultDataPath defaults to CURRENT_DIR, and SetUp made data_ current, so
// data_ is attached and its catalogs are created.
TEST_F(ShellStartupTest, AttachesTheStartDirectoryAndLogsThere) {
  Start();
  ASSERT_NE(FrameWindow, nullptr);
  EXPECT_EQ(platform::GetWindowText(FrameWindow), "TAVLIN 2.2 - " + Canonical(data_));
  EXPECT_EQ(DataDirectory, Canonical(data_));
  EXPECT_GT(CalendarSlot, 0);
  EXPECT_GT(PlanIndexSlot, 0);
  EXPECT_TRUE(platform::FileExists(data_ + "/ztcal.dat"));
  // Nothing to open in the new directory: the attach showed Welcome once.
  EXPECT_EQ(driver_.opened(), std::vector<int>{kDlgWelcome});
  LogMessage(0, "hello");
  EXPECT_NE(ReadFile(data_ + "/tavlin.LOG").find("hello"), std::string::npos);
}

// The frame must be at least 640 by 480, or the whole work area if that is smaller, and at least
// half the screen wide.
TEST_F(ShellStartupTest, TheFrameTakesAShareOfTheScreenAndIsRememberedWhereItWas) {
  Start();
  const platform::Rect screen = platform::GetScreenWorkArea(nullptr);
  platform::Rect first = platform::GetPlacement(FrameWindow);
  EXPECT_GE(first.width(), std::min(640, screen.width()));
  EXPECT_GE(first.height(), std::min(480, screen.height()));
  EXPECT_GE(first.width(), screen.width() / 2);
  platform::MoveWindow(FrameWindow, screen.left + 20, screen.top + 30, 600, 450);
  platform::RunPostedMessages();
  const platform::Rect moved = platform::GetPlacement(FrameWindow);
  platform::DestroyWindow(FrameWindow);
  SettleQuit();
  CatalogDiscard();
  // FramePlacement is written when the frame is destroyed, and the next start puts the frame back
  // where it was.
  EXPECT_FALSE(ProfileRead("FramePlacement").empty());
  Start();
  EXPECT_EQ(platform::GetPlacement(FrameWindow), moved);
  // A place off every screen is not used.
  platform::DestroyWindow(FrameWindow);
  SettleQuit();
  CatalogDiscard();
  ProfileWrite("FramePlacement", "-5000 -5000 600 450");
  Start();
  const platform::Rect again = platform::GetPlacement(FrameWindow);
  EXPECT_GE(again.left, screen.left);
  EXPECT_GE(again.top, screen.top);
}

// With a data directory every one of these items is enabled; 3, 4, 5, 7, 10, 12, 20, 21, 32, 34
// and 35 stay grey at start.
TEST_F(ShellStartupTest, MenuWithAndWithoutDataDirectory) {
  Start();
  for (int id : {1, 2, 6, 8, 9, 23, 24, 25, 33, 38, 39}) EXPECT_TRUE(MenuEnabled(id)) << id;
  for (int id : {3, 4, 5, 7, 10, 12, 20, 21, 32, 34, 35}) EXPECT_FALSE(MenuEnabled(id)) << id;
  platform::DestroyWindow(FrameWindow);
  SettleQuit();
  CatalogDiscard();

  // A catalog that exists but cannot be read: the directory is let go.
  WriteFile(data_ + "/ztcal.dat", "not a record file");
  // Boxes from the first start are cleared, so the first box shown is the one from the failed
  // attach.
  boxes_.Clear();
  Start();
  EXPECT_EQ(platform::GetWindowText(FrameWindow), "TAVLIN 2.2 - (data directory not specified)");
  EXPECT_TRUE(DataDirectory.empty());
  EXPECT_EQ(CalendarSlot, 0);
  EXPECT_EQ(ReadFile(data_ + "/ztcal.dat"), "not a record file");
  ASSERT_FALSE(boxes_.shown().empty());
  EXPECT_NE(boxes_.shown()[0].text.find("cannot be opened"), std::string::npos);
  // Only the items that need no data directory stay enabled; 1, 2, 6 and 23 need one.
  for (int id : {8, 9, 33, 38, 39}) EXPECT_TRUE(MenuEnabled(id)) << id;
  for (int id : {1, 2, 6, 23}) EXPECT_FALSE(MenuEnabled(id)) << id;
}

// "ini" and, below, "INI" both make DataPath the source. A DataPath that does not exist falls back
// to the current directory, with an error box.
TEST_F(ShellStartupTest, InvalidDataPathFromSettingsFallsBackToStart) {
  ProfileWrite("DefaultDataPath", "ini");
  ProfileWrite("DataPath", "/no/such/dir");
  Start();
  ASSERT_FALSE(boxes_.shown().empty());
  EXPECT_EQ(boxes_.shown()[0].text, "Data Directory path \"/no/such/dir\" from .ini file not "
                                    "valid. Defaulting to " + platform::CurrentDirectory());
  EXPECT_EQ(boxes_.shown()[0].caption, "Error");
  EXPECT_EQ(DataDirectory, Canonical(data_));
}

// An existing DataPath is attached without a message, and its catalogs are created there.
TEST_F(ShellStartupTest, DataPathFromSettingsIsAttached) {
  const std::string other = base_ + "/other";
  platform::MakeDirectories(other);
  ProfileWrite("DefaultDataPath", "INI");
  ProfileWrite("DataPath", other);
  Start();
  EXPECT_TRUE(boxes_.shown().empty());
  EXPECT_EQ(DataDirectory, Canonical(other));
  EXPECT_TRUE(platform::FileExists(other + "/ztidx.dat"));
}

// TAVLIN_HOME is pointed below a regular file, so the settings directory cannot be made. It is
// restored right after Start, so later tests see the old value.
TEST_F(ShellStartupTest, WithoutASettingsDirectoryTheProgramRunsOnDefaults) {
  const std::string home = std::getenv("TAVLIN_HOME") ? std::getenv("TAVLIN_HOME") : "";
  WriteFile(base_ + "/file", "");
  setenv("TAVLIN_HOME", (base_ + "/file/tavlin").c_str(), 1);
  Start();
  setenv("TAVLIN_HOME", home.c_str(), 1);
  ASSERT_NE(FrameWindow, nullptr);
  ASSERT_FALSE(boxes_.shown().empty());
  EXPECT_NE(boxes_.shown()[0].text.find("settings directory cannot be created"), std::string::npos);
  EXPECT_NE(ReadFile(data_ + "/tavlin.LOG").find("*ERROR* Unable to access the Windows Directory."),
            std::string::npos);
  EXPECT_EQ(RptFontPtSize, 12);
  EXPECT_EQ(DefaultColors[3], platform::Rgb(255, 255, 255));
  EXPECT_EQ(DataDirectory, Canonical(data_));
}

// --- two running copies -----------------------------------------------------

constexpr const char* kPeerEnv = "TAVLIN_SHELL_TEST_PEER";

// Runs as the other copy when the test program starts itself: attaches the
// directory named in the environment and runs until told to stop.
TEST(ShellPeer, RunAsOtherCopy) {
  // The case runs only in the child started by the two-copy test; in a normal run it is skipped.
  const char* dir = std::getenv(kPeerEnv);
  if (dir == nullptr) GTEST_SKIP() << "only as the other copy";
  // The same runtime directory as the parent lets both copies reach each other over the instance
  // channel.
  platform::SetInstanceRuntimeDirectory(std::getenv("TAVLIN_SHELL_TEST_RUNTIME"));
  platform::SetCurrentDirectory(dir);
  platform::ModalDialogDriver driver;
  platform::ScriptedMessageBoxes boxes;
  ASSERT_EQ(ShellStartup(platform::kSwShowNormal), 1);
  platform::RunPostedMessages();
  // The file is written one level above the data directory, which is base_ of the parent, and it
  // tells the parent the attach is done.
  WriteFile(std::string(dir) + "/../ready", DataDirectory);
  const std::string stop = std::string(dir) + "/../stop";
  // Messages are pumped so that this copy answers the instance check. It waits at most 2000 x 10
  // ms = 20 s for "stop", then closes as the program does.
  for (int i = 0; i < 2000 && !platform::FileExists(stop); ++i) {
    platform::RunPostedMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  platform::DestroyWindow(FrameWindow);
  SettleQuit();
  ShellShutdown();
}

TEST_F(ShellStartupTest, ASecondCopyOnTheSameDirectoryIsTurnedAwayAndEnds) {
  const std::string peer_home = base_ + "/peerhome";
  platform::MakeDirectories(peer_home);
  // The environment of the other copy, made before the fork.
  std::vector<std::string> env = {std::string(kPeerEnv) + "=" + data_,
                                  "TAVLIN_SHELL_TEST_RUNTIME=" + runtime_,
                                  "TAVLIN_HOME=" + peer_home, "QT_QPA_PLATFORM=offscreen",
                                  "TMPDIR=" + base_};
  // Only these variables are passed on from the parent; the rest of its environment is left out.
  for (const char* keep : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char self[4096] = {};
  // One byte is held back and the buffer starts as zeros, so the path readlink returns always ends
  // in a zero.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  char arg0[] = "shell_test";
  char arg1[] = "--gtest_filter=ShellPeer.RunAsOtherCopy";
  char* argv[] = {arg0, arg1, nullptr};
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execve(self, argv, envp.data());
    // This is reached only if execve fails; 127 makes the exit-status check below fail.
    _exit(127);
  }
  // The wait for the peer's "ready" lasts at most 1000 x 10 ms = 10 s.
  for (int i = 0; i < 1000 && !platform::FileExists(base_ + "/ready"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(platform::FileExists(base_ + "/ready"));
  // The same directory, spelled another way.
  platform::SetCurrentDirectory(data_ + "/../data/.");
  Start();
  // "stop" is written only after Start returns, so the peer is still running while this copy asks
  // about the directory.
  WriteFile(base_ + "/stop", "");
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // Exactly one box is shown: the refusal. This copy opened no catalogs, its frame was destroyed
  // and no dialog was opened.
  ASSERT_EQ(boxes_.shown().size(), 1u);
  // The path is carried whole, however long; no Open dialog follows, and
  // this copy ends.
  const std::string whole = "Data directory \"" + Canonical(data_) +
                            "\" is being used.   The copy of the program that uses it comes to the "
                            "front; this one ends.";
  EXPECT_EQ(boxes_.shown()[0].text, whole);
  EXPECT_EQ(boxes_.shown()[0].caption, "Orvanta");
  EXPECT_EQ(CalendarSlot, 0);
  EXPECT_FALSE(platform::IsWindow(FrameWindow));
  EXPECT_TRUE(driver_.opened().empty());
}

}  // namespace
}  // namespace tavlin
