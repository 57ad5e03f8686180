#include "plan_window/plan_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "childwin/child_window.h"
#include "os/files.h"
#include "os/message_box.h"
#include "plan/plan_explain.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_load.h"
#include "plan/plan_test_support.h"
#include "plan_window/plan_window_state.h"
#include "plan_window/plan_window_test_support.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/test_hooks.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "recfile/rec_file.h"

namespace tavlin {
namespace {

using namespace platform;  // NOLINT: the test speaks the layer's vocabulary
using plantest::At;

constexpr int kWeek = 512, kDay = 256, kMonth = 768, kYear = 1024;

using planwintest::AllRecords;
using planwintest::Fixed;
using planwintest::Open100;
using planwintest::Records;

class PlanWindowTest : public planwintest::PlanWindowFixture {
 protected:
  // Stores plan "P1" with `events` under the scale given, saved on disk.
  void MakePlan(std::uint16_t scale, const std::vector<EventRecordParts>& events,
                std::uint16_t unit = kResolutionDays, std::int32_t count = 1) {
    SavePlan(events, [&](PlanHeader* h) {
      h->columnScale = scale;
      h->resolutionUnit = unit;
      h->resolutionCount = count;
      h->resolutionSeconds = PlanResolutionSeconds(count, unit);
    });
  }

  WindowHandle Open(const std::string& name = "P1") { return OpenWindow(name); }

  static EventEntry Event(WindowHandle w, const std::string& name) { return EntryOf(St(w).plan, name); }
  static bool Has(WindowHandle w, const std::string& name) {
    char key[16];
    SetText(key, name);
    return PlanFindEntry(St(w).plan, key) > 0;
  }
  static int X(WindowHandle w, TimeValue t) { return PlanTimeToX(PlanWndAxis(St(w)), t); }
  static int Y(WindowHandle w, int line) {
    const PlanWindowState& s = St(w);
    return PlanLineTop(line, s.linesTop, s.lineHeight, s.firstLine) + s.lineHeight / 2;
  }
  static void Drag(WindowHandle w, Point from, Point to, unsigned mods = 0) {
    SendMouse(w, MouseAction::kPress, from, mods);
    SendMouse(w, MouseAction::kMove, {(from.x + to.x) / 2, (from.y + to.y) / 2}, mods, true);
    SendMouse(w, MouseAction::kMove, to, mods, true);
    SendMouse(w, MouseAction::kRelease, to, mods);
    RunPostedMessages();
  }
};

TEST_F(PlanWindowTest, OpensWithCaptionCommandsAndTheScaleOriginOfEachScale) {
  struct Case {
    std::uint16_t scale;
    TimeValue start, origin;
  } cases[] = {
      {kWeek, At(2026, 3, 4, 9), At(2026, 3, 1)},  // a Wednesday start: the Sunday before
      {kDay, At(2026, 3, 4, 9), At(2026, 3, 4)},
      {kMonth, At(2026, 3, 15, 12), At(2026, 3, 1)},
      {kYear, At(2026, 3, 15, 12), At(2026, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    MakePlan(c.scale, {Fixed("A", c.start, 86400)});
    WindowHandle w = Open();
    EXPECT_EQ(GetWindowText(w), "Plan: P1");
    EXPECT_EQ(St(w).plan.viewOrigin, c.origin);
    EXPECT_EQ(X(w, c.origin), St(w).timeLeft);
    const CommandBitmap& bits = St(w).commands;
    for (int off : {20, 33, 10, 11, 12, 13, 14, 15, 16, 21, 32, 34, 35}) EXPECT_FALSE(bits.Test(off)) << off;
    for (int on : {1, 2, 3, 4, 5, 9}) EXPECT_TRUE(bits.Test(on)) << on;
    MdiDestroy(client_, w);
    RunPostedMessages();
    char key[16];
    SetText(key, "P1");
    RecDelete(PlanIndexSlot, key);
  }
}

TEST_F(PlanWindowTest, MonthColumnPlacesTheFifteenthAtFourteenAndAHalfOfThirtyOne) {
  MakePlan(kMonth, {Fixed("A", At(2026, 3, 15, 12), 86400)});
  WindowHandle w = Open();
  const int width = St(w).columnWidth;
  EXPECT_EQ(X(w, At(2026, 3, 15, 12)), St(w).timeLeft + static_cast<int>(14.5 * width / 31));
  const PlanEventRectsResult r = [&] {
    PlanEventRectsResult out;
    PlanEventRects(St(w), Event(w, "A"), &out);
    return out;
  }();
  EXPECT_EQ(r.box.left, X(w, At(2026, 3, 15, 12)));
}

TEST_F(PlanWindowTest, CreatingByDragSnapsAndAShortDragCreatesNothing) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 2), 86400)});
  WindowHandle w = Open();
  const int y = Y(w, 5);
  // A drag that snaps to less than a day (the resolution) creates nothing.
  Drag(w, {X(w, At(2026, 3, 9)) + 1, y}, {X(w, At(2026, 3, 9, 10)), y});
  EXPECT_EQ(PlanCountEvents(St(w).plan.slot), 1);
  EXPECT_EQ(St(w).dragMode, kDragNone);
  EXPECT_EQ(St(w).feedback, nullptr);
  // Two days from the 9th.
  Drag(w, {X(w, At(2026, 3, 9)) + 1, y}, {X(w, At(2026, 3, 11)) + 1, y});
  ASSERT_EQ(PlanCountEvents(St(w).plan.slot), 2);
  RunPostedMessages();
  PlanDestroyTables(&St(w).plan);
  PlanLoad(&St(w).plan, false, &St(w));
  const EventEntry e = Event(w, "0002");
  EXPECT_EQ(+e.start, At(2026, 3, 9));
  EXPECT_EQ(+e.duration, 2 * 86400);
  EXPECT_EQ(+e.line, 5);
  EXPECT_TRUE(St(w).plan.modified);
}

TEST_F(PlanWindowTest, HoursTimesTwentyFourSnapStartsToHoursAndLengthsToDays) {
  MakePlan(kDay, {Fixed("A", At(2026, 3, 2), 86400)}, kResolutionHours, 24);
  WindowHandle w = Open();
  const int y = Y(w, 3);
  const int from = X(w, At(2026, 3, 3, 10, 10));
  Drag(w, {from, y}, {X(w, At(2026, 3, 4, 20)), y});
  PlanDestroyTables(&St(w).plan);
  PlanLoad(&St(w).plan, false, &St(w));
  ASSERT_TRUE(Has(w, "0002"));
  const EventEntry e = Event(w, "0002");
  EXPECT_EQ(+e.start, At(2026, 3, 3, 10));
  EXPECT_EQ(+e.duration % 86400, 0);
  EXPECT_GE(+e.duration, 86400);
  // A drag that snaps to less than a day creates nothing.
  Drag(w, {from, Y(w, 4)}, {X(w, At(2026, 3, 3, 20)), Y(w, 4)});
  EXPECT_EQ(PlanCountEvents(St(w).plan.slot), 2);
}

TEST_F(PlanWindowTest, MoveCopyAndPredecessors) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 2), 2 * 86400), Fixed("B", 0, 86400, 2, {"A"})});
  WindowHandle w = Open();
  // Move A three days later and to line 4.
  const int ax = X(w, At(2026, 3, 3));
  Drag(w, {ax, Y(w, 1)}, {ax + X(w, At(2026, 3, 8)) - X(w, At(2026, 3, 5)), Y(w, 4)});
  EventEntry a = Event(w, "A");
  EXPECT_EQ(+a.start, At(2026, 3, 5));
  EXPECT_EQ(+a.line, 4);
  // B has a predecessor: sideways changes nothing in time, down moves its line.
  const EventEntry b0 = Event(w, "B");
  const int bx = X(w, b0.start) + 5;
  Drag(w, {bx, Y(w, 2)}, {bx + 3 * St(w).columnWidth, Y(w, 7)});
  const EventEntry b = Event(w, "B");
  EXPECT_EQ(+b.start, +b0.start);
  EXPECT_EQ(+b.line, 7);
  // Ctrl: a copy under the next free four-digit name, selected; A stays.
  a = Event(w, "A");
  const int cx = X(w, a.start) + 5;
  Drag(w, {cx, Y(w, 4)}, {cx, Y(w, 9)}, kMkControl);
  EXPECT_EQ(+Event(w, "A").line, 4);
  ASSERT_TRUE(Has(w, "0003"));
  EXPECT_EQ(+Event(w, "0003").line, 9);
  EXPECT_EQ(TextOf(St(w).plan.selectedName), "0003");
}

TEST_F(PlanWindowTest, StretchingATimeForAllEventRecomputesItsWork) {
  EventRecordParts t = plantest::WorkEvent("T", At(2026, 3, 2), 86400, {Open100()});
  t.fixed.line = 1;
  MakePlan(kWeek, {t});
  WindowHandle w = Open();
  const EventEntry before = Event(w, "T");
  PlanEventRectsResult r;
  ASSERT_TRUE(PlanEventRects(St(w), before, &r));
  // Hovering over the end zone shows cursor 2001 before any press.
  SendMouse(w, MouseAction::kMove, {r.box.right - 1, Y(w, 1)});
  EXPECT_EQ(St(w).cursorShown, kPlanCursorStretch);
  Drag(w, {r.box.right - 1, Y(w, 1)}, {X(w, At(2026, 3, 5)), Y(w, 1)});
  const EventEntry after = Event(w, "T");
  EXPECT_EQ(+after.start, +before.start);
  EXPECT_EQ(+after.duration, 3 * 86400);
  EXPECT_EQ(+after.quantityAll, 3 * 86400);  // the Open calendar works all day
}

TEST_F(PlanWindowTest, WheelAndKeysScrollThroughTheSameLimits) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 2), 86400)});
  WindowHandle w = Open();
  const Point mid{St(w).timeLeft + 20, Y(w, 2)};
  SendWheel(w, mid, -1);
  EXPECT_EQ(St(w).firstLine, 4);
  SendWheel(w, mid, 5);
  EXPECT_EQ(St(w).firstLine, 1);
  PressKey(w, kVkEnd);
  RunPostedMessages();
  EXPECT_EQ(St(w).firstLine, PlanTopLineLimit(St(w).client.bottom, St(w).linesTop, St(w).lineHeight));
  PressKey(w, kVkLeft);
  RunPostedMessages();
  EXPECT_EQ(St(w).plan.horizontalPosition, -1);
  EXPECT_EQ(St(w).plan.viewOrigin, At(2026, 2, 22));
  SendWheel(w, mid, -2, false, kMkShift);
  EXPECT_EQ(St(w).plan.horizontalPosition, 1);
  SendWheel(w, mid, -1, true);
  EXPECT_EQ(St(w).plan.horizontalPosition, 0);
}

TEST_F(PlanWindowTest, CloseAsksForAModifiedPlanAndSavesOnYes) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 2), 86400)});
  WindowHandle w = Open();
  const int y = Y(w, 6);
  Drag(w, {X(w, At(2026, 3, 9)) + 1, y}, {X(w, At(2026, 3, 12)) + 1, y});
  ScriptedMessageBoxes boxes;
  boxes.Answer(kIdCancel);
  SendMessage(w, kWmClose, 0, 0);
  RunPostedMessages();
  ASSERT_TRUE(IsWindow(w));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Plan \"P1\" has been modified.  Save changes ?");
  boxes.Answer(kIdYes);
  SendMessage(w, kWmClose, 0, 0);
  RunPostedMessages();
  EXPECT_FALSE(IsWindow(w));
  auto plan = std::make_unique<PlanState>();
  ASSERT_EQ(PlanOpen(plan.get(), dir_, "P1"), 1);
  EXPECT_EQ(PlanCountEvents(plan->slot), 2);
}

TEST_F(PlanWindowTest, AnUntitledPlanClosedUnchangedLeavesNoFile) {
  WindowHandle w = Open("UNTITLED");
  const std::string file = St(w).plan.fileName;
  ASSERT_TRUE(std::filesystem::exists(dir_ + "/" + file));
  SendMessage(w, kWmClose, 0, 0);
  RunPostedMessages();
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + file));
}

TEST_F(PlanWindowTest, WeekLabelsSkipZeroLeftOfTheScaleOrigin) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 4), 86400)});
  WindowHandle w = Open();
  PressKey(w, kVkLeft);
  PressKey(w, kVkLeft);
  RunPostedMessages();
  ASSERT_EQ(St(w).plan.horizontalPosition, -2);
  DrawRecording recording;
  InvalidateRect(w, nullptr, true);
  UpdateWindow(w);
  std::vector<std::string> labels;
  for (const DrawRecord& r : recording.OfKind(DrawRecord::Kind::kText)) {
    if (!r.text.empty() && r.text.front() == '[') labels.push_back(r.text);
  }
  ASSERT_GE(labels.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 4),
            (std::vector<std::string>{"[-2]", "[-1]", "[1]", "[2]"}));
  // Enter with no event selected opens nothing.
  PressKey(w, kVkReturn);
  EXPECT_EQ(RunPostedMessages(), 0);
}

TEST_F(PlanWindowTest, ADragThatEndsWithoutADropLeavesNothing) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 2), 86400)});
  WindowHandle w = Open();
  const int y = Y(w, 5);
  // The capture goes to another window in the middle of a create.
  SendMouse(w, MouseAction::kPress, {X(w, At(2026, 3, 9)) + 1, y});
  SendMouse(w, MouseAction::kMove, {X(w, At(2026, 3, 13)), y}, 0, true);
  ASSERT_NE(St(w).feedback, nullptr);
  SetCapture(frame_);
  ReleaseCapture();
  EXPECT_EQ(St(w).dragMode, kDragNone);
  EXPECT_EQ(St(w).feedback, nullptr);
  SendMouse(w, MouseAction::kRelease, {X(w, At(2026, 3, 13)), y});
  RunPostedMessages();
  EXPECT_EQ(PlanCountEvents(St(w).plan.slot), 1);
  EXPECT_FALSE(St(w).plan.modified);
  // The window closed in the middle of a move: A stays where it was.
  const int ax = X(w, At(2026, 3, 2)) + 5;
  SendMouse(w, MouseAction::kPress, {ax, Y(w, 1)});
  SendMouse(w, MouseAction::kMove, {ax + 200, Y(w, 6)}, 0, true);
  SendMessage(w, kWmClose, 0, 0);
  RunPostedMessages();
  EXPECT_FALSE(IsWindow(w));
  auto plan = std::make_unique<PlanState>();
  ASSERT_EQ(PlanOpen(plan.get(), dir_, "P1"), 1);
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  EXPECT_EQ(+EntryOf(*plan, "A").start, At(2026, 3, 2));
  EXPECT_EQ(+EntryOf(*plan, "A").line, 1);
}

TEST_F(PlanWindowTest, RecordsThatCannotBeReadAreNamedWhenThePlanOpens) {
  EventRecordParts lost = plantest::Event("Lost", kCalcDuration, At(2026, 3, 2), {{"Time Only", "Nowhere", 100}});
  lost.fixed.duration = 86400;
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 2), 86400), lost});
  ScriptedMessageBoxes boxes;
  WindowHandle w = Open();
  ASSERT_TRUE(IsWindow(w));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_NE(boxes.shown()[0].text.find("Nowhere"), std::string::npos) << boxes.shown()[0].text;
}


// --- Undo, Redo and Explain Event --------------------------------------------

void Command(WindowHandle w, int id) {
  SendMessage(w, kWmCommand, MakeWParam(static_cast<unsigned>(id), 0), 0);
  RunPostedMessages();
}

struct FrameItem {
  std::string text;
  bool enabled = false;
};

class PlanUndoWindowTest : public PlanWindowTest {
 protected:
  FrameItem Item(int id) {
    MenuItemInfo info;
    EXPECT_TRUE(FindMenuItem(GetMenu(frame_), id, &info)) << id;
    return {info.text, info.enabled};
  }
};

TEST_F(PlanUndoWindowTest, EveryDropIsUndoneAndRedoneByteForByte) {
  EventRecordParts t = plantest::WorkEvent("T", At(2026, 3, 2), 86400, {Open100()});
  t.fixed.line = 3;
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 3), 2 * 86400), t});
  struct Case {
    const char* step;
    std::function<void(WindowHandle)> drop;
  } const cases[] = {
      {"Creation of 0003",
       [](WindowHandle w) {
         Drag(w, {X(w, At(2026, 3, 9)) + 1, Y(w, 5)}, {X(w, At(2026, 3, 11)) + 1, Y(w, 5)});
       }},
      {"Move of A",
       [](WindowHandle w) {
         const int ax = X(w, At(2026, 3, 4));
         Drag(w, {ax, Y(w, 1)}, {ax + 2 * St(w).columnWidth / 7, Y(w, 6)});
       }},
      {"Copy of A",
       [](WindowHandle w) {
         const int ax = X(w, At(2026, 3, 4));
         Drag(w, {ax, Y(w, 1)}, {ax, Y(w, 8)}, kMkControl);
       }},
      {"Stretch of T",
       [](WindowHandle w) {
         PlanEventRectsResult r;
         ASSERT_TRUE(PlanEventRects(St(w), Event(w, "T"), &r));
         Drag(w, {r.box.right - 1, Y(w, 3)}, {X(w, At(2026, 3, 5)), Y(w, 3)});
       }},
      {"Stretch of A",
       [](WindowHandle w) {
         PlanEventRectsResult r;
         ASSERT_TRUE(PlanEventRects(St(w), Event(w, "A"), &r));
         Drag(w, {r.box.left + 1, Y(w, 1)}, {X(w, At(2026, 3, 2)), Y(w, 1)});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    WindowHandle w = Open();
    const Records before = AllRecords(St(w).plan.slot);
    EXPECT_FALSE(Item(childwin::kCmdUndo).enabled);
    c.drop(w);
    const Records after = AllRecords(St(w).plan.slot);
    ASSERT_NE(after, before);
    EXPECT_EQ(Item(childwin::kCmdUndo).text, std::string("&Undo ") + c.step + "\tCtrl+Z");
    EXPECT_TRUE(Item(childwin::kCmdUndo).enabled);
    EXPECT_FALSE(Item(childwin::kCmdRedo).enabled);
    EXPECT_EQ(Item(childwin::kCmdRedo).text, "&Redo\tCtrl+Shift+Z");

    Command(w, childwin::kCmdUndo);
    EXPECT_EQ(AllRecords(St(w).plan.slot), before);
    EXPECT_FALSE(Item(childwin::kCmdUndo).enabled);
    EXPECT_EQ(Item(childwin::kCmdRedo).text, std::string("&Redo ") + c.step + "\tCtrl+Shift+Z");
    EXPECT_TRUE(Item(childwin::kCmdRedo).enabled);
    Command(w, childwin::kCmdRedo);
    EXPECT_EQ(AllRecords(St(w).plan.slot), after);
    EXPECT_EQ(PlanCountEvents(St(w).plan.slot), static_cast<int>(after.size()) - 1);
    St(w).plan.modified = false;
    MdiDestroy(client_, w);
    RunPostedMessages();
  }
}

// A drop whose write fails says so. When the record can be put back the
// plan is as it was: records, tables and the modified flag; when it cannot,
// the message says that too and the window shows what the file holds.
TEST_F(PlanUndoWindowTest, ADropWhoseWriteFailsSaysSoAndLeavesThePlanAsItWas) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 3), 2 * 86400)});
  WindowHandle w = Open();
  const Records before = AllRecords(St(w).plan.slot);
  struct Case {
    int failing_writes;  // how many writes fail from the drop on
    const char* message;
  } const cases[] = {
      {1, "The plan file could not be written.  The plan is unchanged."},
      {1000,
       "The plan file could not be written, nor put back as it was.  The plan shows what the file "
       "now holds."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing_writes);
    ScriptedMessageBoxes boxes;
    int writes = 0;
    platform::SetFileFaultsForTest({[&](std::int64_t, std::int64_t) -> std::optional<std::int64_t> {
                                      if (++writes <= c.failing_writes) return -1;
                                      return std::nullopt;
                                    },
                                    nullptr});
    const int ax = X(w, At(2026, 3, 4));
    Drag(w, {ax, Y(w, 1)}, {ax, Y(w, 4)});
    platform::SetFileFaultsForTest({});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, c.message);
    EXPECT_FALSE(Item(childwin::kCmdUndo).enabled);
    if (c.failing_writes == 1) {
      EXPECT_EQ(AllRecords(St(w).plan.slot), before);
      EXPECT_EQ(+Event(w, "A").line, 1);
      EXPECT_FALSE(St(w).plan.modified);
    }
  }
}

TEST_F(PlanUndoWindowTest, UndoAfterSaveModifiesAndAFailedUndoSaysSo) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 3), 2 * 86400)});
  WindowHandle w = Open();
  const Records before = AllRecords(St(w).plan.slot);
  const int ax = X(w, At(2026, 3, 4));
  Drag(w, {ax, Y(w, 1)}, {ax, Y(w, 4)});
  ASSERT_EQ(+Event(w, "A").line, 4);
  ASSERT_EQ(PlanWndSave(w), 1);
  EXPECT_FALSE(St(w).plan.modified);
  EXPECT_TRUE(Item(childwin::kCmdUndo).enabled);  // Save keeps the history

  {
    ScriptedMessageBoxes boxes;
    // The first write of the undo fails; its rollback goes through.
    int writes = 0;
    platform::SetFileFaultsForTest({[&](std::int64_t, std::int64_t) -> std::optional<std::int64_t> {
                                      if (++writes == 1) return -1;
                                      return std::nullopt;
                                    },
                                    nullptr});
    Command(w, childwin::kCmdUndo);
    platform::SetFileFaultsForTest({});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "The undo could not be written to the plan file.  The plan is as it was before the "
              "undo.");
    EXPECT_EQ(+Event(w, "A").line, 4);
    EXPECT_FALSE(St(w).plan.modified);
    EXPECT_TRUE(Item(childwin::kCmdUndo).enabled);
  }
  Command(w, childwin::kCmdUndo);
  EXPECT_EQ(AllRecords(St(w).plan.slot), before);
  EXPECT_EQ(+Event(w, "A").line, 1);
  EXPECT_TRUE(St(w).plan.modified);
  EXPECT_TRUE(St(w).modified);
}

TEST_F(PlanUndoWindowTest, CommandsThatEditThePlanAreStepsNamedAfterThem) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 3), 2 * 86400), Fixed("B", At(2026, 3, 9), 86400, 2)});
  WindowHandle w = Open();
  char a[16];
  SetText(a, "A");
  const auto entryA = static_cast<std::uint16_t>(PlanFindEntry(St(w).plan, a));
  struct Case {
    int command;
    int line;
    const char* selected;
    std::uint16_t entry;
    const char* step;  // "" for a command that opens no step
  } const cases[] = {
      {childwin::kCmdEventDelete, 4, "", 0, "Delete of Line 4"},
      {childwin::kCmdEventDelete, 0, "A", 0, "Delete of A"},
      {childwin::kCmdEventDuplicate, 0, "B", 0, "Duplicate of B"},
      {childwin::kCmdLineInsert, 2, "", 0, "Insert Line"},
      {childwin::kCmdShiftEvents, 0, "", 0, "Shift Events"},
      {static_cast<int>(kMsgPlanEventDialog), 0, "A", entryA, "Changes to A"},
      {static_cast<int>(kMsgPlanEventDialog), 0, "", 0, "New Event"},
      {childwin::kCmdPrint, 0, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    St(w).plan.selectedLine = static_cast<std::uint16_t>(c.line);
    SetText(St(w).plan.selectedName, c.selected);
    // The event dialog edits the selected event when the message's low word
    // is not 0.
    St(w).plan.selectedEntry = c.entry;
    {
      // What a dialog of the command writes, in as many changes as it likes.
      PlanWndEditStep step(&St(w), c.command, c.entry);
      EXPECT_EQ(PlanShiftLines(&St(w).plan, 1, 254, 1), 1);
      EXPECT_EQ(PlanShiftLines(&St(w).plan, 1, 254, 1), 1);
      ASSERT_EQ(PlanLoad(&St(w).plan, false, &St(w)), 1);
    }
    PlanWndFollowState(&St(w));
    EXPECT_EQ(Item(childwin::kCmdUndo).text, std::string(c.step).empty()
                                                 ? "&Undo\tCtrl+Z"
                                                 : std::string("&Undo ") + c.step + "\tCtrl+Z");
  }
}

TEST_F(PlanUndoWindowTest, ExplainEventFollowsTheSelectionAndGoesWithTheWindow) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 3), 2 * 86400), Fixed("B", At(2026, 3, 9), 86400, 2)});
  WindowHandle w = Open();
  EXPECT_FALSE(Item(childwin::kCmdExplainEvent).enabled);
  SendMouse(w, MouseAction::kPress, {X(w, At(2026, 3, 4)), Y(w, 1)});
  SendMouse(w, MouseAction::kRelease, {X(w, At(2026, 3, 4)), Y(w, 1)});
  RunPostedMessages();
  EXPECT_TRUE(Item(childwin::kCmdExplainEvent).enabled);
  Command(w, childwin::kCmdExplainEvent);
  ASSERT_NE(St(w).explain, nullptr);
  const std::string a = St(w).explainText;
  EXPECT_EQ(a.rfind("Event \"A\" on line 1 of plan \"P1\"\n", 0), 0u) << a;
  char key[16];
  SetText(key, "A");
  EXPECT_EQ(a, PlanExplainText(St(w).plan, "P1", PlanFindEntry(St(w).plan, key)));

  // Another event selected, then a move of it: the text follows.
  SendMouse(w, MouseAction::kPress, {X(w, At(2026, 3, 9)) + 5, Y(w, 2)});
  SendMouse(w, MouseAction::kRelease, {X(w, At(2026, 3, 9)) + 5, Y(w, 2)});
  RunPostedMessages();
  EXPECT_EQ(St(w).explainText.rfind("Event \"B\" on line 2", 0), 0u);
  Drag(w, {X(w, At(2026, 3, 9)) + 5, Y(w, 2)}, {X(w, At(2026, 3, 9)) + 5, Y(w, 7)});
  EXPECT_EQ(St(w).explainText.rfind("Event \"B\" on line 7", 0), 0u);
  // Empty ground: nothing selected.
  SendMouse(w, MouseAction::kPress, {X(w, At(2026, 3, 13)), Y(w, 12)});
  SendMouse(w, MouseAction::kRelease, {X(w, At(2026, 3, 13)), Y(w, 12)});
  RunPostedMessages();
  EXPECT_EQ(St(w).explainText, "No event is selected.");
  EXPECT_FALSE(Item(childwin::kCmdExplainEvent).enabled);

  WindowHandle explain = St(w).explain;
  St(w).plan.modified = false;
  MdiDestroy(client_, w);
  RunPostedMessages();
  EXPECT_FALSE(IsWindow(explain));
}

}  // namespace
}  // namespace tavlin
