#include "app/app_start.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "calendar_window/calendar_window.h"
#include "catalog/catalog.h"
#include "catalog/records.h"
#include "childwin/child_window.h"
#include "os/files.h"
#include "plan_window/event_dialog.h"
#include "plan_window/plan_window.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "report/report_dialogs.h"
#include "resource_window/resource_window.h"
#include "resources/calendar_dialogs.h"
#include "resources/event_dialogs.h"
#include "shell/catalog_dialogs.h"
#include "shell/child_kinds.h"
#include "shell/shell.h"
#include "strings/string_table.h"
#include "tool_examples.h"

namespace tavlin {
namespace {

// The windows of each kind and what the frame asks of them.
void InstallChildKinds() {
  ChildKindProcs plan;
  plan.procedure = WNDPROCPLAN;
  plan.save = PlanWndSave;
  plan.save_as = PlanWndSaveAs;
  plan.close = PlanWndClose;
  plan.name = PlanWndName;
  plan.uses = PlanWndUses;
  SetChildKindProcs(kKindPlan, plan);
  RegisterPlanWindowClasses();
  SetPlanDirectoryQuery([] { return DataDirectory; });

  ChildKindProcs calendar;
  calendar.procedure = WNDPROCCAL;
  calendar.save = CalSave;
  calendar.save_as = CalSaveAs;
  calendar.close = CalWndClose;
  calendar.name = [](platform::WindowHandle w) {
    const CalendarRecord* record = CalWndRecord(w);
    return record ? std::string(TextOf(record->calName)) : std::string();
  };
  SetChildKindProcs(kKindCalendar, calendar);

  ChildKindProcs resource;
  resource.procedure = WNDPROCRSC;
  resource.save = RscSave;
  resource.save_as = RscSaveAs;
  resource.close = RscWndClose;
  resource.name = [](platform::WindowHandle w) {
    const ResourceRecord* record = RscWindowRecord(w);
    return record ? std::string(TextOf(record->rscName)) : std::string();
  };
  resource.uses = [](platform::WindowHandle w, int kind, std::string_view name) {
    const ResourceRecord* record = RscWindowRecord(w);
    return kind == kKindCalendar && record != nullptr && TextOf(record->rscCalendar) == name;
  };
  SetChildKindProcs(kKindResource, resource);

  childwin::SetSaveNewDialog(AskSaveNewNameIn);
  // Print of a record window prints its record as it stands: the calendar
  // and resource at once, the plan through its detailed reports dialog.
  childwin::SetPrintHook([](platform::WindowHandle w, int kind) {
    const platform::WindowHandle frame = FrameWindow;
    if (kind == kKindCalendar) {
      if (const CalendarRecord* record = CalWndRecord(w)) RptPrintCalendar(frame, *record);
    } else if (kind == kKindResource) {
      if (const ResourceRecord* record = RscWindowRecord(w)) RptPrintResource(frame, *record);
    } else if (kind == kKindPlan) {
      if (PlanState* shown = PlanWndPlan(w)) RptPlanPrintDialog(w, shown);
    }
  });
  // The event dialog's Print: the event detail report.
  SetPlanEventPrintHook([](platform::WindowHandle dialog, PlanState* shown, const PlanEventPrintFields& f) {
    RptEventFields event;
    event.name = f.name;
    event.description = f.description;
    event.line = f.line;
    event.eventClass = f.eventClass;
    event.notes = f.notes;
    event.fixedIncome = f.fixedIncome;
    event.fixedCost = f.fixedCost;
    return RptPrintEventDetail(dialog, shown, event);
  });
  childwin::SetFeatures({.printing = true, .reports = true, .plan_window = true});
  // The Welcome dialog's sample data: the samples tavlin-tool loads.
  SampleData samples;
  samples.load = LoadExamples;
  for (const ExampleFile& f : ExampleFiles()) {
    if (f.kind == "plan") samples.plan = std::string(f.name);
  }
  ShellSetSampleData(std::move(samples));
}

}  // namespace

int AppCommandLine(int argc, char** argv, std::FILE* out) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--help" || word == "-h") {
      std::fputs(
          "usage: tavlin [DIR]\n"
          "\n"
          "Orvanta, the project and event planner. With DIR, DIR (created when\n"
          "missing) is the data directory of this run, whatever the settings name.\n"
          "\n"
          "  -h, --help     show this text\n"
          "  --version      show the version\n"
          "\n"
          "environment: TAVLIN_HOME (the settings file's directory), TAVLIN_DATA\n"
          "(the start directory), TAVLIN_NOW (a fixed now, YYYY-MM-DD HH:MM:SS)\n",
          out);
      return 0;
    }
    if (word == "--version") {
      const std::string_view version = StringText(kStrVersion).value_or("");
      std::fprintf(out, "Orvanta (TAVLIN) %.*s\n", static_cast<int>(version.size()), version.data());
      return 0;
    }
  }
  return -1;
}

int AppStart(int& argc, char** argv) {
  if (!platform::InitWindowSystem(argc, argv)) return 0;

  // The toolkit has taken its own options: a word left is the data
  // directory of this run.
  ShellUseDataDirectory("");
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-' || argv[i][0] == '\0') continue;
    const std::string directory = platform::AbsolutePath(argv[i]);
    platform::MakeDirectories(directory);
    ShellUseDataDirectory(directory);
    break;
  }

  // The data directory: when TAVLIN_DATA is set, the program starts in that
  // directory (created when missing), so that the start directory, which
  // "CURRENT_DIR" in the settings names, is TAVLIN_DATA and data never
  // lands wherever the program happened to be started.
  if (const char* data = std::getenv("TAVLIN_DATA"); data != nullptr && *data != '\0') {
    const std::string directory = platform::AbsolutePath(data);
    if (platform::MakeDirectories(directory)) platform::SetCurrentDirectory(directory);
  }

  for (const platform::DialogTemplate& t : CalendarDialogTemplates()) {
    platform::RegisterDialogTemplate(t);
  }
  for (const platform::DialogTemplate& t : EventDialogTemplates()) platform::RegisterDialogTemplate(t);
  InstallChildKinds();
  platform::SetTerminationHandler(ShellEndWithoutUser);
  return ShellStartup(platform::kSwShowNormal) == 1 ? 1 : 0;
}

int AppRun() { return ShellRun(); }

void AppEnd() {
  platform::SetTerminationHandler(nullptr);
  ShellShutdown();
  platform::ShutdownWindowSystem();
}

}  // namespace tavlin
