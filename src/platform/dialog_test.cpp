/*
 * Exercises the dialog layer directly, with plain dialog procedures instead of sessions. Templates
 * are registered before each test. ModalDialogDriver callbacks type, click and press keys in each
 * modal dialog as it opens. Global recorders (g_notes, g_read_name, g_init_param) are filled by
 * the procedures and read by the tests afterwards. The cases cover text limits, validation,
 * notifications from code and from the user, button checking, list and combo searching, number
 * reading, focus, painting, nesting, modeless dialogs, child controls in a plain window,
 * subclassing and automatic layout.
 */
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

#include "os/message_box.h"
#include "platform/device_context.h"
#include "platform/test_hooks.h"
#include "platform/window.h"
#include "platform/window_system.h"

namespace tavlin::platform {
namespace {

// A small "Save As"-like dialog: an edit of 15 characters, OK and Cancel.
DialogTemplate SaveAsTemplate() {
  // The edit's last value, 15, is its text limit. Coordinates of 0 leave the placement to
  // automatic layout.
  DialogTemplate t;
  t.id = 9907;
  t.caption = "Save As";
  t.controls = {
      {ControlKind::kStatic, -1, "&Name:", 0, 0, 0, 0, 0, 0},
      {ControlKind::kEdit, 105, "", kWsTabStop | kWsBorder | kEsAutoHScroll, 0, 0, 0, 0, 15},
      {ControlKind::kDefPushButton, 1, "&Ok", kWsTabStop, 0, 0, 0, 0, 0},
      {ControlKind::kPushButton, 2, "&Cancel", kWsTabStop, 0, 0, 0, 0, 0},
  };
  return t;
}

// Every control kind, placed in dialog units.
DialogTemplate ControlsTemplate() {
  DialogTemplate t;
  t.id = 9908;
  t.caption = "Controls";
  t.width = 240;
  t.height = 160;
  // Each row gives kind, id, text, styles, position and size in dialog units, then the text limit:
  // 19 for edit 108, 15 for combo 140 and 10 for the multi-line edit 118. kWsGroup on 311 and on
  // 321 starts two radio groups, 311 to 313 and 321 to 322.
  t.controls = {
      {ControlKind::kEdit, 108, "", kWsBorder, 10, 10, 80, 12, 19},
      {ControlKind::kListBox, 104, "", kLbsSort | kWsVScroll, 10, 30, 80, 60, 0},
      {ControlKind::kListBox, 121, "", 0, 100, 30, 60, 60, 0},
      {ControlKind::kComboBox, 111, "", kCbsDropDownList | kCbsSort, 100, 10, 80, 60, 0},
      {ControlKind::kComboBox, 140, "", kCbsDropDown, 170, 30, 60, 60, 15},
      {ControlKind::kCheckBox, 151, "&1 Day = 8 Hrs.", 0, 10, 100, 80, 10, 0},
      {ControlKind::kAutoCheckBox, 148, "Save as &default", 0, 10, 112, 80, 10, 0},
      {ControlKind::kGroupBox, -1, "Type", 0, 100, 95, 80, 50, 0},
      {ControlKind::kAutoRadioButton, 311, "&Plan", kWsGroup, 105, 105, 60, 10, 0},
      {ControlKind::kAutoRadioButton, 312, "&Resource", 0, 105, 117, 60, 10, 0},
      {ControlKind::kAutoRadioButton, 313, "C&alendar", 0, 105, 129, 60, 10, 0},
      {ControlKind::kRadioButton, 321, "&All", kWsGroup, 190, 105, 40, 10, 0},
      {ControlKind::kRadioButton, 322, "Ra&nge", 0, 190, 117, 40, 10, 0},
      {ControlKind::kStatic, 303, "", kSsNoPrefix, 10, 130, 80, 8, 0},
      {ControlKind::kEdit, 118, "", kEsMultiLine | kEsWantReturn, 170, 60, 60, 30, 10},
      {ControlKind::kDefPushButton, 1, "&OK", 0, 190, 10, 40, 14, 0},
      {ControlKind::kPushButton, 2, "&Cancel", 0, 190, 140, 40, 14, 0},
  };
  return t;
}

// One kWmCommand as a procedure saw it: the control id and the notification code.
struct Note {
  int id;
  unsigned code;
};

// Filled by the procedures and cleared in SetUp, because a dialog procedure has no other place to
// report to.
std::vector<Note> g_notes;
std::string g_read_name;
int g_init_param = 0;

LResult SaveAsProc(WindowHandle d, unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case kWmInitDialog:
      // Keeps the creation parameter, so a test can check what DialogBox passed.
      g_init_param = static_cast<int>(lp);
      SetDlgItemText(d, 105, "UNTITLED");
      return 1;
    case kWmCommand:
      g_notes.push_back({CommandId(wp), CommandNotification(wp)});
      if (CommandId(wp) == kIdDialogOk) {
        g_read_name = GetDlgItemText(d, 105, 99);
        if (g_read_name.empty()) {
          ShowMessageBox(d, "Name required", "Error", kMbOk | kMbIconExclamation);
          // The focus goes back to the name edit. Returning 1 without EndDialog leaves the dialog
          // running.
          SetDlgItemFocus(d, 105);
          return 1;
        }
        EndDialog(d, kIdDialogOk);
        return 1;
      }
      if (CommandId(wp) == kIdDialogCancel) {
        EndDialog(d, kIdDialogCancel);
        return 1;
      }
      // Other commands, the edit's notifications among them, get default processing.
      return 0;
    default:
      return 0;
  }
}

LResult NotesProc(WindowHandle d, unsigned m, WParam wp, LParam) {
  if (m == kWmCommand) {
    g_notes.push_back({CommandId(wp), CommandNotification(wp)});
    // OK and Cancel end the dialog with their own id as the result; every other command is only
    // recorded.
    if (CommandId(wp) == kIdDialogCancel || CommandId(wp) == kIdDialogOk)
      EndDialog(d, CommandId(wp));
    return 1;
  }
  // Returning 1 at init lets the first control take the focus, which
  // EditFocusAndTextLimitsAndStatics relies on.
  return m == kWmInitDialog ? 1 : 0;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_notes.clear();
    g_read_name.clear();
    RegisterDialogTemplate(SaveAsTemplate());
    RegisterDialogTemplate(ControlsTemplate());
  }
  void TearDown() override { RunPostedMessages(); }

  // Keeps the notes of one control, in the order they came.
  std::vector<Note> NotesFor(int id) const {
    std::vector<Note> out;
    for (const Note& n : g_notes) {
      if (n.id == id) out.push_back(n);
    }
    return out;
  }
};

TEST_F(DialogTest, ModalDialogIsDrivenWhenItOpens) {
  ModalDialogDriver driver;
  driver.OnDialog(9907, [](WindowHandle d) {
    EXPECT_EQ(GetDlgItemText(d, 105), "UNTITLED");
    EXPECT_EQ(DialogTemplateId(d), 9907);
    // The text has 26 characters; with the limit of 15 only "A NAME LONGER T" arrives.
    TypeText(d, 105, "A NAME LONGER THAN FIFTEEN");
    ClickButton(d, kIdDialogOk);
  });
  EXPECT_EQ(DialogBox(9907, nullptr, SaveAsProc, 42), kIdDialogOk);
  // 42 is DialogBox's fourth argument, delivered as the lparam of kWmInitDialog.
  EXPECT_EQ(g_init_param, 42);
  EXPECT_EQ(g_read_name, "A NAME LONGER T");  // the limit of 15 holds for typing
  EXPECT_EQ(driver.opened(), std::vector<int>{9907});
  EXPECT_TRUE(driver.unhandled().empty());
}

TEST_F(DialogTest, ValidationKeepsTheDialogOpenUntilTheUserCancels) {
  ScriptedMessageBoxes boxes;
  ModalDialogDriver driver;
  driver.OnDialog(9907, [](WindowHandle d) {
    TypeText(d, 105, "");
    ClickButton(d, kIdDialogOk);
    EXPECT_TRUE(IsWindow(d));
    // Escape reaches SaveAsProc as Cancel, id 2, which ends the dialog with kIdDialogCancel.
    PressKey(d, kVkEscape);
  });
  EXPECT_EQ(DialogBox(9907, nullptr, SaveAsProc), kIdDialogCancel);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Name required");
  EXPECT_TRUE(driver.unhandled().empty());
}

TEST_F(DialogTest, TheDriverEndsADialogNobodyActsOn) {
  ModalDialogDriver driver;
  // With no callback for 9907, the driver ends the dialog as cancelled and records the id as
  // unhandled.
  EXPECT_EQ(DialogBox(9907, nullptr, SaveAsProc), kIdDialogCancel);
  EXPECT_EQ(driver.unhandled(), std::vector<int>{9907});
  EXPECT_EQ(DialogBox(12345, nullptr, SaveAsProc), -1);  // no such template
}

TEST_F(DialogTest, MessagesTheDialogPostsToItselfRunBeforeTheAction) {
  // The procedure is a captureless lambda turned into a function pointer, so its counter has to be
  // static, and it is reset on each run.
  static int posted_seen = 0;
  posted_seen = 0;
  DialogProc proc = [](WindowHandle d, unsigned m, WParam wp, LParam) -> LResult {
    if (m == kWmInitDialog) {
      // Posted during init; the driver's callback runs only after it has been handled.
      PostMessage(d, kWmCommand, MakeWParam(311, kBnClicked), 0);
      return 1;
    }
    if (m == kWmCommand && CommandId(wp) == 311) {
      ++posted_seen;
      return 1;
    }
    if (m == kWmCommand && CommandId(wp) == kIdDialogCancel) EndDialog(d, kIdDialogCancel);
    return m == kWmCommand ? 1 : 0;
  };
  ModalDialogDriver driver;
  driver.OnDialog(9908, [](WindowHandle d) {
    EXPECT_EQ(posted_seen, 1);
    ClickButton(d, kIdDialogCancel);
  });
  EXPECT_EQ(DialogBox(9908, nullptr, proc), kIdDialogCancel);
  EXPECT_TRUE(driver.unhandled().empty());
}

TEST_F(DialogTest, OwnerIsDisabledWhileTheModalDialogRuns) {
  WindowClass c;
  c.name = "dialogOwner";
  c.procedure = DefWindowProc;
  RegisterWindowClass(c);
  WindowHandle owner = CreateWindow("dialogOwner", "Owner", kWsVisible, 0, 0, 200, 100, nullptr, 0);
  ModalDialogDriver driver;
  driver.OnDialog(9907, [owner](WindowHandle d) {
    // The owner stays disabled for the whole modal run and is enabled again when DialogBox
    // returns.
    EXPECT_FALSE(IsWindowEnabled(owner));
    EXPECT_EQ(GetParent(d), owner);
    ClickButton(d, kIdDialogCancel);
  });
  DialogBox(9907, owner, SaveAsProc);
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

TEST_F(DialogTest, NotificationsFromCodeAndFromTheUser) {
  ModalDialogDriver driver;
  driver.OnDialog(9908, [this](WindowHandle d) {
    // An edit set by the program tells of the change (update, then change).
    g_notes.clear();
    SetDlgItemText(d, 108, "1/2/94 8:00");
    const std::vector<Note> edit = NotesFor(108);
    ASSERT_EQ(edit.size(), 2u);
    EXPECT_EQ(edit[0].code, kEnUpdate);
    EXPECT_EQ(edit[1].code, kEnChange);

    // Selections set by the program say nothing; the user's do.
    WindowHandle list = GetDlgItem(d, 104);
    WindowHandle combo = GetDlgItem(d, 111);
    ListAddString(list, "beta");
    ListAddString(list, "Alpha");
    ComboAddString(combo, "Time per Resource");
    ComboAddString(combo, "Duration");
    // kLbErr means no selection. Because of kCbsSort, "Duration" sorts before "Time per Resource"
    // and takes index 0.
    EXPECT_EQ(ComboGetCurSel(combo), kLbErr);  // adding selects nothing
    EXPECT_EQ(ComboGetText(combo, 0), "Duration");
    g_notes.clear();
    ListSetCurSel(list, 1);
    ComboSetCurSel(combo, 0);
    EXPECT_TRUE(g_notes.empty());
    EXPECT_EQ(ComboGetCurSel(combo), 0);
    ChooseListItem(d, 104, 0);
    ChooseComboItem(d, 111, 1);
    // The list holds "Alpha" and "beta". Choosing 0 and then double-clicking 1 gives three notes:
    // the first a selection change, the last the double-click.
    DoubleClickListItem(d, 104, 1);
    ASSERT_EQ(NotesFor(104).size(), 3u);
    EXPECT_EQ(NotesFor(104)[0].code, kLbnSelChange);
    EXPECT_EQ(NotesFor(104)[2].code, kLbnDblClk);
    ASSERT_EQ(NotesFor(111).size(), 1u);
    EXPECT_EQ(NotesFor(111)[0].code, kCbnSelChange);
    EXPECT_EQ(ListGetCurSel(list), 1);
    EXPECT_EQ(ComboGetText(combo, ComboGetCurSel(combo)), "Time per Resource");
    ClickButton(d, kIdDialogCancel);
  });
  DialogBox(9908, nullptr, NotesProc);
  EXPECT_TRUE(driver.unhandled().empty());
}

TEST_F(DialogTest, ButtonsCheckedByTheProgramAndByThemselves) {
  ModalDialogDriver driver;
  driver.OnDialog(9908, [this](WindowHandle d) {
    // A check box the program checks does not toggle by itself.
    ClickButton(d, 151);
    EXPECT_EQ(IsDlgButtonChecked(d, 151), 0);
    CheckDlgButton(d, 151, 1);
    EXPECT_EQ(IsDlgButtonChecked(d, 151), 1);
    // One that checks itself does.
    ClickButton(d, 148);
    EXPECT_EQ(IsDlgButtonChecked(d, 148), 1);
    // Automatic radio buttons clear the others of their group only.
    CheckRadioButton(d, 321, 322, 322);
    ClickButton(d, 311);
    ClickButton(d, 313);
    EXPECT_EQ(IsDlgButtonChecked(d, 311), 0);
    EXPECT_EQ(IsDlgButtonChecked(d, 313), 1);
    EXPECT_EQ(IsDlgButtonChecked(d, 322), 1);
    // Radio buttons the program checks: CheckRadioButton clears the range.
    ClickButton(d, 321);
    EXPECT_EQ(IsDlgButtonChecked(d, 321), 0);
    CheckRadioButton(d, 321, 322, 321);
    EXPECT_EQ(IsDlgButtonChecked(d, 321), 1);
    EXPECT_EQ(IsDlgButtonChecked(d, 322), 0);
    // Every click, on a plain or an automatic button, sends kBnClicked.
    for (int id : {151, 148, 311, 313, 321}) {
      ASSERT_FALSE(NotesFor(id).empty()) << id;
      EXPECT_EQ(NotesFor(id)[0].code, kBnClicked);
    }
    // A disabled button cannot be clicked.
    EnableDlgItem(d, 148, false);
    EXPECT_FALSE(ClickButton(d, 148));
    ClickButton(d, kIdDialogCancel);
  });
  DialogBox(9908, nullptr, NotesProc);
}

TEST_F(DialogTest, ListsKeepSortedOrderAndSearchIgnoringCase) {
  ModalDialogDriver driver;
  driver.OnDialog(9908, [](WindowHandle d) {
    WindowHandle sorted = GetDlgItem(d, 104);
    WindowHandle plain = GetDlgItem(d, 121);
    // Both lists get the same four names; only 104 has kLbsSort.
    for (const char* name : {"delta", "Alpha", "charlie", "Bravo"}) {
      ListAddString(sorted, name);
      ListAddString(plain, name);
    }
    std::vector<std::string> order;
    for (int i = 0; i < ListGetCount(sorted); ++i) order.push_back(ListGetText(sorted, i));
    // Sorting ignores case, so "charlie" falls between "Bravo" and "delta".
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "Bravo", "charlie", "delta"}));
    EXPECT_EQ(ListGetText(plain, 0), "delta");
    // An exact search matches the whole text, ignoring case. "CHARLIE" finds index 2, and the
    // prefix "char" finds nothing. A prefix search for "b" finds "Bravo" at 1; starting at 1
    // searches after it and wraps round to it.
    EXPECT_EQ(ListFindStringExact(sorted, -1, "CHARLIE"), 2);
    EXPECT_EQ(ListFindStringExact(sorted, -1, "char"), kLbErr);
    EXPECT_EQ(ListFindString(sorted, -1, "b"), 1);
    EXPECT_EQ(ListFindString(sorted, 1, "b"), 1);  // wraps round to the only match
    EXPECT_EQ(ListGetCurSel(sorted), kLbErr);
    EXPECT_EQ(ListSelectString(sorted, -1, "de"), 3);
    EXPECT_EQ(ListGetCurSel(sorted), 3);
    // plain holds delta, Alpha, charlie and Bravo. Inserting "echo" at 1 returns 1, and -1 appends
    // "foxtrot" at 5. Deleting index 0 returns the 5 items left, so "echo" comes first.
    EXPECT_EQ(ListInsertString(plain, 1, "echo"), 1);
    EXPECT_EQ(ListInsertString(plain, -1, "foxtrot"), 5);
    EXPECT_EQ(ListDeleteString(plain, 0), 5);
    EXPECT_EQ(ListGetText(plain, 0), "echo");
    // An index of 9 for deleting, or 7 for selecting, in a 5-item list gives kLbErr.
    EXPECT_EQ(ListDeleteString(plain, 9), kLbErr);
    EXPECT_EQ(ListSetCurSel(plain, 7), kLbErr);
    ListResetContent(sorted);
    EXPECT_EQ(ListGetCount(sorted), 0);

    WindowHandle typing = GetDlgItem(d, 140);
    ComboAddString(typing, "0001");
    ComboAddString(typing, "Design");
    // A drop-down combo's text is free: "des" stays as typed until SelectString replaces it with
    // the matched item, "Design".
    SetWindowText(typing, "des");
    EXPECT_EQ(GetWindowText(typing), "des");
    EXPECT_EQ(ComboFindStringExact(typing, -1, "DESIGN"), 1);
    EXPECT_EQ(ComboSelectString(typing, -1, "de"), 1);
    EXPECT_EQ(GetWindowText(typing), "Design");
    // The 22 typed characters are cut to the combo's template limit of 15.
    TypeText(d, 140, "A VERY LONG EVENT NAME");
    EXPECT_EQ(GetWindowText(typing).size(), 15u);
    ClickButton(d, kIdDialogCancel);
  });
  DialogBox(9908, nullptr, NotesProc);
}

TEST_F(DialogTest, ReadingNumbersFromItems) {
  struct Case {
    const char* text;
    bool is_signed;
    bool ok;
    long value;
  };
  // Blanks before or after the digits are allowed. Unsigned reads accept 0 to 65535 and refuse a
  // sign. Signed reads accept one sign, so 32767 passes while -32769 and "--5" fail. Every failed
  // read gives 0.
  const Case cases[] = {
      {"42", false, true, 42},       {"  7", false, true, 7},    {"7  ", false, true, 7},
      {"-5", true, true, -5},        {"-5", false, false, 0},    {"+12", true, true, 12},
      {"", false, false, 0},         {"12x", false, false, 0},   {"x12", false, false, 0},
      {"65535", false, true, 65535}, {"65536", false, false, 0}, {"32767", true, true, 32767},
      {"-32769", true, false, 0},    {"--5", true, false, 0},
  };
  ModalDialogDriver driver;
  driver.OnDialog(9908, [&](WindowHandle d) {
    for (const Case& c : cases) {
      SetDlgItemText(d, 108, c.text);
      // ok starts as the opposite of the expected answer, so the check fails unless GetDlgItemInt
      // writes it.
      bool ok = !c.ok;
      EXPECT_EQ(GetDlgItemInt(d, 108, &ok, c.is_signed), c.value) << c.text;
      EXPECT_EQ(ok, c.ok) << c.text;
    }
    SetDlgItemInt(d, 108, -3, true);
    EXPECT_EQ(GetDlgItemText(d, 108), "-3");
    SetDlgItemInt(d, 108, 254, false);
    EXPECT_EQ(GetDlgItemText(d, 108), "254");
    ClickButton(d, kIdDialogCancel);
  });
  DialogBox(9908, nullptr, NotesProc);
}

TEST_F(DialogTest, EditFocusAndTextLimitsAndStatics) {
  ModalDialogDriver driver;
  driver.OnDialog(9908, [this](WindowHandle d) {
    // NotesProc returned 1 at init, so the first control, edit 108, got the focus.
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 108));  // the first control took it at the start
    SetDlgItemFocus(d, 104);
    // Cleared after the focus has moved away once, so exactly one gain and one loss by 108 are
    // recorded.
    g_notes.clear();
    SetDlgItemFocus(d, 108);
    SetDlgItemFocus(d, 104);
    const std::vector<Note> edit = NotesFor(108);
    ASSERT_EQ(edit.size(), 2u);
    EXPECT_EQ(edit[0].code, kEnSetFocus);
    EXPECT_EQ(edit[1].code, kEnKillFocus);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 104));
    // A multi-line edit keeps line breaks and its limit.
    TypeText(d, 118, "line one\nline two");
    EXPECT_EQ(GetDlgItemText(d, 118), "line one\nl");
    // A static without mnemonics shows the text as given and reads it back.
    SetDlgItemText(d, 303, "Processing plan \"R&D\"");
    EXPECT_EQ(GetDlgItemText(d, 303), "Processing plan \"R&D\"");
    // The check box's text reads back with its & as it was given.
    EXPECT_EQ(GetDlgItemText(d, 151), "&1 Day = 8 Hrs.");
    ClickButton(d, kIdDialogCancel);
  });
  DialogBox(9908, nullptr, NotesProc);
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndTheCloseBoxCancels) {
  ModalDialogDriver driver;
  driver.OnDialog(9907, [](WindowHandle d) {
    // Return still presses the default button, id 1, even with the focus in the edit. SaveAsProc
    // reads "UNTITLED" and ends with OK.
    SetDlgItemFocus(d, 105);
    PressKey(d, kVkReturn);
  });
  EXPECT_EQ(DialogBox(9907, nullptr, SaveAsProc), kIdDialogOk);
  driver.OnDialog(9907, [](WindowHandle d) { CloseBox(d); });
  EXPECT_EQ(DialogBox(9907, nullptr, SaveAsProc), kIdDialogCancel);
  EXPECT_TRUE(driver.unhandled().empty());
}

TEST_F(DialogTest, NestedModalDialogs) {
  static int inner_result = 0;
  DialogProc outer = [](WindowHandle d, unsigned m, WParam wp, LParam) -> LResult {
    if (m == kWmCommand && CommandId(wp) == kIdDialogOk) {
      // The inner dialog is owned by the outer one and runs to its end before EndDialog. The 27
      // shows that DialogBox returns whatever value EndDialog is given.
      inner_result = DialogBox(9907, d, SaveAsProc);
      EndDialog(d, 27);
      return 1;
    }
    return m == kWmInitDialog ? 1 : 0;
  };
  ModalDialogDriver driver;
  driver.OnDialog(9908, [](WindowHandle d) { ClickButton(d, kIdDialogOk); });
  driver.OnDialog(9907, [](WindowHandle d) { ClickButton(d, kIdDialogOk); });
  EXPECT_EQ(DialogBox(9908, nullptr, outer), 27);
  EXPECT_EQ(inner_result, kIdDialogOk);
  EXPECT_EQ(driver.opened(), (std::vector<int>{9908, 9907}));
}

// Draws a sample into static 303 whenever the dialog paints, as a colours
// dialog draws its sample over a static.
LResult SampleProc(WindowHandle d, unsigned m, WParam wp, LParam) {
  if (m == kWmPaint) {
    PaintInfo info;
    // The dialog's paint is validated first. The sample is then filled over the static through the
    // static's own device context.
    BeginPaint(d, &info);
    EndPaint(d, &info);
    WindowHandle sample = GetDlgItem(d, 303);
    DeviceContext* dc = GetDC(sample);
    Brush* brush = CreateSolidBrush(Rgb(0, 128, 255));
    Rect r = GetClientRect(sample);
    dc->FillRect(r, brush);
    // The brush is deleted once FillRect is done, and the context goes back to the static.
    DeleteObject(brush);
    ReleaseDC(sample, dc);
    return 1;
  }
  if (m == kWmCommand && CommandId(wp) == kIdDialogCancel) EndDialog(d, kIdDialogCancel);
  return m == kWmInitDialog || m == kWmCommand ? 1 : 0;
}

TEST_F(DialogTest, ADialogPaintsOverAStaticOnEveryRepaint) {
  ModalDialogDriver driver;
  driver.OnDialog(9908, [](WindowHandle d) {
    // Lets pending messages run before the static is rendered.
    RunPostedMessages();
    WindowHandle sample = GetDlgItem(d, 303);
    const Image picture = RenderWindow(sample);
    ASSERT_FALSE(picture.IsNull());
    EXPECT_EQ(picture.Pixel(picture.width / 2, picture.height / 2), Rgb(0, 128, 255));
    ClickButton(d, kIdDialogCancel);
  });
  DialogBox(9908, nullptr, SampleProc);
  EXPECT_TRUE(driver.unhandled().empty());
}

TEST_F(DialogTest, ADialogItsProcedureDestroysEndsItsLoop) {
  DialogProc proc = [](WindowHandle d, unsigned m, WParam wp, LParam) -> LResult {
    // Destroyed without EndDialog, yet DialogBox still returns, with kIdDialogCancel.
    if (m == kWmCommand && CommandId(wp) == kIdDialogOk) DestroyWindow(d);
    return m == kWmInitDialog || m == kWmCommand ? 1 : 0;
  };
  ModalDialogDriver driver;
  driver.OnDialog(9907, [](WindowHandle d) { ClickButton(d, kIdDialogOk); });
  EXPECT_EQ(DialogBox(9907, nullptr, proc), kIdDialogCancel);
  EXPECT_TRUE(driver.unhandled().empty());
}

TEST_F(DialogTest, TheWindowMessageBoxShowsARealBox) {
  // Switches to real Qt message boxes for this test only; the switch is turned back off at the
  // end.
  UseWindowMessageBoxes(true);
  QTimer poll;
  std::string seen;
  // Every 5 ms the timer looks at the active modal widget. Once it is a QMessageBox, it records
  // the text and clicks "&No", which ShowMessageBox returns as kIdNo.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen = box->text().toStdString();
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == "&No") b->click();
    }
  });
  poll.start(5);
  EXPECT_EQ(ShowMessageBox(nullptr, "Plan \"A\" has been modified.  Save changes ?", "Plan",
                           kMbYesNoCancel | kMbIconExclamation),
            kIdNo);
  EXPECT_EQ(seen, "Plan \"A\" has been modified.  Save changes ?");
  poll.stop();
  UseWindowMessageBoxes(false);
}

TEST_F(DialogTest, ModelessDialogWithoutCloseBox) {
  // A modeless dialog: CreateDialog returns a shown window with no driver involved, and the window
  // lives until DestroyWindow.
  WindowHandle d = CreateDialog(9907, nullptr, SaveAsProc);
  ASSERT_TRUE(d);
  EXPECT_TRUE(IsWindowVisible(d));
  // With the close box disabled, closing sends no command at all, so g_notes stays empty, while
  // the Cancel button still reaches SaveAsProc.
  DisableCloseBox(d);
  g_notes.clear();
  CloseBox(d);
  EXPECT_TRUE(IsWindow(d));
  EXPECT_TRUE(g_notes.empty());
  ClickButton(d, kIdDialogCancel);
  ASSERT_EQ(NotesFor(kIdDialogCancel).size(), 1u);
  DestroyWindow(d);
  EXPECT_FALSE(IsWindow(d));
}

std::vector<Note> g_window_notes;

LResult FormProc(WindowHandle w, unsigned m, WParam wp, LParam lp) {
  // Child controls notify their parent window with kWmCommand, as they do in a dialog.
  if (m == kWmCommand) g_window_notes.push_back({CommandId(wp), CommandNotification(wp)});
  return DefWindowProc(w, m, wp, lp);
}

// Moves the focus on Tab and swallows the Tab character; everything else
// goes to the control's own procedure.
WindowProc g_edit_proc = nullptr;
int g_tabs = 0;
LResult TabCatcher(WindowHandle w, unsigned m, WParam wp, LParam lp) {
  if (m == kWmKeyDown && wp == kVkTab) {
    ++g_tabs;
    return 0;
  }
  if (m == kWmChar && wp == '\t') return 0;
  // Everything else goes to the edit's saved procedure, so the edit otherwise behaves as before.
  return CallWindowProc(g_edit_proc, w, m, wp, lp);
}

TEST_F(DialogTest, ControlsInAPlainWindowNotifyItAndCanBeSubclassed) {
  WindowClass c;
  c.name = "testForm";
  c.procedure = FormProc;
  RegisterWindowClass(c);
  WindowHandle form =
      CreateWindow("testForm", "Resource: X", kWsVisible, 0, 0, 400, 200, nullptr, 0);
  // The last argument of CreateWindow is the control's id; the button's 24 is what ClickButton
  // uses and what the note records.
  WindowHandle edit = CreateWindow("EDIT", "", kWsChild | kWsVisible | kWsBorder | kEsAutoHScroll,
                                   10, 10, 100, 20, form, 0);
  WindowHandle combo =
      CreateWindow("COMBOBOX", "", kWsChild | kWsVisible | kCbsDropDownList | kCbsSort, 10, 40, 100,
                   60, form, 1);
  WindowHandle button =
      CreateWindow("BUTTON", "New...", kWsChild | kWsVisible, 10, 80, 80, 20, form, 24);
  ASSERT_TRUE(edit && combo && button);
  EXPECT_EQ(GetClassName(edit), "EDIT");
  g_window_notes.clear();
  ClickButton(form, 24);
  ASSERT_EQ(g_window_notes.size(), 1u);
  EXPECT_EQ(g_window_notes[0].id, 24);

  // SetWindowProc returns the previous procedure, which is kept so TabCatcher can forward to it
  // and the test can restore it.
  g_edit_proc = SetWindowProc(edit, TabCatcher);
  ASSERT_NE(g_edit_proc, nullptr);
  SetFocus(edit);
  g_tabs = 0;
  PressKey(edit, kVkTab);
  // Tab is swallowed and counted. 'A' without shift types "a", and shifted 'B' types "B".
  PressKey(edit, 'A');
  PressKey(edit, 'B', kMkShift);
  EXPECT_EQ(g_tabs, 1);
  EXPECT_EQ(GetWindowText(edit), "aB");
  EXPECT_TRUE(EditIsModified(edit));
  // Setting the text from code clears the modified flag that typing set.
  SetWindowText(edit, "x");
  EXPECT_FALSE(EditIsModified(edit));
  EXPECT_EQ(SetWindowProc(edit, g_edit_proc), TabCatcher);
  // Destroying the form destroys its child controls too.
  DestroyWindow(form);
  EXPECT_FALSE(IsWindow(edit));
}

TEST_F(DialogTest, AutomaticLayoutPutsAGroupsButtonsInsideIt) {
  DialogTemplate t;
  t.id = 9906;
  t.caption = "New";
  // All geometry is 0, so layout is automatic: the radio buttons must land inside group 400 and
  // the push buttons to its right.
  t.controls = {
      {ControlKind::kGroupBox, 400, "Type", 0, 0, 0, 0, 0, 0},
      {ControlKind::kRadioButton, 311, "&Plan", kWsGroup | kWsTabStop, 0, 0, 0, 0, 0},
      {ControlKind::kRadioButton, 312, "&Resource", 0, 0, 0, 0, 0, 0},
      {ControlKind::kRadioButton, 313, "C&alendar", 0, 0, 0, 0, 0, 0},
      {ControlKind::kDefPushButton, 1, "&Ok", kWsGroup | kWsTabStop, 0, 0, 0, 0, 0},
      {ControlKind::kPushButton, 2, "&Cancel", kWsTabStop, 0, 0, 0, 0, 0},
  };
  ModalDialogDriver driver;
  driver.OnDialog(9906, [](WindowHandle d) {
    const Rect group = GetWindowRect(GetDlgItem(d, 400));
    for (int id : {311, 312, 313}) {
      const Rect r = GetWindowRect(GetDlgItem(d, id));
      // r lies wholly inside the group exactly when their intersection is r itself.
      EXPECT_EQ(r.Intersect(group), r) << id;
    }
    const Rect ok = GetWindowRect(GetDlgItem(d, 1));
    EXPECT_TRUE(ok.Intersect(group).IsEmpty());
    EXPECT_GE(ok.left, group.right);  // buttons stand in a column on the right
    ClickButton(d, kIdDialogCancel);
  });
  DialogBox(t, nullptr, NotesProc);
  EXPECT_TRUE(driver.unhandled().empty());
}

TEST_F(DialogTest, LaidOutTemplateShowsItsControls) {
  ModalDialogDriver driver;
  driver.OnDialog(9907, [](WindowHandle d) {
    // 9907's controls have no positions either, so the client area's size comes from layout alone
    // and must exceed 50 by 20.
    const Rect r = GetClientRect(d);
    EXPECT_GT(r.width(), 50);
    EXPECT_GT(r.height(), 20);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 105)));
    const Image picture = RenderWindow(d);
    EXPECT_FALSE(picture.IsNull());
    ClickButton(d, kIdDialogCancel);
  });
  DialogBox(9907, nullptr, SaveAsProc);
}

}  // namespace
}  // namespace tavlin::platform
