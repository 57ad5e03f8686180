// The plan window's status bar ("kvPlanStatus") with its two boxes, the
// time under the pointer and the selected event, and the drag feedback
// window ("kvEventSel"), a plain rectangle in the active caption color.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "plan/plan_records.h"
#include "plan_window/plan_dialogs.h"
#include "plan_window/plan_window.h"
#include "plan_window/plan_window_state.h"
#include "platform/window.h"
#include "plan/plan_edit.h"

namespace tavlin {
namespace {

constexpr char kStatusClass[] = "kvPlanStatus";
constexpr char kFeedbackClass[] = "kvEventSel";

platform::LResult PLANSTATUSWNDPROC(platform::WindowHandle w, unsigned message, platform::WParam wp,
                                    platform::LParam lp) {
  // The pointer keeps its shape over the bar.
  if (message == platform::kWmSetCursor) return 1;
  return platform::DefWindowProc(w, message, wp, lp);
}

platform::LResult WNDPROCSEL(platform::WindowHandle w, unsigned message, platform::WParam wp,
                             platform::LParam lp) {
  // The window only takes default handling; its look comes from its class background.
  return platform::DefWindowProc(w, message, wp, lp);
}

// Rows of the two cursors: X black, o white, '.' clear.
const std::vector<std::string> kMoveRows = {
    ".......X........", "......XoX.......", ".....XoooX......", "......XoX.......",
    "..X...XoX...X...", ".XX...XoX...XX..", "XooXXXXoXXXXooX.", "Xooooooooooooo X",
    "XooXXXXoXXXXooX.", ".XX...XoX...XX..", "..X...XoX...X...", "......XoX.......",
    ".....XoooX......", "......XoX.......", ".......X........", "................"};
const std::vector<std::string> kStretchRows = {
    "................", "................", "................", "................",
    "...X.......X....", "..XX.......XX...", ".XoXXXXXXXXXoX..", "XooooooooooooooX",
    ".XoXXXXXXXXXoX..", "..XX.......XX...", "...X.......X....", "................",
    "................", "................", "................", "................"};

}  // namespace

void RegisterPlanWindowClasses() {
  // Each class is registered only if not yet registered, while the cursors and the calls below run
  // on every call.
  if (!platform::IsWindowClassRegistered(kStatusClass)) {
    platform::WindowClass status;
    status.name = kStatusClass;
    status.procedure = PLANSTATUSWNDPROC;
    status.background = platform::kColorButtonFace + 1;
    status.cursor = 0;
    platform::RegisterWindowClass(status);
  }
  if (!platform::IsWindowClassRegistered(kFeedbackClass)) {
    platform::WindowClass feedback;
    feedback.name = kFeedbackClass;
    feedback.procedure = WNDPROCSEL;
    feedback.background = platform::kColorActiveCaption + 1;
    feedback.cursor = 0;
    platform::RegisterWindowClass(feedback);
  }
  std::vector<std::string> move = kMoveRows;
  // The copy turns every space in a row into a black 'X' before the cursor is registered.
  for (std::string& row : move) std::replace(row.begin(), row.end(), ' ', 'X');
  platform::RegisterCursor(kPlanCursorMove, move, {7, 7});
  // Both cursors are 16 rows of 16 with the hot spot at 7, 7.
  platform::RegisterCursor(kPlanCursorStretch, kStretchRows, {7, 7});
  RegisterPlanExplainClass();
  RegisterPlanDialogs();
}

void PlanCreateStatusBar(PlanWindowState* st) {
  const int caption = platform::GetSystemMetrics(platform::kSmCyCaption);
  // The bar is a caption and a quarter tall: a caption of 20 gives 25.
  st->statusHeight = caption + caption / 4;
  const platform::Rect client = platform::GetClientRect(st->window);
  st->statusBar = platform::CreateWindow(kStatusClass, "", platform::kWsChild | platform::kWsVisible |
                                                                platform::kWsBorder,
                                         0, 0, client.width(), st->statusHeight, st->window, 0, 0);
  // Without a bar, no boxes are made; timeBox and textBox stay null, and the show routines return
  // early.
  if (!st->statusBar) return;
  const unsigned box = platform::kWsChild | platform::kWsVisible | platform::kWsBorder |
                       platform::kSsLeftNoWordWrap | platform::kSsNoPrefix;
  // The boxes start one pixel square; PlanLayoutStatusBar gives them their places.
  st->timeBox = platform::CreateWindow("STATIC", "", box, 0, 0, 1, 1, st->statusBar, 0, 0);
  st->textBox = platform::CreateWindow("STATIC", "", box, 0, 0, 1, 1, st->statusBar, 0, 0);
  PlanLayoutStatusBar(st);
}

// The boxes at their places; on a bar narrower than both, the event box
// gives way first (it is cut at the bar's right edge, down to nothing) and
// then the time box, so the time under the pointer stays readable longest.
void PlanLayoutStatusBar(PlanWindowState* st) {
  if (!st->statusBar) return;
  const platform::Rect client = platform::GetClientRect(st->window);
  platform::MoveWindow(st->statusBar, 0, 0, client.width(), st->statusHeight);
  platform::DeviceContext* dc = platform::GetDC(st->statusBar);
  // These defaults are used when the bar gives no context or no metrics.
  int ave = 7, max = 14, height = 16;
  if (dc) {
    platform::TextMetrics tm;
    if (dc->GetTextMetrics(&tm)) {
      ave = std::max(1, tm.ave_char_width);
      max = std::max(1, tm.max_char_width);
      height = tm.height + tm.external_leading;
    }
    platform::ReleaseDC(st->statusBar, dc);
  }
  const int boxHeight = height + height / 4;
  // With max 14 and ave 7 the time box is 126 wide.
  const int timeWidth = 4 * max + 10 * ave;
  const int y = std::max(0, (st->statusHeight - boxHeight) / 2 - 1);
  // The time box starts at x = max and is shown up to room pixels wide: a 100-pixel client gives
  // 86.
  const int room = std::max(0, client.width() - max);
  const int timeLeft = max;
  const int timeShown = std::clamp(room - 0, 0, timeWidth);
  platform::MoveWindow(st->timeBox, timeLeft, y, std::max(1, timeShown), boxHeight);
  // A width of 0 hides the box, though MoveWindow still gets at least 1.
  platform::ShowWindow(st->timeBox, timeShown > 0 ? platform::kSwShow : platform::kSwHide);
  const int textLeft = 2 * max + timeWidth;
  // The event box starts at 2 * max + timeWidth, 154 in the example, and may reach 40 average
  // characters. For a 100-pixel client the clamp gives 0, so the box is hidden.
  const int textShown = std::clamp(client.width() - textLeft - 2, 0, 40 * ave);
  platform::MoveWindow(st->textBox, textLeft, y, std::max(1, textShown), boxHeight);
  platform::ShowWindow(st->textBox, textShown > 0 ? platform::kSwShow : platform::kSwHide);
}

void PlanShowTime(PlanWindowState* st, TimeValue time) {
  if (!st->timeBox) return;
  std::string text;
  // A time of 0 or less clears the box; a plan resolved in days shows no clock time.
  if (time > 0) {
    const char* format = st->plan.scale.resolutionUnit == kResolutionDays ? "E N e" : "E N e h:i";
    char buffer[kTimeTextSize] = {};
    TimeFormatDate(TimeToParts(time), format, buffer, sizeof buffer);
    text = buffer;
  }
  // The text is set only when it differs from what the box shows.
  if (platform::GetWindowText(st->timeBox) != text) platform::SetWindowText(st->timeBox, text);
}

void PlanShowSelectedEvent(PlanWindowState* st) {
  // A slot of 0 or a missing box leaves the text as it was.
  if (!st->textBox || st->plan.slot == 0) return;
  EventEntry entry;
  if (PlanReadEntry(st->plan, st->selection.entry, &entry) != 1) return;
  const std::optional<std::string> description = PlanEditEventDescription(st->plan, entry.name);
  if (!description) return;  // a record that cannot be read leaves the box as it was
  std::string text(TextOf(entry.name));
  // A non-empty description follows the name after " - ".
  if (!description->empty()) text += " - " + *description;
  if (platform::GetWindowText(st->textBox) != text) platform::SetWindowText(st->textBox, text);
}

void PlanShowFeedback(PlanWindowState* st) {
  const platform::Rect& r = st->dragRect;
  const int width = std::max(1, r.right - r.left);
  // Here the +1 includes the rectangle's bottom row, and the width is at least 1.
  const int height = r.bottom - r.top + 1;
  // The window is made on the first call of a drag and only moved on later calls.
  if (!st->feedback) {
    st->feedback = platform::CreateWindow(kFeedbackClass, "", platform::kWsChild | platform::kWsVisible,
                                          r.left, r.top, width, height, st->window, 0, 0);
  } else {
    platform::MoveWindow(st->feedback, r.left, r.top, width, height);
  }
  PlanShowTime(st, st->dragTime);
}

void PlanHideFeedback(PlanWindowState* st) {
  // The handle is cleared whether or not the window still existed, so the next show makes a new
  // one.
  if (st->feedback && platform::IsWindow(st->feedback)) platform::DestroyWindow(st->feedback);
  st->feedback = nullptr;
}

}  // namespace tavlin
