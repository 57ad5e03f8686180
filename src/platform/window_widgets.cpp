// The toolkit widgets behind the layer's windows: the client area of a
// registered class, the top-level frame, the dialog, the scroll bars, and
// the translation of toolkit input into messages.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include "platform/qt_window.h"

namespace tavlin::platform {
namespace {

// Last Shift/Control state noted from input, as kMk* bits. KeyModifiersNow and IsKeyDown read it,
// and mouse messages in ClientWidget set it through NoteInputModifiers.
unsigned g_modifiers = 0;

// Builds the key-state word of a mouse message from the buttons held now plus Shift and Control.
// Other buttons and Alt are not reported.
unsigned MouseKeyState(const QMouseEvent* e) {
  unsigned state = 0;
  if (e->buttons() & Qt::LeftButton) state |= kMkLButton;
  if (e->buttons() & Qt::RightButton) state |= kMkRButton;
  if (e->modifiers() & Qt::ShiftModifier) state |= kMkShift;
  if (e->modifiers() & Qt::ControlModifier) state |= kMkControl;
  return state;
}

// Only Shift and Control are mapped; Alt and Meta give no bit.
unsigned ModifierState(Qt::KeyboardModifiers m) {
  unsigned state = 0;
  if (m & Qt::ShiftModifier) state |= kMkShift;
  if (m & Qt::ControlModifier) state |= kMkControl;
  return state;
}

// The client area of a window of a registered class: shows the window's
// picture and turns input into messages.
class ClientWidget : public QWidget {
 public:
  // WA_OpaquePaintEvent stops the toolkit from clearing the background, which is right because
  // paintEvent covers every pixel. Mouse tracking lets moves with no button held arrive as
  // kWmMouseMove. Focus comes only from a click.
  ClientWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
  }

 protected:
  // PaintPending runs first so the program's pending drawing is in the surface before it is
  // copied. The window is then fetched again rather than reused, so the drawing below goes by
  // whatever binding holds after that paint.
  void paintEvent(QPaintEvent* e) override {
    Window* w = WindowOfWidget(this);
    if (w) PaintPending(w);
    w = WindowOfWidget(this);
    QPainter p(this);
    if (!w || w->surface.isNull()) {
      p.fillRect(e->rect(), palette().window());
    } else {
      // Copies only the exposed rectangle, using the same coordinates in widget and surface.
      p.drawImage(e->rect(), w->surface, e->rect());
      // A surface smaller than the widget leaves a margin, which is filled white. Example: surface
      // 300x200 in a 400x200 widget leaves a 100x200 strip at x=300.
      if (w->surface.width() < width() || w->surface.height() < height()) {
        QRegion rest(rect());
        rest -= QRegion(w->surface.rect());
        for (const QRect& r : rest) p.fillRect(r, Qt::white);
      }
    }
    // drawRect with a one-pixel pen covers width+1 by height+1 pixels, so the rectangle is shrunk
    // by one to keep the border inside the widget.
    if (w && (w->style & kWsBorder)) {
      p.setPen(Qt::black);
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
  }

  // Class styles kCsHRedraw or kCsVRedraw invalidate everything. Otherwise only the newly exposed
  // area joins the update region and asks for erasing. Example: 200x100 grown to 300x100 adds the
  // 100x100 block at x=200. If the old surface was empty, as on the first sizing, nothing is added
  // here.
  void resizeEvent(QResizeEvent*) override {
    Window* w = WindowOfWidget(this);
    if (!w) return;
    const bool redraw_all = w->cls && (w->cls->def.style & (kCsHRedraw | kCsVRedraw));
    const QSize before = w->surface.size();
    FitSurface(w);
    if (redraw_all) {
      InvalidateAll(w, true);
    } else if (!before.isEmpty()) {
      QRegion fresh(rect());
      fresh -= QRegion(QRect(QPoint(0, 0), before));
      w->update += fresh;
      if (!fresh.isEmpty()) w->erase = true;
    }
    SendSizeIfChanged(w, kSizeRestored);
  }

  // Only the left button produces press and release messages.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) Mouse(kWmLButtonDown, e);
  }
  // A double click is a second press for the program.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) Mouse(kWmLButtonDown, e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) Mouse(kWmLButtonUp, e);
  }
  // Outside capture, each move is preceded by kWmSetCursor with a client hit-test and the move
  // message packed in lParam, so the program can set the cursor first.
  void mouseMoveEvent(QMouseEvent* e) override {
    Window* w = WindowOfWidget(this);
    if (w && !GetCapture()) {
      SendMessage(w, kWmSetCursor, reinterpret_cast<WParam>(w),
                  MakeLParam(kHtClient, static_cast<int>(kWmMouseMove)));
    }
    Mouse(kWmMouseMove, e);
  }

  // The wheel: vertical notches as kWmMouseWheel, horizontal ones (a
  // tilting wheel, a touchpad) as kWmMouseHWheel, in client coordinates.
  void wheelEvent(QWheelEvent* e) override {
    // A diagonal event can send both messages, vertical first. Positions are widget-local. The
    // horizontal delta's sign is flipped before sending.
    Window* w = WindowOfWidget(this);
    if (!w) return;
    const QPoint p = e->position().toPoint();
    const unsigned keys = ModifierState(e->modifiers());
    const QPoint delta = e->angleDelta();
    if (delta.y() != 0) {
      SendMessage(w, kWmMouseWheel, MakeWParam(keys, static_cast<unsigned>(delta.y())),
                  MakeLParam(p.x(), p.y()));
    }
    if (delta.x() != 0) {
      SendMessage(w, kWmMouseHWheel, MakeWParam(keys, static_cast<unsigned>(-delta.x())),
                  MakeLParam(p.x(), p.y()));
    }
    // Accepting keeps the wheel event from passing on to parent widgets.
    e->accept();
  }

  void focusInEvent(QFocusEvent* e) override {
    // Focus moves caused by popups such as menus send nothing, so opening one does not look like
    // losing focus.
    if (e->reason() == Qt::PopupFocusReason) return;
    if (Window* w = WindowOfWidget(this)) SendMessage(w, kWmSetFocus, 0, 0);
  }
  void focusOutEvent(QFocusEvent* e) override {
    if (e->reason() == Qt::PopupFocusReason) return;
    if (Window* w = WindowOfWidget(this)) SendMessage(w, kWmKillFocus, 0, 0);
  }

 private:
  // Each mouse message also records its modifiers, which is what IsKeyDown later answers from.
  void Mouse(unsigned message, QMouseEvent* e) {
    Window* w = WindowOfWidget(this);
    if (!w) return;
    NoteInputModifiers(ModifierState(e->modifiers()));
    const QPoint p = e->position().toPoint();
    SendMessage(w, message, MouseKeyState(e), MakeLParam(p.x(), p.y()));
  }
};

// A top-level window of a registered class: the frame around a client.
class FrameWidget : public QMainWindow {
 public:
  // With an owner the window stays above it and goes with it (a transient
  // window to the window manager).
  explicit FrameWidget(QWidget* owner = nullptr) : QMainWindow(owner) {
    // Closing never deletes the widget; its lifetime stays with the layer.
    setAttribute(Qt::WA_DeleteOnClose, false);
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    // Ignoring the close leaves the window open; the program's kWmClose handling decides what
    // happens.
    e->ignore();
    if (Window* w = WindowOfWidget(this)) SendMessage(w, kWmClose, 0, 0);
  }
};

// A modeless dialog whose Escape, Enter and close box become messages instead of the toolkit
// closing it itself.
class DialogWidget : public QDialog {
 public:
  DialogWidget() {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(kDialogWindowFlags);
  }

  // Escape reaches here. It is sent as a click of the cancel control, with that control's handle
  // as lParam, and the dialog stays open.
  void reject() override {
    if (Window* w = WindowOfWidget(this)) {
      SendMessage(w, kWmCommand, MakeWParam(kIdDialogCancel, kBnClicked),
                  WindowParam(GetDlgItem(w, kIdDialogCancel)));
    }
  }
  // Empty so the dialog never closes itself through accept.
  void accept() override {}

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    Window* w = WindowOfWidget(this);
    // With the close box disabled, clicking it does nothing at all.
    if (w && !w->close_box_disabled) SendMessage(w, kWmClose, 0, 0);
  }

  // Enter tries in order: a visible, enabled default button; then the focused push button; then a
  // command for the OK id. Other keys, Escape included, go to QDialog.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      for (QPushButton* b : findChildren<QPushButton*>()) {
        if (b->isDefault() && b->isEnabled() && b->isVisible()) {
          b->click();
          return;
        }
      }
      if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
        focused->click();
        return;
      }
      if (Window* w = WindowOfWidget(this)) {
        SendMessage(w, kWmCommand, MakeWParam(kIdDialogOk, kBnClicked),
                    WindowParam(GetDlgItem(w, kIdDialogOk)));
      }
      return;
    }
    QDialog::keyPressEvent(e);
  }

  // Same order as the client paint, but with no fill and no border; without a surface the dialog
  // paints nothing over its children.
  void paintEvent(QPaintEvent* e) override {
    Window* w = WindowOfWidget(this);
    if (w) PaintPending(w);
    w = WindowOfWidget(this);
    if (w && !w->surface.isNull()) {
      QPainter p(this);
      p.drawImage(e->rect(), w->surface, e->rect());
    }
  }
};

// Draws the program's picture over a control after the control painted
// itself.
class OverlayPainter : public QObject {
 public:
  using QObject::QObject;
  // On a paint, the same event is sent to the widget again while busy_ is set, so the filter lets
  // it through and the control paints itself. The surface is then drawn over it at the origin.
  // Returning true stops the original event from being delivered a second time. Other events pass
  // untouched.
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::Paint || busy_) return false;
    auto* widget = static_cast<QWidget*>(obj);
    busy_ = true;
    QCoreApplication::sendEvent(widget, e);
    busy_ = false;
    Window* w = WindowOfWidget(widget);
    if (w && !w->surface.isNull()) {
      QPainter p(widget);
      p.drawImage(0, 0, w->surface);
    }
    return true;
  }

 private:
  // Recursion guard for the re-sent paint event.
  bool busy_ = false;
};

}  // namespace

QWidget* MakeClientWidget(Window* window, QWidget* parent) {
  auto* widget = new ClientWidget(parent);
  BindWidget(window, widget);
  return widget;
}

QWidget* MakeTopLevelFrame(Window* window, QWidget* client, QWidget* owner) {
  auto* frame = new FrameWidget(owner);
  // The frame takes the client as its central widget and so becomes its parent.
  frame->setCentralWidget(client);
  BindWidget(window, frame);
  return frame;
}

QWidget* MakeDialogWidget(Window* window) {
  auto* dialog = new DialogWidget;
  dialog->setModal(false);
  BindWidget(window, dialog);
  return dialog;
}

// A margin-free grid: a vertical bar goes in row 0, column 1 and a horizontal one in row 1, column
// 0. The bars are kept in vbar/hbar.
QWidget* MakeScrolledContainer(Window* window, QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* grid = new QGridLayout(holder);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  if (window->style & kWsVScroll) {
    auto* bar = new QScrollBar(Qt::Vertical, holder);
    grid->addWidget(bar, 0, 1);
    window->vbar = bar;
    ConnectScrollBar(window, bar, kSbVert);
  }
  if (window->style & kWsHScroll) {
    auto* bar = new QScrollBar(Qt::Horizontal, holder);
    grid->addWidget(bar, 1, 0);
    window->hbar = bar;
    ConnectScrollBar(window, bar, kSbHorz);
  }
  BindWidget(window, holder);
  return holder;
}

// Seeds the bar from the stored scroll info. Page step 1 makes each page action a single step. The
// serial captured here lets the handlers drop events once the window is gone or its slot holds
// another window. For kSbCtl the bar is a control: messages go to the parent, with the control as
// lParam.
void ConnectScrollBar(Window* window, QScrollBar* bar, int kind) {
  ScrollInfo& info = kind == kSbHorz ? window->hscroll : window->vscroll;
  bar->setRange(info.minimum, info.maximum);
  bar->setValue(info.position);
  bar->setPageStep(1);
  const std::uint64_t serial = window->serial;
  const bool horizontal = bar->orientation() == Qt::Horizontal;
  auto target = [window, serial]() -> Window* {
    if (!IsLive(window) || window->serial != serial) return nullptr;
    return window;
  };
  auto send = [window, kind, horizontal](unsigned code, int position) {
    Window* to = kind == kSbCtl ? window->parent : window;
    const LParam control = kind == kSbCtl ? WindowParam(window) : 0;
    SendMessage(to, horizontal ? kWmHScroll : kWmVScroll,
                MakeWParam(code, static_cast<unsigned>(position)), control);
  };
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [=](int action) {
    Window* w = target();
    if (!w) return;
    ScrollInfo& si = kind == kSbHorz ? w->hscroll : w->vscroll;
    unsigned code = kSbEndScroll;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd:
        code = kSbLineDown;
        break;
      case QAbstractSlider::SliderSingleStepSub:
        code = kSbLineUp;
        break;
      case QAbstractSlider::SliderPageStepAdd:
        code = kSbPageDown;
        break;
      case QAbstractSlider::SliderPageStepSub:
        code = kSbPageUp;
        break;
      case QAbstractSlider::SliderToMinimum:
        code = kSbTop;
        break;
      case QAbstractSlider::SliderToMaximum:
        code = kSbBottom;
        break;
      case QAbstractSlider::SliderMove:
        code = kSbThumbTrack;
        break;
      default:
        return;
    }
    // Dragging reports the bar's live thumb position.
    if (code == kSbThumbTrack) {
      send(code, bar->sliderPosition());
      return;
    }
    // The program moves the thumb itself.
    bar->setSliderPosition(si.position);
    send(code, si.position);
    // The follow-up end-scroll is sent only if the window survived the first message.
    if (IsLive(w)) send(kSbEndScroll, si.position);
  });
  // On release: thumb position, then end-scroll, checking liveness after each. The bar is then set
  // back to the program's stored position with signals blocked, so the resync emits nothing.
  QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [=] {
    Window* w = target();
    if (!w) return;
    send(kSbThumbPosition, bar->sliderPosition());
    if (!IsLive(w)) return;
    send(kSbEndScroll, bar->sliderPosition());
    if (!IsLive(w)) return;
    const ScrollInfo& si = kind == kSbHorz ? w->hscroll : w->vscroll;
    const QSignalBlocker block(bar);
    bar->setValue(si.position);
  });
}

void WatchControlPainting(Window* window) {
  // The property marks a widget already watched, so at most one filter is installed; the filter is
  // parented to the widget.
  if (!window->widget || window->widget->property("tavlin_overlay").toBool()) return;
  window->widget->setProperty("tavlin_overlay", true);
  window->widget->installEventFilter(new OverlayPainter(window->widget));
}

// --- keys ----------------------------------------------------------------------

unsigned VirtualKeyOf(int key) {
  // Letters and digits map to their ASCII codes, e.g. Qt::Key_C gives 'A'+2 = 'C'. F1 to F12 map
  // by offset. Unmapped keys give 0.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<unsigned>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<unsigned>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    return kVkF1 + static_cast<unsigned>(key - Qt::Key_F1);
  }
  switch (key) {
    case Qt::Key_Backspace:
      return kVkBack;
    case Qt::Key_Tab:
    // Backtab also maps to Tab; the Shift that produced it is not encoded here.
    case Qt::Key_Backtab:
      return kVkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return kVkReturn;
    case Qt::Key_Shift:
      return kVkShift;
    case Qt::Key_Control:
      return kVkControl;
    case Qt::Key_Alt:
      return kVkMenu;
    case Qt::Key_Escape:
      return kVkEscape;
    case Qt::Key_Space:
      return kVkSpace;
    case Qt::Key_PageUp:
      return kVkPrior;
    case Qt::Key_PageDown:
      return kVkNext;
    case Qt::Key_End:
      return kVkEnd;
    case Qt::Key_Home:
      return kVkHome;
    case Qt::Key_Left:
      return kVkLeft;
    case Qt::Key_Up:
      return kVkUp;
    case Qt::Key_Right:
      return kVkRight;
    case Qt::Key_Down:
      return kVkDown;
    case Qt::Key_Insert:
      return kVkInsert;
    case Qt::Key_Delete:
      return kVkDelete;
    default:
      return 0;
  }
}

// Inverse of VirtualKeyOf, except kVkTab always gives Key_Tab, so Backtab does not survive a round
// trip. Unknown codes give 0.
int QtKeyOf(unsigned vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + static_cast<int>(vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + static_cast<int>(vk - '0');
  if (vk >= kVkF1 && vk <= kVkF12) return Qt::Key_F1 + static_cast<int>(vk - kVkF1);
  switch (vk) {
    case kVkBack:
      return Qt::Key_Backspace;
    case kVkTab:
      return Qt::Key_Tab;
    case kVkReturn:
      return Qt::Key_Return;
    case kVkShift:
      return Qt::Key_Shift;
    case kVkControl:
      return Qt::Key_Control;
    case kVkMenu:
      return Qt::Key_Alt;
    case kVkEscape:
      return Qt::Key_Escape;
    case kVkSpace:
      return Qt::Key_Space;
    case kVkPrior:
      return Qt::Key_PageUp;
    case kVkNext:
      return Qt::Key_PageDown;
    case kVkEnd:
      return Qt::Key_End;
    case kVkHome:
      return Qt::Key_Home;
    case kVkLeft:
      return Qt::Key_Left;
    case kVkUp:
      return Qt::Key_Up;
    case kVkRight:
      return Qt::Key_Right;
    case kVkDown:
      return Qt::Key_Down;
    case kVkInsert:
      return Qt::Key_Insert;
    case kVkDelete:
      return Qt::Key_Delete;
    default:
      return 0;
  }
}

// Returns the last noted state, not a live query of the keyboard.
unsigned KeyModifiersNow() { return g_modifiers; }
void NoteInputModifiers(unsigned modifiers) { g_modifiers = modifiers; }

// Only Shift and Control are known, taken from the last noted state; every other key reads as up.
bool IsKeyDown(unsigned virtual_key) {
  switch (virtual_key) {
    case kVkShift:
      return (g_modifiers & kMkShift) != 0;
    case kVkControl:
      return (g_modifiers & kMkControl) != 0;
    default:
      return false;
  }
}

}  // namespace tavlin::platform
