// The calendar window: the MDI child (kind 1002) in which one calendar is
// viewed and edited. On the left a month of days, in the middle the day
// profile of the schedule being edited (11 rows of time, each bar green
// where available and red where not), on the right the schedules that
// cover the selected day, the chosen one's description and the buttons
// New, Delete, Rename and Revert.
//
// The window's state (window word 6) holds the calendar record with room
// for 64 schedules (window word 8). Every change of the calendar goes
// through the record and sets the modified flag; the record is written
// back whole on save or close, and what is saved is committed to disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/calendar_records.h"
#include "calendar/schedule_select.h"
#include "calendar_window/calendar_layout.h"
#include "catalog/records.h"
#include "childwin/child_window.h"
#include "os/geometry.h"
#include "os/types.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "timefmt/time_service.h"

namespace tavlin {

// Controls of the calendar window.
enum CalControl : int {
  kCalMonthBar = 301,
  kCalYearBar = 302,
  kCalProfileBar = 303,
  kCalScheduleList = 304,
  kCalButtonDelete = 12,
  kCalButtonNew = 24,
  kCalButtonRevert = 25,
  kCalButtonRename = 26,
};

// A month-grid cell: bits 0-5 the day (0 = no day), bit 13 drawn inverted
// (marked while dragging), bit 14 pressed mark, bit 15 selected.
constexpr std::uint16_t kCellDayMask = 0x003F;
constexpr std::uint16_t kCellInverted = 0x2000;
constexpr std::uint16_t kCellPressed = 0x4000;
constexpr std::uint16_t kCellSelected = 0x8000;
constexpr int kGridCells = kGridRows * kGridColumns;
// A profile row mark: pressed (part of the drag).
constexpr std::uint16_t kRowPressed = 0x4000;

struct CalendarWindowState : childwin::ChildState {
  // The calendar shown, with room for 64 schedules (the data block).
  // Aligned as a block of its own: the record's 16-bit fields are read in
  // place.
  alignas(8) CalendarRecord record{};
  void* DataBlock() override { return &record; }
  bool time_edited = false;
  // Set when the calendar asked for could not be read: the window closes.
  bool unreadable = false;
  CalLayout layout;
  // Day profile view: resolution r, first minute as stored, rows shown,
  // highest scroll position and the current one (first row, in rows).
  int resolution = 60;
  int day_start = 420;
  int highest = 13;
  int scroll = 7;
  std::uint16_t row_marks[kCalProfileRows] = {};
  // The schedule being edited: its entry number, the entry as loaded, a
  // working copy, and its profile as a minute map.
  int loaded = 0;
  ScheduleEntry unchanged{};
  ScheduleEntry working{};
  MinuteMap map{};
  platform::WindowHandle list = nullptr;
  platform::WindowHandle buttons[4] = {};  // New, Delete, Rename, Revert
  platform::WindowHandle month_bar = nullptr;
  platform::WindowHandle year_bar = nullptr;
  platform::WindowHandle profile_bar = nullptr;
  std::uint16_t cells[kGridCells] = {};
  // The month shown (`mday` the selected day, 1 when none) and its value.
  DateParts shown{};
  TimeValue shown_value = 0;
  // The drag: where the button went down, the latest point, the release.
  platform::Point down;
  platform::Point last;
  platform::Point up;
  CalArea drag_area = CalArea::kNone;
  int drag_from = -1;  // cell, column or row where the drag began
  int drag_to = -1;    // the latest one marked
  // The schedules listed in list box 304, by entry number.
  ScheduleList schedules{};
  int schedule_count = 0;
};

// The window procedure of kind 1002: non-zero asks for the MDI child's
// default processing, 0 means handled.
platform::LResult WNDPROCCAL(platform::WindowHandle window, unsigned message,
                             platform::WParam wparam, platform::LParam lparam);

// The frame's Save: 0 for a calendar named exactly "UNTITLED" (the frame
// then runs Save As); otherwise writes the record when it was modified and
// returns 1. A failed write keeps the modified flag set.
int CalSave(platform::WindowHandle window);
// The frame's Save As: a name already in the calendar catalog gives RecFind's
// non-zero result and changes nothing; otherwise the record is written under
// the new name and 1 returned (a failed write keeps the old name and the
// modified flag and returns the write's result).
int CalSaveAs(platform::WindowHandle window, std::string_view name);
// Whether the window may close, after asking to save a modified calendar.
bool CalWndClose(platform::WindowHandle window);


// The window's blocks, or nullptr for a window that is not a calendar window.
CalendarWindowState* CalWndState(platform::WindowHandle window);
CalendarRecord* CalWndRecord(platform::WindowHandle window);

// Fills list box 304 from the schedule list: "%d.  %s (%s)".
void CalListSchedules(platform::WindowHandle window);
// Makes entry `entry` the schedule being edited.
void CalWndLoadSchedule(platform::WindowHandle window, int entry);
// Shows the month of the state's shown date, selecting day `day` (0: carry
// the selection of the month shown before).
void CalWndBuildMonth(platform::WindowHandle window, int day);
// Enables the list box and the buttons by the time-edited flag.
void CalWndEnableButtons(platform::WindowHandle window);
// The grid as the record-level routines take it.
MonthGrid CalWndGrid(const CalendarWindowState& state);
// The description shown for a schedule.
std::string CalDescribeSchedule(const ScheduleEntry& entry);
// The line of the schedule list for position `position` (from 1).
std::string CalScheduleLine(int position, const ScheduleEntry& entry);

// File > Import Days Off (calendar_window_ics.cpp): asks for an iCalendar
// file and adds its all-day events as unsaved schedules of days off.
void CalWndImportDaysOff(platform::WindowHandle window);

// Mouse handling (calendar_window_mouse.cpp) and painting
// (calendar_window_paint.cpp).
void CalWndMouseDown(platform::WindowHandle window, platform::Point point);
void CalWndMouseMove(platform::WindowHandle window, platform::Point point);
void CalWndMouseUp(platform::WindowHandle window, platform::Point point);
void CalWndPaint(platform::WindowHandle window);
// Repaints the day profile (bars and labels).
void CalWndInvalidateProfile(platform::WindowHandle window);
// Sets scroll bar 303 from the state.
void CalWndUpdateProfileBar(platform::WindowHandle window);

}  // namespace tavlin
