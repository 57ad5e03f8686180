// The printer: one for the whole program. It is the system's default
// printer when there is one, else a PDF printer that always exists, so the
// program never lacks a printer. A PDF printer writes the file chosen in the
// printer set-up, or else the document name with ".pdf" in the output
// directory.
//
// A printer device context prints with the banding escapes: StartDoc, then
// NextBand until the report is done (each page is one band, the whole
// printable page, followed by an empty band that ends the page), then
// EndDoc, or AbortDoc when the user cancelled.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/geometry.h"
#include "os/types.h"
#include "platform/device_context.h"

namespace tavlin::platform {

// Chooses the printer (start-up); true once there is one, which is always.
bool InitPrinter();
// Makes the PDF printer the program's printer, whatever the system has
// (headless report runs). True once it is.
bool UsePdfPrinter();
// Sets the paper of the program's printer: "Letter" or "A4" (the default
// follows the locale). False for another name.
bool SetPrinterPaper(std::string_view name);
std::string PrinterName();
bool PrinterIsPdf();
// Whether the next printer device context writes a file (the PDF printer,
// and no test printer in its place).
bool PrinterWritesFile();
// Where the PDF printer writes when no file was chosen.
void SetPrintOutputDirectory(std::string_view directory);
// The PDF file chosen in the set-up, empty for none; setting it is what a
// user does in the set-up dialog.
std::string PrintOutputFile();
void SetPrintOutputFile(std::string_view path);
// A device context for the printer, or nullptr when there is none.
std::unique_ptr<DeviceContext> CreatePrinterDC();
// The printer set-up dialog (common_dialogs.h); true when confirmed.
bool PrinterSetupDialog(WindowHandle owner);

// Test hook: while alive, printer device contexts print into pictures of
// pages kept here, instead of on the printer.
class ImagePrinter {
 public:
  // A paper of `width` x `height` pixels at `dpi`; the printable area lies
  // `margin` pixels inside each edge.
  explicit ImagePrinter(int width = 850, int height = 1100, int dpi = 100, int margin = 25);
  ~ImagePrinter();
  ImagePrinter(const ImagePrinter&) = delete;
  ImagePrinter& operator=(const ImagePrinter&) = delete;

  // Pages of the documents printed and finished (an aborted document
  // leaves none); each page is the printable area.
  std::vector<Image> pages() const;
  int documents_started() const;
  int documents_ended() const;
  int documents_aborted() const;
  std::string last_document() const;
  // Makes StartDoc fail, as a printer that refuses the job.
  void FailStartDoc(bool fail);

  struct State;

 private:
  std::shared_ptr<State> state_;
  ImagePrinter* previous_;
};

}  // namespace tavlin::platform
