/*
 * Drives the plan window end to end through simulated messages. A fixture saves a plan to disk and
 * opens it in an MDI child, and the tests then send drags, key presses, wheel turns and commands,
 * checking the window state, the recorded drawing and the stored records. The helpers turn times
 * and line numbers into client coordinates through the same axis and line functions the window
 * uses, so every press lands where the window maps it. The undo tests read the frame's menu items
 * for step names and enabling, and file fault hooks make writes fail so rollback and its messages
 * can be checked. Most inputs are followed by RunPostedMessages so that posted follow-ups, such as
 * status updates and redraws, are done before the checks.
 */
#include "plan_window/plan_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "childwin/child_window.h"
#include "os/files.h"
#include "os/message_box.h"
#include "plan/plan_edit.h"
#include "plan/plan_explain.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_load.h"
#include "plan/plan_test_support.h"
#include "plan_window/plan_window_state.h"
#include "os/files.h"
#include "plan_window/plan_window_test_support.h"
#include "platform/common_dialogs.h"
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

// Column scale values written into the plan header's columnScale. Each one gives the window a
// different rule for where the scale origin falls, as the first test shows.
constexpr int kWeek = 512, kDay = 256, kMonth = 768, kYear = 1024;

using planwintest::AllRecords;
using planwintest::Fixed;
using planwintest::Open100;
using planwintest::Records;

// Fixture helpers share one plan name, "P1". MakePlan and Open must agree on it, and the tests
// that loop over cases delete its index record between rounds.
class PlanWindowTest : public planwintest::PlanWindowFixture {
 protected:
  // Stores plan "P1" with `events` under the scale given, saved on disk.
  void MakePlan(std::uint16_t scale, const std::vector<EventRecordParts>& events,
                std::uint16_t unit = kResolutionDays, std::int32_t count = 1) {
    // All three resolution fields are set together, with the seconds derived from count and unit,
    // so the header never carries a mismatched resolution. For example, count 24 with unit hours
    // describes one day.
    SavePlan(events, [&](PlanHeader* h) {
      h->columnScale = scale;
      h->resolutionUnit = unit;
      h->resolutionCount = count;
      h->resolutionSeconds = PlanResolutionSeconds(count, unit);
    });
  }

  // Defaults to "P1", the name MakePlan stores under.
  WindowHandle Open(const std::string& name = "P1") { return OpenWindow(name); }

  // Returns the entry by value, so it is a snapshot. After any drag a test calls Event again to
  // see the window's current table.
  static EventEntry Event(WindowHandle w, const std::string& name) { return EntryOf(St(w).plan, name); }
  // The name is copied into a 16-byte key before the lookup, and only a positive result counts as
  // found.
  static bool Has(WindowHandle w, const std::string& name) {
    char key[16];
    SetText(key, name);
    return PlanFindEntry(St(w).plan, key) > 0;
  }
  // Uses the window's own axis, so the x it returns is exactly where the window draws time t.
  static int X(WindowHandle w, TimeValue t) { return PlanTimeToX(PlanWndAxis(St(w)), t); }
  static int Y(WindowHandle w, int line) {
    const PlanWindowState& s = St(w);
    // Aims at the middle of the line's row, half a line height below its top, so a press falls
    // inside that row whatever the rounding.
    return PlanLineTop(line, s.linesTop, s.lineHeight, s.firstLine) + s.lineHeight / 2;
  }
  // A press, a move to the midpoint, a move to the target with the button held, and a release. The
  // midpoint move lets the window see motion before the drop, and the final flush runs whatever
  // the drop posted.
  static void Drag(WindowHandle w, Point from, Point to, unsigned mods = 0) {
    SendMouse(w, MouseAction::kPress, from, mods);
    SendMouse(w, MouseAction::kMove, {(from.x + to.x) / 2, (from.y + to.y) / 2}, mods, true);
    SendMouse(w, MouseAction::kMove, to, mods, true);
    SendMouse(w, MouseAction::kRelease, to, mods);
    RunPostedMessages();
  }
};

// For each scale the view origin is the start of the unit that holds the first event: for a week,
// the Sunday on or before a Wednesday start; for a day, that midnight; for a month or a year, its
// first day.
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
  // Each case stores, opens and then tears down, so no window or stored plan carries over into the
  // next scale.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    MakePlan(c.scale, {Fixed("A", c.start, 86400)});
    WindowHandle w = Open();
    EXPECT_EQ(GetWindowText(w), "Plan: P1");
    EXPECT_EQ(St(w).viewOrigin, c.origin);
    // The origin maps onto timeLeft, the left edge of the time area, so the first column starts at
    // the origin.
    EXPECT_EQ(X(w, c.origin), St(w).timeLeft);
    const CommandBitmap& bits = St(w).commands;
    // Command bitmap offsets as the freshly opened window sets them; each failing offset is
    // streamed into the message.
    for (int off : {20, 10, 11, 12, 13, 14, 15, 16, 21, 32, 34, 35}) EXPECT_FALSE(bits.Test(off)) << off;
    for (int on : {1, 2, 3, 4, 5, 9, 33}) EXPECT_TRUE(bits.Test(on)) << on;
    // The window is destroyed and the index record deleted, so the next MakePlan stores "P1"
    // afresh.
    MdiDestroy(client_, w);
    RunPostedMessages();
    char key[16];
    SetText(key, "P1");
    RecDelete(PlanIndexSlot, key);
  }
}

// File > Export to Calendar: the save dialog proposes the plan's name in
// the data directory; the timed events land in the file chosen, with the
// changes not yet saved.
TEST_F(PlanWindowTest, ExportToCalendarWritesTheTimedEventsToTheFileChosen) {
  // A carries a description, notes and an event class, so the export's description and category
  // lines can be checked. B has no time of its own and follows A.
  EventRecordParts a = Fixed("A", At(2026, 3, 4, 9), 86400);
  SetText(a.fixed.description, "First");
  a.notes = "Bring tools.";
  SetText(a.fixed.eventClass, "Site");
  MakePlan(kWeek, {a, Fixed("B", 0, 3600, 2, {"A"})});
  WindowHandle w = Open();
  // The import command stays disabled here while export is offered.
  EXPECT_FALSE(St(w).commands.Test(childwin::kCmdImportDaysOff));
  const std::string file = dir_ + "/out.ics";
  std::string proposed;
  bool answer = false;
  // The hook records the path the window proposes, swaps in the test's file and returns the
  // answer. While the answer is false the dialog acts as a cancel.
  SetSaveFileAnswerForTest([&](WindowHandle, std::string* path) {
    proposed = *path;
    *path = file;
    return answer;
  });
  // First try: the dialog is cancelled, so only the proposed name can be checked.
  SendMessage(w, kWmCommand, MakeWParam(childwin::kCmdExportCalendar, 0), 0);
  EXPECT_EQ(proposed, dir_ + "/P1.ics");
  EXPECT_FALSE(std::filesystem::exists(file)) << "Cancel writes nothing";

  answer = true;
  SendMessage(w, kWmCommand, MakeWParam(childwin::kCmdExportCalendar, 0), 0);
  // Clears the hook so later dialogs in the fixture are not answered by this lambda.
  SetSaveFileAnswerForTest({});
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each line is CRLF-terminated. A runs 24 hours from 09:00, so B, which follows A, starts at
  // 09:00 the next day and ends 3600 seconds later. The description is the description, an escaped
  // blank line, then the notes.
  for (const char* line : {"UID:P1/A@orvanta.tavlin\r\n", "DTSTART:20260304T090000\r\n",
                           "DTEND:20260305T090000\r\n", "SUMMARY:A\r\n",
                           "DESCRIPTION:First\\n\\nBring tools.\r\n", "CATEGORIES:Site\r\n",
                           "UID:P1/B@orvanta.tavlin\r\n", "DTSTART:20260305T090000\r\n",
                           "DTEND:20260305T100000\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  }
}

// A month column spans the month's days. Noon on the 15th is 14.5 days into a 31-day month, so
// with a width of 310 pixels it falls 145 pixels right of timeLeft.
TEST_F(PlanWindowTest, MonthColumnPlacesTheFifteenthAtFourteenAndAHalfOfThirtyOne) {
  MakePlan(kMonth, {Fixed("A", At(2026, 3, 15, 12), 86400)});
  WindowHandle w = Open();
  const int width = St(w).columnWidth;
  EXPECT_EQ(X(w, At(2026, 3, 15, 12)), St(w).timeLeft + static_cast<int>(14.5 * width / 31));
  // Builds the event rectangles in a lambda that runs at once, so the result can be const.
  const PlanEventRectsResult r = [&] {
    PlanEventRectsResult out;
    PlanEventRects(St(w), Event(w, "A"), &out);
    return out;
  }();
  EXPECT_EQ(r.box.left, X(w, At(2026, 3, 15, 12)));
}

// The plan holds only A, so an event created by a drag takes the name "0002".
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
  // Rebuilds the tables from the file so the checks below read what the drop stored, not the
  // window's table.
  PlanDestroyTables(&St(w).plan);
  PlanLoad(&St(w).plan, false, &St(w));
  const EventEntry e = Event(w, "0002");
  // The unary plus yields a plain value, since EXPECT_EQ binds its arguments by reference.
  EXPECT_EQ(+e.start, At(2026, 3, 9));
  EXPECT_EQ(+e.duration, 2 * 86400);
  EXPECT_EQ(+e.line, 5);
  EXPECT_TRUE(St(w).plan.modified);
}

TEST_F(PlanWindowTest, HoursTimesTwentyFourSnapStartsToHoursAndLengthsToDays) {
  // The resolution is 24 hours, on a day scale.
  MakePlan(kDay, {Fixed("A", At(2026, 3, 2), 86400)}, kResolutionHours, 24);
  WindowHandle w = Open();
  const int y = Y(w, 3);
  const int from = X(w, At(2026, 3, 3, 10, 10));
  // The press at 10:10 snaps the start down to the hour, 10:00. The length, about a day and ten
  // hours here, comes out as whole days.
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
  // The target is the press point shifted by the pixel width of three days, so A lands three days
  // later whatever the column width is.
  Drag(w, {ax, Y(w, 1)}, {ax + X(w, At(2026, 3, 8)) - X(w, At(2026, 3, 5)), Y(w, 4)});
  EventEntry a = Event(w, "A");
  EXPECT_EQ(+a.start, At(2026, 3, 5));
  EXPECT_EQ(+a.line, 4);
  // B has a predecessor: sideways changes nothing in time, down moves its line.
  const EventEntry b0 = Event(w, "B");
  // Five pixels in from B's left edge keeps the press on the box body and away from its edges.
  const int bx = X(w, b0.start) + 5;
  // B follows A, so three columns sideways leave its start as the timing sets it; only the line
  // follows the pointer down.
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
  EXPECT_EQ(TextOf(St(w).selection.name), "0003");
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
  // Dragging the end to three days after T's start leaves the start alone and sets a three-day
  // duration, and the work quantity is recomputed from it.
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
  // One notch down moves the first line from 1 to 4, three lines per notch.
  SendWheel(w, mid, -1);
  EXPECT_EQ(St(w).firstLine, 4);
  SendWheel(w, mid, 5);
  EXPECT_EQ(St(w).firstLine, 1);
  PressKey(w, kVkEnd);
  RunPostedMessages();
  // End scrolls to the top-line limit, computed from the client height, the top of the lines and
  // the line height.
  EXPECT_EQ(St(w).firstLine, PlanTopLineLimit(St(w).client.bottom, St(w).linesTop, St(w).lineHeight));
  // Left moves one column before the origin: the horizontal position goes to -1 and, on the week
  // scale, the view origin one week back.
  PressKey(w, kVkLeft);
  RunPostedMessages();
  EXPECT_EQ(St(w).horizontalPosition, -1);
  EXPECT_EQ(St(w).viewOrigin, At(2026, 2, 22));
  // With Shift the wheel scrolls sideways. Two notches down move two columns right, from -1 to 1.
  SendWheel(w, mid, -2, false, kMkShift);
  EXPECT_EQ(St(w).horizontalPosition, 1);
  // With the flag set, one notch moves one column back, from 1 to 0.
  SendWheel(w, mid, -1, true);
  EXPECT_EQ(St(w).horizontalPosition, 0);
}

TEST_F(PlanWindowTest, CloseAsksForAModifiedPlanAndSavesOnYes) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 2), 86400)});
  WindowHandle w = Open();
  const int y = Y(w, 6);
  // Creating an event by drag marks the plan modified, so closing must ask.
  Drag(w, {X(w, At(2026, 3, 9)) + 1, y}, {X(w, At(2026, 3, 12)) + 1, y});
  ScriptedMessageBoxes boxes;
  // Cancel keeps the window open after exactly one question.
  boxes.Answer(kIdCancel);
  SendMessage(w, kWmClose, 0, 0);
  RunPostedMessages();
  ASSERT_TRUE(IsWindow(w));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Plan \"P1\" has been modified.  Save changes ?");
  // Yes saves and closes. Reopening from disk shows both events, so the save wrote the created
  // one.
  boxes.Answer(kIdYes);
  SendMessage(w, kWmClose, 0, 0);
  RunPostedMessages();
  EXPECT_FALSE(IsWindow(w));
  auto plan = std::make_unique<PlanState>();
  ASSERT_EQ(PlanOpen(plan.get(), dir_, "P1"), 1);
  EXPECT_EQ(PlanCountEvents(plan->slot), 2);
}

TEST_F(PlanWindowTest, AnUntitledPlanClosedUnchangedLeavesNoFile) {
  // Opening "UNTITLED" creates a file in the data directory straight away.
  WindowHandle w = Open("UNTITLED");
  const std::string file = St(w).plan.fileName;
  ASSERT_TRUE(std::filesystem::exists(dir_ + "/" + file));
  // Closed with no change, the window asks nothing and removes that file.
  SendMessage(w, kWmClose, 0, 0);
  RunPostedMessages();
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + file));
}

TEST_F(PlanWindowTest, WeekLabelsSkipZeroLeftOfTheScaleOrigin) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 4), 86400)});
  WindowHandle w = Open();
  // Two Left presses put the view two columns before the origin.
  PressKey(w, kVkLeft);
  PressKey(w, kVkLeft);
  RunPostedMessages();
  ASSERT_EQ(St(w).horizontalPosition, -2);
  DrawRecording recording;
  InvalidateRect(w, nullptr, true);
  UpdateWindow(w);
  std::vector<std::string> labels;
  // Week labels are the texts drawn in brackets. Left of the origin they count -2, -1, and the
  // first column at the origin is [1], so no [0] is drawn.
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
  // Taking the capture to the frame and releasing it cancels the drag: the mode returns to none
  // and the feedback is dropped.
  SetCapture(frame_);
  ReleaseCapture();
  EXPECT_EQ(St(w).dragMode, kDragNone);
  EXPECT_EQ(St(w).feedback, nullptr);
  // The late release finds no drag, so no event is made and the plan stays unmodified.
  SendMouse(w, MouseAction::kRelease, {X(w, At(2026, 3, 13)), y});
  RunPostedMessages();
  EXPECT_EQ(PlanCountEvents(St(w).plan.slot), 1);
  EXPECT_FALSE(St(w).plan.modified);
  // The window closed in the middle of a move: A stays where it was.
  const int ax = X(w, At(2026, 3, 2)) + 5;
  // A move begins and the window is closed before the release. The plan is unmodified, so the
  // close asks nothing, and reopening from disk finds A where it was.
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
  // An event whose work entry names "Nowhere" is stored with A.
  EventRecordParts lost = plantest::Event("Lost", kCalcDuration, At(2026, 3, 2), {{"Time Only", "Nowhere", 100}});
  lost.fixed.duration = 86400;
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 2), 86400), lost});
  // The boxes are scripted before Open, so the message shown while the plan opens is captured.
  ScriptedMessageBoxes boxes;
  WindowHandle w = Open();
  ASSERT_TRUE(IsWindow(w));
  ASSERT_EQ(boxes.shown().size(), 1u);
  // The window opens anyway, and the single message names what the unreadable record refers to.
  EXPECT_NE(boxes.shown()[0].text.find("Nowhere"), std::string::npos) << boxes.shown()[0].text;
}

TEST_F(PlanWindowTest, AYearViewPastTwoThousandThirtyEightDrawsAndScrollsIn64Bits) {
  // Narrow Year columns: the first view already ends decades after 2038.
  SavePlan({Fixed("A", At(2030, 6, 1), 86400, 1), Fixed("Z", At(2034, 6, 1), 86400, 2)},
           [](PlanHeader* h) {
             h->columnScale = kYear;
             h->columnWidth = kPlanColumnWidthMin;
           });
  WindowHandle w = Open();
  ASSERT_EQ(St(w).viewOrigin, At(2030, 1, 1));
  // The right edge is held in 64 bits, above INT32_MAX.
  ASSERT_GT(St(w).rightEdgeTime, std::int64_t{INT32_MAX});
  // Every event up to 2034 is drawn where its column is.
  PlanEventRectsResult z;
  ASSERT_TRUE(PlanEventRects(St(w), Event(w, "Z"), &z));
  // Z's box is drawn at its year column's x, so the 64-bit axis places events correctly.
  EXPECT_EQ(z.box.left, X(w, At(2034, 6, 1)));
  // Right would take the right edge further from the valid window: refused.
  const std::int64_t right = St(w).rightEdgeTime;
  // Right would push the right edge further out of range, so neither the origin nor the edge
  // changes.
  PressKey(w, kVkRight);
  RunPostedMessages();
  EXPECT_EQ(St(w).viewOrigin, At(2030, 1, 1));
  EXPECT_EQ(St(w).rightEdgeTime, right);
  // Left moves it toward the window: taken, a year at a time.
  PressKey(w, kVkLeft);
  RunPostedMessages();
  EXPECT_EQ(St(w).viewOrigin, At(2029, 1, 1));
  EXPECT_LT(St(w).rightEdgeTime, right);
  // The trough right of the thumb pages toward 2034 only as far as the rules allow.
  PlanWndHScroll(&St(w), kSbPageRight, 0);
  EXPECT_EQ(St(w).viewOrigin, At(2029, 1, 1));
}

TEST_F(PlanWindowTest, APressUnderLine255DoesNothing) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 2), 86400)});
  WindowHandle w = Open();
  PressKey(w, kVkEnd);
  RunPostedMessages();
  PlanWindowState& st = St(w);
  // A window whose rows end exactly at line 255 gets a part row below it.
  const int below = PlanLineTop(kPlanLastLine, st.linesTop, st.lineHeight, st.firstLine) + st.lineHeight;
  if (below + 2 >= st.client.bottom) {
    MoveWindow(w, 0, 0, GetClientRect(w).right, GetClientRect(w).bottom + st.lineHeight / 2);
    RunPostedMessages();
  }
  ASSERT_LT(below + 2, St(w).client.bottom);
  const int x = X(w, At(2026, 3, 9)) + 1;
  // A drag in that part row is below every line, so nothing is created and the plan stays
  // unmodified.
  Drag(w, {x, below + 2}, {X(w, At(2026, 3, 12)) + 1, below + 2});
  EXPECT_EQ(PlanCountEvents(St(w).plan.slot), 1);
  EXPECT_FALSE(St(w).plan.modified);
  // A move of an event on line 255 stops at line 255.
  Drag(w, {x, Y(w, kPlanLastLine)}, {X(w, At(2026, 3, 12)) + 1, Y(w, kPlanLastLine)});
  ASSERT_TRUE(Has(w, "0002"));
  const int ex = X(w, Event(w, "0002").start) + 5;
  Drag(w, {ex, Y(w, kPlanLastLine)}, {ex, below + 2});
  EXPECT_EQ(+Event(w, "0002").line, kPlanLastLine);
}

TEST_F(PlanWindowTest, ASelectedLineOutOfViewStaysSelected) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 2), 86400)});
  WindowHandle w = Open();
  const Point grid{X(w, At(2026, 3, 20)) + 1, Y(w, 2)};
  struct Case {
    const char* what;
    int scrollTo;  // first line when the grid is pressed
    int want;      // the selected line after the press
  } const cases[] = {
      {"in view: cleared", 1, 0},
      {"scrolled away: stays", 20, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlanWndVScroll(&St(w), kSbThumbPosition, 1);
    SendMouse(w, MouseAction::kPress, {St(w).timeLeft / 2, Y(w, 3)});
    SendMouse(w, MouseAction::kRelease, {St(w).timeLeft / 2, Y(w, 3)});
    ASSERT_EQ(St(w).selection.line, 3);
    PlanWndVScroll(&St(w), kSbThumbPosition, c.scrollTo);
    SendMouse(w, MouseAction::kPress, grid);
    SendMouse(w, MouseAction::kRelease, grid);
    RunPostedMessages();
    EXPECT_EQ(St(w).selection.line, c.want);
  }
}

TEST_F(PlanWindowTest, AMoveStopsFollowingOutsideTheTimeAreaAndStoresTheNewStart) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 2), 2 * 86400), Fixed("B", 0, 86400, 2, {"A"})});
  WindowHandle w = Open();
  // Into the number strip and back out: the box stays where it last was inside.
  const int ax = X(w, At(2026, 3, 3));
  const int inside = ax + X(w, At(2026, 3, 5)) - X(w, At(2026, 3, 3));
  SendMouse(w, MouseAction::kPress, {ax, Y(w, 1)});
  SendMouse(w, MouseAction::kMove, {inside, Y(w, 1)}, 0, true);
  // The box as it was at the last point inside the time area.
  const Rect last = St(w).dragRect;
  SendMouse(w, MouseAction::kMove, {St(w).timeLeft / 2, Y(w, 6)}, 0, true);
  EXPECT_EQ(St(w).dragRect.left, last.left);
  EXPECT_EQ(St(w).dragRect.top, last.top);
  SendMouse(w, MouseAction::kRelease, {St(w).timeLeft / 2, Y(w, 6)});
  RunPostedMessages();
  EXPECT_EQ(+Event(w, "A").start, At(2026, 3, 4));
  EXPECT_EQ(+Event(w, "A").line, 1);
  // An event timed from its predecessors stores the start it was dropped
  // at; its timing still follows them.
  const EventEntry b0 = Event(w, "B");
  const int bx = X(w, b0.start) + 5;
  Drag(w, {bx, Y(w, 2)}, {bx + St(w).columnWidth, Y(w, 5)});
  const EventEntry b = Event(w, "B");
  EXPECT_EQ(+b.start, +b0.start);
  EXPECT_EQ(+b.line, 5);
  EventRecord stored;
  // Reads B's raw record from the plan and copies its leading EventRecord out of the bytes, after
  // checking there are enough of them.
  const std::vector<std::uint8_t> bytes = PlanEditReadEvent(St(w).plan, NameKey("B"));
  ASSERT_GE(bytes.size(), sizeof stored);
  std::memcpy(&stored, bytes.data(), sizeof stored);
  // The stored start is the drop point snapped to the resolution, one column right of B's old x,
  // even though the timing keeps B where A ends.
  EXPECT_EQ(+stored.startTime, PlanSnapTimeAtX(St(w), X(w, b0.start) + St(w).columnWidth));
}

TEST_F(PlanWindowTest, ThePlansCloseQuestionCarriesTheWarningIcon) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 2), 86400)});
  WindowHandle w = Open();
  // Creating an event makes the plan modified, so closing asks.
  Drag(w, {X(w, At(2026, 3, 9)) + 1, Y(w, 6)}, {X(w, At(2026, 3, 12)) + 1, Y(w, 6)});
  ScriptedMessageBoxes boxes;
  boxes.Answer(kIdCancel);
  SendMessage(w, kWmClose, 0, 0);
  ASSERT_EQ(boxes.shown().size(), 1u);
  // The low four bits of the style hold the buttons and the next four the icon: Yes, No and Cancel
  // with the exclamation icon.
  EXPECT_EQ(boxes.shown()[0].style & 0xF0, kMbIconExclamation);
  EXPECT_EQ(boxes.shown()[0].style & 0x0F, kMbYesNoCancel);
}

TEST_F(PlanWindowTest, TheStatusBarShowsTheTimeUnderThePointerAndTheSelectedEvent) {
  EventRecordParts a = Fixed("A", At(2026, 3, 2), 86400);
  SetText(a.fixed.description, "First job");
  MakePlan(kWeek, {a, Fixed("B", At(2026, 3, 4), 86400, 2)});
  WindowHandle w = Open();
  // Formats a time as the time box is checked to show it.
  auto text = [](TimeValue t) {
    char buffer[kTimeTextSize] = {};
    TimeFormatDate(TimeToParts(t), "E N e", buffer, sizeof buffer);
    return std::string(buffer);
  };
  // Hovering with nothing selected: the time under the pointer, snapped to days.
  SendMouse(w, MouseAction::kMove, {X(w, At(2026, 3, 10, 16)), Y(w, 7)});
  EXPECT_EQ(GetWindowText(St(w).timeBox), text(At(2026, 3, 11)));
  // Selecting an event: its name and description, and its start.
  const int ax = X(w, At(2026, 3, 2)) + 5;
  // Pressing and releasing on A selects it. The text box shows "name - description" and the time
  // box A's start.
  SendMouse(w, MouseAction::kPress, {ax, Y(w, 1)});
  SendMouse(w, MouseAction::kRelease, {ax, Y(w, 1)});
  RunPostedMessages();
  EXPECT_EQ(GetWindowText(St(w).textBox), "A - First job");
  EXPECT_EQ(GetWindowText(St(w).timeBox), text(At(2026, 3, 2)));
  // One without a description: the name alone.
  const int bx = X(w, At(2026, 3, 4)) + 5;
  SendMouse(w, MouseAction::kPress, {bx, Y(w, 2)});
  SendMouse(w, MouseAction::kRelease, {bx, Y(w, 2)});
  RunPostedMessages();
  EXPECT_EQ(GetWindowText(St(w).textBox), "B");
  // A press in the number strip empties the time box.
  SendMouse(w, MouseAction::kPress, {St(w).timeLeft / 2, Y(w, 5)});
  SendMouse(w, MouseAction::kRelease, {St(w).timeLeft / 2, Y(w, 5)});
  EXPECT_EQ(GetWindowText(St(w).timeBox), "");
}

TEST_F(PlanWindowTest, AfterAMoveTheStatusTimeIsWhereTheTimingPutTheEvent) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 2), 2 * 86400), Fixed("B", At(2026, 3, 4), 86400, 2, {"A"})});
  WindowHandle w = Open();
  // B follows A: moved a line down and three days on, it still starts when A ends.
  const int bx = X(w, At(2026, 3, 4)) + 5;
  // Three days right and a line down. B follows A, which ends two days after it starts, so the
  // timing puts B back at A's end and only the line changes.
  Drag(w, {bx, Y(w, 2)}, {bx + (X(w, At(2026, 3, 7)) - X(w, At(2026, 3, 4))), Y(w, 3)});
  RunPostedMessages();
  ASSERT_EQ(+Event(w, "B").line, 3);
  EXPECT_EQ(+Event(w, "B").start, At(2026, 3, 4));
  char expected[kTimeTextSize] = {};
  TimeFormatDate(TimeToParts(At(2026, 3, 4)), "E N e", expected, sizeof expected);
  // The time box shows where the timing put B, not where the pointer let go.
  EXPECT_EQ(GetWindowText(St(w).timeBox), expected);
}

TEST_F(PlanWindowTest, SelectingAnotherEventRedrawsBothAndMarksOnlyTheNewOne) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 2), 86400), Fixed("B", At(2026, 3, 4), 86400, 2)});
  WindowHandle w = Open();
  auto click = [&](TimeValue t, int line) {
    const Point p{X(w, t) + 5, Y(w, line)};
    SendMouse(w, MouseAction::kPress, p);
    SendMouse(w, MouseAction::kRelease, p);
    RunPostedMessages();
  };
  // A is selected before the recording starts, so only the redraws caused by selecting B are
  // recorded.
  click(At(2026, 3, 2), 1);
  DrawRecording recording;
  click(At(2026, 3, 4), 2);
  EXPECT_EQ(+Event(w, "A").selectedMark, 0);
  EXPECT_EQ(+Event(w, "B").selectedMark, 1);
  PlanEventRectsResult a, b;
  ASSERT_TRUE(PlanEventRects(St(w), Event(w, "A"), &a));
  ASSERT_TRUE(PlanEventRects(St(w), Event(w, "B"), &b));
  int aDrawn = 0, bInverted = 0, aInverted = 0;
  // Counts how the recorded drawing treated each box. A is drawn once as a plain rectangle and
  // never inverted, and B is inverted once.
  for (const DrawRecord& r : recording.records()) {
    if (r.kind == DrawRecord::Kind::kRectangle && r.rect == a.box) ++aDrawn;
    if (r.kind == DrawRecord::Kind::kInvertRect && r.rect == b.box) ++bInverted;
    if (r.kind == DrawRecord::Kind::kInvertRect && r.rect == a.box) ++aInverted;
  }
  EXPECT_EQ(aDrawn, 1);     // A drawn again, plain
  EXPECT_EQ(aInverted, 0);
  EXPECT_EQ(bInverted, 1);  // B drawn inverted
}

TEST_F(PlanWindowTest, AZeroLengthEventIsAMarkThatCanBeSelected) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 2), 86400), Fixed("Zero", At(2026, 3, 4, 12), 0, 3)});
  WindowHandle w = Open();
  PlanEventRectsResult r;
  ASSERT_TRUE(PlanEventRects(St(w), Event(w, "Zero"), &r));
  // A zero duration still gets a box at least kPlanMinimumBoxWidth wide, so it can be hit.
  EXPECT_GE(r.box.right - r.box.left, kPlanMinimumBoxWidth);
  // A press on the box's left edge selects it. The release leaves the duration at 0, so a press
  // alone never stretches.
  SendMouse(w, MouseAction::kPress, {r.box.left, Y(w, 3)});
  SendMouse(w, MouseAction::kRelease, {r.box.left, Y(w, 3)});
  RunPostedMessages();
  EXPECT_EQ(TextOf(St(w).selection.name), "Zero");
  EXPECT_EQ(+Event(w, "Zero").duration, 0);  // a press is no stretch
}

TEST_F(PlanWindowTest, NoTimeLabelIsCutAtTheRightEdge) {
  for (const std::uint16_t scale : {kDay, kWeek, kMonth, kYear}) {
    SCOPED_TRACE(scale);
    MakePlan(scale, {Fixed("A", At(2026, 3, 2), 86400)});
    WindowHandle w = Open();
    DrawRecording recording;
    InvalidateRect(w, nullptr, true);
    UpdateWindow(w);
    DeviceContext* dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    // Labels are measured in the window's first font.
    dc->SelectFont(St(w).fonts[0]);
    int labels = 0;
    for (const DrawRecord& r : recording.OfKind(DrawRecord::Kind::kText)) {
      // The time labels are the texts above linesTop and right of timeLeft. Each is centred on its
      // rectangle, so its right end is the centre plus half the text width, and it must stay left
      // of the client's right edge.
      if (r.rect.bottom > St(w).linesTop || r.rect.left < St(w).timeLeft || r.text.empty()) continue;
      ++labels;
      const int width = dc->GetTextExtent(r.text).width;
      EXPECT_LT(r.rect.left + r.rect.width() / 2 + width / 2, St(w).client.right) << r.text;
    }
    ReleaseDC(w, dc);
    EXPECT_GT(labels, 0);
    // Each scale cleans up its window and its stored plan so the next one starts fresh.
    MdiDestroy(client_, w);
    RunPostedMessages();
    RecDelete(PlanIndexSlot, NameKey("P1"));
  }
}

TEST_F(PlanWindowTest, LinesAreNumberedUpTo255AndNoFurther) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 2), 86400)});
  WindowHandle w = Open();
  PressKey(w, kVkEnd);
  RunPostedMessages();
  DrawRecording recording;
  InvalidateRect(w, nullptr, true);
  UpdateWindow(w);
  std::vector<int> numbers;
  for (const DrawRecord& r : recording.OfKind(DrawRecord::Kind::kText)) {
    // Line numbers are the all-digit texts drawn entirely left of timeLeft.
    if (r.rect.right > St(w).timeLeft || r.text.empty() ||
        r.text.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    numbers.push_back(std::stoi(r.text));
  }
  ASSERT_FALSE(numbers.empty());
  // Numbering runs without a gap from the first line in view and stops at 255.
  EXPECT_EQ(numbers.back(), kPlanLastLine);
  EXPECT_EQ(numbers.front(), St(w).firstLine);
  for (std::size_t i = 1; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
}


// --- Undo, Redo and Explain Event --------------------------------------------

void Command(WindowHandle w, int id) {
  // Sends a command as the menu would, then runs what it posted, so menu state and windows are
  // updated before the next check.
  SendMessage(w, kWmCommand, MakeWParam(static_cast<unsigned>(id), 0), 0);
  RunPostedMessages();
}

// A menu item's text and whether it is enabled.
struct FrameItem {
  std::string text;
  bool enabled = false;
};

class PlanUndoWindowTest : public PlanWindowTest {
 protected:
  // Looks the item up in the frame's menu. A missing id fails the check and returns an empty,
  // disabled item.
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
         // Pulls T's end out to the day three days after its start.
         Drag(w, {r.box.right - 1, Y(w, 3)}, {X(w, At(2026, 3, 5)), Y(w, 3)});
       }},
      {"Stretch of A",
       [](WindowHandle w) {
         PlanEventRectsResult r;
         ASSERT_TRUE(PlanEventRects(St(w), Event(w, "A"), &r));
         // Pulls A's left edge back one day earlier, with its end kept.
         Drag(w, {r.box.left + 1, Y(w, 1)}, {X(w, At(2026, 3, 2)), Y(w, 1)});
       }},
  };
  // Each case opens the window afresh, so its undo history starts empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    WindowHandle w = Open();
    const Records before = AllRecords(St(w).plan.slot);
    EXPECT_FALSE(Item(childwin::kCmdUndo).enabled);
    c.drop(w);
    const Records after = AllRecords(St(w).plan.slot);
    ASSERT_NE(after, before);
    // The undo item names the last step, and the redo item is plain and disabled until something
    // is undone.
    EXPECT_EQ(Item(childwin::kCmdUndo).text, std::string("&Undo ") + c.step + "\tCtrl+Z");
    EXPECT_TRUE(Item(childwin::kCmdUndo).enabled);
    EXPECT_FALSE(Item(childwin::kCmdRedo).enabled);
    EXPECT_EQ(Item(childwin::kCmdRedo).text, "&Redo\tCtrl+Shift+Z");

    // Undo restores every record byte for byte. The step moves to Redo under the same name.
    Command(w, childwin::kCmdUndo);
    EXPECT_EQ(AllRecords(St(w).plan.slot), before);
    EXPECT_FALSE(Item(childwin::kCmdUndo).enabled);
    EXPECT_EQ(Item(childwin::kCmdRedo).text, std::string("&Redo ") + c.step + "\tCtrl+Shift+Z");
    EXPECT_TRUE(Item(childwin::kCmdRedo).enabled);
    Command(w, childwin::kCmdRedo);
    // Redo brings back exactly the records the drop wrote. One record in the slot is not an event,
    // so the count is one fewer than the records.
    EXPECT_EQ(AllRecords(St(w).plan.slot), after);
    EXPECT_EQ(PlanCountEvents(St(w).plan.slot), static_cast<int>(after.size()) - 1);
    // The modified flag is cleared before the window is destroyed.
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
    // A count of 1 fails only the drop's write, so the rollback works. A count of 1000 fails the
    // rollback too.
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
    // The write hook counts writes: it returns -1 to fail one and nullopt to let it go through.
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
    // A failed drop leaves no undo step in either case.
    EXPECT_FALSE(Item(childwin::kCmdUndo).enabled);
    // Only when the rollback worked are the records, A's line and the modified flag exactly as
    // before the drop.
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
  // After the save the plan is unmodified, and the undo step stays.
  ASSERT_EQ(PlanWndSave(w), 1);
  EXPECT_FALSE(St(w).plan.modified);
  EXPECT_TRUE(Item(childwin::kCmdUndo).enabled);  // Save keeps the history

  {
    ScriptedMessageBoxes boxes;
    // The first write of the undo fails; its rollback goes through.
    int writes = 0;
    // Only the first write of the undo fails; the rollback's writes go through.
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
  EXPECT_TRUE(St(w).Modified());
}

TEST_F(PlanUndoWindowTest, CommandsThatEditThePlanAreStepsNamedAfterThem) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 3), 2 * 86400), Fixed("B", At(2026, 3, 9), 86400, 2)});
  WindowHandle w = Open();
  char a[16];
  SetText(a, "A");
  // A's table entry, passed as the event dialog's low word so that the dialog edits A.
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
    // The selection is set per case, because each command names its step from the selected line,
    // the selected name or the entry.
    St(w).selection.line = static_cast<std::uint16_t>(c.line);
    SetText(St(w).selection.name, c.selected);
    // The event dialog edits the selected event when the message's low word
    // is not 0.
    St(w).selection.entry = c.entry;
    {
      // What a dialog of the command writes, in as many changes as it likes.
      PlanWndEditStep step(&St(w), c.command, c.entry);
      EXPECT_EQ(PlanShiftLines(&St(w).plan, 1, 254, 1), 1);
      EXPECT_EQ(PlanShiftLines(&St(w).plan, 1, 254, 1), 1);
      ASSERT_EQ(PlanLoad(&St(w).plan, false, &St(w)), 1);
    }
    // Brings the menu in line with the new history. For a step the item reads "&Undo" and the step
    // name; printing opens no step, so the item stays plain.
    PlanWndFollowState(&St(w));
    // A delete with a line but no name is named after the line; with a name, after the event. The
    // event dialog with an entry is "Changes to" the name, and with entry 0 it is "New Event".
    EXPECT_EQ(Item(childwin::kCmdUndo).text, std::string(c.step).empty()
                                                 ? "&Undo\tCtrl+Z"
                                                 : std::string("&Undo ") + c.step + "\tCtrl+Z");
  }
}

TEST_F(PlanUndoWindowTest, AnEventRenamedInItsDialogIsNamedAsItIsNowInTheUndoItem) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 3), 2 * 86400)});
  WindowHandle w = Open();
  SetText(St(w).selection.name, "A");
  St(w).selection.entry = static_cast<std::uint16_t>(PlanFindEntry(St(w).plan, NameKey("A")));
  {
    // The step is opened while the selection still reads "A".
    PlanWndEditStep step(&St(w), static_cast<int>(kMsgPlanEventDialog), St(w).selection.entry);
    EXPECT_EQ(PlanShiftLines(&St(w).plan, 1, 254, 1), 1);
    // The dialog's OK renamed the event and the selection follows it.
    SetText(St(w).selection.name, "Renamed");
  }
  PlanWndFollowState(&St(w));
  EXPECT_EQ(Item(childwin::kCmdUndo).text, "&Undo Changes to Renamed\tCtrl+Z");
}

TEST_F(PlanUndoWindowTest, ExplainEventFollowsTheSelectionAndGoesWithTheWindow) {
  MakePlan(kWeek, {Fixed("A", At(2026, 3, 3), 2 * 86400), Fixed("B", At(2026, 3, 9), 86400, 2)});
  WindowHandle w = Open();
  // Explain is disabled until an event is selected.
  EXPECT_FALSE(Item(childwin::kCmdExplainEvent).enabled);
  SendMouse(w, MouseAction::kPress, {X(w, At(2026, 3, 4)), Y(w, 1)});
  SendMouse(w, MouseAction::kRelease, {X(w, At(2026, 3, 4)), Y(w, 1)});
  RunPostedMessages();
  EXPECT_TRUE(Item(childwin::kCmdExplainEvent).enabled);
  Command(w, childwin::kCmdExplainEvent);
  ASSERT_NE(St(w).explain, nullptr);
  const std::string a = St(w).explainText;
  // A prefix test: rfind from position 0 matches only at the start. The text opens with the event,
  // its line and the plan.
  EXPECT_EQ(a.rfind("Event \"A\" on line 1 of plan \"P1\"\n", 0), 0u) << a;
  // Beside the plan window, not over the frame's menu, owned by the frame.
  const Rect plan = GetWindowRect(w);
  const Rect beside = GetWindowRect(St(w).explain);
  const Rect frame = GetWindowRect(frame_);
  // The explain window lies beside the plan window or below its top, never above the frame's
  // bottom or the plan's top, and the frame owns it.
  EXPECT_TRUE(beside.left >= plan.right || beside.right <= plan.left || beside.top >= plan.top)
      << beside.left << "," << beside.top;
  EXPECT_GE(beside.top, std::min(plan.top, frame.bottom));
  EXPECT_EQ(GetWindow(St(w).explain, kGwOwner), frame_);
  char key[16];
  SetText(key, "A");
  // The window shows exactly what PlanExplainText produces for A's entry.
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
  // With the flag cleared the window is destroyed at once, and the explain window goes with it.
  St(w).plan.modified = false;
  MdiDestroy(client_, w);
  RunPostedMessages();
  EXPECT_FALSE(IsWindow(explain));
}

}  // namespace
}  // namespace tavlin
