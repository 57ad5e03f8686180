#include "shell/option_dialogs.h"

#include <cstring>
#include <string>

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "messages/notify.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "recfile/rec_file.h"
#include "resources/string_table.h"
#include "settings/settings.h"
#include "shell/shell.h"

namespace tavlin {
namespace {

using platform::LParam;
using platform::LResult;
using platform::WindowHandle;
using platform::WParam;

constexpr unsigned kWarning = platform::kMbOk | platform::kMbIconExclamation;

// Directories dialog controls.
constexpr int kDataEdit = 146;
constexpr int kHelpEdit = 147;
constexpr int kDataDefault = 148;
constexpr int kHelpDefault = 149;

// Open Options dialog controls.
constexpr int kAutoOpen = 153;
constexpr int kUseLast = 351;
constexpr int kChooseNew = 352;
constexpr int kCurrentChoice = 353;
constexpr int kPlanList = 104;
constexpr int kChoiceText = 303;

// One directory of the Directories dialog. Returns false when the typed
// path is refused (the dialog stays, the focus on the edit).
bool TakeDirectory(WindowHandle dialog, int edit, int check, std::string* setting,
                   const char* default_key, const char* path_key, bool is_data) {
  std::string path = platform::GetDlgItemText(dialog, edit, kPathChars);
  // Typed paths are kept as typed, one trailing "/" dropped.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  if (!path.empty() && SameDirectory(path, *setting)) return true;
  const bool empty = path.empty();
  if (empty) path = StartDirectory;
  if (empty && SameDirectory(path, *setting)) {
    // Nothing changes; only the default may be stored.
    if (platform::IsDlgButtonChecked(dialog, check) == 1) ProfileWrite(default_key, "CURRENT_DIR");
    return true;
  }
  if (PathCheck(path, false) != 1) {
    NotifyUser_(dialog, kWarning, kStrError, 84, path);
    platform::SetDlgItemFocus(dialog, edit);
    return false;
  }
  if (platform::IsDlgButtonChecked(dialog, check) == 1) {
    if (empty) {
      ProfileWrite(default_key, "CURRENT_DIR");
    } else {
      ProfileWrite(default_key, "INI");
      ProfileWrite(path_key, path);
    }
  }
  *setting = path;
  if (is_data) {
    RestartFlag = true;
    platform::PostMessage(FrameWindow, platform::kWmClose, 0, 0);
  }
  return true;
}

void EnableChoices(WindowHandle dialog, bool on) {
  const bool have_name = !AutoOpen.name.empty();
  platform::EnableDlgItem(dialog, kUseLast, on);
  platform::EnableDlgItem(dialog, kChooseNew, on);
  platform::EnableDlgItem(dialog, kCurrentChoice, on && have_name);
  platform::EnableDlgItem(dialog, kChoiceText, on && have_name);
  platform::EnableDlgItem(dialog, kPlanList,
                          on && platform::IsDlgButtonChecked(dialog, kChooseNew) == 1);
}

void InitOpenOptions(WindowHandle dialog) {
  platform::ScopedHourglass hourglass;
  WindowHandle combo = platform::GetDlgItem(dialog, kPlanList);
  char key[16] = {};
  for (int guard = 0; guard < 65536; ++guard) {
    char next[16] = {};
    if (RecFind(PlanIndexSlot, key, 'g', next) <= 0) break;
    std::memcpy(key, next, sizeof key);
    platform::ComboAddString(combo, TextOf(next));
  }
  const int count = platform::ComboGetCount(combo);
  for (int i = 0; i < count; ++i) {
    if (platform::ComboGetText(combo, i) == CurrentName) {
      platform::ComboSetCurSel(combo, i);
      break;
    }
  }
  const bool have_name = !AutoOpen.name.empty();
  platform::SetDlgItemText(dialog, kChoiceText, have_name ? AutoOpen.name : "(none)");
  platform::EnableDlgItem(dialog, kCurrentChoice, have_name);
  platform::EnableDlgItem(dialog, kPlanList, false);
  if (!AutoOpen.onStart.empty()) {
    platform::CheckDlgButton(dialog, kAutoOpen, 1);
    int radio = kChooseNew;
    if (AutoOpen.onStart != "one") {
      radio = kUseLast;
    } else if (have_name) {
      radio = kCurrentChoice;
    }
    platform::CheckRadioButton(dialog, kUseLast, kCurrentChoice, radio);
    if (radio == kChooseNew) platform::EnableDlgItem(dialog, kPlanList, true);
  } else {
    platform::CheckDlgButton(dialog, kAutoOpen, 0);
    platform::CheckRadioButton(dialog, kUseLast, kCurrentChoice, kUseLast);
    EnableChoices(dialog, false);
  }
}

void AcceptOpenOptions(WindowHandle dialog) {
  std::string on_start;
  std::string name = AutoOpen.name;
  if (platform::IsDlgButtonChecked(dialog, kAutoOpen) == 1) {
    on_start = platform::IsDlgButtonChecked(dialog, kUseLast) == 1 ? "last" : "one";
    if (platform::IsDlgButtonChecked(dialog, kChooseNew) == 1) {
      WindowHandle combo = platform::GetDlgItem(dialog, kPlanList);
      const int sel = platform::ComboGetCurSel(combo);
      if (sel < 0) {
        NotifyUser_(dialog, kWarning, kStrError, 12);
        platform::SetDlgItemFocus(dialog, kPlanList);
        return;
      }
      name = platform::ComboGetText(combo, sel);
    }
  }
  AutoOpen.onStart = on_start;
  AutoOpen.name = name;
  ProfileWrite("AutoOpenOnStart", on_start);
  ProfileWrite("AutoOpenName", name);
  platform::EndDialog(dialog, 1);
}

}  // namespace

LResult DLGOPTDIRS(WindowHandle dialog, unsigned message, WParam wparam, LParam /*lparam*/) {
  if (message == platform::kWmInitDialog) {
    platform::EditLimitText(platform::GetDlgItem(dialog, kDataEdit), static_cast<int>(kPathChars));
    platform::EditLimitText(platform::GetDlgItem(dialog, kHelpEdit), static_cast<int>(kPathChars));
    platform::SetDlgItemText(dialog, kDataEdit, DataDirectory);
    platform::SetDlgItemText(dialog, kHelpEdit, HelpDirectory);
    platform::CheckDlgButton(dialog, kDataDefault, 0);
    platform::CheckDlgButton(dialog, kHelpDefault, 0);
    return 1;
  }
  if (message != platform::kWmCommand) return 0;
  switch (platform::CommandId(wparam)) {
    case 1:
      if (!TakeDirectory(dialog, kDataEdit, kDataDefault, &DataDirectory, "DefaultDataPath",
                         "DataPath", true)) {
        return 1;
      }
      if (!TakeDirectory(dialog, kHelpEdit, kHelpDefault, &HelpDirectory, "DefaultHelpPath",
                         "HelpPath", false)) {
        return 1;
      }
      platform::EndDialog(dialog, 1);
      return 1;
    case 2:
      platform::EndDialog(dialog, 2);
      return 1;
    default:
      return 0;
  }
}

LResult DLGOPENOPTIONS(WindowHandle dialog, unsigned message, WParam wparam, LParam /*lparam*/) {
  if (message == platform::kWmInitDialog) {
    InitOpenOptions(dialog);
    return 1;
  }
  if (message != platform::kWmCommand) return 0;
  const int id = platform::CommandId(wparam);
  switch (id) {
    case kAutoOpen: {
      const bool on = platform::IsDlgButtonChecked(dialog, kAutoOpen) == 0;
      platform::CheckDlgButton(dialog, kAutoOpen, on ? 1 : 0);
      EnableChoices(dialog, on);
      return 1;
    }
    case kUseLast:
    case kChooseNew:
    case kCurrentChoice:
      platform::CheckRadioButton(dialog, kUseLast, kCurrentChoice, id);
      platform::EnableDlgItem(dialog, kPlanList, id == kChooseNew);
      if (id == kChooseNew) platform::SetDlgItemFocus(dialog, kPlanList);
      return 1;
    case 1:
      AcceptOpenOptions(dialog);
      return 1;
    case 2:
      platform::EndDialog(dialog, 2);
      return 1;
    default:
      return 0;
  }
}

}  // namespace tavlin
