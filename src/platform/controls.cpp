// Controls: buttons, statics, edits, lists, combo boxes and scroll bars,
// their notifications, and the item helpers.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QShortcutEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QTextBlock>
#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/dialog.h"
#include "platform/qt_window.h"

namespace tavlin::platform {
namespace {

// Builds the toolkit widgets behind dialog controls and turns their signals into notifications
// sent to the parent window. CreateControl derives a window kind and class name from the control
// kind and makes a Window that owns a ControlState. MakeWidget then creates the matching Qt widget
// and wires clicks, text changes, selection changes and focus changes to NotifyParent. Each of
// those handlers keeps the control's serial and drops the event once the window is dead or its
// serial no longer matches. ControlText and SetControlText read and write text by widget type, the
// dialog item helpers find a child by id through GetDlgItem and act on it, and the edit helpers
// reach the line edit of either a single-line edit or an editable combo box.
WindowKind WindowKindOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kStatic:
      return WindowKind::kStatic;
    case ControlKind::kIcon:
      return WindowKind::kIcon;
    case ControlKind::kFrame:
      return WindowKind::kFrame;
    case ControlKind::kGroupBox:
      return WindowKind::kGroupBox;
    case ControlKind::kPushButton:
    case ControlKind::kDefPushButton:
      return WindowKind::kPushButton;
    case ControlKind::kCheckBox:
    case ControlKind::kAutoCheckBox:
      return WindowKind::kCheckBox;
    case ControlKind::kRadioButton:
    case ControlKind::kAutoRadioButton:
      return WindowKind::kRadioButton;
    case ControlKind::kEdit:
      return WindowKind::kEdit;
    case ControlKind::kListBox:
      return WindowKind::kListBox;
    case ControlKind::kComboBox:
      return WindowKind::kComboBox;
    case ControlKind::kScrollBar:
      return WindowKind::kScrollBar;
  }
  // Reached only when kind holds a value that none of the cases list, and then the control is
  // treated as a static.
  return WindowKind::kStatic;
}

// Picks the class name from the window kind, so group boxes and every push, check and radio
// variant fall through to "BUTTON"; kAutoCheckBox, for example, maps to kCheckBox and then to
// "BUTTON". That keeps names in step with ControlKindFromClass, which reads "BUTTON" back into
// these kinds by style.
const char* ClassNameOf(ControlKind kind) {
  switch (WindowKindOf(kind)) {
    case WindowKind::kStatic:
    case WindowKind::kIcon:
    case WindowKind::kFrame:
      return "STATIC";
    case WindowKind::kEdit:
      return "EDIT";
    case WindowKind::kListBox:
      return "LISTBOX";
    case WindowKind::kComboBox:
      return "COMBOBOX";
    case WindowKind::kScrollBar:
      return "SCROLLBAR";
    default:
      return "BUTTON";
  }
}

// The text shown for a label: "&x" marks a mnemonic, "&&" is an ampersand.
QString WithoutMnemonics(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // The ampersand itself is dropped and the next character is kept as it is, so "&File" gives
    // "File" and "&&" gives "&". A lone "&" at the very end has no follower and is kept.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// Reports focus entering or leaving a control's widget as the set-focus or kill-focus notification
// of edits, combo boxes and list boxes. It is parented to the watched widget, so it is deleted
// with that widget. The serial copied at construction ties it to one control, so events that
// arrive after the Window is reused are ignored.
class FocusWatcher : public QObject {
 public:
  FocusWatcher(Window* control, QObject* parent)
      : QObject(parent), control_(control), serial_(control->serial) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::FocusIn && e->type() != QEvent::FocusOut) return false;
    if (!IsLive(control_) || control_->serial != serial_ || !control_->control) return false;
    const auto reason = static_cast<QFocusEvent*>(e)->reason();
    // A popup taking or returning focus, such as a combo box's list opening, does not count as the
    // control gaining or losing focus.
    if (reason == Qt::PopupFocusReason) return false;
    ControlState& state = *control_->control;
    const bool in = e->type() == QEvent::FocusIn;
    // A combo box's widget and its line edit each carry a watcher, so one change of focus can
    // arrive twice; has_focus lets only the first arrival notify.
    if (state.has_focus == in) return false;
    state.has_focus = in;
    unsigned code = 0;
    switch (control_->kind) {
      case WindowKind::kEdit:
        code = in ? kEnSetFocus : kEnKillFocus;
        break;
      case WindowKind::kComboBox:
        code = in ? kCbnSetFocus : kCbnKillFocus;
        break;
      case WindowKind::kListBox:
        code = in ? kLbnSetFocus : kLbnKillFocus;
        break;
      // Other kinds still track has_focus in the step above but send no notification.
      default:
        return false;
    }
    NotifyParent(control_, code);
    // Always lets the event through, so the widget still handles its own focus.
    return false;
  }

 private:
  Window* control_;
  std::uint64_t serial_;
};

// Returns the control's widget cast to W, or null when the handle is dead, has no ControlState, or
// its widget is of another type.
template <class W>
W* As(WindowHandle w) {
  return IsLive(w) && w->control ? qobject_cast<W*>(w->widget.data()) : nullptr;
}

QLineEdit* LineEditOf(WindowHandle w) {
  if (auto* e = As<QLineEdit>(w)) return e;
  // For a combo box this yields its line edit, which exists only when the box is editable.
  if (auto* c = As<QComboBox>(w)) return c->lineEdit();
  return nullptr;
}

// Clears the other auto radio buttons of the group (from the control with
// kWsGroup before it to the next one).
void ClearRadioGroup(Window* radio) {
  Window* parent = radio->parent;
  if (!parent) return;
  const auto& kids = parent->children;
  auto it = std::find(kids.begin(), kids.end(), radio);
  if (it == kids.end()) return;
  auto first = it;
  while (first != kids.begin() && !((*first)->style & kWsGroup)) --first;
  for (auto i = first; i != kids.end(); ++i) {
    // The next child with kWsGroup starts another group and ends the scan.
    if (i != first && ((*i)->style & kWsGroup)) break;
    // Only radio buttons other than the clicked one are cleared; other kinds inside the span are
    // skipped.
    if (*i == radio || (*i)->kind != WindowKind::kRadioButton) continue;
    if (auto* b = qobject_cast<QRadioButton*>((*i)->widget.data())) {
      // Blocking signals keeps the unchecking from emitting toggled for buttons that were not
      // clicked.
      const QSignalBlocker block(b);
      b->setChecked(false);
    }
  }
}

// Sets the check state a click should leave for each kind, then sends kBnClicked. Qt has already
// toggled a checkable button by the time clicked arrives. Plain check boxes and radio buttons are
// toggled back, leaving the change to the program. An auto radio button is forced on, because with
// auto-exclusion off a second click would clear it, and the rest of its group is cleared. An auto
// check box keeps Qt's toggle. For example, a user clicks an unchecked plain check box: Qt checks
// it, the handler unchecks it, and the parent then gets kBnClicked.
void ConnectButton(Window* c, QAbstractButton* b) {
  const std::uint64_t serial = c->serial;
  QObject::connect(b, &QAbstractButton::clicked, b, [c, serial, b](bool) {
    if (!IsLive(c) || c->serial != serial) return;
    const ControlKind kind = c->control->kind;
    {
      // The blocker's scope closes before NotifyParent, so signals raised by the parent's handler
      // are not suppressed.
      const QSignalBlocker block(b);
      if (kind == ControlKind::kCheckBox || kind == ControlKind::kRadioButton) {
        b->setChecked(!b->isChecked());  // the program checks it itself
      } else if (kind == ControlKind::kAutoRadioButton) {
        b->setChecked(true);
        ClearRadioGroup(c);
      }
    }
    NotifyParent(c, kBnClicked);
  });
}

// Edits send kEnUpdate and then kEnChange whenever their text changes; textChanged also fires for
// changes made by code. Liveness is checked again between the two because the first handler may
// destroy the control.
void ConnectEdit(Window* c, QWidget* widget) {
  const std::uint64_t serial = c->serial;
  auto alive = [c, serial] { return IsLive(c) && c->serial == serial; };
  if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    QObject::connect(line, &QLineEdit::textChanged, line, [c, alive](const QString&) {
      if (!alive()) return;
      NotifyParent(c, kEnUpdate);
      if (alive()) NotifyParent(c, kEnChange);
    });
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
    QObject::connect(text, &QPlainTextEdit::textChanged, text, [c, alive, text] {
      if (!alive()) return;
      const int limit = c->control->limit;
      // A multi-line edit has no length limit of its own, so text over the limit is cut and the
      // caret is clamped. With a limit of 10, a paste that leaves 14 characters and the caret at
      // 14 ends with 10 characters and the caret at 10.
      if (limit > 0 && text->toPlainText().size() > limit) {
        // Keeps setPlainText from re-entering this handler while the text is trimmed.
        const QSignalBlocker block(text);
        QTextCursor cursor = text->textCursor();
        const int at = cursor.position();
        text->setPlainText(text->toPlainText().left(limit));
        cursor.setPosition(std::min(at, limit));
        text->setTextCursor(cursor);
      }
      NotifyParent(c, kEnUpdate);
      if (alive()) NotifyParent(c, kEnChange);
    });
  }
  // The watcher is parented to the widget, so it lives exactly as long as the widget does.
  widget->installEventFilter(new FocusWatcher(c, widget));
}

// A button's mnemonic (Alt and its letter) clicks it at once, as it does
// on other desktops: the toolkit's own animated click lands a tenth of a
// second later, after a quick Return has already pressed OK with the old
// choice. An ambiguous mnemonic only moves the focus, as before.
class MnemonicClick : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::Shortcut) return false;
    auto* b = qobject_cast<QAbstractButton*>(obj);
    // An ambiguous mnemonic returns false, so the toolkit's own handling, a move of focus, still
    // runs.
    if (b == nullptr || static_cast<QShortcutEvent*>(e)->isAmbiguous()) return false;
    b->setFocus(Qt::ShortcutFocusReason);
    // A disabled button still takes focus but is not clicked; returning true consumes the event in
    // both cases, so the toolkit's delayed animated click never happens.
    if (b->isEnabled()) b->click();
    return true;
  }
};

// Return in the open list of an editable combo box of a dialog chooses the
// item and then presses the dialog's default button, as Return in the box
// itself does: the list takes the key to choose, and the press follows once
// the choice is in the box.
class ComboListReturn : public QObject {
 public:
  explicit ComboListReturn(QComboBox* combo) : QObject(combo), combo_(combo) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    // Held as a QPointer because the dialog may be destroyed before the queued call runs.
    QPointer<QDialog> dialog = qobject_cast<QDialog*>(combo_->window());
    if (!dialog) return false;
    // A zero-delay call runs only after the list has handled the key and put the chosen item into
    // the box.
    QTimer::singleShot(0, dialog, [dialog] {
      if (!dialog || !dialog->isVisible()) return;
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      // The synthetic Return goes to the dialog itself, where QDialog presses its default button.
      QCoreApplication::sendEvent(dialog, &press);
    });
    // Returns false so the list still gets the key and makes the choice.
    return false;
  }

 private:
  QComboBox* combo_;
};

// One MnemonicClick, parented to the application, serves every button; the QPointer makes a new
// one if the shared filter has been deleted.
void ClickOnMnemonic(QAbstractButton* button) {
  static QPointer<MnemonicClick> filter;
  if (!filter) filter = new MnemonicClick(qApp);
  button->installEventFilter(filter);
}

// Creates the Qt widget for kind as a child of parent, applying the style bits and connecting its
// notifications. It reads c's style, serial, parent and ControlState, so CreateControl must set
// those first.
QWidget* MakeWidget(Window* c, QWidget* parent, ControlKind kind, std::string_view text) {
  const unsigned style = c->style;
  const QString qtext = ToQt(text);
  switch (kind) {
    case ControlKind::kStatic: {
      auto* label = new QLabel(parent);
      label->setTextFormat(Qt::PlainText);
      // With kSsNoPrefix the text is shown exactly as given; otherwise mnemonic ampersands are
      // stripped, because a plain-text label cannot underline a letter.
      label->setText((style & kSsNoPrefix) ? qtext : WithoutMnemonics(qtext));
      const unsigned type = style & kSsTypeMask;
      Qt::Alignment align = Qt::AlignLeft;
      if (type == kSsCenter) align = Qt::AlignHCenter;
      if (type == kSsRight) align = Qt::AlignRight;
      // A bordered one-line box keeps its text in the middle, clear of the border.
      const bool boxed = type == kSsLeftNoWordWrap && (style & kWsBorder) != 0;
      label->setAlignment(align | (boxed ? Qt::AlignVCenter : Qt::AlignTop));
      // Only the kSsLeftNoWordWrap type shows its text unwrapped.
      label->setWordWrap(type != kSsLeftNoWordWrap);
      if (style & kWsBorder) label->setFrameStyle(QFrame::Box | QFrame::Plain);
      return label;
    }
    case ControlKind::kIcon: {
      auto* label = new QLabel(parent);
      label->setPixmap(QPixmap::fromImage(IconImage(text)));
      return label;
    }
    case ControlKind::kFrame: {
      auto* frame = new QFrame(parent);
      frame->setFrameStyle(QFrame::Box | QFrame::Plain);
      return frame;
    }
    case ControlKind::kGroupBox:
      return new QGroupBox(qtext, parent);
    case ControlKind::kPushButton:
    case ControlKind::kDefPushButton: {
      auto* b = new QPushButton(qtext, parent);
      ClickOnMnemonic(b);
      b->setDefault(kind == ControlKind::kDefPushButton);
      ConnectButton(c, b);
      return b;
    }
    case ControlKind::kCheckBox:
    case ControlKind::kAutoCheckBox: {
      auto* b = new QCheckBox(qtext, parent);
      ClickOnMnemonic(b);
      ConnectButton(c, b);
      return b;
    }
    case ControlKind::kRadioButton:
    case ControlKind::kAutoRadioButton: {
      auto* b = new QRadioButton(qtext, parent);
      ClickOnMnemonic(b);
      // Auto-exclusion is off so that groups follow kWsGroup through ClearRadioGroup, and plain
      // radio buttons stay under the program's control.
      b->setAutoExclusive(false);
      ConnectButton(c, b);
      return b;
    }
    case ControlKind::kEdit: {
      QWidget* edit;
      if (style & kEsMultiLine) {
        auto* e = new QPlainTextEdit(parent);
        e->setPlainText(qtext);
        // Tab moves the focus instead of inserting a tab character.
        e->setTabChangesFocus(true);
        // kEsAutoHScroll turns off line wrapping; without it, lines wrap at the widget's width.
        e->setLineWrapMode((style & kEsAutoHScroll) ? QPlainTextEdit::NoWrap
                                                    : QPlainTextEdit::WidgetWidth);
        e->setReadOnly((style & kEsReadOnly) != 0);
        edit = e;
      } else {
        auto* e = new QLineEdit(qtext, parent);
        Qt::Alignment align = Qt::AlignLeft;
        if (style & kEsCenter) align = Qt::AlignHCenter;
        if (style & kEsRight) align = Qt::AlignRight;
        e->setAlignment(align | Qt::AlignVCenter);
        e->setReadOnly((style & kEsReadOnly) != 0);
        // The line edit draws a frame when it has kWsBorder or when its parent is a dialog.
        e->setFrame((style & kWsBorder) != 0 || c->parent->kind == WindowKind::kDialog);
        edit = e;
      }
      ConnectEdit(c, edit);
      return edit;
    }
    case ControlKind::kListBox: {
      auto* list = new QListWidget(parent);
      list->setSelectionMode((style & kLbsNoSel) ? QAbstractItemView::NoSelection
                                                 : QAbstractItemView::SingleSelection);
      const std::uint64_t serial = c->serial;
      QObject::connect(list, &QListWidget::currentRowChanged, list, [c, serial](int) {
        // currentRowChanged also fires when code changes the row; from_code suppresses
        // kLbnSelChange for those changes.
        if (IsLive(c) && c->serial == serial && !c->control->from_code)
          NotifyParent(c, kLbnSelChange);
      });
      QObject::connect(list, &QListWidget::itemDoubleClicked, list, [c, serial](QListWidgetItem*) {
        if (IsLive(c) && c->serial == serial) NotifyParent(c, kLbnDblClk);
      });
      list->installEventFilter(new FocusWatcher(c, list));
      return list;
    }
    case ControlKind::kComboBox: {
      auto* combo = new QComboBox(parent);
      const unsigned type = style & kCbsTypeMask;
      // Only the drop-down and simple types get an edit field; the drop-down-list type stays a
      // plain choice box.
      combo->setEditable(type == kCbsDropDown || type == kCbsSimple);
      // NoInsert stops Return in the edit field from adding the typed text as a new item.
      combo->setInsertPolicy(QComboBox::NoInsert);
      combo->setMaxVisibleItems(12);
      const std::uint64_t serial = c->serial;
      QObject::connect(combo, &QComboBox::activated, combo, [c, serial](int) {
        if (IsLive(c) && c->serial == serial) NotifyParent(c, kCbnSelChange);
      });
      combo->installEventFilter(new FocusWatcher(c, combo));
      // After the list's own filter, which the first call of view() makes.
      if (combo->isEditable()) combo->view()->installEventFilter(new ComboListReturn(combo));
      if (QLineEdit* line = combo->lineEdit()) {
        line->installEventFilter(new FocusWatcher(c, line));
        // textEdited fires only for edits made by the user, so text set by code sends no edit
        // notifications.
        QObject::connect(line, &QLineEdit::textEdited, line, [c, serial](const QString&) {
          if (!IsLive(c) || c->serial != serial) return;
          NotifyParent(c, kCbnEditUpdate);
          if (IsLive(c)) NotifyParent(c, kCbnEditChange);
        });
      }
      return combo;
    }
    case ControlKind::kScrollBar: {
      auto* bar = new QScrollBar((style & kSbsVert) ? Qt::Vertical : Qt::Horizontal, parent);
      ConnectScrollBar(c, bar, kSbCtl);
      return bar;
    }
  }
  // A blank widget for a kind that none of the cases list.
  return new QWidget(parent);
}

}  // namespace

// Matches the class name without regard to case, so "button" and "Button" both match. A button's
// kind comes from its kBsTypeMask bits, and any type not listed becomes kPushButton. Statics with
// kSsIcon become icons, black and gray frames become frames, and anything else becomes text. An
// unknown class returns false and leaves *kind unchanged.
bool ControlKindFromClass(std::string_view class_name, unsigned style, ControlKind* kind) {
  std::string u(class_name);
  for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (u == "BUTTON") {
    switch (style & kBsTypeMask) {
      case kBsDefPushButton:
        *kind = ControlKind::kDefPushButton;
        break;
      case kBsCheckBox:
        *kind = ControlKind::kCheckBox;
        break;
      case kBsAutoCheckBox:
        *kind = ControlKind::kAutoCheckBox;
        break;
      case kBsRadioButton:
        *kind = ControlKind::kRadioButton;
        break;
      case kBsAutoRadioButton:
        *kind = ControlKind::kAutoRadioButton;
        break;
      case kBsGroupBox:
        *kind = ControlKind::kGroupBox;
        break;
      default:
        *kind = ControlKind::kPushButton;
        break;
    }
  } else if (u == "STATIC") {
    switch (style & kSsTypeMask) {
      case kSsIcon:
        *kind = ControlKind::kIcon;
        break;
      case kSsBlackFrame:
      case kSsGrayFrame:
        *kind = ControlKind::kFrame;
        break;
      default:
        *kind = ControlKind::kStatic;
        break;
    }
  } else if (u == "EDIT") {
    *kind = ControlKind::kEdit;
  } else if (u == "LISTBOX") {
    *kind = ControlKind::kListBox;
  } else if (u == "COMBOBOX") {
    *kind = ControlKind::kComboBox;
  } else if (u == "SCROLLBAR") {
    *kind = ControlKind::kScrollBar;
  } else {
    return false;
  }
  return true;
}

// Returns null when the parent is dead, has no widget, or FinishCreate fails. kWsChild is always
// added to style. The ControlState, its sorted flag and the title are set before MakeWidget,
// because the widget set-up and its handlers read them.
WindowHandle CreateControl(WindowHandle parent, ControlKind kind, int id, std::string_view text,
                           unsigned style, int x, int y, int width, int height) {
  if (!IsLive(parent) || !parent->widget) return nullptr;
  Window* c = NewWindow(WindowKindOf(kind), ClassNameOf(kind), style | kWsChild, id, parent);
  c->proc = ControlProc;
  c->control = std::make_unique<ControlState>();
  c->control->kind = kind;
  c->control->sorted = (kind == ControlKind::kListBox && (style & kLbsSort)) ||
                       (kind == ControlKind::kComboBox && (style & kCbsSort));
  c->title = std::string(text);
  QWidget* widget = MakeWidget(c, parent->widget, kind, text);
  BindWidget(c, widget);
  c->widget = widget;
  c->outer = widget;
  // A combo box is never taller than its closed box's natural height; asking for 150 when the size
  // hint is 24 gives 24.
  if (kind == ControlKind::kComboBox) height = std::min(height, widget->sizeHint().height());
  // Lowered to the bottom of the sibling stack so group boxes and frames never cover the controls
  // placed over them, whatever the order of creation.
  if (kind == ControlKind::kGroupBox || kind == ControlKind::kFrame) widget->lower();
  // Negative sizes are clamped to zero.
  widget->setGeometry(x, y, std::max(0, width), std::max(0, height));
  if (!FinishCreate(c, 0)) return nullptr;
  // Disabling and showing happen only after FinishCreate has succeeded.
  if (style & kWsDisabled) widget->setEnabled(false);
  if (style & kWsVisible) widget->show();
  return c;
}

// Reads the text from the live widget: for a combo box, the current text. Labels and other
// widgets, and controls that have no widget, fall back to the stored title.
std::string ControlText(Window* c) {
  QWidget* w = c->widget;
  if (!w) return c->title;
  if (auto* e = qobject_cast<QLineEdit*>(w)) return FromQt(e->text());
  if (auto* text_edit = qobject_cast<QPlainTextEdit*>(w)) return FromQt(text_edit->toPlainText());
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return FromQt(b->text());
  if (auto* g = qobject_cast<QGroupBox*>(w)) return FromQt(g->title());
  if (auto* combo = qobject_cast<QComboBox*>(w)) return FromQt(combo->currentText());
  return c->title;  // statics keep the text as set, mnemonics included
}

// The title is always updated, even when there is no widget to show it.
void SetControlText(Window* c, std::string_view text) {
  QWidget* w = c->widget;
  c->title = std::string(text);
  if (!w) return;
  const QString q = ToQt(text);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(q);
  } else if (auto* text_edit = qobject_cast<QPlainTextEdit*>(w)) {
    // Text is cut to the limit, and the modified flag is cleared so text set by code does not
    // count as a user edit.
    text_edit->setPlainText(c->control->limit > 0 ? q.left(c->control->limit) : q);
    text_edit->document()->setModified(false);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(q);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(q);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // A non-editable combo box has no line edit, so only its title changes.
    if (combo->lineEdit()) combo->lineEdit()->setText(q);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    // A label with a buddy, or with kSsNoPrefix, gets the text as given; other labels have their
    // mnemonic ampersands stripped.
    label->setText((c->style & kSsNoPrefix) || label->buddy() ? q : WithoutMnemonics(q));
    // A status text shows at once, also inside a loop that takes no input.
    if (label->isVisible()) label->repaint();
  }
}

// The window procedure shared by all controls. Key and character messages only record in
// reached_builtin that they got this far, and they return 0. Set-cursor, erase and paint messages
// return 0 so that the Qt widget draws itself. Everything else goes to DefWindowProc.
LResult ControlProc(WindowHandle w, unsigned message, WParam wparam, LParam lparam) {
  switch (message) {
    case kWmKeyDown:
    case kWmKeyUp:
    case kWmChar:
      if (IsLive(w) && w->control) w->control->reached_builtin = true;
      return 0;
    case kWmSetCursor:
    case kWmEraseBkgnd:
    case kWmPaint:
      return 0;
    default:
      return DefWindowProc(w, message, wparam, lparam);
  }
}

// --- item helpers ----------------------------------------------------------------

WindowHandle GetDlgItem(WindowHandle parent, int id) {
  if (!IsLive(parent)) return nullptr;
  for (Window* c : parent->children) {
    // Returns the first match in child order and skips children that are being destroyed, so when
    // ids repeat the earliest live one wins.
    if (c->id == id && IsLive(c) && !c->destroying) return c;
  }
  return nullptr;
}

bool SetDlgItemText(WindowHandle parent, int id, std::string_view text) {
  return SetWindowText(GetDlgItem(parent, id), text);
}

std::string GetDlgItemText(WindowHandle parent, int id, std::size_t max_chars) {
  return GetWindowText(GetDlgItem(parent, id), max_chars);
}

bool SetDlgItemInt(WindowHandle parent, int id, long value, bool is_signed) {
  // Unsigned output goes through a 32-bit unsigned value, so -1 is written as "4294967295".
  const std::string text =
      is_signed ? std::to_string(value) : std::to_string(static_cast<std::uint32_t>(value));
  return SetDlgItemText(parent, id, text);
}

// Accepts leading spaces, one optional sign, digits and then only trailing spaces; anything else
// returns 0 with *ok false. Results must fit 16 bits: -32768 to 32767 when signed, 0 to 65535
// otherwise. For example, "  -12 " gives -12 when signed but 0 when unsigned, and "70000" or "12a"
// gives 0.
long GetDlgItemInt(WindowHandle parent, int id, bool* ok, bool is_signed) {
  if (ok) *ok = false;
  WindowHandle item = GetDlgItem(parent, id);
  if (!item) return 0;
  const std::string text = GetWindowText(item);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    if (negative && !is_signed) return 0;
    ++i;
  }
  // A digit must follow the optional sign, so "+-5" is rejected before from_chars sees a second
  // sign.
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
  long value = 0;
  const char* begin = text.data() + i;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // from_chars reports an error when the digits overflow a long, and the result is then 0.
  if (ec != std::errc() || ptr == begin) return 0;
  while (ptr != end && *ptr == ' ') ++ptr;
  if (ptr != end) return 0;
  if (negative) value = -value;
  // The range check runs after negation, so "-32768" passes and "-32769" fails.
  if (is_signed ? (value < -32768 || value > 32767) : value > 65535) return 0;
  if (ok) *ok = true;
  return value;
}

bool CheckDlgButton(WindowHandle parent, int id, int check) {
  auto* b = As<QAbstractButton>(GetDlgItem(parent, id));
  if (!b) return false;
  // Making the button checkable lets even a push button hold a check; any nonzero check counts as
  // checked, and blocked signals mean no notification is sent.
  b->setCheckable(true);
  const QSignalBlocker block(b);
  b->setChecked(check != 0);
  return true;
}

int IsDlgButtonChecked(WindowHandle parent, int id) {
  auto* b = As<QAbstractButton>(GetDlgItem(parent, id));
  // Returns 0 when the item is missing or is not a button.
  return b && b->isChecked() ? 1 : 0;
}

// Every button child whose id lies in [first, last] is checked if its id equals check and
// unchecked otherwise, whatever its kind. Returns true only if a button with id check was found in
// the range.
bool CheckRadioButton(WindowHandle parent, int first, int last, int check) {
  if (!IsLive(parent)) return false;
  bool found = false;
  for (Window* c : parent->children) {
    if (c->id < first || c->id > last) continue;
    if (auto* b = As<QAbstractButton>(c)) {
      const QSignalBlocker block(b);
      b->setChecked(c->id == check);
      found = found || c->id == check;
    }
  }
  return found;
}

bool EnableDlgItem(WindowHandle parent, int id, bool enable) {
  WindowHandle item = GetDlgItem(parent, id);
  if (!item) return false;
  EnableWindow(item, enable);
  return true;
}

bool SetDlgItemFocus(WindowHandle parent, int id) {
  WindowHandle item = GetDlgItem(parent, id);
  if (!item) return false;
  SetFocus(item);
  return true;
}

// --- edits ---------------------------------------------------------------------------

void EditLimitText(WindowHandle edit, int limit) {
  if (!IsLive(edit) || !edit->control) return;
  // A negative limit is stored as 0, meaning no limit. A line edit gets the limit as its maximum
  // length, or 32767 when there is none. A multi-line edit is only trimmed by its textChanged
  // handler on its next change.
  edit->control->limit = std::max(0, limit);
  if (QLineEdit* line = LineEditOf(edit)) line->setMaxLength(limit > 0 ? limit : 32767);
}

bool EditIsModified(WindowHandle edit) {
  // Covers both single-line edits and the line edit of an editable combo box.
  if (QLineEdit* line = LineEditOf(edit)) return line->isModified();
  if (auto* text = As<QPlainTextEdit>(edit)) return text->document()->isModified();
  return false;
}

void EditSetModified(WindowHandle edit, bool modified) {
  if (QLineEdit* line = LineEditOf(edit)) line->setModified(modified);
  if (auto* text = As<QPlainTextEdit>(edit)) text->document()->setModified(modified);
}

// Works only on single-line edits and editable combo boxes; a negative end means the end of the
// text, so start 2 and end -1 on "hello" select the last three characters.
void EditSetSelection(WindowHandle edit, int start, int end) {
  if (QLineEdit* line = LineEditOf(edit)) {
    if (end < 0) end = static_cast<int>(line->text().size());
    line->setSelection(start, end - start);
  }
}

// Applies only to multi-line edits. It starts from the system's fixed font and asks for a named
// family, while the typewriter hint and fixed pitch keep any fallback font monospaced.
void EditSetFixedPitch(WindowHandle edit) {
  auto* w = As<QPlainTextEdit>(edit);
  if (!w) return;
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setFamily("Liberation Mono");
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  w->setFont(font);
}

}  // namespace tavlin::platform
