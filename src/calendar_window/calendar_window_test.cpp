/*
 * Drives the calendar window end to end through the platform test layer. The fixture opens
 * calendar children in a frame with hourly rows from 07:00 and a pinned clock. Its helpers press,
 * drag and release the mouse, scroll, and read back the schedule list, the selection and the
 * stored segment words. Each test then checks what the user would see (drawing records, rendered
 * pixels, message boxes, menus) and what the record and catalog hold after selecting days,
 * painting time, making, renaming or deleting schedules, importing, saving and closing. Modal
 * dialogs and message boxes are answered by scripted drivers created before the action that opens
 * them.
 */
#include "calendar_window/calendar_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar_store.h"
#include "calendar_window/calendar_dialogs.h"
#include "catalog/catalog.h"
#include "childwin/childwin_test_support.h"
#include "os/clock.h"
#include "os/message_box.h"
#include "platform/common_dialogs.h"
#include "platform/device_context.h"
#include "platform/dialog.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/platform_test_support.h"
#include "platform/test_hooks.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "recfile/rec_file.h"
#include "resources/calendar_dialogs.h"
#include "settings/settings.h"

namespace tavlin {
namespace {

using namespace platform;  // NOLINT: the test speaks the layer's vocabulary throughout

// Integer midpoint, rounded down, so a click aimed here lies inside the rectangle at any size.
Point Centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The calendar window in the child-window fixture: its dialogs and the
// accelerators it switches to, today 15 December 1993, the profile settings.
class CalendarWindowTest : public childwin::ChildWindowFixture {
 protected:
  static void SetUpTestSuite() {
    ChildWindowFixture::SetUpTestSuite();
    for (const DialogTemplate& t : CalendarDialogTemplates()) RegisterDialogTemplate(t);
    // The table the calendar window switches to; the first test checks that it becomes the current
    // one.
    RegisterAccelerators({"ACCTABLE_NODELETE", {{'N', kAccelControl, 1}, {'S', kAccelControl, 4}}});
  }

  void SetUp() override {
    procedure = WNDPROCCAL;
    ChildWindowFixture::SetUp();
    // Hourly rows from 07:00 are what the tests count on: scroll 7 on opening, row 1 at 08:00,
    // dayStart 420.
    ProfileWrite("CalDayTimeRes", "60");
    ProfileWrite("CalDayTimeStart", "07:00");
    // A fixed clock makes every new calendar open on 15 December 1993.
    SetToday("1993-12-15 10:00:00");
  }

  void TearDown() override {
    // Nothing left to ask about: the windows go without questions.
    EnumChildWindows(client_, [](WindowHandle w) {
      // Windows that are not calendars have no state and are passed over; returning true keeps the
      // enumeration going over all children.
      if (CalendarWindowState* st = CalWndState(w)) st->modified = false;
      return true;
    });
    // An empty function puts the real clock back, so the pinned date does not reach later suites.
    SetClockForTest({});
    ChildWindowFixture::TearDown();
  }

  static void SetToday(const char* when) {
    // The parse result is dereferenced at once, so each caller must pass a well-formed "YYYY-MM-DD
    // HH:MM:SS".
    const std::int64_t now = *ParseWallClock(when);
    // The time is captured by value, so the clock stays put until the next SetToday or the
    // teardown.
    SetClockForTest([now] { return now; });
  }

  WindowHandle Open(const std::string& name) { return OpenChild(kKindCalendar, name); }

  // Both accessors dereference without a check and are only for windows whose state exists.
  static CalendarWindowState& St(WindowHandle w) { return *CalWndState(w); }
  static CalendarRecord& Cal(WindowHandle w) { return *CalWndRecord(w); }

  // Returns the first cell whose day bits equal day, 7 being the grid's columns; with no such day
  // the failure is recorded and an empty rectangle returned, whose centre is the origin.
  static Rect CellOfDay(WindowHandle w, int day) {
    const CalendarWindowState& st = St(w);
    for (int i = 0; i < kGridCells; ++i) {
      if ((st.cells[i] & kCellDayMask) == day) return CalCellRect(st.layout, i / 7, i % 7);
    }
    ADD_FAILURE() << "no day " << day;
    return {};
  }

  // Press, one move and release, then the posted messages run so the selection change posted on
  // release reaches the schedule list before the test reads it.
  static void Drag(WindowHandle w, Point from, Point to) {
    SendMouse(w, MouseAction::kPress, from);
    SendMouse(w, MouseAction::kMove, to, 0, true);
    SendMouse(w, MouseAction::kRelease, to);
    RunPostedMessages();
  }
  // Start and end on one point: a run of a single cell, column or row.
  static void Click(WindowHandle w, Point at) { Drag(w, at, at); }
  // On a profile row a click flips that row's time, as the 08:00 test shows by clicking twice.
  static void ClickRow(WindowHandle w, int row) {
    Click(w, Centre(CalRowBarRect(St(w).layout, row)));
  }
  static void ScrollProfile(WindowHandle w, unsigned code, int position = 0) {
    // The position goes in the high word next to the code; only thumb tracking uses it.
    SendMessage(w, kWmVScroll, MakeWParam(code, static_cast<unsigned>(position)),
                WindowParam(St(w).profile_bar));
  }
  static void ScrollMonth(WindowHandle w, int id, unsigned code) {
    // Scrolls the month or year bar by its control id and runs the posted messages, so the new
    // month is built before the test looks.
    SendMessage(w, kWmHScroll, MakeWParam(code, 0), WindowParam(GetDlgItem(w, id)));
    RunPostedMessages();
  }
  static std::vector<std::string> ListLines(WindowHandle w) {
    std::vector<std::string> out;
    WindowHandle list = GetDlgItem(w, kCalScheduleList);
    for (int i = 0; i < ComboGetCount(list); ++i) out.push_back(ComboGetText(list, i));
    return out;
  }
  // Copies the words up to and including the first whose end bits reach kMinutesPerDay, so what
  // lies after the end of the day does not enter comparisons; with no such word all are copied.
  static std::vector<std::uint16_t> Segments(const ScheduleEntry& e) {
    std::vector<std::uint16_t> out;
    for (std::uint16_t word : e.segments) {
      out.push_back(word);
      if ((word & kSegmentEndMask) == kMinutesPerDay) break;
    }
    return out;
  }
  static int SelectedCount(WindowHandle w) {
    int n = 0;
    for (std::uint16_t c : St(w).cells) n += (c & kCellSelected) ? 1 : 0;
    return n;
  }

  // Makes a schedule of `type` from the current selection, named `name`.
  void NewSchedule(WindowHandle w, int type_index, const std::string& name) {
    // The driver must exist before the click that opens the dialog. For a day selection type index
    // 0 is Do Not Repeat, 1 Every Month and 2 Every Year, as the list offered in the
    // duplicate-name test shows; 105 takes the name.
    ModalDialogDriver driver;
    driver.OnDialog(kDlgNewSchedule, [&](WindowHandle d) {
      ChooseComboItem(d, 131, type_index);
      TypeText(d, 105, name);
      ClickButton(d, 1);
    });
    ClickButton(w, kCalButtonNew);
    RunPostedMessages();
    // An empty unhandled list means the dialog went as scripted; the refusal tests instead expect
    // the dialog's id in it.
    EXPECT_TRUE(driver.unhandled().empty());
  }
};

// The segment words of a new calendar's Default schedule as Segments returns them; tests compare
// with it to show a profile came back as it was.
const std::vector<std::uint16_t> kUntitledProfile = {0x81E0, 0x02D0, 0x830C, 0x03FC, 0x85A0};

TEST_F(CalendarWindowTest, ANewCalendarOpensOnTodayWithItsDefaultLoaded) {
  WindowHandle w = Open("UNTITLED");
  ASSERT_TRUE(CalWndState(w));
  EXPECT_EQ(GetWindowText(w), "Calendar: UNTITLED");
  EXPECT_EQ(ListLines(w), std::vector<std::string>{"1.  DEFAULT (Default)"});
  EXPECT_EQ(ComboGetCurSel(GetDlgItem(w, kCalScheduleList)), 0);
  const CalendarWindowState& st = St(w);
  EXPECT_EQ(st.shown.mon, 11);
  EXPECT_EQ(st.shown.mday, 15);
  EXPECT_EQ(SelectedCount(w), 1);
  // Row 2, column 3 holds the 15th, and the cell holds nothing besides the day and the selected
  // flag.
  EXPECT_EQ(st.cells[3 + 14], 15 | kCellSelected) << "1 December 1993 is a Wednesday";
  EXPECT_EQ(st.loaded, 0);
  EXPECT_EQ(Segments(st.unchanged), kUntitledProfile);
  EXPECT_FALSE(st.modified);
  // Start 07:00 at hourly rows puts the first shown row at scroll position 7, and the bar agrees.
  EXPECT_EQ(st.scroll, 7);
  EXPECT_EQ(GetScrollPos(st.profile_bar, kSbCtl), 7);
  EXPECT_TRUE(IsWindowEnabled(st.buttons[0]));
  EXPECT_FALSE(IsWindowEnabled(st.buttons[3])) << "Revert waits for a time edit";
  const Rect client = GetClientRect(w);
  EXPECT_EQ(client.width(), st.layout.client.width);
  EXPECT_EQ(client.height(), st.layout.client.height);

  // The frame's menu follows the command bitmap; the keys lose Delete.
  MenuItemInfo info;
  ASSERT_TRUE(FindMenuItem(GetMenu(frame_), 12, &info));
  EXPECT_FALSE(info.enabled);
  ASSERT_TRUE(FindMenuItem(GetMenu(frame_), 20, &info));
  EXPECT_TRUE(info.enabled);
  ASSERT_TRUE(FindMenuItem(GetMenu(frame_), 34, &info));
  EXPECT_FALSE(info.enabled);
  EXPECT_EQ(CurrentAccelerators(), LoadAccelerators("ACCTABLE_NODELETE"));
}

TEST_F(CalendarWindowTest, PaintingShowsGreyDaysOutlinesAndProfileColours) {
  WindowHandle w = Open("UNTITLED");
  // An Every Month schedule for the 20th and 21st greys those days only.
  Drag(w, Centre(CellOfDay(w, 20)), Centre(CellOfDay(w, 21)));
  NewSchedule(w, 1, "Payday");
  ASSERT_EQ(Cal(w).countEveryMonth, 1);
  // Created before the repaint is asked for, so everything UpdateWindow draws is recorded.
  DrawRecording recording;
  InvalidateRect(w, nullptr, true);
  UpdateWindow(w);
  const CalendarWindowState& st = St(w);
  int grey = 0;
  int blue = 0;
  for (const DrawRecord& r : recording.OfKind(DrawRecord::Kind::kRectangle)) {
    if (r.window != w) continue;
    // Only filled rectangles in the governed grey count, one per day of the new schedule.
    if (!r.hollow && r.fill == Rgb(192, 192, 192)) ++grey;
    if (r.color == Rgb(0, 0, 255)) ++blue;
  }
  EXPECT_EQ(grey, 2);
  // Both days of the run are still selected after the schedule is made, hence two outlines.
  EXPECT_EQ(blue, 2) << "the selected run is outlined";
  int green = 0;
  int red = 0;
  for (const DrawRecord& r : recording.OfKind(DrawRecord::Kind::kFillRect)) {
    if (r.color == Rgb(0, 255, 0)) ++green;
    if (r.color == Rgb(255, 0, 0)) ++red;
  }
  // Eleven rows are shown (07:00 to 17:00), each one whole-hour run at this resolution.
  EXPECT_EQ(green + red, kCalProfileRows) << "whole-hour runs: one fill a row";
  EXPECT_EQ(green, 8) << "08-12 and 13-17 of the rows 07:00-17:00";
  EXPECT_FALSE(recording.WithText("December, 1993").empty());
  EXPECT_FALSE(recording.WithText("07:00").empty());
  EXPECT_FALSE(recording.WithText("Days 20 to 21 of each month.").empty());

  const Image image = RenderWindow(w);
  ASSERT_FALSE(image.IsNull());
  // With scroll 7, row 1 is 08:00, inside the Default's available time.
  const Point in_bar = Centre(CalRowBarRect(st.layout, 1));  // 08:00, available
  EXPECT_EQ(image.Pixel(in_bar.x, in_bar.y), Rgb(0, 255, 0));
}

TEST_F(CalendarWindowTest, TheSelectedDaysBracketStopsAboveTheLabelsUnderIt) {
  WindowHandle w = Open("UNTITLED");
  DrawRecording recording;
  InvalidateRect(w, nullptr, true);
  UpdateWindow(w);
  const CalLayout& l = St(w).layout;
  const std::vector<DrawRecord> band = recording.WithText("- For Selected Days -");
  ASSERT_FALSE(band.empty());
  // The bracket: the lines that start or end in the band's row, beside its
  // text or at its ends.
  int bracket = 0;
  // Only lines with an end inside the band's row and lying within its width count as the bracket.
  for (const DrawRecord& r : recording.OfKind(DrawRecord::Kind::kLine)) {
    if (r.window != w) continue;
    const bool in_band = (r.from.y >= l.band.top && r.from.y < l.band.bottom) ||
                         (r.to.y >= l.band.top && r.to.y < l.band.bottom);
    const bool across = r.from.x >= l.band.left && r.to.x <= l.band.right && r.from.x <= l.band.right;
    if (!in_band || !across) continue;
    ++bracket;
    // No bracket line may come down to either label under it.
    EXPECT_LT(std::max(r.from.y, r.to.y), l.time_header.top) << "a bracket line runs down to \"Time\"";
    EXPECT_LT(std::max(r.from.y, r.to.y), l.list_label.top) << "a bracket line runs down to the list's label";
  }
  EXPECT_GE(bracket, 4) << "two ends and two lines beside the text";
}

TEST_F(CalendarWindowTest, AMinimisedWindowDrawsItsIcon) {
  WindowHandle w = Open("UNTITLED");
  ShowWindow(w, kSwMinimize);
  ASSERT_TRUE(IsIconic(w));
  DrawRecording recording;
  InvalidateRect(w, nullptr, true);
  // The paint message is sent straight away rather than waiting for an update.
  SendMessage(w, kWmPaint, 0, 0);
  const std::vector<DrawRecord> icons = recording.OfKind(DrawRecord::Kind::kIcon);
  ASSERT_FALSE(icons.empty());
  EXPECT_EQ(icons[0].text, "ICON_CALENDAR");
  // A minimised window draws no month at all.
  EXPECT_TRUE(recording.WithText("December, 1993").empty());
}

TEST_F(CalendarWindowTest, MovingFrom31JanuaryToFebruaryLeavesNoDaySelected) {
  // 31 January 1994; the months count from 0 and the years from 1900, as the checks below read.
  SetToday("1994-01-31 09:00:00");
  WindowHandle w = Open("UNTITLED");
  ASSERT_EQ(St(w).shown.mday, 31);
  // Row 0 is clicked so a time edit exists before the month changes.
  Click(w, Centre(CalRowBarRect(St(w).layout, 0)));  // a time edit, still on screen after the move
  const MinuteMap map = St(w).map;
  // One month forward, to February, which has no 31st: nothing stays selected, and the edited map
  // stays because no schedule is loaded.
  ScrollMonth(w, kCalMonthBar, kSbLineRight);
  EXPECT_EQ(St(w).shown.mon, 1);
  EXPECT_EQ(SelectedCount(w), 0);
  EXPECT_EQ(St(w).map, map) << "no schedule is loaded anew";
  EXPECT_TRUE(St(w).time_edited);
  // A selected day that exists in the next month is carried, with its schedule.
  Click(w, Centre(CellOfDay(w, 10)));
  ScrollMonth(w, kCalYearBar, kSbLineLeft);
  EXPECT_EQ(St(w).shown.year, 93);
  EXPECT_EQ(St(w).shown.mday, 10);
  EXPECT_EQ(SelectedCount(w), 1);
  EXPECT_FALSE(St(w).time_edited);
}

TEST_F(CalendarWindowTest, WholeWeekdayColumnsStaySelectedAcrossMonths) {
  WindowHandle w = Open("UNTITLED");
  const CalLayout& l = St(w).layout;
  // Dragging over header columns 1 and 2 marks every cell of both columns, days or not: two
  // columns of six cells, 12 cells.
  Drag(w, Centre(CalHeaderColumnRect(l, 1)), Centre(CalHeaderColumnRect(l, 2)));
  EXPECT_EQ(SelectedCount(w), 12);
  EXPECT_EQ(ListLines(w), std::vector<std::string>{"1.  DEFAULT (Default)"});
  // A month back, the same whole columns stay selected, including cell 1 in the first row.
  ScrollMonth(w, kCalMonthBar, kSbLineLeft);
  EXPECT_EQ(SelectedCount(w), 12);
  EXPECT_TRUE(St(w).cells[1] & kCellSelected);
}

TEST_F(CalendarWindowTest, TheProfileScrollsToTheLastRowsOfTheDay) {
  WindowHandle w = Open("UNTITLED");
  // Bottom is highest: 24 hourly steps less the 11 rows shown, 13.
  ScrollProfile(w, kSbBottom);
  EXPECT_EQ(St(w).scroll, 13);
  EXPECT_EQ(CalTimeLabel(CalRowMinute(0, St(w).scroll, St(w).resolution)), "13:00");
  ScrollProfile(w, kSbLineDown);
  EXPECT_EQ(St(w).scroll, 13);
  // A page is the 11 rows shown: 13 - 11 = 2.
  ScrollProfile(w, kSbPageUp);
  EXPECT_EQ(St(w).scroll, 2);
  ScrollProfile(w, kSbThumbTrack, 5);
  EXPECT_EQ(GetScrollPos(St(w).profile_bar, kSbCtl), 5);
  // dayStart stays 420 minutes, 07:00, whatever the scroll.
  EXPECT_EQ(Cal(w).dayStart, 420) << "scrolling does not change the start";
}

TEST_F(CalendarWindowTest, TheWheelOverTheTimeRowsScrollsThemThreeANotch) {
  WindowHandle w = Open("UNTITLED");
  const platform::Rect profile = St(w).layout.profile;
  const Point rows{(profile.left + profile.right) / 2, (profile.top + profile.bottom) / 2};
  const int first = St(w).scroll;
  // One notch down moves three rows.
  ASSERT_TRUE(SendWheel(w, rows, -1));
  EXPECT_EQ(St(w).scroll, first + 3);
  EXPECT_EQ(GetScrollPos(St(w).profile_bar, kSbCtl), first + 3);
  ASSERT_TRUE(SendWheel(w, rows, -10));
  // Ten notches would be 30 rows; the scroll stops at highest, 13.
  EXPECT_EQ(St(w).scroll, 13) << "no further than the last rows";
  ASSERT_TRUE(SendWheel(w, rows, 1));
  EXPECT_EQ(St(w).scroll, 10);
  // Elsewhere in the window the wheel scrolls nothing.
  ASSERT_TRUE(SendWheel(w, {St(w).layout.grid.left + 2, St(w).layout.grid.top + 2}, 1));
  EXPECT_EQ(St(w).scroll, 10);
}

// 23:20 is minute 1400; the first shown row cannot go past highest, 13, so the profile opens on
// 13:00 to 23:00.
TEST_F(CalendarWindowTest, AStartBeyondTheLastRowsShowsTheEndOfTheDay) {
  ProfileWrite("CalDayTimeStart", "23:20");
  WindowHandle w = Open("UNTITLED");
  EXPECT_EQ(Cal(w).dayStart, 1400);
  EXPECT_EQ(St(w).scroll, 13);
  // Row 10 from scroll 13 is 23:00.
  ClickRow(w, 10);  // 23:00-24:00, unavailable before, becomes available
  // Minute 1379, 22:59, lies in the row above and stays unavailable.
  EXPECT_TRUE(CalMinuteUnavailable(St(w).map, 1379));
  EXPECT_EQ(Segments(Cal(w).schedules[0]),
            (std::vector<std::uint16_t>{0x81E0, 0x02D0, 0x830C, 0x03FC, 0x8564, 0x05A0}));
  for (int m = 1380; m < 1440; ++m) ASSERT_FALSE(CalMinuteUnavailable(St(w).map, m));
}

TEST_F(CalendarWindowTest, ClickingThe0800RowTwiceMakesItUnavailableAndBack) {
  WindowHandle w = Open("UNTITLED");
  ClickRow(w, 1);
  EXPECT_EQ(Segments(Cal(w).schedules[0]),
            (std::vector<std::uint16_t>{0x821C, 0x02D0, 0x830C, 0x03FC, 0x85A0}));
  EXPECT_TRUE(St(w).modified);
  EXPECT_TRUE(St(w).time_edited);
  EXPECT_TRUE(IsWindowEnabled(St(w).buttons[3]));
  ClickRow(w, 1);
  EXPECT_EQ(Segments(Cal(w).schedules[0]), kUntitledProfile);
  // Dragging 07:00 to 09:00 paints by the first row's state (unavailable: all available).
  Drag(w, Centre(CalRowBarRect(St(w).layout, 0)), Centre(CalRowBarRect(St(w).layout, 2)));
  EXPECT_EQ(Segments(Cal(w).schedules[0]),
            (std::vector<std::uint16_t>{0x81A4, 0x02D0, 0x830C, 0x03FC, 0x85A0}));
  // A release outside the profile only removes the marks.
  const std::vector<std::uint16_t> before = Segments(Cal(w).schedules[0]);
  // The release lands on the description, outside the area the drag began in, so no time is
  // painted and only the row marks go.
  Drag(w, Centre(CalRowBarRect(St(w).layout, 4)), Centre(St(w).layout.description));
  EXPECT_EQ(Segments(Cal(w).schedules[0]), before);
  for (std::uint16_t mark : St(w).row_marks) EXPECT_EQ(mark, 0);
}

TEST_F(CalendarWindowTest, TooManyStretchesAreRefusedAndTheStoredProfileKept) {
  WindowHandle w = Open("UNTITLED");
  // From the top, rows 0 to 10 are 00:00 to 10:00.
  ScrollProfile(w, kSbTop);
  for (int row : {0, 2, 4, 6}) ClickRow(w, row);  // eleven changes of state: twelve words
  ASSERT_EQ(Segments(Cal(w).schedules[0]).size(), 12u);
  const ScheduleEntry stored = Cal(w).schedules[0];
  ScriptedMessageBoxes boxes;
  // A thirteenth word would be needed, over the limit of 12: the error box comes up and the stored
  // entry keeps every byte, while the map shows the change.
  ClickRow(w, 10);  // 10:00-11:00 unavailable: thirteen changes
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            "Reduce the number of time segments.  The limit of 12 segments has been exceeded.");
  EXPECT_EQ(boxes.shown()[0].caption, "Error");
  EXPECT_EQ(std::memcmp(&Cal(w).schedules[0], &stored, sizeof stored), 0);
  EXPECT_TRUE(CalMinuteUnavailable(St(w).map, 600)) << "the change stays on screen";
  // The flag is set even though the record did not change.
  EXPECT_TRUE(St(w).modified);
}

TEST_F(CalendarWindowTest, RevertRestoresTheProfileAsLoadedAfterStoredEdits) {
  WindowHandle w = Open("UNTITLED");
  ClickRow(w, 1);
  ClickRow(w, 3);
  ClickRow(w, 8);
  ASSERT_NE(Segments(Cal(w).schedules[0]), kUntitledProfile);
  // Revert puts the profile as loaded back into the record after three stored edits.
  ClickButton(w, kCalButtonRevert);
  RunPostedMessages();
  EXPECT_EQ(Segments(Cal(w).schedules[0]), kUntitledProfile);
  MinuteMap expected;
  // The map is rebuilt from the restored words, so it matches a map made from them here.
  CalSegmentsToBitmap(Cal(w).schedules[0], &expected);
  EXPECT_EQ(St(w).map, expected);
  EXPECT_FALSE(St(w).time_edited);
  // Revert is disabled again until the next time edit.
  EXPECT_FALSE(IsWindowEnabled(St(w).buttons[3]));
}

TEST_F(CalendarWindowTest, ClosingAnUnchangedCalendarAsksNothing) {
  WindowHandle w = Open("UNTITLED");
  ScriptedMessageBoxes boxes;
  SendMessage(w, kWmClose, 0, 0);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(boxes.shown().empty());
  // The save-new path is never taken for an unchanged calendar.
  EXPECT_EQ(save_new_calls, 0);
}

TEST_F(CalendarWindowTest, ClosingAModifiedUntitledCalendarAsksForAName) {
  WindowHandle w = Open("UNTITLED");
  ClickRow(w, 1);
  // The first answer is taken as Cancel, as the window staying open shows.
  save_new_answer = 2;
  SendMessage(w, kWmClose, 0, 0);
  ASSERT_TRUE(IsWindow(w)) << "Cancel keeps the window";
  // The save-new prompt was given the calendar catalog's slot.
  EXPECT_EQ(save_new_slot, CalendarSlot);
  save_new_answer = 1;
  save_new_name = "Office";
  SendMessage(w, kWmClose, 0, 0);
  EXPECT_FALSE(IsWindow(w));
  CalendarRecord back;
  ASSERT_GT(CalReadRecord(CalendarSlot, "Office", &back), 0);
  // The saved Office holds the single 08:00 edit, the same words as after one click in the 08:00
  // test.
  EXPECT_EQ(Segments(back.schedules[0]),
            (std::vector<std::uint16_t>{0x821C, 0x02D0, 0x830C, 0x03FC, 0x85A0}));

  WindowHandle other = Open("UNTITLED");
  ClickRow(other, 1);
  save_new_answer = 23;  // "Do Not Save"
  SendMessage(other, kWmClose, 0, 0);
  EXPECT_FALSE(IsWindow(other));
  // "Do Not Save" closes the window without writing an UNTITLED record.
  EXPECT_EQ(CalReadRecord(CalendarSlot, "UNTITLED", &back), 0);
}

TEST_F(CalendarWindowTest, ClosingAModifiedNamedCalendarAsksToSave) {
  CalendarRecord office;
  // Office is written to the catalog first, so the window opens a named calendar.
  CalMakeUntitled(&office);
  SetText(office.calName, "Office");
  ASSERT_GT(CalWriteRecord(CalendarSlot, office), 0);
  WindowHandle w = Open("Office");
  EXPECT_EQ(GetWindowText(w), "Calendar: Office");
  ClickRow(w, 1);
  ScriptedMessageBoxes boxes;
  // Cancel on the save question keeps the window.
  boxes.Answer(kIdCancel);
  SendMessage(w, kWmClose, 0, 0);
  ASSERT_TRUE(IsWindow(w));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Calendar \"Office\" has been modified.  Save changes ?");
  EXPECT_EQ(boxes.shown()[0].caption, "Calendar");

  // A write that fails keeps the window open with message 21.
  const std::int16_t slot = CalendarSlot;
  // Slot 0 makes the write fail; the real slot is put back before any assertion can end the test
  // early.
  CalendarSlot = 0;
  boxes.Clear();
  boxes.Answer(kIdYes);
  SendMessage(w, kWmClose, 0, 0);
  CalendarSlot = slot;
  ASSERT_TRUE(IsWindow(w));
  // Two boxes: the save question, then the failure with the hand icon under "Close".
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[1].caption, "Close");
  EXPECT_NE(boxes.shown()[1].text.find("while trying to save calendar data."), std::string::npos);
  EXPECT_EQ(boxes.shown()[1].style & kMbIconMask, kMbIconHand);

  boxes.Clear();
  boxes.Answer(kIdYes);
  SendMessage(w, kWmClose, 0, 0);
  EXPECT_FALSE(IsWindow(w));
  CalendarRecord back;
  ASSERT_GT(CalReadRecord(CalendarSlot, "Office", &back), 0);
  // With the slot restored, Yes saves and closes, and the record read back starts with the 08:00
  // edit.
  EXPECT_EQ(back.schedules[0].segments[0], 0x821C);
}

TEST_F(CalendarWindowTest, ACalendarThatCannotBeReadIsNotShownAndTheUserIsTold) {
  ScriptedMessageBoxes boxes;
  WindowHandle w = Open("Missing");
  // A calendar that cannot be read gets no window, and one box says so.
  EXPECT_FALSE(IsWindow(w));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "\"Missing\" cannot be read.  It is not opened.");
}

TEST_F(CalendarWindowTest, SaveAndSaveAs) {
  WindowHandle w = Open("UNTITLED");
  // Untitled Save returns 0 and goes to Save As.
  EXPECT_EQ(CalSave(w), 0) << "an untitled calendar goes to Save As";
  CalendarRecord open;
  // "Open" is already in the fixture's catalog.
  ASSERT_GT(CalReadRecord(CalendarSlot, "Open", &open), 0);
  EXPECT_GT(CalSaveAs(w, "Open"), 0) << "a name in use is refused";
  EXPECT_EQ(TextOf(Cal(w).calName), "UNTITLED");
  ClickRow(w, 1);
  // Save As to a free name returns 1, renames the window and clears the flag.
  EXPECT_EQ(CalSaveAs(w, "Shop"), 1);
  EXPECT_EQ(GetWindowText(w), "Calendar: Shop");
  EXPECT_FALSE(St(w).modified);
  // The second click flips 08:00 back, so the saved Shop matches the untitled profile.
  ClickRow(w, 1);
  EXPECT_EQ(CalSave(w), 1);
  EXPECT_FALSE(St(w).modified);
  CalendarRecord back;
  ASSERT_GT(CalReadRecord(CalendarSlot, "Shop", &back), 0);
  EXPECT_EQ(Segments(back.schedules[0]), kUntitledProfile);
}

// Saving into a full calendar catalog says so and how many it holds; the
// calendar stays unsaved in its window and the catalog as it was.
TEST_F(CalendarWindowTest, SaveAsIntoAFullCatalogSaysItIsFull) {
  // Fills the catalog with records named R0, R1 and so on until a write does not take all 308
  // bytes; the first 16 bytes, cleared each time, hold the name.
  std::vector<std::uint8_t> record(308, 0);
  for (int i = 0;; ++i) {
    const std::string name = "R" + std::to_string(i);
    std::memset(record.data(), 0, 16);
    std::memcpy(record.data(), name.data(), name.size());
    if (CatalogWrite(CalendarSlot, record.data(), 308) != 308) break;
  }
  // The count is taken once the catalog is full; the message must give exactly this number.
  const std::int32_t count = RecFileInfo(CalendarSlot, kRecInfoRecordCount, 0);
  WindowHandle w = Open("UNTITLED");
  ClickRow(w, 1);
  ScriptedMessageBoxes boxes;
  EXPECT_LE(CalSaveAs(w, "Shop"), 0);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text.rfind("The calendar catalog is full: it holds " + std::to_string(count) + " calendars", 0),
            0u)
      << boxes.shown()[0].text;
  EXPECT_TRUE(St(w).modified);
  CalendarRecord none;
  EXPECT_LE(CalReadRecord(CalendarSlot, "Shop", &none), 0);
  // The refused save adds no record.
  EXPECT_EQ(RecFileInfo(CalendarSlot, kRecInfoRecordCount, 0), count);
}

TEST_F(CalendarWindowTest, SchedulesOfEachTypeGovernTheirDaysOnceSaved) {
  WindowHandle w = Open("UNTITLED");
  // Do Not Repeat for 24-26 December 1993; its profile edited once it is made.
  Drag(w, Centre(CellOfDay(w, 24)), Centre(CellOfDay(w, 26)));
  NewSchedule(w, 0, "Holidays");
  ASSERT_EQ(TextOf(CalScheduleAt(&Cal(w), St(w).loaded)->schedName), "Holidays");
  ScrollProfile(w, kSbTop);
  // From the top, row 0 is 00:00 to 01:00; the edit goes to the loaded Holidays, and the Default
  // keeps its words.
  ClickRow(w, 0);  // 00:00-01:00 available, in Holidays only
  EXPECT_EQ(Segments(Cal(w).schedules[0]), kUntitledProfile);
  // Every Month for the 5th-7th, Every Year for 10 December.
  Drag(w, Centre(CellOfDay(w, 5)), Centre(CellOfDay(w, 7)));
  NewSchedule(w, 1, "Monthly");
  Click(w, Centre(CellOfDay(w, 10)));
  NewSchedule(w, 2, "Yearly");
  // A Pattern of Saturdays.
  Click(w, Centre(CalHeaderColumnRect(St(w).layout, 6)));
  {
    ModalDialogDriver driver;
    std::vector<std::string> offered;
    driver.OnDialog(kDlgNewSchedule, [&](WindowHandle d) {
      for (int i = 0; i < ComboGetCount(GetDlgItem(d, 131)); ++i)
        offered.push_back(ComboGetText(GetDlgItem(d, 131), i));
      TypeText(d, 105, "Weekend");
      ClickButton(d, 1);
    });
    ClickButton(w, kCalButtonNew);
    RunPostedMessages();
    EXPECT_EQ(offered, std::vector<std::string>{"Pattern"});
  }
  const CalendarRecord& cal = Cal(w);
  EXPECT_EQ(cal.countPattern, 1);
  EXPECT_EQ(cal.countEveryMonth, 1);
  EXPECT_EQ(cal.countEveryYear, 1);
  EXPECT_EQ(cal.countDoNotRepeat, 1);
  // On the Saturday column the list shows the Pattern entry first, then the Default.
  EXPECT_EQ(ListLines(w),
            (std::vector<std::string>{"1.  Weekend (Pattern)", "2.  DEFAULT (Default)"}));
  EXPECT_EQ(TextOf(CalScheduleAt(&cal, St(w).loaded)->schedName), "Weekend");

  ASSERT_EQ(CalSaveAs(w, "Office"), 1);
  // Closing and reopening the catalog makes the read below come from what was stored, not from the
  // open window.
  ASSERT_EQ(CatalogClose(), 1);
  ASSERT_EQ(CatalogOpen(dir_), 1);
  auto back = std::make_unique<CalendarRecord>();
  // Five entries: the Default and the four made here.
  ASSERT_EQ(CalReadRecord(CalendarSlot, "Office", back.get()), 260 + 48 * 5);
  struct Case {
    int year, mon, mday;
    const char* governing;
  } cases[] = {
      {93, 11, 24, "Holidays"},
      {93, 11, 26, "Holidays"},
      {94, 11, 24, "Weekend"},  // Saturday
      {94, 11, 23, "DEFAULT"},
      {95, 2, 6, "Monthly"},
      {95, 11, 10, "Yearly"},
      {95, 10, 6, "Monthly"},
      {95, 10, 10, "DEFAULT"} /* Every Year is December only */,
      {93, 11, 18, "Weekend"},
      {93, 11, 10, "Yearly"},
  };
  // Each date must be governed by the entry named; 24 December 1994 and 18 December 1993 are
  // Saturdays.
  for (const Case& c : cases) {
    DateParts date{};
    date.year = static_cast<std::int16_t>(c.year);
    date.mon = static_cast<std::int16_t>(c.mon);
    date.mday = static_cast<std::int16_t>(c.mday);
    const int entry = CalFindSchedules(back.get(), date, nullptr);
    EXPECT_EQ(TextOf(back->schedules[entry].schedName), c.governing)
        << c.year << "-" << c.mon << "-" << c.mday;
  }
  EXPECT_EQ(back->schedules[4].segments[0], 60) << "Holidays: available to 01:00";
  EXPECT_EQ(back->schedules[4].segments[1], 0x81E0);
  // The stored order puts the Pattern entry at index 1 and Holidays at index 4.
  EXPECT_EQ(
      std::vector<std::uint8_t>(back->schedules[1].schedDays, back->schedules[1].schedDays + 6),
      std::vector<std::uint8_t>(6, 0x40));
}

// File > Import Days Off: the file asked for through the open dialog, its
// days off added as unsaved changes, what was skipped said in a message.
TEST_F(CalendarWindowTest, ImportDaysOffAddsUnsavedSchedulesAndNamesWhatWasSkipped) {
  WindowHandle w = Open("UNTITLED");
  MenuItemInfo info;
  ASSERT_TRUE(FindMenuItem(GetMenu(frame_), childwin::kCmdImportDaysOff, &info));
  EXPECT_TRUE(info.enabled);
  ASSERT_TRUE(FindMenuItem(GetMenu(frame_), childwin::kCmdExportCalendar, &info));
  EXPECT_FALSE(info.enabled);
  Drag(w, Centre(CellOfDay(w, 24)), Centre(CellOfDay(w, 26)));
  NewSchedule(w, 0, "Holidays");
  // Cleared so the check below shows that the import sets the flag.
  St(w).modified = false;
  // No day selected: the entry being edited (Holidays, entry 1) keeps
  // being the one edited when Every Year entries come before it.
  for (auto& cell : St(w).cells) cell = static_cast<std::uint16_t>(cell & ~kCellSelected);
  // Holidays is entry 1, right after the Default, in the unsaved record.
  ASSERT_EQ(St(w).loaded, 1);

  const std::string ics = dir_ + "/days.ics";
  // Xmas repeats yearly, Holidays on 31 December 1993 clashes with the existing name, and Meeting
  // is timed, so it is skipped.
  std::ofstream(ics, std::ios::binary)
      << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
         "BEGIN:VEVENT\r\nSUMMARY:Xmas\r\nDTSTART;VALUE=DATE:19901225\r\nRRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nSUMMARY:Holidays\r\nDTSTART;VALUE=DATE:19931231\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nSUMMARY:Meeting\r\nDTSTART:19931220T090000\r\nEND:VEVENT\r\n"
         "END:VCALENDAR\r\n";
  std::string answer;
  // An empty answer makes the open dialog return false, as Cancel would.
  SetOpenFileAnswerForTest([&](WindowHandle, std::string* path) {
    *path = answer;
    return !answer.empty();
  });
  ScriptedMessageBoxes boxes;
  SendMessage(w, kWmCommand, MakeWParam(childwin::kCmdImportDaysOff, 0), 0);
  EXPECT_TRUE(boxes.shown().empty()) << "Cancel does nothing";
  EXPECT_FALSE(St(w).modified);

  answer = ics;
  SendMessage(w, kWmCommand, MakeWParam(childwin::kCmdImportDaysOff, 0), 0);
  RunPostedMessages();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Import Days Off");
  EXPECT_EQ(boxes.shown()[0].text,
            "2 schedules of days off added to calendar \"UNTITLED\".\n\n"
            "1 event was skipped:\n\"Meeting\" (1993-12-20 09:00): it is a timed event, not a whole day");
  EXPECT_TRUE(St(w).modified);
  const CalendarRecord& cal = Cal(w);
  // The Every Year entry is inserted before the Do Not Repeat group, so the loaded index moves
  // from 1 to 2 and still points at Holidays.
  EXPECT_EQ(cal.countEveryYear, 1);
  EXPECT_EQ(cal.countDoNotRepeat, 2);
  EXPECT_EQ(TextOf(cal.schedules[2].schedName), "Holidays");
  // The clashing name gets "-2" added.
  EXPECT_EQ(TextOf(cal.schedules[3].schedName), "Holidays-2");
  EXPECT_EQ(St(w).loaded, 2);
  EXPECT_EQ(TextOf(St(w).unchanged.schedName), "Holidays");
  // The list of a day shows the new schedules.
  Click(w, Centre(CellOfDay(w, 25)));
  // The 25th lies in 24 to 26 December, so Holidays, Xmas and the Default govern or may govern it,
  // in that order.
  EXPECT_EQ(ListLines(w), (std::vector<std::string>{"1.  Holidays (Do Not Repeat)", "2.  Xmas (Every Year)",
                                                   "3.  DEFAULT (Default)"}));

  // A refused file changes nothing and says why.
  const CalendarRecord before = cal;
  std::ofstream(ics, std::ios::binary) << "not a calendar";
  boxes.Clear();
  SendMessage(w, kWmCommand, MakeWParam(childwin::kCmdImportDaysOff, 0), 0);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_NE(boxes.shown()[0].text.find("holds no VCALENDAR"), std::string::npos) << boxes.shown()[0].text;
  // Every byte of the record is as before the refused file.
  EXPECT_EQ(std::memcmp(&before, &cal, sizeof before), 0);
  // The hook is removed so later tests get the ordinary open dialog.
  SetOpenFileAnswerForTest({});
}

TEST_F(CalendarWindowTest, NewIsRefusedAtSixtyFourSchedulesAndDeleteKeepsTheDefault) {
  WindowHandle w = Open("UNTITLED");
  ScriptedMessageBoxes boxes;
  ClickButton(w, kCalButtonDelete);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "\"Default\" is required.  It cannot be deleted.");
  EXPECT_EQ(boxes.shown()[0].caption, "Delete");

  Click(w, Centre(CellOfDay(w, 15)));
  NewSchedule(w, 0, "Once");
  ASSERT_EQ(TextOf(CalScheduleAt(&Cal(w), St(w).loaded)->schedName), "Once");
  boxes.Clear();
  // No keeps the schedule; Yes then removes it and loads the Default again.
  boxes.Answer(kIdNo);
  ClickButton(w, kCalButtonDelete);
  EXPECT_EQ(boxes.shown()[0].text, "Delete the \"Once\" schedule entry ?");
  EXPECT_EQ(Cal(w).countDoNotRepeat, 1);
  boxes.Answer(kIdYes);
  ClickButton(w, kCalButtonDelete);
  RunPostedMessages();
  EXPECT_EQ(Cal(w).countDoNotRepeat, 0);
  EXPECT_EQ(St(w).loaded, 0);
  EXPECT_EQ(ListLines(w), std::vector<std::string>{"1.  DEFAULT (Default)"});

  ScheduleEntry month{};
  month.schedType = kSchedEveryMonth;
  // By the layout the description test shows, index 1 is the first day and index 3 the number of
  // days: day 1, one day.
  month.schedDays[1] = 1;
  month.schedDays[3] = 1;
  // A single word ending the day.
  month.segments[0] = kMinutesPerDay;
  // 63 additions from 1 reach kMaxSchedules with the Default counted.
  for (int i = 1; i < kMaxSchedules; ++i) ASSERT_GE(CalAddSchedule(&Cal(w), month), 0);
  boxes.Clear();
  ModalDialogDriver driver;
  ClickButton(w, kCalButtonNew);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "The maximum number of schedules (64) has been defined.");
  // With the limit reached the dialog never opens.
  EXPECT_TRUE(driver.opened().empty());
}

TEST_F(CalendarWindowTest, DuplicateNamesAreRefusedByNewAndRename) {
  WindowHandle w = Open("UNTITLED");
  // Made from today's selected day, the 15th.
  NewSchedule(w, 1, "Payday");
  ASSERT_EQ(Cal(w).countEveryMonth, 1);
  ScriptedMessageBoxes boxes;
  {
    ModalDialogDriver driver;
    std::vector<std::string> offered;
    driver.OnDialog(kDlgNewSchedule, [&](WindowHandle d) {
      for (int i = 0; i < ComboGetCount(GetDlgItem(d, 131)); ++i)
        offered.push_back(ComboGetText(GetDlgItem(d, 131), i));
      EXPECT_EQ(ComboGetCurSel(GetDlgItem(d, 131)), 0);
      // "default" clashes with DEFAULT regardless of case.
      TypeText(d, 105, "default");
      ClickButton(d, 1);
      EXPECT_TRUE(IsWindow(d)) << "the dialog stays open";
    });
    ClickButton(w, kCalButtonNew);
    // A day selection offers the three day types, with the first one chosen already.
    EXPECT_EQ(offered, (std::vector<std::string>{"Do Not Repeat", "Every Month", "Every Year"}));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Please specify a unique Name.");
    EXPECT_EQ(boxes.shown()[0].caption, "Add Entry");
    EXPECT_EQ(Cal(w).countDoNotRepeat, 0);
  }
  // Rename the loaded schedule (Payday): its own name and another's are refused.
  ASSERT_EQ(TextOf(CalScheduleAt(&Cal(w), St(w).loaded)->schedName), "Payday");
  // Renaming to its own name or to another entry's in different case is refused alike; the rename
  // dialog is left to the driver's unhandled list.
  for (const char* name : {"Payday", "DeFault"}) {
    boxes.Clear();
    ModalDialogDriver driver;
    driver.OnDialog(kDlgRenameSchedule, [&](WindowHandle d) {
      EXPECT_EQ(GetDlgItemText(d, 105), "Payday");
      TypeText(d, 105, name);
      ClickButton(d, 1);
    });
    ClickButton(w, kCalButtonRename);
    ASSERT_EQ(boxes.shown().size(), 1u) << name;
    EXPECT_EQ(boxes.shown()[0].caption, "Rename");
    EXPECT_EQ(driver.unhandled(), std::vector<int>{kDlgRenameSchedule});
  }
  ModalDialogDriver driver;
  driver.OnDialog(kDlgRenameSchedule, [&](WindowHandle d) {
    TypeText(d, 105, "Salary");
    ClickButton(d, 1);
  });
  St(w).modified = false;
  ClickButton(w, kCalButtonRename);
  RunPostedMessages();
  EXPECT_TRUE(St(w).modified);
  EXPECT_EQ(ListLines(w),
            (std::vector<std::string>{"1.  Salary (Every Month)", "2.  DEFAULT (Default)"}));
  // The loaded copy takes the new name too, so a Revert afterwards does not bring Payday back.
  EXPECT_EQ(TextOf(St(w).unchanged.schedName), "Salary");
}

// New Schedule opens with the focus in Name, the type chosen already; a
// schedule needs a name there and when renamed. Each refusal keeps the
// dialog open with the focus on Name and changes nothing.
TEST_F(CalendarWindowTest, NewScheduleStartsInNameAndAScheduleNeedsAName) {
  WindowHandle w = Open("UNTITLED");
  struct Case {
    int dialog;
    int button;
    const char* name;
    const char* caption;
  } const cases[] = {
      {kDlgNewSchedule, kCalButtonNew, "", "Add Entry"},
      {kDlgNewSchedule, kCalButtonNew, "   ", "Add Entry"},
      {kDlgRenameSchedule, kCalButtonRename, "", "Rename"},
  };
  NewSchedule(w, 1, "Payday");
  const auto before = ListLines(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + " \"" + c.name + "\"");
    ScriptedMessageBoxes boxes;
    ModalDialogDriver driver;
    driver.OnDialog(c.dialog, [&](WindowHandle d) {
      if (c.dialog == kDlgNewSchedule) {
        // Only New Schedule is checked for focus on opening.
        EXPECT_EQ(GetFocus(), GetDlgItem(d, 105));
      }
      TypeText(d, 105, c.name);
      ClickButton(d, 1);
      EXPECT_TRUE(IsWindow(d)) << "the dialog stays open";
      EXPECT_EQ(GetFocus(), GetDlgItem(d, 105));
    });
    ClickButton(w, c.button);
    RunPostedMessages();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "A name must be entered.");
    EXPECT_EQ(boxes.shown()[0].caption, c.caption);
    EXPECT_EQ(ListLines(w), before);
  }
}

TEST_F(CalendarWindowTest, HeaderDialogStoresDescriptionAndClass) {
  CalendarRecord office;
  CalMakeUntitled(&office);
  SetText(office.calName, "Office");
  ASSERT_GT(CalWriteRecord(CalendarSlot, office), 0);
  WindowHandle w = Open("Office");
  ModalDialogDriver driver;
  driver.OnDialog(kDlgCalendarHeader, [&](WindowHandle d) {
    EXPECT_EQ(GetWindowText(d), "Calendar: Office");
    // 303 shows the count of non-default schedules; 106 takes the description and 107 the class.
    EXPECT_EQ(GetDlgItemText(d, 303), "0 schedules (non-default) defined.");
    TypeText(d, 106, "Weekdays 8-12 and 13-17.");
    TypeText(d, 107, "Staff");
    ClickButton(d, 1);
  });
  SendMessage(w, kWmCommand, MakeWParam(20, 0), 0);
  EXPECT_EQ(TextOf(Cal(w).calDescription), "Weekdays 8-12 and 13-17.");
  EXPECT_EQ(TextOf(Cal(w).calClass), "Staff");
  EXPECT_TRUE(St(w).modified);
  CalendarRecord back;
  // The class is in the catalog already when it is read back after the dialog.
  ASSERT_GT(CalReadRecord(CalendarSlot, "Office", &back), 0);
  EXPECT_EQ(TextOf(back.calClass), "Staff");
}

TEST_F(CalendarWindowTest, ScaleDialogChecksTheStartAndWritesTheSettingsWhenAsked) {
  WindowHandle w = Open("UNTITLED");
  ScriptedMessageBoxes boxes;
  struct Try {
    int resolution_index;  // 5 10 15 20 30 60
    const char* start;
    const char* message;
  } tries[] = {
      {5, "14:00", "The time must be 13:00 or earlier."},
      {5, "24:00", "Enter the time in HH:MM (24-hour) format."},
      {5, "noon", "Enter the time in HH:MM (24-hour) format."},
      {0, "23:10", "The time must be 23:05 or earlier."},
  };
  for (const Try& t : tries) {
    boxes.Clear();
    ModalDialogDriver driver;
    driver.OnDialog(kDlgCalendarScale, [&](WindowHandle d) {
      EXPECT_EQ(GetDlgItemText(d, 108), "07:00");
      ChooseComboItem(d, 132, t.resolution_index);
      TypeText(d, 108, t.start);
      ClickButton(d, 1);
    });
    SendMessage(w, kWmCommand, MakeWParam(32, 0), 0);
    ASSERT_EQ(boxes.shown().size(), 1u) << t.start;
    EXPECT_EQ(boxes.shown()[0].text, t.message);
    EXPECT_EQ(driver.unhandled(), std::vector<int>{kDlgCalendarScale});
  }
  EXPECT_FALSE(St(w).modified);

  ModalDialogDriver driver;
  driver.OnDialog(kDlgCalendarScale, [&](WindowHandle d) {
    ChooseComboItem(d, 132, 5);
    // 13:30 is accepted and ends up as dayStart 780, 13:00, which the next opening of the dialog
    // shows.
    TypeText(d, 108, "13:30");
    ClickButton(d, 1);
  });
  driver.OnDialog(kDlgCalendarScale, [&](WindowHandle d) {
    EXPECT_EQ(GetDlgItemText(d, 108), "13:00");
    ChooseComboItem(d, 132, 0);
    TypeText(d, 108, "23:05");
    // 148 ticked writes the resolution and start to the settings; untouched, the settings keep
    // 07:00.
    CheckDlgButton(d, 148, 1);
    ClickButton(d, 1);
  });
  SendMessage(w, kWmCommand, MakeWParam(32, 0), 0);
  EXPECT_EQ(Cal(w).dayStart, 780);
  EXPECT_EQ(St(w).scroll, 13);
  EXPECT_EQ(ProfileRead("CalDayTimeStart"), "07:00") << "the box was not ticked";
  SendMessage(w, kWmCommand, MakeWParam(32, 0), 0);
  EXPECT_EQ(Cal(w).dayStart, 1385);
  EXPECT_EQ(Cal(w).dayResolution, 5);
  // 277 is both the scroll and highest: 288 five-minute steps less the 11 rows shown.
  EXPECT_EQ(St(w).scroll, 277);
  EXPECT_EQ(St(w).highest, 277);
  EXPECT_EQ(GetScrollPos(St(w).profile_bar, kSbCtl), 277);
  EXPECT_TRUE(St(w).modified);
  EXPECT_EQ(ProfileRead("CalDayTimeRes"), "5");
  EXPECT_EQ(ProfileRead("CalDayTimeStart"), "23:05");
  // A calendar made afterwards starts with them.
  WindowHandle next = Open("UNTITLED");
  EXPECT_EQ(Cal(next).dayResolution, 5);
  EXPECT_EQ(Cal(next).dayStart, 1385);
  EXPECT_EQ(St(next).scroll, 277);
}

TEST_F(CalendarWindowTest, DescriptionsNameTheDaysOfEachType) {
  ScheduleEntry e{};
  e.schedType = kSchedPattern;
  e.schedDays[0] = 0x22;
  // The Pattern byte is given straight, not derived.
  EXPECT_EQ(CalDescribeSchedule(e), "For all Mondays, Fridays.");
  e.schedType = kSchedEveryMonth;
  // Index 0 is the month from 0 (2 is March), 1 the first day, 2 the year from 1900 and 3 the
  // number of days.
  e.schedDays[0] = 2;
  e.schedDays[1] = 10;
  e.schedDays[2] = 93;
  e.schedDays[3] = 1;
  EXPECT_EQ(CalDescribeSchedule(e), "Day 10 of each month.");
  e.schedDays[3] = 3;
  EXPECT_EQ(CalDescribeSchedule(e), "Days 10 to 12 of each month.");
  e.schedType = kSchedEveryYear;
  EXPECT_EQ(CalDescribeSchedule(e), "March 10 to 12 of each year.");
  e.schedType = kSchedDoNotRepeat;
  EXPECT_EQ(CalDescribeSchedule(e), "For March 10, 1993 to March 12, 1993 only.");
  e.schedDays[3] = 1;
  EXPECT_EQ(CalDescribeSchedule(e), "For March 10, 1993 only.");
  e.schedType = kSchedDefault;
  // The Default gets no description.
  EXPECT_EQ(CalDescribeSchedule(e), "");
}

// December 1993 begins on a Wednesday: cells 0-2 of the first row have no
// day. A drag from one of them over the first days selects those days.
TEST_F(CalendarWindowTest, ADragFromACellWithoutADaySelectsTheDaysItCrosses) {
  WindowHandle w = Open("UNTITLED");
  const CalendarWindowState& st = St(w);
  ASSERT_EQ(st.cells[0] & kCellDayMask, 0);
  Drag(w, Centre(CalCellRect(st.layout, 0, 0)), Centre(CellOfDay(w, 2)));
  EXPECT_EQ(SelectedCount(w), 2);
  EXPECT_TRUE(st.cells[3] & kCellSelected);  // the 1st
  EXPECT_TRUE(st.cells[4] & kCellSelected);  // the 2nd
  // A drag over cells without days only keeps what was selected.
  Drag(w, Centre(CalCellRect(st.layout, 0, 0)), Centre(CalCellRect(st.layout, 0, 2)));
  EXPECT_EQ(SelectedCount(w), 2);
}

TEST_F(CalendarWindowTest, EveryChangeSetsTheModifiedFlagRevertAfterSaveToo) {
  CalendarRecord office;
  CalMakeUntitled(&office);
  SetText(office.calName, "Office");
  ASSERT_GT(CalWriteRecord(CalendarSlot, office), 0);
  WindowHandle w = Open("Office");
  ClickRow(w, 1);
  EXPECT_TRUE(St(w).modified);
  EXPECT_EQ(CalSave(w), 1);
  EXPECT_FALSE(St(w).modified);
  // Revert after the save brings back the profile as loaded: the record
  // differs from the saved one, so the window is modified again.
  ClickButton(w, kCalButtonRevert);
  RunPostedMessages();
  EXPECT_TRUE(St(w).modified);
  ScriptedMessageBoxes boxes;
  boxes.Answer(kIdCancel);
  SendMessage(w, kWmClose, 0, 0);
  EXPECT_TRUE(IsWindow(w));
  // Cancel on the save question keeps the window; a single box was shown.
  EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(CalendarWindowTest, SavedCalendarsAreOnDiskAndFailedSavesAreReported) {
  WindowHandle w = Open("Open");
  ClickRow(w, 1);
  // Save writes the record and commits the catalog: the file on disk has it.
  EXPECT_EQ(CalSaveAs(w, "Office"), 1);
  // The data file is opened read-only on its own slot, and the saved name is looked for with a
  // 16-byte key.
  const int slot = RecFileOpen(nullptr, DataFilePath(dir_, "ztcal.dat"), kRecOpenReadOnly);
  ASSERT_GT(slot, 0);
  char key[16] = {};
  SetText(key, "Office");
  EXPECT_GT(RecFind(slot, key, kRecEqual, nullptr), 0);
  RecFileClose(slot, 0);

  // A write that fails is reported (21) and keeps the flag.
  ClickRow(w, 2);
  const std::int16_t saved_slot = CalendarSlot;
  // Slot 0 makes the write fail; CalSave still returns 1, but a box reports the failure and the
  // flag stays set.
  CalendarSlot = 0;
  ScriptedMessageBoxes boxes;
  EXPECT_EQ(CalSave(w), 1);
  CalendarSlot = saved_slot;
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_NE(boxes.shown()[0].text.find("while trying to save calendar data."), std::string::npos);
  EXPECT_TRUE(St(w).modified);
}

TEST_F(CalendarWindowTest, NewWithNoDaySelectedSaysWhy) {
  WindowHandle w = Open("UNTITLED");
  for (auto& cell : St(w).cells) cell &= static_cast<std::uint16_t>(~kCellSelected);
  ScriptedMessageBoxes boxes;
  ModalDialogDriver driver;
  ClickButton(w, kCalButtonNew);
  RunPostedMessages();
  EXPECT_TRUE(driver.opened().empty());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Select the days for the new schedule first.");
}

TEST_F(CalendarWindowTest, SaveNewToANameTakenMeanwhileIsRefusedAndTheWindowStays) {
  WindowHandle w = Open("UNTITLED");
  ClickRow(w, 1);
  save_new_answer = 1;
  // The name is taken in the catalog already, so the save is refused before anything is written.
  save_new_name = "Open";  // the catalog holds it already
  ScriptedMessageBoxes boxes;
  SendMessage(w, kWmClose, 0, 0);
  ASSERT_TRUE(IsWindow(w));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "The name \"Open\" is already used.  Please use another.");
  EXPECT_EQ(TextOf(Cal(w).calName), "UNTITLED");
  CalendarRecord open;
  ASSERT_GT(CalReadRecord(CalendarSlot, "Open", &open), 0);
  // The existing Open record keeps its description.
  EXPECT_EQ(TextOf(open.calDescription), "All time is available.");
}

TEST_F(CalendarWindowTest, CommandNineAsksBeforeAModifiedCalendarGoes) {
  WindowHandle w = Open("Open");
  ClickRow(w, 1);
  ScriptedMessageBoxes boxes;
  boxes.Answer(kIdCancel);
  // Command 9 asks the same save question as closing; Cancel keeps the window, No then closes it.
  SendMessage(w, kWmCommand, MakeWParam(9, 0), 0);
  RunPostedMessages();
  EXPECT_TRUE(IsWindow(w));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Calendar \"Open\" has been modified.  Save changes ?");
  boxes.Answer(kIdNo);
  SendMessage(w, kWmCommand, MakeWParam(9, 0), 0);
  RunPostedMessages();
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(CalendarWindowTest, RenderedWindowForALook) {
  WindowHandle w = Open("UNTITLED");
  Drag(w, Centre(CellOfDay(w, 20)), Centre(CellOfDay(w, 22)));
  NewSchedule(w, 0, "Audit");
  Drag(w, Centre(CalRowBarRect(St(w).layout, 2)), Centre(CalRowBarRect(St(w).layout, 3)));
  const Image image = RenderWindow(w);
  ASSERT_FALSE(image.IsNull());
  // Only when CALWIN_RENDER names a file is the image written; a file that cannot be opened is
  // passed over.
  if (const char* out = std::getenv("CALWIN_RENDER")) {
    // Written as a plain PPM for a look outside the test.
    FILE* f = std::fopen(out, "wb");
    if (f) {
      // A binary PPM: header with width, height and 255 as the largest value, then three bytes for
      // each pixel in the image's order.
      std::fprintf(f, "P6\n%d %d\n255\n", image.width, image.height);
      for (ColorRef c : image.pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(RedOf(c)),
                                      static_cast<unsigned char>(GreenOf(c)),
                                      static_cast<unsigned char>(BlueOf(c))};
        std::fwrite(rgb, 1, 3, f);
      }
      std::fclose(f);
    }
  }
}

}  // namespace
}  // namespace tavlin
