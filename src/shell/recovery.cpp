/*
 * Deals with the leftovers of an unfinished run in a data directory whose lock the caller holds.
 * Each working copy is removed unless it is a changed plan copy that the user chooses to recover;
 * such a copy is kept and marked with PlanSetRecovered. The recovered plan names are returned, and
 * DataRollBack runs last over the directory.
 */
#include "shell/recovery.h"

#include <cassert>
#include <cstdio>
#include <ctime>

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "os/files.h"
#include "os/message_box.h"
#include "plan/data_check.h"
#include "strings/string_table.h"
#include "timefmt/text.h"

namespace tavlin {
namespace {

std::string LocalTimeText(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  char text[32] = "";
  // The program's date form, mm/dd/yy hh:mm.
  if (localtime_r(&t, &parts) != nullptr) {
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", parts.tm_mon + 1, parts.tm_mday,
                  parts.tm_year % 100, parts.tm_hour, parts.tm_min);
  }
  return text;
}

}  // namespace

std::vector<std::string> ShellRecoverLeftovers(platform::WindowHandle owner,
                                               const std::string& directory) {
  assert(DataDirectoryLock::HeldFor(directory));
  std::vector<std::string> chosen;
  for (const WorkingCopyLeftover& copy : FindWorkingCopies(directory)) {
    const std::string path = DataFilePath(directory, copy.file);
    if (copy.kind == LeftoverKind::kPlanCopy && copy.changed) {
      const std::string text = "Recover the unsaved changes to plan \"" + EscapeControls(copy.planName) +
                               "\" from " + LocalTimeText(copy.modified) + "?";
      const int answer = platform::ShowMessageBox(owner, text, StringText(30).value_or("Plan"),
                                                  platform::kMbYesNo | platform::kMbIconQuestion);
      if (answer == platform::kIdYes) {
        // A copy with no plan file is recovered under "UNTITLED". The continue skips the removal,
        // so the copy stays for the plan's next open.
        const std::string name = copy.planFile.empty() ? std::string("UNTITLED") : copy.planName;
        PlanSetRecovered(directory, name, path);
        chosen.push_back(name);
        continue;
      }
    }
    platform::RemoveFile(path);
  }
  // Plan files of saves and imports that never reached the index.
  DataRollBack(directory);
  return chosen;
}

}  // namespace tavlin
