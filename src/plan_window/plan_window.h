// The plan window: the MDI child (kind 1001) that shows one plan. Numbered
// lines 1-255 run down the left, a time scale of day, week, month or year
// columns across the top (two rows of labels), and each event is a box on
// its line from its start to its end. The mouse selects lines and events,
// creates an event by dragging over empty space, moves an event (Ctrl:
// copies it) and stretches either end. The window owns a PlanState on the
// plan's working copy; every edit writes the record to the working copy and
// reloads the tables (message 1074), so the screen always shows the file.
//
// The window is built in files of one concern each: the procedure and its
// commands (plan_window.cpp), scrolling (plan_window_scroll.cpp), painting
// (plan_window_paint.cpp), the mouse (plan_window_mouse.cpp) and the status
// bar with the drag feedback window (plan_window_status.cpp). The time and
// pixel arithmetic is plan/plan_geometry.h, shared with the printed layout.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "os/geometry.h"
#include "os/types.h"
#include "platform/messages.h"

namespace tavlin {

struct PlanWindowState;
struct PlanState;

// The plan window's own messages.
inline constexpr unsigned kMsgPlanReload = 1074;    // wParam: reset the view
inline constexpr unsigned kMsgPlanGeometry = 1075;  // the header's scale changed
inline constexpr unsigned kMsgPlanEventDialog = 1225;  // lParam: entry, 0 new

// Where plan files live: the program passes the attached data directory.
using PlanDirectoryQuery = std::string (*)();
void SetPlanDirectoryQuery(PlanDirectoryQuery query);

// The event dialog's Print button: what the event detail report prints
// besides the calculation block. The program sets the hook at start-up;
// without one the button is greyed.
struct PlanEventPrintFields {
  std::string name, description, line, eventClass, notes;
  std::int32_t fixedIncome = 0;
  std::int32_t fixedCost = 0;
};
using PlanEventPrintHook =
    std::function<int(platform::WindowHandle dialog, PlanState* plan, const PlanEventPrintFields&)>;
void SetPlanEventPrintHook(PlanEventPrintHook hook);
const PlanEventPrintHook& PlanEventPrintHookOf();

// Window classes of the status bar and the drag feedback window, and the
// cursors 2000 (move) and 2001 (create, stretch), and the templates of the
// plan option dialogs. Call once at start-up.
void RegisterPlanWindowClasses();

// The procedure of kind 1001 under the shell's child class: 0 handled,
// non-zero for the MDI child default.
platform::LResult WNDPROCPLAN(platform::WindowHandle window, unsigned message,
                              platform::WParam wparam, platform::LParam lparam);

// What the frame asks of a plan window: Save (0 for an untitled plan, the
// frame then runs Save As; on disk when it returns), Save As under `name`
// (1 saved), the close question (true: the window may go), its name, and
// whether it uses the calendar (1002) or resource (1003) called `name`.
int PlanWndSave(platform::WindowHandle window);
int PlanWndSaveAs(platform::WindowHandle window, std::string_view name);
bool PlanWndClose(platform::WindowHandle window);
std::string PlanWndName(platform::WindowHandle window);
bool PlanWndUses(platform::WindowHandle window, int kind, std::string_view name);

// The window's state, nullptr for another window. Allows inspection by test.
PlanWindowState* PlanWndState(platform::WindowHandle window);
// The plan the window shows, nullptr for another window.
PlanState* PlanWndPlan(platform::WindowHandle window);

// What the window shows, for code that drives it from outside (the
// end-to-end suite, which cannot see the plan headers beside the toolkit's).
struct PlanWndView {
  int timeLeft = 0, linesTop = 0, lineHeight = 1, columnWidth = 1;
  int firstLine = 1, horizontalPosition = 0;
  std::int32_t viewOrigin = 0;
  bool modified = false;
};
bool PlanWndViewOf(platform::WindowHandle window, PlanWndView* view);
// x of `time`, and the middle of `line`'s row, in client coordinates.
int PlanWndTimeX(platform::WindowHandle window, std::int32_t time);
int PlanWndLineY(platform::WindowHandle window, int line);
// The box of the event called `name`; false when it is not shown.
bool PlanWndEventBox(platform::WindowHandle window, std::string_view name, platform::Rect* box);

}  // namespace tavlin
