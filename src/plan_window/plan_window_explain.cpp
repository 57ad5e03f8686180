// The Explain Event window: a modeless window beside the frame that shows
// the day-by-day ledger of the plan window's selected event
// (plan/plan_explain.h), in a fixed-pitch font so that its columns line
// up. It follows the selection and every reload of its plan window, and
// goes with that window.
#include <string>

#include "plan/plan_explain.h"
#include "plan_window/plan_window.h"
#include "plan_window/plan_window_state.h"
#include "platform/dialog.h"
#include "platform/window.h"

namespace tavlin {
namespace {

using platform::LParam;
using platform::LResult;
using platform::WindowHandle;
using platform::WParam;

constexpr char kExplainClass[] = "kvPlanExplain";
constexpr char kExplainCaption[] = "Explain Event";
constexpr char kNoEvent[] = "No event is selected.";
constexpr int kExplainText = 100;       // the edit control
constexpr int kWordPlanWindow = 0;      // window word: the plan window shown
constexpr int kExplainWidth = 1080;
constexpr int kExplainHeight = 540;
constexpr unsigned kTextStyle = platform::kWsChild | platform::kWsVisible | platform::kWsVScroll |
                                platform::kWsHScroll | platform::kEsMultiLine |
                                platform::kEsReadOnly | platform::kEsAutoHScroll |
                                platform::kEsAutoVScroll;

platform::WindowProc g_edit_proc = nullptr;

// The ledger's text field: Escape and Ctrl+W close the window, as they
// close any other window of its kind; every other key is the field's.
LResult EXPLAINTEXTPROC(WindowHandle text, unsigned message, WParam wparam, LParam lparam) {
  if (message == platform::kWmKeyDown &&
      (wparam == platform::kVkEscape ||
       (wparam == 'W' && platform::IsKeyDown(platform::kVkControl)))) {
    platform::PostMessage(platform::GetParent(text), platform::kWmClose, 0, 0);
    return 0;
  }
  return platform::CallWindowProc(g_edit_proc, text, message, wparam, lparam);
}

void FitText(WindowHandle window) {
  const platform::Rect client = platform::GetClientRect(window);
  platform::MoveWindow(platform::GetDlgItem(window, kExplainText), 0, 0, client.width(),
                       client.height());
}

LResult WNDPROCEXPLAIN(WindowHandle window, unsigned message, WParam wparam, LParam lparam) {
  switch (message) {
    case platform::kWmCreate: {
      platform::SetWindowWord(window, kWordPlanWindow, static_cast<std::intptr_t>(lparam));
      const platform::Rect client = platform::GetClientRect(window);
      WindowHandle text = platform::CreateControl(window, platform::ControlKind::kEdit, kExplainText,
                                                  "", kTextStyle, 0, 0, client.width(),
                                                  client.height());
      platform::EditSetFixedPitch(text);
      g_edit_proc = platform::SetWindowProc(text, EXPLAINTEXTPROC);
      platform::SetFocus(text);
      return 0;
    }
    case platform::kWmSize: FitText(window); return 0;
    case platform::kWmClose: platform::DestroyWindow(window); return 0;
    case platform::kWmDestroy: {
      auto plan = reinterpret_cast<WindowHandle>(platform::GetWindowWord(window, kWordPlanWindow));
      PlanWindowState* st = PlanWndStateOf(plan);
      if (st != nullptr && st->explain == window) {
        st->explain = nullptr;
        st->explainText.clear();
      }
      return 0;
    }
    default: return platform::DefWindowProc(window, message, wparam, lparam);
  }
}

}  // namespace

void RegisterPlanExplainClass() {
  if (platform::IsWindowClassRegistered(kExplainClass)) return;
  platform::WindowClass explain;
  explain.name = kExplainClass;
  explain.procedure = WNDPROCEXPLAIN;
  explain.extra_bytes = 2;
  explain.background = platform::kColorWindow + 1;
  platform::RegisterWindowClass(explain);
}

void PlanWndExplainOpen(PlanWindowState* st) {
  if (st->explain != nullptr) {
    platform::BringWindowToTop(st->explain);
  } else {
    // Owned by the frame: above it, and gone with it.
    WindowHandle client = platform::GetParent(st->window);
    WindowHandle frame = client ? platform::GetParent(client) : nullptr;
    st->explain = platform::CreateWindow(
        kExplainClass, kExplainCaption, platform::kWsOverlappedWindow | platform::kWsVisible,
        platform::kCwUseDefault, platform::kCwUseDefault, kExplainWidth, kExplainHeight, frame, 0,
        reinterpret_cast<LParam>(st->window));
    st->explainText.clear();
  }
  PlanWndExplainRefresh(st);
}

void PlanWndExplainRefresh(PlanWindowState* st) {
  if (st->explain == nullptr) return;
  std::string text;
  if (st->selection.entry != 0) {
    text = PlanExplainText(st->plan, TextOf(st->plan.planName), st->selection.entry);
  }
  if (text.empty()) text = kNoEvent;
  // Set again only when it changed: setting the text scrolls to the top.
  if (text == st->explainText) return;
  st->explainText = text;
  platform::SetDlgItemText(st->explain, kExplainText, text);
}

void PlanWndExplainClose(PlanWindowState* st) {
  if (st->explain == nullptr) return;
  WindowHandle explain = st->explain;
  st->explain = nullptr;
  platform::DestroyWindow(explain);
}

}  // namespace tavlin
