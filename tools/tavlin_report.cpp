// tavlin-report: prints one report of a data directory to a PDF file,
// without a display: the report procedures and the print job of the
// program, onto the PDF printer. `tavlin-tool report` runs this program
// (tavlin-tool itself links no toolkit).
//
// usage: tavlin-report DIR KIND [NAME...] --pdf FILE [--pages A-B]
//                      [--copies N] [--margins L,T,R,B] [--paper Letter|A4]
// Exit status 0 when the PDF was written, 2 with one line on standard error
// otherwise.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalog/records.h"
#include "platform/window_system.h"
#include "report/report_run.h"
#include "timefmt/text.h"
#include "timefmt/time_service.h"

int main(int argc, char** argv) {
  // No window is ever shown: the offscreen platform, whatever the session.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The toolkit's notes about the session (no runtime directory, ...) are
  // not this program's errors; its own go to standard error.
  setenv("QT_LOGGING_RULES", "*.warning=false", 0);
  const std::vector<std::string> args(argv + 1, argv + argc);
  tavlin::RptHeadlessJob job;
  std::string error;
  if (!tavlin::RptParseArguments(args, &job, &error)) {
    std::fprintf(stderr, "tavlin-tool: report: %s\n", tavlin::EscapeControls(error).c_str());
    return 2;
  }
  tavlin::TimeServiceInit();
  if (!tavlin::platform::InitWindowSystem(argc, argv)) {
    std::fprintf(stderr, "tavlin-tool: report: the drawing system cannot be started\n");
    return 2;
  }
  // Nobody is there to answer a message box.
  tavlin::platform::UseWindowMessageBoxes(false);
  const int code = tavlin::RptRunHeadless(job, &error);
  if (code != 0) std::fprintf(stderr, "tavlin-tool: report: %s\n", tavlin::EscapeControls(error).c_str());
  tavlin::platform::ShutdownWindowSystem();
  return code;
}
