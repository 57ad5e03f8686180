/*
 * Checks the resource record functions against their stated rules. It covers the amount text, the
 * rate rule as a table of accepted and refused texts, usage parsing and the cutting of text
 * fields. The save tests then write through a real catalog. Each save test opens a fresh catalog
 * in a directory named after the process and the test, so it starts with the catalog's initial
 * contents, and closes it afterwards.
 */
#include "resource/resource_record.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "catalog/catalog.h"
#include "messages/log.h"
#include "os/files.h"
#include "os/message_box.h"
#include "recfile/rec_file.h"

namespace tavlin {
namespace {

TEST(ResourceTextTest, AmountsShowWithTwoToSixDecimals) {
  struct Case {
    double amount;
    const char* text;
  } cases[] = {
      {12.5, "12.50"}, {0.125, "0.125"}, {0.0, "0.00"}, {1.234567, "1.234567"},
      {100, "100.00"}, {-3.25, "-3.25"}, {0.1, "0.10"}, {1e9, "1000000000.00"},
  };
  // 1e9 prints "1000000000.000000" and keeps ".00" after four zeros go. -3.25 shows that a
  // negative still prints with its sign, since the text form does not apply the rate rule.
  for (const auto& c : cases) EXPECT_EQ(RscAmountText(c.amount), c.text) << c.amount;
}

// The rate rule that the window and the import share: a table of texts,
// what each reads as, and the refusals, which leave the value as it was.
TEST(ResourceRateRuleTest, FieldsReadByTheRule) {
  struct AmountCase {
    const char* text;
    bool ok;
    double value;  // when ok
  } amounts[] = {
      {"12.5", true, 12.5},       {"  7.25 ", true, 7.25},      {"", true, 0.0},
      {"   ", true, 0.0},         {".5", true, 0.5},            {"2.5e1", true, 25.0},
      {"0", true, 0.0},           {"-0", true, 0.0},            {"21474836.47", true, 21474836.47},
      {"21474836.48", false, 0},  {"999999999", false, 0},      {"1e9", false, 0},
      {"-4", false, 0},           {"abc", false, 0},            {"12x", false, 0},
      {"7.25 per hour", false, 0}, {"3e", false, 0},            {"nan", false, 0},
      {"inf", false, 0},          {"0x10", false, 0},           {"1e400", false, 0},
      {"1 2", false, 0},
  };
  for (const auto& c : amounts) {
    // Starting at -1 makes a refusal visible: a refused text must leave the value at -1.
    double value = -1.0;
    EXPECT_EQ(RscAmountRead(c.text, &value), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -1.0) << c.text;
  }
  // Only the first 29 characters count, as the field holds.
  double cut = -1.0;
  // The 29 blanks fill the whole counted field, so the "5" after them is never seen and the text
  // reads as blank, which is 0.
  EXPECT_TRUE(RscAmountRead(std::string(29, ' ') + "5", &cut));
  EXPECT_DOUBLE_EQ(cut, 0.0);

  struct MinutesCase {
    const char* text;
    bool ok;
    std::int32_t value;
  } minutes[] = {
      {"60", true, 60},         {" 60 ", true, 60},       {"", true, 0},
      {"0", true, 0},           {"+15", true, 15},        {"999999", true, 999999},
      {"0000060", true, 60},    {"1000000", false, 0},    {"99999999999999999999", false, 0},
      {"-5", false, 0},         {"60 minutes", false, 0}, {"x60", false, 0},
      {"1.5", false, 0},        {"-", false, 0},          {"abc", false, 0},
  };
  // "99999999999999999999" would overflow strtoll; the nine-digit cut refuses it before any
  // conversion, and "1000000" is refused by the 999999 limit.
  for (const auto& c : minutes) {
    std::int32_t value = -1;
    EXPECT_EQ(RscMinutesRead(c.text, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : -1) << c.text;
  }

  EXPECT_TRUE(RscAmountAllowed(kRscAmountMax));
  EXPECT_FALSE(RscAmountAllowed(-0.01));
  EXPECT_TRUE(RscMinutesAllowed(kRscMinutesMax));
  EXPECT_FALSE(RscMinutesAllowed(-1));
  EXPECT_EQ(RscAmountAllowedText(), "a number from 0 to 21,474,836.47");
  EXPECT_EQ(RscMinutesAllowedText(), "a whole number from 0 to 999999");
}

TEST(ResourceTextTest, FieldsReadFromText) {
  struct Usage {
    const char* text;
    int usage;
  } usages[] = {{"100", 100}, {"1", 1}, {"50%", 50}, {"0", 0},   {"101", 0},
                {"-5", 0},    {"", 0},  {"abc", 0},  {" 75", 75}};
  // "50%" reads 50 because reading stops at the first non-digit; "0", "101" and "-5" fall outside
  // 1 to 100 and give 0, the refusal mark.
  for (const auto& u : usages) EXPECT_EQ(RscUsageFromText(u.text), u.usage) << u.text;

  ResourceRecord rsc{};
  RscSetText(&rsc, RscTextField::kDescription, std::string(100, 'd'));
  // 100 characters are cut to 59, the description field's size minus one.
  EXPECT_EQ(TextOf(rsc.rscDescription).size(), 59u);
  RscSetText(&rsc, RscTextField::kNotes, "line one\r\nline two");
  // Notes keep their "\r\n" breaks as given; only the window's display drops the carriage returns.
  EXPECT_EQ(TextOf(rsc.rscNotes), "line one\r\nline two");
  RscSetText(&rsc, RscTextField::kCalendar, "Open");
  RscSetText(&rsc, RscTextField::kCalendar, "Day");  // cleared first
  // All bytes after "Day" in the first 16 are zero, so the longer "Open" written first leaves no
  // trailing letter.
  EXPECT_EQ(std::string(rsc.rscCalendar, 16), std::string("Day") + std::string(13, '\0'));
}

class ResourceSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogGetSettings(&saved_log_);
    // A per-process, per-test directory keeps runs and tests from sharing catalog files.
    dir_ = ::testing::TempDir() + "resource_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(platform::MakeDirectories(dir_));
    // Removing the three catalog files leaves CatalogOpen to create them anew, with whatever it
    // first puts in them.
    for (const char* f : {"/ztcal.dat", "/ztrsc.dat", "/ztidx.dat"}) platform::RemoveFile(dir_ + f);
    ASSERT_EQ(CatalogOpen(dir_), 1);
  }
  void TearDown() override {
    CatalogClose();
    LogSetSettings(&saved_log_);
  }
  LogSettings saved_log_{};
  std::string dir_;
};

TEST_F(ResourceSaveTest, UntitledAsksForANameAndNamedSavesWhenModified) {
  ResourceEdit edit;
  RscMakeUntitled(&edit.record);
  edit.modified = true;
  // The untitled record is refused with 0 and stays modified, since nothing was written.
  EXPECT_EQ(RscSave(&edit), 0);
  EXPECT_TRUE(edit.modified);

  edit.record.costAmount = 12.5;
  edit.record.costMinutes = 60;
  ASSERT_EQ(RscSaveAs(&edit, "Welder"), 1);
  EXPECT_FALSE(edit.modified);
  EXPECT_EQ(edit.caption, "Resource: Welder");

  ResourceRecord stored{};
  ASSERT_EQ(RscRead("Welder", &stored), 1);
  EXPECT_DOUBLE_EQ(stored.costAmount, 12.5);
  EXPECT_EQ(stored.costMinutes, 60);
  // The record was stored under the new name only; "UNTITLED" was never written.
  EXPECT_EQ(RscRead("UNTITLED", &stored), 0);

  edit.record.rscUsage = 50;
  // The edit is not marked modified, so the usage change to 50 is not written and the stored usage
  // stays 100.
  EXPECT_EQ(RscSave(&edit), 1);  // not modified: nothing written
  ASSERT_EQ(RscRead("Welder", &stored), 1);
  EXPECT_EQ(stored.rscUsage, 100);
  edit.modified = true;
  EXPECT_EQ(RscSave(&edit), 1);
  EXPECT_FALSE(edit.modified);
  ASSERT_EQ(RscRead("Welder", &stored), 1);
  EXPECT_EQ(stored.rscUsage, 50);
}

TEST_F(ResourceSaveTest, SaveAsAnExistingNameChangesNothing) {
  ResourceEdit edit;
  RscMakeUntitled(&edit.record);
  edit.modified = true;
  // "Time Only" is already in the new catalog, so RecFind's positive result comes back and nothing
  // in the edit changes.
  EXPECT_GT(RscSaveAs(&edit, "Time Only"), 0);
  EXPECT_EQ(TextOf(edit.record.rscName), "UNTITLED");
  EXPECT_TRUE(edit.modified);
  EXPECT_EQ(edit.caption, "");
  ResourceRecord stored{};
  ASSERT_EQ(RscRead("Time Only", &stored), 1);
  // The stored "Time Only" record keeps its own description, so nothing was overwritten.
  EXPECT_EQ(TextOf(stored.rscDescription), "Special resource that follows the Open calendar.");
}

TEST_F(ResourceSaveTest, FailedWriteIsReportedAndKeepsTheChanges) {
  ResourceEdit edit;
  RscMakeUntitled(&edit.record);
  SetText(edit.record.rscName, "Crane");
  edit.modified = true;
  // Scripted boxes record the message boxes instead of showing them, so the reported failures can
  // be checked.
  platform::ScriptedMessageBoxes boxes;
  int closed = ResourceSlot;
  // Closing the resource catalog's record file under the catalog makes each later write fail.
  RecFileClose(closed, 0);  // the catalog is gone: every write fails
  // RscSave still returns 1 on a failed write; only the modified flag shows that it failed.
  EXPECT_EQ(RscSave(&edit), 1);
  EXPECT_TRUE(edit.modified);
  // A failed save-as returns a negative result, and the edit keeps the name "Crane".
  EXPECT_LT(RscSaveAs(&edit, "Crane 2"), 0);
  EXPECT_EQ(TextOf(edit.record.rscName), "Crane");
  EXPECT_TRUE(edit.modified);
  // The failed writes were reported, so at least one message box must have been shown.
  ASSERT_GE(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Close");
  EXPECT_EQ(boxes.shown()[0].text.rfind("Error (", 0), 0u);
  // ResourceSlot is set to 0 because its file was closed above.
  ResourceSlot = 0;
}

}  // namespace
}  // namespace tavlin
