// What every record window (plan, calendar, resource) shares: where a child
// keeps its kind, state and data; the frame commands each kind enables; the
// question asked before a modified window closes; writing a record and
// reporting a failure; and the Save New dialog the shell provides.
//
// A child window keeps its kind in window word 0, its state in word 6 and
// its data block (the record it shows) in word 8. The state is an object of
// a type derived from ChildState that the window owns through Attach and
// gives back through Take; nothing else casts window words.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "os/types.h"
#include "platform/menu.h"
#include "os/message_box.h"
#include "resources/command_ids.h"

namespace tavlin::childwin {

// Window words of a child (byte offsets).
inline constexpr int kWordKind = 0;
inline constexpr int kWordState = 6;
inline constexpr int kWordData = 8;

// The commands, named where the menus and accelerators are made.
using tavlin::Command;
using enum tavlin::Command;
using tavlin::kCommandCount;

// What this build of the program can do beyond the windows themselves. A
// command whose work is missing is greyed rather than left enabled doing
// nothing. Set once at start-up.
struct Features {
  bool printing = false;    // Print of the active window
  bool reports = false;     // the Reports menu
  bool plan_window = false; // plans open in a real plan window
};
void SetFeatures(const Features& features);
const Features& GetFeatures();

// Print (command 7) of a record window: what prints the window's record is
// set at start-up, so that the windows need not know the report module.
using PrintHook = std::function<void(platform::WindowHandle window, int kind)>;
void SetPrintHook(PrintHook hook);
// Prints the record of `window` through the hook; false when none is set.
bool PrintWindow(platform::WindowHandle window);

// The frame commands a window of `kind` (1001, 1002, 1003) enables, by the
// one table of commands and kinds and the features of the build.
platform::CommandBitmap KindCommands(int kind);
// The commands of the frame with no child active: Print Setup, Exit,
// Directories, Help, About, and with a data directory New, Open, Delete
// and the reports.
platform::CommandBitmap NoChildCommands(bool data_directory);

// The state every record window keeps; each kind derives its own.
struct ChildState {
  virtual ~ChildState() = default;
  // The record shown (word 8), nullptr when there is none.
  virtual void* DataBlock() { return nullptr; }
  // Whether the record shown has changes not yet saved. A kind whose
  // record keeps its own flag answers from it.
  virtual bool Modified() const { return modified; }
  platform::CommandBitmap commands;
  bool modified = false;
};

// Gives `state` to the window: word 6 holds it, word 8 its data block.
// Returns the state, still owned by the window.
ChildState* AttachState(platform::WindowHandle window, std::unique_ptr<ChildState> state);
// Takes the state back (words 6 and 8 cleared); nullptr when there is none.
std::unique_ptr<ChildState> TakeState(platform::WindowHandle window);
// The window's state, nullptr for a window of another kind or none.
ChildState* StateOf(platform::WindowHandle window, int kind);

template <class State>
State* Attach(platform::WindowHandle window, std::unique_ptr<State> state) {
  return static_cast<State*>(AttachState(window, std::move(state)));
}
template <class State>
State* Get(platform::WindowHandle window, int kind) {
  return dynamic_cast<State*>(StateOf(window, kind));
}

// The kind in word 0, 0 for none.
int KindOf(platform::WindowHandle window);

// Activation: the accelerator table of the kind (the plan's with Delete,
// the others' without) and, when activated, the window's command bitmap
// on the frame.
void Activate(platform::WindowHandle window, const ChildState& state, bool activated);

// The Save New dialog ("Save New", 9022) against the catalog in record file
// slot `slot`: 1 with the name in `*name`, 2 Cancel, 23 "Do Not Save". The
// shell installs it; without one the answer is Cancel, so nothing is lost.
using SaveNewDialog =
    std::function<int(platform::WindowHandle owner, int slot, std::string* name)>;
SaveNewDialog SetSaveNewDialog(SaveNewDialog dialog);

// Writes through `write` (> 0 written) and reports a failure with string
// `text_id` carrying the result (caption `caption_id`; text 0 for a writer
// that reports its own failures). After a write the
// catalogs are committed, so that what was saved is on disk. Returns the
// write's result.
int WriteAndReport(platform::WindowHandle owner, int caption_id, int text_id,
                   const std::function<int()>& write);

// The close question of a record window.
struct CloseQuestion {
  int slot = 0;             // the catalog the record goes to
  std::string name;         // the record's name
  int caption_id = 0;       // caption and text of "save changes?" (Yes/No/Cancel)
  int text_id = 0;
  int failed_caption_id = 0;  // a failed write
  int failed_text_id = 0;
  int name_used_text_id = 61;  // Save New to a name taken meanwhile
  unsigned icon = platform::kMbIconQuestion;  // of the Yes/No/Cancel question
  // Writes the record under its own name, or under `new_name` (Save New).
  // Each returns > 0 when written; `save_as` returns 2 or more when the
  // name is taken (nothing written).
  std::function<int()> save;
  std::function<int(std::string_view new_name)> save_as;
};
// Asks before a modified window closes: an unnamed (reserved name) record
// asks Save New and saves under the name chosen, "Do Not Save" drops it;
// a named one asks Yes/No/Cancel. Returns true when the window may close.
bool AskClose(platform::WindowHandle window, const CloseQuestion& question);

}  // namespace tavlin::childwin
