/*
 * Tests the platform layer against the real file system under the test temporary directory:
 * wall-clock parsing and the clock overrides, the scripted message-box presenter, temporary names,
 * atomic replacement, positioned transfers with injected write faults, preloading and the path
 * helpers. Every fault or clock override set by a test is cleared before the test ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>

#include "os/clock.h"
#include "os/files.h"
#include "os/message_box.h"

namespace tavlin::platform {
namespace {

std::string TempDir() {
  std::string dir = ::testing::TempDir();
  // The trailing slash is dropped so joins with "/" give one separator.
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir;
}

void WriteText(const std::string& path, const std::string& text) {
  File f = File::Create(path);
  ASSERT_TRUE(f.IsOpen());
  ASSERT_EQ(f.WriteAt(0, text.data(), static_cast<std::int64_t>(text.size())),
            static_cast<std::int64_t>(text.size()));
}

std::string ReadText(const std::string& path) {
  File f = File::OpenRead(path);
  // A marker rather than an empty string, so a missing file differs from an empty one.
  if (!f.IsOpen()) return "<missing>";
  std::string text(static_cast<std::size_t>(f.Size()), '\0');
  f.ReadAt(0, text.data(), static_cast<std::int64_t>(text.size()));
  return text;
}

TEST(ClockTest, ParsesOnlyRealWallClockTimes) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"1970-01-01 00:00:00", 0},
      {"1985-01-01 00:00:00", 473385600},
      {"2024-02-29 13:45:10", 1709214310},
      {"2023-02-29 00:00:00", std::nullopt},
      {"2024-13-01 00:00:00", std::nullopt},
      {"2024-01-01 24:00:00", std::nullopt},
      {"2024-01-01T00:00:00", std::nullopt},
      {"2024-01-01 00:00", std::nullopt},
      {"", std::nullopt},
  };
  // 1985-01-01 is 15 years with 4 leap days, 5479 days, times 86400 = 473385600; the rejected
  // cases fail the date check, the hour check, the separators and the length.
  for (const auto& c : cases) EXPECT_EQ(ParseWallClock(c.text), c.value) << c.text;
}

TEST(ClockTest, TestClockAndEnvironmentReplaceTheSystemClock) {
  SetClockForTest([] { return std::int64_t{42}; });
  EXPECT_EQ(LocalNow(), 42);
  // The test clock is cleared first because it takes precedence over TAVLIN_NOW.
  SetClockForTest(nullptr);
  ::setenv("TAVLIN_NOW", "2001-02-03 04:05:06", 1);
  EXPECT_EQ(LocalNow(), *ParseWallClock("2001-02-03 04:05:06"));
  ::unsetenv("TAVLIN_NOW");
  // With both overrides gone the system clock answers, taken to be past 2020.
  EXPECT_GT(LocalNow(), *ParseWallClock("2020-01-01 00:00:00"));
}

TEST(MessageBoxTest, ScriptedPresenterRecordsAndAnswers) {
  {
    ScriptedMessageBoxes boxes;
    boxes.Answer(kIdYes);
    EXPECT_EQ(ShowMessageBox(nullptr, "Save?", "Plan", kMbYesNoCancel | kMbIconQuestion), kIdYes);
    // Script exhausted: the cautious answer.
    EXPECT_EQ(ShowMessageBox(nullptr, "Again?", "Plan", kMbYesNoCancel), kIdCancel);
    // Both boxes are recorded, the one answered by the script and the one answered cautiously.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text, "Save?");
    EXPECT_EQ(boxes.shown()[0].caption, "Plan");
    EXPECT_EQ(boxes.shown()[0].style, kMbYesNoCancel | kMbIconQuestion);
  }
  EXPECT_EQ(CautiousAnswer(kMbOk), kIdOk);
  EXPECT_EQ(CautiousAnswer(kMbYesNo), kIdNo);
  EXPECT_EQ(CautiousAnswer(kMbOkCancel), kIdCancel);
}

TEST(FilesTest, TempFilesAreNewAndNamedByPattern) {
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    std::string path = CreateTempFile(TempDir(), "ZT");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::regex_match(path, std::regex(".*/~ZT[0-9A-F]{4}\\.TMP"))) << path;
    EXPECT_TRUE(FileExists(path));
    names.insert(path);
  }
  // Twenty distinct paths show that each call took a new name.
  EXPECT_EQ(names.size(), 20u);
  for (const auto& n : names) RemoveFile(n);
}

TEST(FilesTest, ReplaceIsAllOrNothing) {
  std::string target = TempDir() + "/replace_target.dat";
  std::string work = TempDir() + "/replace_work.dat";
  WriteText(target, "old");
  WriteText(work, "new");

  // The refusing hook leaves target and work file untouched.
  SetFileFaultsForTest({.write = nullptr, .replace = [](auto&, auto&) { return false; }});
  EXPECT_FALSE(ReplaceFile(work, target));
  SetFileFaultsForTest({});
  EXPECT_EQ(ReadText(target), "old");
  EXPECT_EQ(ReadText(work), "new");

  EXPECT_TRUE(ReplaceFile(work, target));
  EXPECT_EQ(ReadText(target), "new");
  EXPECT_FALSE(FileExists(work));
  // A missing source fails at its open, before any rename.
  EXPECT_FALSE(ReplaceFile(TempDir() + "/no_such_file", target));
  EXPECT_EQ(ReadText(target), "new");
}

TEST(FilesTest, PositionedTransfersAndWriteFaults) {
  std::string path = TempDir() + "/positioned.dat";
  File f = File::Create(path);
  ASSERT_TRUE(f.IsOpen());
  // Writing at offset 10 of an empty file grows it to 13 bytes.
  EXPECT_EQ(f.WriteAt(10, "abc", 3), 3);
  EXPECT_EQ(f.Size(), 13);
  char buffer[8] = {};
  EXPECT_EQ(f.ReadAt(10, buffer, 8), 3);  // the file ends early
  EXPECT_STREQ(buffer, "abc");

  SetFileFaultsForTest({.write = [](std::int64_t, std::int64_t) { return std::optional<std::int64_t>(0); },
                        .replace = nullptr});
  // The hook's 0 is returned without writing, so the size stays 13.
  EXPECT_EQ(f.WriteAt(0, "xyz", 3), 0);
  SetFileFaultsForTest({});
  EXPECT_EQ(f.Size(), 13);
}

TEST(FilesTest, PreloadedFileKeepsTheContentsItWasOpenedWith) {
  const std::string path = TempDir() + "/preload.bin";
  WriteText(path, "0123456789");
  File f = File::OpenRead(path);
  ASSERT_TRUE(f.IsOpen());
  EXPECT_FALSE(f.Preload(9)) << "larger than the limit";
  ASSERT_TRUE(f.Preload(10));
  // Another writer replaces the file; the preloaded reader still sees its version.
  WriteText(path + ".new", "abcdefghijklmnop");
  ASSERT_TRUE(ReplaceFile(path + ".new", path));
  char buffer[8] = {};
  EXPECT_EQ(f.ReadAt(6, buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  // At the end of the copy a read gives 0, and a negative offset is refused with -1.
  EXPECT_EQ(f.ReadAt(10, buffer, 8), 0);
  EXPECT_EQ(f.ReadAt(-1, buffer, 1), -1);
  EXPECT_EQ(f.Size(), 10);
  EXPECT_EQ(f.WriteAt(0, "x", 1), -1);
  File moved = std::move(f);
  EXPECT_EQ(moved.ReadAt(0, buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "01");
}

TEST(FilesTest, PathHelpers) {
  EXPECT_EQ(DirectoryOf("/a/b/c.dat"), "/a/b");
  EXPECT_EQ(DirectoryOf("/c.dat"), "/");
  EXPECT_EQ(DirectoryOf("c.dat"), ".");
  EXPECT_EQ(AbsolutePath("/x/y"), "/x/y");
  EXPECT_EQ(AbsolutePath("y"), CurrentDirectory() + "/y");
  // Dot parts resolve to the same canonical path; a missing directory gives an empty string.
  EXPECT_EQ(CanonicalPath(TempDir() + "/."), CanonicalPath(TempDir()));
  EXPECT_EQ(CanonicalPath(TempDir() + "/missing/dir"), "");
}

}  // namespace
}  // namespace tavlin::platform
