// The fixture of the end-to-end suite: the program as users start it,
// started through AppStart, the start-up main() runs, on the offscreen platform with a fresh settings directory
// (TAVLIN_HOME) and data directory (TAVLIN_DATA), and driven only by key
// presses and mouse clicks delivered to the real widgets through the
// toolkit's event system. What it checks on disk it reads with tavlin-tool.
//
// Modal dialogs and message boxes run nested loops: the action for the next
// one is queued before the click that opens it, and a timer hands it over
// once the dialog is up. With TAVLIN_SHOTS=DIR set, a picture of every
// window and dialog the suite opens is saved in DIR.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "app/app_start.h"
#include "app/e2e_trace_test_support.h"
#include "calendar_window/calendar_window.h"
#include "catalog/catalog.h"
#include "plan_window/plan_window.h"
#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "platform/help.h"
#include "platform/mdi.h"
#include "platform/test_hooks.h"
#include "platform/widget_of.h"
#include "platform/window.h"
#include "resource_window/resource_window.h"
#include "shell/shell.h"

namespace tavlin {
namespace e2e {

namespace fs = std::filesystem;

// --- pictures --------------------------------------------------------------------

inline void Shot(QWidget* widget, const std::string& name) {
  const char* dir = std::getenv("TAVLIN_SHOTS");
  if (dir == nullptr || *dir == '\0' || widget == nullptr) return;
  static std::map<std::string, int> taken;
  std::string file = name;
  for (char& c : file) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  // One picture of each window and dialog is enough.
  if (++taken[file] > 1) return;
  fs::create_directories(dir);
  widget->grab().save(QString::fromStdString(std::string(dir) + "/" + file + ".png"));
}

// --- modal dialogs ---------------------------------------------------------------

// Hands each modal dialog or message box that opens to the next queued
// action, through the event queue, so that the nested loop of the dialog
// runs the action. A dialog nobody expected fails the test and is closed.
class ModalHandler {
 public:
  using Action = std::function<void(QWidget* modal)>;

  ModalHandler() { qApp->installEventFilter(&watch_); }
  ~ModalHandler() { qApp->removeEventFilter(&watch_); }

  // The next dialog's title begins with `title`.
  void Expect(const std::string& title, Action action) {
    queue_.push_back({title, std::move(action)});
  }
  bool Idle() const { return queue_.empty() && !busy_; }
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  struct Queued {
    std::string title;
    Action action;
  };

  // Sees each modal window as it is shown; it is handed over once the
  // nested loop that shows it runs.
  class Watch : public QObject {
   public:
    explicit Watch(ModalHandler* handler) : handler_(handler) {}
    bool eventFilter(QObject* obj, QEvent* e) override {
      if (e->type() == QEvent::Show && obj->isWidgetType()) {
        auto* w = static_cast<QWidget*>(obj);
        if (w->isWindow() && w->isModal()) {
          QPointer<QWidget> guard(w);
          QTimer::singleShot(0, w, [this, guard] {
            if (guard) handler_->Opened(guard);
          });
        }
      }
      return false;
    }

   private:
    ModalHandler* handler_;
  };

  void Opened(QWidget* modal) {
    if (!modal->isVisible()) return;
    const std::string title = modal->windowTitle().toStdString();
    opened_.push_back(title);
    Shot(modal, "dialog " + title);
    CheckLabelsFit(modal);
    if (queue_.empty()) {
      ADD_FAILURE() << "Unexpected dialog \"" << title << "\"";
      Close(modal);
      return;
    }
    Queued next = std::move(queue_.front());
    queue_.pop_front();
    EXPECT_EQ(title.substr(0, next.title.size()), next.title);
    busy_ = true;
    next.action(modal);
    busy_ = false;
  }

  // The program's own dialogs: every push button shows its whole label
  // with room to spare around it.
  static void CheckLabelsFit(QWidget* modal) {
    // The program's dialogs and message boxes: no minimise or maximise.
    if (platform::WindowOfNativeWidget(modal) != nullptr || qobject_cast<QMessageBox*>(modal)) {
      EXPECT_FALSE(modal->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
          << modal->windowTitle().toStdString();
    }
    if (platform::WindowOfNativeWidget(modal) == nullptr) return;
    for (QPushButton* b : modal->findChildren<QPushButton*>()) {
      const QString text = QString(b->text()).remove('&');
      EXPECT_LE(b->fontMetrics().horizontalAdvance(text) + 8, b->width())
          << modal->windowTitle().toStdString() << ": " << text.toStdString();
    }
  }

  static void Close(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  }

  Watch watch_{this};
  std::deque<Queued> queue_;
  std::vector<std::string> opened_;
  bool busy_ = false;
};

// --- the user's hands --------------------------------------------------------------

// Runs the event loop until `done` holds; false when it never does (the
// limit only keeps a broken test from hanging).
inline bool WaitFor(const std::function<bool()>& done, int milliseconds = 5000) {
  QDeadlineTimer deadline(milliseconds);
  while (!done()) {
    if (deadline.hasExpired()) return done();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    platform::RunPostedMessages();
  }
  return true;
}

// Lets the program finish what the last input started: the toolkit's
// events and the messages posted meanwhile, until none is left.
inline void Settle() { platform::RunPostedMessages(); }

inline QMainWindow* Frame() {
  return qobject_cast<QMainWindow*>(platform::OuterWidgetOf(FrameWindow));
}

inline QAction* FindAction(const QList<QAction*>& actions, const std::string& text) {
  for (QAction* a : actions) {
    if (a->text().toStdString() == text) return a;
  }
  return nullptr;
}

// The menu item `item` of the frame's popup `popup`, or nullptr.
inline QAction* MenuItem(const std::string& popup, const std::string& item) {
  QMainWindow* frame = Frame();
  if (!frame) return nullptr;
  QAction* top = FindAction(frame->menuBar()->actions(), popup);
  if (!top || !top->menu()) return nullptr;
  return FindAction(top->menu()->actions(), item);
}

// The popup menu open now, or nullptr.
inline QMenu* OpenPopup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// Opens the popup with a click on the menu bar and clicks the item; false
// when the item is greyed (the popup is closed again with Escape).
inline bool ClickMenu(const std::string& popup, const std::string& item) {
  QMainWindow* frame = Frame();
  if (!frame) return false;
  QMenuBar* bar = frame->menuBar();
  QAction* top = FindAction(bar->actions(), popup);
  EXPECT_NE(top, nullptr) << popup;
  if (!top) return false;
  QMenu* menu = top->menu();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
  if (!WaitFor([&] { return menu->isVisible(); }, 1000)) {
    ADD_FAILURE() << "The menu " << popup << " did not open";
    return false;
  }
  Shot(menu, "menu " + popup);
  QAction* action = FindAction(menu->actions(), item);
  EXPECT_NE(action, nullptr) << item;
  if (!action || !action->isEnabled()) {
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible()) << "Escape left the menu " << popup << " open";
    return false;
  }
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  Settle();
  return true;
}

// The letter after "&" in a menu text.
inline Qt::Key MnemonicOf(const std::string& text) {
  const auto amp = text.find('&');
  if (amp == std::string::npos || amp + 1 >= text.size()) return Qt::Key_unknown;
  return static_cast<Qt::Key>(QChar(text[amp + 1]).toUpper().unicode());
}

// Opens the popup with Alt and its letter, as a keyboard user does; the
// popup, or nullptr when it did not open.
inline QMenu* OpenMenuByKey(const std::string& popup) {
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Frame();
  QTest::keyClick(target, MnemonicOf(popup), Qt::AltModifier);
  QMenu* menu = OpenPopup();
  EXPECT_NE(menu, nullptr) << "Alt+" << popup << " opened no menu";
  if (menu) {
    EXPECT_EQ(menu->title().toStdString(), popup);
  }
  return menu;
}

// Chooses the item by keys: Alt and the popup's letter, then the item's
// letter; false when the item is greyed (its letter does nothing and
// Escape closes the menu).
inline bool KeyMenu(const std::string& popup, const std::string& item) {
  QMenu* menu = OpenMenuByKey(popup);
  if (!menu) return false;
  QAction* action = FindAction(menu->actions(), item);
  EXPECT_NE(action, nullptr) << item;
  if (!action) return false;
  QTest::keyClick(menu, MnemonicOf(item));
  if (!action->isEnabled()) {
    EXPECT_TRUE(menu->isVisible()) << "A greyed item's letter closed " << popup;
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible()) << "Escape left the menu " << popup << " open";
    return false;
  }
  Settle();
  return true;
}

// The widget with the keyboard focus in the frame, or the frame.
inline QWidget* KeyTarget() {
  if (QWidget* focus = QApplication::focusWidget()) return focus;
  if (platform::WindowHandle active = platform::MdiGetActive(MdiClientWindow)) {
    if (QWidget* w = platform::WidgetOf(active)) return w;
  }
  return Frame();
}

// The widget of `dialog` that has the keyboard focus, or the dialog.
inline QWidget* FocusIn(QWidget* dialog) {
  QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && dialog->isAncestorOf(focus) ? focus : dialog;
}

inline void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(KeyTarget(), static_cast<Qt::Key>(key), modifiers);
  Settle();
}

inline QWidget* Control(QWidget* dialog, int id) {
  return platform::WidgetOf(platform::GetDlgItem(platform::WindowOfNativeWidget(dialog), id));
}

inline void Click(QWidget* dialog, int id) {
  QWidget* w = Control(dialog, id);
  ASSERT_NE(w, nullptr) << "control " << id;
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

inline void ClickButtonText(QWidget* box, const std::string& text) {
  for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
    if (b->text().remove('&').toStdString() == QString::fromStdString(text).remove('&').toStdString()) {
      QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
      return;
    }
  }
  ADD_FAILURE() << "No button \"" << text << "\" in \"" << box->windowTitle().toStdString()
                << "\"";
}

// Replaces the text of an edit field as a user does: click, select all,
// delete, type.
inline void TypeInto(QWidget* w, const std::string& text) {
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_Delete);
  QTest::keyClicks(w, QString::fromStdString(text));
}

inline void Type(QWidget* dialog, int id, const std::string& text) {
  QWidget* w = Control(dialog, id);
  ASSERT_NE(w, nullptr) << "control " << id;
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_Delete);
  QTest::keyClicks(w, QString::fromStdString(text));
}

// Clicks the line of a list box that shows `text`.
inline void ClickListLine(QWidget* dialog, int id, const std::string& text) {
  auto* list = qobject_cast<QListWidget*>(Control(dialog, id));
  ASSERT_NE(list, nullptr);
  const auto items = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
  ASSERT_FALSE(items.isEmpty()) << text;
  list->scrollToItem(items.front());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(items.front()).center());
}

// --- the fixture -----------------------------------------------------------------

// Whether `path` holds a PDF file.
inline bool IsPdf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  return head == "%PDF-";
}

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kOpenList = 104;
inline constexpr int kRadioPlan = 311;
inline constexpr int kRadioResource = 312;
inline constexpr int kRadioCalendar = 313;
inline constexpr int kNameEdit = 105;

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeTestDirectories("e2e_", &base_, &home_, &data_);
    ::setenv("TAVLIN_HOME", home_.c_str(), 1);
    ::setenv("TAVLIN_DATA", data_.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    start_dir_ = fs::current_path();
  }

  void TearDown() override {
    if (FrameWindow != nullptr) {
      // Nothing is left to ask about: the program ends as at a logout.
      ShellEndWithoutUser(false);
      WaitFor([] { return FrameWindow == nullptr; }, 2000);
    }
    handler_.reset();
    // The quit message of the end has been seen outside a message loop:
    // a loop takes it back, or the next start's first dialog would end
    // at once.
    if (!platform::PumpWaitingMessages()) {
      platform::PostQuitMessage(0);
      AppRun();
    }
    AppEnd();
    fs::current_path(start_dir_);
    fs::remove_all(base_);
  }

  // Starts the program as main() does; the Open dialog of the first attach
  // (`first`) is answered by `open`. Without it, the first dialog (Open,
  // or Welcome on a directory with nothing to open) is cancelled.
  void Start(ModalHandler::Action open = nullptr, const std::string& first = "Open") {
    static char arg0[] = "tavlin";
    static char* argv[] = {arg0, nullptr};
    static int argc = 1;
    // The attach and its Open dialog wait for the event loop.
    ASSERT_EQ(AppStart(argc, argv), 1);
    handler_ = std::make_unique<ModalHandler>();
    if (open) {
      handler_->Expect(first, open);
    } else {
      handler_->Expect("", [](QWidget* d) { Click(d, kIdCancel); });
    }
    ASSERT_NE(Frame(), nullptr);
    Frame()->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return handler_->Idle(); }));
    Settle();
    Shot(Frame(), "frame");
  }

  ModalHandler& Modal() { return *handler_; }

  // Opens `name` of a kind through File > Open, by clicks.
  // A new data directory holding the plan of `json` (as tavlin-tool plan
  // import reads it), the program started, and the plan `name` opened by
  // File > Open; nullptr when any step fails.
  platform::WindowHandle StartWithPlan(const std::string& json, const std::string& name) {
    fs::create_directories(data_);
    const std::string file = base_ + "/start-plan.json";
    std::ofstream(file) << json;
    const bool made = Tool("init " + Quote(data_)).code == 0 &&
                      Tool("plan import " + Quote(data_) + " " + Quote(file)).code == 0;
    EXPECT_TRUE(made) << "the plan of " << file << " was not imported";
    if (!made) return nullptr;
    Start();
    return OpenChild(kRadioPlan, name);
  }

  platform::WindowHandle OpenChild(int radio, const std::string& name) {
    Modal().Expect("Open", [=](QWidget* d) {
      Click(d, radio);
      ClickListLine(d, kOpenList, name);
      Click(d, kIdOk);
    });
    EXPECT_TRUE(ClickMenu("&File", "&Open...\tCtrl+O"));
    EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
    Settle();
    platform::WindowHandle child = platform::MdiGetActive(MdiClientWindow);
    if (child) Shot(platform::OuterWidgetOf(child), platform::GetWindowText(child));
    return child;
  }

  // A new child of a kind through File > New.
  platform::WindowHandle NewChild(int radio) {
    Modal().Expect("New", [=](QWidget* d) {
      Click(d, radio);
      Click(d, kIdOk);
    });
    EXPECT_TRUE(ClickMenu("&File", "&New...\tCtrl+N"));
    EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
    Settle();
    platform::WindowHandle child = platform::MdiGetActive(MdiClientWindow);
    if (child) Shot(platform::OuterWidgetOf(child), platform::GetWindowText(child) + " new");
    return child;
  }

  std::vector<platform::WindowHandle> Children() {
    std::vector<platform::WindowHandle> out;
    platform::EnumChildWindows(MdiClientWindow, [&](platform::WindowHandle c) {
      if (platform::GetWindow(c, platform::kGwOwner) == nullptr) out.push_back(c);
      return true;
    });
    return out;
  }

  // The files of the data and settings directories, for "nothing changed".
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const std::string& dir : {data_, home_}) {
      for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name == "tavlin.LOG" || name.rfind("~ZT", 0) == 0) continue;
        files[entry.path().string()] = ReadAll(entry.path().string());
      }
    }
    return files;
  }

  std::string base_, home_, data_;
  fs::path start_dir_;
  std::unique_ptr<ModalHandler> handler_;
};

}  // namespace e2e
}  // namespace tavlin
