/*
 * Tests for the plan file operations, run on real plan files in the fixture's data directory.
 * `TestView` stands in for the plan window, and `ScriptedMessageBoxes` records each message shown.
 * `FaultGuard` installs file faults: a write hook that can fail a chosen write, and a hook that
 * answers false for a pair of file names to fail a commit or rename. Each test builds a plan with
 * `Plan` or `NamedPlan`, runs one operation, then reads records back through the record file
 * helpers. The fault loops fail write n for n = 1, 2, … until an operation makes fewer than n
 * writes, and check that every failure leaves files, index and flags as they were.
 */
#include "plan/plan_file_ops.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "os/files.h"
#include "os/message_box.h"
#include "plan/plan_test_support.h"

namespace tavlin {
namespace {

// The selection of the window the tests stand in for.
PlanSelection& Sel() {
  // Function-local static shared by every test in the binary, so tests set all its fields through
  // `Select` before use; the line commands clear it again.
  static PlanSelection selection;
  return selection;
}

using namespace plantest;

// Base time of every event; `EventOn` places each one 8 hours after it, one hour long.
const TimeValue kMonday = At(2026, 3, 2);

// A window stand-in: counts repaints and reload requests, keeps the name it
// was told, and answers the event dialog as scripted.
class TestView : public PlanView {
 public:
  // Counted so a test can check that a command repaints exactly once.
  void Invalidate() override { ++invalidated; }
  // Each request is kept with its `reset` flag; the line commands are expected to ask once with
  // false.
  void RequestReload(bool reset) override { reloads.push_back(reset); }
  void NameChanged(std::string_view text) override { name = std::string(text); }
  // Reads the selected name at call time: Duplicate has already put the copy's name there, so
  // `edited` shows the new name rather than the chosen one.
  bool EditEvent(PlanState&) override {
    edited = std::string(TextOf(Sel().name));
    return editAnswer;
  }

  int invalidated = 0;
  std::vector<bool> reloads;
  std::string name;
  std::string edited;
  // False by default, so the event dialog answers as if cancelled.
  bool editAnswer = false;
};

// Removes the file faults however a test ends.
struct FaultGuard {
  // The faults stay active for the guard's lifetime only, which each test limits with a block
  // around the operation.
  explicit FaultGuard(platform::FileFaults faults) {
    platform::SetFileFaultsForTest(std::move(faults));
  }
  // Installing an empty set removes the faults even when an assertion leaves the block early.
  ~FaultGuard() { platform::SetFileFaultsForTest({}); }
};

// The whole file as bytes, for before-and-after comparisons; a file that cannot be opened gives an
// empty vector.
std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Used to show that a failed Save As leaves no temporary or new plan file behind.
std::set<std::string> DirectoryEntries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

// Builds a 16-byte key: at most 15 characters, the rest zero, so the key always ends in a NUL. For
// example, "Base" gives four letters and twelve zero bytes.
std::string Key16(const std::string& name) {
  std::string key(16, '\0');
  std::memcpy(key.data(), name.data(), std::min<std::size_t>(name.size(), 15));
  return key;
}

class FileOpsTest : public PlanFixture {
 protected:
  void SetUp() override {
    PlanFixture::SetUp();
    // `EventOn` books "Worker" on every event, so the resource must exist before any event is
    // written.
    AddResource("Worker");
  }

  static EventRecordParts EventOn(const std::string& name, int line,
                                  std::vector<std::string> preds = {}) {
    EventRecordParts parts =
        WorkEvent(name, kMonday + 8 * kHour, kHour, {{"Worker", "Open"}}, std::move(preds));
    // Overrides the line `WorkEvent` chose; the line commands act on this field.
    parts.fixed.line = static_cast<std::uint16_t>(line);
    return parts;
  }

  // Writes each event, then loads the tables with reset; the line commands require loaded tables.
  std::unique_ptr<PlanState> Plan(const std::vector<EventRecordParts>& events) {
    auto plan = NewPlan();
    for (const EventRecordParts& e : events) Write(*plan, e);
    EXPECT_EQ(PlanLoad(plan.get(), true), 1);
    return plan;
  }

  // A named plan, saved, with the events given.
  std::unique_ptr<PlanState> NamedPlan(const std::string& name,
                                       const std::vector<EventRecordParts>& events) {
    auto plan = Plan(events);
    TestView view;
    EXPECT_EQ(PlanSaveAs(view, plan.get(), name), 1);
    // Reloaded because Save As does not touch the tables.
    EXPECT_EQ(PlanLoad(plan.get(), true), 1);
    return plan;
  }

  // The stored line of event `name`; 0 when it has no record.
  static int LineOf(const PlanState& plan, const std::string& name) {
    const std::string key = Key16(name);
    EventRecord r;
    // Zeroed so a short read leaves no stale bytes in `line`.
    std::memset(&r, 0, sizeof r);
    // Both a missing record and a failed read give 0, which the line-command cases read as
    // "deleted".
    if (RecRead(plan.slot, key.data(), &r, sizeof r, kRecEqual) <= 0) return 0;
    return r.line;
  }

  static bool Exists(const PlanState& plan, const std::string& name) {
    return RecFind(plan.slot, Key16(name).data(), kRecEqual, nullptr) > 0;
  }

  static std::vector<std::string> Predecessors(const PlanState& plan, const std::string& name) {
    const std::string key = Key16(name);
    std::vector<std::uint8_t> bytes(2048);
    // `n` is the number of bytes read; only those are parsed, and a failed read or parse gives an
    // empty list.
    const std::int32_t n = RecRead(plan.slot, key.data(), bytes.data(), 2048, kRecEqual);
    EventRecordParts parts;
    if (n <= 0 || !EventRecordParse(bytes.data(), static_cast<std::size_t>(n), &parts)) return {};
    return parts.predecessors;
  }

  static std::string HeaderNameInFile(int slot) {
    PlanHeader h;
    std::memset(&h, 0, sizeof h);
    // "(none)" keeps a missing header apart from a header whose name is empty.
    if (RecRead(slot, kPlanHeaderKey, &h, sizeof h, kRecEqual) <= 0) return "(none)";
    return std::string(TextOf(h.planName));
  }

  static std::string IndexFileOf(const std::string& name) {
    PlanIndexEntry entry;
    std::memset(&entry, 0, sizeof entry);
    // Only a read that returns 170 counts as an entry; anything else reads as no entry.
    if (RecRead(PlanIndexSlot, Key16(name).data(), &entry, sizeof entry, kRecEqual) != 170)
      return "";
    return std::string(TextOf(entry.indexFileName));
  }

  // Closes the plan and removes its file and the index entries of `names`,
  // so that long loops do not fill the day's plan file names.
  void Discard(std::unique_ptr<PlanState> plan, std::initializer_list<std::string> names) {
    // Taken before the state is destroyed on the next line.
    const std::string file = plan->fileName;
    plan.reset();
    platform::RemoveFile(dir_ + "/" + file);
    for (const std::string& name : names) {
      const std::string indexed = IndexFileOf(name);
      // An entry's own file is removed too, which after Save As of a named plan differs from the
      // plan's file.
      if (!indexed.empty()) platform::RemoveFile(dir_ + "/" + indexed);
      RecDelete(PlanIndexSlot, Key16(name).data());
    }
  }

  static void Select(PlanState&, int line, const std::string& name = "") {
    Sel().line = static_cast<std::uint16_t>(line);
    SetText(Sel().name, name);
    // A non-empty previous name, so the tests can see each command clear it as well.
    SetText(Sel().previousName, "Prev");
  }
};

// --- Deleting and renaming events -------------------------------------------

TEST_F(FileOpsTest, DeletingAPredecessorIsRefusedAndChangesNothing) {
  // Base is a predecessor of both Zulu and Mike; Mike comes first in key order, so Mike is the one
  // named. Self lists itself.
  auto plan = Plan({EventOn("Base", 1), EventOn("Zulu", 2, {"Base"}), EventOn("Mike", 3, {"Base"}),
                    EventOn("Self", 4, {"Self"}), EventOn("Free", 5)});
  platform::ScriptedMessageBoxes boxes;
  TestView view;
  char base[16];
  SetText(base, "Base");
  EXPECT_EQ(PlanDeleteEvent(view, plan.get(), base), kPlanOpRefused);
  ASSERT_EQ(boxes.shown().size(), 1u);
  // The first referring event in key order is named.
  EXPECT_EQ(boxes.shown()[0].text,
            "\"Base\" cannot be deleted.  It is a predecessor for \"Mike\".");
  EXPECT_EQ(boxes.shown()[0].caption, "Delete");
  EXPECT_EQ(boxes.shown()[0].style & platform::kMbIconMask, platform::kMbIconExclamation);
  EXPECT_TRUE(Exists(*plan, "Base"));
  // A refusal writes nothing, so the flag stays clear.
  EXPECT_FALSE(plan->modified);

  // An event naming itself does not keep itself; a free one goes; a
  // missing one is reported as such.
  for (const char* name : {"Self", "Free"}) {
    char key[16];
    SetText(key, name);
    EXPECT_EQ(PlanDeleteEvent(view, plan.get(), key), 1) << name;
    EXPECT_FALSE(Exists(*plan, name));
  }
  EXPECT_TRUE(plan->modified);
  char gone[16];
  SetText(gone, "Gone");
  // A missing event gives 0 with no message, so the count of messages is still one.
  EXPECT_EQ(PlanDeleteEvent(view, plan.get(), gone), 0);
  EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(FileOpsTest, RenamingReferencesRewritesEveryPredecessorList) {
  // Old is referred to alone by B and second in C's list; D refers to nothing.
  auto plan = Plan({EventOn("Old", 1), EventOn("B", 2, {"Old"}), EventOn("C", 3, {"X", "Old"}),
                    EventOn("D", 4)});
  char from[16], to[16];
  SetText(from, "Old");

  // Refused: a header key, a name that has a record, an empty name.
  for (const char* name : {"~@#$PLN-HDR$#@~", "~@#$PLN-HD2$#@~", "D", ""}) {
    SetText(to, name);
    EXPECT_EQ(PlanRenameReferences(plan.get(), from, to), 0) << name;
  }
  EXPECT_FALSE(plan->modified);

  SetText(to, "New");
  EXPECT_EQ(PlanRenameReferences(plan.get(), from, to), 1);
  EXPECT_EQ(Predecessors(*plan, "B"), std::vector<std::string>({"New"}));
  // The rewrite keeps the position within the list: X stays first.
  EXPECT_EQ(Predecessors(*plan, "C"), std::vector<std::string>({"X", "New"}));
  EXPECT_TRUE(Predecessors(*plan, "D").empty());
  EXPECT_TRUE(plan->modified);
}

// --- Line commands ------------------------------------------------------------

TEST_F(FileOpsTest, LineCommandsMoveAndDeleteWholeLines) {
  struct Case {
    const char* what;
    int (*command)(PlanView&, PlanState*, PlanSelection*);
    int selectedLine;
    int result;
    // Lines of A (line 2), B and C (line 3), D (line 5) afterwards; 0 = deleted.
    int a, b, c, d;
  } const cases[] = {
      {"insert at 3", PlanInsertLine, 3, 1, 2, 4, 4, 6},
      {"insert at 1", PlanInsertLine, 1, 1, 3, 4, 4, 6},
      {"insert at 255", PlanInsertLine, 255, 0, 2, 3, 3, 5},
      {"insert with no line", PlanInsertLine, 0, 0, 2, 3, 3, 5},
      {"clear 3", PlanClearLine, 3, 2, 2, 0, 0, 5},
      {"clear empty 4", PlanClearLine, 4, 0, 2, 3, 3, 5},
      {"delete 3", PlanDeleteLine, 3, 1, 2, 0, 0, 4},
      {"delete empty 1", PlanDeleteLine, 1, 1, 1, 2, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto plan = Plan({EventOn("A", 2), EventOn("B", 3), EventOn("C", 3), EventOn("D", 5)});
    Select(*plan, c.selectedLine, "A");
    TestView view;
    // The command is called through the table's function pointer, so all three commands share one
    // check.
    EXPECT_EQ(c.command(view, plan.get(), &Sel()), c.result);
    EXPECT_EQ(LineOf(*plan, "A"), c.a);
    EXPECT_EQ(LineOf(*plan, "B"), c.b);
    EXPECT_EQ(LineOf(*plan, "C"), c.c);
    EXPECT_EQ(LineOf(*plan, "D"), c.d);
    // Every command ends with the selection cleared and a reload asked for.
    EXPECT_EQ(Sel().line, 0);
    EXPECT_EQ(TextOf(Sel().name), "");
    EXPECT_EQ(TextOf(Sel().previousName), "");
    EXPECT_EQ(view.invalidated, 1);
    EXPECT_EQ(view.reloads, std::vector<bool>({false}));
    // Loading again without reset must succeed, showing the records left behind still form valid
    // tables.
    ASSERT_EQ(PlanLoad(plan.get(), false), 1);
  }
}

TEST_F(FileOpsTest, ChangesOfManyRecordsAreAllOrNothing) {
  // Each operation is run with its n-th write failing, for every n until
  // it gets through: a failure leaves every record and the modified flag
  // as they were.
  struct Case {
    const char* what;
    std::function<int(PlanState*)> run;
  } const cases[] = {
      {"rename references",
       [](PlanState* plan) {
         char from[16], to[16];
         SetText(from, "A");
         SetText(to, "Renamed");
         return PlanRenameReferences(plan, from, to);
       }},
      {"insert line", [](PlanState* plan) {
         Select(*plan, 2, "");
         TestView view;
         return PlanInsertLine(view, plan, &Sel());
       }},
      {"delete line", [](PlanState* plan) {
         Select(*plan, 4, "");
         TestView view;
         return PlanDeleteLine(view, plan, &Sel());
       }},
      {"clear line", [](PlanState* plan) {
         Select(*plan, 4, "");
         TestView view;
         return PlanClearLine(view, plan, &Sel());
       }},
  };
  for (const Case& c : cases) {
    bool got_through = false;
    for (int n = 1; !got_through && n < 200; ++n) {
      SCOPED_TRACE(std::string(c.what) + ", write " + std::to_string(n));
      auto plan = Plan({EventOn("A", 2), EventOn("B", 3, {"A"}), EventOn("C", 4, {"A"}),
                        EventOn("D", 4), EventOn("E", 4), EventOn("F", 6, {"A", "B"})});
      const auto before = AllRecords(plan->slot);
      int writes = 0;
      int result = 0;
      {
        // Counts every write and fails only the n-th.
        FaultGuard faults({[&](std::int64_t, std::int64_t) -> std::optional<std::int64_t> {
                             if (++writes == n) return -1;
                             return std::nullopt;
                           },
                           nullptr});
        result = c.run(plan.get());
      }
      // Fewer writes than n means the fault was never reached, so the operation ran to its end and
      // the loop stops.
      got_through = writes < n;
      // Only a file error must leave everything unchanged; any other result must not be a refusal.
      if (result == kPlanOpFileError) {
        EXPECT_EQ(AllRecords(plan->slot), before);
        EXPECT_FALSE(plan->modified);
      } else {
        EXPECT_GE(result, 0);
      }
    }
    EXPECT_TRUE(got_through) << c.what;
  }
}

TEST_F(FileOpsTest, InsertIsRefusedWhenTheLastLineIsUsed) {
  auto plan = Plan({EventOn("A", 2), EventOn("Last", 255)});
  platform::ScriptedMessageBoxes boxes;
  TestView view;
  Select(*plan, 1);
  EXPECT_EQ(PlanInsertLine(view, plan.get(), &Sel()), kPlanOpRefused);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Cannot Insert if last line is used.");
  EXPECT_EQ(boxes.shown()[0].caption, "Error");
  EXPECT_EQ(LineOf(*plan, "A"), 2);
  EXPECT_EQ(LineOf(*plan, "Last"), 255);
  EXPECT_FALSE(plan->modified);
  // Even a refusal ends with one reload request.
  EXPECT_EQ(view.reloads.size(), 1u);
}

TEST_F(FileOpsTest, DeleteLineStopsAtAPredecessorAndMovesNothing) {
  // Line 3 holds P1, Q (a predecessor of R) and P2, in that order.
  auto plan = Plan({EventOn("P1", 3), EventOn("Q", 3), EventOn("P2", 3), EventOn("R", 4, {"Q"}),
                    EventOn("S", 6)});
  platform::ScriptedMessageBoxes boxes;
  TestView view;
  Select(*plan, 3);
  EXPECT_EQ(PlanDeleteLine(view, plan.get(), &Sel()), kPlanOpRefused);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "\"Q\" cannot be deleted.  It is a predecessor for \"R\".");
  EXPECT_FALSE(Exists(*plan, "P1"));
  EXPECT_TRUE(Exists(*plan, "Q"));
  EXPECT_TRUE(Exists(*plan, "P2"));
  EXPECT_EQ(LineOf(*plan, "R"), 4);
  EXPECT_EQ(LineOf(*plan, "S"), 6);
}

TEST_F(FileOpsTest, DeleteWithoutALineDeletesTheSelectedEvent) {
  auto plan = Plan({EventOn("A", 2), EventOn("B", 2)});
  TestView view;
  // No line selected, but event B selected: Delete Line deletes only B, and A on the same line
  // does not move.
  Select(*plan, 0, "B");
  EXPECT_EQ(PlanDeleteLine(view, plan.get(), &Sel()), 1);
  EXPECT_TRUE(Exists(*plan, "A"));
  EXPECT_FALSE(Exists(*plan, "B"));
  EXPECT_EQ(LineOf(*plan, "A"), 2);
}

// --- Duplicate ------------------------------------------------------------------

TEST_F(FileOpsTest, DuplicateKeepsTheCopyOnlyAfterOk) {
  // "0001" is already taken, so the new name cannot fall on it.
  auto plan = Plan({EventOn("0001", 4), EventOn("Orig", 7)});
  // Cancel runs first and deletes its copy again, so the OK run also sees two events and gets the
  // same name.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    TestView view;
    view.editAnswer = ok;
    Select(*plan, 7, "Orig");
    // Cleared by hand so a cancelled Duplicate can be seen to leave it clear.
    plan->modified = false;
    EXPECT_EQ(PlanDuplicate(view, plan.get(), &Sel()), ok ? 1 : 0);
    // Two events: the first free four-digit name after the count is 0003.
    EXPECT_EQ(view.edited, "0003");
    EXPECT_EQ(Exists(*plan, "0003"), ok);
    EXPECT_EQ(plan->modified, ok);
    if (ok) {
      // The copy keeps the line of the event it was made from.
      EXPECT_EQ(LineOf(*plan, "0003"), 7);
      EXPECT_EQ(TextOf(Sel().name), "");
      EXPECT_EQ(TextOf(Sel().previousName), "");
      EXPECT_EQ(Sel().line, 0);
    } else {
      EXPECT_EQ(TextOf(Sel().name), "Orig");
    }
  }
}

// --- Save -----------------------------------------------------------------------

TEST_F(FileOpsTest, SaveCommitsTheWorkingCopy) {
  auto untitled = Plan({});
  // An untitled plan is not saved; 0 tells the caller to run Save As.
  EXPECT_EQ(PlanSave(untitled.get()), 0);

  auto plan = NamedPlan("Alpha", {});
  const std::string path = dir_ + "/" + plan->fileName;
  Write(*plan, EventOn("E", 1));
  // Set by hand so the test can see Save clear it.
  plan->modified = true;
  const std::vector<char> before = FileBytes(path);
  {
    // A commit that fails leaves the plan file, the working copy and the
    // modified flag as they were.
    FaultGuard faults({nullptr, [](const std::string&, const std::string&) { return false; }});
    EXPECT_EQ(PlanSave(plan.get()), kPlanOpNotCommitted);
  }
  EXPECT_TRUE(plan->modified);
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_TRUE(Exists(*plan, "E"));

  EXPECT_EQ(PlanSave(plan.get()), 1);
  EXPECT_FALSE(plan->modified);
  EXPECT_TRUE(Exists(*plan, "E"));
  // A separate read-only open shows that E reached the plan file itself, not only the working
  // copy.
  PlanState reader;
  ASSERT_EQ(PlanOpen(&reader, dir_, "Alpha", kRecOpenReadOnly), 1);
  EXPECT_TRUE(Exists(reader, "E"));
}

// --- Save As --------------------------------------------------------------------

TEST_F(FileOpsTest, SaveAsOfAnUntitledPlanNamesItsOwnFile) {
  auto plan = Plan({EventOn("E", 1)});
  const std::string file = plan->fileName;
  TestView view;
  EXPECT_EQ(PlanSaveAs(view, plan.get(), "Alpha"), 1);
  // Untitled Save As keeps the plan's own file and only indexes it under the new name.
  EXPECT_EQ(plan->fileName, file);
  EXPECT_EQ(IndexFileOf("Alpha"), file);
  EXPECT_EQ(TextOf(plan->planName), "Alpha");
  EXPECT_EQ(TextOf(plan->header.planName), "Alpha");
  EXPECT_EQ(view.name, "Alpha");
  EXPECT_FALSE(plan->modified);
  // Committed: the file itself holds the name and the event.
  PlanState reader;
  ASSERT_EQ(PlanOpen(&reader, dir_, "Alpha", kRecOpenReadOnly), 1);
  EXPECT_EQ(HeaderNameInFile(reader.slot), "Alpha");
  EXPECT_TRUE(Exists(reader, "E"));
  // The state works on a fresh working copy.
  Write(*plan, EventOn("F", 2));
  EXPECT_TRUE(Exists(*plan, "F"));
}

TEST_F(FileOpsTest, SaveAsOfANamedPlanLeavesTheOldPlanFileAsSaved) {
  auto plan = NamedPlan("Alpha", {EventOn("E", 1)});
  const std::string old_file = plan->fileName;
  const std::vector<char> old_bytes = FileBytes(dir_ + "/" + old_file);
  // Written after the last save, so it exists only in the working copy.
  Write(*plan, EventOn("Unsaved", 2));
  plan->modified = true;

  TestView view;
  EXPECT_EQ(PlanSaveAs(view, plan.get(), "Beta"), 1);
  EXPECT_NE(plan->fileName, old_file);
  EXPECT_EQ(IndexFileOf("Beta"), plan->fileName);
  EXPECT_EQ(IndexFileOf("Alpha"), old_file);
  // Byte-identical: Save As never writes to the old plan file, so Unsaved never reaches it.
  EXPECT_EQ(FileBytes(dir_ + "/" + old_file), old_bytes);
  EXPECT_EQ(view.name, "Beta");
  EXPECT_FALSE(plan->modified);

  // The new file holds everything the window showed, under the new name.
  PlanState beta;
  ASSERT_EQ(PlanOpen(&beta, dir_, "Beta", kRecOpenReadOnly), 1);
  EXPECT_EQ(HeaderNameInFile(beta.slot), "Beta");
  EXPECT_TRUE(Exists(beta, "E"));
  EXPECT_TRUE(Exists(beta, "Unsaved"));
  PlanState alpha;
  ASSERT_EQ(PlanOpen(&alpha, dir_, "Alpha", kRecOpenReadOnly), 1);
  EXPECT_FALSE(Exists(alpha, "Unsaved"));
}

TEST_F(FileOpsTest, SaveAsRefusesNamesTheIndexCannotTake) {
  auto plan = NamedPlan("Alpha", {});
  platform::ScriptedMessageBoxes boxes;
  TestView view;
  struct Case {
    const char* name;
    const char* text;
  } const cases[] = {
      {"", "A name must be entered."},
      {"untitled", "The name \"UNTITLED\" is reserved.  Please use another."},
      {"Alpha", "The name \"Alpha\" is already used.  Please use another."},
  };
  for (const Case& c : cases) {
    boxes.Clear();
    EXPECT_EQ(PlanSaveAs(view, plan.get(), c.name), 0) << c.name;
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, c.text);
  }
  EXPECT_EQ(TextOf(plan->planName), "Alpha");
}

// Fails the n-th file write from the start of a Save As, for every n until
// one Save As makes no more writes than that. Each failing Save As must
// leave the plan exactly as it was and nothing new in the data directory.
TEST_F(FileOpsTest, SaveAsOfANamedPlanThatFailsChangesNothing) {
  std::set<std::string> messages;
  bool reached_end = false;
  for (int n = 1; !reached_end && n < 2000; ++n) {
    SCOPED_TRACE("write " + std::to_string(n));
    // Fresh names for each n, since a successful run leaves index entries that would make the next
    // run's name already used.
    const std::string old_name = "A" + std::to_string(n);
    const std::string new_name = "B" + std::to_string(n);
    auto plan = NamedPlan(old_name, {EventOn("E", 1)});
    Write(*plan, EventOn("Unsaved", 2));
    plan->modified = true;
    const std::string old_path = dir_ + "/" + plan->fileName;
    const std::vector<char> old_bytes = FileBytes(old_path);
    const std::set<std::string> entries = DirectoryEntries(dir_);
    // What `RecFileInfo` reports for the index with these arguments must be the same after a
    // failed Save As.
    const std::int32_t indexed = RecFileInfo(PlanIndexSlot, 503, 0);

    int writes = 0;
    int result = 0;
    platform::ScriptedMessageBoxes boxes;
    {
      FaultGuard faults({[&](std::int64_t, std::int64_t) -> std::optional<std::int64_t> {
                           if (++writes == n) return -1;
                           return std::nullopt;
                         },
                         nullptr});
      TestView view;
      result = PlanSaveAs(view, plan.get(), new_name);
    }
    reached_end = writes < n;
    // A run that succeeds is cleaned up and not checked further.
    if (result == 1) {
      EXPECT_EQ(TextOf(plan->planName), new_name);
      EXPECT_FALSE(IndexFileOf(new_name).empty());
      Discard(std::move(plan), {old_name, new_name});
      continue;
    }
    // Any other outcome must be a plain refusal with exactly one error message.
    ASSERT_EQ(result, 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Error");
    messages.insert(boxes.shown()[0].text);
    EXPECT_EQ(TextOf(plan->planName), old_name);
    EXPECT_EQ(TextOf(plan->header.planName), old_name);
    EXPECT_TRUE(plan->modified);
    // No entry, not even an empty one, at which a walk of the index would stop.
    EXPECT_EQ(IndexFileOf(new_name), "");
    EXPECT_EQ(RecFileInfo(PlanIndexSlot, 503, 0), indexed);
    EXPECT_EQ(DirectoryEntries(dir_), entries);
    EXPECT_EQ(FileBytes(old_path), old_bytes);
    // The old working copy is intact and still the plan's.
    EXPECT_EQ(HeaderNameInFile(plan->slot), old_name);
    EXPECT_TRUE(Exists(*plan, "Unsaved"));
    // The old working copy must still save normally, with the unsaved event, under the old name.
    EXPECT_EQ(PlanSave(plan.get()), 1);
    PlanState reader;
    ASSERT_EQ(PlanOpen(&reader, dir_, old_name, kRecOpenReadOnly), 1);
    EXPECT_EQ(HeaderNameInFile(reader.slot), old_name);
    EXPECT_TRUE(Exists(reader, "Unsaved"));
    Discard(std::move(plan), {old_name});
  }
  EXPECT_TRUE(reached_end);
  // Both the copy and the index entry failed on the way.
  EXPECT_EQ(messages, std::set<std::string>({"Unable to write to the new file.",
                                             "Error (0) while trying to save plan data."}));
}

TEST_F(FileOpsTest, SaveAsReportsTheFailingStep) {
  auto plan = NamedPlan("Alpha", {EventOn("E", 1)});
  const std::vector<char> old_bytes = FileBytes(dir_ + "/" + plan->fileName);
  platform::ScriptedMessageBoxes boxes;
  TestView view;

  // The rename into the new plan file's name fails.
  const std::set<std::string> entries = DirectoryEntries(dir_);
  {
    // Fails only a rename whose target is one of the day's plan file names, so only step 3 fails.
    FaultGuard faults({nullptr, [](const std::string&, const std::string& to) {
                         return to.find("/ZT260302.") == std::string::npos;
                       }});
    EXPECT_EQ(PlanSaveAs(view, plan.get(), "Beta"), 0);
  }
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Unable to write to the new file.");
  // The hand icon marks these failures as errors, where the refusals of Delete use the exclamation
  // icon.
  EXPECT_EQ(boxes.shown()[0].style & platform::kMbIconMask, platform::kMbIconHand);
  // The temporary copy made before the failed rename is removed again.
  EXPECT_EQ(DirectoryEntries(dir_), entries);

  // No plan file name of the day is free.
  for (int i = 2; i <= 999; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "ZT260302.%.3d", i);
    // Each one is created as a file of one byte.
    std::ofstream(dir_ + "/" + name).put('x');
  }
  boxes.Clear();
  EXPECT_EQ(PlanSaveAs(view, plan.get(), "Beta"), 0);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Unable to create a new file.");
  EXPECT_EQ(TextOf(plan->planName), "Alpha");
  EXPECT_EQ(IndexFileOf("Beta"), "");
  EXPECT_EQ(FileBytes(dir_ + "/" + plan->fileName), old_bytes);
}

// The same for an untitled plan, whose own file becomes the named plan's.
TEST_F(FileOpsTest, SaveAsOfAnUntitledPlanThatFailsChangesNothing) {
  std::set<std::string> messages;
  bool not_reopened = false;
  bool reached_end = false;
  for (int n = 1; !reached_end && n < 2000; ++n) {
    SCOPED_TRACE("write " + std::to_string(n));
    const std::string new_name = "B" + std::to_string(n);
    auto plan = Plan({EventOn("E", 1)});
    plan->modified = true;
    const std::int32_t indexed = RecFileInfo(PlanIndexSlot, 503, 0);
    int writes = 0;
    int result = 0;
    platform::ScriptedMessageBoxes boxes;
    {
      // The write fails as a full disk makes it fail, with the system's cause.
      FaultGuard faults({[&](std::int64_t, std::int64_t) -> std::optional<std::int64_t> {
                           if (++writes != n) return std::nullopt;
                           errno = ENOSPC;
                           return -1;
                         },
                         nullptr});
      TestView view;
      result = PlanSaveAs(view, plan.get(), new_name);
    }
    reached_end = writes < n;
    // The header and index are written, but no working copy is open again: slot 0, and the index
    // points at the plan's own file.
    if (result == kPlanOpNotReopened) {
      // Saved, but the working copy could not be made again.
      EXPECT_EQ(plan->slot, 0);
      EXPECT_EQ(IndexFileOf(new_name), plan->fileName);
      not_reopened = true;
    }
    if (result == 1 || result == kPlanOpNotReopened) {
      Discard(std::move(plan), {new_name});
      continue;
    }
    ASSERT_EQ(result, 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    messages.insert(boxes.shown()[0].text);
    // The name in the state, in its header and in the working copy's header all stay "UNTITLED".
    EXPECT_EQ(TextOf(plan->planName), "UNTITLED");
    EXPECT_EQ(TextOf(plan->header.planName), "UNTITLED");
    EXPECT_EQ(HeaderNameInFile(plan->slot), "UNTITLED");
    EXPECT_EQ(IndexFileOf(new_name), "");
    EXPECT_EQ(RecFileInfo(PlanIndexSlot, 503, 0), indexed);
    EXPECT_TRUE(plan->modified);
    Discard(std::move(plan), {});
  }
  EXPECT_TRUE(reached_end);
  // At least one n must have reached the state where the plan was saved but not opened again.
  EXPECT_TRUE(not_reopened);
  EXPECT_EQ(messages,
            std::set<std::string>({"Unable to write to the new file.",
                                   "Error (0) while trying to save plan data: No space left on device."}));

  // The commit itself fails.
  auto plan = Plan({EventOn("E", 1)});
  platform::ScriptedMessageBoxes boxes;
  TestView view;
  {
    // Every call to the second hook answers false, so the commit of the untitled plan fails.
    FaultGuard faults({nullptr, [](const std::string&, const std::string&) { return false; }});
    EXPECT_EQ(PlanSaveAs(view, plan.get(), "Gamma"), 0);
  }
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Unable to write to the new file.");
  EXPECT_EQ(TextOf(plan->planName), "UNTITLED");
  EXPECT_EQ(HeaderNameInFile(plan->slot), "UNTITLED");
  EXPECT_EQ(IndexFileOf("Gamma"), "");
  // `NameChanged` is never called, so the window keeps its old caption.
  EXPECT_EQ(view.name, "");
}

}  // namespace
}  // namespace tavlin
