/*
 * Runs two option dialogs through the platform dialog session, each described by a DialogHandlers
 * table of init, ok and command callbacks over an empty state. The Open Options dialog loads the
 * remembered AutoOpen choice into a check box, three radio buttons and a combo of catalogued plan
 * names. On OK it writes the choice both to AutoOpen in memory and to the settings. The
 * Directories dialog shows the data and help directories and checks both typed paths before
 * changing either. It stores defaults where their boxes are checked, and when the data directory
 * changes it sets RestartFlag and posts a close to the frame window.
 */
#include "shell/option_dialogs.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "childwin/dialog_refuse.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "platform/dialog_session.h"
#include "platform/window.h"
#include "recfile/rec_file.h"
#include "resources/shell_resources.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "strings/string_table.h"

namespace tavlin {
namespace {

using platform::LParam;
using platform::LResult;
using platform::WindowHandle;
using platform::WParam;

// Neither dialog keeps anything of its own: they work on the settings.
struct NoState {};

// A typed "~" or "~/..." means the home directory, as in a shell.
std::string ExpandHome(std::string path) {
  // Only a leading "~" that stands alone or is followed by "/" is expanded: with HOME "/h", "~/d"
  // gives "/h/d" and "~" gives "/h", while "~d" and "d/~" come back unchanged.
  if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return path;
  const char* home = std::getenv("HOME");
  // An unset or empty HOME leaves the path as typed.
  if (home == nullptr || *home == '\0') return path;
  return std::string(home) + path.substr(1);
}

// One directory of the Directories dialog as typed: the path (the start
// directory for an empty field), whether it names the directory in use, and
// whether it is to be the default.
struct DirectoryChoice {
  std::string path;
  bool empty = false;
  // True when the path names the directory now in use; such a path is neither checked by PathCheck
  // nor assigned.
  bool same = false;
  bool save_default = false;
};

// Reads and checks one directory; false when the typed path is refused
// (message 84 with the whole path, the focus on the edit). Nothing is
// changed yet: both directories are checked before either is used.
bool ReadDirectory(WindowHandle dialog, int edit, int check, const std::string& current,
                   DirectoryChoice* choice) {
  std::string path = ExpandHome(platform::GetDlgItemText(dialog, edit, kPathChars));
  // Typed paths are kept as typed, one trailing "/" dropped.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  // Emptiness is judged after HOME is expanded and the slash is dropped. A lone "/" keeps its
  // slash and so never counts as empty, while "/data/" becomes "/data".
  choice->empty = path.empty();
  choice->path = choice->empty ? StartDirectory : path;
  choice->same = SameDirectory(choice->path, current);
  choice->save_default = platform::IsDlgButtonChecked(dialog, check) == 1;
  // The directory in use is accepted without PathCheck; any other path must make PathCheck return
  // 1, or the field is refused and false returned.
  if (!choice->same && PathCheck(choice->path, false) != 1) {
    childwin::RefuseField(dialog, edit, childwin::kRefuseError, kStrDirectoryInvalid,
                          WholeText{choice->path});
    return false;
  }
  return true;
}

// Stores the default when asked (for a typed path and an empty field alike,
// changed or not) and takes the directory.
void ApplyDirectory(const DirectoryChoice& choice, std::string* setting, const char* default_key,
                    const char* path_key) {
  // With the box checked, an empty field stores "CURRENT_DIR" under the default key and leaves the
  // path key alone. A typed path stores "INI" and the path itself.
  if (choice.save_default) {
    if (choice.empty) {
      ProfileWrite(default_key, "CURRENT_DIR");
    } else {
      ProfileWrite(default_key, "INI");
      ProfileWrite(path_key, choice.path);
    }
  }
  // The setting changes only when the path differs from the one in use.
  if (!choice.same) *setting = choice.path;
}

// Enables or disables the start choices together with the auto-open box. The remembered-plan radio
// and its text also need a remembered name, and the plan combo also needs the choose-new radio
// checked.
void EnableChoices(WindowHandle dialog, bool on) {
  const bool have_name = !AutoOpen.name.empty();
  platform::EnableDlgItem(dialog, kIdUseLast, on);
  platform::EnableDlgItem(dialog, kIdChooseNew, on);
  platform::EnableDlgItem(dialog, kIdCurrentChoice, on && have_name);
  platform::EnableDlgItem(dialog, kIdChoiceText, on && have_name);
  platform::EnableDlgItem(dialog, kIdPlanChoice,
                          on && platform::IsDlgButtonChecked(dialog, kIdChooseNew) == 1);
}

void InitOpenOptions(WindowHandle dialog, NoState&) {
  // The hourglass covers the catalog read that fills the combo.
  platform::ScopedHourglass hourglass;
  WindowHandle combo = platform::GetDlgItem(dialog, kIdPlanChoice);
  for (const std::string& name : CatalogNames(PlanIndexSlot)) platform::ComboAddString(combo, name);
  const int count = platform::ComboGetCount(combo);
  // Selects the first entry equal to CurrentName. With none equal, the combo has no selection,
  // which the OK handler refuses when choose-new is on.
  for (int i = 0; i < count; ++i) {
    if (platform::ComboGetText(combo, i) == CurrentName) {
      platform::ComboSetCurSel(combo, i);
      break;
    }
  }
  const bool have_name = !AutoOpen.name.empty();
  platform::SetDlgItemText(dialog, kIdChoiceText, have_name ? AutoOpen.name : "(none)");
  platform::EnableDlgItem(dialog, kIdCurrentChoice, have_name);
  platform::EnableDlgItem(dialog, kIdPlanChoice, false);
  // onStart "one" with a remembered name checks the current-choice radio, "one" without a name
  // checks choose-new and enables the combo, and any other non-empty value checks use-last.
  if (!AutoOpen.onStart.empty()) {
    platform::CheckDlgButton(dialog, kIdAutoOpen, 1);
    int radio = kIdChooseNew;
    if (AutoOpen.onStart != "one") {
      radio = kIdUseLast;
    } else if (have_name) {
      radio = kIdCurrentChoice;
    }
    platform::CheckRadioButton(dialog, kIdUseLast, kIdCurrentChoice, radio);
    if (radio == kIdChooseNew) platform::EnableDlgItem(dialog, kIdPlanChoice, true);
  } else {
    platform::CheckDlgButton(dialog, kIdAutoOpen, 0);
    platform::CheckRadioButton(dialog, kIdUseLast, kIdCurrentChoice, kIdUseLast);
    EnableChoices(dialog, false);
  }
}

bool AcceptOpenOptions(WindowHandle dialog, NoState&) {
  std::string on_start;
  std::string name = AutoOpen.name;
  // With auto-open unchecked, on_start stays empty and the remembered name is kept. Use-last gives
  // "last"; choose-new and the current choice both give "one", and the current choice keeps
  // AutoOpen.name.
  if (platform::IsDlgButtonChecked(dialog, kIdAutoOpen) == 1) {
    on_start = platform::IsDlgButtonChecked(dialog, kIdUseLast) == 1 ? "last" : "one";
    if (platform::IsDlgButtonChecked(dialog, kIdChooseNew) == 1) {
      WindowHandle combo = platform::GetDlgItem(dialog, kIdPlanChoice);
      const int sel = platform::ComboGetCurSel(combo);
      // Having no selected plan refuses the dialog before anything is changed.
      if (sel < 0) {
        childwin::RefuseField(dialog, kIdPlanChoice, childwin::kRefuseError, kStrSelectName);
        return false;
      }
      name = platform::ComboGetText(combo, sel);
    }
  }
  // Memory and the profile are updated only after every check has passed.
  AutoOpen.onStart = on_start;
  AutoOpen.name = name;
  ProfileWrite("AutoOpenOnStart", on_start);
  ProfileWrite("AutoOpenName", name);
  return true;
}

bool OpenOptionsCommand(WindowHandle dialog, NoState&, int id, unsigned) {
  switch (id) {
    case kIdAutoOpen: {
      // The box is flipped here by hand: if it was unchecked it becomes checked and the choices
      // are enabled.
      const bool on = platform::IsDlgButtonChecked(dialog, kIdAutoOpen) == 0;
      platform::CheckDlgButton(dialog, kIdAutoOpen, on ? 1 : 0);
      EnableChoices(dialog, on);
      return true;
    }
    case kIdUseLast:
    case kIdChooseNew:
    case kIdCurrentChoice:
      // Keeps one of the three radios checked and the combo enabled only for choose-new, which
      // also takes the focus.
      platform::CheckRadioButton(dialog, kIdUseLast, kIdCurrentChoice, id);
      platform::EnableDlgItem(dialog, kIdPlanChoice, id == kIdChooseNew);
      if (id == kIdChooseNew) platform::SetDlgItemFocus(dialog, kIdPlanChoice);
      return true;
    default:
      return false;
  }
}

constexpr platform::DialogHandlers<NoState> kOpenOptionsDialog{.init = InitOpenOptions,
                                                               .ok = AcceptOpenOptions,
                                                               .command = OpenOptionsCommand,
                                                               .procedure = DLGOPENOPTIONS};

// --- Directories -------------------------------------------------------------------

constexpr platform::DialogField kDirectoryFields[] = {{kIdDataEdit, static_cast<int>(kPathChars)},
                                                      {kIdHelpEdit, static_cast<int>(kPathChars)}};

// The default boxes start unchecked on every showing, so a default is stored only when asked for
// this time.
void DirectoriesInit(WindowHandle dialog, NoState&) {
  platform::SetDlgItemText(dialog, kIdDataEdit, DataDirectory);
  platform::SetDlgItemText(dialog, kIdHelpEdit, HelpDirectory);
  platform::CheckDlgButton(dialog, kIdDataDefault, 0);
  platform::CheckDlgButton(dialog, kIdHelpDefault, 0);
}

bool DirectoriesOk(WindowHandle dialog, NoState&) {
  DirectoryChoice data, help;
  // The || stops at the first refused directory, so the help path is read only after the data path
  // passes, and nothing is applied unless both pass.
  if (!ReadDirectory(dialog, kIdDataEdit, kIdDataDefault, DataDirectory, &data) ||
      !ReadDirectory(dialog, kIdHelpEdit, kIdHelpDefault, HelpDirectory, &help)) {
    return false;
  }
  ApplyDirectory(help, &HelpDirectory, "DefaultHelpPath", "HelpPath");
  ApplyDirectory(data, &DataDirectory, "DefaultDataPath", "DataPath");
  // Ended before the frame is asked to close: a new data directory is
  // attached by the frame's close once the dialog is gone.
  platform::EndDialog(dialog, platform::kIdDialogOk);
  // Only a changed data directory restarts; a new help directory is taken without closing the
  // frame.
  if (!data.same) {
    RestartFlag = true;
    platform::PostMessage(FrameWindow, platform::kWmClose, 0, 0);
  }
  // false is returned even on success, since the dialog was already ended with EndDialog above.
  return false;
}

bool DirectoriesCommand(WindowHandle dialog, NoState&, int id, unsigned) {
  if (id != kIdDataBrowse && id != kIdHelpBrowse) return false;
  const int edit = id == kIdDataBrowse ? kIdDataEdit : kIdHelpEdit;
  // The directory chooser starts at the typed path with "~" expanded; an empty result leaves the
  // field as it was.
  const std::string chosen = platform::ChooseDirectory(
      dialog, ExpandHome(platform::GetDlgItemText(dialog, edit, kPathChars)));
  if (!chosen.empty()) platform::SetDlgItemText(dialog, edit, chosen);
  return true;
}

constexpr platform::DialogHandlers<NoState> kDirectoriesDialog{.init = DirectoriesInit,
                                                               .ok = DirectoriesOk,
                                                               .command = DirectoriesCommand,
                                                               .fields = kDirectoryFields,
                                                               .procedure = DLGOPTDIRS};

}  // namespace

int ShellRunDirectoriesDialog(WindowHandle frame) {
  // Each run gets a fresh empty state; the dialogs read and write the shared settings instead.
  NoState state;
  return platform::RunDialog(kDlgDirectories, frame, kDirectoriesDialog, state);
}

int ShellRunOpenOptionsDialog(WindowHandle owner) {
  NoState state;
  return platform::RunDialog(kDlgOpenOptions, owner, kOpenOptionsDialog, state);
}

LResult DLGOPTDIRS(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}

LResult DLGOPENOPTIONS(WindowHandle dialog, unsigned message, WParam wparam, LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}

}  // namespace tavlin
