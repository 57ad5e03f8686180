/*
 * Checks FormatText against the C library's number output and its handling of texts, missing or
 * mismatched arguments, odd formats and the length limit. The LogTest fixture points the
 * process-wide log settings at a per-process temporary file and restores the saved settings and
 * the test clock afterwards, so tests that change them leave no trace. The log tests cover time
 * stamps, class filtering, empty and cut lines, refusal to write through links or pipes, a log
 * locked by another holder, and relative paths. The last tests check VersionLabel and NotifyUser_,
 * whose message boxes are recorded by ScriptedMessageBoxes instead of being shown.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "messages/format_text.h"
#include "messages/log.h"
#include "messages/notify.h"
#include "os/clock.h"
#include "os/files.h"
#include "os/message_box.h"

namespace tavlin {
namespace {

// The initializer list's arguments live until the call returns, so text views into temporaries
// stay valid while FormatText reads them.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args,
                   std::size_t limit = 4096) {
  return FormatText(format, std::span<const FormatArg>(args.begin(), args.size()), limit);
}

// Conversions with numbers behave as the C library's.
TEST(FormatTextTest, NumbersAsTheCLibrary) {
  // Values are long long, so each argument is carried as a number through FormatArg's integral
  // constructor.
  struct Case {
    const char* format;
    long long value;
    const char* expected;
  } cases[] = {
      {"%d", -42, "-42"},
      {"%5.5u", 17, "00017"},
      {"%05.5u", 65535, "65535"},
      {"%04.4x", 0xBEEF, "beef"},
      {"%04.4x", 10, "000a"},
      {"%6.6d", 12, "000012"},
      {"%ld", 123456789, "123456789"},
      {"%.2ld", 5, "05"},
      {"%-6d|", 3, "3     |"},
      {"%+d", 3, "+3"},
      {"%X", 255, "FF"},
      {"%5u", 42, "   42"},
      {"%05d", -42, "-0042"},
      {"%u", 0, "0"},
      {"%lld", 5000000000LL, "5000000000"},
  };
  // Streams the format into the failure message, so a failing case names itself.
  for (const auto& c : cases) EXPECT_EQ(Format(c.format, {c.value}), c.expected) << c.format;
}

TEST(FormatTextTest, TextsCharactersAndOddFormats) {
  EXPECT_EQ(Format("Delete \"%s\" ?", {"Alpha"}), "Delete \"Alpha\" ?");
  EXPECT_EQ(Format("[%5s][%-5s][%.2s]", {"ab", "ab", "abc"}), "[   ab][ab   ][ab]");
  // 'A' is an integral type, so it is carried as the number 65 and printed through the low-byte
  // path, like 66.
  EXPECT_EQ(Format("%c %c", {'A', 66}), "A B");
  EXPECT_EQ(Format("%.2d:%.2d", {8, 5}), "08:05");
  EXPECT_EQ(Format("100%%", {}), "100%");
  // A byte count written as "%n" prints, and nothing is written through it.
  EXPECT_EQ(Format("failed for %n bytes.", {512}), "failed for 512 bytes.");
  // Missing arguments print as 0 or nothing; mismatched ones as what they are.
  EXPECT_EQ(Format("%d/%s/", {}), "0//");
  // The number 7 given to "%s" prints its digits; the text "x" given to "%d" prints as text.
  EXPECT_EQ(Format("%s and %d", {7, "x"}), "7 and x");
  // Unsigned conversions of negative values take the declared width.
  EXPECT_EQ(Format("%u %hu %x", {-1, -1, -2}), "4294967295 65535 fffffffe");
  // A format that ends inside a conversion, or an unknown conversion, is kept.
  EXPECT_EQ(Format("50%", {}), "50%");
  // The unknown conversion consumes no argument, so the 1 stays unused.
  EXPECT_EQ(Format("a %q b", {1}), "a %q b");
  EXPECT_EQ(Format("%05", {}), "%05");
  // A limit of 4 cuts plain text in the middle.
  EXPECT_EQ(Format("abcdef", {}, 4), "abcd");
  // A single 5000-character conversion overshoots the limit and is cut back to 255 by the final
  // resize.
  EXPECT_EQ(Format("%s", {std::string(5000, 'x')}, 255).size(), 255u);
  // The width is clamped to 1000, which stays under the 4096 limit.
  EXPECT_EQ(Format("%99999d", {1}, 4096).size(), 1000u);
}

// Log settings are process-wide, so each test saves them first and restores them in TearDown; the
// pid in the file name keeps separately running test processes from sharing a log.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogGetSettings(&saved_);
    path_ = ::testing::TempDir() + "log_test_" + std::to_string(::getpid()) + ".LOG";
    platform::RemoveFile(path_);
    Use(path_, 0);
  }
  void TearDown() override {
    LogSetSettings(&saved_);
    platform::SetClockForTest(nullptr);
    platform::RemoveFile(path_);
  }
  void Use(const std::string& path, std::uint16_t options, std::uint16_t mask = 0xFFFF) {
    // A zeroed record replaces all settings, which also resets lineCounter to 0.
    LogSettings s{};
    std::strncpy(s.path, path.c_str(), sizeof s.path - 1);
    s.options = options;
    s.classMask = mask;
    LogSetSettings(&s);
  }
  std::string Contents() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  LogSettings saved_{};
  std::string path_;
};

TEST_F(LogTest, AppendsLinesWithOrWithoutTimeStamp) {
  // 46 is the formatted message alone; neither the time stamp nor "\r\n" counts in the returned
  // length.
  EXPECT_EQ(LogMessage(0, "*ERROR* Unable to connect to {%s}", "/data/ztcal.dat"), 46);
  Use(path_, kLogTimeStamp);
  // The test clock fixes the time stamp; the day prints without a leading zero, as "Mar 2".
  platform::SetClockForTest([] { return *platform::ParseWallClock("2026-03-02 09:05:01"); });
  EXPECT_EQ(LogMessage(0, "second"), 6);
  platform::SetClockForTest([] { return *platform::ParseWallClock("2026-12-18 14:05:09"); });
  EXPECT_EQ(LogMessage(0, "third"), 5);
  EXPECT_EQ(Contents(),
            "*ERROR* Unable to connect to {/data/ztcal.dat}\r\n"
            "Mar 2 09:05:01 second\r\n"
            "Dec 18 14:05:09 third\r\n");
  // The first line was counted, then Use reset the counter, so only the two time-stamped lines
  // remain counted.
  LogSettings s{};
  LogGetSettings(&s);
  EXPECT_EQ(s.lineCounter, 2u);  // counted since the settings were last set
}

// A data directory of 1024 characters keeps its log inside it, never in a
// file of a cut name beside it.
TEST_F(LogTest, ALongPathIsKeptWhole) {
  // Adds 60-character directory levels until the path reaches 1000 characters, so the full log
  // path exceeds 1000 but still fits the settings field.
  std::string dir = ::testing::TempDir() + "log_long_" + std::to_string(::getpid());
  while (dir.size() < 1000) dir += "/" + std::string(60, 'd');
  ASSERT_TRUE(platform::MakeDirectories(dir));
  const std::string path = dir + "/tavlin.LOG";
  Use(path, 0);
  LogSettings s{};
  LogGetSettings(&s);
  EXPECT_EQ(std::string(s.path), path);
  EXPECT_GT(LogMessage(0, "kept"), 0);
  EXPECT_TRUE(platform::FileExists(path));
  // Removes the whole directory tree created for the test.
  std::filesystem::remove_all(::testing::TempDir() + "log_long_" + std::to_string(::getpid()));
}

TEST_F(LogTest, FiltersEmptiesAndCuts) {
  // With mask 0x0002, class 1 shares no bit and is dropped, class 3 shares bit 1, and class 0
  // bypasses the mask.
  Use(path_, 0, 0x0002);
  EXPECT_EQ(LogMessage(1, "filtered"), 0);
  EXPECT_EQ(LogMessage(3, "shares a bit"), 12);
  EXPECT_EQ(LogMessage(0, "class 0 always"), 14);
  EXPECT_EQ(LogMessage(0, "%s", ""), -1);
  // "%c" of 0 yields a NUL, which ends the line, so the message is empty and nothing is written.
  EXPECT_EQ(LogMessage(0, "%c%s", 0, "after a NUL"), -1);
  // 400 characters are cut to the 255-character line maximum.
  EXPECT_EQ(LogMessage(0, "%s", std::string(400, 'y')), 255);
  // Only the three accepted lines reach the file; filtered and empty messages leave nothing.
  EXPECT_EQ(Contents(), "shares a bit\r\nclass 0 always\r\n" + std::string(255, 'y') + "\r\n");
}

TEST_F(LogTest, UnwritableLogLosesTheLine) {
  // The directory does not exist, so the file can be neither opened nor created.
  Use("/nonexistent-dir/tavlin.LOG", 0);
  EXPECT_EQ(LogMessage(0, "lost"), -2);
}

TEST_F(LogTest, ALogPlantedAsALinkOrAPipeIsNeverWritten) {
  // A link to another file, a dangling link, a pipe: the line is lost and
  // nothing is written anywhere.
  const std::string target = path_ + ".target";
  std::ofstream(target) << "precious";
  ASSERT_EQ(::symlink(target.c_str(), path_.c_str()), 0);
  EXPECT_EQ(LogMessage(0, "through a link"), -2);
  platform::RemoveFile(path_);
  ASSERT_EQ(::symlink((target + ".absent").c_str(), path_.c_str()), 0);
  EXPECT_EQ(LogMessage(0, "through a dangling link"), -2);
  // Refusing the dangling link must not create the file it points at.
  EXPECT_FALSE(platform::FileExists(target + ".absent"));
  platform::RemoveFile(path_);
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  EXPECT_EQ(LogMessage(0, "into a pipe"), -2);
  platform::RemoveFile(path_);
  // The link's target still holds its first contents after all three refused writes.
  std::ifstream in(target);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "precious");
  platform::RemoveFile(target);
}

TEST_F(LogTest, HeldLogLosesTheLineAfterAWait) {
  platform::File holder = platform::File::OpenOrCreate(path_);
  // The holder takes the lock without waiting; LogMessage then waits its lock time and gives up.
  ASSERT_TRUE(holder.LockExclusive(0));
  // flock locks belong to the open file, so a second open is refused.
  EXPECT_EQ(LogMessage(0, "lost"), -2);
  holder.Close();
  EXPECT_EQ(LogMessage(0, "kept"), 4);
  // The refused line left nothing in the file; only the line written after Close appears.
  EXPECT_EQ(Contents(), "kept\r\n");
}

TEST_F(LogTest, RelativePathIsMadeAbsolute) {
  // Option 1 is kLogTimeStamp; the relative name is resolved against the current directory.
  Use("tavlin.LOG", 1);
  LogSettings s{};
  LogGetSettings(&s);
  EXPECT_EQ(std::string(s.path), platform::CurrentDirectory() + "/tavlin.LOG");
  EXPECT_EQ(s.options, 1);
  // An absolute path is stored as given.
  Use("/data/tavlin.LOG", 1);
  LogGetSettings(&s);
  EXPECT_STREQ(s.path, "/data/tavlin.LOG");
}

TEST(VersionLabelTest, Format) {
  char out[16];
  EXPECT_EQ(VersionLabel(out, sizeof out), 1);
  // The version text comes from the string table.
  EXPECT_STREQ(out, "(v2.2)");
  EXPECT_EQ(VersionLabel(out, 4), 1);
  // A capacity of 4 keeps three characters and the terminating NUL.
  EXPECT_STREQ(out, "(v2");
}

TEST(NotifyUserTest, CaptionAndTextFromTheStringTable) {
  // Records each box that would be shown and answers with the queued answer, which NotifyUser_
  // returns.
  platform::ScriptedMessageBoxes boxes;
  boxes.Answer(platform::kIdOk);
  unsigned style = platform::kMbOk | platform::kMbIconExclamation;
  EXPECT_EQ(NotifyUser_(nullptr, style, 51, 61, "Alpha"), platform::kIdOk);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Error");
  EXPECT_EQ(boxes.shown()[0].text, "The name \"Alpha\" is already used.  Please use another.");
  EXPECT_EQ(boxes.shown()[0].style, style);

  boxes.Answer(platform::kIdNo);
  EXPECT_EQ(NotifyUser_(nullptr, platform::kMbYesNoCancel, 30, 31, "Big plan"), platform::kIdNo);
  EXPECT_EQ(boxes.shown()[1].text, "Plan \"Big plan\" has been modified.  Save changes ?");
}

TEST(NotifyUserTest, TextIsCutTo159Characters) {
  platform::ScriptedMessageBoxes boxes;
  // The 300-character argument forces the formatted text over its limit, which keeps the start of
  // the string table text.
  NotifyUser_(nullptr, platform::kMbOk, 51, 61, std::string(300, 'n'));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text.size(), 159u);
  EXPECT_EQ(boxes.shown()[0].text.substr(0, 10), "The name \"");
}

TEST(NotifyUserTest, APathIsCarriedWhole) {
  platform::ScriptedMessageBoxes boxes;
  const std::string path = "/home/user/" + std::string(200, 'd') + "/end of the path";
  // WholeText marks the path so that the cut does not shorten it, even though the resulting text
  // is far longer than 159 characters.
  NotifyUser_(nullptr, platform::kMbOk, 51, 84, WholeText{path});
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Directory path \"" + path + "\" is not valid.");
}

TEST(NotifyUserTest, InvalidCalls) {
  platform::ScriptedMessageBoxes boxes;
  NotifyUser_(nullptr, platform::kMbOk, 51, 9);    // missing text
  NotifyUser_(nullptr, platform::kMbOk, 10, 61, "x");  // missing caption
  NotifyUser_(nullptr, platform::kMbOk, 51, 1000);
  ASSERT_EQ(boxes.shown().size(), 3u);
  for (const auto& shown : boxes.shown()) {
    EXPECT_EQ(shown.text, "Invalid call to NotifyUser_");
    EXPECT_EQ(shown.caption, "*ERROR*");
    // Every invalid call gets a system-modal box with the fixed error caption and text.
    EXPECT_TRUE(shown.style & platform::kMbSystemModal);
  }
}

}  // namespace
}  // namespace tavlin
