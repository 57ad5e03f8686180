/*
 * Checks how a plan is created, opened by name and loaded into its tables. Each test writes event
 * records through `PlanFixture`, runs `PlanLoad` and reads the result back through entry numbers,
 * lists and computed times. The cases cover: placeholders for predecessors not read yet, the order
 * in which successors get timed, events that can never be timed, damaged records, calendars with
 * their schedules, line lists, the window's selection and `PlanPutEvent`. `PlanLoad` must run
 * before `Find`, `EntryOf` or `Line` can see an event.
 */
#include "plan/plan_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "containers/list_table.h"
#include "os/files.h"
#include "plan/plan_test_support.h"

namespace tavlin {
namespace {

using namespace plantest;

// The fixture's today: a new plan's `planStart` equals it, and every event time in the tests is an
// offset from it.
const TimeValue kMonday = At(2026, 3, 2);

class LoadTest : public PlanFixture {
 protected:
  void SetUp() override {
    PlanFixture::SetUp();
    // The working day is 8:00 to 16:00, as the traces show. A one-hour event from 8:00 ends at
    // 9:00, and ten hours from Monday 8:00 end Tuesday 10:00.
    AddCalendar(Calendar("Daily", {{480, 960}}));
    AddResource("Worker", 10, 60, 0, 0);
  }

  // Writes the records in the given order before the load, so the order of `events` is the order
  // in which the load reads them.
  std::unique_ptr<PlanState> Load(const std::vector<EventRecordParts>& events) {
    auto plan = NewPlan();
    for (const EventRecordParts& e : events) Write(*plan, e);
    EXPECT_EQ(PlanLoad(plan.get(), true), 1);
    return plan;
  }

  // A one-hour work event on "Worker" with the "Daily" calendar, by default starting Monday 8:00.
  static EventRecordParts Simple(const std::string& name, std::vector<std::string> preds = {},
                                 TimeValue start = kMonday + 8 * kHour) {
    return WorkEvent(name, start, kHour, {{"Worker", "Daily"}}, std::move(preds));
  }

  // Saves `plan` under `name`: the header takes the name, the working copy
  // is committed and the plan index gets its entry.
  void SaveAs(std::unique_ptr<PlanState> plan, const std::string& name) {
    // The header must carry the name before it is written, since `PlanOpen` later reports it from
    // there.
    SetText(plan->header.planName, name);
    ASSERT_GT(PlanWriteHeader(plan.get()), 0);
    ASSERT_EQ(RecFileClose(plan->slot, 1), 1);
    // The slot is closed at this point, so it is zeroed; the state is then dropped when `plan`
    // goes out of scope.
    plan->slot = 0;
    AddIndexEntry(name, plan->fileName);
  }

  static void AddIndexEntry(const std::string& name, const std::string& file) {
    PlanIndexEntry entry;
    // Zeroing first leaves every byte the names do not fill at zero.
    std::memset(&entry, 0, sizeof entry);
    SetText(entry.indexPlanName, name);
    // Copies at most 13 bytes of the file name, so a longer one is cut; an empty name leaves the
    // field all zero.
    std::memcpy(entry.indexFileName, file.data(), std::min<std::size_t>(file.size(), 13));
    ASSERT_EQ(RecWrite(PlanIndexSlot, &entry, sizeof entry), 170);
  }

  // The entry numbers on list `line`.
  static std::vector<int> Line(const PlanState& plan, int line) {
    std::vector<int> entries;
    // The lock is held across the whole first/next walk of list `line`.
    ListTableLock lock(plan.linesTable);
    for (TableResult at = ListTable(kListFirst, plan.linesTable, line); at > 0;
         at = ListTable(kListNext, plan.linesTable, line)) {
      std::uint16_t n;
      // The first two bytes of each list element are the entry number; `memcpy` reads them
      // whatever their alignment.
      std::memcpy(&n, TablePointer<const std::uint8_t>(at), sizeof n);
      entries.push_back(n);
    }
    return entries;
  }

  static int Find(const PlanState& plan, const std::string& name) {
    char key[16];
    SetText(key, name);
    // 0 means no entry has that name, which the skipped-record test relies on.
    return PlanFindEntry(plan, key);
  }
};

TEST_F(LoadTest, AnUntitledPlanGetsANewFileAndHeader) {
  auto first = NewPlan();
  EXPECT_EQ(first->fileName, "ZT260302.001");
  EXPECT_TRUE(first->newPlan);
  EXPECT_TRUE(platform::FileExists(dir_ + "/ZT260302.001"));
  // The new file already holds its header record, and the header is not counted as an event.
  EXPECT_EQ(RecFind(first->slot, kPlanHeaderKey, kRecEqual, nullptr), 184);
  EXPECT_EQ(PlanCountEvents(first->slot), 0);
  auto second = NewPlan();
  // The second new plan gets the next number in the same name.
  EXPECT_EQ(second->fileName, "ZT260302.002");

  // An empty new plan starts today; its default calendar and resource are
  // entered.
  ASSERT_EQ(PlanLoad(first.get(), true), 1);
  EXPECT_EQ(first->planStart, kMonday);
  EXPECT_GT(first->defaultResourceEntry, 0);
  EXPECT_GT(first->defaultCalendarEntry, 0);
  EXPECT_EQ(PlanCalendarName(*first, first->defaultCalendarEntry), "Open");

  // A new plan whose events start later still starts today; a saved plan
  // starts with its first event.
  Write(*first, Simple("Later", {}, kMonday + 7 * 86400));
  ASSERT_EQ(PlanLoad(first.get(), true), 1);
  EXPECT_EQ(first->planStart, kMonday);
  SaveAs(std::move(first), "Saved");
  PlanState saved;
  ASSERT_EQ(PlanOpen(&saved, dir_, "Saved"), 1);
  ASSERT_EQ(PlanLoad(&saved, true), 1);
  // Reopened by name the plan is no longer new, so its start is the first event's start, one week
  // after Monday.
  EXPECT_EQ(saved.planStart, kMonday + 7 * 86400);
  EXPECT_FALSE(saved.newPlan);
}

TEST_F(LoadTest, ANamedPlanOpensTheFileItsIndexEntryNames) {
  auto plan = NewPlan();
  Write(*plan, Simple("A"));
  const std::string file = plan->fileName;
  SaveAs(std::move(plan), "Bridge");

  PlanState state;
  ASSERT_EQ(PlanOpen(&state, dir_, "Bridge"), 1);
  EXPECT_EQ(TextOf(state.header.planName), "Bridge");
  EXPECT_EQ(state.fileName, file);
  ASSERT_EQ(PlanLoad(&state, true), 1);
  EXPECT_GT(Find(state, "A"), 0);

  PlanState reader;
  ASSERT_EQ(PlanOpen(&reader, dir_, "Bridge", kRecOpenReadOnly), 1);
  ASSERT_EQ(PlanLoad(&reader, true), 1);
  EXPECT_GT(Find(reader, "A"), 0);

  // Index entries that name no plan file name (a catalog, the log, a path),
  // a missing file, a file without a header.
  AddIndexEntry("Up", "../ztcal.dat");
  AddIndexEntry("Dot", "..");
  AddIndexEntry("Empty", "");
  AddIndexEntry("Gone", "ZT990101.001");
  AddIndexEntry("Calendars", "ztcal.dat");
  AddIndexEntry("Log", "tavlin.LOG");
  AddIndexEntry("Lower", "zt990101.001");
  AddIndexEntry("Short", "ZT99010.001");
  AddIndexEntry("Headless", "ZT990101.002");
  // A record file that exists but holds no header record.
  ASSERT_EQ(RecFileCreate(DataFilePath(dir_, "ZT990101.002"), 256, 2048, 256, 16, 0, 128, 4, 0), 1);
  struct Case {
    const char* name;
    int result;
  } const cases[] = {{"Nobody", kPlanErrorNotInIndex}, {"Up", kPlanErrorBadIndexEntry},
                     {"Dot", kPlanErrorBadIndexEntry}, {"Empty", kPlanErrorBadIndexEntry},
                     {"Gone", kPlanErrorOpen},          {"Calendars", kPlanErrorBadIndexEntry},
                     {"Log", kPlanErrorBadIndexEntry},  {"Lower", kPlanErrorBadIndexEntry},
                     {"Short", kPlanErrorBadIndexEntry}, {"Headless", kPlanErrorNoHeader}};
  for (const Case& c : cases) {
    PlanState failed;
    EXPECT_EQ(PlanOpen(&failed, dir_, c.name), c.result) << c.name;
    EXPECT_EQ(failed.slot, 0) << c.name;
  }
  PlanState untitled_read_only;
  // The untitled name with read-only access fails with the create error.
  EXPECT_EQ(PlanOpen(&untitled_read_only, dir_, "untitled", kRecOpenReadOnly), kPlanErrorCreate);
}

TEST_F(LoadTest, CountsEventsAndNamesTheNextOne) {
  auto plan = NewPlan();
  // "0004" is one of the names taken, so the next generated name has to skip past it.
  for (const char* name : {"A", "B", "0004"}) Write(*plan, Simple(name));
  PlanFontRecord fonts;
  PlanMakeDefaultFonts(&fonts);
  // A fonts record in the plan file is not counted as an event: three records are written as
  // events, and three are counted.
  ASSERT_EQ(RecWrite(plan->slot, &fonts, sizeof fonts), 960);
  EXPECT_EQ(PlanCountEvents(plan->slot), 3);
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  char name[16];
  PlanNewEventName(plan.get(), name);
  EXPECT_STREQ(name, "0005");  // "0004" is taken
  Write(*plan, Simple("0005"));
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  PlanNewEventName(plan.get(), name);
  EXPECT_STREQ(name, "0006");
}

TEST_F(LoadTest, APlaceholderIsReplacedByTheEventReadLater) {
  // B names A before A's record is read, so the load enters a placeholder for A first.
  auto plan = Load({Simple("B", {"A"}), Simple("A")});
  const int a = Find(*plan, "A");
  ASSERT_GT(a, 0);
  const EventEntry entry = EntryOf(*plan, "A");
  const int stamp = entry.createStamp;
  EXPECT_EQ(stamp, kEventCreateStamp);
  EXPECT_FALSE(PlanIsPlaceholder(entry));
  const EventEntry b = EntryOf(*plan, "B");
  const int predecessor = b.predecessors[0];
  const TimeValue b_start = b.start;
  // A's record took over the placeholder's entry, so B's link still points at A, and B starts at
  // A's end: 8:00 plus one hour is 9:00.
  EXPECT_EQ(predecessor, a);
  EXPECT_EQ(b_start, kMonday + 9 * kHour);
  EXPECT_EQ(plan->skippedRecords, 0);
}

TEST_F(LoadTest, ManyMoreMissingPredecessorsThanEventsEachGetOnePlaceholder) {
  // Four events name 32 predecessors without a record, more than the load
  // sized its tables and name index for; a fifth names some of them again,
  // and the record of one comes last.
  std::vector<EventRecordParts> events;
  // 4 events times 8 names gives 32 ghosts, G0 to G31.
  std::vector<std::string> ghosts;
  for (int e = 0; e < 4; ++e) {
    std::vector<std::string> preds;
    for (int p = 0; p < 8; ++p) preds.push_back("G" + std::to_string(e * 8 + p));
    ghosts.insert(ghosts.end(), preds.begin(), preds.end());
    events.push_back(Simple("E" + std::to_string(e), preds));
  }
  events.push_back(Simple("Again", {"G3", "G17", "G31"}));
  events.push_back(Simple("G17"));
  auto plan = Load(events);
  std::vector<int> numbers;
  for (const std::string& ghost : ghosts) {
    const int n = Find(*plan, ghost);
    ASSERT_GT(n, 0) << ghost;
    // Only G17 has a record, so only its entry stops being a placeholder.
    EXPECT_EQ(PlanIsPlaceholder(EntryOf(*plan, ghost)), ghost != "G17") << ghost;
    numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  // After sorting, no two neighbours may be equal, so no name got a second entry.
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end()) << "one entry per name";
  const EventEntry again = EntryOf(*plan, "Again");
  const EventEntry e2 = EntryOf(*plan, "E2");
  // E2's second predecessor is G17 (2 × 8 + 1), so both events that name G17 must reach the same
  // entry.
  const std::vector<int> named = {again.predecessors[0], again.predecessors[1], again.predecessors[2],
                                  e2.predecessors[1]};
  EXPECT_EQ(named, (std::vector<int>{Find(*plan, "G3"), Find(*plan, "G17"), Find(*plan, "G31"),
                                     Find(*plan, "G17")}));
}

TEST_F(LoadTest, ASuccessorWaitsForItsPredecessorToBeTimed) {
  // Read in the order C, B, A, the entries are B 1, C 2, A 3: B comes
  // before its predecessor A on the pending list, while A, which has no
  // predecessors, has its start from the moment it is read and the stale
  // duration its record stored.
  EventRecordParts a = WorkEvent("A", kMonday + 8 * kHour, 10 * kHour, {{"Worker", "Daily"}});
  // The stored duration is one hour, but A is timed from its ten hours of work.
  a.fixed.duration = kHour;
  auto plan = Load({Simple("C", {"B"}), Simple("B", {"A"}), a});
  EXPECT_LT(Find(*plan, "B"), Find(*plan, "A"));
  const EventEntry b = EntryOf(*plan, "B");
  const TimeValue b_start = b.start;
  // A works 8:00 to 16:00 on Monday and 8:00 to 10:00 on Tuesday.
  EXPECT_EQ(b_start, kMonday + 86400 + 10 * kHour);  // A's computed end
  const EventEntry c = EntryOf(*plan, "C");
  const TimeValue c_start = c.start;
  // B takes one hour from Tuesday 10:00.
  EXPECT_EQ(c_start, kMonday + 86400 + 11 * kHour);
}

TEST_F(LoadTest, EventsThatCanNeverStartStayUntimedAndTheLoadEnds) {
  // A start of 0 gives the event no time to start from.
  EventRecordParts no_start = Simple("NoStart", {}, 0);
  auto plan = Load({Simple("Free"), Simple("AfterGhost", {"Ghost"}),
                    Simple("Cycle1", {"Cycle2"}), Simple("Cycle2", {"Cycle1"}),
                    Simple("Self", {"Self"}), Simple("AfterCycle", {"Free", "Cycle2"}),
                    Simple("AfterAfter", {"AfterGhost"}), no_start,
                    Simple("AfterFree", {"Free"})});
  // Each of these depends on a ghost, on a cycle, on itself or on one of those, or has no start;
  // all must stay at 0 without the load hanging.
  for (const char* name : {"AfterGhost", "Cycle1", "Cycle2", "Self", "AfterCycle", "AfterAfter",
                           "NoStart", "Ghost"}) {
    const EventEntry e = EntryOf(*plan, name);
    const TimeValue start = e.start;
    EXPECT_EQ(start, 0) << name;
  }
  EXPECT_TRUE(PlanIsPlaceholder(EntryOf(*plan, "Ghost")));
  const EventEntry after = EntryOf(*plan, "AfterFree");
  const TimeValue after_start = after.start;
  // AfterFree follows Free, which runs 8:00 to 9:00.
  EXPECT_EQ(after_start, kMonday + 9 * kHour);
  // The plan ends when AfterFree ends, at 10:00; untimed events do not count.
  EXPECT_EQ(plan->planEnd, kMonday + 10 * kHour);
  // The pending table is gone once the load has finished.
  EXPECT_EQ(plan->pendingTable, 0);
}

TEST_F(LoadTest, RecordsWhoseCountsDoNotFitAreSkipped) {
  auto plan = NewPlan();
  const std::vector<std::uint8_t> good = EventRecordBuild(Simple("Good"));
  // Each damaged copy has one 16-bit field overwritten (offset 0 leaves the bytes alone) or is cut
  // to `length` bytes.
  auto damaged = [&](const char* name, std::size_t offset, std::uint16_t value,
                     std::size_t length) {
    std::vector<std::uint8_t> bytes = EventRecordBuild(Simple(name));
    if (offset != 0) std::memcpy(bytes.data() + offset, &value, 2);
    bytes.resize(length);
    return bytes;
  };
  WriteBytes(*plan, good);
  WriteBytes(*plan, damaged("Nine", 132, 9, good.size()));
  WriteBytes(*plan, damaged("NinePreds", 134, 9, good.size()));
  WriteBytes(*plan, damaged("LongNotes", 80, 400, good.size()));
  WriteBytes(*plan, damaged("Cut", 0, 0, 160));
  WriteBytes(*plan, damaged("Stub", 0, 0, 20));
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  // All five damaged records are skipped and none gets an entry; the good record still loads.
  EXPECT_EQ(plan->skippedRecords, 5);
  EXPECT_GT(Find(*plan, "Good"), 0);
  for (const char* name : {"Nine", "NinePreds", "LongNotes", "Cut", "Stub"}) {
    EXPECT_EQ(Find(*plan, name), 0) << name;
  }
}

TEST_F(LoadTest, EveryCalendarOfAPlanWithManyGetsItsSchedules) {
  std::vector<EventRecordParts> events;
  for (int k = 0; k < 24; ++k) {
    const std::string cal = "Cal" + std::to_string(k);
    // 24 calendars, all working 8:00 to 16:00 on weekdays, with one event on each.
    AddCalendar(WeekdayCalendar(cal, {{480, 960}}));
    events.push_back(WorkEvent("E" + std::to_string(k), kMonday + 8 * kHour, 10 * kHour,
                               {{"Worker", cal}}));
  }
  auto plan = Load(events);
  for (int k = 0; k < 24; ++k) {
    const EventEntry e = EntryOf(*plan, "E" + std::to_string(k));
    const std::int32_t duration = e.duration;
    // Monday 8:00 to Tuesday 10:00 is 26 hours: 8 hours on Monday, 2 on Tuesday.
    EXPECT_EQ(duration, 26 * kHour) << k;
  }

  // Calendars entered afterwards (as the assignment dialog does) get their
  // schedules too, also past the lists there are.
  auto small = Load({Simple("Only")});
  const int lists = small->scheduleLists;
  int last = 0;
  for (int k = 0; k < 24; ++k) {
    char name[16];
    SetText(name, "Cal" + std::to_string(k));
    last = PlanEnterCalendar(small.get(), name, true);
    ASSERT_GT(last, 0);
  }
  // Entering the calendars after the load added schedule lists beyond those the load made.
  EXPECT_GT(small->scheduleLists, lists);
  PlanCalcClear(small.get());
  small->calc.calcMethod = kCalcTimeForAll;
  small->calc.start = kMonday + 8 * kHour;
  small->calc.quantityAll = 10 * kHour;
  small->calc.resourceCount = 2;
  small->calc.calendars[0] = static_cast<std::uint16_t>(last);
  small->calc.calendars[1] = small->defaultCalendarEntry;  // "Open": all day, every day
  small->calc.usages[0] = 100;
  small->calc.usages[1] = 100;
  PlanCompute(small.get());
  // The two resources' times add up to the 10 hours asked for: 8 on the weekday calendar and 2 on
  // "Open".
  EXPECT_EQ(small->calc.resourceTime[0], 8 * kHour);
  EXPECT_EQ(small->calc.resourceTime[1], 2 * kHour);
  EXPECT_EQ(small->calc.duration, 8 * kHour);  // both done by Monday 16:00
}

TEST_F(LoadTest, LinesHoldTheirEventsInEntryOrder) {
  EventRecordParts third = Simple("Third");
  third.fixed.line = 3;
  EventRecordParts outside = Simple("Outside");
  outside.fixed.line = 300;
  auto plan = Load({Simple("One"), third, Simple("Two"), outside});
  EXPECT_EQ(Line(*plan, 1), (std::vector<int>{Find(*plan, "One"), Find(*plan, "Two")}));
  EXPECT_EQ(Line(*plan, 3), std::vector<int>{Find(*plan, "Third")});
  // An event on a line beyond the lists is still entered.
  EXPECT_GT(Find(*plan, "Outside"), 0);
}

TEST_F(LoadTest, TheSelectedEventIsMarked) {
  auto plan = NewPlan();
  Write(*plan, Simple("A"));
  Write(*plan, Simple("B"));
  // The window's selection, found again by the load.
  struct SelectingOwner : PlanOwner {
    PlanSelection selection;
    PlanSelection* PlanLoadSelection() override { return &selection; }
  } owner;
  SetText(owner.selection.name, "B");
  SetText(owner.selection.previousName, "A");
  ASSERT_EQ(PlanLoad(plan.get(), true, &owner), 1);
  EXPECT_EQ(owner.selection.entry, Find(*plan, "B"));
  EXPECT_EQ(owner.selection.previousEntry, Find(*plan, "A"));
  const EventEntry b = EntryOf(*plan, "B");
  const EventEntry a = EntryOf(*plan, "A");
  // Only the selected event is marked, not the previous one.
  EXPECT_EQ(b.selectedMark, 1);
  EXPECT_EQ(a.selectedMark, 0);
}

TEST_F(LoadTest, PutEventEntersPlacesAndTimesANewEvent) {
  auto plan = Load({Simple("A")});
  EventRecordParts b = Simple("B", {"A"});
  b.fixed.line = 2;
  b.fixed.calcFlags = kCalcFlagDependent | kCalcFlagShowDays;
  const std::vector<std::uint8_t> bytes = EventRecordBuild(b);
  // The record is entered, placed on its line and timed at once, with no reload.
  EXPECT_EQ(PlanPutEvent(plan.get(), bytes.data(), bytes.size()), 1);
  const EventEntry entry = EntryOf(*plan, "B");
  const TimeValue start = entry.start;
  const int flags = entry.calcFlags;
  EXPECT_EQ(start, kMonday + 9 * kHour);
  // The dependent flag is cleared on entry; the show-days flag is kept.
  EXPECT_EQ(flags, kCalcFlagShowDays);
  EXPECT_EQ(Line(*plan, 2), std::vector<int>{Find(*plan, "B")});
  // The plan end grows to B's end, 10:00.
  EXPECT_EQ(plan->planEnd, kMonday + 10 * kHour);

  std::vector<std::uint8_t> short_record(bytes.begin(), bytes.begin() + 150);
  // A 150-byte record is refused with -1.
  EXPECT_EQ(PlanPutEvent(plan.get(), short_record.data(), short_record.size()), -1);
}

}  // namespace
}  // namespace tavlin
