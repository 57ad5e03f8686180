/*
 * Keeps one procedure table for each of the three child kinds (plan, calendar, resource), indexed
 * through KindIndex. At start every entry is the empty child. SetChildKindProcs replaces an entry
 * but keeps a procedure in place even when the caller leaves it null. ChildName and the frame read
 * the table through GetChildKindProcs, which points into the table itself. EmptyChildProc is the
 * fallback window: on create it stores the name from CurrentName as its state and data block and
 * sets the caption "<kind>: <name>". It paints a notice, forwards MDI activation to childwin, and
 * frees its state on destroy. A pair of shell command hooks is stored next to the table.
 */
#include "shell/child_kinds.h"

#include <array>
#include <cstring>
#include <memory>

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "childwin/child_window.h"
#include "childwin/scoped_gdi.h"
#include "platform/device_context.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "resources/shell_resources.h"
#include "shell/shell.h"
#include "strings/string_table.h"

namespace tavlin {
namespace {

constexpr ChildKindProcs kEmptyChild{EmptyChildProc, nullptr, nullptr, nullptr, nullptr, nullptr};

// Indexed by KindIndex: 0 plan, 1 calendar, 2 resource.
std::array<ChildKindProcs, 3> g_kinds{kEmptyChild, kEmptyChild, kEmptyChild};
ShellCommandHooks g_hooks;

// Maps a kind constant to its table slot, or -1 for anything else. Every table access checks for
// -1 first.
int KindIndex(int kind) {
  switch (kind) {
    case kKindPlan:
      return 0;
    case kKindCalendar:
      return 1;
    case kKindResource:
      return 2;
    default:
      return -1;
  }
}

// The empty child: its kind's title and the name it was opened for; the
// name is also its data block.
struct EmptyChild : childwin::ChildState {
  // Sixteen bytes hold at most 15 characters plus the terminator. Creation cuts the name to 15
  // characters to fit.
  char name[16] = {};
  void* DataBlock() override { return name; }
};

EmptyChild* EmptyOf(platform::WindowHandle window) {
  return childwin::Get<EmptyChild>(window, childwin::KindOf(window));
}

}  // namespace

void SetChildKindProcs(int kind, const ChildKindProcs& procs) {
  const int i = KindIndex(kind);
  if (i < 0) return;
  g_kinds[static_cast<std::size_t>(i)] = procs;
  // A null procedure would leave the child with no handler, so it is replaced by the empty child's
  // procedure. The other routines may stay null.
  if (procs.procedure == nullptr) g_kinds[static_cast<std::size_t>(i)].procedure = EmptyChildProc;
}

const ChildKindProcs* GetChildKindProcs(int kind) {
  const int i = KindIndex(kind);
  return i < 0 ? nullptr : &g_kinds[static_cast<std::size_t>(i)];
}

void ResetChildKindProcs() { g_kinds = {kEmptyChild, kEmptyChild, kEmptyChild}; }

int ChildKind(platform::WindowHandle child) { return childwin::KindOf(child); }

std::string ChildName(platform::WindowHandle child) {
  const ChildKindProcs* procs = GetChildKindProcs(ChildKind(child));
  if (procs == nullptr) return {};
  // The kind's own name routine wins. Without one, the name stored by an empty child is used, and
  // any other case gives an empty string.
  if (procs->name != nullptr) return procs->name(child);
  if (const EmptyChild* empty = EmptyOf(child)) return std::string(TextOf(empty->name));
  return {};
}

std::string KindTitle(int kind) {
  // Any kind that is neither plan nor calendar takes the resource title.
  const int id = kind == kKindPlan ? 30 : kind == kKindCalendar ? 14 : 104;
  return std::string(StringText(id).value_or(""));
}

void SetShellCommandHooks(const ShellCommandHooks& hooks) { g_hooks = hooks; }
const ShellCommandHooks& GetShellCommandHooks() { return g_hooks; }

platform::LResult EmptyChildProc(platform::WindowHandle window, unsigned message,
                                 platform::WParam wparam, platform::LParam /*lparam*/) {
  switch (message) {
    case platform::kWmCreate: {
      const int kind = ChildKind(window);
      auto state = std::make_unique<EmptyChild>();
      // CurrentName must be set before the child is created, as the tests do. Its first 15
      // characters become the stored name.
      SetText(state->name, CurrentName.substr(0, 15));
      state->commands = childwin::KindCommands(kind);
      EmptyChild* empty = childwin::Attach(window, std::move(state));
      // For example, "Calendar: Work" for a calendar created while CurrentName is "Work".
      platform::SetWindowText(window, KindTitle(kind) + ": " + std::string(TextOf(empty->name)));
      return 0;
    }
    case platform::kWmPaint: {
      // Says what the window is, rather than showing a blank pane.
      platform::PaintInfo paint;
      platform::DeviceContext* dc = platform::BeginPaint(window, &paint);
      if (dc) {
        platform::Rect r = platform::GetClientRect(window);
        childwin::ScopedBrush background(platform::CreateSolidBrush(platform::GetSysColor(platform::kColorWindow)));
        dc->FillRect(r, background.get());
        dc->SetBkMode(platform::kTransparent);
        dc->SetTextColor(platform::GetSysColor(platform::kColorWindowText));
        dc->DrawText("This kind of window cannot be shown by this version of the program.", &r,
                     platform::kDtCenter | platform::kDtVCenter | platform::kDtSingleLine |
                         platform::kDtNoPrefix);
      }
      platform::EndPaint(window, &paint);
      return 0;
    }
    case platform::kWmMdiActivate:
      if (const EmptyChild* empty = EmptyOf(window)) {
        childwin::Activate(window, *empty, wparam != 0);
      }
      // Returns non-zero after its own work, so the MDI default handling runs as well.
      return 1;
    case platform::kWmDestroy:
      childwin::TakeState(window);
      return 0;
    default:
      return 1;
  }
}

}  // namespace tavlin
