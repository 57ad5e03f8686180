/*
 * Decides which frame commands each record window kind enables, from one table and the build's
 * features, and keeps each child's kind, state and data block in its window words. A window
 * procedure hands its state over with AttachState on create and takes it back with TakeState on
 * destroy; StateOf and KindOf read the words in between. AskClose runs the close question and
 * writes through WriteAndReport, which reports failures and commits the catalogs only after a
 * successful write.
 */
#include "childwin/child_window.h"

#include <array>
#include <utility>

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "platform/window.h"
#include "resources/shell_resources.h"
#include "strings/string_table.h"

namespace tavlin::childwin {
namespace {

// All false until SetFeatures is called, so printing, reports and the plan's window commands start
// greyed.
Features g_features;
// Empty until the shell installs one; while it is empty, AskClose takes the answer as Cancel.
SaveNewDialog g_save_new;

// Save New answers: 1 is a chosen name and 23 is Do Not Save; any other answer keeps the window
// open.
constexpr int kSaveNewOk = 1;
constexpr int kSaveNewDoNotSave = 23;

// Which kinds enable a command, and what the command needs of the build.
enum Need { kNothing, kPrinting, kReports, kPlanWindow };
struct CommandRow {
  int command;
  bool plan, calendar, resource;
  Need need;
};

// The one table of commands and kinds. Commands not listed are greyed for
// every kind.
constexpr std::array<CommandRow, 32> kCommandTable = {{
    {kCmdNew, true, true, true, kNothing},
    {kCmdOpen, true, true, true, kNothing},
    {kCmdClose, true, true, true, kNothing},
    {kCmdSave, true, true, true, kPlanWindow},
    {kCmdSaveAs, true, true, true, kPlanWindow},
    {kCmdDelete, true, true, true, kNothing},
    {kCmdPrint, true, true, true, kPrinting},
    {kCmdPrintSetup, true, true, true, kNothing},
    {kCmdExit, true, true, true, kNothing},
    {kCmdEventNew, true, false, false, kPlanWindow},
    {kCmdEventDuplicate, true, false, false, kPlanWindow},
    {kCmdEventDelete, true, false, false, kPlanWindow},
    {kCmdEventModify, true, false, false, kPlanWindow},
    {kCmdLineInsert, true, false, false, kPlanWindow},
    {kCmdLineClear, true, false, false, kPlanWindow},
    {kCmdLineDelete, true, false, false, kPlanWindow},
    {kCmdInfoCalendar, false, true, false, kNothing},
    {kCmdInfoPlan, true, false, false, kPlanWindow},
    {kCmdReportResources, true, true, true, kReports},
    {kCmdReportCalendars, true, true, true, kReports},
    {kCmdReportPlans, true, true, true, kReports},
    {kCmdShowLinks, true, false, false, kPlanWindow},
    {kCmdShowChain, true, false, false, kPlanWindow},
    {kCmdShowDaysOff, true, false, false, kPlanWindow},
    {kCmdImportDaysOff, false, true, false, kNothing},
    {kCmdExportCalendar, true, false, false, kPlanWindow},
    {kCmdScale, true, true, false, kPlanWindow},
    {kCmdDirectories, true, true, true, kNothing},
    {kCmdShiftEvents, true, false, false, kPlanWindow},
    {kCmdColorsFonts, true, false, false, kPlanWindow},
    {kCmdHelp, true, true, true, kNothing},
    {kCmdAbout, true, true, true, kNothing},
}};

// kNothing is always available. For example, printing on with plan_window off enables Print for a
// calendar but not for a plan.
bool Available(Need need, int kind) {
  switch (need) {
    // A plan prints from its window.
    case kPrinting: return g_features.printing && (kind != kKindPlan || g_features.plan_window);
    case kReports: return g_features.reports;
    // Only the plan's own commands wait for the plan window.
    case kPlanWindow: return kind != kKindPlan || g_features.plan_window;
    default: return true;
  }
}

// The child's parent is the MDI client, whose parent is the frame; the result is nullptr when
// there is no client.
platform::WindowHandle FrameOf(platform::WindowHandle window) {
  platform::WindowHandle client = platform::GetParent(window);
  return client ? platform::GetParent(client) : nullptr;
}

}  // namespace

void SetFeatures(const Features& features) { g_features = features; }

namespace {
// A function-local static, so the hook exists on first use whatever the order of start-up code.
PrintHook& ThePrintHook() {
  static PrintHook hook;
  return hook;
}
}  // namespace

void SetPrintHook(PrintHook hook) { ThePrintHook() = std::move(hook); }

bool PrintWindow(platform::WindowHandle window) {
  if (!ThePrintHook()) return false;
  ThePrintHook()(window, KindOf(window));
  return true;
}
const Features& GetFeatures() { return g_features; }

// Each row's bit is set to whether the kind uses the command and the build provides its need.
// Worked example: with no features, kCmdScale needs kPlanWindow, which holds for any non-plan
// kind, so a calendar enables it; a resource does not use it at all. An unknown kind matches no
// flag, so every row is cleared.
platform::CommandBitmap KindCommands(int kind) {
  platform::CommandBitmap bits;
  bits.count = kCommandCount;
  for (const CommandRow& row : kCommandTable) {
    const bool used = kind == kKindPlan       ? row.plan
                      : kind == kKindCalendar ? row.calendar
                      : kind == kKindResource ? row.resource
                                              : false;
    bits.Set(row.command, used && Available(row.need, kind));
  }
  return bits;
}

// Reports need both a data directory and the reports feature.
platform::CommandBitmap NoChildCommands(bool data_directory) {
  platform::CommandBitmap bits;
  bits.count = kCommandCount;
  for (int id : {kCmdPrintSetup, kCmdExit, kCmdDirectories, kCmdHelp, kCmdAbout}) bits.Set(id, true);
  if (data_directory) {
    for (int id : {kCmdNew, kCmdOpen, kCmdDelete}) bits.Set(id, true);
    for (int id : {kCmdReportResources, kCmdReportCalendars, kCmdReportPlans}) {
      bits.Set(id, g_features.reports);
    }
  }
  return bits;
}

// The one place where window words and states meet.
ChildState* AttachState(platform::WindowHandle window, std::unique_ptr<ChildState> state) {
  // Ownership passes to the window here; only TakeState makes an owner of the pointer again. A
  // null state writes 0 to both words.
  ChildState* raw = state.release();
  platform::SetWindowWord(window, kWordState, reinterpret_cast<std::intptr_t>(raw));
  platform::SetWindowWord(window, kWordData,
                          reinterpret_cast<std::intptr_t>(raw ? raw->DataBlock() : nullptr));
  return raw;
}

std::unique_ptr<ChildState> TakeState(platform::WindowHandle window) {
  if (!platform::IsWindow(window)) return nullptr;
  std::unique_ptr<ChildState> state(platform::GetWindowPointer<ChildState>(window, kWordState));
  // Both words are cleared so the window no longer refers to the state, which the caller now owns
  // and deletes.
  platform::SetWindowWord(window, kWordState, 0);
  platform::SetWindowWord(window, kWordData, 0);
  return state;
}

ChildState* StateOf(platform::WindowHandle window, int kind) {
  // A window of another kind yields nullptr, so Get never casts one kind's state as another's.
  if (!platform::IsWindow(window) || KindOf(window) != kind) return nullptr;
  return platform::GetWindowPointer<ChildState>(window, kWordState);
}

int KindOf(platform::WindowHandle window) {
  if (!platform::IsWindow(window)) return 0;
  const auto kind = static_cast<int>(platform::GetWindowWord(window, kWordKind));
  return kind == kKindPlan || kind == kKindCalendar || kind == kKindResource ? kind : 0;
}

void Activate(platform::WindowHandle window, const ChildState& state, bool activated) {
  // Runs on deactivation too; only the plan's table has Delete.
  platform::SetCurrentAccelerators(platform::LoadAccelerators(
      KindOf(window) == kKindPlan ? kAccTableName : kAccTableNoDeleteName));
  if (!activated) return;
  if (platform::WindowHandle frame = FrameOf(window)) {
    platform::ApplyCommandBitmap(frame, state.commands);
  }
}

// Returns the replaced dialog so a caller can restore it.
SaveNewDialog SetSaveNewDialog(SaveNewDialog dialog) {
  SaveNewDialog previous = std::move(g_save_new);
  g_save_new = std::move(dialog);
  return previous;
}

int WriteAndReport(platform::WindowHandle owner, int caption_id, int text_id,
                   const std::function<int()>& write) {
  const int rc = write();
  // A full catalog is reported with the catalog's own text even when text_id is 0, and nothing is
  // committed.
  if (rc == kCatalogFull) {
    platform::ShowMessageBox(owner, CatalogLastFullText(), std::string(StringText(caption_id).value_or("Error")),
                             platform::kMbOk | platform::kMbIconHand);
    return rc;
  }
  // Zero or negative is a failure: it is reported only for a nonzero text_id and never committed.
  if (rc <= 0) {
    if (text_id != 0) {
      NotifyUser_(owner, platform::kMbOk | platform::kMbIconHand, caption_id, text_id, rc);
    }
    return rc;
  }
  CatalogCommit();
  return rc;
}

bool AskClose(platform::WindowHandle window, const CloseQuestion& q) {
  // A reserved name means the record has none yet, so Save New replaces the Yes/No/Cancel
  // question.
  if (IsReservedName(q.name)) {
    std::string chosen;
    const int answer = g_save_new ? g_save_new(window, q.slot, &chosen) : platform::kIdCancel;
    if (answer == kSaveNewDoNotSave) return true;
    // Cancel, an empty name or another reserved name keeps the window open with nothing written.
    if (answer != kSaveNewOk || chosen.empty() || IsReservedName(chosen)) return false;
    const int rc = q.save_as(chosen);
    if (rc >= 2) {
      // Taken meanwhile: never written over, and the window stays.
      NotifyUser_(window, platform::kMbOk | platform::kMbIconExclamation, kStrError,
                  q.name_used_text_id, chosen);
      return false;
    }
    // save_as has already run, and the lambda passes its result on so failure reports and the
    // commit follow the same rules as a plain save. For example, -3 reports the failed text and
    // keeps the window, while 1 commits and closes.
    return WriteAndReport(window, q.failed_caption_id, q.failed_text_id, [rc] { return rc; }) > 0;
  }
  const int answer = NotifyUser_(window, platform::kMbYesNoCancel | q.icon,
                                 q.caption_id, q.text_id, q.name);
  // Cancel keeps the window; No closes it without writing; Yes closes it only if the save
  // succeeds.
  if (answer == platform::kIdCancel) return false;
  if (answer == platform::kIdNo) return true;
  return WriteAndReport(window, q.failed_caption_id, q.failed_text_id, q.save) > 0;
}

}  // namespace tavlin::childwin
