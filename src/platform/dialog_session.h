// The typed dialog session: one dialog run with the state it works on.
//
// The caller keeps the state (any type T) and a session on its stack for
// the dialog's life, and the dialog's handlers get that state by
// reference. The session hands itself to the dialog as its parameter; the
// one procedure of every session (DialogSessionProc) keeps it with the
// dialog window (SetWindowUserData) from kWmInitDialog to kWmDestroy and
// finds it there for every message between. So a dialog keeps nothing at
// file scope, and a dialog opened from another of the same kind has a
// session of its own.
//
// What the session does for every dialog:
//  1. Before init, it limits the text of each field of the fields table,
//     so a limit is written once, beside its field, from the record field
//     the text goes to.
//  2. init runs once the controls exist; the focus then goes to the first
//     control that takes it, unless focusSetByInit says init placed it.
//  3. OK (id 1) calls ok, and the dialog ends with kIdDialogOk when ok
//     answers true. A dialog without an ok handler hears id 1 as any other
//     command.
//  4. Cancel (id 2: the Cancel button, Escape, the close box) ends the
//     dialog with kIdDialogCancel; a dialog with a cancel handler (one that
//     must undo something, or ends otherwise) is asked first, and ends
//     with Cancel only when the handler answers true.
//  5. Every other command goes to command (true: handled), every other
//     message to message; what they leave gets the dialog's default
//     processing.
// A handler may end the dialog itself, with any result, by EndDialog.
//
// A dialog exported under a procedure name of its own gives that procedure
// in its table; the procedure only calls DialogSessionProc, whose lparam
// at kWmInitDialog is the session.
//
//   struct Rename { ScheduleEntry* entry; };
//   bool RenameOk(WindowHandle dialog, Rename& r) { ...; return true; }
//   constexpr DialogField kRenameFields[] = {
//       {kEditName, sizeof(ScheduleEntry::schedName) - 1}};
//   constexpr DialogHandlers<Rename> kRenameDialog{
//       .init = RenameInit, .ok = RenameOk, .fields = kRenameFields};
//   Rename state{entry};
//   RunDialog(kDlgRenameSchedule, window, kRenameDialog, state);
#pragma once

#include <span>

#include "platform/dialog.h"
#include "platform/messages.h"
#include "os/types.h"

namespace tavlin::platform {

// A text field of a dialog and the characters it takes.
struct DialogField {
  int id = 0;
  int limit = 0;
};

// What a dialog does with its state. Every handler may be left out.
template <class T>
struct DialogHandlers {
  void (*init)(WindowHandle dialog, T& state) = nullptr;
  // Whether OK ends the dialog (false: a field was refused, it stays).
  bool (*ok)(WindowHandle dialog, T& state) = nullptr;
  // Whether Cancel ends the dialog with kIdDialogCancel.
  bool (*cancel)(WindowHandle dialog, T& state) = nullptr;
  // Whether the command was handled.
  bool (*command)(WindowHandle dialog, T& state, int id, unsigned notification) = nullptr;
  // Messages other than init and command (paint, ...); 0 for default processing.
  LResult (*message)(WindowHandle dialog, T& state, unsigned message, WParam wparam,
                     LParam lparam) = nullptr;
  std::span<const DialogField> fields = {};
  bool focusSetByInit = false;
  // The dialog's exported procedure; DialogSessionProc when left out.
  DialogProc procedure = nullptr;
};

// The session without its state's type: running, and the procedure.
class DialogSessionBase {
 public:
  DialogSessionBase(const DialogSessionBase&) = delete;
  DialogSessionBase& operator=(const DialogSessionBase&) = delete;

  // Runs the dialog modally: the value given to EndDialog, kIdDialogCancel
  // when the dialog was destroyed otherwise, -1 for an unknown template.
  int Run(int template_id, WindowHandle owner);
  int Run(const DialogTemplate& dialog, WindowHandle owner);
  // Makes the dialog modeless, shown at once; DestroyWindow ends it. The
  // session must outlive it.
  WindowHandle Create(int template_id, WindowHandle owner);
  WindowHandle Create(const DialogTemplate& dialog, WindowHandle owner);

  // The dialog window from init until it is destroyed; nullptr otherwise.
  WindowHandle dialog() const { return dialog_; }

 protected:
  DialogSessionBase() = default;
  // Lets go of a dialog still open (a modeless one): it hears nothing more.
  virtual ~DialogSessionBase();

  virtual void Init(WindowHandle dialog) = 0;
  // Each answers whether the dialog has the handler; *end whether to end.
  virtual bool Ok(WindowHandle dialog, bool* end) = 0;
  virtual bool Cancel(WindowHandle dialog, bool* end) = 0;
  virtual bool Command(WindowHandle dialog, int id, unsigned notification) = 0;
  virtual LResult Message(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) = 0;
  virtual std::span<const DialogField> Fields() const = 0;
  virtual bool FocusSetByInit() const = 0;
  virtual DialogProc Procedure() const = 0;

 private:
  friend LResult DialogSessionProc(WindowHandle dialog, unsigned message, WParam wparam,
                                   LParam lparam);
  LResult Dispatch(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam);

  WindowHandle dialog_ = nullptr;
};

// The dialog procedure of every session.
LResult DialogSessionProc(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam);

template <class T>
class DialogSession final : public DialogSessionBase {
 public:
  DialogSession(const DialogHandlers<T>& handlers, T& state) : handlers_(handlers), state_(state) {}
  ~DialogSession() override = default;

 private:
  void Init(WindowHandle dialog) override {
    if (handlers_.init) handlers_.init(dialog, state_);
  }
  bool Ok(WindowHandle dialog, bool* end) override {
    if (!handlers_.ok) return false;
    *end = handlers_.ok(dialog, state_);
    return true;
  }
  bool Cancel(WindowHandle dialog, bool* end) override {
    if (!handlers_.cancel) return false;
    *end = handlers_.cancel(dialog, state_);
    return true;
  }
  bool Command(WindowHandle dialog, int id, unsigned notification) override {
    return handlers_.command && handlers_.command(dialog, state_, id, notification);
  }
  LResult Message(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) override {
    return handlers_.message ? handlers_.message(dialog, state_, message, wparam, lparam) : 0;
  }
  std::span<const DialogField> Fields() const override { return handlers_.fields; }
  bool FocusSetByInit() const override { return handlers_.focusSetByInit; }
  DialogProc Procedure() const override {
    return handlers_.procedure ? handlers_.procedure : DialogSessionProc;
  }

  const DialogHandlers<T>& handlers_;
  T& state_;
};

// Runs a modal dialog of template `template_id` on `state`.
template <class T>
int RunDialog(int template_id, WindowHandle owner, const DialogHandlers<T>& handlers, T& state) {
  DialogSession<T> session(handlers, state);
  return session.Run(template_id, owner);
}
template <class T>
int RunDialog(const DialogTemplate& dialog, WindowHandle owner, const DialogHandlers<T>& handlers,
              T& state) {
  DialogSession<T> session(handlers, state);
  return session.Run(dialog, owner);
}

}  // namespace tavlin::platform
