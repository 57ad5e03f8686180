// The kinds of child windows and what the frame asks of each.
//
// Every plan, calendar and resource window is an MDI child of the one class
// "kvChild", whose procedure WNDPROCCHILD keeps the kind in window word 0
// and hands every message to that kind's procedure. The procedures and the
// save routines of each kind come from this table, which the program fills
// at start-up with the modules it links; a kind left empty opens an empty
// child window that shows only its caption, so the shell never depends on
// the modules that make the windows.
#pragma once

#include <string>
#include <string_view>

#include "platform/window.h"

namespace tavlin {

struct ChildKindProcs {
  // The kind's window procedure: non-zero asks for the MDI child default,
  // 0 means the message was handled.
  platform::WindowProc procedure = nullptr;
  // Save: 0 for a record still named "UNTITLED" (the frame then runs Save
  // As), 1 otherwise. Save As under a new name: 1 when saved.
  int (*save)(platform::WindowHandle child) = nullptr;
  int (*save_as)(platform::WindowHandle child, std::string_view name) = nullptr;
  // The close question of the window: true when it may go.
  bool (*close)(platform::WindowHandle child) = nullptr;
  // The name the window shows (the empty child knows its own).
  std::string (*name)(platform::WindowHandle child) = nullptr;
  // Whether the window's data uses the resource (kind 1003) or calendar
  // (kind 1002) called `name`. Without it, the window uses nothing.
  bool (*uses)(platform::WindowHandle child, int kind, std::string_view name) = nullptr;
};

// Installs the routines of `kind` (kKindPlan, kKindCalendar, kKindResource).
void SetChildKindProcs(int kind, const ChildKindProcs& procs);
// The routines of `kind`: those installed, or the empty child's; nullptr
// for a number that is no kind.
const ChildKindProcs* GetChildKindProcs(int kind);
// Back to the empty child for every kind. Allows override by test.
void ResetChildKindProcs();

// The kind stored in a child (window word 0), 0 for none.
int ChildKind(platform::WindowHandle child);
// The name a child shows, by its kind's routine.
std::string ChildName(platform::WindowHandle child);
// "Plan", "Calendar" or "Resource".
std::string KindTitle(int kind);

// Commands the frame hands to other modules when they are linked: the
// report selection of commands 23 to 25 and the record file self-test of
// commands 101 to 109. Left empty, the reports do nothing and the self-test
// is the shell's own (RecSelfTest).
struct ShellCommandHooks {
  void (*report)(platform::WindowHandle frame, int command) = nullptr;
  void (*self_test)(platform::WindowHandle frame, int command) = nullptr;
};
void SetShellCommandHooks(const ShellCommandHooks& hooks);
const ShellCommandHooks& GetShellCommandHooks();

// The empty child window of a kind whose window is not linked: its caption
// is the kind and the name, it says that it cannot show the kind, and it
// enables the frame commands of its kind that need no window of the kind.
platform::LResult EmptyChildProc(platform::WindowHandle window, unsigned message,
                                 platform::WParam wparam, platform::LParam lparam);

}  // namespace tavlin
