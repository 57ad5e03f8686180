// The application shell: start-up, the MDI frame window and the routing of
// its commands, and the program-wide state they share.
//
// Start-up registers the resources and window classes, creates the frame
// (class "kvFrame") with its MDI client, prepares the log, the time service,
// the printer and the settings defaults, and posts 1029 to the frame. On
// 1029 the frame reads the directory settings and attaches the data
// directory: it asks the other running copies of the program whether one
// of them uses it (the instance channel), makes it current and opens the
// catalogs. Closing the frame closes every child (each may refuse), keeps
// the name of the plan closed last and commits the catalogs.
//
// Faults the user can do something about never stop the program: without
// a settings directory it runs on the built-in defaults, and a data
// directory whose catalogs cannot be opened is let go, so the user can
// choose another. Each case is logged and told in a message box.
#pragma once

#include <cstdint>
#include <string>

#include "os/geometry.h"
#include "os/types.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace tavlin {

// The program's own messages to the frame.
inline constexpr unsigned kMsgInstanceCheck = 992;
inline constexpr unsigned kMsgInstanceAck = 993;
inline constexpr unsigned kMsgInstanceAnswer = 996;
inline constexpr unsigned kMsgModuleInstance = 1025;
inline constexpr unsigned kMsgTempPrefixId = 1026;
inline constexpr unsigned kMsgActivationChanged = 1027;
inline constexpr unsigned kMsgReadDirectories = 1029;
inline constexpr unsigned kMsgAttachDirectory = 1226;
inline constexpr unsigned kMsgWelcome = 1227;

inline constexpr int kMdiClientId = 3244;
inline constexpr int kFirstChildId = 205;
// The longest directory path taken. Paths are never cut: a cut path could
// name another directory that exists.
inline constexpr std::size_t kPathChars = 1024;

extern platform::WindowHandle FrameWindow;
extern platform::WindowHandle MdiClientWindow;
// The current directory at start; "CURRENT_DIR" in the settings means it.
extern std::string StartDirectory;
// The attached data directory, empty when none; the help directory.
extern std::string DataDirectory;
extern std::string HelpDirectory;
// Set by the Directories dialog: the next close of the frame attaches
// DataDirectory instead of ending the program.
extern bool RestartFlag;

// The sample data the Welcome dialog offers: `load` writes it into a data
// directory no program holds (0, or an exit code with the reason in
// `*error`); `plan` is the plan opened once it is loaded. Set by the
// program's start-up; without it the dialog's button says it cannot.
struct SampleData {
  int (*load)(const std::string& directory, std::string* error) = nullptr;
  std::string plan;
};
void ShellSetSampleData(SampleData samples);

// What the first Open dialog after start-up opens by itself.
struct AutoOpenState {
  std::string onStart;         // AutoOpenOnStart: "", "last" or "one"
  std::string lastClosedPlan;  // LastClosedPlan
  std::string name;            // AutoOpenName
  bool pending = false;        // set at start-up, cleared by the first Open dialog
};
extern AutoOpenState AutoOpen;

// The six default colors in the order DefaultGridBkgd, DefaultGridLabels,
// DefaultGridLines, DefaultEventBkgd, DefaultEventText, DefaultEventBorder.
inline constexpr int kDefaultColorCount = 6;
extern platform::ColorRef DefaultColors[kDefaultColorCount];
const char* DefaultColorKey(int index);

// The report font: face (at most 31 characters) and size in points, 6-18.
extern std::string RptFontFaceName;
extern int RptFontPtSize;

// The print settings: margins in hundredths of an inch, copies and the
// page range, kept for the life of the process.
struct PrintSettings {
  std::int16_t leftMargin = 100;
  std::int16_t topMargin = 100;
  std::int16_t rightMargin = 100;
  std::int16_t bottomMargin = 100;
  std::int16_t copies = 1;
  std::int16_t firstPage = 1;
  std::int16_t lastPage = 32767;
};
extern PrintSettings PrintDefaults;

// Registers the shell's menu, accelerator tables, dialog templates, icon
// and help text with the window layer.
void ShellRegisterResources();
// Adds a window class that start-up registers with its own ("kvEventSel"
// and "kvPlanStatus" of the plan window, when the program has it).
void ShellAddWindowClass(const platform::WindowClass& window_class);
// Registers "kvFrame", "kvChild" and the classes added (once each); false
// when one cannot be registered.
bool ShellRegisterClasses();
// Start-up: 1 when the frame runs and 1029 is posted, 0 when the frame,
// its MDI client or the accelerator table is missing.
int ShellStartup(int show_command);

// The data directory named on the command line: attached at start instead
// of the one the settings name ("" for none).
void ShellUseDataDirectory(std::string directory);
// The message loop; returns the quit message's code.
int ShellRun();
// Lets go of what start-up took that outlives the frame (the instance
// channel). Allows override by test.
void ShellShutdown();

// The end of a session without a user (TERM, HUP): nobody can answer a
// question, so none is asked. What was saved is committed to disk, unsaved
// changes are left as they are (a plan's working copy stays for recovery),
// and the program ends: through the message loop when no modal dialog is
// open, at once otherwise.
void ShellEndWithoutUser(bool modal);

platform::LResult WNDPROCFRAME(platform::WindowHandle window, unsigned message,
                               platform::WParam wparam, platform::LParam lparam);
platform::LResult WNDPROCCHILD(platform::WindowHandle window, unsigned message,
                               platform::WParam wparam, platform::LParam lparam);
// "Close &All": restores a child and asks it to close; false ends the walk
// (at an icon title, or at a child that refuses).
bool ENUMCLOSE(platform::WindowHandle window);

// With no child active: grey commands 1-40 but Print Setup, Exit,
// Directories, Help and About, and with a data directory New, Open, Delete
// and the three list reports.
void ShellMenuReset();

// Creates a child of `kind` for CurrentName; nullptr when it failed.
platform::WindowHandle ShellCreateChild(int kind);

// Two spellings of one directory name the same directory when their
// canonical paths are equal (exact text comparison otherwise).
bool SameDirectory(const std::string& a, const std::string& b);

}  // namespace tavlin
