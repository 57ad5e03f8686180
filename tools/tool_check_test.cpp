// The data directory as several processes see it: the writer's lock, check
// and repair of what killed runs leave, records that cannot be read, and
// hostile JSON input. Every case runs the built tavlin-tool as its own
// process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "os/files.h"
#include "plan/plan_records.h"
#include "recfile/rec_file.h"
#include "tool_common.h"

namespace tavlin::tool {
namespace {

// Result of one tool run: the exit status, or -1 when the process did not exit normally (for
// example when a signal ended it), and everything it wrote to stdout and to stderr.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Wraps a word in single quotes for the shell. Each embedded quote closes the quoting, adds an
// escaped quote and reopens it, so it's becomes 'it'\''s' and the shell passes the word to the
// tool unchanged.
std::string Quote(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the tool through the shell with each argument quoted, sends stdout and stderr to two files
// in the test temp directory and reads them back. The files are named after this process's id;
// runs in one process follow one another, so the names never overlap. An unreadable file counts as
// empty output.
ToolRun Tool(const std::vector<std::string>& args) {
  const std::string base = ::testing::TempDir() + "check_run_" + std::to_string(::getpid());
  std::string cmd = TAVLIN_TOOL_PATH;
  for (const auto& a : args) cmd += " " + Quote(a);
  cmd += " >" + base + ".out 2>" + base + ".err";
  // std::system waits for the command to end and returns a wait status, which WIFEXITED and
  // WEXITSTATUS take apart.
  const int raw = std::system(cmd.c_str());
  ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadTextFile(base + ".out").value_or(""),
              ReadTextFile(base + ".err").value_or("")};
  platform::RemoveFile(base + ".out");
  platform::RemoveFile(base + ".err");
  return run;
}

// Counts newline characters, so a last line without a newline is not counted. The JSON test uses
// it to demand exactly one error line.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Fixtures imported by SetUp. The resource's rscCalendar names this calendar, and the plan's
// assignment names both, so they are imported in that order.
const char* const kOffice = R"({"calName": "Office", "dayStart": "07:00", "dayResolution": 60,
  "schedules": [{"schedType": "Default", "schedName": "Default", "available": ["08:00-16:00"]}]})";
const char* const kWelder = R"({"rscName": "Welder", "rscCalendar": "Office", "costAmount": 12.5,
  "costMinutes": 60})";
// The plan name "Bridge" starts at offset 14 of this text and is 6 characters long: {"planName": "
// takes offsets 0 to 13. The tests rely on this when they call replace(14, 6, ...) to make copies
// of the plan under other names.
const char* const kBridge = R"({"planName": "Bridge", "events": [
  {"name": "Weld", "line": 1, "startTime": "2026-03-02 08:00", "calcMethod": "Duration",
   "duration": 36000, "assignments": [{"resource": "Welder", "calendar": "Office"}]}]})";

// Each test gets a new directory from mkdtemp, set up by the tool itself with one calendar, one
// resource and one plan. Input JSON goes in a sibling directory named dir_ + ".in", and TearDown
// removes both directories.
class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tavlin_check.XXXXXX";
    // mkdtemp replaces the XXXXXX in pattern in place, so pattern holds the created path once it
    // succeeds.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Any failed setup step stops the test before its body runs.
    ASSERT_EQ(Tool({"init", dir_}).status, 0);
    ASSERT_EQ(Tool({"calendar", "import", dir_, Input("office.json", kOffice)}).status, 0);
    ASSERT_EQ(Tool({"resource", "import", dir_, Input("welder.json", kWelder)}).status, 0);
    ASSERT_EQ(Tool({"plan", "import", dir_, Input("bridge.json", kBridge)}).status, 0);
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overloads do not throw, so a directory that is already gone does not fail the
    // teardown.
    std::filesystem::remove_all(dir_, ignored);
    std::filesystem::remove_all(dir_ + ".in", ignored);
  }

  // An input file outside the data directory.
  std::string Input(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(dir_ + ".in");
    const std::string path = dir_ + ".in/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Path maps a file name into the data directory. Bytes gives "?" when the file cannot be read,
  // so snapshot comparisons always have a value.
  std::string Path(const std::string& name) const { return DataFilePath(dir_, name); }
  std::string Bytes(const std::string& name) const { return ReadTextFile(Path(name)).value_or("?"); }
  // Gives the first directory entry that IsPlanFileName accepts, or an empty string. The tests
  // call it while only "Bridge" has a plan file, so the unspecified order of the directory listing
  // does not matter.
  std::string PlanFile() const {
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (IsPlanFileName(name)) return name;
    }
    return {};
  }

  std::string dir_;
};

TEST_F(DataDirTest, ASecondWriterIsRefusedWhileTheFirstHoldsTheLock) {
  DataDirectoryLock held;  // another copy of the program, attached
  // Take returns 1 when it gets the lock, 0 when another holder has it and -1 when the lock file
  // cannot be used, as the next test shows.
  ASSERT_EQ(held.Take(dir_, 0), 1);
  // Snapshots taken before the refused writers run prove later that none of them wrote anything.
  const std::string resources = Bytes("ztrsc.dat");
  const std::string index = Bytes("ztidx.dat");
  const std::string in_use = "data directory " + dir_ + " is in use by another copy of the program";
  // Every command that writes must be refused, with exit 2 and the in-use message. That includes
  // init and check --repair.
  const std::vector<std::vector<std::string>> writers = {
      {"init", dir_},
      {"resource", "import", dir_, Input("w2.json", R"({"rscName": "Welder 2"})"), "--replace"},
      {"calendar", "import", dir_, Input("office.json", kOffice), "--replace"},
      {"calendar", "import-ics", dir_, "Office",
       Input("days.ics", "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:20260310\nEND:VEVENT\nEND:VCALENDAR\n")},
      {"plan", "import", dir_, Input("bridge.json", kBridge), "--replace"},
      {"check", dir_, "--repair"},
  };
  for (const auto& args : writers) {
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_NE(run.err.find(in_use), std::string::npos) << args[0] << ": " << run.err;
  }
  EXPECT_EQ(Bytes("ztrsc.dat"), resources);
  EXPECT_EQ(Bytes("ztidx.dat"), index);
  // Readers are not writers.
  EXPECT_EQ(Tool({"plan", "compute", dir_, "Bridge"}).status, 0);

  // Once the lock is released, the same resource import that was refused succeeds. The list then
  // shows "Time Only", which none of the imports here adds, beside both welders.
  held.Release();
  EXPECT_EQ(Tool(writers[1]).status, 0);
  EXPECT_EQ(Tool({"list", dir_, "resources"}).out, "Time Only\nWelder\nWelder 2\n");
}

TEST_F(DataDirTest, TheLockIsTakenInTurnBySeparateHolders) {
  DataDirectoryLock first, second;
  EXPECT_EQ(first.Take(dir_, 0), 1);
  // Two lock objects in the same process also exclude each other. A refused Take leaves Held
  // false.
  EXPECT_EQ(second.Take(dir_, 0), 0);
  EXPECT_FALSE(second.Held());
  first.Release();
  EXPECT_EQ(second.Take(dir_, 0), 1);

  // A lock file planted as a symbolic link is never followed.
  second.Release();
  // The lock file is replaced only after both holders have released it. It is then planted as a
  // link to the calendar catalog.
  ASSERT_TRUE(platform::RemoveFile(Path(kDataDirectoryLockFile)));
  ASSERT_EQ(::symlink((dir_ + "/ztcal.dat").c_str(), Path(kDataDirectoryLockFile).c_str()), 0);
  DataDirectoryLock third;
  // A link gives -1, not 0, and the tool reports "cannot lock" rather than "in use", so a planted
  // link is not taken for a live holder.
  EXPECT_EQ(third.Take(dir_, 0), -1);
  const ToolRun run = Tool({"init", dir_});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("cannot lock data directory"), std::string::npos) << run.err;
}

TEST_F(DataDirTest, CheckReportsWhatKilledRunsLeftAndRepairMendsOnlyThat) {
  // Only "Bridge" exists so far, so this is its file.
  const std::string plan_file = PlanFile();
  ASSERT_FALSE(plan_file.empty());
  const std::string calendars = Bytes("ztcal.dat");
  const std::string resources = Bytes("ztrsc.dat");
  // A catalog's working copy, a half-written temporary, an orphan copy of
  // the plan (its name taken: linked as a variant), an orphan holding no
  // record, an index entry without a file and one naming a catalog.
  std::filesystem::copy_file(Path("ztcal.dat"), Path("~ZT0A1B.TMP"));
  std::ofstream(Path("~ZT00FF.TMP")) << "half";
  // A byte copy of Bridge's file that no index entry names. Its plan name is taken, so after
  // relinking it is listed as "Bridge-2".
  std::filesystem::copy_file(Path(plan_file), Path("ZT990101.001"));
  // A record file created with no records; check reports it as holding no record, and the repair
  // removes it.
  ASSERT_EQ(RecFileCreate(Path("ZT990101.002"), 256, 2048, 256, 16, 0, 128, 4, 0), 1);
  {
    // Entries are written through a working copy of the index, and the close must succeed before
    // the tool, a separate process, reads the file.
    const int idx = RecFileOpen(nullptr, Path("ztidx.dat"), kRecOpenWorkingCopy);
    for (auto [plan, file] : {std::pair{"Gone", "ZT990101.009"}, std::pair{"Sneaky", "ztcal.dat"}}) {
      PlanIndexEntry entry{};
      SetText(entry.indexPlanName, plan);
      SetText(entry.indexFileName, file);
      ASSERT_EQ(RecWrite(idx, &entry, sizeof entry), 170);
    }
    // The expected report prints all 16 bytes of this key, so the name must be read within its
    // field, not up to a terminator.
    PlanIndexEntry full{};  // a crafted key of 16 bytes, no terminator
    std::memcpy(full.indexPlanName, "SixteenBytesLong", 16);
    SetText(full.indexFileName, "ZT990101.008");
    ASSERT_EQ(RecWrite(idx, &full, sizeof full), 170);
    ASSERT_EQ(RecFileClose(idx, 1), 1);
  }

  // Without --repair, check only reports. Exit 3 means problems were found, and each expected line
  // must appear whole, ending in a newline.
  const ToolRun found = Tool({"check", dir_});
  EXPECT_EQ(found.status, 3) << found.err;
  for (const char* line : {"stray working copy ~ZT0A1B.TMP: a catalog's working copy",
                           "stray working copy ~ZT00FF.TMP: an unfinished temporary file",
                           "plan file ZT990101.001 has no index entry: plan \"Bridge\"",
                           "plan file ZT990101.002 has no index entry: it holds no record",
                           "index entry \"Gone\" names a missing file: \"ZT990101.009\"",
                           "index entry \"Sneaky\" names no plan file name: \"ztcal.dat\"",
                           "index entry \"SixteenBytesLong\" names a missing file: \"ZT990101.008\""}) {
    EXPECT_NE(found.out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << found.out;
  }

  // After the repair a plain check exits 0, so the bad index entries are gone too. The stray
  // copies and the empty file are removed, and the orphan copy is kept and linked.
  const ToolRun repaired = Tool({"check", dir_, "--repair", "--relink"});
  EXPECT_EQ(repaired.status, 0) << repaired.out << repaired.err;
  EXPECT_EQ(Tool({"check", dir_}).status, 0);
  EXPECT_EQ(Tool({"list", dir_, "plans"}).out, "Bridge\nBridge-2\n");
  EXPECT_FALSE(platform::FileExists(Path("~ZT0A1B.TMP")));
  EXPECT_FALSE(platform::FileExists(Path("~ZT00FF.TMP")));
  EXPECT_FALSE(platform::FileExists(Path("ZT990101.002")));
  EXPECT_TRUE(platform::FileExists(Path("ZT990101.001")));
  // Nothing else written: the catalogs the entries named are untouched.
  EXPECT_EQ(Bytes("ztcal.dat"), calendars);
  EXPECT_EQ(Bytes("ztrsc.dat"), resources);
  // The relinked file is a byte copy of Bridge's, so both plans compute the same output.
  EXPECT_EQ(Tool({"plan", "compute", dir_, "Bridge-2"}).out, Tool({"plan", "compute", dir_, "Bridge"}).out);
}

TEST_F(DataDirTest, RecordsThatCannotBeReadAreNamedAndComputeExitsThree) {
  const std::string good = Tool({"plan", "compute", dir_, "Bridge"}).out;
  // The calendar "Office" stored with a length its schedule count denies,
  // the resource "Welder" cut short.
  const int cal = RecFileOpen(nullptr, Path("ztcal.dat"), kRecOpenWorkingCopy);
  CalendarRecord office{};
  // "Office" has 6 characters; nine NULs and the literal's own terminator pad it to a 16-byte key,
  // the width of the 16-byte name shown earlier. kRecEqual asks for that exact key. "Welder" below
  // is padded the same way.
  ASSERT_GT(RecRead(cal, "Office\0\0\0\0\0\0\0\0\0", &office, sizeof office, kRecEqual), 0);
  // The record is written back with only 300 bytes.
  ASSERT_EQ(RecWrite(cal, &office, 300), 300);
  ASSERT_EQ(RecFileClose(cal, 1), 1);
  const int rsc = RecFileOpen(nullptr, Path("ztrsc.dat"), kRecOpenWorkingCopy);
  ResourceRecord welder{};
  // A whole resource record reads as 350 bytes; it is written back with its first 100.
  ASSERT_EQ(RecRead(rsc, "Welder\0\0\0\0\0\0\0\0\0", &welder, sizeof welder, kRecEqual), 350);
  ASSERT_EQ(RecWrite(rsc, &welder, 100), 100);
  ASSERT_EQ(RecFileClose(rsc, 1), 1);

  // Both commands still print output, exit 3 and name each record they cannot read on stderr.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"plan", "compute", dir_, "Bridge"},
        std::vector<std::string>{"plan", "explain", dir_, "Bridge", "Weld"}}) {
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.status, 3) << args[1] << run.err;
    EXPECT_NE(run.err.find("warning: calendar \"Office\" cannot be read"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("warning: resource \"Welder\" cannot be read"), std::string::npos) << run.err;
    EXPECT_FALSE(run.out.empty());
  }
  // The output differs from the one computed before the damage, so the unreadable records are left
  // out of the result rather than read anyway.
  EXPECT_NE(Tool({"plan", "compute", dir_, "Bridge"}).out, good);
  const ToolRun check = Tool({"check", dir_});
  EXPECT_EQ(check.status, 3);
  EXPECT_NE(check.out.find("record \"Office\" of ztcal.dat cannot be read"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("record \"Welder\" of ztrsc.dat cannot be read"), std::string::npos) << check.out;
  // Repair leaves records it cannot read as they are.
  EXPECT_EQ(Tool({"check", dir_, "--repair"}).status, 3);
}

TEST_F(DataDirTest, HostileJsonIsRefusedWithTheFieldAndNeverAborts) {
  const std::string big = dir_ + ".in/big.json";
  std::filesystem::create_directories(dir_ + ".in");
  {
    // One brace, then a resize to 17 MiB (the added bytes are zeros): a file just over the 16 MB
    // limit. /dev/zero below has no end, so it must also be refused by its size and not read
    // through.
    std::ofstream(big) << "{";
    std::filesystem::resize_file(big, 17u * 1024 * 1024);
  }
  // Each case expects one error line naming the field. 1e400, -1e999 and 2e308 are beyond the
  // range of a double ("cannot be read"), while 1e300 can be read but is out of range ("must be").
  // Eight é are 2 UTF-8 bytes each, 16 bytes against a limit of 15. Control characters in a key
  // are printed escaped as \x0a and \x1b. 100 nested arrays are too deep.
  struct Case {
    const char* kind;
    std::string file;
    const char* expect;  // in the one error line
  } const cases[] = {
      {"resource", Input("r1.json", R"({"rscName": "A", "costAmount": 1e400})"), "costAmount: cannot be read"},
      {"resource", Input("r2.json", R"({"rscName": "A", "costAmount": 1e300})"), "costAmount: must be"},
      {"resource", Input("r3.json", R"({"rscName": "A", "rscName": "B"})"), "rscName: is given twice"},
      {"resource", Input("r4.json", "{\"rscName\": \"A\\nB\\u001b[31m\"}"), "rscName: holds a control character"},
      {"resource", Input("r5.json", "{\"rscName\": \"\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\"}"),
       "rscName: is longer than 15 bytes (is 16)"},
      {"resource", Input("r6.json", "{\"bad\\nkey\\u001b\": 1}"), "bad\\x0akey\\x1b: is not a field here"},
      {"resource", Input("r7.json", std::string(100, '[') + std::string(100, ']')), "is nested too deeply"},
      {"calendar", Input("c1.json", R"({"calName": "C", "dayResolution": -1e999})"), "dayResolution: cannot be read"},
      {"calendar", Input("c2.json", R"({"calName": "C", "schedules": [{}, {"count": 1e400}]})"),
       "schedules[1].count: cannot be read"},
      {"plan", Input("p1.json", R"({"planName": "P", "events": [{"line": 2e308}]})"), "events[0].line: cannot be read"},
      {"plan", Input("p2.json", R"({"planName": "P", "planName": "Q"})"), "planName: is given twice"},
      {"plan", big, "is larger than 16 MB"},
      {"plan", "/dev/zero", "is larger than 16 MB"},
      {"calendar", dir_ + ".in/missing.json", "No such file or directory"},
  };
  // Snapshot of the index: no refused import may change it.
  const std::string index = Bytes("ztidx.dat");
  for (const Case& c : cases) {
    const ToolRun run = Tool({c.kind, "import", dir_, c.file});
    EXPECT_EQ(run.status, 2) << c.file << ": " << run.err;
    EXPECT_EQ(Lines(run.err), 1) << c.file << ": " << run.err;
    EXPECT_NE(run.err.find(c.expect), std::string::npos) << c.file << ": " << run.err;
    // No raw escape byte reaches stderr, so input text cannot send terminal control sequences.
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << c.file;
  }
  EXPECT_EQ(Bytes("ztidx.dat"), index);
}

TEST_F(DataDirTest, WhatWasNeverCommittedIsRolledBackByTheNextWriter) {
  // Killed imports leave plan files no index entry names and working
  // copies; the next writer removes them before its own work, so leftovers
  // never use up the day's plan file names, and a repair without --relink
  // never brings back a plan no one was told of.
  const std::string plan_file = PlanFile();
  // Bridge's output before the leftovers are planted, compared again after the next writer has
  // rolled them back.
  const std::string bridge = Tool({"plan", "compute", dir_, "Bridge"}).out;
  // Every plan file name of the day taken by leftovers.
  ::setenv("TAVLIN_NOW", "2026-03-02 10:00:00", 1);
  // TAVLIN_NOW is set in this process, and std::system's child inherits it. The loop takes names
  // 001 to 999 for that day. These are hard links, not copies: when they are removed, Bridge's own
  // file stays, which the compare of Bridge's output checks.
  for (int n = 1; n <= 999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "ZT260302.%03d", n);
    ASSERT_EQ(::link(Path(plan_file).c_str(), Path(name).c_str()), 0);
  }
  // A stray working copy, which the next writer must also remove.
  std::filesystem::copy_file(Path("ztrsc.dat"), Path("~ZT0A1B.TMP"));
  // This import needs a plan file name for the day, so it succeeds only if the leftovers are
  // removed before it picks one. The clock is reset right after, so later runs use the real time.
  const ToolRun imported =
      Tool({"plan", "import", dir_, Input("third.json", std::string(kBridge).replace(14, 6, "Third"))});
  ::unsetenv("TAVLIN_NOW");
  EXPECT_EQ(imported.status, 0) << imported.err;
  // The second check runs only to print its report when the status is wrong.
  EXPECT_EQ(Tool({"check", dir_}).status, 0) << Tool({"check", dir_}).out;
  EXPECT_EQ(Tool({"list", dir_, "plans"}).out, "Bridge\nThird\n");
  EXPECT_EQ(Tool({"plan", "compute", dir_, "Bridge"}).out, bridge);
  EXPECT_FALSE(platform::FileExists(Path("~ZT0A1B.TMP")));

  // check --repair rolls an orphan back unless asked to relink it.
  std::filesystem::copy_file(Path(plan_file), Path("ZT990101.001"));
  // Without --relink, the orphan is removed and reported, and the plan list stays as it was.
  const ToolRun repaired = Tool({"check", dir_, "--repair"});
  EXPECT_EQ(repaired.status, 0) << repaired.out;
  EXPECT_NE(repaired.out.find("removed ZT990101.001"), std::string::npos) << repaired.out;
  EXPECT_FALSE(platform::FileExists(Path("ZT990101.001")));
  EXPECT_EQ(Tool({"list", dir_, "plans"}).out, "Bridge\nThird\n");
  // --relink given alone is refused as a usage error, with exit 2.
  EXPECT_EQ(Tool({"check", dir_, "--relink"}).status, 2) << "--relink only with --repair";
}

TEST_F(DataDirTest, AnIndexThatCannotBeReadWholeCostsNoPlanFile) {
  // With an index entry stored empty the files it named are unknown: no
  // plan file counts as an orphan to roll back.
  const std::string plan_file = PlanFile();
  {
    const int idx = RecFileOpen(nullptr, Path("ztidx.dat"), kRecOpenWorkingCopy);
    // The fault hook fails every write of 170 bytes (one index entry) with -1 and lets the others
    // through. The entry is then stored empty.
    platform::SetFileFaultsForTest({.write = [](std::int64_t, std::int64_t length) -> std::optional<std::int64_t> {
                                      return length == 170 ? std::optional<std::int64_t>(-1) : std::nullopt;
                                    },
                                    .replace = {}});
    PlanIndexEntry entry{};
    SetText(entry.indexPlanName, "Bridge");
    SetText(entry.indexFileName, plan_file);
    // Its result is not checked: the write is meant to fail.
    RecWrite(idx, &entry, sizeof entry);
    // The hook is cleared before the close, so the close's own writes go through.
    platform::SetFileFaultsForTest({});
    ASSERT_EQ(RecFileClose(idx, 1), 1);
  }
  // A writer runs its rollback first. Because the index cannot be read whole, Bridge's file must
  // survive it.
  ASSERT_EQ(Tool({"resource", "import", dir_, Input("w2.json", R"({"rscName": "Welder 2"})")}).status, 0);
  EXPECT_TRUE(platform::FileExists(Path(plan_file)));
}

TEST_F(DataDirTest, PipesAndLinksUnderOurNamesAreRefusedWithoutWaiting) {
  // A pipe named like a catalog: every command refuses it at once (the
  // test would hang otherwise).
  ASSERT_TRUE(platform::RemoveFile(Path("ztrsc.dat")));
  // Opening a FIFO to read blocks until a writer opens it, so any command that opened this name
  // would hang the test.
  ASSERT_EQ(::mkfifo(Path("ztrsc.dat").c_str(), 0600), 0);
  const std::vector<std::vector<std::string>> commands = {
      {"list", dir_, "resources"},
      {"plan", "compute", dir_, "Bridge"},
      {"plan", "export", dir_, "Bridge"},
      {"plan", "import", dir_, Input("bridge.json", kBridge), "--replace"},
      {"resource", "import", dir_, Input("w2.json", R"({"rscName": "Welder 2"})")},
      {"check", dir_},
      {"check", dir_, "--repair"},
  };
  // Only a nonzero status is needed here. The FIFO still being there afterwards shows that even
  // the repair left it in place.
  for (const auto& args : commands) {
    const ToolRun run = Tool(args);
    EXPECT_NE(run.status, 0) << args[0] << " " << args[1];
  }
  EXPECT_EQ(std::filesystem::symlink_status(Path("ztrsc.dat")).type(), std::filesystem::file_type::fifo);

  // Links planted under working-copy names are reported and removed by a
  // repair, never followed (their target stays as it was).
  ASSERT_TRUE(platform::RemoveFile(Path("ztrsc.dat")));
  // init exits 0 on the directory after the FIFO is removed, so the links below are checked in a
  // working directory.
  ASSERT_EQ(Tool({"init", dir_}).status, 0);
  const std::string target = Input("target.txt", "precious");
  // Both links point outside the data directory at a file whose content is checked after the
  // repair.
  for (const char* name : {"~ZT0001.TMP", "~ZTBEEF.TMP"}) {
    ASSERT_EQ(::symlink(target.c_str(), Path(name).c_str()), 0);
  }
  const ToolRun found = Tool({"check", dir_});
  EXPECT_EQ(found.status, 3);
  EXPECT_NE(found.out.find("stray working copy ~ZTBEEF.TMP: not a regular file"), std::string::npos) << found.out;
  EXPECT_EQ(Tool({"check", dir_, "--repair"}).status, 0);
  EXPECT_EQ(Tool({"check", dir_}).status, 0);
  EXPECT_EQ(ReadTextFile(target).value_or(""), "precious");
}

TEST_F(DataDirTest, CheckNamesAnIndexEntryWhoseFileIsAnotherPlans) {
  // A second plan made from kBridge under the name "Second"; it gets its own plan file.
  ASSERT_EQ(Tool({"plan", "import", dir_, Input("b2.json", std::string(kBridge).replace(14, 6, "Second"))}).status, 0);
  // The entry of "Bridge" made to name the file of "Second".
  std::string second_file;
  {
    // The read slot is scoped to this block, so it is released before the index is opened as a
    // working copy.
    RecReadSlot idx(Path("ztidx.dat"));
    PlanIndexEntry e{};
    ASSERT_EQ(RecRead(idx.slot(), NameKey("Second").data(), &e, sizeof e, kRecEqual), 170);
    second_file = std::string(TextOf(e.indexFileName));
  }
  // Bridge's entry is rewritten to name Second's file, so two entries name the same file.
  const int idx = RecFileOpen(nullptr, Path("ztidx.dat"), kRecOpenWorkingCopy);
  PlanIndexEntry entry{};
  SetText(entry.indexPlanName, "Bridge");
  SetText(entry.indexFileName, second_file);
  ASSERT_EQ(RecWrite(idx, &entry, sizeof entry), 170);
  ASSERT_EQ(RecFileClose(idx, 1), 1);
  const ToolRun check = Tool({"check", dir_});
  EXPECT_EQ(check.status, 3);
  EXPECT_NE(check.out.find("index entry \"Bridge\" names " + second_file + ", the file of plan \"Second\""),
            std::string::npos)
      << check.out;
}

TEST_F(DataDirTest, EveryResourceRecordThatCannotBeReadIsWarnedAbout) {
  // Stored empty (a failed write), or its blocks past the end of the file:
  // compute and explain warn and exit 3, as check reports them.
  struct Case {
    const char* name;
    std::function<void()> damage;
  } cases[] = {
      {"stored empty",
       [&] {
         const int rsc = RecFileOpen(nullptr, Path("ztrsc.dat"), kRecOpenWorkingCopy);
         // As in the index test, the fault hook fails each write of a whole resource record (350
         // bytes), so "Welder" is stored empty.
         platform::SetFileFaultsForTest({.write = [](std::int64_t, std::int64_t length) -> std::optional<std::int64_t> {
                                           return length == 350 ? std::optional<std::int64_t>(-1) : std::nullopt;
                                         },
                                         .replace = {}});
         ResourceRecord welder{};
         SetText(welder.rscName, "Welder");
         RecWrite(rsc, &welder, sizeof welder);
         platform::SetFileFaultsForTest({});
         ASSERT_EQ(RecFileClose(rsc, 1), 1);
       }},
      {"cut off", [&] {
         // The file ends before the last record's blocks.
         std::filesystem::resize_file(Path("ztrsc.dat"), std::filesystem::file_size(Path("ztrsc.dat")) - 350);
       }},
  };
  // Each case starts from these saved bytes; the trunc open drops whatever the previous case did,
  // so damage never stacks.
  const std::string saved = Bytes("ztrsc.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(Path("ztrsc.dat"), std::ios::binary | std::ios::trunc) << saved;
    c.damage();
    EXPECT_EQ(Tool({"check", dir_}).status, 3);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"plan", "compute", dir_, "Bridge"},
          std::vector<std::string>{"plan", "explain", dir_, "Bridge", "Weld"}}) {
      const ToolRun run = Tool(args);
      EXPECT_EQ(run.status, 3) << args[1] << run.err;
      EXPECT_NE(run.err.find("warning: resource \"Welder\" cannot be read"), std::string::npos) << run.err;
    }
  }
}

TEST_F(DataDirTest, AReaderNeverGetsAnotherPlansFileWhileWritersReplace) {
  // A writer process replaces P and Q in turn (each replace gives the plan
  // a new file and frees the old name for the next import); the reader
  // exports P over and over. Every export is P's, whole, with exit 0.
  const std::string p = Input("p.json", std::string(kBridge).replace(14, 6, "P"));
  const std::string q = Input("q.json", R"({"planName": "Q", "description": "the other plan", "events": []})");
  ASSERT_EQ(Tool({"plan", "import", dir_, p}).status, 0);
  ASSERT_EQ(Tool({"plan", "import", dir_, q}).status, 0);
  // The writer child runs until it reads end-of-file on this pipe, which happens when the parent
  // closes the write end.
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  // The child closes its copy of the write end; otherwise it would never see end-of-file.
  // Non-blocking reads return -1 while the pipe is open and empty, so the loop goes on, and 0 once
  // the parent closes its end.
  if (writer == 0) {
    ::close(stop[1]);
    ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
    char byte;
    const std::string tool = TAVLIN_TOOL_PATH;
    for (int n = 0; ::read(stop[0], &byte, 1) != 0; ++n) {
      const std::string& file = n % 2 == 0 ? p : q;
      const std::string cmd = tool + " plan import " + Quote(dir_) + " " + Quote(file) + " --replace >/dev/null 2>&1";
      // _exit leaves the forked copy without running this process's exit handlers. Exit 1 tells
      // the parent that an import failed.
      if (std::system(cmd.c_str()) != 0) ::_exit(1);
    }
    ::_exit(0);
  }
  ::close(stop[0]);
  // wrong counts exports that are not P's, or not whole; failed counts exports with a nonzero
  // status. ADD_FAILURE reports each failed round and the loop goes on.
  int wrong = 0, failed = 0;
  constexpr int kRounds = 300;
  for (int round = 0; round < kRounds; ++round) {
    const ToolRun run = Tool({"plan", "export", dir_, "P"});
    if (run.status != 0) {
      ++failed;
      ADD_FAILURE() << "round " << round << ": " << run.err;
    } else if (run.out.find("\"planName\": \"P\"") == std::string::npos ||
               run.out.find("the other plan") != std::string::npos) {
      ++wrong;
    }
  }
  ::close(stop[1]);
  int status = 0;
  // The parent has closed the write end just before, so the child's loop ends and waitpid returns.
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer's import failed";
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(Tool({"check", dir_}).status, 0);
}

}  // namespace
}  // namespace tavlin::tool
