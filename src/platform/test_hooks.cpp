// What a user does to controls and windows, for tests.
#include "platform/test_hooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPlainTextEdit>

#include "platform/dialog.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/qt_window.h"
#include "platform/widget_of.h"

namespace tavlin::platform {
namespace {

// A missing or disabled control gives nullptr, so every hook built on this answers false, as a
// user could not act on it either.
QWidget* ItemWidget(WindowHandle parent, int id) {
  WindowHandle item = GetDlgItem(parent, id);
  return item && item->widget && item->widget->isEnabled() ? item->widget.data() : nullptr;
}

Qt::KeyboardModifiers QtModifiers(unsigned modifiers) {
  Qt::KeyboardModifiers m = Qt::NoModifier;
  if (modifiers & kMkShift) m |= Qt::ShiftModifier;
  if (modifiers & kMkControl) m |= Qt::ControlModifier;
  return m;
}

// The text a key event carries: none with Control held, letters in lower case unless Shift is held
// ('A' without Shift gives "a"), digits as themselves, and none for keys not listed.
QString KeyText(unsigned vk, unsigned modifiers) {
  if (modifiers & kMkControl) return {};
  if (vk >= 'A' && vk <= 'Z') return QString(QChar((modifiers & kMkShift) ? vk : vk - 'A' + 'a'));
  if (vk >= '0' && vk <= '9') return QString(QChar(vk));
  switch (vk) {
    case kVkSpace:
      return QStringLiteral(" ");
    case kVkReturn:
      return QStringLiteral("\r");
    case kVkTab:
      return QStringLiteral("\t");
    case kVkBack:
      return QStringLiteral("\b");
    case kVkEscape:
      return QString(QChar(0x1B));
    default:
      return {};
  }
}

}  // namespace

bool ClickButton(WindowHandle parent, int id) {
  auto* b = qobject_cast<QAbstractButton*>(ItemWidget(parent, id));
  if (!b) return false;
  b->click();
  return true;
}

bool TypeText(WindowHandle parent, int id, std::string_view text) {
  QWidget* w = ItemWidget(parent, id);
  if (!w) return false;
  // A typing combo box is reached through its line edit; a combo without one gives nullptr, and
  // the function answers false.
  if (auto* combo = qobject_cast<QComboBox*>(w)) w = combo->lineEdit();
  if (auto* line = qobject_cast<QLineEdit*>(w)) {
    // Selecting everything and then inserting replaces the whole text through the control's own
    // editing, so it reacts as it does to typing.
    line->selectAll();
    line->insert(ToQt(text));
    return true;
  }
  if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
    edit->selectAll();
    edit->insertPlainText(ToQt(text));
    return true;
  }
  return false;
}

bool ChooseListItem(WindowHandle parent, int id, int index) {
  auto* list = qobject_cast<QListWidget*>(ItemWidget(parent, id));
  if (!list || index < 0 || index >= list->count()) return false;
  // An index outside the list answers false and leaves the selection as it was.
  list->setCurrentRow(index);
  return true;
}

bool DoubleClickListItem(WindowHandle parent, int id, int index) {
  auto* list = qobject_cast<QListWidget*>(ItemWidget(parent, id));
  if (!list || index < 0 || index >= list->count()) return false;
  list->setCurrentRow(index);
  // The signal is emitted directly because no real double click happens; the row is set first, so
  // a handler sees the item as current.
  emit list->itemDoubleClicked(list->item(index));
  return true;
}

bool ChooseComboItem(WindowHandle parent, int id, int index) {
  auto* combo = qobject_cast<QComboBox*>(ItemWidget(parent, id));
  if (!combo || index < 0 || index >= combo->count()) return false;
  combo->setCurrentIndex(index);
  // setCurrentIndex alone does not emit activated, which only user choices raise, so it is emitted
  // here.
  emit combo->activated(index);
  return true;
}

bool PressKey(WindowHandle window, unsigned vk, unsigned modifiers) {
  QWidget* target = nullptr;
  // Without a live window the key goes to the widget that has the focus; a typing combo box takes
  // it in its line edit.
  if (IsLive(window) && window->widget) {
    target = window->widget;
    if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->lineEdit())
      target = combo->lineEdit();
  } else {
    target = QApplication::focusWidget();
  }
  if (!target) return false;
  int key = QtKeyOf(vk);
  // Shift+Tab is sent as Key_Backtab, the key the toolkit uses for it.
  if (vk == kVkTab && (modifiers & kMkShift)) key = Qt::Key_Backtab;
  const QString text = KeyText(vk, modifiers);
  QKeyEvent press(QEvent::KeyPress, key, QtModifiers(modifiers), text);
  // Press and release are sent at once, without going through the event queue.
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, QtModifiers(modifiers), text);
  QCoreApplication::sendEvent(target, &release);
  return true;
}

bool SendWheel(WindowHandle window, Point point, int notches, bool horizontal,
               unsigned modifiers) {
  if (!IsLive(window) || !window->widget) return false;
  QWidget* target = window->widget;
  const QPointF local(point.x, point.y);
  // The sign is flipped sideways so that positive notches mean right; 2 notches up give an angle
  // of (0, 2 * kWheelDelta).
  const QPoint angle = horizontal ? QPoint(-notches * kWheelDelta, 0) : QPoint(0, notches * kWheelDelta);
  QWheelEvent event(local, target->mapToGlobal(local), QPoint(), angle, Qt::NoButton,
                    QtModifiers(modifiers), Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(target, &event);
  return true;
}

bool SendMouse(WindowHandle window, MouseAction action, Point point, unsigned modifiers,
               bool left_button_down) {
  if (!IsLive(window) || !window->widget) return false;
  QWidget* target = window->widget;
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton button = Qt::NoButton;
  // Only a move takes its button state from left_button_down, so a drag can be imitated; press,
  // double click and release set their own.
  Qt::MouseButtons buttons = left_button_down ? Qt::LeftButton : Qt::NoButton;
  switch (action) {
    case MouseAction::kPress:
      type = QEvent::MouseButtonPress;
      button = Qt::LeftButton;
      buttons = Qt::LeftButton;
      break;
    case MouseAction::kDoubleClick:
      type = QEvent::MouseButtonDblClick;
      button = Qt::LeftButton;
      buttons = Qt::LeftButton;
      break;
    case MouseAction::kRelease:
      type = QEvent::MouseButtonRelease;
      button = Qt::LeftButton;
      buttons = Qt::NoButton;
      break;
    case MouseAction::kMove:
      break;
  }
  const QPointF local(point.x, point.y);
  const QPointF global = target->mapToGlobal(local);
  QMouseEvent event(type, local, global, button, buttons, QtModifiers(modifiers));
  QCoreApplication::sendEvent(target, &event);
  return true;
}

bool CloseBox(WindowHandle window) {
  if (!IsLive(window) || !window->outer) return false;
  // Closing the outer widget goes through the close event, as the close box does.
  window->outer->close();
  return true;
}

LResult TestFrameProc(WindowHandle frame, unsigned message, WParam wparam, LParam lparam) {
  if (message == kWmCreate) {
    ClientCreateStruct ccs;
    ccs.first_child_id = 205;
    if (MenuHandle menu = GetMenu(frame)) {
      const std::vector<MenuItemInfo> popups = GetMenuItems(menu);
      for (std::size_t i = 0; i < popups.size(); ++i) {
        // Only a popup titled "&Window" is taken; if several match, the last one wins.
        if (popups[i].popup && popups[i].text == "&Window") {
          ccs.window_menu = GetSubMenu(menu, static_cast<int>(i));
        }
      }
    }
    const Rect r = GetClientRect(frame);
    CreateWindow("mdiclient", "", kWsChild | kWsVisible | kWsClipChildren, 0, 0, r.width(),
                 r.height(), frame, 3244, PointerParam(&ccs));
    return 0;
  }
  // Every other message goes to the frame default along with the client made on creation.
  return DefFrameProc(frame, FindMdiClient(frame), message, wparam, lparam);
}

}  // namespace tavlin::platform

// --- widgets for the end-to-end tests -----------------------------------------

namespace tavlin::platform {

QWidget* WidgetOf(WindowHandle window) {
  return IsLive(window) ? window->widget.data() : nullptr;
}

QWidget* OuterWidgetOf(WindowHandle window) {
  if (!IsLive(window)) return nullptr;
  // A window without an outer widget gives its client widget.
  return window->outer ? window->outer.data() : window->widget.data();
}

// Walks up to the nearest ancestor that has a window.
WindowHandle WindowOfNativeWidget(const QWidget* widget) { return WindowOfWidget(widget, true); }

}  // namespace tavlin::platform
