/*
 * Exercises the settings-file functions on a per-process temporary file. It checks tolerant reads,
 * writes that keep every other line and the line end style, and refusal of keys that would corrupt
 * the file.
 */
#include "os/profile_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

#include "os/files.h"

namespace tavlin::platform {
namespace {

class ProfileFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrently running test binaries from sharing one file, and any
    // leftover from an earlier run is removed first.
    path_ = ::testing::TempDir() + "profile_" + std::to_string(::getpid()) + ".INI";
    RemoveFile(path_);
  }
  void TearDown() override { RemoveFile(path_); }
  // Binary streams keep "\r\n" exactly as written and read.
  void Put(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string Get() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string path_;
};

TEST_F(ProfileFileTest, ReadsTolerantly) {
  EXPECT_EQ(ReadProfileString(path_, "Orvanta", "DataPath"), std::nullopt);  // no file
  Put("; comment\r\n\r\n[Other]\r\nDataPath=/wrong\r\n[orvanta]\r\n  datapath =  /data/plans  \r\n"
      "garbage line\r\nEmpty=\r\n");
  EXPECT_EQ(ReadProfileString(path_, "Orvanta", "DataPath"), "/data/plans");
  EXPECT_EQ(ReadProfileString(path_, "Orvanta", "Empty"), "");
  EXPECT_EQ(ReadProfileString(path_, "Orvanta", "Missing"), std::nullopt);
  EXPECT_EQ(ReadProfileString(path_, "Nowhere", "DataPath"), std::nullopt);
  // The explicit length keeps the leading NUL byte. "[Orvanta" lacks its "]", so Key lies in no
  // section.
  Put(std::string("\0\1\2[Orvanta\nKey=1\n", 18));  // garbage and a broken header
  EXPECT_EQ(ReadProfileString(path_, "Orvanta", "Key"), std::nullopt);
}

TEST_F(ProfileFileTest, WritesOneKeyKeepingEverythingElse) {
  ASSERT_TRUE(WriteProfileString(path_, "Orvanta", "Version", "2.2"));
  EXPECT_EQ(Get(), "[Orvanta]\nVersion=2.2\n");

  Put("[Other]\r\nA=1\r\n\r\n[Orvanta]\r\nVersion=1.0\r\nB=2\r\n\r\n[Last]\r\nC=3\r\n");
  ASSERT_TRUE(WriteProfileString(path_, "Orvanta", "version", "2.2"));
  ASSERT_TRUE(WriteProfileString(path_, "Orvanta", "New", "x"));
  ASSERT_TRUE(WriteProfileString(path_, "Third", "D", "4"));
  // The replaced key takes the caller's spelling, New goes after B=2 and before the blank line,
  // and Third is appended after one blank line.
  EXPECT_EQ(Get(),
            "[Other]\r\nA=1\r\n\r\n[Orvanta]\r\nversion=2.2\r\nB=2\r\nNew=x\r\n\r\n[Last]\r\nC=3\r\n"
            "\r\n[Third]\r\nD=4\r\n");
}

TEST_F(ProfileFileTest, RefusesWhatWouldDamageTheFile) {
  Put("[Orvanta]\nA=1\n");
  // The bad keys are empty, hold "=" or brackets, are split by a line break, or are padded with a
  // blank.
  for (const char* bad : {"", "A=B", "[X]", "Two\nLines", " Padded"}) {
    EXPECT_FALSE(WriteProfileString(path_, "Orvanta", bad, "v")) << bad;
  }
  // A value is one line: nothing can be slipped in after a line break.
  ASSERT_TRUE(WriteProfileString(path_, "Orvanta", "A", "2\n[Evil]\nX=1"));
  EXPECT_EQ(Get(), "[Orvanta]\nA=2\n");
  // A file that cannot be read is never replaced.
  EXPECT_FALSE(WriteProfileString(::testing::TempDir(), "Orvanta", "A", "1"));
  EXPECT_FALSE(WriteProfileString("/nonexistent-dir/x.INI", "Orvanta", "A", "1"));
}

}  // namespace
}  // namespace tavlin::platform
