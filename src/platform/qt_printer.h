// Internal to the window layer: what a printer device context prints on.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <memory>

class QPaintDevice;
class QPainter;

namespace tavlin::platform {

class DeviceContext;

class PrinterTarget {
 public:
  virtual ~PrinterTarget() = default;
  // The device the metrics are taken from (also before the document starts).
  virtual QPaintDevice* Device() = 0;
  // Starts the document with `painter` on the device.
  virtual bool Begin(QPainter* painter, const QString& document) = 0;
  virtual bool NewPage() = 0;
  virtual void End() = 0;
  virtual void Abort() = 0;
  virtual int Dpi() const = 0;
  virtual QSize PrintableSize() const = 0;  // device pixels
  virtual QSize PaperSize() const = 0;
  virtual QPoint PrintableOffset() const = 0;
};

// The printer the next printer device context prints on, or nullptr when
// there is none (printer.cpp).
std::unique_ptr<PrinterTarget> MakePrinterTarget();
std::unique_ptr<DeviceContext> MakePrinterDC(std::unique_ptr<PrinterTarget> target);

}  // namespace tavlin::platform

class QPrinter;

namespace tavlin::platform {

// The program's printer (printer.cpp); nullptr before InitPrinter.
QPrinter* ProgramPrinter();
// After the set-up dialog changed the printer.
void PrinterChanged();
// Where PDF output goes unless a file was chosen (the data directory).
std::string PrintOutputDirectory();

}  // namespace tavlin::platform
