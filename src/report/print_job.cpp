/*
 * Runs report print jobs and supplies the page-layout helpers that report callbacks use.
 * RptPrintJob refuses a job while another is running, then calls RunBands, which disables the
 * owner, shows a modeless abort box and hands each printer band to the report callback;
 * PRINTABORTPROC pumps messages so the box can set the shared abort flag. When the printer writes
 * a file, the job is first sent to a temporary file beside the chosen target, which replaces the
 * target only if it ends with a PDF end marker. Shared static state holds the job state, the
 * lazily read report font and the print settings that the Print dialog edits and RptFrame and
 * RptPageEnd read. A report calls RptInitPageState once, then RptPageSetup, RptPageHeader and
 * RptTextCut to lay out pages and RptPageEnd after each page to decide whether another page or
 * copy follows.
 */
#include "report/print_job.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <span>
#include <string>

#include "childwin/dialog_refuse.h"
#include "messages/format_text.h"
#include "messages/log.h"
#include "messages/notify.h"
#include "os/files.h"
#include "os/message_box.h"
#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "platform/dialog_session.h"
#include "platform/messages.h"
#include "platform/printer.h"
#include "platform/window.h"
#include "resources/report_dialogs.h"
#include "settings/settings.h"
#include "strings/string_table.h"

namespace tavlin {

using platform::DeviceContext;
using platform::Rect;
using platform::WindowHandle;

namespace {

// One instance per process, reached through Job(): the abort-box handlers set abort,
// PRINTABORTPROC and the band loop read it, and running keeps RptPrintJob from nesting jobs.
struct JobState {
  bool abort = false;
  WindowHandle abortBox = nullptr;
  WindowHandle owner = nullptr;
  bool running = false;
  std::string lastError;
  // A non-empty path also makes Tell skip its message box, leaving the text only in lastError.
  std::string outputPath;  // empty: ask
};

JobState& Job() {
  static JobState job;
  return job;
}

struct FontSetting {
  bool read = false;
  std::string face = "Courier New";
  int points = 12;
};

// The profile is read on the first call only; later changes go to the cached copy. Non-numeric
// size text gives atoi 0, which the clamp turns into 6.
FontSetting& FontSettings() {
  static FontSetting setting;
  if (!setting.read) {
    setting.read = true;
    setting.face = ProfileRead("RptFontFaceName", "Courier New");
    if (setting.face.empty()) setting.face = "Courier New";
    const int points = std::atoi(ProfileRead("RptFontPtSize", "12").c_str());
    setting.points = std::clamp(points, 6, 18);
  }
  return setting;
}

platform::Font* MakeReportFont(DeviceContext* dc, const std::string& face, int points) {
  platform::LogFont lf;
  // Points become device pixels, negated to ask for character height: 12 points at 96 dpi give
  // -(96*12/72) = -16; 10 points give 960/72 = 13, truncated.
  lf.height = static_cast<std::int16_t>(-(dc->GetDeviceCaps(platform::kLogPixelsY) * points / 72));
  platform::SetFaceName(&lf, face);
  return platform::CreateFontIndirect(lf);
}

// Keeps the text for RptLastJobError in every case.
void Tell(WindowHandle owner, const std::string& why) {
  Job().lastError = why;
  if (Job().outputPath.empty()) {
    platform::ShowMessageBox(owner, why, StringText(kStrError).value_or("Error"),
                             platform::kMbOk | platform::kMbIconExclamation);
  }
}

// The abort box (9026) works on the job. Any command (its Cancel button,
// Escape) cancels the job: the owner takes input again and the box goes.
void AbortInit(WindowHandle dialog, JobState& job) {
  std::string caption = job.owner != nullptr ? platform::GetWindowText(job.owner) : std::string();
  // Keeps at most the first 29 characters of the owner's caption.
  if (caption.size() > 29) caption.resize(29);
  platform::SetWindowText(dialog, caption);
  platform::DisableCloseBox(dialog);
}

// The flag is set first so the band loop sees it at its next check; abortBox is cleared so
// RunBands does not destroy the box a second time.
void AbortJob(WindowHandle dialog, JobState& job) {
  job.abort = true;
  if (job.owner != nullptr) platform::EnableWindow(job.owner, true);
  platform::DestroyWindow(dialog);
  job.abortBox = nullptr;
}

// Any command from the box, whatever its id, cancels the job.
bool AbortCommand(WindowHandle dialog, JobState& job, int, unsigned) {
  AbortJob(dialog, job);
  return true;
}

bool AbortCancel(WindowHandle dialog, JobState& job) {
  AbortJob(dialog, job);
  return false;
}

constexpr platform::DialogHandlers<JobState> kAbortDialog{
    .init = AbortInit, .cancel = AbortCancel, .command = AbortCommand, .procedure = PRINTDLGABORT};

// The banding loop proper.
int RunBands(WindowHandle owner, std::string_view document, const RptReportProc& report) {
  // Without a printer the job ends here, before the owner or job state is touched.
  std::unique_ptr<DeviceContext> dc = platform::CreatePrinterDC();
  if (!dc) return kRptJobNoPrinter;
  JobState& job = Job();
  // The owner stays disabled while printing; AbortJob or the end of this function enables it
  // again.
  if (owner != nullptr) platform::EnableWindow(owner, false);
  // Clears a cancel left over from the previous job.
  job.abort = false;
  job.owner = owner;
  platform::DialogSession abortSession(kAbortDialog, job);
  // Without an owner no abort box exists, so the job cannot be cancelled through one.
  job.abortBox = owner != nullptr ? abortSession.Create(ReportDialogTemplate(kDlgPrintAbort), owner)
                                  : nullptr;
  dc->SetAbortProc(PRINTABORTPROC);
  Rect band;
  // Both StartDoc and the first band must succeed; otherwise the loop is skipped and the job
  // counts as failed.
  bool failed = dc->StartDoc(document) <= 0 || dc->NextBand(&band) <= 0;
  if (!failed) {
    // Abort is checked again after pumping messages, because a click on the box is handled during
    // the pump. The report callback ends the document by returning 0; a negative NextBand is a
    // failure, while a zero one does not stop the loop.
    for (;;) {
      if (job.abort) break;
      PRINTABORTPROC(dc.get(), 0);
      if (job.abort) break;
      if (report(dc.get(), band) == 0) break;
      if (dc->NextBand(&band) < 0) {
        failed = true;
        break;
      }
    }
    if (!failed) {
      if (job.abort) {
        dc->AbortDoc();
      } else {
        dc->EndDoc();
      }
    }
  }
  // On cancel, AbortJob has already enabled the owner and destroyed the box, so this cleanup runs
  // only when the job was not cancelled.
  if (!job.abort) {
    if (owner != nullptr) platform::EnableWindow(owner, true);
    if (job.abortBox != nullptr) platform::DestroyWindow(job.abortBox);
    job.abortBox = nullptr;
  }
  // A job the printer refused, or one the user cancelled while the printer
  // asked for a band, may still be open on our side.
  if (failed || job.abort) dc->AbortDoc();
  // A cancel is reported as such even when the printer also failed.
  if (job.abort) return kRptJobCancelled;
  return failed ? kRptJobFailed : kRptJobDone;
}

}  // namespace

// Function-local static shared by the Print dialog, RptFrame and RptPageEnd.
RptPrintSettings& RptSettings() {
  static RptPrintSettings settings;
  return settings;
}

// The title is clipped to 60 bytes, and the report time is taken once so every page header shows
// the same date.
void RptInitPageState(RptPageState* state, WindowHandle owner, std::string_view title) {
  *state = RptPageState{};
  state->owner = owner;
  state->title = std::string(title.substr(0, 60));
  char version[64];
  VersionLabel(version, sizeof version);
  state->subtitle = version;
  state->reportTime = TimeNow();
}

void RptSetOutputPath(std::string_view path) { Job().outputPath = std::string(path); }
std::string RptLastJobError() { return Job().lastError; }
bool RptJobRunning() { return Job().running; }
WindowHandle RptAbortBox() { return Job().abortBox; }

int RptPrintJob(WindowHandle owner, std::string_view document, const RptReportProc& report) {
  JobState& job = Job();
  // A nested call, for example from a message pumped during a running job, returns here without
  // touching lastError.
  if (job.running) return kRptJobFailed;
  job.lastError.clear();
  if (!platform::PrinterWritesFile()) {
    job.running = true;
    const int result = RunBands(owner, document, report);
    job.running = false;
    // A cancelled job sets no error text.
    if (result == kRptJobNoPrinter) Tell(owner, "No printer is available.");
    if (result == kRptJobFailed) Tell(owner, "The printer refused the job or failed while printing.");
    return result;
  }

  // The PDF printer: choose the file, print into a temporary file beside it,
  // and put it in place only when the job completed.
  std::string target = job.outputPath;
  // With no preset path the user is asked, seeded with the printer's current output file or else a
  // name built from the document: "Stock/Totals" gives "Stock_Totals.pdf" in the current
  // directory, and an empty document gives "report.pdf".
  if (target.empty()) {
    std::string name(document);
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    target = platform::PrintOutputFile().empty()
                 ? platform::CurrentDirectory() + "/" + (name.empty() ? "report" : name) + ".pdf"
                 : platform::PrintOutputFile();
    // Cancelling the file chooser cancels the job without an error.
    if (!platform::AskSaveFileName(owner, "Print to File", "PDF files (*.pdf)", &target)) {
      return kRptJobCancelled;
    }
  }
  const std::string directory = platform::DirectoryOf(target);
  // The temporary file is created in the target's directory; failing to create it is reported as
  // an unwritable directory.
  const std::string temp = platform::CreateTempFile(directory, "RPT");
  if (temp.empty()) {
    Tell(owner, "Cannot write the file \"" + target + "\": its directory cannot be written.");
    return kRptJobOutputFailed;
  }
  // The printer's own output file is restored after the run, so the redirection lasts only for
  // this job.
  const std::string saved = platform::PrintOutputFile();
  platform::SetPrintOutputFile(temp);
  job.running = true;
  int result = RunBands(owner, document, report);
  job.running = false;
  platform::SetPrintOutputFile(saved);
  if (result == kRptJobDone) {
    platform::File written = platform::File::OpenRead(temp);
    const std::int64_t size = written.IsOpen() ? written.Size() : -1;
    char tail[8] = {};
    // The last 7 bytes go into a zeroed 8-byte buffer so strstr sees a terminated string; a file
    // ending "\n%%EOF\n" passes. A file that cannot be opened has size -1 and fails the size
    // check.
    const bool complete =
        size > 16 && written.ReadAt(size - 7, tail, 7) == 7 && std::strstr(tail, "%EOF") != nullptr;
    written.Close();
    if (!complete) {
      Tell(owner, "The file \"" + target + "\" could not be written whole (is the disk full?).");
      result = kRptJobOutputFailed;
    } else if (!platform::ReplaceFile(temp, target)) {
      Tell(owner, "The file \"" + target + "\" could not be put in place.");
      result = kRptJobOutputFailed;
    }
  } else if (result == kRptJobNoPrinter) {
    Tell(owner, "No printer is available.");
  } else if (result == kRptJobFailed) {
    Tell(owner, "The file \"" + target + "\" cannot be written.");
  }
  // On Done the temporary file has been moved to the target; on every other result, output
  // failures included, it is deleted.
  if (result != kRptJobDone) platform::RemoveFile(temp);
  return result;
}

// Returns 0 to stop the job and 1 to continue; messages are pumped only while not cancelled, which
// is how clicks on the abort box are handled during printing.
int PRINTABORTPROC(DeviceContext*, int) {
  if (!Job().abort) platform::PumpWaitingMessages();
  return Job().abort ? 0 : 1;
}

platform::LResult PRINTDLGABORT(WindowHandle dialog, unsigned message, platform::WParam wparam,
                                platform::LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}

void RptSetStandardFont(std::string_view face, int points) {
  // Calling FontSettings first makes the lazy profile read happen now, so it cannot later
  // overwrite the values set here.
  FontSetting& f = FontSettings();
  f.face = std::string(face);
  f.points = std::clamp(points, 6, 18);
}

// If the set font cannot be made, the failure is logged and the setting is reset to Courier New 12
// for later calls too; the result of that second attempt is returned as it is.
platform::Font* RptStandardFont(DeviceContext* dc) {
  FontSetting& f = FontSettings();
  if (platform::Font* font = MakeReportFont(dc, f.face, f.points)) return font;
  LogMessage(0, "*ERROR* RptStandardFont{%s} size = %d", f.face, f.points);
  f.face = "Courier New";
  f.points = 12;
  return MakeReportFont(dc, f.face, f.points);
}

// Margins are in hundredths of an inch and device coordinates start at the printable area: at 600
// dpi with a 100 left margin and an offset of 25, left = 600 - 25 = 575. The 64-bit products keep
// large page sizes from overflowing.
Rect RptFrame(DeviceContext* dc) {
  const platform::Size page = dc->GetPhysPageSize();
  const platform::Point offset = dc->GetPrintingOffset();
  const std::int64_t x = dc->GetDeviceCaps(platform::kLogPixelsX);
  const std::int64_t y = dc->GetDeviceCaps(platform::kLogPixelsY);
  const RptPrintSettings& s = RptSettings();
  Rect frame;
  frame.left = static_cast<int>(x * s.leftMargin / 100 - offset.x);
  frame.right = static_cast<int>(page.width - x * s.rightMargin / 100 - offset.x);
  frame.top = static_cast<int>(y * s.topMargin / 100 - offset.y);
  frame.bottom = static_cast<int>(page.height - y * s.bottomMargin / 100 - offset.y);
  return frame;
}

int RptPageSetup(DeviceContext* dc, RptPageState* state, const platform::TextMetrics& tm,
                 bool rowBuffer) {
  state->frame = RptFrame(dc);
  // At least 1, so the division below cannot be by zero.
  state->lineHeight = std::max(1, tm.height + tm.external_leading);
  // Six line heights are held back from the frame: a 6000-pixel frame with 100-pixel lines gives
  // (6000 - 600) / 100 = 54 lines, never fewer than 1.
  state->linesPerPage = std::max(
      1, (state->frame.bottom - state->frame.top - 6 * state->lineHeight) / state->lineHeight);
  state->hasRowBuffer = rowBuffer;
  state->rows.clear();
  if (rowBuffer) state->rows.reserve(static_cast<std::size_t>(state->linesPerPage));
  return 1;
}

int RptTextCut(DeviceContext* dc, int x, int y, std::string_view text, int right) {
  // Returns the number of bytes drawn; text that fits is drawn whole, and empty text or no room
  // draws nothing.
  if (text.empty() || x >= right) return 0;
  std::size_t n = text.size();
  if (dc->GetTextExtent(text).width > right - x) {
    // Start from the width of an average character, then step to the exact cut.
    platform::TextMetrics tm;
    dc->GetTextMetrics(&tm);
    // With 100 pixels of room and an average width of 8 the estimate is 12 characters; the two
    // loops then grow it while the next byte still fits and shrink it while the cut is too wide.
    n = std::min(n, static_cast<std::size_t>((right - x) / std::max(1, tm.ave_char_width)));
    while (n < text.size() && dc->GetTextExtent(text.substr(0, n + 1)).width <= right - x) ++n;
    while (n > 0 && dc->GetTextExtent(text.substr(0, n)).width > right - x) --n;
    // Never cut inside a UTF-8 sequence.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  if (n > 0) dc->TextOut(x, y, text.substr(0, n));
  return static_cast<int>(n);
}

// Page number and date go right-aligned on the first two lines, title and subtitle left-aligned
// beside them, and the body starts one blank line below; the date format is m/d/y.
int RptPageHeader(DeviceContext* dc, const RptPageState& state, int* x, int* y) {
  const Rect& f = state.frame;
  char page[32];
  std::snprintf(page, sizeof page, "Page %d", state.pageNumber);
  char date[32] = {};
  TimeFormatDate(TimeToParts(state.reportTime), "m/d/y", date, sizeof date);
  const int pageWidth = dc->GetTextExtent(page).width;
  const int dateWidth = dc->GetTextExtent(date).width;
  const int gap = std::max(1, dc->GetTextExtent(" ").width);
  dc->SetTextAlign(platform::kTaRight | platform::kTaTop);
  dc->TextOut(f.right, f.top, page);
  dc->TextOut(f.right, f.top + state.lineHeight, date);
  // Callers get left/top alignment back after the right-aligned text.
  dc->SetTextAlign(platform::kTaLeft | platform::kTaTop);
  // The title and subtitle stop short of the page number and date.
  RptTextCut(dc, f.left, f.top, state.title, f.right - pageWidth - gap);
  RptTextCut(dc, f.left, f.top + state.lineHeight, state.subtitle, f.right - dateWidth - gap);
  *x = f.left;
  *y = f.top + 3 * state.lineHeight;
  return 1;
}

// Returns 0 once every copy is printed and 1 while pages remain. A copy ends at lastPage or at end
// of data: with 2 copies the first end raises copyNumber to 1, less than 2, so the page number and
// the data position are reset; the second end raises it to 2 and the job stops.
int RptPageEnd(RptPageState* state) {
  const RptPrintSettings& s = RptSettings();
  if (state->pageNumber >= s.lastPage || state->endOfData) {
    ++state->copyNumber;
    if (state->copyNumber >= s.copies) {
      state->rows.clear();
      state->hasRowBuffer = false;
      return 0;
    }
    state->pageNumber = 0;
    state->endOfData = false;
    std::memset(state->resumeKey, 0, sizeof state->resumeKey);
  }
  // Reset at the end of every page, whether or not a new copy starts.
  state->bandsDrawn = 0;
  return 1;
}

// --- The Print dialog ------------------------------------------------------

namespace {

void ShowMargin(WindowHandle dialog, int id, int value) {
  char text[32];
  // Hundredths are shown as inches with two decimals: 125 shows "1.25", 5 shows "0.05".
  std::snprintf(text, sizeof text, "%d.%.2d", value / 100, value % 100);
  platform::SetDlgItemText(dialog, id, text);
}

constexpr int kMarginChars = 40;  // what the margin edits of 9028 take

// A margin typed in inches, in hundredths (truncated); false for text that
// is not one number.
bool ReadMargin(WindowHandle dialog, int id, int* out) {
  const std::string text = platform::GetDlgItemText(dialog, id, kMarginChars);
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
  // Trailing blanks are allowed but any other text after the number is refused; value == value is
  // false only for NaN.
  if (end == text.c_str() || end == nullptr || *end != '\0' || !(value == value)) return false;
  const double hundredths = static_cast<double>(value) * 100.0;
  // Keeps the cast to int in range: "1e30" and "inf" are refused here, and "1.259" becomes 125.
  if (hundredths < -1e6 || hundredths > 1e6) return false;
  *out = static_cast<int>(hundredths);
  return true;
}

void RangeEnabled(WindowHandle dialog, bool enabled) {
  platform::EnableDlgItem(dialog, kIdRangeFirst, enabled);
  platform::EnableDlgItem(dialog, kIdRangeLast, enabled);
}

// The dialog works on the print settings: OK stores them whole, once every
// field has been read.
bool PrintCommand(WindowHandle dialog, RptPrintSettings&, int id, unsigned notification) {
  // Only button clicks are handled; any other notification returns false.
  if (notification != platform::kBnClicked) return false;
  switch (id) {
    // Choosing All empties and disables the page-range fields.
    case kIdRangeAll:
      platform::CheckRadioButton(dialog, kIdRangeAll, kIdRangeFrom, kIdRangeAll);
      platform::SetDlgItemText(dialog, kIdRangeFirst, "");
      platform::SetDlgItemText(dialog, kIdRangeLast, "");
      RangeEnabled(dialog, false);
      return true;
    case kIdRangeFrom:
      platform::CheckRadioButton(dialog, kIdRangeAll, kIdRangeFrom, kIdRangeFrom);
      RangeEnabled(dialog, true);
      return true;
    case kIdPrintSetup:
      platform::PrinterSetupDialog(dialog);
      return true;
    default:
      return false;
  }
}

bool PrintOk(WindowHandle dialog, RptPrintSettings& settings) {
  // Fields are read into a copy, so an OK refused at the first bad field leaves the stored
  // settings unchanged.
  RptPrintSettings next = settings;
  struct Margin {
    int id;
    const char* name;
    int* value;
  } margins[] = {{kIdLeftMargin, "left", &next.leftMargin},
                 {kIdRightMargin, "right", &next.rightMargin},
                 {kIdTopMargin, "top", &next.topMargin},
                 {kIdBottomMargin, "bottom", &next.bottomMargin}};
  for (Margin& m : margins) {
    // Each margin must parse and lie from 0 to kRptMarginMax hundredths of an inch.
    if (!ReadMargin(dialog, m.id, m.value) || *m.value < 0 || *m.value > kRptMarginMax) {
      // The program's words, then what the field takes.
      char allowed[96];
      std::snprintf(allowed, sizeof allowed, "  It must be a number of inches from 0 to %d.%.2d.", kRptMarginMax / 100,
                    kRptMarginMax % 100);
      const FormatArg name(m.name);
      const std::string invalid =
          FormatText(StringText(kStrMarginInvalid).value_or(""), std::span<const FormatArg>(&name, 1));
      childwin::RefuseFieldText(dialog, m.id, childwin::kRefuseError, invalid + allowed);
      return false;
    }
  }
  bool ok = false;
  const long copies = platform::GetDlgItemInt(dialog, kIdCopies, &ok, false);
  if (!ok || copies < 1 || copies > kRptCopiesMax) {
    childwin::RefuseField(dialog, kIdCopies, childwin::kRefuseError, kStrValueBetween, "Copies", 1,
                          kRptCopiesMax);
    return false;
  }
  next.copies = static_cast<int>(copies);
  // A range needs 1 <= first <= last <= kRptAllPages; All is stored as 1..kRptAllPages, which
  // PrintInit recognizes when the dialog is shown again.
  if (platform::IsDlgButtonChecked(dialog, kIdRangeFrom) != 0) {
    bool ok1 = false, ok2 = false;
    const long first = platform::GetDlgItemInt(dialog, kIdRangeFirst, &ok1, false);
    if (!ok1 || first <= 0 || first > kRptAllPages) {
      childwin::RefuseFieldText(dialog, kIdRangeFirst, childwin::kRefuseError,
                                "The From page must be a whole number from 1 to " + std::to_string(kRptAllPages) + ".");
      return false;
    }
    const long last = platform::GetDlgItemInt(dialog, kIdRangeLast, &ok2, false);
    if (!ok2 || last < first || last > kRptAllPages) {
      childwin::RefuseFieldText(dialog, kIdRangeLast, childwin::kRefuseError,
                                "The To page must be a whole number from " + std::to_string(first) +
                                    " (the From page) to " + std::to_string(kRptAllPages) + ".");
      return false;
    }
    next.firstPage = static_cast<int>(first);
    next.lastPage = static_cast<int>(last);
  } else {
    next.firstPage = 1;
    next.lastPage = kRptAllPages;
  }
  settings = next;
  return true;
}

void PrintInit(WindowHandle dialog, RptPrintSettings& s) {
  ShowMargin(dialog, kIdLeftMargin, s.leftMargin);
  ShowMargin(dialog, kIdTopMargin, s.topMargin);
  ShowMargin(dialog, kIdRightMargin, s.rightMargin);
  ShowMargin(dialog, kIdBottomMargin, s.bottomMargin);
  platform::SetDlgItemInt(dialog, kIdCopies, s.copies, false);
  // The From button is selected only when the stored range differs from 1..kRptAllPages.
  if (s.firstPage != 1 || s.lastPage != kRptAllPages) {
    platform::CheckRadioButton(dialog, kIdRangeAll, kIdRangeFrom, kIdRangeFrom);
    platform::SetDlgItemInt(dialog, kIdRangeFirst, s.firstPage, false);
    platform::SetDlgItemInt(dialog, kIdRangeLast, s.lastPage, false);
  } else {
    platform::CheckRadioButton(dialog, kIdRangeAll, kIdRangeFrom, kIdRangeAll);
    RangeEnabled(dialog, false);
  }
}

constexpr platform::DialogHandlers<RptPrintSettings> kPrintDialog{
    .init = PrintInit, .ok = PrintOk, .command = PrintCommand, .procedure = DLGPRINT};

}  // namespace

platform::LResult DLGPRINT(WindowHandle dialog, unsigned message, platform::WParam wparam,
                           platform::LParam lparam) {
  return platform::DialogSessionProc(dialog, message, wparam, lparam);
}

int RptPrintDialog(WindowHandle owner) {
  // Runs the dialog modally on the shared settings, which PrintOk overwrites only when every field
  // is valid.
  return platform::RunDialog(ReportDialogTemplate(kDlgPrint), owner, kPrintDialog, RptSettings());
}

}  // namespace tavlin
