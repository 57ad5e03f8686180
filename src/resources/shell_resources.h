// The shell's resources as data: the main menu "MAINMENU", the accelerator
// tables "ACCTABLE" and "ACCTABLE_NODELETE", the program icon "ICON_MAIN",
// the templates of the shell's dialogs (New, Open, Save As, Save New,
// Delete, About, Directories, Open Options, Welcome) and the help text. The program
// registers them with the window layer at start-up.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/geometry.h"
#include "platform/dialog.h"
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
  kDlgWelcome = 9041,
};

// Control ids of the shell's dialogs, used by the templates and the
// procedures alike. OK and Cancel are platform::kIdDialogOk and Cancel.
enum ShellControlId : int {
  kIdDoNotSave = 23,      // Save New: "Do &Not Save"
  kIdOpenOptions = 35,    // Open: "Op&tions..."
  kIdCatalogList = 104,   // Open, Delete: the names of the chosen kind
  kIdPlanChoice = 104,    // Open Options: the plans to choose from
  kIdNameEdit = 105,      // Save As, Save New: "&Name:"
  kIdDataEdit = 146,      // Directories
  kIdHelpEdit = 147,
  kIdDataDefault = 148,
  kIdHelpDefault = 149,
  kIdDataBrowse = 150,
  kIdHelpBrowse = 151,
  kIdAutoOpen = 153,      // Open Options
  kIdStatusText = 303,    // Delete: what is being looked at
  kIdChoiceText = 303,    // Open Options: the current default choice
  kIdRadioPlan = 311,     // the kind radios of New, Open and Delete
  kIdRadioResource = 312,
  kIdRadioCalendar = 313,
  kIdUseLast = 351,       // Open Options
  kIdChooseNew = 352,
  kIdCurrentChoice = 353,
  kIdAboutTitle = 1002,   // About: the product's name and version
  kIdWelcomeDirectory = 1003,  // Welcome: the data directory
  kIdWelcomeSamples = 1004,    // Welcome: "Load &Sample Data"
  kIdWelcomePlan = 1005,       // Welcome: "New &Plan", "New &Calendar", "New &Resource"
  kIdWelcomeCalendar = 1006,
  kIdWelcomeResource = 1007,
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
