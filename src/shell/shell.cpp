#include "shell/shell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "catalog/catalog.h"
#include "childwin/child_window.h"
#include "messages/log.h"
#include "messages/notify.h"
#include "os/files.h"
#include "os/message_box.h"
#include "platform/dialog.h"
#include "platform/help.h"
#include "platform/instance_channel.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/printer.h"
#include "platform/window.h"
#include "recfile/rec_file.h"
#include "report/print_job.h"
#include "report/report_dialogs.h"
#include "resources/shell_resources.h"
#include "settings/settings.h"
#include "shell/catalog_dialogs.h"
#include "shell/child_kinds.h"
#include "shell/option_dialogs.h"
#include "shell/recovery.h"
#include "shell/self_check.h"
#include "strings/string_table.h"
#include "timefmt/text.h"
#include "timefmt/time_service.h"

namespace tavlin {

platform::WindowHandle FrameWindow = nullptr;
platform::WindowHandle MdiClientWindow = nullptr;
std::string StartDirectory;
std::string DataDirectory;
std::string HelpDirectory;
bool RestartFlag = false;
AutoOpenState AutoOpen;
platform::ColorRef DefaultColors[kDefaultColorCount] = {};
std::string RptFontFaceName = "Courier New";
int RptFontPtSize = 12;
PrintSettings PrintDefaults;

namespace {

using platform::LParam;
using platform::LResult;
using platform::WindowHandle;
using platform::WParam;

struct ColorDefault {
  const char* key;
  int red, green, blue;
};
constexpr ColorDefault kColorDefaults[kDefaultColorCount] = {
    {"DefaultGridBkgd", 192, 192, 192}, {"DefaultGridLabels", 0, 0, 0},
    {"DefaultGridLines", 0, 0, 0},      {"DefaultEventBkgd", 255, 255, 255},
    {"DefaultEventText", 0, 0, 0},      {"DefaultEventBorder", 0, 0, 0},
};

// The directory whose catalogs are open now (empty: none). It differs from
// DataDirectory while the Directories dialog's choice waits for the close.
std::string g_attached;
// What the Welcome dialog loads, and the plan to open after the next attach.
SampleData g_samples;
std::string g_open_after_attach;
// The writer's lock of g_attached, held for as long as it is attached.
DataDirectoryLock g_directory_lock;

void DetachDirectory() {
  g_attached.clear();
  g_directory_lock.Release();
}
// Classes of other modules registered at start-up.
std::vector<platform::WindowClass> g_extra_classes;
// The name of the plan window closed last.
std::string g_last_closed_plan;
// The running copies' channel and the copy found on our data directory.
std::unique_ptr<platform::InstanceChannel> g_channel;
bool g_checking = false;  // check state 701
std::optional<platform::PeerId> g_other;

std::string Str(int id) { return std::string(StringText(id).value_or("")); }

std::string Cut(std::string text, std::size_t n) {
  if (text.size() > n) text.resize(n);
  return text;
}

// A text read from the settings file, or written there with its default
// when missing or empty.
std::string ReadOrWriteDefault(std::string_view key, std::string_view default_value,
                               std::size_t max_chars, bool settings_ok) {
  std::string value = Cut(ProfileRead(key, ""), max_chars);
  if (value.empty()) {
    if (settings_ok) ProfileWrite(key, default_value);
    value = std::string(default_value);
  }
  return value;
}

void Warn(WindowHandle owner, const std::string& text) {
  platform::ShowMessageBox(owner, text, Str(kStrError), platform::kMbOk | platform::kMbIconExclamation);
}

// --- the instance channel --------------------------------------------------

std::optional<platform::ChannelMessage> OnChannelMessage(const platform::PeerId& /*from*/,
                                                         const platform::ChannelMessage& m) {
  // Only the check is answered, and only when both texts are sound.
  if (m.message != kMsgInstanceCheck && m.message != kMsgInstanceAck) return std::nullopt;
  if (m.first.size() > kPathChars || m.second.size() > kPathChars) return std::nullopt;
  if (m.first != Str(kStrProductTitle) || g_attached.empty()) return std::nullopt;
  if (!SameDirectory(m.second, g_attached)) return std::nullopt;
  if (m.message == kMsgInstanceAck) {
    // A second copy was turned away from our directory: we come to the front.
    if (platform::IsIconic(FrameWindow)) platform::ShowWindow(FrameWindow, platform::kSwRestore);
    platform::SetForegroundWindow(FrameWindow);
    return std::nullopt;
  }
  return platform::ChannelMessage{kMsgInstanceAnswer, m.first, m.second};
}

void OpenChannel() {
  if (g_channel) return;
  // The shared place of the sockets may be unusable (another user made it
  // first): the channel then lives in our own settings directory instead of
  // running without a check.
  if (platform::InstanceRuntimeDirectory().empty() && !SettingsDirectory().empty()) {
    platform::SetInstanceRuntimeDirectory(SettingsDirectory() + "/channel");
  }
  g_channel = std::make_unique<platform::InstanceChannel>();
  if (!g_channel->Open(OnChannelMessage)) {
    LogMessage(0, "*ERROR* Unable to open the instance channel in {%s}",
               platform::InstanceRuntimeDirectory());
  }
}

// Asks every other copy whether it uses `directory`; true when one does.
bool DirectoryInUse(const std::string& directory) {
  if (!g_channel || !g_channel->IsOpen()) return false;
  const std::string title = Str(kStrProductTitle);
  g_other.reset();
  g_checking = true;
  g_channel->Broadcast({kMsgInstanceCheck, title, directory},
                       [&](const platform::PeerId& from, const platform::ChannelMessage& a) {
                         if (g_checking && a.message == kMsgInstanceAnswer && a.first == title &&
                             a.second == directory && !g_other) {
                           g_other = from;
                         }
                       });
  g_checking = false;
  if (!g_other) return false;
  g_channel->Send(*g_other, {kMsgInstanceAck, title, directory});
  return true;
}

// --- the frame's place on the screen ----------------------------------------

// Where the frame was when the program last ended ("FramePlacement": left,
// top, width, height), when that still lies on the screen; otherwise three
// quarters of the screen, centred.
platform::Rect FramePlacement() {
  const platform::Rect screen = platform::GetScreenWorkArea(nullptr);
  int x = 0, y = 0, w = 0, h = 0;
  const std::string saved = ProfileRead("FramePlacement", "");
  if (std::sscanf(saved.c_str(), "%d %d %d %d", &x, &y, &w, &h) == 4 && w >= 200 && h >= 150 &&
      w <= 4 * screen.width() && h <= 4 * screen.height()) {
    const platform::Rect r{x, y, x + w, y + h};
    // At least a corner of the title bar must be reachable.
    if (x + 100 > screen.left && x < screen.right - 100 && y >= screen.top - 10 &&
        y < screen.bottom - 50) {
      return r;
    }
  }
  w = std::max(640, screen.width() * 3 / 4);
  h = std::max(480, screen.height() * 3 / 4);
  w = std::min(w, screen.width());
  h = std::min(h, screen.height());
  x = screen.left + (screen.width() - w) / 2;
  y = screen.top + (screen.height() - h) / 2;
  return {x, y, x + w, y + h};
}

void KeepFramePlacement(WindowHandle frame) {
  if (platform::IsIconic(frame) || platform::IsZoomed(frame)) return;
  const platform::Rect r = platform::GetPlacement(frame);
  if (r.width() <= 0 || r.height() <= 0) return;
  char value[64];
  std::snprintf(value, sizeof value, "%d %d %d %d", r.left, r.top, r.width(), r.height());
  if (ProfileRead("FramePlacement", "") != value) ProfileWrite("FramePlacement", value);
}

// --- the data directory ----------------------------------------------------

constexpr std::string_view kModifiedMark = " *";

// Whether record window `child` has changes not yet saved.
bool ChildModified(WindowHandle child) {
  const childwin::ChildState* st = child != nullptr ? childwin::StateOf(child, ChildKind(child)) : nullptr;
  return st != nullptr && st->Modified();
}

// The frame's caption; " *" after it while the active window has unsaved changes.
void SetCaption() {
  std::string caption = Str(kStrCaptionPrefix) + " " + Str(kStrVersion) + " - ";
  caption += DataDirectory.empty() ? std::string("(data directory not specified)") : DataDirectory;
  if (MdiClientWindow != nullptr && ChildModified(platform::MdiGetActive(MdiClientWindow))) {
    caption += kModifiedMark;
  }
  if (platform::GetWindowText(FrameWindow) != caption) platform::SetWindowText(FrameWindow, caption);
}

// A record window with unsaved changes says so after its caption (and the
// frame's, while it is active); the mark goes with the changes.
void FollowModified(WindowHandle child) {
  if (!platform::IsWindow(child)) return;
  const bool modified = ChildModified(child);
  std::string caption = platform::GetWindowText(child);
  const bool marked = caption.size() >= kModifiedMark.size() &&
                      caption.compare(caption.size() - kModifiedMark.size(), kModifiedMark.size(),
                                      kModifiedMark) == 0;
  if (modified != marked) {
    if (marked) caption.resize(caption.size() - kModifiedMark.size());
    else caption += kModifiedMark;
    platform::SetWindowText(child, caption);
  }
  if (FrameWindow != nullptr && platform::MdiGetActive(MdiClientWindow) == child) SetCaption();
}

void MoveLogTo(const std::string& directory) {
  LogSettings log{};
  LogGetSettings(&log);
  const std::string path = DataFilePath(directory, Str(kStrLogFile));
  std::memset(log.path, 0, sizeof log.path);
  std::strncpy(log.path, path.c_str(), sizeof log.path - 1);
  LogSetSettings(&log);
}

// Reads a directory setting: the start directory unless `default_key` is
// "INI", then `path_key` when it names a directory.
std::string g_command_line_data;  // the data directory named on the command line

std::string ReadDirectorySetting(const char* default_key, const char* path_key,
                                 const char* label) {
  if (!EqualIgnoringCase(ProfileRead(default_key, ""), "INI")) return StartDirectory;
  const std::string path = ProfileRead(path_key, "");
  if (path.size() <= kPathChars && PathCheck(path, false) == 1) return path;
  NotifyUser_(FrameWindow, platform::kMbOk | platform::kMbIconExclamation, kStrError, kStrIniDirectoryInvalid, label,
              WholeText{path}, WholeText{StartDirectory});
  return StartDirectory;
}

// `starting`: the directory of the program's start. A second copy started
// on a directory another copy uses is turned away: that copy comes to the
// front and this one ends, rather than waiting with nothing to open.
void AttachDataDirectory(bool starting) {
  if (!DataDirectory.empty()) {
    const std::string canonical = platform::CanonicalPath(DataDirectory);
    if (!canonical.empty()) DataDirectory = canonical;
    if (DirectoryInUse(DataDirectory)) {
      if (starting) {
        NotifyUser_(FrameWindow, platform::kMbOk | platform::kMbIconHand, kStrProductTitle, kStrDirectoryInUse,
                    WholeText{DataDirectory},
                    " The copy of the program that uses it comes to the front; this one ends.");
        DataDirectory.clear();
        SetCaption();
        platform::PostMessage(FrameWindow, platform::kWmClose, 0, 0);
        return;
      }
      NotifyUser_(FrameWindow, platform::kMbOk | platform::kMbIconHand, kStrProductTitle, kStrDirectoryInUse,
                  WholeText{DataDirectory}, " Use the Options menu to change to a different directory.");
      DataDirectory.clear();
    }
  }
  int locked = 1;
  std::vector<std::string> recovered;
  if (!DataDirectory.empty() && PathCheck(DataDirectory, true) == 1) {
    // The lock is the guard: a copy the channel did not reach (or a
    // tavlin-tool command changing the directory) holds it.
    locked = g_directory_lock.Take(DataDirectory);
    if (locked == 0) {
      NotifyUser_(FrameWindow, platform::kMbOk | platform::kMbIconHand, kStrProductTitle, kStrDirectoryInUse,
                  WholeText{DataDirectory}, " Use the Options menu to change to a different directory.");
      DataDirectory.clear();
    } else if (locked == 1) {
      // Before the catalogs make working copies of their own.
      recovered = ShellRecoverLeftovers(FrameWindow, DataDirectory);
    }
  }
  if (!DataDirectory.empty()) {
    if (PathCheck(DataDirectory, true) != 1) {
      NotifyUser_(FrameWindow, platform::kMbOk | platform::kMbIconExclamation, kStrError, kStrDirectoryInvalid,
                  WholeText{DataDirectory});
      DataDirectory.clear();
    } else if (locked != 1 || CatalogOpen(DataDirectory) != 1) {
      // Let the directory go whole: the catalogs that did open are closed
      // without change, and the log returns to the start directory.
      CatalogDiscard();
      g_directory_lock.Release();
      MoveLogTo(StartDirectory);
      LogMessage(0, "*ERROR* Unable to connect to {%s}", DataDirectory);
      Warn(FrameWindow, "The catalog files in \"" + DataDirectory +
                            "\" cannot be opened or created.  Use the Options menu to change "
                            "to a different directory.");
      DataDirectory.clear();
    } else {
      g_attached = DataDirectory;
      platform::SetPrintOutputDirectory(DataDirectory);
    }
  }
  SetCaption();
  ShellMenuReset();
  // A recovered plan opens as an ordinary modified plan window, after the
  // menu reset so that its activation sets its commands and keys; the Open
  // dialog is not stacked over it.
  bool opened_recovered = false;
  if (!g_attached.empty() && g_attached == DataDirectory) {
    for (const std::string& plan : recovered) {
      CurrentKind = kKindPlan;
      CurrentName = plan;
      if (ShellCreateChild(kKindPlan) != nullptr) opened_recovered = true;
    }
  }
  const std::string open_next = std::exchange(g_open_after_attach, std::string());
  if (!opened_recovered && !open_next.empty() && !g_attached.empty()) {
    CurrentKind = kKindPlan;
    CurrentName = open_next;
    if (ShellCreateChild(kKindPlan) != nullptr) opened_recovered = true;
  }
  if (!opened_recovered) {
    // With nothing to open, the Open dialog would be an empty list: the
    // Welcome dialog says so and offers the ways to begin.
    if (!g_attached.empty() && NothingToOpen()) {
      platform::PostMessage(FrameWindow, kMsgWelcome, 0, 0);
    } else {
      platform::PostMessage(FrameWindow, platform::kWmCommand, platform::MakeWParam(childwin::kCmdOpen, 0), 0);
    }
  }
}

// The sample data is written by the importer, which works on a directory
// no program holds: the catalogs are committed and the lock let go while
// it writes, then the directory is attached again and the sample plan
// opens.
void LoadSampleData() {
  if (g_attached.empty()) return;
  if (g_samples.load == nullptr) {
    Warn(FrameWindow, "This copy of the program has no sample data.");
    return;
  }
  const std::string dir = g_attached;
  if (CatalogClose() != 1) {
    Warn(FrameWindow, "The catalog changes could not be saved in \"" + dir +
                          "\".  The sample data was not loaded.");
    CatalogOpen(dir);
    return;
  }
  DetachDirectory();
  std::string error;
  const int rc = g_samples.load(dir, &error);
  DataDirectory = dir;
  if (rc == 0) g_open_after_attach = g_samples.plan;
  AttachDataDirectory(false);
  if (rc != 0) {
    Warn(FrameWindow, "The sample data could not be loaded into \"" + dir + "\": " + error + ".");
  }
}

void ShowWelcome() {
  if (g_attached.empty() || !NothingToOpen()) return;
  switch (ShellRunWelcomeDialog(FrameWindow)) {
    case kIdWelcomeSamples:
      LoadSampleData();
      return;
    case kIdWelcomePlan:
      CurrentKind = kKindPlan;
      break;
    case kIdWelcomeCalendar:
      CurrentKind = kKindCalendar;
      break;
    case kIdWelcomeResource:
      CurrentKind = kKindResource;
      break;
    default:
      return;
  }
  CurrentName = "UNTITLED";
  ShellCreateChild(CurrentKind);
}

// Commits the catalogs and re-opens them on the same directory.
void CommitCatalogs() {
  if (g_attached.empty()) return;
  if (CatalogClose() != 1) {
    Warn(FrameWindow, "The catalog changes could not be saved in \"" + g_attached +
                          "\".  They are kept and saved with the next try.");
  }
  if (CatalogOpen(g_attached) != 1) {
    Warn(FrameWindow, "The catalog files in \"" + g_attached + "\" cannot be opened.");
  }
}

// --- closing children ------------------------------------------------------

// Sends WM_CLOSE to every child (not the icon titles); false when one
// stayed.
bool CloseAllChildren() {
  std::vector<WindowHandle> children;
  for (WindowHandle c = platform::GetWindow(MdiClientWindow, platform::kGwChild); c != nullptr;
       c = platform::GetWindow(c, platform::kGwHwndNext)) {
    if (platform::GetWindow(c, platform::kGwOwner) == nullptr) children.push_back(c);
  }
  for (WindowHandle c : children) {
    if (!platform::IsWindow(c)) continue;
    platform::SendMessage(c, platform::kWmClose, 0, 0);
    if (platform::IsWindow(c)) return false;
  }
  return true;
}

void AfterChildrenClosed() {
  platform::QuitHelp(Str(kStrHelpFile));
  if (!g_last_closed_plan.empty()) {
    AutoOpen.lastClosedPlan = g_last_closed_plan;
    ProfileWrite("LastClosedPlan", g_last_closed_plan);
  }
}

LResult OnClose(WindowHandle frame) {
  if (!CloseAllChildren()) {
    if (RestartFlag) {
      // The directory change stops with the window that stayed, and says so.
      const std::string wanted = DataDirectory;
      DataDirectory = g_attached;
      RestartFlag = false;
      Warn(frame, "The data directory stays \"" + g_attached + "\": a window was kept open, so \"" +
                      wanted + "\" was not attached.  Close or save the open windows, then try again.");
    }
    return 0;
  }
  AfterChildrenClosed();
  if (RestartFlag) {
    RestartFlag = false;
    if (CatalogClose() != 1) {
      Warn(frame, "The catalog changes could not be saved in \"" + g_attached +
                      "\".  The data directory stays attached.");
      DataDirectory = g_attached;
      CatalogOpen(g_attached);
      SetCaption();
      return 0;
    }
    DetachDirectory();
    platform::PostMessage(frame, kMsgAttachDirectory, 0, 0);
    return 0;
  }
  // Commit before the frame goes, so that a failed commit can keep the
  // program running with the changes in the working copies.
  while (CatalogClose() != 1) {
    const int answer = platform::ShowMessageBox(
        frame,
        "The catalog changes could not be saved in \"" + g_attached +
            "\".  Retry, or Cancel to keep the program running.",
        Str(kStrError), platform::kMbRetryCancel | platform::kMbIconHand);
    if (answer != platform::kIdRetry) {
      CatalogOpen(g_attached);
      return 0;
    }
  }
  DetachDirectory();
  return platform::DefFrameProc(frame, MdiClientWindow, platform::kWmClose, 0, 0);
}

LResult OnQueryEndSession() {
  if (!CloseAllChildren()) return 0;
  AfterChildrenClosed();
  if (CatalogClose() != 1) return 0;
  DetachDirectory();
  return 1;
}

// --- commands --------------------------------------------------------------

int SlotOfKind(int kind) {
  switch (kind) {
    case kKindPlan:
      return PlanIndexSlot;
    case kKindCalendar:
      return CalendarSlot;
    case kKindResource:
      return ResourceSlot;
    default:
      return 0;
  }
}

void SaveActive(WindowHandle frame) {
  WindowHandle child = platform::MdiGetActive(MdiClientWindow);
  if (child == nullptr) return;
  platform::ScopedHourglass hourglass;
  const ChildKindProcs* procs = GetChildKindProcs(ChildKind(child));
  const int saved = procs != nullptr && procs->save != nullptr ? procs->save(child) : 1;
  if (saved == 0) platform::PostMessage(frame, platform::kWmCommand, platform::MakeWParam(childwin::kCmdSaveAs, 0), 0);
}

void SaveActiveAs(WindowHandle frame) {
  WindowHandle child = platform::MdiGetActive(MdiClientWindow);
  if (child == nullptr) return;
  const int kind = ChildKind(child);
  if (ShellRunSaveAsDialog(frame, SlotOfKind(kind)) != 1) return;
  const ChildKindProcs* procs = GetChildKindProcs(kind);
  if (procs != nullptr && procs->save_as != nullptr) procs->save_as(child, CurrentName);
}

// "Close &All". The walk is taken before any window closes, so that an icon
// title ends it where it stood even after restoring its child let it go.
void CloseAllCommand() {
  std::vector<std::pair<WindowHandle, bool>> walk;
  platform::EnumChildWindows(MdiClientWindow, [&](WindowHandle w) {
    walk.emplace_back(w, platform::GetWindow(w, platform::kGwOwner) != nullptr);
    return true;
  });
  for (const auto& [window, is_title] : walk) {
    if (is_title) return;
    if (!platform::IsWindow(window)) continue;
    if (!ENUMCLOSE(window)) return;
  }
}

void OnCommand(WindowHandle frame, WParam wparam, LParam lparam) {
  const int id = platform::CommandId(wparam);
  WindowHandle active = platform::MdiGetActive(MdiClientWindow);
  auto forward = [&] {
    if (active != nullptr) platform::PostMessage(active, platform::kWmCommand, wparam, 0);
  };
  switch (id) {
    case kCmdNew:
      if (ShellRunNewDialog(frame) == 1) ShellCreateChild(CurrentKind);
      return;
    case kCmdOpen:
      if (ShellRunOpenDialog(frame) == 1) ShellCreateChild(CurrentKind);
      return;
    case kCmdClose:
      if (active != nullptr) platform::PostMessage(active, platform::kWmClose, 0, 0);
      return;
    case kCmdSave:
      SaveActive(frame);
      return;
    case kCmdSaveAs:
      SaveActiveAs(frame);
      return;
    case kCmdDelete:
      ShellRunDeleteDialog(frame);
      return;
    case kCmdPrintSetup:
      platform::PrinterSetupDialog(frame);
      return;
    case kCmdExit:
      platform::PostMessage(frame, platform::kWmClose, 0, 0);
      return;
    // What the active window does.
    case kCmdPrint:
    case kCmdEventNew: case kCmdEventDuplicate: case kCmdEventDelete: case kCmdEventModify:
    case kCmdLineInsert: case kCmdLineClear: case kCmdLineDelete: case kCmdUndo: case kCmdRedo:
    case kCmdInfoCalendar: case kCmdInfoPlan: case kCmdExplainEvent:
    case kCmdScale: case kCmdShiftEvents: case kCmdColorsFonts:
    case kCmdImportDaysOff: case kCmdExportCalendar:
    case kCmdShowLinks: case kCmdShowChain: case kCmdShowDaysOff:
      forward();
      return;
    case kCmdReportResources: case kCmdReportCalendars: case kCmdReportPlans:
      if (GetShellCommandHooks().report != nullptr) {
        GetShellCommandHooks().report(frame, id);
      } else {
        ReportMenuCommand(frame, id);
      }
      return;
    case kCmdDirectories:
      ShellRunDirectoriesDialog(frame);
      return;
    case kCmdHelp:
      platform::ShowHelp(frame, Str(kStrHelpFile));
      return;
    case kCmdAbout:
      ShellRunAboutDialog(frame);
      return;
    case kCmdWindowTile:
      platform::MdiTile(MdiClientWindow);
      return;
    case kCmdWindowCascade:
      platform::MdiCascade(MdiClientWindow);
      return;
    case kCmdWindowArrange:
      platform::MdiIconArrange(MdiClientWindow);
      return;
    case kCmdWindowCloseAll:
      CloseAllCommand();
      return;
    default:
      break;
  }
  if (id >= kCmdSelfTestFirst && id <= kCmdSelfTestLast) {
    if (id == kCmdSelfTestFirst) return;
    if (GetShellCommandHooks().self_test != nullptr) {
      GetShellCommandHooks().self_test(frame, id);
    } else {
      RecSelfTest(frame, id);
    }
    return;
  }
  platform::DefFrameProc(frame, MdiClientWindow, platform::kWmCommand, wparam, lparam);
}

}  // namespace

void ShellSetSampleData(SampleData samples) { g_samples = std::move(samples); }

const char* DefaultColorKey(int index) {
  return index >= 0 && index < kDefaultColorCount ? kColorDefaults[index].key : "";
}

bool SameDirectory(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const std::string ca = platform::CanonicalPath(a);
  return !ca.empty() && ca == platform::CanonicalPath(b);
}

void ShellRegisterResources() {
  platform::RegisterMenu(MainMenuTemplate());
  for (const auto& table : ShellAcceleratorTables()) platform::RegisterAccelerators(table);
  for (const auto& dialog : ShellDialogTemplates()) platform::RegisterDialogTemplate(dialog);
  platform::RegisterIcon(kMainIconName, MainIconRows(), MainIconPalette());
  platform::SetProgramIcon(kMainIconName);
  platform::RegisterHelpText(Str(kStrHelpFile), ShellHelpText(), Str(kStrProductTitle) + " Help");
}

void ShellAddWindowClass(const platform::WindowClass& window_class) {
  g_extra_classes.push_back(window_class);
}

bool ShellRegisterClasses() {
  if (!platform::IsWindowClassRegistered("kvFrame")) {
    platform::WindowClass frame;
    frame.name = "kvFrame";
    frame.procedure = WNDPROCFRAME;
    frame.icon = std::string(kMainIconName);
    frame.cursor = platform::kIdcArrow;
    frame.background = platform::kColorAppWorkspace + 1;
    frame.menu = std::string(kMainMenuName);
    if (!platform::RegisterWindowClass(frame)) return false;
  }
  if (!platform::IsWindowClassRegistered("kvChild")) {
    platform::WindowClass child;
    child.name = "kvChild";
    child.procedure = WNDPROCCHILD;
    child.style = platform::kCsDblClks | platform::kCsHRedraw | platform::kCsVRedraw;
    child.extra_bytes = 10;
    child.cursor = platform::kIdcArrow;
    child.background = platform::kColorAppWorkspace + 1;
    if (!platform::RegisterWindowClass(child)) return false;
  }
  for (const platform::WindowClass& extra : g_extra_classes) {
    if (!platform::IsWindowClassRegistered(extra.name) && !platform::RegisterWindowClass(extra)) {
      return false;
    }
  }
  return true;
}

void ShellUseDataDirectory(std::string directory) { g_command_line_data = std::move(directory); }

int ShellStartup(int show_command) {
  ShellRegisterResources();
  if (!ShellRegisterClasses()) return 0;
  RestartFlag = false;
  g_attached.clear();
  g_last_closed_plan.clear();
  DataDirectory.clear();
  HelpDirectory.clear();

  const platform::Rect place = FramePlacement();
  FrameWindow = platform::CreateWindow("kvFrame", Str(kStrFrameCaption),
                                       platform::kWsOverlappedWindow | platform::kWsClipChildren,
                                       place.left, place.top, place.width(), place.height(),
                                       nullptr, 0);
  if (FrameWindow == nullptr || MdiClientWindow == nullptr) return 0;
  platform::AcceleratorHandle accelerators = platform::LoadAccelerators(kAccTableName);
  if (accelerators == nullptr) return 0;
  platform::SetCurrentAccelerators(accelerators);
  platform::SetAcceleratorWindow(FrameWindow);
  platform::ShowWindow(FrameWindow, show_command);
  platform::UpdateWindow(FrameWindow);

  StartDirectory = platform::CurrentDirectory();

  LogSettings log{};
  const std::string log_path = DataFilePath(StartDirectory, Str(kStrLogFile));
  std::strncpy(log.path, log_path.c_str(), sizeof log.path - 1);
  log.options = kLogTimeStamp;
  log.classMask = 0xFFFF;
  log.lineCounter = 0;
  LogSetSettings(&log);

  // Without a settings directory or a writable settings file the program
  // runs on the built-in defaults and says so.
  bool settings_ok = true;
  if (SettingsDirectory().empty()) {
    LogMessage(0, "*ERROR* Unable to access the Windows Directory.");
    Warn(FrameWindow, "The settings directory cannot be created.  The program runs on its "
                      "built-in settings and keeps no changes of them.");
    settings_ok = false;
  }

  TimeServiceInit();

  PrintDefaults = PrintSettings{};
  if (!platform::InitPrinter()) {
    LogMessage(0, "*ERROR* Unable to get printer default information");
  }

  if (settings_ok && ProfileWrite("Version", Str(kStrVersion)) == 0) {
    LogMessage(0, "*ERROR* Unable to access .ini (initialization) file.");
    Warn(FrameWindow, "The settings file \"" + SettingsFilePath() +
                          "\" cannot be written.  The program runs on its built-in settings.");
    settings_ok = false;
  }

  ReadOrWriteDefault("DefaultRscCalendar", "Open", 15, settings_ok);
  ReadOrWriteDefault("DefaultDataPath", "CURRENT_DIR", kPathChars, settings_ok);
  ReadOrWriteDefault("DefaultHelpPath", "CURRENT_DIR", kPathChars, settings_ok);

  for (int i = 0; i < kDefaultColorCount; ++i) {
    const ColorDefault& d = kColorDefaults[i];
    int rgb[3] = {d.red, d.green, d.blue};
    const std::string text = ProfileRead(d.key, "");
    if (!text.empty()) {
      int r = 0, g = 0, b = 0;
      const int n = std::sscanf(text.c_str(), "%d %d %d", &r, &g, &b);
      if (n >= 1) rgb[0] = r;
      if (n >= 2) rgb[1] = g;
      if (n >= 3) rgb[2] = b;
    } else if (settings_ok) {
      char value[40];
      std::snprintf(value, sizeof value, "%d %d %d", d.red, d.green, d.blue);
      ProfileWrite(d.key, value);
    }
    DefaultColors[i] = platform::Rgb(rgb[0], rgb[1], rgb[2]);
  }

  AutoOpen.pending = true;
  AutoOpen.onStart = Cut(ProfileRead("AutoOpenOnStart", ""), 5);
  AutoOpen.lastClosedPlan = Cut(ProfileRead("LastClosedPlan", ""), 15);
  AutoOpen.name = Cut(ProfileRead("AutoOpenName", ""), 15);
  for (const char* key : {"AutoOpenOnStart", "LastClosedPlan", "AutoOpenName"}) {
    if (settings_ok && ProfileRead(key, "").empty()) ProfileWrite(key, "");
  }

  RptFontFaceName = ReadOrWriteDefault("RptFontFaceName", "Courier New", 31, settings_ok);
  const std::string size = ProfileRead("RptFontPtSize", "");
  int points = 12;
  if (size.empty()) {
    if (settings_ok) ProfileWrite("RptFontPtSize", "12");
  } else if (std::sscanf(size.c_str(), "%d", &points) != 1) {
    points = 12;
  }
  RptFontPtSize = points < 6 ? 6 : points > 18 ? 18 : points;
  RptSetStandardFont(RptFontFaceName, RptFontPtSize);

  OpenChannel();
  platform::PostMessage(FrameWindow, kMsgReadDirectories, 0, 0);
  return 1;
}

int ShellRun() { return platform::RunMessageLoop(FrameWindow); }

void ShellShutdown() {
  // The help window goes with the program, however the frame went.
  platform::QuitHelp(Str(kStrHelpFile));
  if (g_channel) g_channel->Close();
  g_channel.reset();
}

void ShellEndWithoutUser(bool modal) {
  if (!g_attached.empty() && CatalogClose() != 1) {
    LogMessage(0, "*ERROR* Unable to save the catalogs of {%s} at the end of the session",
               g_attached);
  }
  g_attached.clear();
  if (modal || FrameWindow == nullptr) {
    // A modal loop would go on asking: end here, with everything saved on
    // disk and the channel closed. The windows are not destroyed, so the
    // files they hold open (a plan behind a message box about its damaged
    // records) are let go here: their working copies are dropped, as a
    // destroyed window drops them.
    for (int slot = 1; slot <= kRecFileSlots; ++slot) RecFileClose(slot, 0);
    ShellShutdown();
    std::_Exit(0);
  }
  // The frame goes without a close question; its children with it.
  platform::DestroyWindow(FrameWindow);
}

void ShellMenuReset() {
  if (FrameWindow == nullptr) return;
  platform::ApplyCommandBitmap(FrameWindow, childwin::NoChildCommands(!DataDirectory.empty()));
}

WindowHandle ShellCreateChild(int kind) {
  if (GetChildKindProcs(kind) == nullptr) return nullptr;
  platform::MdiCreateStruct create;
  create.class_name = "kvChild";
  create.style = kind == kKindPlan ? (platform::kWsHScroll | platform::kWsVScroll) : 0;
  create.param = kind;
  return platform::MdiCreate(MdiClientWindow, create);
}

bool ENUMCLOSE(WindowHandle window) {
  if (platform::GetWindow(window, platform::kGwOwner) != nullptr) return false;
  platform::MdiRestore(MdiClientWindow, window);
  if (platform::SendMessage(window, platform::kWmQueryEndSession, 0, 0) == 0) return false;
  platform::MdiDestroy(MdiClientWindow, window);
  return true;
}

LResult WNDPROCFRAME(WindowHandle window, unsigned message, WParam wparam, LParam lparam) {
  switch (message) {
    case platform::kWmCreate: {
      platform::ClientCreateStruct ccs;
      ccs.window_menu = platform::GetSubMenu(platform::GetMenu(window), 5);
      ccs.first_child_id = kFirstChildId;
      const platform::Rect r = platform::GetClientRect(window);
      MdiClientWindow = platform::CreateWindow(
          "mdiclient", "", platform::kWsChild | platform::kWsVisible | platform::kWsClipChildren,
          0, 0, r.width(), r.height(), window, kMdiClientId, platform::PointerParam(&ccs));
      if (MdiClientWindow != nullptr) platform::ShowWindow(MdiClientWindow, platform::kSwShow);
      return 0;
    }
    case platform::kWmSize:
      if (MdiClientWindow != nullptr) {
        const platform::Rect r = platform::GetClientRect(window);
        platform::MoveWindow(MdiClientWindow, 0, 0, r.width(), r.height());
      }
      return 0;
    case platform::kWmPaint: {
      platform::PaintInfo paint;
      platform::BeginPaint(window, &paint);
      platform::EndPaint(window, &paint);
      return 0;
    }
    case platform::kWmClose:
      return OnClose(window);
    case platform::kWmQueryEndSession:
      return OnQueryEndSession();
    case platform::kWmDestroy:
      KeepFramePlacement(window);
      // The help window does not outlive the frame, however it ends.
      platform::QuitHelp(Str(kStrHelpFile));
      CatalogClose();
      DetachDirectory();
      if (FrameWindow == window) FrameWindow = nullptr;
      MdiClientWindow = nullptr;
      platform::PostQuitMessage(0);
      return 0;
    case platform::kWmCommand:
      OnCommand(window, wparam, lparam);
      // A frame command (Save, Undo) may have changed the active window's record.
      if (MdiClientWindow != nullptr) FollowModified(platform::MdiGetActive(MdiClientWindow));
      return 0;
    case kMsgInstanceCheck:
    case kMsgInstanceAck:
    case kMsgInstanceAnswer:
      // Copies of the program meet over the instance channel; these
      // numbers never arrive as window messages.
      return 1;
    case kMsgModuleInstance:
      return static_cast<LResult>(1u | (1u << 16));
    case kMsgTempPrefixId:
      return kStrFilePrefix;
    case kMsgActivationChanged:
      if (platform::MdiGetActive(MdiClientWindow) == nullptr) {
        ShellMenuReset();
        CommitCatalogs();
      }
      SetCaption();
      return 1;
    case kMsgReadDirectories:
      DataDirectory = g_command_line_data.empty()
                          ? ReadDirectorySetting("DefaultDataPath", "DataPath", "Data ")
                          : g_command_line_data;
      HelpDirectory = ReadDirectorySetting("DefaultHelpPath", "HelpPath", "Help ");
      AttachDataDirectory(true);
      return 1;
    case kMsgAttachDirectory:
      AttachDataDirectory(false);
      return 1;
    case kMsgWelcome:
      ShowWelcome();
      return 1;
    default:
      break;
  }
  return platform::DefFrameProc(window, MdiClientWindow, message, wparam, lparam);
}

LResult WNDPROCCHILD(WindowHandle window, unsigned message, WParam wparam, LParam lparam) {
  if (message == platform::kWmCreate) platform::SetWindowWord(window, 0, lparam);
  const int kind = ChildKind(window);
  if (message == platform::kWmMdiActivate && FrameWindow != nullptr) {
    platform::PostMessage(FrameWindow, kMsgActivationChanged, wparam, platform::WindowParam(window));
  }
  if (message == platform::kWmDestroy && kind == kKindPlan) {
    const std::string name = ChildName(window);
    if (!name.empty() && !EqualIgnoringCase(name, "UNTITLED")) g_last_closed_plan = name;
  }
  const ChildKindProcs* procs = GetChildKindProcs(kind);
  if (procs == nullptr || procs->procedure == nullptr) {
    return platform::DefMdiChildProc(window, message, wparam, lparam);
  }
  const LResult handled = procs->procedure(window, message, wparam, lparam);
  if (message != platform::kWmDestroy) FollowModified(window);
  if (handled == 0) return 0;
  return platform::DefMdiChildProc(window, message, wparam, lparam);
}

}  // namespace tavlin
