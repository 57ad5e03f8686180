// Starting the toolkit, the application-wide input filter, the real
// message boxes, system metrics and colours, icons, and the window picture.
#include "platform/window_system.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QStyle>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <map>

#include <sys/socket.h>
#include <unistd.h>

#include "os/message_box.h"
#include "platform/qt_window.h"
#include "platform/test_hooks.h"

namespace tavlin::platform {
namespace {

// A fixed one-element argument list for an application made without main's arguments. QApplication
// keeps referring to argc and argv, so they live for the whole program.
int g_argc = 1;
char g_arg0[] = "tavlin";
char* g_argv[] = {g_arg0, nullptr};
QApplication* g_app = nullptr;
// Set only when this layer created the application, so ShutdownWindowSystem deletes it. An adopted
// application is left alone.
bool g_owns_app = false;
bool g_set_up = false;

// The Shift and Control state is noted for every key, including keys for the toolkit's own
// widgets. For a layer window an accelerator is tried first. Then a kCustom window gets kWmKeyDown
// and one kWmChar per Latin-1 character, and a control gets the same through its procedure.
// Returning true keeps the key from the widget.
bool HandleKeyPress(QObject* obj, QKeyEvent* ke) {
  unsigned mods = 0;
  if (ke->modifiers() & Qt::ShiftModifier) mods |= kMkShift;
  if (ke->modifiers() & Qt::ControlModifier) mods |= kMkControl;
  NoteInputModifiers(mods);
  // Only a widget the layer made gets its keys translated. Popup menus,
  // drop-down lists, message boxes and the toolkit's own dialogs sit under
  // the layer's widgets but keep their keys, as on every desktop program.
  Window* w = WindowOfWidget(obj, false);
  if (!w) return false;
  const unsigned vk = VirtualKeyOf(ke->key());
  // A key with neither a virtual-key code nor text is left to the widget.
  if (vk == 0 && ke->text().isEmpty()) return false;

  if (vk != 0) {
    unsigned accel_mods = 0;
    if (ke->modifiers() & Qt::ShiftModifier) accel_mods |= kAccelShift;
    if (ke->modifiers() & Qt::ControlModifier) accel_mods |= kAccelControl;
    if (ke->modifiers() & Qt::AltModifier) accel_mods |= kAccelAlt;
    if (TranslateAcceleratorKey(w, vk, accel_mods)) return true;
  }

  if (w->kind == WindowKind::kCustom) {
    if (vk != 0) SendMessage(w, kWmKeyDown, vk, 1);
    const QByteArray chars = ke->text().toLatin1();
    for (char c : chars) {
      // A handler may destroy the window while a character is sent, so the loop stops once the
      // handle is dead.
      if (!IsLive(w)) break;
      SendMessage(w, kWmChar, static_cast<unsigned char>(c), 0);
    }
    return true;
  }
  if (w->control) {
    // Through the control's procedure, so that a procedure installed in its
    // place sees the key; the control handles it only when the key reaches
    // the control's own procedure.
    bool pass = true;
    if (vk != 0) {
      // reached_builtin is cleared before each message and read after it, so it tells about that
      // one message only.
      w->control->reached_builtin = false;
      SendMessage(w, kWmKeyDown, vk, 1);
      // If the procedure destroyed the window, the key is consumed and nothing more of it is read.
      if (!IsLive(w)) return true;
      pass = w->control->reached_builtin;
    }
    QByteArray chars = ke->text().toLatin1();
    if (vk == kVkTab && chars.isEmpty()) chars = "\t";
    for (char c : chars) {
      w->control->reached_builtin = false;
      SendMessage(w, kWmChar, static_cast<unsigned char>(c), 0);
      if (!IsLive(w)) return true;
      pass = pass && w->control->reached_builtin;
    }
    // pass stays true only when every message reached the built-in procedure. If an installed
    // procedure held back any of them, returning true keeps the key from the control's widget.
    return !pass;
  }
  return false;
}

// Installed on the whole application. Key presses go to HandleKeyPress, key releases only update
// the noted modifiers, and no other event is filtered.
class LayerFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* obj, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
        return HandleKeyPress(obj, static_cast<QKeyEvent*>(e));
      case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(e);
        unsigned mods = 0;
        if (ke->modifiers() & Qt::ShiftModifier) mods |= kMkShift;
        if (ke->modifiers() & Qt::ControlModifier) mods |= kMkControl;
        NoteInputModifiers(mods);
        return false;
      }
      default:
        return false;
    }
  }
};

// Asks each live top-level kCustom window in turn. The first that answers zero cancels the end of
// the session, and the rest are not asked.
void AskEndSession(QSessionManager& manager) {
  for (Window* w : LiveTopLevelWindows()) {
    if (w->kind != WindowKind::kCustom) continue;
    if (SendMessage(w, kWmQueryEndSession, 0, 0) == 0) {
      manager.cancel();
      return;
    }
  }
}

void SetUp() {
  if (g_set_up) return;
  g_set_up = true;
  // With this off, closing the last window does not end the toolkit's event loop.
  QApplication::setQuitOnLastWindowClosed(false);
  qApp->installEventFilter(new LayerFilter(qApp));
  StartInputTrace();
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, AskEndSession);
}

// TERM and HUP: the signal handler only writes the signal's number to a
// socket pair; the event loop reads it and calls the program's handler.
int g_signal_fds[2] = {-1, -1};
void (*g_termination_handler)(bool modal) = nullptr;

// Runs inside the signal handler, so it only writes to one end of the socket pair and restores
// errno for the interrupted code. The byte is the signal number, which the event loop reads back
// from the other end.
extern "C" void OnTerminationSignal(int number) {
  const char byte = static_cast<char>(number);
  const int saved = errno;
  if (g_signal_fds[0] >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(g_signal_fds[0], &byte, 1);
  }
  errno = saved;
}

QPointer<QSocketNotifier> g_signal_notifier;

// Returns at once while a notifier exists. Once the application is deleted the QPointer turns
// null, so a later call makes a new notifier on the socket pair kept from before. If socketpair
// fails, the signals are not caught at all.
void CatchTerminationSignals() {
  if (g_signal_notifier) return;
  if (g_signal_fds[0] < 0 &&
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signal_fds) != 0) {
    g_signal_fds[0] = g_signal_fds[1] = -1;
    return;
  }
  auto* notifier = new QSocketNotifier(g_signal_fds[1], QSocketNotifier::Read, qApp);
  g_signal_notifier = notifier;
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
    char byte = 0;
    if (::read(g_signal_fds[1], &byte, 1) != 1) return;
    // With no handler the program ends with 128 plus the signal number, so TERM (15) gives 143.
    if (g_termination_handler == nullptr) std::_Exit(128 + byte);
    g_termination_handler(QApplication::activeModalWidget() != nullptr);
  });
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

// Maps the style's icon and button bits onto a QMessageBox, runs it application-modal and answers
// with the id of the button clicked.
class QtMessageBoxes : public MessageBoxPresenter {
 public:
  int Show(WindowHandle owner, std::string_view text, std::string_view caption,
           unsigned style) override {
    EnsureWindowSystem();
    // A disabled owner (during printing) would disable its box with it.
    QWidget* parent = IsLive(owner) ? TopWidgetOf(owner) : nullptr;
    if (parent && !parent->isEnabled()) parent = nullptr;
    QMessageBox box(parent);
    box.setWindowFlags(kDialogWindowFlags);
    box.setWindowTitle(ToQt(caption));
    box.setText(ToQt(text));
    box.setTextFormat(Qt::PlainText);
    switch (style & kMbIconMask) {
      case kMbIconHand:
        box.setIcon(QMessageBox::Critical);
        break;
      case kMbIconQuestion:
        box.setIcon(QMessageBox::Question);
        break;
      case kMbIconExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
      case kMbIconAsterisk:
        box.setIcon(QMessageBox::Information);
        break;
      default:
        break;
    }
    struct Choice {
      const char* label;
      int answer;
      QMessageBox::ButtonRole role;
    };
    std::vector<Choice> choices;
    switch (style & kMbButtonMask) {
      case kMbOkCancel:
        choices = {{"OK", kIdOk, QMessageBox::AcceptRole},
                   {"Cancel", kIdCancel, QMessageBox::RejectRole}};
        break;
      case kMbAbortRetryIgnore:
        choices = {{"&Abort", kIdAbort, QMessageBox::RejectRole},
                   {"&Retry", kIdRetry, QMessageBox::AcceptRole},
                   {"&Ignore", kIdIgnore, QMessageBox::AcceptRole}};
        break;
      case kMbYesNoCancel:
        choices = {{"&Yes", kIdYes, QMessageBox::YesRole},
                   {"&No", kIdNo, QMessageBox::NoRole},
                   {"Cancel", kIdCancel, QMessageBox::RejectRole}};
        break;
      case kMbYesNo:
        choices = {{"&Yes", kIdYes, QMessageBox::YesRole}, {"&No", kIdNo, QMessageBox::NoRole}};
        break;
      case kMbRetryCancel:
        choices = {{"&Retry", kIdRetry, QMessageBox::AcceptRole},
                   {"Cancel", kIdCancel, QMessageBox::RejectRole}};
        break;
      default:
        choices = {{"OK", kIdOk, QMessageBox::AcceptRole}};
        break;
    }
    std::vector<QPushButton*> buttons;
    for (const Choice& c : choices) buttons.push_back(box.addButton(c.label, c.role));
    // kMbDefButton3 is checked last and wins when both bits are set. An index past the buttons,
    // such as the third with kMbYesNo, sets no default.
    std::size_t def = 0;
    if (style & kMbDefButton2) def = 1;
    if (style & kMbDefButton3) def = 2;
    if (def < buttons.size()) box.setDefaultButton(buttons[def]);
    // Escape answers Cancel where there is one, OK for a lone OK button.
    for (std::size_t i = 0; i < choices.size(); ++i) {
      if (choices[i].answer == kIdCancel || choices.size() == 1) box.setEscapeButton(buttons[i]);
    }
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (box.clickedButton() == buttons[i]) return choices[i].answer;
    }
    // Reached when the box ended without a clicked button; the answer then comes from
    // CautiousAnswer(style).
    return CautiousAnswer(style);
  }
};

QtMessageBoxes g_qt_boxes;
// The presenter in place before the real boxes were installed, put back when they are removed.
MessageBoxPresenter* g_before_qt_boxes = nullptr;
bool g_using_qt_boxes = false;

// Made on first use. std::less<> lets find take a string_view without building a std::string.
std::map<std::string, QImage, std::less<>>& Icons() {
  static std::map<std::string, QImage, std::less<>> icons;
  return icons;
}

// Maps a system colour index to a palette role. Several indices share a role, and any unlisted
// index falls back to Window.
QPalette::ColorRole RoleOf(int index) {
  switch (index) {
    case kColorScrollBar:
      return QPalette::Button;
    case kColorBackground:
      return QPalette::Window;
    case kColorActiveCaption:
      return QPalette::Highlight;
    case kColorInactiveCaption:
      return QPalette::Mid;
    case kColorMenu:
      return QPalette::Window;
    case kColorWindow:
      return QPalette::Base;
    case kColorWindowFrame:
      return QPalette::WindowText;
    case kColorMenuText:
      return QPalette::WindowText;
    case kColorWindowText:
      return QPalette::Text;
    case kColorCaptionText:
      return QPalette::HighlightedText;
    case kColorAppWorkspace:
      return QPalette::Base;
    case kColorHighlight:
      return QPalette::Highlight;
    case kColorHighlightText:
      return QPalette::HighlightedText;
    case kColorButtonFace:
      return QPalette::Button;
    case kColorButtonShadow:
      return QPalette::Dark;
    case kColorButtonText:
      return QPalette::ButtonText;
    default:
      return QPalette::Window;
  }
}

}  // namespace

// Adopts an existing QApplication, or else makes one with the fixed arguments. When none of
// QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY is set, the offscreen platform is chosen so it
// starts without a display.
void EnsureWindowSystem() {
  if (g_app) return;
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    g_app = existing;
    SetUp();
    return;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  g_app = new QApplication(g_argc, g_argv);
  g_owns_app = true;
  SetUp();
}

// Makes the application from main's own arguments when none exists yet, so EnsureWindowSystem
// adopts it instead of using the fixed ones. Returns false only if no application is held
// afterwards.
bool InitWindowSystem(int& argc, char** argv) {
  if (!QCoreApplication::instance()) {
    g_app = new QApplication(argc, argv);
    g_owns_app = true;
  }
  EnsureWindowSystem();
  // The application object may have been made just above: the layer's own
  // set-up (accelerators, quit policy, end of session) runs for it too.
  SetUp();
  CatchTerminationSignals();
  UseWindowMessageBoxes(true);
  return g_app != nullptr;
}

void SetTerminationHandler(void (*handler)(bool modal)) { g_termination_handler = handler; }

// Order matters here. The previous presenter comes back first. Then the live top-level windows are
// destroyed and deferred deletions are flushed while the application still exists. Last, the
// application is deleted only if this layer made it. Clearing g_set_up lets a later start run
// SetUp again.
void ShutdownWindowSystem() {
  if (!g_app) return;
  if (g_using_qt_boxes) UseWindowMessageBoxes(false);
  for (Window* w : LiveTopLevelWindows()) DestroyWindow(w);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ForgetQueueWaker();
  if (g_owns_app) {
    delete g_app;
    g_owns_app = false;
  }
  g_app = nullptr;
  g_set_up = false;
}

void UseWindowMessageBoxes(bool use) {
  // Asking twice for the same state does nothing, so the saved presenter is never overwritten by
  // the real-box presenter itself.
  if (use == g_using_qt_boxes) return;
  if (use) {
    g_before_qt_boxes = SetMessageBoxPresenter(&g_qt_boxes);
  } else {
    SetMessageBoxPresenter(g_before_qt_boxes);
  }
  g_using_qt_boxes = use;
}

// --- text and colour --------------------------------------------------------

QString ToQt(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQt(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }
// Right and bottom become left and top plus the size: QRect(10, 10, 10, 10) gives {10, 10, 20,
// 20}.
Rect FromQRect(const QRect& r) {
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
ColorRef FromQColor(const QColor& c) { return Rgb(c.red(), c.green(), c.blue()); }

// --- metrics, colours, icons ------------------------------------------------

int GetSystemMetrics(int index) {
  // Screen sizes fall back to 1024 x 768 without a primary screen. Every scroll-bar metric is the
  // style's scroll-bar extent, frames are at least one pixel, and an unknown index gives 0.
  EnsureWindowSystem();
  QStyle* style = QApplication::style();
  const int extent = style->pixelMetric(QStyle::PM_ScrollBarExtent);
  switch (index) {
    case kSmCxScreen:
      return QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().width()
                                              : 1024;
    case kSmCyScreen:
      return QGuiApplication::primaryScreen()
                 ? QGuiApplication::primaryScreen()->geometry().height()
                 : 768;
    case kSmCxVScroll:
    case kSmCyHScroll:
    case kSmCyVScroll:
    case kSmCxHScroll:
    case kSmCyVThumb:
    case kSmCxHThumb:
      return extent;
    case kSmCyCaption:
      return style->pixelMetric(QStyle::PM_TitleBarHeight);
    case kSmCxBorder:
    case kSmCyBorder:
      return 1;
    case kSmCxDlgFrame:
    case kSmCyDlgFrame:
    case kSmCxFrame:
    case kSmCyFrame:
      return std::max(1, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
    case kSmCxIcon:
    case kSmCyIcon:
      return 32;
    case kSmCyMenu:
      return QFontMetrics(QApplication::font()).height() + 8;
    default:
      return 0;
  }
}

ColorRef GetSysColor(int index) {
  EnsureWindowSystem();
  return FromQColor(QApplication::palette().color(QPalette::Active, RoleOf(index)));
}

// Each row is a string of palette characters, and the first row sets the width. A row of another
// length makes the call fail with nothing registered. A character with no palette entry stays
// transparent, and a character listed twice takes the later colour. Rows {"ab", "ba"} with only
// 'a' mapped give a 2 x 2 image coloured on the diagonal. A name registered again is replaced.
bool RegisterIcon(std::string_view name, const std::vector<std::string>& rows,
                  const std::vector<std::pair<char, ColorRef>>& palette) {
  if (name.empty() || rows.empty() || rows.front().empty()) return false;
  const int width = static_cast<int>(rows.front().size());
  QImage image(width, static_cast<int>(rows.size()), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < image.height(); ++y) {
    const std::string& row = rows[static_cast<std::size_t>(y)];
    if (static_cast<int>(row.size()) != width) return false;
    for (int x = 0; x < width; ++x) {
      for (const auto& [ch, color] : palette) {
        if (ch == row[static_cast<std::size_t>(x)]) image.setPixelColor(x, y, ToQColor(color));
      }
    }
  }
  Icons()[std::string(name)] = image;
  return true;
}

bool SetProgramIcon(std::string_view name) {
  EnsureWindowSystem();
  auto it = Icons().find(name);
  if (it == Icons().end()) return false;
  // The icon is drawn on a 32 x 32 grid; title bars show it smaller.
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(it->second)));
  return true;
}

QImage IconImage(std::string_view name) {
  auto it = Icons().find(name);
  // A registered name returns its image. Any other name gets a fresh 32 x 32 placeholder drawing,
  // which is not stored.
  if (it != Icons().end()) return it->second;
  // A plain stand-in for an icon nobody registered.
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setPen(Qt::black);
  p.setBrush(QColor(255, 255, 192));
  p.drawRect(2, 2, 27, 27);
  p.drawLine(6, 10, 25, 10);
  p.drawLine(6, 16, 25, 16);
  p.drawLine(6, 22, 18, 22);
  return image;
}

// --- the window's picture -----------------------------------------------------

Image RenderWindow(WindowHandle window) {
  // A dialog is grabbed through its outer widget and any other kind through its client widget; a
  // kCustom window first paints what is pending. Pixels are packed row by row into ColorRefs: in a
  // 200-wide picture, pixel (10, 3) lands at 3 x 200 + 10 = 610. A dead handle gives an empty
  // Image.
  Image out;
  if (!IsLive(window) || !window->widget) return out;
  QWidget* target =
      window->kind == WindowKind::kDialog ? window->outer.data() : window->widget.data();
  if (!target) return out;
  if (window->kind == WindowKind::kCustom) PaintPending(window);
  const QImage image = target->grab().toImage().convertToFormat(QImage::Format_RGB32);
  out.width = image.width();
  out.height = image.height();
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < out.width; ++x) {
      out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                 static_cast<std::size_t>(x)] = Rgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
    }
  }
  return out;
}

}  // namespace tavlin::platform
