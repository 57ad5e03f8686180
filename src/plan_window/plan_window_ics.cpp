// File > Export to Calendar: the plan's timed events written as an
// iCalendar file by the ical module; the window asks for the file name.
#include <string>

#include "timefmt/text.h"
#include "ical/ical_export.h"
#include "plan_window/plan_window_state.h"
#include "platform/common_dialogs.h"
#include "os/message_box.h"
#include "timefmt/time_service.h"

namespace tavlin {

void PlanWndExportCalendar(PlanWindowState* st, const std::string& directory) {
  const std::string plan(TextOf(st->plan.planName));
  std::string file = plan;
  for (char& c : file) {
    if (c == '/') c = '_';
  }
  std::string path = directory + "/" + file + ".ics";
  if (!platform::AskSaveFileName(st->window, "Export to Calendar", "iCalendar files (*.ics)", &path)) {
    return;
  }
  const std::string text = IcsPlanCalendar(plan, IcsPlanEvents(st->plan), TimeNow());
  std::string error;
  if (!IcsWriteFile(path, text, &error)) {
    platform::ShowMessageBox(st->window, EscapeControls(error) + ".", "Export to Calendar",
                             platform::kMbOk | platform::kMbIconExclamation);
  }
}

}  // namespace tavlin
