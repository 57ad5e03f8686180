/*
 * Exercises the catalog and its records, each CatalogTest case on a fresh directory of its own. A
 * case attaches the directory with CatalogOpen, changes records through the catalog slots, and
 * then checks the files with Records. Records opens a catalog file by itself, so it sees only what
 * is on disk and nothing in the working copies. Names lists the directory to show which files a
 * step left behind. The clock, the file faults and the log settings are changed for some cases and
 * set back afterwards, either in TearDown or right after the step, so that later tests start from
 * the defaults.
 */
#include "catalog/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "catalog/records.h"
#include "messages/log.h"
#include "os/clock.h"
#include "os/files.h"
#include "recfile/rec_file.h"
#include "settings/settings.h"
#include "timefmt/text.h"

namespace tavlin {
namespace {

// Gives the sorted file names of `dir` without "." and "..", so a test can compare the whole
// directory with a list and notice a stray working copy or lock file. The list is empty when the
// directory cannot be opened.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Returns the file's bytes unchanged; a file that cannot be opened reads as empty.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Keys and lengths of every record of a record file, in key order.
std::vector<std::pair<std::string, std::int32_t>> Records(const std::string& path) {
  std::vector<std::pair<std::string, std::int32_t>> records;
  // Opens its own slot straight on the file, apart from the catalog slots, so uncommitted changes
  // in the working copies do not show here.
  std::int16_t slot = RecFileOpen(nullptr, path, 0);
  if (slot <= 0) return records;
  char key[16] = {};
  for (;;) {
    // The found key is written back into `key`, so each call goes on from the record found last;
    // the loop ends at the first length of 0 or below.
    std::int32_t length = RecFind(slot, key, 'g', key);
    if (length <= 0) break;
    // strnlen never reads past the 16 bytes of the key.
    records.emplace_back(std::string(key, strnlen(key, 16)), length);
  }
  RecFileClose(slot, 0);
  return records;
}

// Writes a plan index entry naming `file`.
void IndexPlan(const char* plan, const char* file) {
  // The entry is zeroed so that its reserved bytes are zero when all 170 bytes are written. The
  // ASSERT_EQ below ends only this helper, not the test that calls it.
  PlanIndexEntry entry{};
  SetText(entry.indexPlanName, plan);
  SetText(entry.indexFileName, file);
  ASSERT_EQ(RecWrite(PlanIndexSlot, &entry, sizeof entry), static_cast<std::int32_t>(sizeof entry));
}

class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // CatalogOpen moves the error log into the test directory, so the settings are saved here and
    // put back in TearDown.
    LogGetSettings(&saved_log_);
    // The process id and the test name make the directory unique; the loop below removes files
    // that an earlier run with the same id left behind.
    dir_ = ::testing::TempDir() + "catalog_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(platform::MakeDirectories(dir_));
    for (const auto& n : Names(dir_)) platform::RemoveFile(dir_ + "/" + n);
  }
  void TearDown() override {
    // Closes whatever catalogs a test left open, so their slots are free for the next test.
    CatalogClose();
    LogSetSettings(&saved_log_);
    // nullptr puts the real clock back.
    platform::SetClockForTest(nullptr);
  }
  LogSettings saved_log_{};
  std::string dir_;
};

TEST_F(CatalogTest, EmptyDirectoryGetsCatalogsWithTheirDefaultRecords) {
  ASSERT_EQ(CatalogOpen(dir_), 1);
  EXPECT_GT(CalendarSlot, 0);
  EXPECT_GT(ResourceSlot, 0);
  EXPECT_GT(PlanIndexSlot, 0);
  LogSettings log{};
  LogGetSettings(&log);
  // CatalogOpen moved the log into the data directory.
  EXPECT_EQ(std::string(log.path), dir_ + "/tavlin.LOG");

  CalendarRecord open{};
  // The key "Open" is zero-padded to 16 bytes. The length 308 is the 260-byte header plus one
  // 48-byte schedule, the Default.
  EXPECT_EQ(RecRead(CalendarSlot, "Open\0\0\0\0\0\0\0\0\0\0\0", &open, sizeof open, 'e'), 308);
  EXPECT_EQ(TextOf(open.calDescription), "All time is available.");
  EXPECT_EQ(open.countDefault, 1);
  EXPECT_EQ(open.schedules[0].schedType, kSchedDefault);
  EXPECT_EQ(TextOf(open.schedules[0].schedName), "Default");
  // The single segment word has bit 15 clear and ends at 1440: one available run that lasts the
  // whole day.
  EXPECT_EQ(open.schedules[0].segments[0], 1440);
  ASSERT_EQ(CatalogClose(), 1);

  // Only the three catalogs remain after the close: no working copies and no lock file.
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"ztcal.dat", "ztidx.dat", "ztrsc.dat"}));
  EXPECT_EQ(Records(dir_ + "/ztcal.dat"), (decltype(Records("")){{"Open", 308}}));
  EXPECT_EQ(Records(dir_ + "/ztrsc.dat"), (decltype(Records("")){{"Time Only", 350}}));
  EXPECT_TRUE(Records(dir_ + "/ztidx.dat").empty());

  // Attaching again finds the catalogs and leaves no working copies behind.
  ASSERT_EQ(CatalogOpen(dir_), 1);
  ResourceRecord time_only{};
  // The 15 characters of "Time Only" and its padding, plus the literal's terminator, make the
  // 16-byte key; 350 is sizeof(ResourceRecord).
  EXPECT_EQ(RecRead(ResourceSlot, "Time Only\0\0\0\0\0\0", &time_only, sizeof time_only, 'e'), 350);
  EXPECT_EQ(TextOf(time_only.rscCalendar), "Open");
  EXPECT_EQ(time_only.rscUsage, 100);
  ASSERT_EQ(CatalogClose(), 1);
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"ztcal.dat", "ztidx.dat", "ztrsc.dat"}));
}

TEST_F(CatalogTest, FirstRecordsAndCommittedChangesAreOnDiskAtOnce) {
  ASSERT_EQ(CatalogOpen(dir_), 1);
  // Before any close: the new catalogs hold their first records on disk.
  EXPECT_EQ(Records(dir_ + "/ztcal.dat"), (decltype(Records("")){{"Open", 308}}));
  EXPECT_EQ(Records(dir_ + "/ztrsc.dat"), (decltype(Records("")){{"Time Only", 350}}));

  ResourceRecord welder{};
  RscMakeTimeOnly(&welder);
  SetText(welder.rscName, "Welder");
  ASSERT_GT(RecWrite(ResourceSlot, &welder, sizeof welder), 0);
  // The write went only to the working copy, so the file still holds just "Time Only".
  EXPECT_EQ(Records(dir_ + "/ztrsc.dat").size(), 1u);
  // The commit puts "Welder" on disk and opens the catalogs again.
  EXPECT_EQ(CatalogCommit(), 1);
  EXPECT_EQ(Records(dir_ + "/ztrsc.dat").size(), 2u);
  EXPECT_GT(ResourceSlot, 0);  // open again on a fresh working copy
  // Dropping the working copies now loses nothing that was committed.
  CatalogDiscard();
  EXPECT_EQ(Records(dir_ + "/ztrsc.dat").size(), 2u);
  EXPECT_EQ(Records(dir_ + "/ztcal.dat"), (decltype(Records("")){{"Open", 308}}));
  // After the discard no catalog is open, so the commit reports 0.
  EXPECT_EQ(CatalogCommit(), 0);  // nothing open
}

// A catalog's fixed size holds so many records. Past that a write stores
// nothing: a new record is not there, a grown one is as it was, and the
// text says the catalog is full and how many it holds.
TEST_F(CatalogTest, AFullCatalogStoresNothingAndSaysSo) {
  ASSERT_EQ(CatalogOpen(dir_), 1);
  struct Case {
    std::int16_t* slot;
    std::uint16_t length;
    const char* says;
  } cases[] = {
      {&ResourceSlot, sizeof(ResourceRecord), "The resource catalog is full: it holds "},
      {&PlanIndexSlot, sizeof(PlanIndexEntry), "The plan index is full: it holds "},
      {&CalendarSlot, 308, "The calendar catalog is full: it holds "},
  };
  // For each catalog, writes R0, R1, ... until a write returns anything other than the full
  // length. More than 100 records must fit, and the bound of 5000 ends a runaway loop.
  for (const Case& c : cases) {
    // The buffer is reused, so only its first 16 bytes, the key, are cleared and written again on
    // each round.
    std::vector<std::uint8_t> record(c.length, 0);
    int stored = 0;
    std::int32_t written = 0;
    for (;;) {
      const std::string name = "R" + std::to_string(stored);
      std::memset(record.data(), 0, 16);
      std::memcpy(record.data(), name.data(), name.size());
      written = CatalogWrite(*c.slot, record.data(), c.length);
      if (written != c.length) break;
      ++stored;
      ASSERT_LT(stored, 5000) << c.says;
    }
    SCOPED_TRACE(c.says);
    // A full catalog must answer kCatalogFull, never a short count from a write that was cut off.
    EXPECT_EQ(written, kCatalogFull);
    const std::int32_t count = RecFileInfo(*c.slot, kRecInfoRecordCount, 0);
    EXPECT_GT(stored, 100);
    char key[16] = {};
    const std::string refused = "R" + std::to_string(stored);
    std::memcpy(key, refused.data(), refused.size());
    // The refused key is absent because the undo removed whatever part of the record had been
    // stored.
    EXPECT_EQ(RecFind(*c.slot, key, kRecEqual, nullptr), 0);  // not there, not even cut off
    const std::string text = CatalogLastFullText();
    // The text must start with the catalog's phrase, followed by the record count read after the
    // refusal and then a space.
    EXPECT_EQ(text.rfind(c.says + std::to_string(count) + " ", 0), 0u) << text;
    EXPECT_EQ(text, CatalogFullText(*c.slot));
  }
  // A calendar that grows in a full catalog keeps its old record.
  CalendarRecord grown{};
  std::memcpy(grown.calName, "R0", 2);
  ASSERT_EQ(RecRead(CalendarSlot, grown.calName, &grown, sizeof grown, kRecEqual), 308);
  std::vector<std::uint8_t> before(308);
  std::memcpy(before.data(), &grown, before.size());
  // A 4000-byte record of 7s under the zero-padded key "R0", far longer than the 308 bytes stored
  // for R0 in the loop above.
  std::vector<std::uint8_t> bigger(4000, 7);
  std::memcpy(bigger.data(), "R0", 2);
  std::memset(bigger.data() + 2, 0, 14);
  EXPECT_EQ(CatalogWrite(CalendarSlot, bigger.data(), static_cast<std::uint16_t>(bigger.size())), kCatalogFull);
  // The buffer is larger than any old record, so a read length of 308 shows that nothing of the
  // grown write stayed.
  std::vector<std::uint8_t> after(4000, 0);
  ASSERT_EQ(RecRead(CalendarSlot, grown.calName, after.data(), static_cast<std::uint16_t>(after.size()), kRecEqual),
            308);
  // The first 308 bytes match: the old record was written back as it was.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  CatalogDiscard();
}

TEST_F(CatalogTest, UnreadableCatalogIsLeftAloneAndLogged) {
  // A plain text file under the calendar catalog's name, which is not a record file.
  std::ofstream(dir_ + "/ztcal.dat") << "not a record file";
  EXPECT_EQ(CatalogOpen(dir_), 0);
  EXPECT_EQ(ReadFile(dir_ + "/ztcal.dat"), "not a record file");
  EXPECT_NE(ReadFile(dir_ + "/tavlin.LOG").find("*ERROR* Unable to connect to {" + dir_ +
                                               "/ztcal.dat}"),
            std::string::npos);
  // ztrsc.dat comes after ztcal.dat, so a failure on the calendars leaves the resource catalog
  // uncreated.
  EXPECT_FALSE(platform::FileExists(dir_ + "/ztrsc.dat"));  // later catalogs not attempted
}

TEST_F(CatalogTest, PlanFileNamesTakeTheLowestFreeNumberOfTheDay) {
  // The fixed clock makes the yymmdd part 940218.
  platform::SetClockForTest([] { return *platform::ParseWallClock("1994-02-18 10:00:00"); });
  std::string name;
  EXPECT_EQ(PlanFileName(dir_, "ZT", 1, &name), 1);
  EXPECT_EQ(name, "ZT940218.001");
  std::ofstream(dir_ + "/ZT940218.001") << "";
  std::ofstream(dir_ + "/ZT940218.002") << "";
  EXPECT_EQ(PlanFileName(dir_, "ZT", 1, &name), 3);
  EXPECT_EQ(name, "ZT940218.003");
  // With 001 and 002 taken, start 2 goes on to 3.
  EXPECT_EQ(PlanFileName(dir_, "ZT", 2, &name), 3);
  platform::RemoveFile(dir_ + "/ZT940218.001");
  EXPECT_EQ(PlanFileName(dir_, "ZT", 1, &name), 1);
  // A start below 1 gives 0.
  EXPECT_EQ(PlanFileName(dir_, "ZT", 0, &name), 0);

  platform::SetClockForTest([] { return *platform::ParseWallClock("2026-12-05 10:00:00"); });
  // Takes every number from 001 to 999 for the second day, so no free name is left.
  for (int n = 1; n <= 999; ++n) {
    char file[32];
    std::snprintf(file, sizeof file, "/ZT261205.%.3d", n);
    std::ofstream(dir_ + file) << "";
  }
  // On a result of 0 the output must be left as it was.
  name = "unchanged";
  EXPECT_EQ(PlanFileName(dir_, "ZT", 1, &name), 0);
  EXPECT_EQ(name, "unchanged");
}

// A delete takes the record out of its catalog on disk at once; a plan's
// file goes with its index entry, but never a file an entry names that is
// no plan file name, and a missing file leaves the deletion done.
TEST_F(CatalogTest, DeleteCommitsAndRemovesOnlyAPlansOwnFile) {
  ASSERT_EQ(CatalogOpen(dir_), 1);
  // The "Crafted" entry names the calendar catalog file; the file of "Lost" is never created.
  IndexPlan("Bridge", "ZT940218.001");
  IndexPlan("Crafted", "ztcal.dat");
  IndexPlan("Lost", "ZT940218.002");
  std::ofstream(dir_ + "/ZT940218.001") << "plan";
  ResourceRecord welder{};
  RscMakeTimeOnly(&welder);
  SetText(welder.rscName, "Welder");
  ASSERT_GT(RecWrite(ResourceSlot, &welder, sizeof welder), 0);

  struct Case {
    int kind;
    const char* name;
    int deleted, planFile;
  } const cases[] = {
      {kKindPlan, "Bridge", 1, 1},
      {kKindPlan, "Crafted", 1, 0},  // its entry goes, the calendar catalog stays
      {kKindPlan, "Lost", 1, -1},    // no file to remove: the entry goes all the same
      {kKindResource, "Welder", 1, 0},
      {kKindCalendar, "Nothing", 0, 0},
  };
  for (const Case& c : cases) {
    // Each delete commits, even when nothing was deleted, so committed is true in every case.
    const CatalogDeleteResult r = CatalogDelete(c.kind, c.name, dir_);
    EXPECT_EQ(r.deleted, c.deleted) << c.name;
    EXPECT_TRUE(r.committed) << c.name;
    EXPECT_EQ(r.planFile, c.planFile) << c.name;
  }
  // On disk before the catalogs are closed.
  EXPECT_EQ(Records(dir_ + "/ztidx.dat").size(), 0u);
  EXPECT_EQ(Records(dir_ + "/ztrsc.dat"), (decltype(Records("")){{"Time Only", 350}}));
  EXPECT_EQ(Records(dir_ + "/ztcal.dat"), (decltype(Records("")){{"Open", 308}}));
  ASSERT_EQ(CatalogClose(), 1);
  // The file of "Bridge" is gone and the calendar catalog remains.
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"ztcal.dat", "ztidx.dat", "ztrsc.dat"}));
}

// When the deletion cannot be put on disk, the plan's file stays: the entry
// on disk still names it.
TEST_F(CatalogTest, ADeleteThatCannotBeCommittedKeepsThePlansFile) {
  ASSERT_EQ(CatalogOpen(dir_), 1);
  IndexPlan("Bridge", "ZT940218.001");
  std::ofstream(dir_ + "/ZT940218.001") << "plan";
  // Committing here puts the index entry on disk before the delete that fails.
  ASSERT_EQ(CatalogCommit(), 1);
  // Every file replacement reports failure, so the commit of the deletion fails. The faults are
  // reset right after, so that TearDown's close works.
  platform::SetFileFaultsForTest({.write = {}, .replace = [](const std::string&, const std::string&) { return false; }});
  const CatalogDeleteResult r = CatalogDelete(kKindPlan, "Bridge", dir_);
  platform::SetFileFaultsForTest({});
  EXPECT_EQ(r.deleted, 1);
  EXPECT_FALSE(r.committed);
  // planFile is 0 because the file is removed only after a successful commit.
  EXPECT_EQ(r.planFile, 0);
  EXPECT_TRUE(platform::FileExists(dir_ + "/ZT940218.001"));
  // The entry on disk still names the file: 170 bytes, one PlanIndexEntry.
  EXPECT_EQ(Records(dir_ + "/ztidx.dat"), (decltype(Records("")){{"Bridge", 170}}));
}

TEST(CalendarScaleTest, CheckStart) {
  struct Case {
    int resolution, hour, minute, result;
  } cases[] = {
      {60, 13, 0, 780}, {60, 13, 30, 780}, {60, 14, 0, -2}, {60, 24, 0, -1},
      {5, 23, 5, 1385}, {5, 23, 10, -2},   {60, 0, 0, 0},   {15, 7, 59, 465},
      {60, 7, 60, -1},  {60, -1, 0, -1},
  };
  for (const auto& c : cases) {
    // These use 11 rows. At 60, 13:30 is 810, which rounds down to 780; the limit is 1440 − 60×11
    // = 780, so it is allowed, while 14:00 gives 840 > 780, so -2. At 5 the limit is 1385: 23:05
    // is allowed and 23:10 gives -2. At 15, 7:59 is 479, which rounds down to 465.
    EXPECT_EQ(CalCheckStart(11, c.resolution, c.hour, c.minute), c.result)
        << c.hour << ":" << c.minute << " at " << c.resolution;
  }
}

TEST(CalendarScaleTest, InitScaleFromTheSettings) {
  // The settings file is taken as tavlin.INI under TAVLIN_HOME. It is removed before each case, so
  // any setting not written falls back to its default.
  std::string home = ::testing::TempDir() + "scale_home_" + std::to_string(::getpid());
  ::setenv("TAVLIN_HOME", home.c_str(), 1);
  struct Case {
    const char* resolution;
    const char* start;
    int dayResolution, dayStart;
  } cases[] = {
      {nullptr, nullptr, 60, 420}, {"45", "08:00", 60, 480}, {"15", "13:30", 15, 810},
      {"5", "23:30", 5, 1410},  // too late for the rows: stored as read
      {"30", "25:00", 30, 420},    {"10", "garbage", 10, 420}, {"20", " 9: 5", 20, 545},
  };
  // Traced cases: "45" is not an allowed resolution, so 60 is used. 23:30 at 5 gets -2, but only
  // -1 is rejected, so 1410 is stored. 25:00 is rejected, so 420. " 9: 5" reads as 9 and 5 because
  // %2d skips blanks, giving 545, stored unrounded.
  for (const auto& c : cases) {
    platform::RemoveFile(home + "/tavlin.INI");
    if (c.resolution) ProfileWrite("CalDayTimeRes", c.resolution);
    if (c.start) ProfileWrite("CalDayTimeStart", c.start);
    CalendarRecord cal{};
    EXPECT_EQ(CalInitScale(&cal), 1);
    EXPECT_EQ(cal.calStamp, 1);
    EXPECT_EQ(cal.dayResolution, c.dayResolution) << (c.resolution ? c.resolution : "-");
    EXPECT_EQ(cal.dayStart, c.dayStart) << (c.start ? c.start : "-");
  }
  platform::RemoveFile(home + "/tavlin.INI");
}

TEST(CalendarRecordTest, NewCalendarsAndLengths) {
  CalendarRecord cal;
  CalMakeUntitled(&cal);
  EXPECT_EQ(TextOf(cal.calName), "UNTITLED");
  // 308 = 260 + 48 × 1 schedule.
  EXPECT_EQ(CalRecordLength(cal), 308);
  const std::uint16_t expected[] = {0x81E0, 0x02D0, 0x830C, 0x03FC, 0x85A0, 0};
  // These are CalMakeUntitled's words: 0x81E0 is kSegmentUnavailable | 480, then available to 720,
  // unavailable to 780, available to 1020, unavailable to 1440, then a zero word.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(cal.schedules[0].segments[i], expected[i]) << i;
  EXPECT_EQ(TextOf(cal.schedules[0].schedName), "DEFAULT");
  cal.countPattern = 1;
  cal.countEveryMonth = 2;
  // Four schedules: 260 + 4 × 48 = 452.
  EXPECT_EQ(CalRecordLength(cal), 452);
  cal.countDoNotRepeat = 0xFFFF;  // a corrupt count never asks for more than 64 entries
  // The sum of the counts is above 64, so CalScheduleCount caps it at 64.
  EXPECT_EQ(CalRecordLength(cal), 260 + 48 * 64);
}

TEST(NameText, ControlCharactersAreEscapedForMessages) {
  struct Case {
    std::string in, out;
  } const cases[] = {
      {"Bridge", "Bridge"},
      {"two\nlines", "two\\x0alines"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {"tab\tdel\x7f", "tab\\x09del\\x7f"},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},   // UTF-8 stays
      {"c1 \xc2\x9b", "c1 \\xc2\\x9b"},                             // U+009B, a C1 control
      {"bad \xff \xc3", "bad \\xff \\xc3"},                          // not UTF-8
      {"over \xc0\xaf", "over \\xc0\\xaf"},                          // overlong
      {std::string("nul\0x", 5), "nul\\x00x"},
  };
  // Valid UTF-8 is kept. C0 controls, DEL, UTF-8-encoded C1 controls, invalid bytes and overlong
  // forms each become \xNN per byte, in lowercase hex.
  for (const Case& c : cases) EXPECT_EQ(EscapeControls(c.in), c.out) << c.in;
}

TEST(NameText, CuttingANameNeverSplitsACharacter) {
  struct Case {
    std::string in;
    std::size_t bytes;
    std::size_t cut;
  } const cases[] = {
      {"abc", 15, 3},
      {std::string(20, 'a'), 15, 15},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 15, 14},  // 8 x U+00E9
      {"aaaaaaaaaaaaa\xe2\x82\xac", 15, 13},                               // the euro would split
      {"aaaaaaaaaaaa\xe2\x82\xac", 15, 15},
      {"\xf0\x9f\x99\x82\xf0\x9f\x99\x82\xf0\x9f\x99\x82\xf0\x9f\x99\x82", 15, 12},
  };
  for (const Case& c : cases) {
    // Eight é take 16 bytes, and byte 15 is a continuation byte, so the cut steps back to 14. The
    // euro after 13 a's would take bytes 13-15, so the cut is 13. Twelve a's plus the euro are
    // exactly 15 bytes, so they fit whole.
    EXPECT_EQ(Utf8CutLength(c.in, c.bytes), c.cut) << c.in;
    char field[16];
    SetText(field, c.in);
    // SetText on a 16-byte field cuts at the same point.
    EXPECT_EQ(TextOf(field), std::string_view(c.in).substr(0, c.cut)) << c.in;
  }
}

TEST(PlanFileNameForm, OnlyTheFormOfAPlanFileName) {
  struct Case {
    const char* name;
    bool ok;
  } const cases[] = {
      {"ZT940218.001", true}, {"ZT000000.000", true},  {"ZT991231.999", true},
      {"ztcal.dat", false},   {"ztidx.dat", false},    {"ztrsc.dat", false},
      {"tavlin.LOG", false},  {"zt940218.001", false}, {"ZT94021.001", false},
      {"ZT940218.0011", false}, {"ZT940218001", false}, {"ZT9402180001", false},
      {"ZT94021a.001", false}, {"ZT940218.00/", false}, {"../T940218.001", false},
      {"", false},            {".", false},            {"~ZT0A1B.TMP", false},
  };
  // Only "ZT", six digits, ".", and three digits pass; lowercase, wrong lengths, non-digits and
  // path parts are rejected.
  for (const Case& c : cases) EXPECT_EQ(IsPlanFileName(c.name), c.ok) << c.name;
}

}  // namespace
}  // namespace tavlin
