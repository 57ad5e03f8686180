#include "shell/catalog_dialogs.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "platform/dialog.h"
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

constexpr unsigned kWarning = platform::kMbOk | platform::kMbIconExclamation;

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

int CatalogSlotOfKind(int kind) {
  return kind == kKindPlan ? PlanIndexSlot : kind == kKindCalendar ? CalendarSlot : ResourceSlot;
}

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

std::string SelectedName(WindowHandle dialog) {
  WindowHandle list = platform::GetDlgItem(dialog, kIdCatalogList);
  const int sel = platform::ListGetCurSel(list);
  return sel < 0 ? std::string() : platform::ListGetText(list, sel);
}

// The catalog slot each open name dialog checks its name against: the
// dialog's parameter.
std::map<WindowHandle, int> g_name_dialog_slot;

void EndNameDialog(WindowHandle dialog, int result) {
  g_name_dialog_slot.erase(dialog);
  platform::EndDialog(dialog, result);
}

// Reads the name edit and checks it against the dialog's catalog; ends the
// dialog with 1 when it may be used.
void AcceptNewName(WindowHandle dialog) {
  CurrentName = platform::GetDlgItemText(dialog, kIdNameEdit, 15);
  if (NameCheck(dialog, g_name_dialog_slot[dialog], CurrentName) == 1) {
    EndNameDialog(dialog, 1);
  } else {
    platform::SetDlgItemFocus(dialog, kIdNameEdit);
  }
}

LResult NameDialog(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam, bool save_new) {
  if (message == platform::kWmInitDialog) {
    g_name_dialog_slot[dialog] = static_cast<int>(lparam);
    platform::EditLimitText(platform::GetDlgItem(dialog, kIdNameEdit), 15);
    platform::SetDlgItemFocus(dialog, kIdNameEdit);
    return 0;
  }
  if (message != platform::kWmCommand) return 0;
  switch (platform::CommandId(wparam)) {
    case platform::kIdDialogOk:
      AcceptNewName(dialog);
      return 1;
    case platform::kIdDialogCancel:
      EndNameDialog(dialog, platform::kIdDialogCancel);
      return 1;
    case kIdDoNotSave:
      if (save_new) EndNameDialog(dialog, kIdDoNotSave);
      return 1;
    default:
      return 0;
  }
}

// Whether an open window's data uses the resource or calendar `name`, by
// its kind's own routine.
bool WindowUses(WindowHandle child, int kind, std::string_view name) {
  const ChildKindProcs* procs = GetChildKindProcs(ChildKind(child));
  return procs != nullptr && procs->uses != nullptr && procs->uses(child, kind, name);
}

// The children of the MDI client (icon titles left out).
template <class Visit>
bool AnyChild(Visit visit) {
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
int g_delete_radio = kIdRadioPlan;

void EnableDeleteOk(WindowHandle dialog) {
  platform::EnableDlgItem(dialog, 1,
                          platform::ListGetCount(platform::GetDlgItem(dialog, kIdCatalogList)) > 0);
}

void DeleteSelected(WindowHandle dialog) {
  // Every refusal leaves the dialog open with the focus on the list.
  const std::string name = SelectedName(dialog);
  if (name.empty()) {
    NotifyUser_(dialog, kWarning, kStrOpenCaption, kStrSelectName);
    platform::SetDlgItemFocus(dialog, kIdCatalogList);
    return;
  }
  CurrentName = name;
  const int kind = KindOfRadio(g_delete_radio);
  if ((kind == kKindResource && name == "Time Only") || (kind == kKindCalendar && name == "Open")) {
    NotifyUser_(dialog, kWarning, kStrDeleteCaption, kStrRequired, name);
    platform::SetDlgItemFocus(dialog, kIdCatalogList);
    return;
  }
  int unused;
  std::string unreadable;
  {
    platform::SetCapture(dialog);
    platform::ScopedHourglass hourglass;
    unused = DeleteCheck(dialog, kind, name, &unreadable);
    platform::ReleaseCapture();
  }
  platform::SetDlgItemText(dialog, kIdStatusText, "");
  if (unused < 0) {
    NotifyUser_(dialog, kWarning, kStrDeleteCaption, kStrPlanUnreadable, unreadable, name);
    platform::SetDlgItemFocus(dialog, kIdCatalogList);
    return;
  }
  if (unused != 1) {
    NotifyUser_(dialog, kWarning, kStrDeleteCaption, kStrInUse, name);
    platform::SetDlgItemFocus(dialog, kIdCatalogList);
    return;
  }
  if (NotifyUser_(dialog, platform::kMbYesNo | platform::kMbIconQuestion, kStrDeleteCaption, kStrDeleteQuestion, name) !=
      platform::kIdYes) {
    return;
  }
  // A plan file that cannot be deleted is left behind unnamed; the list is
  // filled again whatever happened.
  CatalogDelete(kind, name, DataDirectory);
  PostCommand(dialog, g_delete_radio);
}

}  // namespace

int NameCheck(WindowHandle dialog, int slot, std::string_view name) {
  if (name.empty()) {
    NotifyUser_(dialog, kWarning, kStrError, kStrNameMissing);
    return 0;
  }
  if (IsReservedName(name)) {
    NotifyUser_(dialog, kWarning, kStrError, kStrNameReserved, "UNTITLED");
    return 0;
  }
  const NameKey key(name);
  if (RecFind(slot, key.bytes, kRecEqual, nullptr) > 0) {
    NotifyUser_(dialog, kWarning, kStrError, kStrNameUsed, name);
    return 0;
  }
  return 1;
}

int IsOpen(int kind, std::string_view name) {
  return AnyChild([&](WindowHandle c) { return ChildKind(c) == kind && ChildName(c) == name; })
             ? 1
             : 0;
}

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
  if (IsOpen(kind, name) == 1) return 0;
  if (kind == kKindPlan) return 1;
  if (AnyChild([&](WindowHandle c) { return WindowUses(c, kind, name); })) return 0;
  if (kind == kKindCalendar) {
    bool used = false;
    RecForEach(ResourceSlot, kRecNext, [&](const RecVisit& record) {
      ResourceRecord rsc{};
      std::memcpy(&rsc, record.bytes, std::min<std::size_t>(sizeof rsc, std::max(record.read, 0)));
      used = TextOf(rsc.rscCalendar) == name;
      return !used;
    });
    if (used) return 0;
  }
  bool used = false;
  bool unknown = false;
  ForEachName(PlanIndexSlot, [&](const std::string& plan) {
    if (used || unknown) return;
    const NameKey key(plan);
    PlanIndexEntry entry{};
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
  return unknown ? -1 : 1;
}

int AskSaveNewNameIn(WindowHandle owner, int slot, std::string* name) {
  const int result = platform::DialogBox(kDlgSaveNew, owner, DLGSAVENEW, slot);
  if (result == 1 && name != nullptr) *name = CurrentName;
  return result;
}

LResult DLGNEW(WindowHandle dialog, unsigned message, WParam wparam, LParam /*lparam*/) {
  if (message == platform::kWmInitDialog) {
    PostCommand(dialog, kIdRadioPlan);
    return 1;
  }
  if (message != platform::kWmCommand) return 0;
  const int id = platform::CommandId(wparam);
  if (IsRadio(id)) {
    CurrentKind = KindOfRadio(id);
    platform::CheckRadioButton(dialog, kIdRadioPlan, kIdRadioCalendar, id);
    return 1;
  }
  if (id == platform::kIdDialogOk) {
    CurrentName = "UNTITLED";
    platform::EndDialog(dialog, platform::kIdDialogOk);
    return 1;
  }
  if (id == platform::kIdDialogCancel) {
    platform::EndDialog(dialog, platform::kIdDialogCancel);
    return 1;
  }
  return 0;
}

LResult DLGOPEN(WindowHandle dialog, unsigned message, WParam wparam, LParam /*lparam*/) {
  if (message == platform::kWmInitDialog) {
    PostCommand(dialog, kIdRadioPlan);
    return 1;
  }
  if (message != platform::kWmCommand) return 0;
  const int id = platform::CommandId(wparam);
  if (IsRadio(id)) {
    platform::EnableDlgItem(dialog, 35, id == kIdRadioPlan);
    ListFill(dialog, id);
    platform::SetDlgItemFocus(dialog, kIdCatalogList);
    if (id == kIdRadioPlan && AutoOpen.pending) {
      AutoOpen.pending = false;
      if (!AutoOpen.onStart.empty()) {
        const std::string& target =
            AutoOpen.onStart == "last" ? AutoOpen.lastClosedPlan : AutoOpen.name;
        WindowHandle list = platform::GetDlgItem(dialog, kIdCatalogList);
        const int at = target.empty() ? -1 : FindExact(list, target);
        // Only the plan asked for opens by itself, never another one.
        if (at >= 0) {
          platform::ListSetCurSel(list, at);
          PostCommand(dialog, 1);
        }
      }
    }
    return 1;
  }
  switch (id) {
    case kIdCatalogList:
      if (platform::CommandNotification(wparam) == platform::kLbnDblClk) PostCommand(dialog, 1);
      return 1;
    case platform::kIdDialogOk: {
      const std::string name = SelectedName(dialog);
      if (name.empty()) {
        NotifyUser_(dialog, kWarning, kStrOpenCaption, kStrSelectName);
        platform::SetDlgItemFocus(dialog, kIdCatalogList);
        return 1;
      }
      CurrentName = name;
      platform::EndDialog(dialog, platform::kIdDialogOk);
      return 1;
    }
    case platform::kIdDialogCancel:
      platform::EndDialog(dialog, platform::kIdDialogCancel);
      return 1;
    case kIdOpenOptions:
      CurrentName = SelectedName(dialog);
      platform::DialogBox(kDlgOpenOptions, dialog, DLGOPENOPTIONS);
      return 1;
    default:
      return 0;
  }
}

LResult DLGSAVEAS(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  return NameDialog(dialog, message, wparam, lparam, false);
}

LResult DLGSAVENEW(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  return NameDialog(dialog, message, wparam, lparam, true);
}

LResult DLGDELETE(WindowHandle dialog, unsigned message, WParam wparam, LParam /*lparam*/) {
  if (message == platform::kWmInitDialog) {
    g_delete_radio = kIdRadioPlan;
    platform::SetDlgItemText(dialog, kIdStatusText, "");
    PostCommand(dialog, kIdRadioPlan);
    return 1;
  }
  if (message != platform::kWmCommand) return 0;
  const int id = platform::CommandId(wparam);
  if (IsRadio(id)) {
    g_delete_radio = id;
    ListFill(dialog, id);
    EnableDeleteOk(dialog);
    return 1;
  }
  if (id == platform::kIdDialogOk) {
    DeleteSelected(dialog);
    return 1;
  }
  if (id == platform::kIdDialogCancel) {
    platform::EndDialog(dialog, platform::kIdDialogCancel);
    return 1;
  }
  return 0;
}

LResult DLGABOUT(WindowHandle dialog, unsigned message, WParam wparam, LParam /*lparam*/) {
  if (message == platform::kWmInitDialog) {
    platform::SetDlgItemText(dialog, kIdAboutTitle, StringText(kStrFrameCaption).value_or(""));
    // Centred over the frame, and kept inside the screen.
    const platform::Rect box = platform::GetWindowRect(dialog);
    const platform::Rect frame =
        FrameWindow != nullptr ? platform::GetWindowRect(FrameWindow) : box;
    int x = frame.left + (frame.width() - box.width()) / 2;
    int y = frame.top + (frame.height() - box.height()) / 2;
    // Inside the screen the frame is on, which need not be the first one.
    const platform::Rect screen = platform::GetScreenWorkArea(FrameWindow);
    if (x + box.width() > screen.right) x = screen.right - box.width();
    if (y + box.height() > screen.bottom) y = screen.bottom - box.height();
    if (x < screen.left) x = screen.left;
    if (y < screen.top) y = screen.top;
    platform::MoveWindow(dialog, x, y, box.width(), box.height());
    return 1;
  }
  if (message == platform::kWmCommand) {
    const int id = platform::CommandId(wparam);
    if (id == platform::kIdDialogOk || id == platform::kIdDialogCancel) {
      platform::EndDialog(dialog, platform::kIdDialogOk);
      return 1;
    }
  }
  return 0;
}

}  // namespace tavlin
