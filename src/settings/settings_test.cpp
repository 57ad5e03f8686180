/*
 * Tests where the settings file is placed, key reads and writes with cutting, the fall-back to
 * defaults when the file cannot be used, and PathCheck's accepted and refused paths. Each settings
 * test points TAVLIN_HOME at a temporary directory for this process. The settings file is removed
 * before and after each test, so every test starts with no keys.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "os/files.h"

namespace tavlin {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps separate runs of the test binary from sharing one directory.
    home_ = ::testing::TempDir() + "settings_home_" + std::to_string(::getpid());
    ::setenv("TAVLIN_HOME", home_.c_str(), 1);
    platform::RemoveFile(home_ + "/tavlin.INI");
  }
  void TearDown() override { platform::RemoveFile(home_ + "/tavlin.INI"); }
  std::string home_;
};

TEST_F(SettingsTest, FileLivesInTheSettingsDirectory) {
  EXPECT_EQ(SettingsFilePath(), home_ + "/tavlin.INI");
  EXPECT_TRUE(platform::IsDirectory(home_));
  ::unsetenv("TAVLIN_HOME");
  ::setenv("XDG_CONFIG_HOME", (home_ + "/xdg").c_str(), 1);
  // With TAVLIN_HOME unset, an absolute XDG_CONFIG_HOME gets "/tavlin" appended. The environment
  // is then put back so later tests find their own home.
  EXPECT_EQ(SettingsDirectory(), home_ + "/xdg/tavlin");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("TAVLIN_HOME", home_.c_str(), 1);
}

TEST_F(SettingsTest, ReadWriteAndCut) {
  char buffer[8];
  // A missing key gives the default, here "Open", which is 4 characters.
  EXPECT_EQ(ProfileRead("DefaultRscCalendar", "Open", buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, "Open");
  EXPECT_EQ(ProfileRead("Missing", {}, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_NE(ProfileWrite("RptFontFaceName", "Courier New"), 0);
  EXPECT_EQ(ProfileRead("RptFontFaceName", "", buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "Courier");
  // The uncut read uses a key in different case and expects the full value. So key lookup in the
  // profile file is expected to ignore case.
  EXPECT_EQ(ProfileRead("rptfontfacename"), "Courier New");
}

TEST_F(SettingsTest, UnusableSettingsFileGivesDefaults) {
  // A directory placed where the settings file belongs makes reads return the default and writes
  // return 0.
  ASSERT_TRUE(platform::MakeDirectories(home_ + "/tavlin.INI"));  // a directory in its place
  EXPECT_EQ(ProfileRead("AutoOpenOnStart", "x"), "x");
  EXPECT_EQ(ProfileWrite("AutoOpenOnStart", "last"), 0);
  ::rmdir((home_ + "/tavlin.INI").c_str());
}

TEST(PathCheckTest, OnlyAbsoluteExistingDirectories) {
  std::string start = platform::CurrentDirectory();
  // The path is made canonical so that it matches what CurrentDirectory reports after the change
  // at the end.
  std::string dir = platform::CanonicalPath(::testing::TempDir());
  std::string previous;
  struct Case {
    std::string path;
    int result;
  } cases[] = {
      {dir, 1},         {"/", 1},      {dir + "/", 1},      {"relative", 0},
      {"", 0},          {dir + "/..", 0}, {dir + "/../tmp", 0}, {dir + "/no-such-dir", 0},
      {"/etc/hostname", 0}, {dir + "/..hidden-not-parent", 0},
  };
  // Every case runs without `stay`, so `previous` and the current directory must both equal the
  // start, whatever the result. "..hidden-not-parent" passes the ".." check and fails only because
  // no such directory exists.
  for (const auto& c : cases) {
    EXPECT_EQ(PathCheck(c.path, false, &previous), c.result) << c.path;
    EXPECT_EQ(previous, start);
    EXPECT_EQ(platform::CurrentDirectory(), start) << c.path;
  }
  // With `stay`, a successful check leaves the tested directory current and a failed one leaves it
  // unchanged. The start directory is restored by hand at the end.
  EXPECT_EQ(PathCheck(dir, true), 1);
  EXPECT_EQ(platform::CurrentDirectory(), dir);
  EXPECT_EQ(PathCheck("/no-such-dir", true), 0);
  EXPECT_EQ(platform::CurrentDirectory(), dir);
  platform::SetCurrentDirectory(start);
}

}  // namespace
}  // namespace tavlin
