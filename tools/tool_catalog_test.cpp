/*
 * Tests the commands by running the built tool through the shell and checking its exit status, its
 * standard output and error, and the files left in the data directory. The JSON tests call
 * ResourceToJson and ResourceFromJson directly. Tool sends the child's output to temporary files,
 * reads them back and deletes them. The full-catalog test fills each catalog in this process with
 * CatalogOpen and CatalogWrite, commits, and then expects the tool to refuse one more import
 * without changing any file.
 */
#include "tool_catalog.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "catalog/catalog.h"
#include "messages/log.h"
#include "os/files.h"
#include "recfile/rec_file.h"
#include "resource/resource_record.h"
#include "tool_common.h"

namespace tavlin::tool {
namespace {

// status is -1 when the child did not exit normally.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Runs tavlin-tool with `args` (already quoted for the shell).
ToolRun Tool(const std::string& args) {
  std::string base = ::testing::TempDir() + "tool_run_" + std::to_string(::getpid());
  // Callers wrap every path in single quotes, because the whole string is handed to the shell.
  std::string cmd = std::string(TAVLIN_TOOL_PATH) + " " + args + " >" + base + ".out 2>" + base +
                    ".err";
  // std::system returns a wait status, so the exit code is taken through WIFEXITED and
  // WEXITSTATUS.
  int raw = std::system(cmd.c_str());
  ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadTextFile(base + ".out").value_or(""),
          ReadTextFile(base + ".err").value_or("")};
  platform::RemoveFile(base + ".out");
  platform::RemoveFile(base + ".err");
  return run;
}

// Only removes any leftover path from an earlier run with the same pid; the directory is created
// later by init.
std::string FreshDir(const std::string& name) {
  std::string dir = ::testing::TempDir() + "tool_" + std::to_string(::getpid()) + "_" + name;
  std::system(("rm -rf '" + dir + "'").c_str());
  return dir;
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The list includes "." and ".."; sorting makes two listings comparable whatever order readdir
// returns.
std::vector<std::string> FileNames(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// memcmp compares every byte, padding included, which works because both records start from
// RscMakeUntitled. 0.1 + 0.2 is 0.30000000000000004, which needs 17 significant digits to come
// back exactly.
TEST(ResourceJsonTest, RoundTripKeepsEveryField) {
  ResourceRecord rsc;
  RscMakeUntitled(&rsc);
  SetText(rsc.rscName, "Welder");
  SetText(rsc.rscDescription, "Welding, \"certified\"");
  SetText(rsc.rscNotes, "line one\nline two");
  SetText(rsc.rscCalendar, "Day Shift");
  SetText(rsc.rscClass, "Trades");
  rsc.rscUsage = 50;
  rsc.costAmount = 12.5;
  rsc.costMinutes = 60;
  rsc.incomeAmount = 0.1 + 0.2;  // needs every digit to come back
  rsc.incomeMinutes = 999999;
  std::string error;
  auto back = ResourceFromJson(ResourceToJson(rsc), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(std::memcmp(&*back, &rsc, sizeof rsc), 0);
}

// The second value is text the error must contain, usually the field's key; for "{" it is the
// parse message.
TEST(ResourceJsonTest, BadInputNamesTheField) {
  struct Case {
    const char* json;
    const char* field;
  } cases[] = {
      {"{", "not valid JSON"},
      {"[]", "JSON object"},
      {R"({})", "rscName"},
      {R"({"rscName": ""})", "rscName"},
      {R"({"rscName": "SixteenCharsLong"})", "rscName"},
      {R"({"rscName": "untitled"})", "rscName"},
      {R"({"rscName": 5})", "rscName"},
      {R"({"rscName": "A", "rscUsage": 0})", "rscUsage"},
      {R"({"rscName": "A", "rscUsage": 101})", "rscUsage"},
      {R"({"rscName": "A", "rscUsage": 50.5})", "rscUsage"},
      {R"({"rscName": "A", "rscDescription": "x", "colour": "red"})", "colour"},
      {R"({"rscName": "A", "costAmount": "12"})", "costAmount"},
      {R"({"rscName": "A", "costAmount": -0.01})", "costAmount"},
      {R"({"rscName": "A", "costAmount": 999999999})", "costAmount"},
      {R"({"rscName": "A", "incomeAmount": 21474836.48})", "incomeAmount"},
      {R"({"rscName": "A", "costMinutes": 3000000000})", "costMinutes"},
      {R"({"rscName": "A", "costMinutes": 1000000})", "costMinutes"},
      {R"({"rscName": "A", "incomeMinutes": -1})", "incomeMinutes"},
      {R"({"rscName": "A", "incomeMinutes": 60.5})", "incomeMinutes"},
      {R"({"rscName": "A", "rscCalendar": "A calendar name too long"})", "rscCalendar"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ResourceFromJson(c.json, &error)) << c.json;
    EXPECT_NE(error.find(c.field), std::string::npos) << c.json << " -> " << error;
  }
  std::string error;
  auto minimal = ResourceFromJson(R"({"rscName": "Crane"})", &error);
  ASSERT_TRUE(minimal) << error;
  // A missing rscUsage takes the default of 100.
  EXPECT_EQ(minimal->rscUsage, 100);
  // The rate rule the resource window uses, both ends included, and its
  // refusal says what is allowed in the window's words.
  auto ends = ResourceFromJson(
      R"({"rscName": "Ends", "costAmount": 0, "costMinutes": 0, "incomeAmount": 21474836.47, "incomeMinutes": 999999})",
      &error);
  ASSERT_TRUE(ends) << error;
  // Unary + copies the packed field into a plain value before EXPECT_EQ binds it by reference.
  EXPECT_EQ(+ends->costAmount, 0.0);
  EXPECT_EQ(+ends->incomeAmount, 21474836.47);
  EXPECT_EQ(+ends->incomeMinutes, 999999);
  EXPECT_FALSE(ResourceFromJson(R"({"rscName": "A", "costAmount": 999999999})", &error));
  EXPECT_EQ(error, "costAmount: must be " + RscAmountAllowedText() + " (is 999999999)");
  EXPECT_FALSE(ResourceFromJson(R"({"rscName": "A", "costMinutes": -5})", &error));
  EXPECT_EQ(error, "costMinutes: must be " + RscMinutesAllowedText() + " (is -5)");
}

// Imports into a full catalog say so, with the number it holds, and write
// nothing: the catalog file and the data directory stay as they were.
TEST(ToolCommandsTest, ImportsIntoAFullCatalogWriteNothing) {
  const std::string dir = FreshDir("full");
  LogSettings savedLog{};
  LogGetSettings(&savedLog);
  ASSERT_EQ(Tool("init '" + dir + "'").status, 0);
  Write(dir + "/rsc.json", R"({"rscName": "OneMore"})");
  Write(dir + "/cal.json", R"({"calName": "OneMore", "dayStart": "07:00", "dayResolution": 60, "schedules": [
    {"schedType": "Default", "schedName": "Default", "available": ["08:00-16:00"]}]})");
  Write(dir + "/plan.json", R"({"planName": "OneMore", "events": []})");
  // Each case gives the catalog file, its slot, record length, import command and the start of the
  // expected full message.
  struct Case {
    const char* file;
    std::int16_t* slot;
    std::uint16_t length;
    const char* command;
    const char* says;
  } cases[] = {
      {"ztrsc.dat", &ResourceSlot, sizeof(ResourceRecord), "resource import", "The resource catalog is full: it holds "},
      {"ztcal.dat", &CalendarSlot, 308, "calendar import", "The calendar catalog is full: it holds "},
      {"ztidx.dat", &PlanIndexSlot, sizeof(PlanIndexEntry), "plan import", "The plan index is full: it holds "},
  };
  const std::string json[] = {dir + "/rsc.json", dir + "/cal.json", dir + "/plan.json"};
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Filled with records here, then committed.
    ASSERT_EQ(CatalogOpen(dir), 1);
    // The record is zeroed; only its first 16 bytes get the name "R0", "R1"…, so each write gets a
    // distinct name until CatalogWrite returns something other than the length.
    std::vector<std::uint8_t> record(c.length, 0);
    for (int i = 0;; ++i) {
      const std::string name = "R" + std::to_string(i);
      std::memset(record.data(), 0, 16);
      std::memcpy(record.data(), name.data(), name.size());
      if (CatalogWrite(*c.slot, record.data(), c.length) != c.length) break;
    }
    // The count is taken before closing so the message's "it holds N " can be compared with it.
    const std::int32_t count = RecFileInfo(*c.slot, kRecInfoRecordCount, 0);
    ASSERT_EQ(CatalogClose(), 1);
    // The file listing and the catalog's bytes are captured before the import, so any change the
    // import makes shows up afterwards.
    const std::vector<std::string> before = FileNames(dir);
    const std::string bytes = ReadTextFile(dir + "/" + c.file).value_or("");
    const ToolRun run = Tool(std::string(c.command) + " '" + dir + "' '" + json[k++] + "'");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.says + std::to_string(count) + " "), std::string::npos) << run.err;
    // No "(error" shows the import took the full-catalog path and not the general write-failure
    // path.
    EXPECT_EQ(run.err.find("(error"), std::string::npos) << run.err;
    EXPECT_EQ(ReadTextFile(dir + "/" + c.file).value_or(""), bytes);
    EXPECT_EQ(FileNames(dir), before);
  }
  LogSetSettings(&savedLog);
  std::system(("rm -rf '" + dir + "'").c_str());
}

// Init creates catalogs holding one calendar, "Open", and one resource, "Time Only", with an empty
// plan index.
TEST(ToolCommandsTest, InitListAndResources) {
  std::string dir = FreshDir("init");
  ToolRun init = Tool("init '" + dir + "'");
  ASSERT_EQ(init.status, 0) << init.err;
  EXPECT_TRUE(platform::FileExists(dir + "/ztcal.dat"));
  EXPECT_EQ(Tool("list '" + dir + "' calendars").out, "Open\n");
  EXPECT_EQ(Tool("list '" + dir + "' resources").out, "Time Only\n");
  EXPECT_EQ(Tool("list '" + dir + "' plans").out, "");

  Write(dir + "/welder.json", R"({"rscName": "Welder", "costAmount": 12.5, "costMinutes": 60})");
  ASSERT_EQ(Tool("resource import '" + dir + "' '" + dir + "/welder.json'").status, 0);
  EXPECT_EQ(Tool("list '" + dir + "' resources").out, "Time Only\nWelder\n");
  // A second import without --replace is refused with exit 2.
  ToolRun again = Tool("resource import '" + dir + "' '" + dir + "/welder.json'");
  EXPECT_EQ(again.status, 2);
  EXPECT_NE(again.err.find("already exists"), std::string::npos);
  Write(dir + "/welder.json", R"({"rscName": "Welder", "costAmount": 15, "costMinutes": 60})");
  ASSERT_EQ(Tool("resource import '" + dir + "' '" + dir + "/welder.json' --replace").status, 0);
  ToolRun exported = Tool("resource export '" + dir + "' Welder");
  ASSERT_EQ(exported.status, 0) << exported.err;
  std::string error;
  auto rsc = ResourceFromJson(exported.out, &error);
  ASSERT_TRUE(rsc) << error;
  EXPECT_EQ(static_cast<double>(rsc->costAmount), 15.0);

  // Bad input writes nothing.
  std::string before = ReadTextFile(dir + "/ztrsc.dat").value_or("");
  Write(dir + "/bad.json", R"({"rscName": "Bad", "rscUsage": 0})");
  ToolRun bad = Tool("resource import '" + dir + "' '" + dir + "/bad.json'");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("rscUsage"), std::string::npos);
  EXPECT_EQ(ReadTextFile(dir + "/ztrsc.dat").value_or(""), before);

  // No working copies are left behind.
  for (const char* pattern : {"/~*"}) {
    // ls exits nonzero when the glob matches nothing, so no file starting with ~ is left in the
    // directory.
    EXPECT_NE(std::system(("ls " + dir + pattern + " >/dev/null 2>&1").c_str()), 0);
  }
}

TEST(ToolCommandsTest, RefusesWhatItCannotServe) {
  std::string dir = FreshDir("refuse");
  EXPECT_EQ(Tool("list '" + dir + "' calendars").status, 2);  // no such directory
  EXPECT_EQ(Tool("bogus").status, 2);
  EXPECT_EQ(Tool("").status, 2);  // the use, as wrong use
  ASSERT_EQ(Tool("init '" + dir + "'").status, 0);
  EXPECT_EQ(Tool("list '" + dir + "' events").status, 2);
  EXPECT_EQ(Tool("resource export '" + dir + "' Nobody").status, 2);
  Write(dir + "/not-a-record-file", "hello");
  ToolRun dump_bad = Tool("dump '" + dir + "/not-a-record-file'");
  EXPECT_EQ(dump_bad.status, 2);
  // A refused dump reports in exactly one line on standard error.
  EXPECT_EQ(std::count(dump_bad.err.begin(), dump_bad.err.end(), '\n'), 1);
  ToolRun dump = Tool("dump '" + dir + "/ztrsc.dat'");
  EXPECT_EQ(dump.status, 0);
  // rfind at position 0 returning 0 means the output begins with the header.
  EXPECT_EQ(dump.out.rfind("<<<<< File Header >>>>>\n", 0), 0u);
}

// Help and version: on standard output with exit 0, for the program and
// for each command; an unknown command's help is wrong use.
TEST(ToolCommandsTest, HelpAndVersion) {
  struct Case {
    const char* args;
    int status;
    const char* out_has;  // text the standard output holds
    const char* out_lacks;
  };
  // An empty out_has is found in any output, and an empty out_lacks skips that check.
  const Case cases[] = {
      {"", 2, "", ""},
      {"--help", 0, "usage: tavlin-tool COMMAND", ""},
      {"-h", 0, "plan compute DIR NAME", ""},
      {"help", 0, "calendar import", ""},
      {"--version", 0, "tavlin-tool (Orvanta) 2.2\n", ""},
      {"plan --help", 0, "plan explain DIR NAME EVENT", "calendar"},
      {"plan --help", 0, "plan chain DIR NAME [EVENT]", "calendar"},
      {"plan chain --help", 0, "plan chain DIR NAME [EVENT]", "plan compute"},
      {"plan compute -h", 0, "every event timed, as CSV", "plan chain"},
      {"plan bogus --help", 2, "", ""},
      {"report -h", 0, "summary PLAN or layout PLAN", "plan compute"},
      {"check --help", 0, "--repair mends", "init DIR"},
      {"bogus --help", 2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.out.find(c.out_has), std::string::npos) << run.out;
    if (*c.out_lacks) {
      EXPECT_EQ(run.out.find(c.out_lacks), std::string::npos) << run.out;
    }
  }
  // Running with no arguments is wrong use, so the usage text goes to standard error.
  EXPECT_NE(Tool("").err.find("usage: tavlin-tool"), std::string::npos);
}

}  // namespace
}  // namespace tavlin::tool
