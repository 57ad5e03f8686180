// The print job: one driver for every printed output. It makes a printer
// device context, shows the modeless abort box, and calls one report
// procedure once per band until the procedure says the job is complete, the
// user cancels, or the printer fails. Each page is one band (the whole
// printable page) followed by an empty band that ends the page.
//
// Also here: the print settings (margins, copies, page range; kept for the
// process, never written to the settings file), the page state handed to
// the list and detail reports, and the page services they share (page
// set-up, the two-line page header, page end with collated copies and page
// ranges, the standard report font).
//
// Where the output goes. With a system printer, to it. With none, the PDF
// printer writes a file: the program asks for its name with the save
// dialog (proposing the report title under the data directory, asking
// before replacing a file); a headless run names it beforehand. The PDF is
// written to a temporary file in the same directory and renamed over the
// chosen name only when the job completed, so a cancelled or failed job
// leaves nothing under that name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "os/geometry.h"
#include "os/types.h"
#include "platform/device_context.h"
#include "platform/window.h"
#include "timefmt/time_service.h"

namespace tavlin {

// The print settings of the whole program.
struct RptPrintSettings {
  int leftMargin = 100;  // hundredths of an inch, 0 to 320
  int topMargin = 100;
  int rightMargin = 100;
  int bottomMargin = 100;
  int copies = 1;        // 1 to 99
  int firstPage = 1;     // 1 or more
  int lastPage = 32767;  // first page or more; 1 to 32767 means all pages
};
inline constexpr int kRptMarginMax = 320;
inline constexpr int kRptCopiesMax = 99;
inline constexpr int kRptAllPages = 32767;
RptPrintSettings& RptSettings();

// One row of a list report's row buffer.
struct RptRow {
  std::string name;
  std::string description;
  int count = 0;  // gathered, not printed (schedules of a calendar)
};

// The page state a report starter fills and the driver hands to every call
// of the report procedure.
struct RptPageState {
  platform::WindowHandle owner = nullptr;  // the window whose data is printed
  int pageNumber = 0;   // 0 before the first page
  int copyNumber = 0;   // copies completed
  int linesPerPage = 0; // body rows on a page, at least 1
  int lineHeight = 0;
  bool endOfData = false;
  int bandsDrawn = 0;
  int rowsOnPage = 0;
  std::vector<RptRow> rows;  // the row buffer: at most linesPerPage rows
  bool hasRowBuffer = false;
  platform::Rect frame;      // the printable frame in device coordinates
  char resumeKey[16] = {};
  std::string title;         // at most 60 characters
  std::string subtitle;      // "(v%s)" with the version
  TimeValue reportTime = 0;

  // The report's own values.
  int sourceSlot = 0;             // the catalog a list report reads
  std::string dataDirectory;      // where the plan list finds plan files
  std::int32_t firstSchedule = 0; // calendar report
  std::int32_t schedulesOnPage = 0;
  std::int32_t lastSchedule = 0;
  int columns[4] = {};
};

// Fills a page state as every starter does: zeros, the title (cut to 60
// characters), the subtitle "(v%s)" with the version, the report time now.
void RptInitPageState(RptPageState* state, platform::WindowHandle owner, std::string_view title);

// A report procedure: called with the printer context and the band; returns
// non-zero to continue, 0 when the job is complete.
using RptReportProc = std::function<int(platform::DeviceContext* dc, const platform::Rect& band)>;

// Results of RptPrintJob.
inline constexpr int kRptJobDone = 1;
inline constexpr int kRptJobCancelled = 0;
inline constexpr int kRptJobNoPrinter = -1;
inline constexpr int kRptJobFailed = -2;
inline constexpr int kRptJobOutputFailed = -3;  // the PDF file could not be written

// Runs a job. The owner is disabled while it runs and owns the abort box
// (none without an owner). Returns one of the results above; after a
// failure RptLastJobError() says why (and, unless the output was named
// beforehand, the user has been told in a message box).
int RptPrintJob(platform::WindowHandle owner, std::string_view document, const RptReportProc& report);
std::string RptLastJobError();

// Where the PDF printer's file goes: empty (the default) asks the user;
// a path writes there without asking (headless runs). Replacing an
// existing file at a named path is the caller's decision.
void RptSetOutputPath(std::string_view path);

// The abort procedure: lets waiting messages through; 1 while the job may
// go on, 0 once the user pressed Cancel.
int PRINTABORTPROC(platform::DeviceContext* dc, int code);
platform::LResult PRINTDLGABORT(platform::WindowHandle dialog, unsigned message,
                                platform::WParam wparam, platform::LParam lparam);
// Whether a job is running (one at a time).
bool RptJobRunning();
// The abort box of the running job, nullptr when none. Allows tests to
// press its Cancel.
platform::WindowHandle RptAbortBox();

// The standard report font (face and points from the settings, points
// 6 to 18); on failure one log line and "Courier New" 12 from then on.
void RptSetStandardFont(std::string_view face, int points);
platform::Font* RptStandardFont(platform::DeviceContext* dc);

// The page services of the list and detail reports.
int RptPageSetup(platform::DeviceContext* dc, RptPageState* state, const platform::TextMetrics& tm,
                 bool rowBuffer);
int RptPageHeader(platform::DeviceContext* dc, const RptPageState& state, int* x, int* y);
int RptPageEnd(RptPageState* state);
// The frame of the print settings' margins on this device.
platform::Rect RptFrame(platform::DeviceContext* dc);

// Draws `text` at (x, y) (left/top), cut at whole characters so that it
// never passes `right`. Returns the characters drawn.
int RptTextCut(platform::DeviceContext* dc, int x, int y, std::string_view text, int right);

// The Print dialog (9028): 1 when OK stored the settings, 2 on Cancel.
platform::LResult DLGPRINT(platform::WindowHandle dialog, unsigned message, platform::WParam wparam,
                           platform::LParam lparam);
int RptPrintDialog(platform::WindowHandle owner);

}  // namespace tavlin
