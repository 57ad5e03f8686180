/*
 * Tests DialogSession against a registered template. Handlers read and write an Owner record that
 * the test keeps. OK is refused for an empty name, and Cancel is tried with and without a cancel
 * handler. A dialog of the same template opened from inside one must keep separate state, and a
 * modeless session must drop its window when the window is destroyed. ModalDialogDriver callbacks
 * act on each dialog as it opens, and an empty unhandled() shows that every dialog met a callback.
 */
#include "platform/dialog_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_hooks.h"
#include "platform/window.h"
#include "platform/platform_test_support.h"

namespace tavlin::platform {
namespace {

constexpr int kTemplate = 9920;
constexpr int kName = 105;
constexpr int kOpenAnother = 106;
// Only NameMessage answers this message number; any other message gets 0 and default processing.
constexpr unsigned kMsgPing = 1100;

// A name edit, a button that opens another dialog of the same kind, OK
// and Cancel.
DialogTemplate NameTemplate() {
  DialogTemplate t;
  t.id = kTemplate;
  t.caption = "Name";
  // The edit's trailing 0 gives it no limit in the template, so the limit of 8 comes only from
  // kFields through the session.
  t.controls = {
      {ControlKind::kEdit, kName, "", kWsTabStop | kWsBorder, 0, 0, 0, 0, 0},
      {ControlKind::kPushButton, kOpenAnother, "&Another", kWsTabStop, 0, 0, 0, 0, 0},
      {ControlKind::kDefPushButton, kIdDialogOk, "&OK", kWsTabStop, 0, 0, 0, 0, 0},
      {ControlKind::kPushButton, kIdDialogCancel, "&Cancel", kWsTabStop, 0, 0, 0, 0, 0},
  };
  return t;
}

// What a dialog's owner hands it and gets back.
struct Owner {
  std::string initial;
  std::string name;          // what OK took
  int inits = 0;
  int cancels = 0;           // cancel handler calls
  bool cancelEnds = true;    // the cancel handler's answer
  int pings = 0;             // kMsgPing through the message handler
  int innerResult = 0;       // the dialog opened by kOpenAnother
  std::string innerName;
};

constexpr DialogField kFields[] = {{kName, 8}};

// Declared ahead because NameCommand runs a dialog with these handlers, and kNameDialog is defined
// after it.
const DialogHandlers<Owner>& NameDialog();

void NameInit(WindowHandle dialog, Owner& owner) {
  ++owner.inits;
  SetDlgItemText(dialog, kName, owner.initial);
}

// An empty name is refused: the dialog stays.
bool NameOk(WindowHandle dialog, Owner& owner) {
  owner.name = GetDlgItemText(dialog, kName);
  return !owner.name.empty();
}

bool NameCommand(WindowHandle dialog, Owner& owner, int id, unsigned notification) {
  if (id != kOpenAnother || notification != kBnClicked) return false;
  // The inner dialog gets a fresh Owner and a session of its own through RunDialog, with the outer
  // dialog as owner. The call returns only when the inner dialog has ended.
  Owner inner;
  inner.initial = "inner";
  owner.innerResult = RunDialog(kTemplate, dialog, NameDialog(), inner);
  owner.innerName = inner.name;
  // The outer dialog still finds its own state.
  SetDlgItemText(dialog, kName, owner.initial + "+");
  return true;
}

LResult NameMessage(WindowHandle, Owner& owner, unsigned message, WParam, LParam) {
  if (message != kMsgPing) return 0;
  ++owner.pings;
  return 1;
}

bool NameCancel(WindowHandle, Owner& owner) {
  ++owner.cancels;
  return owner.cancelEnds;
}

// The dialog's exported procedure: counts what it hears.
int g_named_messages = 0;
// Every message reaches this first, because kNameDialog names it as the procedure; it passes each
// one on unchanged.
LResult NAMEDLG(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  ++g_named_messages;
  return DialogSessionProc(dialog, message, wparam, lparam);
}

constexpr DialogHandlers<Owner> kNameDialog{.init = NameInit,
                                            .ok = NameOk,
                                            .command = NameCommand,
                                            .message = NameMessage,
                                            .fields = kFields,
                                            .procedure = NAMEDLG};
const DialogHandlers<Owner>& NameDialog() { return kNameDialog; }
// This table has no command, message or procedure. It runs under DialogSessionProc, kOpenAnother
// and kMsgPing go unhandled, and Cancel asks NameCancel.
constexpr DialogHandlers<Owner> kNameDialogWithCancel{.init = NameInit,
                                                      .ok = NameOk,
                                                      .cancel = NameCancel,
                                                      .fields = kFields};

class DialogSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterDialogTemplate(NameTemplate()); }
  // Runs any posted messages still waiting, so none is left pending when the test ends.
  void TearDown() override { RunPostedMessages(); }
};

TEST_F(DialogSessionTest, HandlersWorkOnTheOwnersStateAndOkEndsOnlyWhenTheHandlerAgrees) {
  Owner owner;
  owner.initial = "first";
  g_named_messages = 0;
  ModalDialogDriver driver;
  driver.OnDialog(kTemplate, [&owner](WindowHandle d) {
    EXPECT_EQ(owner.inits, 1);
    EXPECT_EQ(GetDlgItemText(d, kName), "first");
    // The ping passes through NAMEDLG and the session to NameMessage, which answers 1.
    EXPECT_EQ(SendMessage(d, kMsgPing, 0, 0), 1);
    TypeText(d, kName, "");
    ClickButton(d, kIdDialogOk);
    EXPECT_TRUE(IsWindow(d));  // refused
    // "a longer name" has 13 characters; the field's limit keeps the first 8, "a longer", and
    // NameOk accepts it.
    TypeText(d, kName, "a longer name");
    ClickButton(d, kIdDialogOk);
  });
  EXPECT_EQ(RunDialog(kTemplate, nullptr, kNameDialog, owner), kIdDialogOk);
  EXPECT_EQ(owner.name, "a longer");  // the field's limit of 8 holds for typing
  EXPECT_EQ(owner.pings, 1);
  EXPECT_GT(g_named_messages, 4);  // the dialog ran under its own procedure
  EXPECT_TRUE(driver.unhandled().empty());
}

TEST_F(DialogSessionTest, CancelEscapeAndTheCloseBoxEndWithCancelUnlessTheHandlerKeepsTheDialog) {
  enum class How { kButton, kEscape, kCloseBox };
  struct Case {
    How how;
    bool withHandler;
    bool handlerEnds;
    int result;
  };
  // In the last two rows the handler keeps the dialog, so the callback's OK decides the result,
  // kIdDialogOk. In every row with a handler, the handler is called exactly once.
  const Case cases[] = {
      {How::kButton, false, true, kIdDialogCancel},  {How::kEscape, false, true, kIdDialogCancel},
      {How::kCloseBox, false, true, kIdDialogCancel}, {How::kButton, true, true, kIdDialogCancel},
      {How::kEscape, true, false, kIdDialogOk},      {How::kCloseBox, true, false, kIdDialogOk},
  };
  for (const Case& c : cases) {
    // The trace reads how*10 + withHandler, for example 21 for the close box with a handler.
    SCOPED_TRACE(static_cast<int>(c.how) * 10 + c.withHandler);
    Owner owner;
    owner.initial = "kept";
    owner.cancelEnds = c.handlerEnds;
    ModalDialogDriver driver;
    driver.OnDialog(kTemplate, [&c](WindowHandle d) {
      switch (c.how) {
        case How::kButton: ClickButton(d, kIdDialogCancel); break;
        case How::kEscape: PressKey(d, kVkEscape); break;
        case How::kCloseBox: CloseBox(d); break;
      }
      // A dialog its cancel handler kept open ends by OK.
      if (c.withHandler && !c.handlerEnds) ClickButton(d, kIdDialogOk);
    });
    const DialogHandlers<Owner>& handlers = c.withHandler ? kNameDialogWithCancel : kNameDialog;
    EXPECT_EQ(RunDialog(kTemplate, nullptr, handlers, owner), c.result);
    EXPECT_EQ(owner.cancels, c.withHandler ? 1 : 0);
    EXPECT_TRUE(driver.unhandled().empty());
  }
}

TEST_F(DialogSessionTest, ADialogOpenedFromOneOfItsKindHasItsOwnState) {
  Owner outer;
  outer.initial = "outer";
  // Built directly rather than through RunDialog, so the test can read dialog() while the session
  // runs.
  DialogSession session(kNameDialog, outer);
  WindowHandle outerDialog = nullptr;
  ModalDialogDriver driver;
  driver.OnDialog(kTemplate, [&](WindowHandle d) {
    outerDialog = d;
    EXPECT_EQ(session.dialog(), d);
    ClickButton(d, kOpenAnother);  // runs the inner dialog to its end
    EXPECT_EQ(GetDlgItemText(d, kName), "outer+");
    ClickButton(d, kIdDialogOk);
  });
  // The second callback for the template expects a window other than the outer one, showing the
  // inner Owner's init text.
  driver.OnDialog(kTemplate, [&](WindowHandle d) {
    EXPECT_NE(d, outerDialog);
    EXPECT_EQ(GetDlgItemText(d, kName), "inner");
    TypeText(d, kName, "in");
    ClickButton(d, kIdDialogOk);
  });
  EXPECT_EQ(session.Run(kTemplate, nullptr), kIdDialogOk);
  EXPECT_EQ(outer.innerResult, kIdDialogOk);
  EXPECT_EQ(outer.innerName, "in");
  // "outer+" is the text NameCommand wrote after the inner dialog ended, read back by the outer
  // NameOk. An inits count of 1 shows that the inner init went to the inner Owner.
  EXPECT_EQ(outer.name, "outer+");
  EXPECT_EQ(outer.inits, 1);
  EXPECT_EQ(session.dialog(), nullptr);
  EXPECT_FALSE(IsWindow(outerDialog));
  EXPECT_TRUE(driver.unhandled().empty());
}

TEST_F(DialogSessionTest, AModelessSessionLetsGoOfItsDialogWhenItIsDestroyed) {
  Owner owner;
  owner.initial = "modeless";
  DialogSession session(kNameDialog, owner);
  // Create returns with init already run, so dialog() and the edit's text are set at once.
  const WindowHandle d = session.Create(kTemplate, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(session.dialog(), d);
  EXPECT_EQ(GetDlgItemText(d, kName), "modeless");
  EXPECT_EQ(SendMessage(d, kMsgPing, 0, 0), 1);
  DestroyWindow(d);
  // DialogSessionProc cleared dialog_ while handling kWmDestroy.
  EXPECT_EQ(session.dialog(), nullptr);
  EXPECT_EQ(owner.pings, 1);
}

}  // namespace
}  // namespace tavlin::platform
