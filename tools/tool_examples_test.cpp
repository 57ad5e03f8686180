/*
 * End-to-end tests of the examples command. They run the built tool through the shell and capture
 * its exit status and output through files. They check the names loaded, the rows and totals of
 * compute, the shape of the exported plan, and that a directory already holding a sample name is
 * refused whole.
 */
#include "tool_examples.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tool_common.h"
#include "os/files.h"

namespace tavlin {
namespace {

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun Tool(const std::string& args) {
  // The process id keeps test processes that run at the same time apart.
  const std::string base = ::testing::TempDir() + "examples_run_" + std::to_string(::getpid());
  const std::string cmd =
      std::string(TAVLIN_TOOL_PATH) + " " + args + " >" + base + ".out 2>" + base + ".err";
  // The arguments are pasted into a shell command, which is why callers wrap directories in single
  // quotes.
  const int raw = std::system(cmd.c_str());
  // The status is -1 when the tool did not exit normally, for example when a signal killed it. A
  // missing output file reads as empty.
  ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, tool::ReadTextFile(base + ".out").value_or(""),
          tool::ReadTextFile(base + ".err").value_or("")};
  platform::RemoveFile(base + ".out");
  platform::RemoveFile(base + ".err");
  return run;
}

std::string FreshDir(const std::string& name) {
  const std::string dir = ::testing::TempDir() + "examples_" + std::to_string(::getpid()) + "_" + name;
  // Leftovers from earlier runs are removed, so examples always starts from a path that does not
  // exist yet.
  std::filesystem::remove_all(dir);
  return dir;
}

// The CSV of `plan compute`, one map of column to value per event.
std::vector<std::map<std::string, std::string>> Rows(const std::string& csv) {
  std::vector<std::map<std::string, std::string>> rows;
  std::istringstream in(csv);
  std::string line;
  std::vector<std::string> columns;
  // A plain comma split with no CSV quoting, which holds only for fields without commas or quotes.
  auto split = [](const std::string& text) {
    std::vector<std::string> fields;
    std::stringstream s(text);
    std::string field;
    while (std::getline(s, field, ',')) fields.push_back(field);
    return fields;
  };
  if (std::getline(in, line)) columns = split(line);
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = split(line);
    std::map<std::string, std::string> row;
    // A short row keeps only the columns it has.
    for (std::size_t i = 0; i < columns.size() && i < fields.size(); ++i) row[columns[i]] = fields[i];
    rows.push_back(row);
  }
  return rows;
}

TEST(ExamplesTest, TheSamplesLoadIntoANewDirectoryAndCompute) {
  const std::string dir = FreshDir("load");
  const ToolRun load = Tool("examples '" + dir + "'");
  ASSERT_EQ(load.status, 0) << load.err;
  // "Open" and "Time Only" come with init, not with the samples; the refusal test's lists show
  // this.
  EXPECT_EQ(Tool("list '" + dir + "' calendars").out, "Open\nWorkshop\n");
  EXPECT_EQ(Tool("list '" + dir + "' resources").out, "Crane\nFitter\nTime Only\nWelder\n");
  EXPECT_EQ(Tool("list '" + dir + "' plans").out, "Shed\n");
  const ToolRun compute = Tool("plan compute '" + dir + "' Shed");
  ASSERT_EQ(compute.status, 0) << compute.err;
  const auto rows = Rows(compute.out);
  EXPECT_EQ(rows.size(), 10u);
  // Every event is timed, and the resources earn and cost.
  long long cost = 0, income = 0;
  for (const auto& row : rows) {
    EXPECT_NE(row.at("start"), "") << row.at("name");
    // stoll throws on an empty or non-numeric field, which fails the test.
    cost += std::stoll(row.at("resourceCost"));
    income += std::stoll(row.at("resourceIncome"));
  }
  EXPECT_GT(cost, 0);
  EXPECT_GT(income, 0);
}

TEST(ExamplesTest, TheSamplePlanUsesEveryMethodPredecessorsAndAssignments) {
  const std::string dir = FreshDir("shape");
  ASSERT_EQ(Tool("examples '" + dir + "'").status, 0);
  const std::string json = Tool("plan export '" + dir + "' Shed").out;
  for (const char* method : {"\"Duration\"", "\"Time for all Resources\"", "\"Time per Resource\""}) {
    EXPECT_NE(json.find(method), std::string::npos) << method;
  }
  // The exact indentation of the exported JSON is matched, so this depends on the export's layout.
  EXPECT_NE(json.find("\"predecessors\": [\n        \"Cut\""), std::string::npos);
  // The holidays are in the calendar: New Year 2027 is a day off.
  const ToolRun days = Tool("calendar days '" + dir + "' Workshop 2027-01-01 2027-01-01");
  ASSERT_EQ(days.status, 0) << days.err;
  EXPECT_NE(days.out.find("New Year"), std::string::npos) << days.out;
}

TEST(ExamplesTest, ADirectoryThatHoldsASampleNameIsRefusedWhole) {
  const std::string dir = FreshDir("taken");
  // A calendar named Workshop is imported first so that it clashes with a sample.
  ASSERT_EQ(Tool("init '" + dir + "'").status, 0);
  const std::string calendar = ::testing::TempDir() + "examples_taken.json";
  {
    std::ofstream(calendar) << R"({"calName": "Workshop", "calDescription": "", "calClass": "",
      "dayStart": "07:00", "dayResolution": 60,
      "schedules": [{"schedType": "Default", "schedName": "Default", "available": []}]})";
  }
  ASSERT_EQ(Tool("calendar import '" + dir + "' '" + calendar + "'").status, 0);
  const ToolRun load = Tool("examples '" + dir + "'");
  EXPECT_EQ(load.status, 2);
  EXPECT_NE(load.err.find("\"Workshop\""), std::string::npos) << load.err;
  // Only init's resource is there: the refusal came before any sample was written.
  EXPECT_EQ(Tool("list '" + dir + "' resources").out, "Time Only\n");
  EXPECT_EQ(Tool("list '" + dir + "' plans").out, "");
}

}  // namespace
}  // namespace tavlin
