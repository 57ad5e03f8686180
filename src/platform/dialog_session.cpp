/*
 * Routes a dialog's messages to a typed session object. Run and Create pass the session as the
 * dialog's creation parameter. DialogSessionProc stores it in the window's user data at
 * kWmInitDialog and clears it at kWmDestroy. Dispatch turns each message it receives into a call
 * on the virtual handlers. The session's dialog_ and the window's user data are set and cleared
 * together, so whichever side lets go, no further message reaches the session.
 */
#include "platform/dialog_session.h"

#include "platform/window.h"

namespace tavlin::platform {

DialogSessionBase::~DialogSessionBase() {
  // Clears the pointer only while the window still names this session; later messages then find
  // none and DialogSessionProc answers them with 0.
  if (dialog_ != nullptr && GetWindowUserData(dialog_) == this) SetWindowUserData(dialog_, nullptr);
}

int DialogSessionBase::Run(int template_id, WindowHandle owner) {
  return DialogBox(template_id, owner, Procedure(), PointerParam(this));
}

int DialogSessionBase::Run(const DialogTemplate& dialog, WindowHandle owner) {
  return DialogBox(dialog, owner, Procedure(), PointerParam(this));
}

WindowHandle DialogSessionBase::Create(int template_id, WindowHandle owner) {
  return CreateDialog(template_id, owner, Procedure(), PointerParam(this));
}

WindowHandle DialogSessionBase::Create(const DialogTemplate& dialog, WindowHandle owner) {
  return CreateDialog(dialog, owner, Procedure(), PointerParam(this));
}

LResult DialogSessionBase::Dispatch(WindowHandle dialog, unsigned message, WParam wparam,
                                    LParam lparam) {
  if (message == kWmInitDialog) {
    for (const DialogField& field : Fields()) EditLimitText(GetDlgItem(dialog, field.id), field.limit);
    Init(dialog);
    // Returning 1 lets the dialog give the focus to its first control that takes it; 0 leaves the
    // focus where init put it.
    return FocusSetByInit() ? 0 : 1;
  }
  if (message != kWmCommand) return Message(dialog, message, wparam, lparam);
  const int id = CommandId(wparam);
  // Only a handler sets end to false. With no ok handler, OK falls through to Command.
  bool end = true;
  if (id == kIdDialogOk && Ok(dialog, &end)) {
    if (end) EndDialog(dialog, kIdDialogOk);
    return 1;
  }
  if (id == kIdDialogCancel) {
    // With no cancel handler, Cancel returns false and the dialog always ends.
    if (!Cancel(dialog, &end) || end) EndDialog(dialog, kIdDialogCancel);
    return 1;
  }
  return Command(dialog, id, CommandNotification(wparam)) ? 1 : 0;
}

LResult DialogSessionProc(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  auto* session = static_cast<DialogSessionBase*>(GetWindowUserData(dialog));
  if (session == nullptr && message == kWmInitDialog) {
    session = PointerFromParam<DialogSessionBase>(lparam);
    // An init with no session as lparam gets 1 and nothing more; the window keeps no session.
    if (session == nullptr) return 1;
    SetWindowUserData(dialog, session);
    session->dialog_ = dialog;
  }
  // Messages before init (creation, the controls' first notifications) and
  // after the session let go reach no handler.
  if (session == nullptr) return 0;
  const LResult answer = session->Dispatch(dialog, message, wparam, lparam);
  // Cleared after Dispatch, so the handlers still reach the session while the window is being
  // destroyed.
  if (message == kWmDestroy && GetWindowUserData(dialog) == session) {
    SetWindowUserData(dialog, nullptr);
    session->dialog_ = nullptr;
  }
  return answer;
}

}  // namespace tavlin::platform
