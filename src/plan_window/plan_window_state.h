// The state of one plan window (window word 6) and the routines its files
// share. The plan itself (file, header, tables, selection) is the
// PlanState; the rest is the view: geometry of the window, the scroll
// positions, the drag in progress and the status bar.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "childwin/child_window.h"
#include "os/geometry.h"
#include "os/types.h"
#include "plan/plan_colors.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_geometry.h"
#include "plan/plan_history.h"
#include "plan/plan_state.h"
#include "plan/plan_view_options.h"
#include "platform/device_context.h"

namespace tavlin {

// Drag modes.
enum PlanDragMode : int {
  kDragNone = 0,
  kDragCreate = 1,
  kDragMove = 2,
  kDragStretchStart = 3,
  kDragStretchEnd = 4,
};

inline constexpr int kPlanCursorMove = 2000;
inline constexpr int kPlanCursorStretch = 2001;
inline constexpr int kPlanEndZoneWidth = 3;

struct PlanWindowState : childwin::ChildState, PlanOwner, PlanView {
  explicit PlanWindowState(platform::WindowHandle w) : window(w) {}
  void* DataBlock() override { return &plan.header; }
  // The plan's own flag is the one flag of a plan window.
  bool Modified() const override { return plan.modified; }

  // PlanOwner
  void PlanLoadFonts(PlanState& state) override;
  void PlanScrollRange(PlanState& state) override;
  PlanSelection* PlanLoadSelection() override { return &selection; }
  void PlanResetView(PlanState&) override {
    viewOrigin = 0;
    horizontalPosition = 0;
  }
  // PlanView
  platform::WindowHandle Window() override { return window; }
  void Invalidate() override;
  void RequestReload(bool reset) override;
  void NameChanged(std::string_view name) override;
  bool EditEvent(PlanState& state) override;  // plan_window_events.cpp

  platform::WindowHandle window;
  PlanState plan;
  bool unreadable = false;  // the plan could not be opened: the window closes
  // The undo history of the plan's edits, for the window's life; made
  // after `plan` so that it goes first.
  std::unique_ptr<PlanHistory> history;
  // The Explain Event window while it is open, and the text it shows.
  platform::WindowHandle explain = nullptr;
  std::string explainText;

  // The window's view of the plan: what is selected, where the view
  // starts (a load with reset puts both to 0) and the fonts it is drawn
  // with, made from the plan's font record and deleted by the window.
  PlanSelection selection;
  TimeValue viewOrigin = 0;
  int horizontalPosition = 0;
  PlanFonts fonts{};

  // Geometry.
  int charWidth = 8;
  int charHeight = 16;
  int statusHeight = 0;
  int linesTop = 0;
  int timeLeft = 0;
  int columnWidth = 1;
  int lineHeight = 1;
  int firstLine = 1;
  int visibleLines = 1;
  int lastVisibleLine = 1;
  int visibleColumns = 0;
  int horizontalMaximum = 1;
  TimeValue scaleOrigin = 0;
  std::int64_t rightEdgeTime = 0;  // may lie past 2038 (a Year view)
  platform::Rect client;
  int labelWidth = 0;
  bool repaintAfterScroll = false;

  // The days off of the days the view showed last, kept until the view or
  // the plan changes, so that a repaint looks nothing up again.
  struct DaysOff {
    TimeValue firstDay = 0;
    std::uint16_t columnScale = 0;
    int loads = -1;  // the value of `loads` they were looked up at
    std::vector<bool> off;
  } daysOff;
  int loads = 0;  // plan loads so far

  // The drag.
  int dragMode = kDragNone;
  bool pressInTime = false;
  bool selectedBeforePress = false;
  platform::Point pressPoint, lastPoint;
  platform::Rect dragRect;
  platform::Rect pressBox;
  std::int64_t pressClipped = 0;
  TimeValue dragTime = 0;
  int cursorShown = 0;
  platform::WindowHandle feedback = nullptr;

  // The status bar and its two boxes.
  platform::WindowHandle statusBar = nullptr;
  platform::WindowHandle timeBox = nullptr;
  platform::WindowHandle textBox = nullptr;
};

PlanWindowState* PlanWndStateOf(platform::WindowHandle window);

// The axis of the window's view.
PlanAxis PlanWndAxis(const PlanWindowState& st);

// Geometry (creation, size, 1075): metrics, sizes, visible lines; then the
// horizontal range and scale origin.
void PlanWndGeometry(PlanWindowState* st);
void PlanWndHorizontalRange(PlanWindowState* st);

// Scrolling (plan_window_scroll.cpp); both bars, the keys and the wheel
// come here.
void PlanWndHScroll(PlanWindowState* st, unsigned code, int thumb);
void PlanWndVScroll(PlanWindowState* st, unsigned code, int thumb);
void PlanWndWheel(PlanWindowState* st, int delta, bool horizontal);

// Painting (plan_window_paint.cpp).
void PlanWndPaint(PlanWindowState* st);
void PlanWndEraseBackground(PlanWindowState* st, platform::DeviceContext* dc);
// The box and end zones of event `entry`; false when it is not shown.
struct PlanEventRectsResult {
  platform::Rect box, startZone, endZone;
  std::int64_t clippedSeconds = 0;
};
bool PlanEventRects(const PlanWindowState& st, const EventEntry& entry, PlanEventRectsResult* out);
void PlanRedrawSelection(PlanWindowState* st);

// The Options menu's view options, shared by every plan window: read from
// the settings file once, written back when the user turns one on or off
// (plan_window_paint.cpp).
const PlanViewOptions& PlanWndViewOptions();
// Reads them again from the settings file (a plan window does on creation).
void PlanWndReloadViewOptions();
// Sets them without the settings file. Allows override by test.
void PlanWndSetViewOptions(const PlanViewOptions& options);
// Turns `option` over, writes it to the settings file and repaints every
// plan window beside `st`'s (and it).
void PlanWndToggleViewOption(PlanWindowState* st, PlanViewOption option);

// The mouse (plan_window_mouse.cpp).
void PlanMouseDown(PlanWindowState* st, platform::Point p);
void PlanMouseMove(PlanWindowState* st, unsigned keys, platform::Point p);
void PlanMouseUp(PlanWindowState* st, unsigned keys, platform::Point p);
// Ends a drag without a drop (capture lost, window going).
void PlanCancelDrag(PlanWindowState* st);
TimeValue PlanSnapTimeAtX(const PlanWindowState& st, int x);

// Undo, Redo and the commands that follow the plan's state
// (plan_window_undo.cpp).
void PlanWndStartHistory(PlanWindowState* st);
void PlanWndUndo(PlanWindowState* st, bool redo);
// Enables Undo, Redo and Explain Event as the history and the selection
// allow, names the steps in the Edit menu of an active window, and brings
// an open Explain Event window up to date. Called after every message that
// may have changed them.
void PlanWndFollowState(PlanWindowState* st);
// Deactivation: the Edit menu's items lose the names of this plan's steps.
void PlanWndLeaveMenu(PlanWindowState* st);

// The undo step of a command that edits the plan, or of the event dialog
// (message 1225; `entry` its low word: 0 a new event, else the selected
// one): everything written while it is handled,
// through whatever dialogs, is one step named after it ("Delete of 0012",
// "Insert Line", "Changes to 0012"). Any other command opens no step.
class PlanWndEditStep {
 public:
  PlanWndEditStep(PlanWindowState* st, int command, std::uint16_t entry = 0);
  // The event dialog's step names the event as it is when the dialog ends:
  // after a rename, by its new name.
  ~PlanWndEditStep();
  PlanWndEditStep(const PlanWndEditStep&) = delete;
  PlanWndEditStep& operator=(const PlanWndEditStep&) = delete;

 private:
  PlanWindowState* st_;
  bool changesToSelected_ = false;
  std::optional<PlanUndoStep> step_;
};

// The Explain Event window (plan_window_explain.cpp).
void RegisterPlanExplainClass();
void PlanWndExplainOpen(PlanWindowState* st);

// File > Export to Calendar (plan_window_ics.cpp): the timed events as an
// iCalendar file chosen with the save dialog, proposed in `directory`.
void PlanWndExportCalendar(PlanWindowState* st, const std::string& directory);
void PlanWndExplainRefresh(PlanWindowState* st);
void PlanWndExplainClose(PlanWindowState* st);

// The status bar (plan_window_status.cpp).
void PlanCreateStatusBar(PlanWindowState* st);
void PlanLayoutStatusBar(PlanWindowState* st);
void PlanShowTime(PlanWindowState* st, TimeValue time);
void PlanShowSelectedEvent(PlanWindowState* st);
void PlanShowFeedback(PlanWindowState* st);
void PlanHideFeedback(PlanWindowState* st);

}  // namespace tavlin
