// tavlin-tool report: the PDFs of the headless reports read back as text
// (pdftotext), and the failures that must leave nothing behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Outcome of one shell command: the exit status, or -1 when the process did not exit normally,
// plus everything it wrote to stdout and stderr.
struct RunResult {
  int code;
  std::string out;
  std::string err;
};

// Reads a whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The process id in the name keeps test binaries that run at the same time from sharing scratch
// files.
std::string Temp(const std::string& name) {
  return ::testing::TempDir() + "report_" + std::to_string(::getpid()) + "_" + name;
}

// Runs a command line (already quoted for the shell).
RunResult Shell(const std::string& command) {
  // Each call reuses the same two capture files, so calls must not overlap; both are deleted once
  // read.
  const std::string base = Temp("run");
  // On POSIX std::system returns a wait status, which the WIFEXITED/WEXITSTATUS macros on the next
  // line decode.
  const int raw = std::system((command + " >" + base + ".out 2>" + base + ".err").c_str());
  RunResult run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(base + ".out"), Slurp(base + ".err")};
  std::remove((base + ".out").c_str());
  std::remove((base + ".err").c_str());
  return run;
}

// TAVLIN_TOOL_PATH must be defined at build time as the path of the tool binary.
RunResult Tool(const std::string& args) { return Shell(std::string(TAVLIN_TOOL_PATH) + " " + args); }

// The PDF's text, pages separated by form feeds.
std::string PdfText(const std::string& pdf) { return Shell("pdftotext -layout '" + pdf + "' -").out; }

// Splits pdftotext output at form feeds, which pdftotext writes after each page; text after the
// last form feed is dropped, so "a\fb\f" gives {"a", "b"}.
std::vector<std::string> Pages(const std::string& text) {
  std::vector<std::string> pages;
  std::size_t start = 0;
  for (;;) {
    const std::size_t ff = text.find('\f', start);
    if (ff == std::string::npos) break;
    pages.push_back(text.substr(start, ff - start));
    start = ff + 1;
  }
  return pages;
}

// The number after "Page " on each page ("" when none).
std::vector<std::string> PageNumbers(const std::string& text) {
  std::vector<std::string> numbers;
  for (const std::string& page : Pages(text)) {
    const std::size_t at = page.find("Page ");
    std::string n;
    if (at != std::string::npos) {
      // Only the first "Page " on a page counts, and digits are gathered until the first
      // non-digit, so "Page 12 of 30" yields "12".
      for (std::size_t i = at + 5; i < page.size() && std::isdigit(static_cast<unsigned char>(page[i])); ++i) n += page[i];
    }
    numbers.push_back(n);
  }
  return numbers;
}

// The temporary stream truncates the file and is flushed and closed at the end of the statement,
// before the tool reads it.
void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

class ReportToolTest : public ::testing::Test {
 protected:
  // Builds one shared data directory for every test in the suite; an ASSERT failure here returns
  // early and leaves the suite's data incomplete.
  static void SetUpTestSuite() {
    dir_ = new std::string(Temp("data"));
    std::system(("rm -rf '" + *dir_ + "'").c_str());
    ASSERT_EQ(Tool("init '" + *dir_ + "'").code, 0);
    // 130 resources: three pages of rows on Letter paper.
    for (int i = 1; i <= 130; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "Res%03d", i);
      // The same scratch JSON file is overwritten for each resource before it is imported.
      const std::string json = Temp("rsc.json");
      Write(json, std::string("{\"rscName\":\"") + name + "\",\"rscDescription\":\"Row " + std::to_string(i) +
                      " of the list\",\"incomeAmount\":20.0,\"incomeMinutes\":60}");
      ASSERT_EQ(Tool("resource import '" + *dir_ + "' '" + json + "'").code, 0);
    }
    std::string events;
    for (int i = 0; i < 24; ++i) {
      events += std::string(i ? "," : "") + "{\"name\":\"E" + std::to_string(100 + i) +
                "\",\"line\":" + std::to_string(1 + i) +
                ",\"startTime\":\"2026-03-02 08:00\",\"calcMethod\":\"Duration\",\"duration\":31500,"
                "\"assignments\":[{\"resource\":\"Time Only\",\"calendar\":\"Open\",\"usage\":100}],"
                "\"fixedIncome\":99999999}";
    }
    const std::string plan = Temp("plan.json");
    Write(plan, "{\"planName\":\"Big\",\"description\":\"Large sums\",\"columnScale\":\"Day\",\"events\":[" +
                    events + "]}");
    ASSERT_EQ(Tool("plan import '" + *dir_ + "' '" + plan + "'").code, 0);
    // A plan with no events, for the summary figures that have no value.
    Write(plan, "{\"planName\":\"Empty\",\"events\":[]}");
    ASSERT_EQ(Tool("plan import '" + *dir_ + "' '" + plan + "'").code, 0);
  }
  static void TearDownTestSuite() {
    std::system(("rm -rf '" + *dir_ + "'").c_str());
    delete dir_;
  }
  // Set in SetUpTestSuite and freed in TearDownTestSuite; every test reads it.
  static std::string* dir_;
};

std::string* ReportToolTest::dir_ = nullptr;

TEST_F(ReportToolTest, ResourceListHasEveryRowOnceWithPageNumbers) {
  const std::string pdf = Temp("resources.pdf");
  const RunResult run = Tool("report '" + *dir_ + "' resources --pdf '" + pdf + "' --paper Letter");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string text = PdfText(pdf);
  for (int i = 1; i <= 130; ++i) {
    char row[64];
    std::snprintf(row, sizeof row, "Res%03d", i);
    const std::size_t at = text.find(row);
    ASSERT_NE(at, std::string::npos) << row;
    // Searching again from one past the first hit shows the row appears exactly once; three-digit
    // names cannot be prefixes of one another.
    EXPECT_EQ(text.find(row, at + 1), std::string::npos) << row;
    EXPECT_NE(text.find("Row " + std::to_string(i) + " of the list"), std::string::npos) << i;
  }
  const std::vector<std::string> numbers = PageNumbers(text);
  ASSERT_GE(numbers.size(), 3u);
  // Pages must be numbered 1, 2, 3 and so on with no gaps and no page lacking a number.
  for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], std::to_string(i + 1));
  EXPECT_NE(Pages(text)[0].find("Resource List"), std::string::npos);
  EXPECT_NE(Pages(text)[0].find("NAME"), std::string::npos);
  std::remove(pdf.c_str());
}

TEST_F(ReportToolTest, CollatedCopiesOfAPageRange) {
  const std::string pdf = Temp("copies.pdf");
  // Two collated copies of pages 2 to 3 must come out as 2, 3, 2, 3, not 2, 2, 3, 3.
  const RunResult run = Tool("report '" + *dir_ + "' resources --pdf '" + pdf + "' --copies 2 --pages 2-3 --margins 1,1,1,1");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(PageNumbers(PdfText(pdf)), (std::vector<std::string>{"2", "3", "2", "3"}));
  std::remove(pdf.c_str());
}

TEST_F(ReportToolTest, PlanSummaryFigures) {
  const std::string pdf = Temp("summary.pdf");
  ASSERT_EQ(Tool("report '" + *dir_ + "' summary Big --pdf '" + pdf + "'").code, 0);
  const std::string big = PdfText(pdf);
  EXPECT_NE(big.find("23,999,999.76"), std::string::npos) << big;  // 24 x 99,999,999 cents
  // The exact mean of 24 durations of 8:45, not a minute short.
  const std::size_t average = big.find("Average Duration:");
  ASSERT_NE(average, std::string::npos);
  // Narrows the search to the "Average Duration:" line so a stray "08:45" elsewhere cannot satisfy
  // the check.
  const std::string line = big.substr(average, big.find('\n', average) - average);
  EXPECT_NE(line.find("08:45"), std::string::npos) << line;
  ASSERT_EQ(Tool("report '" + *dir_ + "' summary Empty --pdf '" + pdf + "'").code, 0);
  const std::string empty = PdfText(pdf);
  EXPECT_NE(empty.find("Minimum Duration: (not defined)"), std::string::npos) << empty;
  EXPECT_EQ(empty.find("11574"), std::string::npos);
  std::remove(pdf.c_str());
}

TEST_F(ReportToolTest, EventAndLayout) {
  const std::string pdf = Temp("event.pdf");
  ASSERT_EQ(Tool("report '" + *dir_ + "' event Big E105 --pdf '" + pdf + "'").code, 0);
  const std::string event = PdfText(pdf);
  EXPECT_NE(event.find("Event Name: E105"), std::string::npos) << event;
  // The fixed income of 99999999 cents must print as 999,999.99.
  EXPECT_NE(event.find("999,999.99"), std::string::npos) << event;
  ASSERT_EQ(Tool("report '" + *dir_ + "' layout Big --pdf '" + pdf + "'").code, 0);
  const std::string layout = PdfText(pdf);
  EXPECT_NE(layout.find("Big"), std::string::npos);
  EXPECT_NE(layout.find("Page 1"), std::string::npos);
  EXPECT_NE(layout.find("E123"), std::string::npos);
  std::remove(pdf.c_str());
}

// A catalog whose header was damaged (its block size changed, so every
// record is read from the wrong place) is reported as `list` walks it:
// each name once, in a few pages, never one record repeated page after page.
TEST_F(ReportToolTest, ADamagedCatalogHeaderListsEachNameOnce) {
  // Names one catalog file and the block size to write into its header.
  struct Case {
    const char* kind;
    const char* file;
    std::uint16_t blockSize;
  } cases[] = {{"calendars", "ztcal.dat", 513}, {"resources", "ztrsc.dat", 351}, {"plans", "ztidx.dat", 171}};
  const std::string copy = Temp("damaged");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // A fresh copy for each case, so only one file is damaged at a time.
    std::system(("rm -rf '" + copy + "' && cp -r '" + *dir_ + "' '" + copy + "'").c_str());
    {
      // The stream is closed at the end of this block, so the bytes are on disk before the tool
      // runs.
      std::fstream f(copy + "/" + c.file, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(2);
      // The block size is written low byte first at offset 2; 513 becomes the bytes 0x01, 0x02.
      const char bytes[2] = {static_cast<char>(c.blockSize & 0xFF), static_cast<char>(c.blockSize >> 8)};
      f.write(bytes, 2);
    }
    const RunResult listed = Tool("list '" + copy + "' " + c.kind);
    const std::string pdf = Temp("damaged.pdf");
    const RunResult run = Tool("report '" + copy + "' " + c.kind + " --pdf '" + pdf + "' --paper Letter");
    // When list rejects the damaged file, report must reject it too, with exit code 2.
    if (listed.code != 0) {  // the header contradicts the file: refused by both
      EXPECT_EQ(run.code, 2);
      continue;
    }
    std::vector<std::string> names;
    std::istringstream lines(listed.out);
    // list prints one name per line.
    for (std::string line; std::getline(lines, line);) names.push_back(line);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string text = PdfText(pdf);
    // Allows roughly 40 rows per page plus two pages of slack; 130 names permit at most 5 pages.
    EXPECT_LE(Pages(text).size(), names.size() / 40 + 2);
    for (const std::string& name : names) {
      if (std::string(c.kind) == "plans") break;  // a plan is listed when its file can be read
      const std::size_t at = text.find(name);
      EXPECT_NE(at, std::string::npos) << name;
      // A second hit of the name followed by a space counts as a repeated row.
      EXPECT_EQ(text.find(name + " ", at + 1), std::string::npos) << name;
    }
    std::remove(pdf.c_str());
  }
  std::system(("rm -rf '" + copy + "'").c_str());
}

// A failing report exits 2 with its cause and leaves what was under the
// chosen name as it was (or nothing).
TEST_F(ReportToolTest, FailuresLeaveNothingBehind) {
  const std::string old = Temp("old.pdf");
  Write(old, "old");
  // Each case gives the report arguments, the --pdf target and a text that stderr must contain.
  struct Case {
    std::string args;
    std::string path;
    const char* cause;
  } cases[] = {
      {"summary Nope", old, "no plan \"Nope\""},
      {"resource Nope", old, "no resource \"Nope\""},
      {"nonsense", old, "unknown report"},
      {"resources", Temp("missing/out.pdf"), "cannot be written"},
      {"resources", old + "' --copies '0", "--copies"},
  };
  for (const Case& c : cases) {
    // Every case targets either the existing "old" file or a path inside a directory that does not
    // exist.
    const RunResult run = Tool("report '" + *dir_ + "' " + c.args + " --pdf '" + c.path + "'");
    EXPECT_EQ(run.code, 2) << c.args;
    EXPECT_NE(run.err.find("tavlin-tool: report: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.cause), std::string::npos) << run.err;
  }
  // None of the failures may overwrite or truncate the existing file.
  EXPECT_EQ(Slurp(old), "old");
  // Nor may a failure create the missing directory.
  EXPECT_NE(access(Temp("missing").c_str(), F_OK), 0);
  std::remove(old.c_str());
}

}  // namespace
