#include "shell/child_kinds.h"

#include <array>
#include <cstring>

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "platform/menu.h"
#include "resources/shell_resources.h"
#include "resources/string_table.h"
#include "shell/shell.h"

namespace tavlin {
namespace {

constexpr ChildKindProcs kEmptyChild{EmptyChildProc, nullptr, nullptr, nullptr, nullptr, nullptr};

std::array<ChildKindProcs, 3> g_kinds{kEmptyChild, kEmptyChild, kEmptyChild};
ShellCommandHooks g_hooks;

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

// The empty child: its name and a record-sized data block that begins with
// the name, as the windows of calendars and resources keep theirs.
struct EmptyChild {
  int kind = 0;
  std::string name;
  ResourceRecord record{};
};

// The frame commands a window of each kind leaves enabled.
platform::CommandBitmap KindCommands(int kind) {
  platform::CommandBitmap bits;
  for (int i = 1; i <= 40; ++i) bits.Set(i, true);
  auto grey = [&](int from, int to) {
    for (int i = from; i <= to; ++i) bits.Set(i, false);
  };
  if (kind == kKindPlan) {
    grey(20, 20);
    grey(33, 33);
  } else if (kind == kKindCalendar) {
    grey(10, 16);
    grey(21, 21);
    grey(33, 35);
  } else {
    grey(10, 16);
    grey(20, 21);
    grey(32, 35);
  }
  return bits;
}

}  // namespace

void SetChildKindProcs(int kind, const ChildKindProcs& procs) {
  const int i = KindIndex(kind);
  if (i < 0) return;
  g_kinds[static_cast<std::size_t>(i)] = procs;
  if (procs.procedure == nullptr) g_kinds[static_cast<std::size_t>(i)].procedure = EmptyChildProc;
}

const ChildKindProcs* GetChildKindProcs(int kind) {
  const int i = KindIndex(kind);
  return i < 0 ? nullptr : &g_kinds[static_cast<std::size_t>(i)];
}

void ResetChildKindProcs() { g_kinds = {kEmptyChild, kEmptyChild, kEmptyChild}; }

int ChildKind(platform::WindowHandle child) {
  const auto kind = static_cast<int>(platform::GetWindowWord(child, 0));
  return KindIndex(kind) < 0 ? 0 : kind;
}

std::string ChildName(platform::WindowHandle child) {
  const int kind = ChildKind(child);
  const ChildKindProcs* procs = GetChildKindProcs(kind);
  if (procs == nullptr) return {};
  if (procs->name != nullptr) return procs->name(child);
  if (procs->procedure == EmptyChildProc || kind != kKindPlan) {
    // The record's name is its first 16 bytes.
    const char* record = platform::GetWindowPointer<const char>(child, 8);
    if (record == nullptr) return {};
    char name[16];
    std::memcpy(name, record, sizeof name);
    return std::string(TextOf(name));
  }
  return {};
}

std::string KindTitle(int kind) {
  const int id = kind == kKindPlan ? 30 : kind == kKindCalendar ? 14 : 104;
  return std::string(StringText(id).value_or(""));
}

void SetShellCommandHooks(const ShellCommandHooks& hooks) { g_hooks = hooks; }
const ShellCommandHooks& GetShellCommandHooks() { return g_hooks; }

platform::LResult EmptyChildProc(platform::WindowHandle window, unsigned message,
                                 platform::WParam wparam, platform::LParam /*lparam*/) {
  switch (message) {
    case platform::kWmCreate: {
      auto* state = new EmptyChild;
      state->kind = ChildKind(window);
      state->name = CurrentName.substr(0, 15);
      SetText(state->record.rscName, state->name);
      platform::SetWindowWord(window, 6, reinterpret_cast<std::intptr_t>(state));
      platform::SetWindowWord(window, 8, reinterpret_cast<std::intptr_t>(&state->record));
      platform::SetWindowText(window, KindTitle(state->kind) + ": " + state->name);
      return 0;
    }
    case platform::kWmMdiActivate: {
      const int kind = ChildKind(window);
      platform::SetCurrentAccelerators(platform::LoadAccelerators(
          kind == kKindPlan ? kAccTableName : kAccTableNoDeleteName));
      if (wparam != 0 && FrameWindow != nullptr) {
        platform::ApplyCommandBitmap(FrameWindow, KindCommands(kind));
      }
      return 1;
    }
    case platform::kWmDestroy:
      delete platform::GetWindowPointer<EmptyChild>(window, 6);
      platform::SetWindowWord(window, 6, 0);
      platform::SetWindowWord(window, 8, 0);
      return 0;
    default:
      return 1;
  }
}

}  // namespace tavlin
