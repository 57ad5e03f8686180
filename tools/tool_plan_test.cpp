/*
 * Runs the plan tool through its command entry point against a new catalog directory per fixture
 * test, and checks that import, compute, export, export-ics, explain and chain agree with each
 * other and with numbers worked by hand. SetUp fixes the clock and seeds the catalog with one
 * calendar and one resource. The tests import JSON plans and run commands whose output is caught
 * in temporary files. They then compare text, parsed JSON, raw records or snapshots of the
 * directory. Plan files handed to import are written beside the directory, not in it, so a
 * snapshot sees only what the tool stores.
 */
#include "tool_plan.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "calendar/calendar_store.h"
#include "catalog/catalog.h"
#include "os/clock.h"
#include "os/files.h"
#include "plan/plan_load.h"
#include "recfile/rec_file.h"
#include "tool_calendar.h"
#include "tool_common.h"

namespace tavlin {
namespace {

using nlohmann::json;

// Calendar stored as Office: 08:00 to 16:00 on the default schedule and nothing on Saturday or
// Sunday. Weld's 36000 s of work from Monday 2026-03-02 08:00 takes 8 hours that day and 2 the
// next, so it ends on Tuesday at 10:00.
const char* const kOffice = R"({
  "calName": "Office", "calDescription": "", "calClass": "", "dayStart": "07:00",
  "dayResolution": 60,
  "schedules": [
    {"schedType": "Default", "schedName": "Default", "available": ["08:00-16:00"]},
    {"schedType": "Pattern", "schedName": "Weekend", "weekdays": ["Sun", "Sat"], "available": []}
  ]})";

// Three events: a successor listed before one of its predecessors, every
// method, a name that needs quoting in CSV.
const char* const kBridge = R"({
  "planName": "Bridge",
  "description": "A small bridge",
  "notes": "Two welders.",
  "events": [
    {"name": "Weld, frame", "line": 1, "startTime": "2026-03-02 08:00",
     "calcMethod": "Time for all Resources", "quantityAll": 36000,
     "assignments": [{"resource": "Welder", "calendar": "Office"}], "fixedCost": 1000},
    {"name": "Paint", "line": 2, "calcMethod": "Time per Resource", "quantityPerResource": 7200,
     "assignments": [{"resource": "Welder", "calendar": "Office", "usage": 50},
                     {"resource": "Time Only", "calendar": "Open"}],
     "predecessors": ["Weld, frame", "Inspect"], "notes": "Grey."},
    {"name": "Inspect", "line": 3, "startTime": "2026-03-03 13:00", "calcMethod": "Duration",
     "duration": 86400, "assignments": [{"resource": "Welder", "calendar": "Office"}],
     "fixedIncome": 2500, "calcFlags": 2}
  ]})";

// Rows come in name key order: Inspect, Paint, Weld. Weld: 10 hours of work end on 03-03 at 10:00,
// 26 hours of clock time (93600 s), costing 10 × 12.5 = 125.00 and earning 10 × 20 = 200.00, shown
// in cents. Inspect: 24 hours from 03-03 13:00, of which 13:00–16:00 and 08:00–13:00 are Office
// hours, 8 hours = 28800 s, so 10000 and 16000 cents. Paint starts at the later predecessor end,
// Inspect's 03-04 13:00, and 70200 s is 19.5 hours, to 03-05 08:30.
const char* const kBridgeCsv =
    "name,line,start,end,duration,quantityAll,quantityPerResource,resourceCost,resourceIncome,"
    "fixedCost,fixedIncome\n"
    "Inspect,3,2026-03-03 13:00:00,2026-03-04 13:00:00,86400,28800,0,10000,16000,0,2500\n"
    "Paint,2,2026-03-04 13:00:00,2026-03-05 08:30:00,70200,76500,7200,2187,3500,0,0\n"
    "\"Weld, frame\",1,2026-03-02 08:00:00,2026-03-03 10:00:00,93600,36000,0,12500,20000,1000,0\n";

// The exit status and the full text one run wrote to its out and err streams. The tests expect 0
// on success, 2 for refused input and 3 when a command finishes with a warning.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Rewinds first because the tool left the position after what it wrote. It reads in 4096-byte
// pieces until fread returns 0 and then closes the file, so each stream from Tool is read and
// released once.
std::string ReadAll(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// The files of a directory with their contents.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // Keyed by bare file name, so two snapshots are equal only when the same files hold the same
    // contents. An unreadable file shows as "?" instead of failing. directory_iterator does not
    // recurse, so only top-level entries count.
    files[entry.path().filename().string()] =
        tool::ReadTextFile(entry.path().string()).value_or("?");
  }
  return files;
}

// Fixture that gives each test its own catalog directory, a fixed clock, the Office calendar and
// the Welder resource. Tool runs one command; Write and Import feed it plan JSON.
class PlanToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/plantool.XXXXXX";
    // mkdtemp replaces the XXXXXX in the buffer it is given, which is why pattern.data() is passed
    // and pattern is then read back as the directory name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Every clock read in the tool returns this one moment, which export-ics later shows as
    // DTSTAMP 20260301T100000Z. This keeps stamps and file names the same from run to run.
    platform::SetClockForTest([] {
      DateParts p{};
      p.year = 126;
      p.mon = 2;
      p.mday = 1;
      p.hour = 10;
      TimeValue v = 0;
      TimeFromParts(&p, &v);
      return static_cast<std::int64_t>(v);
    });
    // The catalog must be open for the calendar and resource slots to be written. It is closed
    // before any test runs a command.
    ASSERT_EQ(CatalogOpen(dir_), 1);
    CalendarRecord office;
    std::string error;
    ASSERT_EQ(CalendarFromJson(kOffice, &office, &error), 1) << error;
    // A successful write returns the record's length, so comparing it with CalRecordLength checks
    // that the whole record went out.
    ASSERT_EQ(CalWriteRecord(CalendarSlot, office), CalRecordLength(office));
    ResourceRecord welder;
    RscMakeUntitled(&welder);
    SetText(welder.rscName, "Welder");
    // Cost 12.5 and income 20 per 60 minutes. Ten hours of welding give the 12500 and 20000 cents
    // in Weld's CSV row.
    welder.costAmount = 12.5;
    welder.costMinutes = 60;
    welder.incomeAmount = 20;
    welder.incomeMinutes = 60;
    ASSERT_EQ(RecWrite(ResourceSlot, &welder, sizeof welder), 350);
    ASSERT_EQ(CatalogClose(), 1);
  }

  void TearDown() override {
    // Clears the clock given in SetUp before the directory goes. remove_all takes an error_code so
    // that a failed removal does not throw during teardown.
    platform::SetClockForTest({});
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // The tool writes to two anonymous temporary files rather than pipes, so output of any size is
  // caught without a reader running alongside. ReadAll then collects and closes both files.
  ToolRun Tool(std::vector<std::string> args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = ToolPlan(args, out, err);
    return ToolRun{status, ReadAll(out), ReadAll(err)};
  }

  // Puts the file in the parent of dir_, under a name that starts with dir_'s own, so
  // Snapshot(dir_) never sees it and fixtures in separate directories do not collide. The
  // destructor removes every path recorded here.
  std::string Write(const std::string& text, const std::string& name = "plan.json") {
    const std::string path = dir_ + "/../" + std::filesystem::path(dir_).filename().string() +
                             "_" + name;
    std::ofstream(path) << text;
    written_.push_back(path);
    return path;
  }

  // Imports without --replace and fails the test, showing the tool's err text, unless the status
  // is 0.
  void Import(const std::string& text) {
    const ToolRun run = Tool({"import", dir_, Write(text)});
    ASSERT_EQ(run.status, 0) << run.err;
  }

  // Runs after TearDown, so the files written beside the directory are removed after the directory
  // itself.
  ~PlanToolTest() override {
    for (const std::string& path : written_) platform::RemoveFile(path);
  }

  std::string dir_;
  std::vector<std::string> written_;
};

TEST_F(PlanToolTest, ImportComputeExportGoTogether) {
  Import(kBridge);
  const ToolRun compute = Tool({"compute", dir_, "Bridge"});
  ASSERT_EQ(compute.status, 0) << compute.err;
  EXPECT_EQ(compute.out, kBridgeCsv);
  EXPECT_EQ(compute.err, "");

  const ToolRun exported = Tool({"export", dir_, "Bridge"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const json out = json::parse(exported.out);
  EXPECT_EQ(out["planName"], "Bridge");
  EXPECT_EQ(out["notes"], "Two welders.");
  // columnScale was not in kBridge. Export writes its default, Week, and the round trip below must
  // still hold.
  EXPECT_EQ(out["columnScale"], "Week");
  ASSERT_EQ(out["events"].size(), 3u);
  // Key order, the stored starts and the results of each method.
  const json& paint = out["events"][1];
  EXPECT_EQ(paint["name"], "Paint");
  // The exported start is the computed one, the later of the two predecessor ends, though Paint
  // had no startTime in the input.
  EXPECT_EQ(paint["startTime"], "2026-03-04 13:00");
  EXPECT_EQ(paint["duration"], 70200);
  EXPECT_EQ(paint["quantityAll"], 76500);
  EXPECT_EQ(paint["predecessors"], json::array({"Weld, frame", "Inspect"}));
  EXPECT_EQ(paint["notes"], "Grey.");
  EXPECT_EQ(out["events"][0]["calcFlags"], 2);
  // events[0] is Inspect in key order. Its calcFlags pass through, and so do the 28800 s of Office
  // hours within its 24 hours.
  EXPECT_EQ(out["events"][0]["quantityAll"], 28800);

  // What export wrote imports again to the same plan.
  const ToolRun again = Tool({"import", dir_, Write(exported.out, "again.json"), "--replace"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Tool({"export", dir_, "Bridge"}).out, exported.out);
  EXPECT_EQ(Tool({"compute", dir_, "Bridge"}).out, kBridgeCsv);
}

// The VEVENTs of iCalendar text, read without libical: lines unfolded,
// each property's value by name, texts unescaped.
std::vector<std::map<std::string, std::string>> ReadVEvents(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    // A line that starts with a space or a tab continues the previous one, and its first
    // character, inserted by folding, is dropped.
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
      lines.back() += line.substr(1);
    } else {
      lines.push_back(line);
    }
    // Steps over the CRLF. On the last line end equals text.size(), so at moves past the end and
    // the loop stops.
    at = end + 2;
  }
  std::vector<std::map<std::string, std::string>> events;
  bool inside = false;
  for (const std::string& line : lines) {
    if (line == "BEGIN:VEVENT") {
      events.emplace_back();
      inside = true;
    } else if (line == "END:VEVENT") {
      inside = false;
    } else if (inside) {
      const std::size_t colon = line.find(':');
      // The name stops at the first ';' or ':', so parameters after a ';' are dropped. With no
      // ';', find returns npos and min picks the colon.
      const std::string name = line.substr(0, std::min(colon, line.find(';')));
      std::string value;
      // A line with no colon has colon == npos, and npos + 1 wraps to 0, so the whole line becomes
      // the value.
      for (std::size_t i = colon + 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
          ++i;
          // \n and \N become a newline. Any other escaped character, such as a comma or a
          // semicolon, stands for itself.
          value += line[i] == 'n' || line[i] == 'N' ? '\n' : line[i];
        } else {
          value += line[i];
        }
      }
      // A property seen twice in one event keeps its last value.
      events.back()[name] = value;
    }
  }
  return events;
}

// "2026-03-02 08:00:00" as an iCalendar local time, "20260302T080000".
std::string IcsTime(const std::string& wall) {
  std::string out;
  for (char c : wall) {
    if (c >= '0' && c <= '9') out += c;
    // An empty wall time, as an untimed event has, gives an empty result.
    if (c == ' ') out += 'T';
  }
  return out;
}

TEST_F(PlanToolTest, ExportIcsGivesTheTimesOfComputeEventByEvent) {
  // TZ is set to UTC only around the two runs and is restored before any ASSERT. A failing ASSERT
  // returns at once and would otherwise leave the process in UTC for later tests.
  const char* zone = std::getenv("TZ");
  const std::string saved = zone ? zone : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  Import(kBridge);
  const ToolRun ics = Tool({"export-ics", dir_, "Bridge"});
  // A second run with the fixed clock must give the same text, DTSTAMP included.
  const ToolRun again = Tool({"export-ics", dir_, "Bridge"});
  if (zone) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
  ::tzset();
  ASSERT_EQ(ics.status, 0) << ics.err;
  EXPECT_EQ(ics.err, "");
  EXPECT_EQ(again.out, ics.out) << "the same plan at the same time gives the same text";
  // rfind at position 0 checks that the text begins with the calendar's BEGIN line.
  EXPECT_EQ(ics.out.rfind("BEGIN:VCALENDAR\r\n", 0), 0u);

  const auto events = ReadVEvents(ics.out);
  // kBridgeCsv: name, line, start, end, ... one row per event in key order.
  std::vector<std::vector<std::string>> rows;
  std::istringstream csv(kBridgeCsv);
  std::string row;
  // Skips the header row.
  std::getline(csv, row);
  while (std::getline(csv, row)) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (char c : row) {
      // A quote toggles quoted mode and is itself dropped, so "Weld, frame" yields the one field
      // Weld, frame. kBridgeCsv has no doubled quotes for this to handle.
      if (c == '"') quoted = !quoted;
      else if (c == ',' && !quoted) fields.push_back(std::exchange(field, ""));
      else field += c;
    }
    fields.push_back(field);
    rows.push_back(fields);
  }
  // The VEVENTs come in the order of the CSV rows, key order by name, so they pair up by index.
  ASSERT_EQ(events.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i][0]);
    auto value = [&](const char* name) {
      const auto it = events[i].find(name);
      // A missing property reads as (none), which no expected value equals, so a missing property
      // fails with a readable message.
      return it == events[i].end() ? std::string("(none)") : it->second;
    };
    EXPECT_EQ(value("SUMMARY"), rows[i][0]);
    EXPECT_EQ(value("DTSTART"), IcsTime(rows[i][2]));
    EXPECT_EQ(value("DTEND"), IcsTime(rows[i][3]));
    // The fixed clock from SetUp, in UTC.
    EXPECT_EQ(value("DTSTAMP"), "20260301T100000Z");
    std::string uid = "Bridge/";
    // The UID escapes commas and spaces in the name, so Weld, frame becomes Weld%2C%20frame.
    for (char c : rows[i][0]) uid += c == ',' ? std::string("%2C") : c == ' ' ? std::string("%20") : std::string(1, c);
    EXPECT_EQ(value("UID"), uid + "@orvanta.tavlin");
  }
  // events[1] is Paint, whose notes Grey. become its DESCRIPTION. Inspect, first in key order, has
  // no notes, and so no DESCRIPTION and no CATEGORIES.
  EXPECT_EQ(events[1].at("DESCRIPTION"), "Grey.");
  EXPECT_EQ(events[0].count("DESCRIPTION"), 0u);
  EXPECT_EQ(events[0].count("CATEGORIES"), 0u);

  // An unknown plan and a missing plan argument are both refused with status 2.
  EXPECT_EQ(Tool({"export-ics", dir_, "Nobody"}).status, 2);
  EXPECT_EQ(Tool({"export-ics", dir_}).status, 2);
}

TEST_F(PlanToolTest, ComputeWritesEveryRowOfAPlanLongerThanItsBuffer) {
  // 600 events make some 44 KB of CSV, written a buffer at a time: every
  // row comes out whole, in key order, with the times of its event.
  std::string plan = R"({"planName": "Long", "events": [)";
  for (int i = 0; i < 600; ++i) {
    char event[256];
    std::snprintf(event, sizeof event,
                  R"(%s{"name": "E%03d", "line": %d, "calcMethod": "Duration", "duration": %d,)"
                  R"( "startTime": "2026-03-%02d 08:00",)"
                  R"( "assignments": [{"resource": "Welder", "calendar": "Office"}]})",
                  i > 0 ? ", " : "", 599 - i, i % 255 + 1, 3600 * (1 + i % 5), 2 + i % 20);
    plan += event;
  }
  Import(plan + "]}");
  const ToolRun compute = Tool({"compute", dir_, "Long"});
  ASSERT_EQ(compute.status, 0) << compute.err;
  // The output must be more than twice 16384 bytes, so a row cut or repeated where pieces of that
  // size meet would show up below.
  ASSERT_GT(compute.out.size(), 16384u * 2);
  std::istringstream lines(compute.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line.substr(0, 10), "name,line,");
  int rows = 0;
  for (; std::getline(lines, line); ++rows) {
    // Row r is E<r>, made in step i = 599 - r. Row 0 must begin E000,90,2026-03-21
    // 08:00:00,2026-03-21 13:00:00,18000, so the end is the start plus the duration even on a
    // weekend day.
    const int i = 599 - rows;  // the event named E<rows>
    char expected[128];
    std::snprintf(expected, sizeof expected, "E%03d,%d,2026-03-%02d 08:00:00,2026-03-%02d %02d:00:00,%d,", rows,
                  i % 255 + 1, 2 + i % 20, 2 + i % 20, 9 + i % 5, 3600 * (1 + i % 5));
    ASSERT_EQ(line.substr(0, std::strlen(expected)), expected) << "row " << rows;
    // Exactly ten commas means eleven fields, with no row merged with or cut from another. No E
    // name needs quoting.
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 10) << line;
  }
  EXPECT_EQ(rows, 600);
}

TEST_F(PlanToolTest, ExportPassesARecordItCannotReadAndWarns) {
  // A failed write leaves a record stored empty: the export names it, exits
  // 3 and still carries every other event.
  Import(kBridge);
  ASSERT_EQ(CatalogOpen(dir_), 1);
  PlanIndexEntry entry{};
  char key[16] = {};
  SetText(key, "Bridge");
  // The index entry names the plan's own record file, which is opened directly as a working copy
  // so the broken record can be planted.
  ASSERT_EQ(RecRead(PlanIndexSlot, key, &entry, sizeof entry, kRecEqual), 170);
  ASSERT_EQ(CatalogClose(), 1);
  const int slot = RecFileOpen(nullptr, dir_ + "/" + std::string(TextOf(entry.indexFileName)),
                               kRecOpenWorkingCopy);
  ASSERT_GT(slot, 0);
  // A 200-byte record of zeros whose key begins with Grind, which sorts before Inspect, Paint and
  // Weld.
  std::vector<std::uint8_t> record(200, 0);
  std::memcpy(record.data(), "Grind", 5);  // first in key order
  // While this fault is set, every file write returns -1. It is cleared before the close so that
  // only this one write fails.
  platform::SetFileFaultsForTest({.write = [](std::int64_t, std::int64_t) -> std::optional<std::int64_t> {
                                    return -1;
                                  },
                                  .replace = {}});
  EXPECT_LE(RecWrite(slot, record.data(), static_cast<std::uint16_t>(record.size())), 0);
  platform::SetFileFaultsForTest({});
  ASSERT_EQ(RecFileClose(slot, 1), 1);

  const ToolRun exported = Tool({"export", dir_, "Bridge"});
  // Status 3 marks a warning. err names "Grind" in quotes, while the JSON still holds the three
  // real events in order, with Paint second.
  EXPECT_EQ(exported.status, 3);
  EXPECT_NE(exported.err.find("\"Grind\""), std::string::npos) << exported.err;
  const json out = json::parse(exported.out);
  ASSERT_EQ(out["events"].size(), 3u);
  EXPECT_EQ(out["events"][1]["name"], "Paint");
  // compute passes over the same record, so its rows match kBridgeCsv exactly, again with status
  // 3.
  const ToolRun compute = Tool({"compute", dir_, "Bridge"});
  EXPECT_EQ(compute.status, 3);
  EXPECT_EQ(compute.out, kBridgeCsv);
}

TEST_F(PlanToolTest, ColorsAndFontsSurviveExportAndImport) {
  // Exported, imported under another name and exported again: the same
  // JSON, and the two plan files hold the same records.
  const std::string plan = R"({"planName": "Painted", "colorFlags": 17,
    "backgroundColor": "#102030", "gridColor": "#405060", "labelColor": "#708090",
    "eventFillColor": "#a0b0c0", "eventBorderColor": "#d0e0f0", "eventTextColor": "#010203",
    "fonts": [{"slot": 0, "face": "Courier New", "pointSize": 120, "weight": 700, "italic": 1},
              {"slot": 1, "pointSize": 80, "height": -11, "pitchAndFamily": 49}],
    "events": [
      {"name": "Plain", "line": 1, "startTime": "2026-03-02 08:00", "calcMethod": "Duration",
       "duration": 3600, "assignments": [{"resource": "Welder", "calendar": "Office"}]},
      {"name": "Plans", "line": 2, "startTime": "2026-03-02 08:00", "calcMethod": "Duration",
       "duration": 3600, "colorChoice": 1, "eventFillColor": "#0000ff",
       "assignments": [{"resource": "Welder", "calendar": "Office"}]},
      {"name": "Own", "line": 3, "startTime": "2026-03-02 08:00", "calcMethod": "Duration",
       "duration": 3600, "colorChoice": 2, "eventFillColor": "#ff0000",
       "eventBorderColor": "#00ff00", "eventTextColor": "#ffffff",
       "assignments": [{"resource": "Welder", "calendar": "Office"}]}]})";
  Import(plan);
  const ToolRun first = Tool({"export", dir_, "Painted"});
  ASSERT_EQ(first.status, 0) << first.err;
  json copy = json::parse(first.out);
  EXPECT_EQ(copy["colorFlags"], 17);
  EXPECT_EQ(copy["labelColor"], "#708090");
  ASSERT_EQ(copy["fonts"].size(), 2u);
  EXPECT_EQ(copy["fonts"][0]["face"], "Courier New");
  EXPECT_EQ(copy["fonts"][1]["face"], "Arial") << "a face left out is the default's";
  const json& events = copy["events"];  // in key order: Own, Plain, Plans
  EXPECT_EQ(events[2].at("eventFillColor"), "#0000ff") << "kept with choice 1 too";
  // Plain has no color choice and exports no fill color at all.
  EXPECT_FALSE(events[1].contains("eventFillColor"));
  // Renamed so it imports as a new plan beside Painted. The copy's export, renamed back, must
  // equal the first JSON.
  copy["planName"] = "Copy";
  Import(copy.dump());
  const ToolRun second = Tool({"export", dir_, "Copy"});
  ASSERT_EQ(second.status, 0) << second.err;
  json again = json::parse(second.out);
  again["planName"] = "Painted";
  EXPECT_EQ(again, json::parse(first.out));

  // Reads every record of a plan's file into a map keyed by its 16-byte key. The file is opened
  // read-only and closed with 0.
  auto records = [&](const std::string& name) {
    EXPECT_EQ(CatalogOpen(dir_), 1);
    PlanIndexEntry entry{};
    char key[16] = {};
    SetText(key, name);
    RecRead(PlanIndexSlot, key, &entry, sizeof entry, kRecEqual);
    CatalogClose();
    std::map<std::string, std::string> all;
    const int slot = RecFileOpen(nullptr, dir_ + "/" + std::string(TextOf(entry.indexFileName)),
                                 kRecOpenReadOnly);
    RecForEach(slot, kRecNext, [&](const RecVisit& v) {
      std::string bytes(reinterpret_cast<const char*>(v.bytes), static_cast<std::size_t>(v.read));
      if (std::memcmp(v.key, kPlanHeaderKey, 16) == 0) {
        bytes.replace(18, 16, std::string(16, '\0'));  // the plan name differs
      }
      all[std::string(reinterpret_cast<const char*>(v.key), 16)] = bytes;
      return true;
    });
    RecFileClose(slot, 0);
    return all;
  };
  const auto painted = records("Painted");
  EXPECT_EQ(painted.size(), 5u) << "header, fonts and three events";
  // Equal maps mean the same keys and the same bytes outside the name, so a plan imported from
  // exported JSON stores exactly what the first import stored.
  EXPECT_EQ(records("Copy"), painted);
}

TEST_F(PlanToolTest, AnAssignmentWithoutUsageTakesTheResourcesOwn) {
  ASSERT_EQ(CatalogOpen(dir_), 1);
  ResourceRecord half;
  RscMakeUntitled(&half);
  SetText(half.rscName, "Half");
  // Half's own usage is 50. Welder keeps whatever RscMakeUntitled gave it, which the test expects
  // to export as 100.
  half.rscUsage = 50;
  ASSERT_EQ(RecWrite(ResourceSlot, &half, sizeof half), 350);
  ASSERT_EQ(CatalogClose(), 1);
  // Half is assigned twice, once without usage and once with 70, so the default is taken for each
  // assignment, not for each resource.
  Import(R"({"planName": "Usage", "events": [
    {"name": "A", "line": 1, "startTime": "2026-03-02 08:00", "calcMethod": "Duration",
     "duration": 3600, "assignments": [{"resource": "Half", "calendar": "Office"},
                                       {"resource": "Welder", "calendar": "Office"},
                                       {"resource": "Half", "calendar": "Office", "usage": 70}]}]})");
  const json out = json::parse(Tool({"export", dir_, "Usage"}).out);
  const json& a = out["events"][0]["assignments"];
  EXPECT_EQ(a[0]["usage"], 50);
  EXPECT_EQ(a[1]["usage"], 100);
  EXPECT_EQ(a[2]["usage"], 70);
}

TEST_F(PlanToolTest, ImportStoresEventsAsTheEventDialogDoes) {
  Import(kBridge);
  ASSERT_EQ(CatalogOpen(dir_), 1);
  PlanState plan;
  ASSERT_EQ(PlanOpen(&plan, dir_, "Bridge", kRecOpenReadOnly), 1);
  // The plan's file name in dir_. The replace test expects the next import of Bridge to take the
  // same name ending in .002.
  EXPECT_EQ(plan.fileName, "ZT260301.001");
  EXPECT_EQ(TextOf(plan.header.planName), "Bridge");
  EXPECT_EQ(TextOf(plan.header.description), "A small bridge");
  EXPECT_EQ(RecFind(plan.slot, kPlanHeaderKey, kRecEqual, nullptr), 178 + 13);

  char key[16];
  SetText(key, "Paint");
  std::vector<std::uint8_t> bytes(1024);
  const std::int32_t length =
      RecRead(plan.slot, key, bytes.data(), static_cast<std::uint16_t>(bytes.size()), kRecEqual);
  ASSERT_EQ(length, 152 + 2 * 34 + 2 * 16 + 6);
  EventRecordParts parts;
  ASSERT_TRUE(EventRecordParse(bytes.data(), static_cast<std::size_t>(length), &parts));
  const EventRecord& r = parts.fixed;
  const int stamp = r.createStamp, stamp2 = r.createStamp2, creation = r.creationByte,
            method = r.calcMethod, notes = r.notesLength;
  const TimeValue start = r.startTime;
  const std::int32_t duration = r.duration, all = r.quantityAll, each = r.quantityPerResource;
  EXPECT_EQ(stamp, 31);
  EXPECT_EQ(stamp2, 2);
  EXPECT_EQ(creation, 1);
  EXPECT_EQ(method, kCalcTimePerResource);
  EXPECT_EQ(notes, 6);
  // These are compute's numbers for Paint, so import stores computed results and not only what the
  // JSON gave.
  EXPECT_EQ(duration, 70200);
  EXPECT_EQ(all, 76500);
  EXPECT_EQ(each, 7200);
  DateParts p = TimeToParts(start);
  EXPECT_EQ(p.mday, 4);  // the latest end of its predecessors
  EXPECT_EQ(p.hour, 13);

  PlanIndexEntry entry;
  ASSERT_EQ(RecRead(PlanIndexSlot, key, &entry, sizeof entry, kRecEqual), 0);  // no "Paint" plan
  SetText(key, "Bridge");
  ASSERT_EQ(RecRead(PlanIndexSlot, key, &entry, sizeof entry, kRecEqual), 170);
  EXPECT_EQ(TextOf(entry.indexFileName), "ZT260301.001");
  CatalogDiscard();
}

// Each case changes the plan at a JSON pointer (a null value removes it)
// and names the field the refusal must name.
struct Refusal {
  const char* pointer;
  json value;
  // The text the error must begin with, in path form such as events[0].assignments[0].resource:.
  const char* field;
};

// Each case starts from the valid kBridge and breaks one thing, so the named field is the only
// cause of the refusal.
std::vector<Refusal> Refusals() {
  std::vector<Refusal> r;
  auto add = [&](const char* pointer, json value, const char* field) {
    r.push_back({pointer, std::move(value), field});
  };
  // A 16-character name is refused, as are the empty name and Untitled.
  add("/planName", "SixteenCharsLong", "planName:");
  add("/planName", "", "planName:");
  add("/planName", "Untitled", "planName:");
  add("/columnScale", "Fortnight", "columnScale:");
  add("/resolutionUnit", "Weeks", "resolutionUnit:");
  add("/columnWidth", 24, "columnWidth:");
  add("/lineHeight", 201, "lineHeight:");
  add("/defaultUsage", 0, "defaultUsage:");
  add("/description", "two\nlines", "description:");
  add("/events/0/description", "two\nlines", "events[0].description:");
  add("/events/0/startTime", "2026-03-02 08:00:30", "events[0].startTime:");
  add("/colorFlags", 3, "colorFlags:");
  add("/gridColor", "#12345", "gridColor:");
  // Slot 12 is refused. A repeated slot is blamed on its second use, fonts[1].
  add("/fonts", json::array({json{{"slot", 12}}}), "fonts[0].slot:");
  add("/fonts", json::array({json{{"slot", 1}}, json{{"slot", 1}}}), "fonts[1].slot:");
  add("/fonts", json::array({json{{"slot", 0}, {"italic", 256}}}), "fonts[0].italic:");
  add("/resolutionCount", 10000, "resolutionCount:");
  // An unknown key such as colour is refused rather than ignored.
  add("/colour", "red", "colour:");
  add("/events/0/name", "SixteenCharsLong", "events[0].name:");
  // Renaming events[2] to Paint duplicates events[1].
  add("/events/2/name", "Paint", "events[2].name:");
  add("/events/0/name", "~@#$PLN-HDR$#@~", "events[0].name:");
  add("/events/0/line", 0, "events[0].line:");
  add("/events/0/line", 256, "events[0].line:");
  add("/events/0/calcMethod", "Work", "events[0].calcMethod:");
  add("/events/0/quantityAll", 90, "events[0].quantityAll:");
  add("/events/0/quantityAll", -60, "events[0].quantityAll:");
  // null erases quantityAll from Weld, whose Time for all Resources method needs it. The next case
  // erases startTime from Weld, which has no predecessor to take a start from.
  add("/events/0/quantityAll", nullptr, "events[0].quantityAll:");
  add("/events/0/startTime", nullptr, "events[0].startTime:");
  // A year out of range, a day February lacks, a time with seconds and an ISO T separator are all
  // refused.
  add("/events/0/startTime", "2035-01-01 00:00", "events[0].startTime:");
  add("/events/0/startTime", "2026-02-30 08:00", "events[0].startTime:");
  add("/events/0/startTime", "2026-03-02T08:00", "events[0].startTime:");
  // Weld with no assignments is refused; so is Weld with ten, as the first check of the test
  // shows.
  add("/events/0/assignments", json::array(), "events[0].assignments:");
  add("/events/0/assignments/0/resource", "SixteenCharsLong", "events[0].assignments[0].resource:");
  add("/events/0/assignments/0/usage", 101, "events[0].assignments[0].usage:");
  add("/events/0/assignments/0/hours", 3, "events[0].assignments[0].hours:");
  // Paint's second predecessor is changed to an unknown name, and then to a copy of its first.
  add("/events/1/predecessors/1", "Nobody", "events[1].predecessors[1]:");
  add("/events/1/predecessors/1", "Weld, frame", "events[1].predecessors[1]:");
  // Weld following Paint closes a cycle, and Inspect following itself is one. Both are blamed on
  // the predecessor entry.
  add("/events/0/predecessors", json::array({"Paint"}), "events[0].predecessors[0]:");
  add("/events/2/predecessors", json::array({"Inspect"}), "events[2].predecessors[0]:");
  add("/events/0/fixedCost", -1, "events[0].fixedCost:");
  add("/events/0/eventFillColor", "red", "events[0].eventFillColor:");
  add("/events/0/calcFlags", 4, "events[0].calcFlags:");
  return r;
}

TEST_F(PlanToolTest, RefusalsNameTheFieldAndWriteNothing) {
  json nine = json::parse(kBridge);
  // Weld starts with one assignment, so nine copies make ten, which PlanFromJson refuses before
  // any tool run.
  for (int i = 0; i < 9; ++i) nine["events"][0]["assignments"].push_back(nine["events"][0]["assignments"][0]);
  PlanDocument doc;
  std::string error;
  EXPECT_EQ(PlanFromJson(nine.dump(), &doc, &error), 0);
  EXPECT_EQ(error.rfind("events[0].assignments:", 0), 0u) << error;

  // Taken before the refusals. Every refused import must leave the directory exactly as it was.
  const auto before = Snapshot(dir_);
  for (const Refusal& refusal : Refusals()) {
    json plan = json::parse(kBridge);
    const json::json_pointer at(refusal.pointer);
    if (refusal.value.is_null()) {
      // For a null value, the member is erased from its parent object; /events/0/quantityAll
      // removes quantityAll from events[0].
      plan[at.parent_pointer()].erase(at.back());
    } else {
      plan[at] = refusal.value;
    }
    EXPECT_EQ(PlanFromJson(plan.dump(), &doc, &error), 0) << refusal.pointer;
    // rfind at 0 requires the error to begin with the field. The tool's err below only has to
    // contain it.
    EXPECT_EQ(error.rfind(refusal.field, 0), 0u) << refusal.pointer << " gave \"" << error << "\"";
    // The same plan also goes through the tool, which must refuse it with status 2.
    const ToolRun run = Tool({"import", dir_, Write(plan.dump())});
    EXPECT_EQ(run.status, 2) << refusal.pointer;
    EXPECT_NE(run.err.find(refusal.field), std::string::npos) << run.err;
  }
  // A cycle is told as the chain that closes it.
  json cycle = json::parse(kBridge);
  cycle["events"][0]["predecessors"] = json::array({"Paint"});
  EXPECT_EQ(PlanFromJson(cycle.dump(), &doc, &error), 0);
  // Weld follows Paint and Paint follows Weld, so the chain is told from Paint round to Paint.
  EXPECT_NE(error.find("Paint -> Weld, frame -> Paint"), std::string::npos) << error;

  // Names the catalogs lack.
  const std::vector<std::pair<std::string, std::pair<json, std::string>>> catalog_cases = {
      {"/events/0/assignments/0/resource", {"Riveter", "events[0].assignments[0].resource:"}},
      {"/events/2/assignments/0/calendar", {"Night", "events[2].assignments[0].calendar:"}},
      {"/defaultCalendar", {"Night", "defaultCalendar:"}},
      {"/defaultResource", {"Riveter", "defaultResource:"}},
  };
  // These cases are checked through the tool, because the catalog holds no Riveter resource and no
  // Night calendar.
  for (const auto& [pointer, change] : catalog_cases) {
    json plan = json::parse(kBridge);
    plan[json::json_pointer(pointer)] = change.first;
    const ToolRun run = Tool({"import", dir_, Write(plan.dump())});
    EXPECT_EQ(run.status, 2) << pointer;
    EXPECT_NE(run.err.find(change.second), std::string::npos) << run.err;
  }
  EXPECT_EQ(Snapshot(dir_), before);

  // An existing plan is replaced only when asked.
  Import(kBridge);
  const auto imported = Snapshot(dir_);
  const ToolRun again = Tool({"import", dir_, Write(kBridge)});
  EXPECT_EQ(again.status, 2);
  EXPECT_NE(again.err.find("planName: plan \"Bridge\" already exists"), std::string::npos)
      << again.err;
  EXPECT_EQ(Snapshot(dir_), imported);
}

TEST_F(PlanToolTest, ReplaceTakesANewFileAndDropsTheOldOne) {
  Import(kBridge);
  json changed = json::parse(kBridge);
  // Weld's work is cut to one hour, so it now ends at 09:00 the same day.
  changed["events"][0]["quantityAll"] = 3600;
  const ToolRun run = Tool({"import", dir_, Write(changed.dump()), "--replace"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Replacing writes the plan to the next file name and deletes the old file instead of rewriting
  // it.
  EXPECT_FALSE(platform::FileExists(dir_ + "/ZT260301.001"));
  EXPECT_TRUE(platform::FileExists(dir_ + "/ZT260301.002"));
  const ToolRun compute = Tool({"compute", dir_, "Bridge"});
  EXPECT_NE(compute.out.find("\"Weld, frame\",1,2026-03-02 08:00:00,2026-03-02 09:00:00,3600"),
            std::string::npos)
      << compute.out;
}

TEST_F(PlanToolTest, ReadingCommandsLeaveTheDirectoryAsItWas) {
  Import(kBridge);
  const auto before = Snapshot(dir_);
  // Reading commands, whether they succeed or are refused for a missing directory, plan, event or
  // argument, must not create, change or remove any file.
  EXPECT_EQ(Tool({"compute", dir_, "Bridge"}).status, 0);
  EXPECT_EQ(Tool({"export", dir_, "Bridge"}).status, 0);
  EXPECT_EQ(Tool({"explain", dir_, "Bridge", "Paint"}).status, 0);
  EXPECT_EQ(Tool({"compute", dir_, "Nobody"}).status, 2);
  EXPECT_EQ(Tool({"explain", dir_, "Bridge", "Nobody"}).status, 2);
  EXPECT_EQ(Tool({"compute", dir_ + "/missing", "Bridge"}).status, 2);
  EXPECT_EQ(Tool({"compute", dir_}).status, 2);
  EXPECT_EQ(Snapshot(dir_), before);
}

TEST_F(PlanToolTest, ExplainShowsEveryDayAndTheTotalsOfCompute) {
  Import(kBridge);
  const ToolRun run = Tool({"explain", dir_, "Bridge", "Paint"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string& text = run.out;
  // rfind at 0: the text must begin with the heading line.
  EXPECT_EQ(text.rfind("Event \"Paint\" on line 2 of plan \"Bridge\"\n", 0), 0u) << text;
  EXPECT_NE(text.find("Method:  Time per Resource, 2 hours of work by each assignment"),
            std::string::npos);
  // Paint's start names both predecessors; the later end, 03-04 13:00, is Inspect's.
  EXPECT_NE(text.find("Start:   Wed 2026-03-04 13:00:00 (the latest end of \"Weld, frame\", "
                      "\"Inspect\")"),
            std::string::npos);
  EXPECT_NE(text.find("End:     Thu 2026-03-05 08:30:00"), std::string::npos);
  // The first phase: 90 minutes worked of 180 available at 50 %, ending
  // where 90 raw minutes have passed.
  EXPECT_NE(text.find("2026-03-04  Wed  1  Welder          Office          Default"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("13:00  24:00    180      90  14:30"), std::string::npos) << text;
  // The totals are the CSV's numbers.
  for (const char* total : {"duration                    70200 s",
                            "quantityAll                 76500 s",
                            "resourceCost                 2187 cents  21.87",
                            "resourceIncome               3500 cents  35.00"}) {
    EXPECT_NE(text.find(total), std::string::npos) << total << "\n" << text;
  }
}

TEST_F(PlanToolTest, UntimedEventsHaveNoStartInComputeAndExplainSaysWhy) {
  // A plan file with a cycle and a missing predecessor, as no import makes.
  ASSERT_EQ(CatalogOpen(dir_), 1);
  {
    PlanState plan;
    // Opened as UNTITLED and named Loops only in its header, then entered in the plan index by
    // hand, since no import would store these predecessors.
    ASSERT_EQ(PlanOpen(&plan, dir_, "UNTITLED"), 1);
    auto event = [&](const char* name, std::vector<std::string> preds) {
      EventRecordParts parts;
      std::memset(&parts.fixed, 0, sizeof parts.fixed);
      SetText(parts.fixed.name, name);
      parts.fixed.calcMethod = kCalcDuration;
      parts.fixed.duration = 3600;
      parts.fixed.line = 1;
      parts.fixed.startTime = 1772438400;  // 2026-03-02 08:00
      ResourceAssignment a;
      std::memset(&a, 0, sizeof a);
      SetText(a.resourceName, "Welder");
      SetText(a.calendarName, "Office");
      a.usage = 100;
      parts.assignments.push_back(a);
      // Predecessors are stored as plain names, so a missing event and a cycle both reach the
      // file.
      parts.predecessors = std::move(preds);
      const std::vector<std::uint8_t> bytes = EventRecordBuild(parts);
      ASSERT_GT(RecWrite(plan.slot, bytes.data(), static_cast<std::uint16_t>(bytes.size())), 0);
    };
    event("A", {"B"});
    event("B", {"A"});
    event("C", {"Ghost"});
    event("D", {});
    SetText(plan.header.planName, "Loops");
    ASSERT_GT(PlanWriteHeader(&plan), 0);
    ASSERT_EQ(RecFileClose(plan.slot, 1), 1);
    plan.slot = 0;
    PlanIndexEntry entry;
    std::memset(&entry, 0, sizeof entry);
    SetText(entry.indexPlanName, "Loops");
    SetText(entry.indexFileName, plan.fileName);
    // Enters Loops in the plan index under the file name PlanOpen chose.
    ASSERT_EQ(RecWrite(PlanIndexSlot, &entry, sizeof entry), 170);
  }
  ASSERT_EQ(CatalogClose(), 1);

  const ToolRun compute = Tool({"compute", dir_, "Loops"});
  ASSERT_EQ(compute.status, 0) << compute.err;
  // An untimed event still gets a row: empty start and end, its 3600 s duration and zero for the
  // rest. compute still exits 0.
  EXPECT_NE(compute.out.find("\nA,1,,,3600,0,0,0,0,0,0\n"), std::string::npos) << compute.out;
  EXPECT_NE(compute.out.find("\nC,1,,,3600,"), std::string::npos) << compute.out;
  EXPECT_NE(compute.out.find("\nD,1,2026-03-02 08:00:00,2026-03-02 09:00:00,3600,3600,"),
            std::string::npos)
      << compute.out;
  // A missing predecessor is never written as a row of its own.
  EXPECT_EQ(compute.out.find("Ghost"), std::string::npos);

  const ToolRun a = Tool({"explain", dir_, "Loops", "A"});
  EXPECT_EQ(a.status, 0);
  EXPECT_NE(a.out.find("Not timed: its predecessor \"B\" has no start"), std::string::npos) << a.out;
  const ToolRun c = Tool({"explain", dir_, "Loops", "C"});
  EXPECT_NE(c.out.find("its predecessor \"Ghost\" is no event of the plan"), std::string::npos)
      << c.out;
  EXPECT_EQ(Tool({"explain", dir_, "Loops", "Ghost"}).status, 2);
  // The chain of an untimed event has no times; a missing predecessor ends
  // it with a warning, a cycle ends the walk.
  const struct {
    const char* event;
    int status;
    const char* out;
    const char* err;
  } chains[] = {
      {"C", 3, "C\t\t\n", "plan chain: warning: event \"C\" follows \"Ghost\", which is not in the plan"},
      {"A", 0, "B\t\t\nA\t\t\n", ""},
      {"D", 0, "D\t2026-03-02 08:00:00\t2026-03-02 09:00:00\n", ""},
      {"Ghost", 2, "", "no event \"Ghost\" in plan \"Loops\""},
  };
  for (const auto& chain : chains) {
    SCOPED_TRACE(chain.event);
    const ToolRun run = Tool({"chain", dir_, "Loops", chain.event});
    EXPECT_EQ(run.status, chain.status);
    EXPECT_EQ(run.out, chain.out);
    EXPECT_NE(run.err.find(chain.err), std::string::npos) << run.err;
  }
  // The critical chain: D is the only timed event.
  EXPECT_EQ(Tool({"chain", dir_, "Loops"}).out, "D\t2026-03-02 08:00:00\t2026-03-02 09:00:00\n");
  // Export refuses what import would refuse, naming it.
  const ToolRun exported = Tool({"export", dir_, "Loops"});
  // Export refuses the plan with status 2, naming predecessors, instead of writing JSON that
  // import would refuse.
  EXPECT_EQ(exported.status, 2);
  EXPECT_NE(exported.err.find("predecessors"), std::string::npos) << exported.err;
}

TEST_F(PlanToolTest, ChainFollowsTheLatestEndAndRefusesWhatIsNotThere) {
  Import(kBridge);
  // Paint follows Weld (ends Tuesday 10:00) and Inspect (Wednesday 13:00).
  const char* const paint =
      "Inspect\t2026-03-03 13:00:00\t2026-03-04 13:00:00\n"
      "Paint\t2026-03-04 13:00:00\t2026-03-05 08:30:00\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
    const char* err;
  } cases[] = {
      {{"chain", dir_, "Bridge", "Paint"}, 0, paint, ""},
      {{"chain", dir_, "Bridge"}, 0, paint, ""},
      {{"chain", dir_, "Bridge", "Weld, frame"}, 0, "Weld, frame\t2026-03-02 08:00:00\t2026-03-03 10:00:00\n", ""},
      {{"chain", dir_, "Bridge", "Nothing"}, 2, "", "plan chain: no event \"Nothing\" in plan \"Bridge\""},
      {{"chain", dir_, "Bridge", "A name far too long"}, 2, "", "no event"},
      {{"chain", dir_, "Bridge", ""}, 2, "", "no event"},
      {{"chain", dir_, "Tunnel"}, 2, "", "no plan \"Tunnel\""},
      {{"chain", dir_ + "/none", "Bridge"}, 2, "", "is not a directory"},
      {{"chain", dir_}, 2, "", "usage: plan chain DIR NAME [EVENT]"},
  };
  // Inspect ends at 03-04 13:00, later than Weld's 03-03 10:00, so Paint's chain goes back through
  // Inspect, which has no predecessor. Paint ends last, so the chain without an event is the same.
  // Over-long and empty event names, an unknown plan, a non-directory and a missing plan argument
  // all give status 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  // A plan without events has no critical chain.
  Import(R"({"planName": "Empty", "events": []})");
  const ToolRun empty = Tool({"chain", dir_, "Empty"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err, "");
}

// Random plans (seeded) against a walk of their own: the predecessor lists
// as generated, and each event's start and end as `compute` writes them.
TEST_F(PlanToolTest, ChainAgreesWithAWalkOverComputeOnRandomPlans) {
  // A fixed seed makes every round the same plan on each run.
  std::mt19937 random(1533);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    json plan = {{"planName", "R" + std::to_string(round)}, {"events", json::array()}};
    std::vector<std::string> names;
    std::map<std::string, std::vector<std::string>> preds;
    const int count = 1 + static_cast<int>(random() % 25);
    for (int i = 0; i < count; ++i) {
      // Names are drawn from Ev0 to Ev59, and a repeated draw is skipped, so a round may have
      // fewer events than draws.
      const std::string name = "Ev" + std::to_string(random() % 60);
      if (preds.count(name) != 0) continue;
      std::vector<std::string> p;
      const int wanted = names.empty() ? 0 : static_cast<int>(random() % 4);
      for (int k = 0; k < wanted; ++k) {
        // Predecessors come only from events already made, so no plan has a cycle and every event
        // gets a time. A name drawn twice is kept once.
        const std::string& q = names[random() % names.size()];
        if (std::find(p.begin(), p.end(), q) == p.end()) p.push_back(q);
      }
      const bool office = random() % 2 == 0;
      // Durations are 1 to 3 times 8 or 24 hours, on either the Office or the Open calendar, so
      // the walks mix both.
      json event = {{"name", name}, {"line", 1 + random() % 30}, {"calcMethod", "Duration"},
                    {"duration", 3600 * (1 + random() % 3) * (random() % 2 == 0 ? 24 : 8)},
                    {"assignments", json::array({{{"resource", "Welder"}, {"calendar", office ? "Office" : "Open"}}})},
                    {"predecessors", p}};
      // Only events without predecessors get a start, 08:00 on either 03-02 or 03-03.
      if (p.empty()) event["startTime"] = random() % 2 == 0 ? "2026-03-02 08:00" : "2026-03-03 08:00";
      plan["events"].push_back(event);
      preds[name] = p;
      names.push_back(name);
    }
    Import(plan.dump());
    const std::string planName = plan["planName"];
    const ToolRun compute = Tool({"compute", dir_, planName});
    ASSERT_EQ(compute.status, 0) << compute.err;
    // name -> "start\tend"; the times compare as text.
    std::map<std::string, std::pair<std::string, std::string>> times;
    std::istringstream rows(compute.out);
    std::string row;
    std::getline(rows, row);
    while (std::getline(rows, row)) {
      std::vector<std::string> f;
      std::stringstream fields(row);
      // Splitting on every comma is enough because no Ev name contains one.
      for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
      ASSERT_GE(f.size(), 4u) << row;
      times[f[0]] = {f[2], f[3]};
    }
    // Builds the expected chain from its end backwards. Each step puts the event's row in front
    // and moves to the predecessor with the latest end, and strict > keeps the first listed on a
    // tie. The times compare as text because each has the fixed form YYYY-MM-DD HH:MM:SS.
    auto walk = [&](std::string at) {
      std::string text;
      for (;;) {
        text = at + "\t" + times[at].first + "\t" + times[at].second + "\n" + text;
        if (preds[at].empty()) return text;
        std::string best = preds[at].front();
        for (const std::string& q : preds[at]) {
          if (times[q].second > times[best].second) best = q;
        }
        at = best;
      }
    };
    for (const std::string& n : names) {
      const ToolRun run = Tool({"chain", dir_, planName, n});
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, walk(n)) << n;
    }
    std::string latest;
    // Goes through the map in key order and keeps the first of equal ends; the tool's chain
    // without an event must match this.
    for (const auto& [n, t] : times) {  // key order
      if (latest.empty() || t.second > times[latest].second) latest = n;
    }
    EXPECT_EQ(Tool({"chain", dir_, planName}).out, walk(latest));
  }
}

TEST(PlanCsv, NamesAreQuotedOnlyWhenTheyMustBe) {
  EXPECT_EQ(CsvField("Plain name"), "Plain name");
  // A field is quoted when it holds a comma, a double quote or a newline, and each quote inside is
  // doubled.
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvField("two\nlines"), "\"two\nlines\"");
}

}  // namespace
}  // namespace tavlin
