// The input trace: with TAVLIN_TRACE=FILE set, the program appends one line
// to FILE for each thing a person at the screen sees change: a window,
// dialog, message box or popup shown or hidden (with where it is and, for
// a popup menu, where each of its items is), the menu bar's items, and the
// widget that has the keyboard focus. It only watches; nothing in it acts
// on the program. The end-to-end layer under a real X server drives the
// program with X input alone and waits on these lines.
//
// Each line is tab-separated: a word saying what happened, then its fields.
// Texts have tabs and line breaks written as blanks.
//   shown   CLASS  TITLE  X Y W H [TEXT]        (TEXT: a message box's)
//   moved   CLASS  TITLE  X Y W H
//   painted CLASS  TITLE
//   childpainted TITLE                          (a frame child's contents, once
//                                               painted and on the screen)
//   scrollbar TITLE  H|V  X Y W H  SX SY SW SH  (a frame child's bar as drawn:
//                                               the bar, then its thumb)
//   hidden  CLASS  TITLE
//   activated TITLE / deactivated TITLE      (the window that takes the keys)
//   press   CLASS  X Y / release CLASS X Y      (a mouse button, where)
//   key     CLASS  KEY                          (a key pressed, before the
//                                               program acts on it)
//   hover   MENU   TEXT                         (the item under the keys)
//   child   TITLE  X Y W H                      (a frame child's client area)
//   childhidden TITLE
//   item    MENU   TEXT   ENABLED X Y W H       (just before "shown QMenu")
//   menubar TEXT   X Y W H                      (each item of the bar)
//   focus   WINDOW CLASS  ID  TEXT  X Y W H     (ID: the control's id or 0)
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QSet>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <cstdlib>

#include "platform/qt_window.h"

namespace tavlin::platform {
namespace {

QString Clean(QString text) {
  text.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
  return text;
}

QString Box(const QRect& r) {
  return QString("%1\t%2\t%3\t%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString TitleOf(const QWidget* w) {
  if (auto* menu = qobject_cast<const QMenu*>(w)) return Clean(menu->title());
  return Clean(w->windowTitle());
}

class InputTrace : public QObject {
 public:
  explicit InputTrace(const QString& path) : QObject(qApp), file_(path) {
    file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    QObject::connect(qApp, &QApplication::focusChanged, this,
                     [this](QWidget*, QWidget* now) { Focus(now); });
  }

  bool eventFilter(QObject* obj, QEvent* e) override {
    if (!obj->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(obj);
    switch (e->type()) {
      case QEvent::Show:
        if (w->isWindow()) Shown(w);
        if (auto* bar = qobject_cast<QMenuBar*>(w)) Bar(bar);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) Child(sub);
        break;
      case QEvent::Hide:
        if (w->isWindow()) Line("hidden\t" + ClassOf(w) + "\t" + TitleOf(w));
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) Line("childhidden\t" + TitleOf(sub));
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
        // Once for each press and release, however far it propagates: the
        // copies a parent sees have the same time stamp.
        if (const auto* me = static_cast<QMouseEvent*>(e);
            me->timestamp() != last_mouse_time_ || e->type() != last_mouse_type_) {
          last_mouse_time_ = me->timestamp();
          last_mouse_type_ = e->type();
          const QPointF at = me->globalPosition();
          Line(QString(e->type() == QEvent::MouseButtonPress ? "press" : "release") + "\t" +
               ClassOf(w) + "\t" + QString::number(qRound(at.x())) + "\t" +
               QString::number(qRound(at.y())));
        }
        break;
      case QEvent::KeyPress:
        if (const auto* ke = static_cast<QKeyEvent*>(e);
            ke->timestamp() != last_key_time_ || ke->key() != last_key_) {
          last_key_time_ = ke->timestamp();
          last_key_ = ke->key();
          Line("key\t" + ClassOf(w) + "\t" + QKeySequence(ke->key()).toString());
        }
        break;
      case QEvent::WindowActivate:
        if (w->isWindow()) Line("activated\t" + TitleOf(w));
        break;
      case QEvent::WindowDeactivate:
        if (w->isWindow()) Line("deactivated\t" + TitleOf(w));
        break;
      case QEvent::Paint:
        if (w->isWindow()) Line("painted\t" + ClassOf(w) + "\t" + TitleOf(w));
        // A frame child's contents: said once the paint is done, which is
        // before the next turn of the event loop, and the X server has drawn
        // it too once the connection is synced, so a picture taken after the
        // line shows the paint.
        if (!w->isWindow() && !qobject_cast<QScrollBar*>(w)) {
          QMdiSubWindow* sub = nullptr;
          for (QWidget* p = w->parentWidget(); p && !sub; p = p->parentWidget()) {
            sub = qobject_cast<QMdiSubWindow*>(p);
          }
          if (sub && sub != w && !painted_.contains(sub)) {
            painted_.insert(sub);
            QTimer::singleShot(0, this, [this, key = static_cast<const QMdiSubWindow*>(sub), title = TitleOf(sub)] {
              painted_.remove(key);
              QGuiApplication::sync();
              Line("childpainted\t" + title);
            });
          }
        }
        if (auto* bar = qobject_cast<QScrollBar*>(w)) Scroll(bar);
        break;
      case QEvent::Resize:
      case QEvent::Move:
        if (auto* bar = qobject_cast<QMenuBar*>(w); bar && bar->isVisible()) Bar(bar);
        if (w->isWindow() && w->isVisible() && !qobject_cast<QMenu*>(w)) {
          Line("moved\t" + ClassOf(w) + "\t" + TitleOf(w) + "\t" + Box(w->frameGeometry()));
          // What is inside moved on the screen with it.
          if (auto* frame = qobject_cast<QMainWindow*>(w)) {
            if (frame->menuBar()->isVisible()) Bar(frame->menuBar());
            for (QMdiSubWindow* sub : frame->findChildren<QMdiSubWindow*>()) {
              if (sub->isVisible()) Child(sub);
            }
          }
        }
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->isVisible()) Child(sub);
        break;
      case QEvent::WindowTitleChange:
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->isVisible()) Child(sub);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  static QString ClassOf(const QWidget* w) { return w->metaObject()->className(); }

  void Line(const QString& text) {
    if (!file_.isOpen()) return;
    file_.write((text + "\n").toUtf8());
  }

  // A popup's items go out before its line, in the same write: the file
  // grows in order, so a reader that has the popup's line has its items
  // (a read may end in the middle of one write).
  void Shown(QWidget* w) {
    QString shown = "shown\t" + ClassOf(w) + "\t" + TitleOf(w) + "\t" + Box(w->frameGeometry());
    if (auto* box = qobject_cast<QMessageBox*>(w)) shown += "\t" + Clean(box->text());
    QString line;
    if (auto* menu = qobject_cast<QMenu*>(w)) {
      if (!menu->property("tavlinTraced").toBool()) {
        menu->setProperty("tavlinTraced", true);
        QObject::connect(menu, &QMenu::hovered, this, [this, menu](QAction* a) {
          Line("hover\t" + TitleOf(menu) + "\t" + Clean(a->text()));
        });
      }
      for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        const QRect r = menu->actionGeometry(a);
        line += "item\t" + TitleOf(menu) + "\t" + Clean(a->text()) + "\t" +
                (a->isEnabled() ? "1" : "0") + "\t" +
                Box(QRect(menu->mapToGlobal(r.topLeft()), r.size())) + "\n";
      }
    }
    Line(line + shown);
  }

  void Bar(QMenuBar* bar) {
    QStringList lines;
    for (QAction* a : bar->actions()) {
      const QRect r = bar->actionGeometry(a);
      if (r.isEmpty()) continue;
      lines << "menubar\t" + Clean(a->text()) + "\t" +
                   Box(QRect(bar->mapToGlobal(r.topLeft()), r.size()));
    }
    if (!lines.isEmpty()) Line(lines.join('\n'));
  }

  // A child window of the frame: where its client area is on the screen.
  void Child(QMdiSubWindow* sub) {
    QWidget* inner = sub->widget();
    if (inner == nullptr) return;
    Line("child\t" + TitleOf(sub) + "\t" +
         Box(QRect(inner->mapToGlobal(QPoint(0, 0)), inner->size())));
  }

  // A frame child's scroll bar and where its thumb is, when either changed.
  void Scroll(QScrollBar* bar) {
    QMdiSubWindow* sub = nullptr;
    for (QWidget* p = bar->parentWidget(); p && !sub; p = p->parentWidget()) {
      sub = qobject_cast<QMdiSubWindow*>(p);
    }
    if (sub == nullptr) return;
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.subControls = QStyle::SC_All;
    const QRect thumb =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    const QString line = "scrollbar\t" + TitleOf(sub) + "\t" +
                         (bar->orientation() == Qt::Horizontal ? "H" : "V") + "\t" +
                         Box(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())) + "\t" +
                         Box(QRect(bar->mapToGlobal(thumb.topLeft()), thumb.size()));
    QString& last = bars_[bar];
    if (line == last) return;
    last = line;
    Line(line);
  }

  void Focus(QWidget* now) {
    if (now == nullptr) return;
    QWidget* top = now->window();
    QString where = Clean(top->windowTitle());
    // Inside the frame, the child window that holds the focus.
    for (QWidget* p = now; p && p != top; p = p->parentWidget()) {
      if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
        where += " / " + Clean(sub->windowTitle());
        break;
      }
    }
    const Window* layer = WindowOfWidget(now, false);
    QString text;
    if (auto* b = qobject_cast<QAbstractButton*>(now)) {
      text = b->text();
    } else if (auto* e = qobject_cast<QLineEdit*>(now)) {
      text = e->text();
    } else if (auto* c = qobject_cast<QComboBox*>(now)) {
      text = c->currentText();
    }
    Line("focus\t" + where + "\t" + ClassOf(now) + "\t" + QString::number(layer ? layer->id : 0) +
         "\t" + Clean(text) + "\t" + Box(QRect(now->mapToGlobal(QPoint(0, 0)), now->size())));
  }

  QFile file_;
  QHash<const QScrollBar*, QString> bars_;
  QSet<const QMdiSubWindow*> painted_;  // a line is on its way
  quint64 last_mouse_time_ = 0;
  quint64 last_key_time_ = 0;
  int last_key_ = 0;
  QEvent::Type last_mouse_type_ = QEvent::None;
};

}  // namespace

void StartInputTrace() {
  const char* path = std::getenv("TAVLIN_TRACE");
  if (path == nullptr || *path == '\0' || qApp == nullptr) return;
  static QPointer<InputTrace> trace;
  if (trace) return;
  trace = new InputTrace(QString::fromLocal8Bit(path));
  qApp->installEventFilter(trace);
}

}  // namespace tavlin::platform
