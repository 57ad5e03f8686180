/*
 * Tests the calendar store against a fresh record file for each test. It checks that a written
 * calendar reads back byte for byte, with the entries beyond the stored ones zeroed, and that a
 * shorter rewrite drops the old tail. Lookups are exact and case-sensitive. Stored records whose
 * length disagrees with their counts are refused without touching the caller's record. Counts over
 * 64 are never written.
 */
#include "calendar/calendar_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "calendar/calendar_records.h"
#include "os/files.h"
#include "recfile/rec_file.h"

namespace tavlin {
namespace {

// A calendar catalog of its own, created with the catalog's parameters.
class CalendarStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep each test's file apart, and removing any leftover first
    // means RecFileCreate starts from nothing.
    path_ = ::testing::TempDir() + "calstore_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dat";
    platform::RemoveFile(path_);
    ASSERT_EQ(RecFileCreate(path_, 512, 1024, 64, 16, 0, 32, 8, 0), 1);
    slot_ = RecFileOpen(nullptr, path_, 0);
    ASSERT_GT(slot_, 0);
  }
  void TearDown() override {
    RecFileClose(slot_, 0);
    platform::RemoveFile(path_);
  }

  // Stores `length` bytes of `cal` as they are, whatever its counts say.
  void StoreRaw(const CalendarRecord& cal, int length) {
    // This writes through RecWrite, not CalWriteRecord, so it can plant records that the count
    // checks would refuse.
    ASSERT_EQ(RecWrite(slot_, &cal, static_cast<std::uint16_t>(length)), length);
  }

  std::string path_;
  int slot_ = 0;
};

// The entry is Every Month with first day 1 and a run of 1, so it covers the 1st of each month.
ScheduleEntry MonthEntry(std::string_view name) {
  ScheduleEntry entry;
  std::memset(&entry, 0, sizeof entry);
  entry.schedType = kSchedEveryMonth;
  SetText(entry.schedName, name);
  entry.schedDays[1] = 1;
  entry.schedDays[3] = 1;
  entry.segments[0] = kMinutesPerDay;
  return entry;
}

TEST_F(CalendarStore, WrittenCalendarsReadBackWhole) {
  CalendarRecord cal;
  CalMakeUntitled(&cal);
  SetText(cal.calName, "Office");
  CalAddSchedule(&cal, MonthEntry("First"));
  CalAddSchedule(&cal, MonthEntry("Second"));
  // The untitled calendar's own entry plus the two added gives three entries: 260 + 144 = 404
  // bytes.
  EXPECT_EQ(CalWriteRecord(slot_, cal), 260 + 48 * 3);
  // The key is 16 bytes: the name followed by zero bytes.
  EXPECT_EQ(RecFind(slot_, "Office\0\0\0\0\0\0\0\0\0", kRecEqual, nullptr), 260 + 48 * 3);

  CalendarRecord back;
  // The 0x5A fill shows which bytes the read overwrote, including the zeroed entries past the
  // third.
  std::memset(&back, 0x5A, sizeof back);
  EXPECT_EQ(CalReadRecord(slot_, "Office", &back), 260 + 48 * 3);
  // Only the stored length is compared, because entries beyond it are zero in `back` but need not
  // be in `cal`.
  EXPECT_EQ(std::memcmp(&back, &cal, CalRecordLength(cal)), 0);
  EXPECT_EQ(back.schedules[3].schedType, 0) << "entries beyond the stored ones are zero";

  // Rewritten shorter after a deletion: the old tail is not read back.
  CalDeleteSchedule(&cal, 1);
  EXPECT_EQ(CalWriteRecord(slot_, cal), 260 + 48 * 2);
  EXPECT_EQ(CalReadRecord(slot_, "Office", &back), 260 + 48 * 2);
  // The 0x5A fill is not redone here, so schedules[2] being zero comes from the read's own zeroing
  // of the shorter record.
  EXPECT_EQ(TextOf(back.schedules[1].schedName), "Second");
  EXPECT_EQ(back.schedules[2].schedType, 0);
}

TEST_F(CalendarStore, MissingNamesAreNotFound) {
  CalendarRecord cal;
  CalMakeOpen(&cal);
  CalWriteRecord(slot_, cal);
  CalendarRecord back;
  // "open" misses because the stored key is "Open".
  EXPECT_EQ(CalReadRecord(slot_, "open", &back), 0) << "keys are case-sensitive";
  EXPECT_EQ(CalReadRecord(slot_, "", &back), 0);
  // A 20-character name is refused by the length check before any lookup.
  EXPECT_EQ(CalReadRecord(slot_, "Open-and-much-longer", &back), 0);
  // The open calendar holds only its Default: 260 + 48.
  EXPECT_EQ(CalReadRecord(slot_, "Open", &back), 308);
}

TEST_F(CalendarStore, RecordsWhoseLengthDisagreesWithTheirCountsAreRefused) {
  CalendarRecord good;
  CalMakeOpen(&good);
  // From here on, good holds two entries and two counts summing to 2.
  CalAddSchedule(&good, MonthEntry("A"));  // 356 bytes

  struct Case {
    const char* name;
    int count_pattern;
    int count_every_month;
    int length;
  };
  const Case cases[] = {
      {"Short", 0, 2, 356},        // counts promise three entries, two stored
      {"Long", 0, 1, 404},         // one entry more than the counts say
      {"Ragged", 0, 1, 330},       // not a whole number of entries
      {"Header", 0, 0, 200},       // not even the header
      {"Overfull", 64, 1, 356},    // counts over 64
      {"Wrapped", 65535, 1, 308},  // counts whose 16-bit sum wraps to 1
  };
  for (const Case& c : cases) {
    CalendarRecord bad = good;
    // Each case gets its own key, so all of them sit in the file together.
    SetText(bad.calName, c.name);
    bad.countPattern = static_cast<std::uint16_t>(c.count_pattern);
    bad.countEveryMonth = static_cast<std::uint16_t>(c.count_every_month);
    StoreRaw(bad, c.length);

    CalendarRecord back;
    std::memset(&back, 0x5A, sizeof back);
    CalendarRecord untouched = back;
    EXPECT_EQ(CalReadRecord(slot_, c.name, &back), kCalErrorMalformed) << c.name;
    // Every refusal must leave the 0x5A fill intact.
    EXPECT_EQ(std::memcmp(&back, &untouched, sizeof back), 0) << c.name;
  }
}

TEST_F(CalendarStore, CountsOver64AreNeverWritten) {
  CalendarRecord cal;
  CalMakeOpen(&cal);
  // Adding the Default's own count gives a total of 65.
  cal.countPattern = 64;
  EXPECT_EQ(CalWriteRecord(slot_, cal), kCalErrorMalformed);
  // RecFind returning 0 shows that the refused write left no record behind.
  EXPECT_EQ(RecFind(slot_, "Open\0\0\0\0\0\0\0\0\0\0\0", kRecEqual, nullptr), 0);
}

}  // namespace
}  // namespace tavlin
