// The program's printer, the printer device context's targets, and the
// page-keeping printer of the tests.
#include "platform/printer.h"

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/common_dialogs.h"
#include "platform/qt_printer.h"
#include "platform/qt_window.h"

namespace tavlin::platform {

// Shared through shared_ptr between an ImagePrinter and the targets made from it. width and height
// are paper pixels at dpi, and margin is taken off each side. The counters record calls to Begin,
// End and Abort, and pages holds every page of each ended document.
struct ImagePrinter::State {
  int width = 850;
  int height = 1100;
  int dpi = 100;
  int margin = 25;
  bool fail_start = false;
  int started = 0;
  int ended = 0;
  int aborted = 0;
  std::string last_document;
  std::vector<QImage> pages;
};

namespace {

// Process-wide printer settings. output_file, when set, overrides the name built from
// output_directory. test_state is set while an ImagePrinter exists, and printer targets are then
// image targets.
struct PrinterState {
  std::unique_ptr<QPrinter> printer;
  bool pdf = true;
  std::string output_directory = ".";
  std::string output_file;
  ImagePrinter* test_printer = nullptr;
  std::shared_ptr<ImagePrinter::State> test_state;
};

PrinterState& P() {
  static PrinterState state;
  return state;
}

// A document name as a file name: no directory separators.
std::string FileNameOf(std::string_view document) {
  std::string name(document);
  for (char& c : name) {
    if (c == '/' || c == '\0') c = '_';
  }
  if (name.empty() || name == "." || name == "..") name = "document";
  return name;
}

class QtPrinterTarget : public PrinterTarget {
 public:
  // Wraps the program's printer without owning it.
  explicit QtPrinterTarget(QPrinter* printer) : printer_(printer) {}
  QPaintDevice* Device() override { return printer_; }
  bool Begin(QPainter* painter, const QString& document) override {
    printer_->setDocName(document);
    if (P().pdf) {
      // With output directory "out" and document "Report/1", the file is "out/Report_1.pdf",
      // unless output_file is set.
      const std::string file = P().output_file.empty() ? P().output_directory + "/" +
                                                             FileNameOf(FromQt(document)) + ".pdf"
                                                       : P().output_file;
      printer_->setOutputFormat(QPrinter::PdfFormat);
      printer_->setOutputFileName(ToQt(file));
    }
    return painter->begin(printer_);
  }
  bool NewPage() override { return printer_->newPage(); }
  void End() override {}
  void Abort() override { printer_->abort(); }
  int Dpi() const override { return printer_->resolution(); }
  // All three sizes are in device pixels at the printer's resolution: the paint rect lies inside
  // the margins, and the full rect is the whole sheet.
  QSize PrintableSize() const override {
    return printer_->pageLayout().paintRectPixels(printer_->resolution()).size();
  }
  QSize PaperSize() const override {
    return printer_->pageLayout().fullRectPixels(printer_->resolution()).size();
  }
  QPoint PrintableOffset() const override {
    return printer_->pageLayout().paintRectPixels(printer_->resolution()).topLeft();
  }

 private:
  QPrinter* printer_;
};

// Paints each page into a white image of printable size. Finished pages are held in done_ and
// copied into the shared state only by End, so an aborted document adds no pages.
class ImagePrinterTarget : public PrinterTarget {
 public:
  explicit ImagePrinterTarget(std::shared_ptr<ImagePrinter::State> state)
      : state_(std::move(state)), probe_(1, 1, QImage::Format_RGB32) {
    // probe_ is a 1x1 image with the target's DPI that serves as the device for measuring.
    SetDpi(probe_);
  }
  QPaintDevice* Device() override { return &probe_; }
  bool Begin(QPainter* painter, const QString& document) override {
    // With fail_start set, Begin fails without counting a started document.
    if (state_->fail_start) return false;
    ++state_->started;
    state_->last_document = FromQt(document);
    painter_ = painter;
    return StartPage();
  }
  bool NewPage() override {
    // The painter must first be ended on the finished page before it can begin on the next one;
    // this needs a successful Begin.
    painter_->end();
    done_.push_back(page_);
    return StartPage();
  }
  void End() override {
    done_.push_back(page_);
    for (QImage& page : done_) state_->pages.push_back(page);
    done_.clear();
    ++state_->ended;
  }
  void Abort() override {
    done_.clear();
    // The page in progress and all finished pages are discarded.
    ++state_->aborted;
  }
  int Dpi() const override { return state_->dpi; }
  QSize PrintableSize() const override {
    // With the defaults, printable size is 850 - 50 = 800 by 1100 - 50 = 1050 pixels.
    return {state_->width - 2 * state_->margin, state_->height - 2 * state_->margin};
  }
  QSize PaperSize() const override { return {state_->width, state_->height}; }
  QPoint PrintableOffset() const override { return {state_->margin, state_->margin}; }

 private:
  void SetDpi(QImage& image) const {
    // At 100 dpi this gives 100/0.0254 = 3937.0, which rounds to 3937 dots per metre.
    const int dpm = static_cast<int>(state_->dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
  }
  bool StartPage() {
    page_ = QImage(PrintableSize(), QImage::Format_RGB32);
    page_.fill(Qt::white);
    SetDpi(page_);
    return painter_->begin(&page_);
  }

  std::shared_ptr<ImagePrinter::State> state_;
  QImage probe_;
  QImage page_;
  std::vector<QImage> done_;
  QPainter* painter_ = nullptr;
};

}  // namespace

// Null until InitPrinter has run.
QPrinter* ProgramPrinter() { return P().printer.get(); }

void PrinterChanged() {
  if (QPrinter* printer = P().printer.get()) {
    // Called after the printer's settings change: PDF output is read again, and a non-empty output
    // file name becomes output_file. An empty name leaves output_file unchanged.
    P().pdf = printer->outputFormat() == QPrinter::PdfFormat;
    if (P().pdf && !printer->outputFileName().isEmpty())
      P().output_file = FromQt(printer->outputFileName());
  }
}

bool InitPrinter() {
  EnsureWindowSystem();
  // Runs once; later calls keep the existing printer.
  if (P().printer) return true;
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  // A system default printer is used when there is one; otherwise output is PDF at 300 dpi.
  if (!info.isNull()) {
    P().printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    P().pdf = false;
  } else {
    P().printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    P().printer->setOutputFormat(QPrinter::PdfFormat);
    P().printer->setResolution(300);
    P().pdf = true;
  }
  return true;
}

std::string PrinterName() {
  if (!P().printer) return {};
  // Empty before InitPrinter, and "PDF" whenever output goes to a file.
  return P().pdf ? std::string("PDF") : FromQt(P().printer->printerName());
}

bool PrinterIsPdf() { return P().pdf; }

void SetPrintOutputDirectory(std::string_view directory) {
  // An empty directory means the current directory.
  P().output_directory = directory.empty() ? std::string(".") : std::string(directory);
}

std::string PrintOutputDirectory() { return P().output_directory; }
std::string PrintOutputFile() { return P().output_file; }
void SetPrintOutputFile(std::string_view path) { P().output_file = std::string(path); }

std::unique_ptr<PrinterTarget> MakePrinterTarget() {
  // A live ImagePrinter takes precedence over the real printer.
  if (P().test_state) return std::make_unique<ImagePrinterTarget>(P().test_state);
  if (!P().printer && !InitPrinter()) return nullptr;
  return std::make_unique<QtPrinterTarget>(P().printer.get());
}

std::unique_ptr<DeviceContext> CreatePrinterDC() { return MakePrinterDC(MakePrinterTarget()); }

bool PrinterSetupDialog(WindowHandle owner) {
  // Makes sure a printer exists before the setup dialog is shown.
  InitPrinter();
  return CurrentCommonDialogs()->PrintSetup(owner);
}

ImagePrinter::ImagePrinter(int width, int height, int dpi, int margin)
    : state_(std::make_shared<State>()), previous_(P().test_printer) {
  EnsureWindowSystem();
  state_->width = width;
  state_->height = height;
  state_->dpi = dpi;
  state_->margin = margin;
  P().test_printer = this;
  P().test_state = state_;
}

ImagePrinter::~ImagePrinter() {
  P().test_printer = previous_;
  P().test_state = previous_ ? previous_->state_ : nullptr;
}

// Copies each stored page into an Image, row-major with index y * width + x and alpha dropped; on
// an 800-pixel-wide page, pixel (3, 2) lands at index 1603.
std::vector<Image> ImagePrinter::pages() const {
  std::vector<Image> out;
  for (const QImage& page : state_->pages) {
    Image image;
    image.width = page.width();
    image.height = page.height();
    image.dpi = static_cast<std::uint32_t>(state_->dpi);
    image.pixels.resize(static_cast<std::size_t>(image.width) *
                        static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
      for (int x = 0; x < image.width; ++x) {
        image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                     static_cast<std::size_t>(x)] =
            Rgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
      }
    }
    out.push_back(std::move(image));
  }
  return out;
}

int ImagePrinter::documents_started() const { return state_->started; }
int ImagePrinter::documents_ended() const { return state_->ended; }
int ImagePrinter::documents_aborted() const { return state_->aborted; }
std::string ImagePrinter::last_document() const { return state_->last_document; }
void ImagePrinter::FailStartDoc(bool fail) { state_->fail_start = fail; }

}  // namespace tavlin::platform
