// The shell's resources as data: the main menu "MAINMENU", the accelerator
// tables "ACCTABLE" and "ACCTABLE_NODELETE", the program icon "ICON_MAIN",
// the templates of the shell's dialogs (New, Open, Save As, Save New,
// Delete, About, Directories, Open Options) and the help text. The program
// registers them with the window layer at start-up.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dialog.h"
#include "platform/geometry.h"
#include "platform/menu.h"

namespace tavlin {

// Dialog template ids of the shell.
enum ShellDialogId : int {
  kDlgAbout = 9001,
  kDlgOpen = 9005,
  kDlgNew = 9006,
  kDlgSaveAs = 9007,
  kDlgDelete = 9008,
  kDlgSaveNew = 9013,
  kDlgDirectories = 9031,
  kDlgOpenOptions = 9037,
};

inline constexpr std::string_view kMainMenuName = "MAINMENU";
inline constexpr std::string_view kAccTableName = "ACCTABLE";
inline constexpr std::string_view kAccTableNoDeleteName = "ACCTABLE_NODELETE";
inline constexpr std::string_view kMainIconName = "ICON_MAIN";

platform::MenuTemplate MainMenuTemplate();
// "ACCTABLE" first, then "ACCTABLE_NODELETE".
std::vector<platform::AcceleratorTable> ShellAcceleratorTables();
std::vector<platform::DialogTemplate> ShellDialogTemplates();

// The program icon: rows of characters and the colour of each character.
std::vector<std::string> MainIconRows();
std::vector<std::pair<char, platform::ColorRef>> MainIconPalette();

// The user guide shown by the Help command (HTML).
std::string_view ShellHelpText();

}  // namespace tavlin
