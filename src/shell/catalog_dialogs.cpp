/*
 * Runs the shell's catalog dialogs through a shared dialog-session layer. Each dialog is a
 * constant table of init, OK, cancel and command handlers over a small state struct, which
 * platform::RunDialog receives along with that state. Every exported DLG procedure only forwards
 * to DialogSessionProc. The dialogs pass their results through globals: they set CurrentKind and
 * CurrentName for the caller to act on after the dialog closes, and the Open dialog uses
 * AutoOpen's pending request once. Filling the lists, checking names and checking deletes all read
 * the record-file catalogs; the delete check also asks open child windows and every plan file
 * whether a name is still used.
 */
#include "shell/catalog_dialogs.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "childwin/dialog_refuse.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "platform/dialog.h"
#include "os/files.h"
#include "os/message_box.h"
#include "platform/dialog_session.h"
#include "platform/window.h"
#include "recfile/rec_file.h"
#include "resources/shell_resources.h"
#include "shell/child_kinds.h"
#include "shell/option_dialogs.h"
#include "shell/plan_scan.h"
#include "shell/shell.h"
#include "strings/string_table.h"

namespace tavlin {
namespace {

using platform::LParam;
using platform::LResult;
using platform::WindowHandle;
using platform::WParam;

// The Save dialogs limit their name edit to the character count FieldChars gives for NameKey's
// bytes field.
constexpr int kNameChars = FieldChars(&NameKey::bytes);

// Refusals of the Open and Delete dialogs are captioned by the dialog.
constexpr childwin::RefuseStyle kRefuseOpen{kStrOpenCaption, platform::kMbIconExclamation};
constexpr childwin::RefuseStyle kRefuseDelete{kStrDeleteCaption, platform::kMbIconExclamation};

// The dialogs that keep nothing of their own work on the frame's current
// kind and name.
struct NoState {};

// Any id other than the three kind radios gives 0.
int KindOfRadio(int radio) {
  switch (radio) {
    case kIdRadioPlan:
      return kKindPlan;
    case kIdRadioResource:
      return kKindResource;
    case kIdRadioCalendar:
      return kKindCalendar;
    default:
      return 0;
  }
}

// Any kind other than plan or calendar, including 0, maps to the resource catalog.
int CatalogSlotOfKind(int kind) {
  return kind == kKindPlan ? PlanIndexSlot : kind == kKindCalendar ? CalendarSlot : ResourceSlot;
}

// A posted click is handled after the current handler returns. Init uses it to fill the list once
// the dialog is up, and posting id 1 (OK) makes a selection open as if OK were pressed.
void PostCommand(WindowHandle dialog, int id) {
  platform::PostMessage(dialog, platform::kWmCommand, platform::MakeWParam(id, platform::kBnClicked),
                        0);
}

bool IsRadio(int id) { return id == kIdRadioPlan || id == kIdRadioResource || id == kIdRadioCalendar; }

// The exact (case-sensitive) list entry equal to `text`, or -1.
int FindExact(WindowHandle list, std::string_view text) {
  const int count = platform::ListGetCount(list);
  for (int i = 0; i < count; ++i) {
    if (platform::ListGetText(list, i) == text) return i;
  }
  return -1;
}

// Returns empty when nothing is selected; the Open and Delete handlers take that to mean no choice
// was made.
std::string SelectedName(WindowHandle dialog) {
  WindowHandle list = platform::GetDlgItem(dialog, kIdCatalogList);
  const int sel = platform::ListGetCurSel(list);
  return sel < 0 ? std::string() : platform::ListGetText(list, sel);
}

// Save As and Save New: the catalog the name is checked against.
struct NameDialog {
  int slot = 0;
  bool saveNew = false;
};

constexpr platform::DialogField kNameFields[] = {{kIdNameEdit, kNameChars}};

void NameInit(WindowHandle dialog, NameDialog&) { platform::SetDlgItemFocus(dialog, kIdNameEdit); }

// Reads the name edit and checks it against the dialog's catalog; OK when
// it may be used.
bool NameOk(WindowHandle dialog, NameDialog& d) {
  // CurrentName takes the edit's text before the check, so it holds the typed text even when the
  // name is refused. AskSaveNewNameIn hands it back after OK.
  CurrentName = platform::GetDlgItemText(dialog, kIdNameEdit, kNameChars);
  if (NameCheck(dialog, d.slot, CurrentName) == 1) return true;
  childwin::RefuseFocus(dialog, kIdNameEdit);
  return false;
}

// "Do Not Save" ends only the Save New dialog, with result 23. In Save As the click is taken and
// nothing happens.
bool NameCommand(WindowHandle dialog, NameDialog& d, int id, unsigned) {
  if (id != kIdDoNotSave) return false;
  if (d.saveNew) platform::EndDialog(dialog, kIdDoNotSave);
  return true;
}

// Save As and Save New share every handler and differ only in their procedure. The state's
// `saveNew` flag decides what "Do Not Save" does.
constexpr platform::DialogHandlers<NameDialog> kSaveAsDialog{.init = NameInit,
                                                             .ok = NameOk,
                                                             .command = NameCommand,
                                                             .fields = kNameFields,
                                                             .focusSetByInit = true,
                                                             .procedure = DLGSAVEAS};
constexpr platform::DialogHandlers<NameDialog> kSaveNewDialog{.init = NameInit,
                                                              .ok = NameOk,
                                                              .command = NameCommand,
                                                              .fields = kNameFields,
                                                              .focusSetByInit = true,
                                                              .procedure = DLGSAVENEW};

// Whether an open window's data uses the resource or calendar `name`, by
// its kind's own routine.
bool WindowUses(WindowHandle child, int kind, std::string_view name) {
  // A kind with no procs, or with no `uses` routine, counts as not using the name.
  const ChildKindProcs* procs = GetChildKindProcs(ChildKind(child));
  return procs != nullptr && procs->uses != nullptr && procs->uses(child, kind, name);
}

// The children of the MDI client (icon titles left out).
template <class Visit>
bool AnyChild(Visit visit) {
  // Walks the MDI client's children from the first child through its next siblings, skipping owned
  // windows. The walk stops at the first child for which `visit` returns true.
  for (WindowHandle c = platform::GetWindow(MdiClientWindow, platform::kGwChild); c != nullptr;
       c = platform::GetWindow(c, platform::kGwHwndNext)) {
    if (platform::GetWindow(c, platform::kGwOwner) != nullptr) continue;
    if (visit(c)) return true;
  }
  return false;
}

// Calls `visit(name)` for every record name of a catalog, in key order.
template <class Visit>
void ForEachName(int slot, Visit visit) {
  for (const std::string& name : CatalogNames(slot)) visit(name);
}

// Delete: the radio whose kind the list shows.
struct DeleteDialog {
  int radio = kIdRadioPlan;
};

// Id 1 is OK, so Delete can be pressed only while the list still holds a name.
void EnableDeleteOk(WindowHandle dialog) {
  platform::EnableDlgItem(dialog, 1,
                          platform::ListGetCount(platform::GetDlgItem(dialog, kIdCatalogList)) > 0);
}

void DeleteSelected(WindowHandle dialog, const DeleteDialog& d) {
  // Every refusal leaves the dialog open with the focus on the list.
  const std::string name = SelectedName(dialog);
  if (name.empty()) {
    childwin::RefuseField(dialog, kIdCatalogList, kRefuseOpen, kStrSelectName);
    return;
  }
  CurrentName = name;
  const int kind = KindOfRadio(d.radio);
  // The built-in resource "Time Only" and calendar "Open" are refused before any use is checked.
  if ((kind == kKindResource && name == "Time Only") || (kind == kKindCalendar && name == "Open")) {
    childwin::RefuseField(dialog, kIdCatalogList, kRefuseDelete, kStrRequired, name);
    return;
  }
  int unused;
  std::string unreadable;
  {
    // The dialog captures the mouse and shows the hourglass while DeleteCheck reads every plan
    // file. Both end with the block, before any message box appears.
    platform::SetCapture(dialog);
    platform::ScopedHourglass hourglass;
    unused = DeleteCheck(dialog, kind, name, &unreadable);
    platform::ReleaseCapture();
  }
  // Clears the "Processing plan" progress text that DeleteCheck left.
  platform::SetDlgItemText(dialog, kIdStatusText, "");
  // -1 means a plan could not be read (its name is in `unreadable`); 0 means the name is in use.
  // Only 1 goes on to the question.
  if (unused < 0) {
    childwin::RefuseField(dialog, kIdCatalogList, kRefuseDelete, kStrPlanUnreadable, unreadable, name);
    return;
  }
  if (unused != 1) {
    childwin::RefuseField(dialog, kIdCatalogList, kRefuseDelete, kStrInUse, name);
    return;
  }
  // Any answer but Yes leaves the name in the list.
  if (NotifyUser_(dialog, platform::kMbYesNo | platform::kMbIconQuestion, kStrDeleteCaption, kStrDeleteQuestion, name) !=
      platform::kIdYes) {
    return;
  }
  // A plan file that cannot be deleted is left behind unnamed; the list is
  // filled again whatever happened.
  CatalogDelete(kind, name, DataDirectory);
  // Posting the current radio again fills the list afresh from the catalog, so the deleted name
  // disappears.
  PostCommand(dialog, d.radio);
}

// The dialog starts on plans each time it opens; the posted radio click fills the list after init
// returns.
void DeleteInit(WindowHandle dialog, DeleteDialog& d) {
  d.radio = kIdRadioPlan;
  platform::SetDlgItemText(dialog, kIdStatusText, "");
  PostCommand(dialog, kIdRadioPlan);
}

// A radio click records the kind, fills the list again and enables OK only if names remain. Any
// other id returns false and is left to the session.
bool DeleteCommand(WindowHandle dialog, DeleteDialog& d, int id, unsigned) {
  if (!IsRadio(id)) return false;
  d.radio = id;
  ListFill(dialog, id);
  EnableDeleteOk(dialog);
  return true;
}

// OK deletes the selected name and leaves the dialog open for the next.
bool DeleteOk(WindowHandle dialog, DeleteDialog& d) {
  DeleteSelected(dialog, d);
  return false;
}

constexpr platform::DialogHandlers<DeleteDialog> kDeleteDialog{
    .init = DeleteInit, .ok = DeleteOk, .command = DeleteCommand, .procedure = DLGDELETE};

// --- New, Open, About ---------------------------------------------------------------

void PostPlanRadio(WindowHandle dialog, NoState&) { PostCommand(dialog, kIdRadioPlan); }

// Only the kind is set and the radio checked; New has no list to fill.
bool NewCommand(WindowHandle dialog, NoState&, int id, unsigned) {
  if (!IsRadio(id)) return false;
  CurrentKind = KindOfRadio(id);
  platform::CheckRadioButton(dialog, kIdRadioPlan, kIdRadioCalendar, id);
  return true;
}

// OK never refuses here, because the kind was already set by the last radio click.
bool NewOk(WindowHandle, NoState&) {
  CurrentName = "UNTITLED";
  return true;
}

constexpr platform::DialogHandlers<NoState> kNewDialog{
    .init = PostPlanRadio, .ok = NewOk, .command = NewCommand, .procedure = DLGNEW};

// Options works only for plans, so it is enabled only for the plan radio.
void OpenRadio(WindowHandle dialog, int id) {
  platform::EnableDlgItem(dialog, kIdOpenOptions, id == kIdRadioPlan);
  ListFill(dialog, id);
  platform::SetDlgItemFocus(dialog, kIdCatalogList);
  // The automatic open runs once, on the first plan radio after AutoOpen.pending was set. An
  // onStart of "last" picks the last closed plan, and any other non-empty value picks
  // AutoOpen.name.
  if (id != kIdRadioPlan || !AutoOpen.pending) return;
  AutoOpen.pending = false;
  if (AutoOpen.onStart.empty()) return;
  const std::string& target = AutoOpen.onStart == "last" ? AutoOpen.lastClosedPlan : AutoOpen.name;
  WindowHandle list = platform::GetDlgItem(dialog, kIdCatalogList);
  // The target must be in the list, that is, in the catalog and not already open. It is then
  // selected and OK is posted, so it opens through OpenOk.
  const int at = target.empty() ? -1 : FindExact(list, target);
  // Only the plan asked for opens by itself, never another one.
  if (at >= 0) {
    platform::ListSetCurSel(list, at);
    PostCommand(dialog, 1);
  }
}

bool OpenCommand(WindowHandle dialog, NoState&, int id, unsigned notification) {
  if (IsRadio(id)) {
    OpenRadio(dialog, id);
    return true;
  }
  switch (id) {
    case kIdCatalogList:
      // A double click in the list acts as OK. Options hands the selected name to the options
      // dialog through CurrentName.
      if (notification == platform::kLbnDblClk) PostCommand(dialog, 1);
      return true;
    case kIdOpenOptions:
      CurrentName = SelectedName(dialog);
      ShellRunOpenOptionsDialog(dialog);
      return true;
    default:
      return false;
  }
}

// Refuses when nothing is selected. Otherwise the selected name becomes the current name for the
// caller to open.
bool OpenOk(WindowHandle dialog, NoState&) {
  const std::string name = SelectedName(dialog);
  if (name.empty()) {
    childwin::RefuseField(dialog, kIdCatalogList, kRefuseOpen, kStrSelectName);
    return false;
  }
  CurrentName = name;
  return true;
}

constexpr platform::DialogHandlers<NoState> kOpenDialog{
    .init = PostPlanRadio, .ok = OpenOk, .command = OpenCommand, .procedure = DLGOPEN};

void AboutInit(WindowHandle dialog, NoState&) {
  // The title comes from the frame-caption string, or is empty if the table lacks it.
  platform::SetDlgItemText(dialog, kIdAboutTitle, StringText(kStrFrameCaption).value_or(""));
  // Centred over the frame, and kept inside the screen.
  const platform::Rect box = platform::GetWindowRect(dialog);
  const platform::Rect frame = FrameWindow != nullptr ? platform::GetWindowRect(FrameWindow) : box;
  // For example, a frame at left 100 and 800 wide with a dialog 300 wide gives x = 100 + 250 =
  // 350. With no frame, the dialog's own rectangle is used, so it stays where it is.
  int x = frame.left + (frame.width() - box.width()) / 2;
  int y = frame.top + (frame.height() - box.height()) / 2;
  // Inside the screen the frame is on, which need not be the first one.
  const platform::Rect screen = platform::GetScreenWorkArea(FrameWindow);
  // Right and bottom are clamped first, then left and top. A dialog larger than the work area
  // therefore ends up aligned to the work area's top-left corner.
  if (x + box.width() > screen.right) x = screen.right - box.width();
  if (y + box.height() > screen.bottom) y = screen.bottom - box.height();
  if (x < screen.left) x = screen.left;
  if (y < screen.top) y = screen.top;
  platform::MoveWindow(dialog, x, y, box.width(), box.height());
}

bool AboutOk(WindowHandle, NoState&) { return true; }

// Leaving About by Cancel, Escape or the close box is OK too.
bool AboutCancel(WindowHandle dialog, NoState&) {
  // The dialog is ended here with the OK result and false is returned, so every way out of About
  // reports OK.
  platform::EndDialog(dialog, platform::kIdDialogOk);
  return false;
}

constexpr platform::DialogHandlers<NoState> kAboutDialog{
    .init = AboutInit, .ok = AboutOk, .cancel = AboutCancel, .procedure = DLGABOUT};

}  // namespace

// Checks in order: empty, reserved, then already in the catalog. The first that fails tells the
// user why and returns 0. The catalog test is an exact-key lookup on the NameKey built from
// `name`.
int NameCheck(WindowHandle dialog, int slot, std::string_view name) {
  if (name.empty()) {
    childwin::RefuseAction(dialog, childwin::kRefuseError, kStrNameMissing);
    return 0;
  }
  if (IsReservedName(name)) {
    childwin::RefuseAction(dialog, childwin::kRefuseError, kStrNameReserved, "UNTITLED");
    return 0;
  }
  const NameKey key(name);
  if (RecFind(slot, key.bytes, kRecEqual, nullptr) > 0) {
    childwin::RefuseAction(dialog, childwin::kRefuseError, kStrNameUsed, name);
    return 0;
  }
  return 1;
}

// Kind and the child's name are both compared exactly, over every unowned child of the MDI client.
int IsOpen(int kind, std::string_view name) {
  return AnyChild([&](WindowHandle c) { return ChildKind(c) == kind && ChildName(c) == name; })
             ? 1
             : 0;
}

// Names shown in an open window are left out, so Open and Delete never offer a name that is
// already open. Redrawing is off while the list fills, and the first name is selected if there is
// one.
int ListFill(WindowHandle dialog, int radio) {
  WindowHandle list = platform::GetDlgItem(dialog, kIdCatalogList);
  platform::ListResetContent(list);
  platform::CheckRadioButton(dialog, kIdRadioPlan, kIdRadioCalendar, radio);
  const int kind = KindOfRadio(radio);
  CurrentKind = kind;
  platform::ScopedHourglass hourglass;
  platform::SetRedraw(list, false);
  ForEachName(CatalogSlotOfKind(kind), [&](const std::string& name) {
    if (IsOpen(kind, name) == 0) platform::ListAddString(list, name);
  });
  platform::SetRedraw(list, true);
  if (platform::ListGetCount(list) > 0) platform::ListSetCurSel(list, 0);
  return 1;
}

int DeleteCheck(WindowHandle dialog, int kind, std::string_view name,
                std::string* unreadable_plan) {
  // Runs the quickest checks first: an open window with the name, and for plans nothing more. For
  // calendars and resources it then checks any window whose data uses the name, then (calendars
  // only) any resource record naming it, then every plan file.
  if (IsOpen(kind, name) == 1) return 0;
  if (kind == kKindPlan) return 1;
  if (AnyChild([&](WindowHandle c) { return WindowUses(c, kind, name); })) return 0;
  if (kind == kKindCalendar) {
    bool used = false;
    RecForEach(ResourceSlot, kRecNext, [&](const RecVisit& record) {
      ResourceRecord rsc{};
      // Copies at most `sizeof rsc` bytes and at most the count the read returned, with a negative
      // count taken as 0. The rest of the record stays zeroed.
      std::memcpy(&rsc, record.bytes, std::min<std::size_t>(sizeof rsc, std::max(record.read, 0)));
      used = TextOf(rsc.rscCalendar) == name;
      // Returning false stops the walk at the first resource that names the calendar.
      return !used;
    });
    if (used) return 0;
  }
  bool used = false;
  bool unknown = false;
  ForEachName(PlanIndexSlot, [&](const std::string& plan) {
    // ForEachName cannot stop early, so once an answer is known the remaining plans return at
    // once.
    if (used || unknown) return;
    const NameKey key(plan);
    PlanIndexEntry entry{};
    // A plan whose index entry cannot be read is skipped and not counted as unreadable.
    if (RecRead(PlanIndexSlot, key.bytes, &entry, sizeof entry, kRecEqual) <= 0) return;
    char status[80];
    std::snprintf(status, sizeof status, "Processing plan \"%s\"", plan.c_str());
    platform::SetDlgItemText(dialog, kIdStatusText, status);
    const int uses = PlanFileUses(DataDirectory, TextOf(entry.indexFileName), kind, name);
    used = uses == 1;
    // A plan that cannot be read might use the name: the delete waits.
    if (uses < 0) {
      unknown = true;
      if (unreadable_plan) *unreadable_plan = plan;
    }
  });
  if (used) return 0;
  // The first plan that uses the name or cannot be read decides the result, 0 or -1. The result is
  // 1 only when every readable plan was checked without either.
  return unknown ? -1 : 1;
}

// `saveNew` = true allows the Do Not Save exit. `*name` is set only when the result is 1 (OK).
int AskSaveNewNameIn(WindowHandle owner, int slot, std::string* name) {
  NameDialog state{slot, true};
  const int result = platform::RunDialog(kDlgSaveNew, owner, kSaveNewDialog, state);
  if (result == 1 && name != nullptr) *name = CurrentName;
  return result;
}

int ShellRunNewDialog(WindowHandle frame) {
  NoState state;
  return platform::RunDialog(kDlgNew, frame, kNewDialog, state);
}

int ShellRunOpenDialog(WindowHandle frame) {
  NoState state;
  return platform::RunDialog(kDlgOpen, frame, kOpenDialog, state);
}

int ShellRunSaveAsDialog(WindowHandle frame, int slot) {
  NameDialog state{slot, false};
  return platform::RunDialog(kDlgSaveAs, frame, kSaveAsDialog, state);
}

int ShellRunDeleteDialog(WindowHandle frame) {
  DeleteDialog state;
  return platform::RunDialog(kDlgDelete, frame, kDeleteDialog, state);
}

namespace {

void WelcomeInit(WindowHandle dialog, NoState&) {
  platform::SetDlgItemText(dialog, kIdWelcomeDirectory, DataDirectory);
}

// Any of the four Welcome buttons ends the dialog with its own id as the result. Init only shows
// the data directory.
bool WelcomeCommand(WindowHandle dialog, NoState&, int id, unsigned) {
  if (id != kIdWelcomeSamples && id != kIdWelcomePlan && id != kIdWelcomeCalendar &&
      id != kIdWelcomeResource) {
    return false;
  }
  platform::EndDialog(dialog, id);
  return true;
}

constexpr platform::DialogHandlers<NoState> kWelcomeDialog{.init = WelcomeInit,
                                                           .command = WelcomeCommand};

}  // namespace

int ShellRunWelcomeDialog(WindowHandle frame) {
  NoState state;
  return platform::RunDialog(kDlgWelcome, frame, kWelcomeDialog, state);
}

// Returns false when any of the three catalog slots is not open (slot <= 0). Returns true only
// when there are no plans, every calendar is "Open" and every resource is "Time Only", which
// includes empty catalogs.
bool NothingToOpen() {
  if (PlanIndexSlot <= 0 || CalendarSlot <= 0 || ResourceSlot <= 0) return false;
  if (!CatalogNames(PlanIndexSlot).empty()) return false;
  for (const std::string& name : CatalogNames(CalendarSlot)) {
    if (name != "Open") return false;
  }
  for (const std::string& name : CatalogNames(ResourceSlot)) {
    if (name != "Time Only") return false;
  }
  return true;
}

int ShellRunAboutDialog(WindowHandle frame) {
  NoState state;
  return platform::RunDialog(kDlgAbout, frame, kAboutDialog, state);
}

// Each DLG procedure only forwards to DialogSessionProc. The handler tables name them in
// `.procedure`.
LResult DLGNEW(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}
LResult DLGOPEN(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}
LResult DLGSAVEAS(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}
LResult DLGSAVENEW(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}
LResult DLGDELETE(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}
LResult DLGABOUT(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}

}  // namespace tavlin
