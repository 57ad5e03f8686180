// Dialogs and controls.
//
// A dialog is built from a template kept as data: its id, caption, size and
// controls, each with an id, a kind, a text, a style and a text limit.
// Positions are in dialog units (a quarter of the average character width
// across, an eighth of the character height down); a template whose
// controls give no sizes is laid out by the layer: labels beside the field
// that follows them, radio buttons and check boxes inside the group box
// before them, push buttons in a column on the right.
//
// A dialog procedure hears kWmInitDialog (lparam = the dialog parameter;
// answering non-zero puts the focus on the control in wparam) and
// kWmCommand from its controls, and answers non-zero for what it handled.
// Enter presses the default push button, Escape and the close box send
// kWmCommand with kIdCancel (2).
//
// Controls tell their parent (a dialog, or any window that made them) of
// changes as kWmCommand notifications:
//   push button, check box, radio button clicked   kBnClicked
//   edit text changed (by the user or the program) kEnUpdate, then kEnChange
//   edit focus gained / lost                       kEnSetFocus / kEnKillFocus
//   list selection changed by the user             kLbnSelChange
//   list double click                              kLbnDblClk
//   combo selection changed by the user            kCbnSelChange
//   combo focus gained / lost                      kCbnSetFocus / kCbnKillFocus
// Setting a list or combo selection from the program notifies nobody; a
// procedure that wants its rule to run after it selects something calls the
// rule itself.
//
// Lists and combo boxes follow the usual rules: indexes from 0, -1 for none
// or failure (kLbErr); a sorted one keeps its items in order ignoring case;
// searches ignore case and start after `start` (-1: from the top), wrapping.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os/types.h"
#include "platform/messages.h"

namespace tavlin::platform {

using DialogProc = LResult (*)(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam);

enum class ControlKind {
  kStatic,  // text; kSsLeft/kSsCenter/kSsRight, kSsNoPrefix
  kIcon,    // the registered icon named by the text
  kFrame,   // a plain frame
  kGroupBox,
  kPushButton,
  kDefPushButton,    // the button Enter presses
  kCheckBox,         // checked by the program
  kAutoCheckBox,     // toggles itself
  kRadioButton,      // checked by the program
  kAutoRadioButton,  // checks itself and clears its group
  kEdit,             // kEsMultiLine, kEsWantReturn, kEsReadOnly, ...
  kListBox,          // kLbsSort, kLbsNoSel
  kComboBox,         // kCbsDropDownList or kCbsDropDown (typing), kCbsSort
  kScrollBar,        // kSbsHorz / kSbsVert
};

struct ControlTemplate {
  ControlKind kind = ControlKind::kStatic;
  int id = -1;  // -1 for labels and frames nobody asks for
  std::string text;
  unsigned style = 0;  // kWs... and the control styles of messages.h
  int x = 0;
  int y = 0;
  int width = 0;  // dialog units; 0 width and height: laid out by the layer
  int height = 0;
  int limit = 0;  // text limit of an edit or combo box, 0 for none
};

struct DialogTemplate {
  int id = 0;
  std::string caption;
  int width = 0;  // dialog units; 0: as the layout needs
  int height = 0;
  std::vector<ControlTemplate> controls;
};

// Dialog results and the usual button ids.
inline constexpr int kIdDialogOk = 1;
inline constexpr int kIdDialogCancel = 2;
inline constexpr int kLbErr = -1;

// Templates by id. Registering an id again replaces the template.
void RegisterDialogTemplate(const DialogTemplate& dialog);
const DialogTemplate* FindDialogTemplate(int id);

// Runs a modal dialog: the owner's top-level window takes no input (and
// IsWindowEnabled says so) while a nested loop runs until EndDialog.
// Returns the value given to EndDialog, kIdDialogCancel when the dialog was
// destroyed otherwise, or -1 when the template is unknown.
int DialogBox(int template_id, WindowHandle owner, DialogProc procedure, LParam param = 0);
int DialogBox(const DialogTemplate& dialog, WindowHandle owner, DialogProc procedure,
              LParam param = 0);
// Makes a modeless dialog, shown at once; DestroyWindow ends it.
WindowHandle CreateDialog(int template_id, WindowHandle owner, DialogProc procedure,
                          LParam param = 0);
WindowHandle CreateDialog(const DialogTemplate& dialog, WindowHandle owner, DialogProc procedure,
                          LParam param = 0);
// Ends a modal dialog with `result` once its procedure returns.
bool EndDialog(WindowHandle dialog, int result);
// The id of the template a dialog was made from, 0 for other windows.
int DialogTemplateId(WindowHandle dialog);

// Controls made by code in any window (CreateWindow with a predefined
// class does the same).
WindowHandle CreateControl(WindowHandle parent, ControlKind kind, int id, std::string_view text,
                           unsigned style, int x, int y, int width, int height);

// Item helpers; `parent` is a dialog or any window with controls.
WindowHandle GetDlgItem(WindowHandle parent, int id);
bool SetDlgItemText(WindowHandle parent, int id, std::string_view text);
std::string GetDlgItemText(WindowHandle parent, int id, std::size_t max_chars = 65535);
bool SetDlgItemInt(WindowHandle parent, int id, long value, bool is_signed);
// Reads leading blanks, an optional sign (when signed) and digits up to the
// end of the text; anything else, or a value out of range, gives ok = false
// and 0.
long GetDlgItemInt(WindowHandle parent, int id, bool* ok, bool is_signed);
// check: 0 clear, 1 checked.
bool CheckDlgButton(WindowHandle parent, int id, int check);
int IsDlgButtonChecked(WindowHandle parent, int id);
// Checks `check` and clears the other buttons with ids first..last.
bool CheckRadioButton(WindowHandle parent, int first, int last, int check);
bool EnableDlgItem(WindowHandle parent, int id, bool enable);
bool SetDlgItemFocus(WindowHandle parent, int id);

// Edit controls (and the edit part of a typing combo box).
void EditLimitText(WindowHandle edit, int limit);
bool EditIsModified(WindowHandle edit);
void EditSetModified(WindowHandle edit, bool modified);
void EditSetSelection(WindowHandle edit, int start, int end);
// Shows a multi-line edit's text in a fixed-pitch font (columns of a ledger line up).
void EditSetFixedPitch(WindowHandle edit);

// List boxes.
void ListResetContent(WindowHandle list);
int ListAddString(WindowHandle list, std::string_view text);
int ListInsertString(WindowHandle list, int index, std::string_view text);  // -1: at the end
int ListDeleteString(WindowHandle list, int index);  // the count left, or kLbErr
int ListGetCount(WindowHandle list);
int ListGetCurSel(WindowHandle list);
int ListSetCurSel(WindowHandle list, int index);  // -1 clears; kLbErr when out of range
std::string ListGetText(WindowHandle list, int index);
int ListFindString(WindowHandle list, int start, std::string_view prefix);
int ListFindStringExact(WindowHandle list, int start, std::string_view text);
int ListSelectString(WindowHandle list, int start, std::string_view prefix);
int ListGetTopIndex(WindowHandle list);
int ListSetTopIndex(WindowHandle list, int index);
// Redraw off while filling, on again afterwards (which repaints).
void SetRedraw(WindowHandle control, bool redraw);

// Combo boxes.
void ComboResetContent(WindowHandle combo);
int ComboAddString(WindowHandle combo, std::string_view text);
int ComboInsertString(WindowHandle combo, int index, std::string_view text);
int ComboDeleteString(WindowHandle combo, int index);
int ComboGetCount(WindowHandle combo);
int ComboGetCurSel(WindowHandle combo);
int ComboSetCurSel(WindowHandle combo, int index);
std::string ComboGetText(WindowHandle combo, int index);
int ComboFindString(WindowHandle combo, int start, std::string_view prefix);
int ComboFindStringExact(WindowHandle combo, int start, std::string_view text);
int ComboSelectString(WindowHandle combo, int start, std::string_view prefix);
void ComboLimitText(WindowHandle combo, int limit);

// Greys the close box of a window's system menu (a dialog then closes only
// through its buttons).
void DisableCloseBox(WindowHandle window);

}  // namespace tavlin::platform
