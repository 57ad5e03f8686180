// Test hooks of the window layer: running posted messages to completion,
// acting on modal dialogs when they open, doing what a user does to a
// control or a window, and taking a window's picture.
//
// (Scripted message-box answers are in message_box.h, the recording device
// context in device_context.h, the page-keeping printer in printer.h.)
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "os/geometry.h"
#include "os/types.h"
#include "platform/messages.h"

namespace tavlin::platform {

// Delivers toolkit events and posted messages until none is left, also
// those posted meanwhile. Returns how many posted messages were delivered,
// or -1 when `limit` was reached (a message that keeps posting itself).
int RunPostedMessages(int limit = 100000);

// Acts on modal dialogs when they open. While a driver is alive, every
// DialogBox is handed to the action queued for its template id, once the
// messages the dialog posted to itself while opening have run. A dialog
// still open after its action, or one without an action, is ended with
// kIdDialogCancel (2), so a test never hangs; `unhandled()` lists those.
class ModalDialogDriver {
 public:
  using Action = std::function<void(WindowHandle dialog)>;

  ModalDialogDriver();
  ~ModalDialogDriver();
  ModalDialogDriver(const ModalDialogDriver&) = delete;
  ModalDialogDriver& operator=(const ModalDialogDriver&) = delete;

  // Queues an action for the next opening of dialog `template_id`
  // (0: of any dialog). Actions of one id run in the order queued.
  void OnDialog(int template_id, Action action);

  // Template ids of the dialogs opened, in order.
  const std::vector<int>& opened() const { return opened_; }
  // Template ids of the dialogs the driver had to end itself.
  const std::vector<int>& unhandled() const { return unhandled_; }

  // Used by the layer: a modal dialog opened; it is ready for its action
  // (false when none is queued); the driver had to end it.
  void NoteOpened(int template_id) { opened_.push_back(template_id); }
  bool Act(WindowHandle dialog, int template_id);
  void NoteUnhandled(int template_id) { unhandled_.push_back(template_id); }

 private:
  struct Queued {
    int id;
    Action action;
  };
  ModalDialogDriver* previous_;
  std::vector<Queued> queue_;
  std::vector<int> opened_;
  std::vector<int> unhandled_;
};
ModalDialogDriver* ActiveDialogDriver();

// What a user does. Each goes through the toolkit's own control, so the
// control behaves (and notifies) exactly as it does under the mouse.
bool ClickButton(WindowHandle parent, int id);
// Replaces the text of an edit (or a typing combo box) as typing would.
bool TypeText(WindowHandle parent, int id, std::string_view text);
bool ChooseListItem(WindowHandle parent, int id, int index);
bool DoubleClickListItem(WindowHandle parent, int id, int index);
bool ChooseComboItem(WindowHandle parent, int id, int index);
// Presses a key in the window (or control) that has the focus, or in
// `window` when given. `modifiers` are kMkShift | kMkControl.
bool PressKey(WindowHandle window, unsigned virtual_key, unsigned modifiers = 0);
// Mouse input on a window, in client coordinates.
enum class MouseAction { kPress, kRelease, kDoubleClick, kMove };
bool SendMouse(WindowHandle window, MouseAction action, Point point, unsigned modifiers = 0,
               bool left_button_down = false);
// A turn of the mouse wheel over a window by `notches` (positive: away
// from the user), or a sideways one with `horizontal` (positive: right).
bool SendWheel(WindowHandle window, Point point, int notches, bool horizontal = false,
               unsigned modifiers = 0);
// Asks a window to close as its close box would.
bool CloseBox(WindowHandle window);

// The picture of a window as it is on the screen, child windows and
// controls included (pending painting is done first).
Image RenderWindow(WindowHandle window);

// A frame procedure for tests of MDI children: on creation it makes an MDI
// client filling the frame (its Window list in the frame menu's popup
// titled "&Window", when there is one; children numbered from 205); every
// message then gets the frame default with that client. Register a frame
// class with it and find the client with FindMdiClient.
LResult TestFrameProc(WindowHandle frame, unsigned message, WParam wparam, LParam lparam);

}  // namespace tavlin::platform
