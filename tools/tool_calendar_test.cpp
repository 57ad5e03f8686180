/*
 * Tests the calendar JSON conversion, day lines and the `calendar` commands of tavlin-tool against
 * the contract in tool_calendar.h. The first group calls CalendarFromJson, CalendarToJson and
 * CalendarDayLine directly on kFullCalendar and on edited copies of it. The CalendarCommands
 * fixture gives each test its own data directory, runs ToolCalendar with temporary files for
 * standard output and error, and then inspects exit codes, output text, the bytes of ztcal.dat and
 * any leftover "~ZT" working copies. Later command tests import kFullCalendar first and build on
 * that catalog.
 */
#include "tool_calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "calendar/calendar_records.h"
#include "calendar/calendar_store.h"
#include "catalog/catalog.h"
#include "messages/log.h"
#include "os/files.h"
#include "recfile/rec_file.h"

namespace tavlin {
namespace {

using nlohmann::json;

// A calendar with every schedule type, in record order.
const char* const kFullCalendar = R"({
  "calName": "Office",
  "calDescription": "Weekdays 8-12 and 13-17.",
  "calClass": "Staff",
  "dayStart": "07:30",
  "dayResolution": 15,
  "schedules": [
    {"schedType": "Default", "schedName": "DEFAULT",
     "available": ["08:00-12:00", "13:00-17:00"]},
    {"schedType": "Pattern", "schedName": "Weekend", "weekdays": ["Sun", "Sat"],
     "available": []},
    {"schedType": "Pattern", "schedName": "", "weekdays": ["Wed"],
     "available": ["00:00-24:00"]},
    {"schedType": "Every Month", "schedName": "MonthEnd", "month": 1, "year": 1993,
     "first": 29, "count": 3, "available": ["09:00-10:00"]},
    {"schedType": "Every Year", "schedName": "Leap", "month": 2, "year": 1996,
     "first": 29, "count": 1, "available": ["23:59-24:00"]},
    {"schedType": "Do Not Repeat", "schedName": "Christmas", "month": 12, "year": 1993,
     "first": 24, "count": 3, "available": ["00:00-00:05", "23:00-24:00"]}
  ]
})";

// Parses `text`, failing the current test with the error text if the import is refused, and
// returns the record even then so callers can keep going.
CalendarRecord Import(const std::string& text) {
  CalendarRecord cal;
  std::string error;
  EXPECT_EQ(CalendarFromJson(text, &cal, &error), 1) << error;
  return cal;
}

TEST(CalendarJson, ImportBuildsTheRecordAndExportGivesItBack) {
  CalendarRecord cal = Import(kFullCalendar);
  EXPECT_EQ(TextOf(cal.calName), "Office");
  EXPECT_EQ(cal.calStamp, 1);
  // dayStart is held in minutes: "07:30" gives 7 * 60 + 30 = 450.
  EXPECT_EQ(cal.dayStart, 450);
  EXPECT_EQ(cal.dayResolution, 15);
  EXPECT_EQ(cal.countDefault, 1);
  EXPECT_EQ(cal.countPattern, 2);
  EXPECT_EQ(cal.countEveryMonth, 1);
  EXPECT_EQ(cal.countEveryYear, 1);
  EXPECT_EQ(cal.countDoNotRepeat, 1);
  // A record with six schedules is 260 + 48 * 6 = 548 bytes long.
  EXPECT_EQ(CalRecordLength(cal), 260 + 48 * 6);

  const std::uint16_t office[] = {0x81E0, 0x02D0, 0x830C, 0x03FC, 0x85A0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cal.schedules[0].segments[i], office[i]);
  // The Weekend entry names Sun and Sat, and each of its schedDays bytes is expected to hold the
  // same value.
  for (std::uint8_t b : cal.schedules[1].schedDays) EXPECT_EQ(b, 0x41);
  const std::uint8_t christmas[6] = {11, 24, 93, 3, 0, 0};
  EXPECT_EQ(std::memcmp(cal.schedules[5].schedDays, christmas, 6), 0);
  // The Leap range "23:59-24:00" is stored through minutes 1439 (23:59) and 1440 (24:00), and the
  // first of these carries kSegmentUnavailable.
  EXPECT_EQ(cal.schedules[4].segments[0], kSegmentUnavailable | 1439);
  EXPECT_EQ(cal.schedules[4].segments[1], 1440);

  std::string text, error;
  ASSERT_EQ(CalendarToJson(cal, &text, &error), 1) << error;
  // Comparing parsed values makes key order and whitespace irrelevant here. Key order is checked
  // separately on the Open export.
  EXPECT_EQ(json::parse(text), json::parse(kFullCalendar));
}

TEST(CalendarJson, ExportOfTheBuiltInCalendars) {
  CalendarRecord open;
  // CalMakeOpen fills in the built-in "Open" calendar, which is also the first calendar of a newly
  // created catalog.
  CalMakeOpen(&open);
  std::string text, error;
  ASSERT_EQ(CalendarToJson(open, &text, &error), 1) << error;
  const json exported = json::parse(text);
  EXPECT_EQ(exported["calName"], "Open");
  EXPECT_EQ(exported["calDescription"], "All time is available.");
  EXPECT_EQ(exported["schedules"],
            json::parse(R"([{"schedType": "Default", "schedName": "Default",
                             "available": ["00:00-24:00"]}])"));
  // The key order of the record.
  EXPECT_LT(text.find("calName"), text.find("calDescription"));
  EXPECT_LT(text.find("dayResolution"), text.find("schedules"));

  // A record no import could build is not exported.
  CalendarRecord odd = open;
  // A schedType that no JSON name maps to; the error names the field together with its schedule
  // index.
  odd.schedules[0].schedType = 505;
  EXPECT_EQ(CalendarToJson(odd, &text, &error), 0);
  EXPECT_NE(error.find("schedules[0].schedType"), std::string::npos) << error;
  odd = open;
  // 1500 minutes lies beyond the 1440 minutes of a day, so no "HH:MM" dayStart could produce it.
  odd.dayStart = 1500;
  EXPECT_EQ(CalendarToJson(odd, &text, &error), 0);
  EXPECT_NE(error.find("dayStart"), std::string::npos) << error;
  odd = Import(kFullCalendar);
  odd.schedules[1].schedDays[5] = 0x01;  // a pattern of part of a column
  EXPECT_EQ(CalendarToJson(odd, &text, &error), 0);
  EXPECT_NE(error.find("schedules[1].weekdays"), std::string::npos) << error;
}

// Each case changes the full calendar at a JSON pointer (or removes the
// value with a null `value`) and names the field the refusal must name.
struct Refusal {
  // An RFC 6901 JSON pointer into kFullCalendar, such as "/schedules/3/year".
  const char* pointer;
  json value;
  // The expected start of the error. The colon keeps "schedules[1].weekdays:" from matching an
  // error that begins "schedules[1].weekdays[1]:".
  const char* field;
};

std::vector<Refusal> Refusals() {
  std::vector<Refusal> r;
  auto add = [&](const char* pointer, json value, const char* field) {
    r.push_back({pointer, std::move(value), field});
  };
  // Sixteen characters is one too many, so a calName must be at most 15 characters long.
  add("/calName", "SixteenCharsLong", "calName:");
  add("/calName", "", "calName:");
  add("/calName", "untitled", "calName:");
  add("/calName", "Tab\tName", "calName:");
  add("/calName", 12, "calName:");
  // 180 characters is past the limit for calDescription, and 16 is past the limit for calClass.
  add("/calDescription", std::string(180, 'x'), "calDescription:");
  add("/calClass", std::string(16, 'x'), "calClass:");
  add("/dayStart", "7:30", "dayStart:");
  // "24:00" may end an available range but is refused as a day start.
  add("/dayStart", "24:00", "dayStart:");
  // 15 and 60 are accepted (see kFullCalendar), while 45 and 0 are refused. A number written as a
  // string is refused as well.
  add("/dayResolution", 45, "dayResolution:");
  add("/dayResolution", 0, "dayResolution:");
  add("/dayResolution", "60", "dayResolution:");
  // Keys that the record has no field for are refused by name rather than ignored.
  add("/colour", "red", "colour:");
  add("/schedules", json::array(), "schedules:");
  // Schedule 0 must be the Default, and no later schedule may be a Default.
  add("/schedules/0/schedType", "Pattern", "schedules[0].schedType:");
  add("/schedules/0/schedType", "Weekly", "schedules[0].schedType:");
  add("/schedules/1/schedType", "Default", "schedules[1].schedType:");
  // Names may not repeat. "monthend" clashes with "MonthEnd" at index 3, so the comparison ignores
  // case. Empty names may repeat, as the tests below rely on.
  add("/schedules/1/schedName", "DEFAULT", "schedules[1].schedName:");
  add("/schedules/4/schedName", "monthend", "schedules[4].schedName:");
  add("/schedules/1/schedName", "Much Too Long A Name", "schedules[1].schedName:");
  add("/schedules/1/weekdays", json::array({"Mon", "mon"}), "schedules[1].weekdays[1]:");
  add("/schedules/1/weekdays", json::array({"Monday"}), "schedules[1].weekdays[0]:");
  add("/schedules/1/weekdays", json::array(), "schedules[1].weekdays:");
  add("/schedules/1/month", 3, "schedules[1].month:");  // not a field of a Pattern
  add("/schedules/3/month", 13, "schedules[3].month:");
  add("/schedules/3/month", "1", "schedules[3].month:");
  add("/schedules/3/year", 1984, "schedules[3].year:");
  add("/schedules/3/year", 2035, "schedules[3].year:");
  // Only four-digit years from 1985 to 2034 are accepted; 93 is not read as 1993, and 1993.5 is
  // refused too.
  add("/schedules/3/year", 93, "schedules[3].year:");
  add("/schedules/3/year", 1993.5, "schedules[3].year:");
  add("/schedules/3/first", 0, "schedules[3].first:");
  add("/schedules/3/count", 0, "schedules[3].count:");
  add("/schedules/3/count", 4, "schedules[3].count:");  // 29 January + 4 days
  // Changing the year to 1997 is reported at `first`, because 29 February does not exist in that
  // year.
  add("/schedules/4/year", 1997, "schedules[4].first:");  // no 29 February in 1997
  add("/schedules/5/first", 32, "schedules[5].first:");
  add("/schedules/0/available", json::array({"08:00-12:00", "12:00-13:00"}),
      "schedules[0].available[1]:");  // touching ranges would merge
  add("/schedules/0/available", json::array({"13:00-17:00", "08:00-12:00"}),
      "schedules[0].available[1]:");
  add("/schedules/0/available", json::array({"08:00-08:00"}), "schedules[0].available[0]:");
  add("/schedules/0/available", json::array({"08:00-24:01"}), "schedules[0].available[0]:");
  add("/schedules/0/available", json::array({"24:00-24:00"}), "schedules[0].available[0]:");
  add("/schedules/0/available", json::array({"8:00-12:00"}), "schedules[0].available[0]:");
  add("/schedules/0/available", "08:00-12:00", "schedules[0].available:");
  // A null value here means the key is removed, not set to null.
  add("/schedules/0/available", nullptr, "schedules[0].available:");  // missing
  return r;
}

TEST(CalendarJson, ValuesTheRecordCannotHoldAreRefusedByField) {
  for (const Refusal& refusal : Refusals()) {
    // Each case starts from a fresh parse, so only one change is tested at a time.
    json doc = json::parse(kFullCalendar);
    const json::json_pointer at(refusal.pointer);
    if (refusal.value.is_null()) {
      // Removal has to go through the parent object, using the pointer's last token as the key.
      doc[at.parent_pointer()].erase(at.back());
    } else {
      doc[at] = refusal.value;
    }
    CalendarRecord cal;
    std::string error;
    EXPECT_EQ(CalendarFromJson(doc.dump(), &cal, &error), 0) << refusal.pointer;
    // rfind with position 0 checks that the error starts with the expected field.
    EXPECT_EQ(error.rfind(refusal.field, 0), 0u)
        << refusal.pointer << " gave \"" << error << "\"";
  }
}

TEST(CalendarJson, OrderCountAndShapeOfTheScheduleList) {
  CalendarRecord cal;
  std::string error;
  // An Every Month listed before a Pattern.
  json doc = json::parse(kFullCalendar);
  // After the swap, index 1 is the Every Month schedule and index 2 is the Wednesday Pattern.
  // Index 2 is then a Pattern following an Every Month, so it is the entry refused.
  std::swap(doc["schedules"][1], doc["schedules"][3]);
  EXPECT_EQ(CalendarFromJson(doc.dump(), &cal, &error), 0);
  EXPECT_EQ(error.rfind("schedules[2].schedType:", 0), 0u) << error;

  // 64 schedules fit, 65 do not.
  doc = json::parse(kFullCalendar);
  // Copies of the Christmas entry (index 5) pad the list to 64. Each copy gets an empty name
  // because a repeated "Christmas" would be refused as a duplicate.
  while (doc["schedules"].size() < 64) {
    json extra = doc["schedules"][5];
    extra["schedName"] = "";
    doc["schedules"].push_back(extra);
  }
  EXPECT_EQ(CalendarFromJson(doc.dump(), &cal, &error), 1) << error;
  EXPECT_EQ(CalScheduleCount(cal), 64);
  // A 65th schedule is refused with an error on the list as a whole, not on the new entry.
  doc["schedules"].push_back(doc["schedules"][5]);
  doc["schedules"][64]["schedName"] = "";
  EXPECT_EQ(CalendarFromJson(doc.dump(), &cal, &error), 0);
  EXPECT_EQ(error.rfind("schedules:", 0), 0u) << error;

  // Empty text, a top-level array, a trailing comma and a 0xFF byte (never valid in UTF-8) are
  // each refused with a non-empty error.
  for (const char* text : {"", "[]", "{\"calName\": \"x\",}", "{\"calName\": \"\xff\"}"}) {
    EXPECT_EQ(CalendarFromJson(text, &cal, &error), 0) << text;
    EXPECT_FALSE(error.empty());
  }
}

TEST(CalendarJson, ElevenChangesOfStateFitTwelveAreRefused) {
  json doc = json::parse(kFullCalendar);
  json ranges = json::array();
  // h runs 1, 3, 5, 7, 9 and gives "01:00-02:00" through "09:00-10:00". For h = 9 the end hour 10
  // gets no leading zero.
  for (int h = 1; h <= 9; h += 2) ranges.push_back(json(std::string(h < 10 ? "0" : "") +
                                                        std::to_string(h) + ":00-" +
                                                        (h + 1 < 10 ? "0" : "") +
                                                        std::to_string(h + 1) + ":00"));
  ranges.push_back("23:00-24:00");  // five inside the day, one to midnight: 11 changes
  doc["schedules"][0]["available"] = ranges;
  CalendarRecord cal;
  std::string error;
  EXPECT_EQ(CalendarFromJson(doc.dump(), &cal, &error), 1) << error;
  // 0x05A0 is 1440, the minute value of 24:00, and it is expected in the twelfth segment, right
  // after the eleven changes.
  EXPECT_EQ(cal.schedules[0].segments[11], 0x05A0);

  ranges.back() = "22:00-23:00";  // six inside the day: 12 changes
  doc["schedules"][0]["available"] = ranges;
  EXPECT_EQ(CalendarFromJson(doc.dump(), &cal, &error), 0);
  EXPECT_EQ(error.rfind("schedules[0].available:", 0), 0u) << error;
}

TEST(CalendarJson, DayLinesNameTheGoverningScheduleAndItsRanges) {
  CalendarRecord cal = Import(kFullCalendar);
  struct Case {
    int year, month, day;
    const char* line;
  };
  // 1993-12-25 is a Saturday but Christmas (5) wins over Weekend (1) because it comes later.
  // 1994-12-25 is a Sunday outside the 1993-only Christmas. 1994-12-28 is a Wednesday, so the
  // unnamed Pattern leaves an empty name field between two tabs.
  const Case cases[] = {
      {1993, 12, 23, "1993-12-23\t0\tDEFAULT\t08:00-12:00,13:00-17:00"},
      {1993, 12, 25, "1993-12-25\t5\tChristmas\t00:00-00:05,23:00-24:00"},
      {1994, 12, 25, "1994-12-25\t1\tWeekend\t-"},
      {1994, 12, 28, "1994-12-28\t2\t\t00:00-24:00"},
      {1996, 2, 29, "1996-02-29\t4\tLeap\t23:59-24:00"},
      {1997, 1, 31, "1997-01-31\t3\tMonthEnd\t09:00-10:00"},
  };
  for (const Case& c : cases) {
    DateParts date{};
    // DateParts keeps the year as an offset from 1900 and the month counting from 0.
    date.year = static_cast<std::int16_t>(c.year - 1900);
    date.mon = static_cast<std::int16_t>(c.month - 1);
    date.mday = static_cast<std::int16_t>(c.day);
    EXPECT_EQ(CalendarDayLine(cal, date), c.line);
  }
}

// ---------------------------------------------------------------------------
// The commands on a data directory of their own.

class CalendarCommands : public ::testing::Test {
 protected:
  // The directory name includes the process id and the test name, so parallel runs and separate
  // tests never share a catalog.
  void SetUp() override {
    LogGetSettings(&saved_log_);
    dir_ = ::testing::TempDir() + "toolcal_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(platform::MakeDirectories(dir_));
    // Files left by an earlier run of the same test are removed so each test starts from an empty
    // directory.
    for (const char* name : {"ztcal.dat", "ztrsc.dat", "ztidx.dat", "tavlin.LOG", "in.json"}) {
      platform::RemoveFile(dir_ + "/" + name);
    }
  }
  // The log settings saved in SetUp are put back, so no test leaves changed log settings behind
  // for the next one.
  void TearDown() override { LogSetSettings(&saved_log_); }

  int Run(std::vector<std::string> args) {
    // Output is captured in temporary files so that each call's exit code, standard output and
    // standard error can be checked separately.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int code = ToolCalendar(args, out, err);
    out_ = Slurp(out);
    err_ = Slurp(err);
    return code;
  }

  static std::string Slurp(std::FILE* f) {
    std::string text;
    // Writing leaves the position at the end of the file, so it must be rewound before reading.
    std::rewind(f);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
  }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Working copies left behind in the data directory.
  int WorkingCopies() const {
    int n = 0;
    if (DIR* d = ::opendir(dir_.c_str())) {
      while (dirent* e = ::readdir(d)) n += std::strncmp(e->d_name, "~ZT", 3) == 0;
      ::closedir(d);
    }
    return n;
  }

  std::string Write(const std::string& text) {
    const std::string path = dir_ + "/in.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is handed to a command. Each call overwrites the previous in.json.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Saved in SetUp and restored in TearDown.
  LogSettings saved_log_{};
  std::string dir_;
  std::string out_, err_;
};

TEST_F(CalendarCommands, ImportExportAndDays) {
  const std::string file = Write(kFullCalendar);
  ASSERT_EQ(Run({"import", dir_, file}), 0) << err_;
  EXPECT_EQ(err_, "");

  // This snapshot lets the test check that the read-only commands leave ztcal.dat byte for byte
  // unchanged.
  const std::string catalog = Contents(dir_ + "/ztcal.dat");
  ASSERT_EQ(Run({"export", dir_, "Office"}), 0) << err_;
  EXPECT_EQ(json::parse(out_), json::parse(kFullCalendar));
  // Import created the catalog along with its first records, so "Open" can be exported even though
  // no test imported it.
  ASSERT_EQ(Run({"export", dir_, "Open"}), 0) << err_;  // the catalog's first calendar

  ASSERT_EQ(Run({"days", dir_, "Office", "1993-12-23", "1993-12-26"}), 0) << err_;
  EXPECT_EQ(out_,
            "1993-12-23\t0\tDEFAULT\t08:00-12:00,13:00-17:00\n"
            "1993-12-24\t5\tChristmas\t00:00-00:05,23:00-24:00\n"
            "1993-12-25\t5\tChristmas\t00:00-00:05,23:00-24:00\n"
            "1993-12-26\t5\tChristmas\t00:00-00:05,23:00-24:00\n");
  // 2034-12-31, the last date accepted, is a Sunday. MonthEnd (3) covers days 29 to 31 of every
  // month and comes after Weekend (1), so it governs that day.
  ASSERT_EQ(Run({"days", dir_, "Office", "2034-12-31", "2034-12-31"}), 0) << err_;
  EXPECT_EQ(out_, "2034-12-31\t3\tMonthEnd\t09:00-10:00\n");
  EXPECT_EQ(Contents(dir_ + "/ztcal.dat"), catalog) << "reading changes nothing";
  EXPECT_EQ(WorkingCopies(), 0);
}

TEST_F(CalendarCommands, AnExistingNameIsReplacedOnlyWhenAsked) {
  ASSERT_EQ(Run({"import", dir_, Write(kFullCalendar)}), 0) << err_;
  json changed = json::parse(kFullCalendar);
  changed["calDescription"] = "Changed.";
  changed["schedules"].erase(5);
  const std::string file = Write(changed.dump());

  // Without --replace, an existing name makes the import fail with exit code 2 and the stored
  // calendar is kept.
  EXPECT_EQ(Run({"import", dir_, file}), 2);
  EXPECT_NE(err_.find("already exists"), std::string::npos) << err_;
  EXPECT_EQ(WorkingCopies(), 0) << "a refused import drops its working copies";
  // Errors are a single line.
  EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1);
  ASSERT_EQ(Run({"export", dir_, "Office"}), 0);
  EXPECT_EQ(json::parse(out_), json::parse(kFullCalendar));

  EXPECT_EQ(Run({"import", dir_, file, "--replace"}), 0) << err_;
  ASSERT_EQ(Run({"export", dir_, "Office"}), 0);
  EXPECT_EQ(json::parse(out_), changed);
}

TEST_F(CalendarCommands, BadInputIsRefusedWithExitCode2AndNothingWritten) {
  json bad = json::parse(kFullCalendar);
  bad["schedules"][3]["first"] = 32;
  EXPECT_EQ(Run({"import", dir_, Write(bad.dump())}), 2);
  EXPECT_NE(err_.find("schedules[3].first"), std::string::npos) << err_;
  // The refusal comes before the directory is touched, so no catalog is created.
  EXPECT_FALSE(platform::FileExists(dir_ + "/ztcal.dat")) << "nothing is created";

  EXPECT_EQ(Run({"import", dir_, dir_ + "/missing.json"}), 2);
  // Reading never creates a catalog.
  EXPECT_EQ(Run({"days", dir_, "Open", "1993-01-01", "1993-01-02"}), 2);
  EXPECT_EQ(Run({"export", dir_, "Open"}), 2);
  EXPECT_FALSE(platform::FileExists(dir_ + "/ztcal.dat"));

  ASSERT_EQ(Run({"import", dir_, Write(kFullCalendar)}), 0) << err_;
  EXPECT_EQ(Run({"days", dir_, "Nobody", "1993-01-01", "1993-01-02"}), 2);
  // In order: 1993 has no 29 February, 1984 is before the range, FROM is after TO, a date is not
  // zero-padded, arguments are missing, the directory does not exist, and "rename" is an unknown
  // command. Each of these exits with code 2.
  EXPECT_EQ(Run({"days", dir_, "Office", "1993-02-29", "1993-03-01"}), 2);
  EXPECT_EQ(Run({"days", dir_, "Office", "1984-12-31", "1985-01-01"}), 2);
  EXPECT_EQ(Run({"days", dir_, "Office", "1993-03-02", "1993-03-01"}), 2);
  EXPECT_EQ(Run({"days", dir_, "Office", "1993-3-1", "1993-03-01"}), 2);
  EXPECT_EQ(Run({"days", dir_, "Office"}), 2);
  EXPECT_EQ(Run({"export", dir_ + "/nowhere", "Office"}), 2);
  EXPECT_EQ(Run({"rename", dir_}), 2);
  // Only the error from the last command is counted here.
  EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1);
}

TEST_F(CalendarCommands, AMalformedStoredCalendarIsUnreadableData) {
  // The malformed record is written directly through the catalog, because import would refuse to
  // build it.
  ASSERT_EQ(CatalogOpen(dir_), 1);
  CalendarRecord cal;
  CalMakeOpen(&cal);
  SetText(cal.calName, "Broken");
  cal.countPattern = 3;  // no entries stored for them
  // 308 = 260 + 48 holds only one schedule entry, while the counts in the record claim four.
  ASSERT_EQ(RecWrite(CalendarSlot, &cal, 308), 308);
  ASSERT_EQ(CatalogClose(), 1);

  EXPECT_EQ(Run({"export", dir_, "Broken"}), 2);
  EXPECT_NE(err_.find("malformed"), std::string::npos) << err_;
  EXPECT_EQ(Run({"days", dir_, "Broken", "1993-01-01", "1993-01-01"}), 2);
}

// ---------------------------------------------------------------------------
// import-ics

std::string Fixture(const std::string& name) {
  // Reads a test file from the directory named by TAVLIN_ICAL_TESTDATA. A missing file gives empty
  // text.
  std::ifstream in(std::string(TAVLIN_ICAL_TESTDATA) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(CalendarCommands, ImportIcsAddsDaysOffThatDaysReadsBack) {
  ASSERT_EQ(Run({"import", dir_, Write(kFullCalendar)}), 0) << err_;
  const std::string ics = dir_ + "/holidays.ics";
  std::ofstream(ics, std::ios::binary) << Fixture("national_holidays.ics");
  // Exit code 3 means days off were added and some events were skipped; each skipped event gets
  // its own line on standard error.
  EXPECT_EQ(Run({"import-ics", dir_, "Office", ics}), 3);
  EXPECT_EQ(out_, "");
  // One line for each event skipped, naming it and why.
  EXPECT_EQ(err_,
            "tavlin-tool: calendar import-ics: " + ics +
                ": skipped \"Thanksgiving\" (2026-11-26): it repeats by weekday (BYDAY)\n"
                "tavlin-tool: calendar import-ics: " + ics +
                ": skipped \"Jubilee\" (2025-06-09): its repetition ends in 2027 (COUNT or UNTIL); an "
                "\"Every Year\" schedule repeats in every year to 2034\n"
                "tavlin-tool: calendar import-ics: " + ics +
                ": skipped \"Midsummer\" (2000-06-25): it leaves dates out of its repetition (EXDATE)\n");
  EXPECT_EQ(WorkingCopies(), 0);

  // Every Year entries go after Leap (4), the Do Not Repeat after
  // Christmas (5), which still governs its own days.
  const struct {
    const char* from;
    const char* to;
    const char* lines;
  } cases[] = {
      {"2030-01-01", "2030-01-02",
       "2030-01-01\t5\tFørste nyttår\t-\n"
       "2030-01-02\t2\t\t00:00-24:00\n"},
      {"1985-05-01", "1985-05-01", "1985-05-01\t6\tArbeidernes dag\t-\n"},
      {"2034-05-17", "2034-05-17", "2034-05-17\t7\tGrunnlovsdag\t-\n"},
      {"2026-04-05", "2026-04-06", "2026-04-05\t1\tWeekend\t-\n2026-04-06\t10\tAndre påskedag\t-\n"},
      {"2027-04-06", "2027-04-06", "2027-04-06\t0\tDEFAULT\t08:00-12:00,13:00-17:00\n"},
      {"1993-12-26", "1993-12-27",
       "1993-12-26\t9\tChristmas\t00:00-00:05,23:00-24:00\n1993-12-27\t0\tDEFAULT\t08:00-12:00,13:00-17:00\n"},
      {"2034-12-24", "2034-12-24", "2034-12-24\t8\tJul\t-\n"},
  };
  // 2026-04-05 is a Sunday, so Weekend governs. The Do Not Repeat entry at 10 holds only
  // 2026-04-06, so 2027-04-06 falls back to the Default. 1993-12-27, the Monday after Christmas,
  // gets the Default too.
  for (const auto& c : cases) {
    ASSERT_EQ(Run({"days", dir_, "Office", c.from, c.to}), 0) << err_;
    EXPECT_EQ(out_, c.lines);
  }

  // The same file again adds nothing and writes nothing.
  const std::string catalog = Contents(dir_ + "/ztcal.dat");
  // Reading the same file again still skips three events, so the exit code is 3, and the catalog
  // bytes stay the same.
  EXPECT_EQ(Run({"import-ics", dir_, "Office", ics}), 3);
  EXPECT_EQ(Contents(dir_ + "/ztcal.dat"), catalog);

  // A feed with nothing to skip exits 0.
  std::ofstream(ics, std::ios::binary) << Fixture("closure_month_end.ics");
  EXPECT_EQ(Run({"import-ics", dir_, "Office", ics}), 0) << err_;
  EXPECT_EQ(err_, "");
  ASSERT_EQ(Run({"days", dir_, "Office", "2026-12-31", "2027-01-01"}), 0) << err_;
  // A closure that runs past the end of December becomes two entries, because a dated schedule
  // stays inside one month. The second entry at 12 covers the January days under a name that
  // differs from the first.
  EXPECT_EQ(out_, "2026-12-31\t11\tWinter closure\t-\n2027-01-01\t12\tWinter closur-2\t-\n");
}

TEST_F(CalendarCommands, ImportIcsRefusesWholeAndWritesNothing) {
  ASSERT_EQ(Run({"import", dir_, Write(kFullCalendar)}), 0) << err_;
  const std::string catalog = Contents(dir_ + "/ztcal.dat");
  // 59 single all-day events: days 1 to 31 fall in January and days 32 to 59 become 1 to 28
  // February 2026.
  std::string many = "BEGIN:VCALENDAR\r\n";
  for (int day = 1; day <= 59; ++day) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "BEGIN:VEVENT\r\nSUMMARY:Day %d\r\nDTSTART;VALUE=DATE:2026%02d%02d\r\nEND:VEVENT\r\n",
                  day, day <= 31 ? 1 : 2, day <= 31 ? day : day - 31);
    many += line;
  }
  many += "END:VCALENDAR\r\n";
  const struct {
    std::string text;
    const char* calendar;
    const char* error;
  } cases[] = {
      {"not a calendar\n", "Office", "holds no VCALENDAR"},
      {std::string("BEGIN:VCALENDAR\n\0\nEND:VCALENDAR\n", 32), "Office", "zero byte"},
      {many, "Office", "holds 6 schedules and the file's days off need 59 more"},
      {Fixture("closure_month_end.ics"), "Nobody", "no calendar \"Nobody\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const std::string ics = dir_ + "/in.ics";
    std::ofstream(ics, std::ios::binary) << c.text;
    EXPECT_EQ(Run({"import-ics", dir_, c.calendar, ics}), 2);
    EXPECT_NE(err_.find(c.error), std::string::npos) << err_;
    EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
    EXPECT_EQ(Contents(dir_ + "/ztcal.dat"), catalog);
    EXPECT_EQ(WorkingCopies(), 0);
  }
  EXPECT_EQ(Run({"import-ics", dir_, "Office", dir_ + "/missing.ics"}), 2);
  // A missing FILE argument is answered with the usage line of import-ics and exit code 2.
  EXPECT_EQ(Run({"import-ics", dir_, "Office"}), 2);
  EXPECT_NE(err_.find("usage: calendar import-ics DIR CALENDAR FILE"), std::string::npos) << err_;
  EXPECT_EQ(Contents(dir_ + "/ztcal.dat"), catalog);
}

}  // namespace
}  // namespace tavlin
