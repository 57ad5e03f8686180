// The toolkit's colour, font and print dialogs behind the common dialogs.
#include "platform/common_dialogs.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <cmath>

#include "platform/printer.h"
#include "platform/qt_printer.h"
#include "platform/qt_window.h"

namespace tavlin::platform {
namespace {

// A window that is gone, or whose top widget is disabled, gives nullptr, so the dialog then opens
// without a parent.
QWidget* OwnerWidget(WindowHandle owner) {
  QWidget* widget = IsLive(owner) ? TopWidgetOf(owner) : nullptr;
  return widget && widget->isEnabled() ? widget : nullptr;
}

// The dialogs installed by default; each method opens the matching modal toolkit dialog and copies
// the answer back into the caller's structures.
class QtCommonDialogs : public CommonDialogs {
 public:
  bool ChooseColor(WindowHandle owner, ColorRef* color, CustomColors* custom) override {
    EnsureWindowSystem();
    // The toolkit keeps custom colours in 16 process-wide slots, so they are loaded before the
    // dialog and read back after it whether or not it was confirmed.
    for (int i = 0; i < 16; ++i)
      QColorDialog::setCustomColor(i, ToQColor((*custom)[static_cast<std::size_t>(i)]));
    const QColor chosen = QColorDialog::getColor(ToQColor(*color), OwnerWidget(owner));
    for (int i = 0; i < 16; ++i)
      (*custom)[static_cast<std::size_t>(i)] = FromQColor(QColorDialog::customColor(i));
    // An invalid colour means the dialog was cancelled; `*color` is then left unchanged.
    if (!chosen.isValid()) return false;
    *color = FromQColor(chosen);
    return true;
  }

  bool ChooseFont(WindowHandle owner, LogFont* font, int* point_tenths, int min_points,
                  int max_points, DeviceContext* printer) override {
    EnsureWindowSystem();
    QFont initial(ToQt(FaceName(*font)));
    // The starting size comes from tenths of a point, kept within the allowed range: 95 tenths
    // with a range of 6 to 72 opens at 9.5 points.
    initial.setPointSizeF(std::clamp(*point_tenths / 10.0, double(min_points), double(max_points)));
    // A weight of zero or below starts the dialog at 400; any other weight is held to 1 to 1000.
    initial.setWeight(static_cast<QFont::Weight>(
        font->weight <= 0 ? 400 : std::clamp<int>(font->weight, 1, 1000)));
    initial.setItalic(font->italic != 0);
    initial.setUnderline(font->underline != 0);
    initial.setStrikeOut(font->strike_out != 0);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, OwnerWidget(owner), QString(),
                                              QFontDialog::ScalableFonts);
    if (!ok) return false;
    // A font sized in pixels reports no point size, so 10 points is used, then clamped; 11.25
    // points is stored as 113 tenths after rounding.
    const double points = std::clamp(chosen.pointSizeF() > 0 ? chosen.pointSizeF() : 10.0,
                                     double(min_points), double(max_points));
    *point_tenths = static_cast<int>(std::lround(points * 10));
    SetFaceName(font, FromQt(chosen.family()));
    font->weight = static_cast<std::int16_t>(chosen.weight());
    font->italic = chosen.italic() ? 1 : 0;
    font->underline = chosen.underline() ? 1 : 0;
    font->strike_out = chosen.strikeOut() ? 1 : 0;
    const int dpi = printer ? printer->GetDeviceCaps(kLogPixelsY) : ScreenDpi();
    // The negative height is the character height in device pixels, and integer division truncates
    // it: at 96 dpi, 120 tenths gives -(96*120/720) = -16.
    font->height = static_cast<std::int16_t>(-(dpi * *point_tenths / 720));
    return true;
  }

  bool PrintSetup(WindowHandle owner) override {
    InitPrinter();
    QPrinter* printer = ProgramPrinter();
    if (!printer) return false;
    // A PDF printer shows a file in the data directory, not wherever the
    // toolkit would put it; the suggestion is not kept as a chosen file, so
    // reports still name their files by their titles.
    const bool suggest = printer->outputFormat() == QPrinter::PdfFormat &&
                         printer->outputFileName().isEmpty();
    // The suggested file sits in the print output directory and is only set when a PDF printer has
    // no output file yet.
    const QString suggested = ToQt(PrintOutputDirectory() + "/Orvanta.pdf");
    if (suggest) printer->setOutputFileName(suggested);
    QPrintDialog dialog(printer, OwnerWidget(owner));
    dialog.setWindowTitle("Print Setup");
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    // Set-up chooses the printer; it prints nothing.
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>()) {
      if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText("OK");
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The suggestion is cleared even after a cancel; a file the user typed or picked is kept.
    if (suggest && printer->outputFileName() == suggested) printer->setOutputFileName(QString());
    if (!accepted) return false;
    // Only a confirmed set-up reports the printer change.
    PrinterChanged();
    return true;
  }
};

QtCommonDialogs g_qt_dialogs;
// Every free function below calls through this pointer, so dialogs installed by SetCommonDialogs
// answer all of them.
CommonDialogs* g_dialogs = &g_qt_dialogs;

}  // namespace

CommonDialogs* CurrentCommonDialogs() { return g_dialogs; }

CommonDialogs* SetCommonDialogs(CommonDialogs* dialogs) {
  // Returns the previous dialogs, so a caller can put them back with a second call.
  return std::exchange(g_dialogs, dialogs ? dialogs : &g_qt_dialogs);
}

std::string ChooseDirectory(WindowHandle owner, std::string_view start) {
  EnsureWindowSystem();
  const QString chosen = QFileDialog::getExistingDirectory(OwnerWidget(owner), "Choose a Directory",
                                                           ToQt(start));
  return FromQt(chosen);
}

bool ChooseColor(WindowHandle owner, ColorRef* color, CustomColors* custom) {
  // A null pointer returns false without opening any dialog.
  if (!color || !custom) return false;
  return g_dialogs->ChooseColor(owner, color, custom);
}

bool ChooseFont(WindowHandle owner, LogFont* font, int* point_tenths, int min_points,
                int max_points, DeviceContext* printer) {
  if (!font || !point_tenths) return false;
  return g_dialogs->ChooseFont(owner, font, point_tenths, min_points, max_points, printer);
}

namespace {
// The test answer lives in a function-local static and is empty until set; while it is empty the
// toolkit dialog is shown.
SaveFileAnswer& SaveAnswer() {
  static SaveFileAnswer answer;
  return answer;
}
}  // namespace

void SetSaveFileAnswerForTest(SaveFileAnswer answer) { SaveAnswer() = std::move(answer); }

bool AskSaveFileName(WindowHandle owner, std::string_view caption, std::string_view filter,
                     std::string* path) {
  // A set answer replaces the dialog entirely; its result and any path it writes are returned as
  // they are.
  if (SaveAnswer()) return SaveAnswer()(owner, path);
  EnsureWindowSystem();
  // The toolkit's dialog asks before replacing an existing file.
  const QString chosen = QFileDialog::getSaveFileName(OwnerWidget(owner), ToQt(caption),
                                                      ToQt(*path), ToQt(filter));
  // An empty name means cancelled, and `*path` keeps the proposed path.
  if (chosen.isEmpty()) return false;
  *path = FromQt(chosen);
  return true;
}

namespace {
OpenFileAnswer& OpenAnswer() {
  static OpenFileAnswer answer;
  return answer;
}
}  // namespace

void SetOpenFileAnswerForTest(OpenFileAnswer answer) { OpenAnswer() = std::move(answer); }

bool AskOpenFileName(WindowHandle owner, std::string_view caption, std::string_view filter,
                     std::string* path) {
  if (OpenAnswer()) return OpenAnswer()(owner, path);
  EnsureWindowSystem();
  const QString chosen = QFileDialog::getOpenFileName(OwnerWidget(owner), ToQt(caption),
                                                      ToQt(*path), ToQt(filter));
  // As with saving, a cancel leaves `*path` as it was passed in.
  if (chosen.isEmpty()) return false;
  *path = FromQt(chosen);
  return true;
}

}  // namespace tavlin::platform
