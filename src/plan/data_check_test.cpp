#include "plan/data_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "catalog/catalog.h"
#include "plan/plan_load.h"
#include "plan/plan_test_support.h"
#include "recfile/rec_engine.h"

namespace tavlin {
namespace {

using namespace plantest;

// A plan "Bridge" saved with event "A", and the working copies a killed
// run of the program would leave beside it.
class LeftoverTest : public PlanFixture {
 protected:
  void SetUp() override {
    PlanFixture::SetUp();
    auto plan = NewPlan();
    Write(*plan, Event("A", kCalcDuration, At(2026, 3, 2, 8), {{"Time Only", "Open"}}));
    file_ = plan->fileName;
    SetText(plan->header.planName, "Bridge");
    ASSERT_GT(PlanWriteHeader(plan.get()), 0);
    ASSERT_EQ(RecFileClose(plan->slot, 1), 1);
    plan->slot = 0;
    PlanIndexEntry entry{};
    SetText(entry.indexPlanName, "Bridge");
    SetText(entry.indexFileName, file_);
    ASSERT_EQ(RecWrite(PlanIndexSlot, &entry, sizeof entry), 170);
    // Committed: what is on disk is all a later run finds.
    ASSERT_EQ(CatalogClose(), 1);
  }

  // Opens "Bridge", lets `edit` change it, and leaves its working copy as
  // `name` as a killed run would; the run's own copy is then dropped.
  template <class Edit>
  void LeaveCopy(const std::string& name, Edit edit) {
    ASSERT_EQ(CatalogOpen(dir_), 1);
    PlanState plan;
    ASSERT_EQ(PlanOpen(&plan, dir_, "Bridge"), 1);
    edit(plan);
    std::filesystem::copy_file(RecFileWorkingPathForTest(plan.slot), DataFilePath(dir_, name));
    CatalogDiscard();
  }

  std::string file_;
};

TEST_F(LeftoverTest, WorkingCopiesAreToldApartAndAChangedPlanIsRecovered) {
  LeaveCopy("~ZT1A2B.TMP", [](PlanState& plan) {
    Write(plan, Event("B", kCalcDuration, At(2026, 3, 3, 8), {{"Time Only", "Open"}}));
  });
  LeaveCopy("~ZT0C0D.TMP", [](PlanState&) {});
  std::filesystem::copy_file(DataFilePath(dir_, "ztrsc.dat"), DataFilePath(dir_, "~ZT0E0F.TMP"));
  std::ofstream(DataFilePath(dir_, "~ZTFFFF.TMP")) << "half written";
  std::ofstream(DataFilePath(dir_, "~ZTGGGG.TMP")) << "not a working copy name";

  const std::vector<WorkingCopyLeftover> found = FindWorkingCopies(dir_);
  ASSERT_EQ(found.size(), 4u);
  struct Expect {
    const char* file;
    LeftoverKind kind;
    bool changed;
  } const expected[] = {{"~ZT0C0D.TMP", LeftoverKind::kPlanCopy, false},
                        {"~ZT0E0F.TMP", LeftoverKind::kCatalogCopy, false},
                        {"~ZT1A2B.TMP", LeftoverKind::kPlanCopy, true},
                        {"~ZTFFFF.TMP", LeftoverKind::kUnreadable, false}};
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].file, expected[i].file);
    EXPECT_EQ(found[i].kind, expected[i].kind) << found[i].file;
    EXPECT_EQ(found[i].changed, expected[i].changed) << found[i].file;
  }
  EXPECT_EQ(found[2].planName, "Bridge");
  EXPECT_EQ(found[2].planFile, file_);

  // Recovery: the next open of the plan takes the copy over, modified.
  const std::string copy = DataFilePath(dir_, "~ZT1A2B.TMP");
  PlanSetRecovered(dir_, "Bridge", copy);
  ASSERT_EQ(CatalogOpen(dir_), 1);
  {
    PlanState reader;  // a reader is never given the copy
    ASSERT_EQ(PlanOpen(&reader, dir_, "Bridge", kRecOpenReadOnly), 1);
    EXPECT_FALSE(reader.modified);
  }
  PlanState plan;
  ASSERT_EQ(PlanOpen(&plan, dir_, "Bridge"), 1);
  EXPECT_TRUE(plan.modified);
  EXPECT_EQ(RecFileWorkingPathForTest(plan.slot), copy);
  ASSERT_EQ(PlanLoad(&plan, true), 1);
  EXPECT_GT(PlanFindEntry(plan, "B\0\0\0\0\0\0\0\0\0\0\0\0\0\0"), 0);
  ASSERT_EQ(RecFileClose(plan.slot, 1), 1);  // saved
  plan.slot = 0;
  EXPECT_FALSE(platform::FileExists(copy));
  EXPECT_EQ(PlanTakeRecovered(dir_, "Bridge"), "");

  PlanState saved;
  ASSERT_EQ(PlanOpen(&saved, dir_, "Bridge", kRecOpenReadOnly), 1);
  ASSERT_EQ(PlanLoad(&saved, true), 1);
  EXPECT_GT(PlanFindEntry(saved, "B\0\0\0\0\0\0\0\0\0\0\0\0\0\0"), 0);
}

TEST_F(LeftoverTest, UnreadableRecordsOfALoadAreNamedOnce) {
  ASSERT_EQ(CatalogOpen(dir_), 1);
  // "Open" stored with a length its schedule count denies.
  CalendarRecord open{};
  ASSERT_GT(RecRead(CalendarSlot, "Open\0\0\0\0\0\0\0\0\0\0\0", &open, sizeof open, kRecEqual), 0);
  ASSERT_EQ(RecWrite(CalendarSlot, &open, 200), 200);
  PlanState plan;
  ASSERT_EQ(PlanOpen(&plan, dir_, "Bridge"), 1);
  Write(plan, Event("C", kCalcDuration, At(2026, 3, 2, 8), {{"Time Only", "Open"}, {"Nobody", "Nowhere"}}));
  ASSERT_EQ(PlanLoad(&plan, true), 1);
  EXPECT_EQ(PlanUnreadLines(plan),
            (std::vector<std::string>{
                "calendar \"Nowhere\" is not in the calendar catalog",
                "calendar \"Open\" cannot be read (its length and schedule count disagree)"}));
  ASSERT_EQ(PlanLoad(&plan, true), 1);  // a reload starts afresh
  EXPECT_EQ(plan.unreadRecords.size(), 2u);
}

}  // namespace
}  // namespace tavlin
