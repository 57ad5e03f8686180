// The end-to-end cases of Undo and Redo of plan edits and of the Explain
// Event window: mouse edits taken back and done again by keys and menu, the
// Edit menu naming the steps, and the ledger the window shows compared
// with the one tavlin-tool prints.
#include <QPlainTextEdit>

#include "app/e2e_test_support.h"

namespace tavlin {
namespace {

using namespace e2e;
using UndoEndToEnd = EndToEnd;

constexpr char kUndoPlan[] = "PUndo";

// A week plan starting Monday 2 March 2026: Weld on line 1 for two days,
// Work on line 2, a day of work by "Time for all Resources".
std::string UndoPlanJson() {
  return std::string("{\"planName\": \"") + kUndoPlan +
         "\", \"columnScale\": \"Week\", \"columnWidth\": 100, \"lineHeight\": 25,"
         " \"resolutionCount\": 1, \"resolutionUnit\": \"Days\", \"events\": ["
         "{\"name\": \"Weld\", \"line\": 1, \"startTime\": \"2026-03-02 00:00\","
         " \"calcMethod\": \"Duration\", \"duration\": 172800,"
         " \"assignments\": [{\"resource\": \"Time Only\", \"calendar\": \"Open\", \"usage\": 100}]},"
         "{\"name\": \"Work\", \"line\": 2, \"startTime\": \"2026-03-04 00:00\","
         " \"calcMethod\": \"Time for all Resources\", \"quantityAll\": 86400,"
         " \"assignments\": [{\"resource\": \"Time Only\", \"calendar\": \"Open\", \"usage\": 100}]}]}";
}

void Drop(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
  QTest::mousePress(w, Qt::LeftButton, mods, from);
  QTest::mouseMove(w, (from + to) / 2);
  QTest::mouseMove(w, to);
  QTest::mouseRelease(w, Qt::LeftButton, mods, to);
  Settle();
}

void ClickAt(QWidget* w, QPoint p) {
  QTest::mouseClick(w, Qt::LeftButton, {}, p);
  Settle();
}

QWidget* ExplainWindow() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && top->windowTitle() == "Explain Event") return top;
  }
  return nullptr;
}

// The text of the Explain Event window; empty when it is not open.
std::string ExplainShown() {
  QWidget* window = ExplainWindow();
  auto* text = window ? window->findChild<QPlainTextEdit*>() : nullptr;
  return text ? text->toPlainText().toStdString() : "";
}

bool Enabled(const std::string& popup, const std::string& item) {
  QAction* action = MenuItem(popup, item);
  return action != nullptr && action->isEnabled();
}

// The data directory with plan PUndo, and what the tool says of it.
class UndoData {
 public:
  UndoData(const std::string& base, const std::string& data) : data_(data) {
    fs::create_directories(data);
    EXPECT_EQ(Tool("init " + Quote(data)).code, 0);
    const std::string file = base + "/undo.json";
    std::ofstream(file) << UndoPlanJson();
    EXPECT_EQ(Tool("plan import " + Quote(data) + " " + Quote(file)).code, 0);
  }

  std::string Compute() const { return Tool("plan compute " + Quote(data_) + " " + kUndoPlan).out; }
  std::string Explain(const std::string& event) const {
    return Tool("plan explain " + Quote(data_) + " " + kUndoPlan + " " + event).out;
  }

 private:
  std::string data_;
};

TEST_F(UndoEndToEnd, CtrlZAndCtrlShiftZTakeBackAndRedoMouseEdits) {
  UndoData plans(base_, data_);
  const std::string imported = plans.Compute();
  Start();
  platform::WindowHandle plan = OpenChild(kRadioPlan, kUndoPlan);
  ASSERT_NE(plan, nullptr);
  platform::MdiMaximize(MdiClientWindow, plan);
  Settle();
  QWidget* view = platform::WidgetOf(plan);

  // Undo and Redo head the Edit menu, greyed while there is nothing to do.
  QAction* edit = FindAction(Frame()->menuBar()->actions(), "&Edit");
  ASSERT_TRUE(edit && edit->menu());
  const QList<QAction*> items = edit->menu()->actions();
  ASSERT_GE(items.size(), 2);
  EXPECT_EQ(items[0]->text().toStdString(), "&Undo\tCtrl+Z");
  EXPECT_EQ(items[1]->text().toStdString(), "&Redo\tCtrl+Shift+Z");
  EXPECT_FALSE(items[0]->isEnabled());
  EXPECT_FALSE(items[1]->isEnabled());

  PlanWndView v;
  ASSERT_TRUE(PlanWndViewOf(plan, &v));
  const std::int32_t origin = v.viewOrigin;  // Sunday 1 March
  auto x = [&](int day) { return PlanWndTimeX(plan, origin + (day - 1) * 86400); };
  auto y = [&](int line) { return PlanWndLineY(plan, line); };
  Drop(view, QPoint(x(9) + 1, y(5)), QPoint(x(12) + 1, y(5)));              // create 0003
  Drop(view, QPoint(x(3), y(1)), QPoint(x(3) + x(5) - x(2), y(3)));         // move Weld
  Drop(view, QPoint(x(6), y(3)), QPoint(x(6), y(7)), Qt::ControlModifier);  // copy Weld
  platform::Rect box;
  ASSERT_TRUE(PlanWndEventBox(plan, "Work", &box));
  Drop(view, QPoint(box.right - 1, y(2)), QPoint(x(7), y(2)));              // stretch Work
  EXPECT_TRUE(Enabled("&Edit", "&Undo Stretch of Work\tCtrl+Z"));
  EXPECT_FALSE(Enabled("&Edit", "&Redo\tCtrl+Shift+Z"));
  Shot(platform::OuterWidgetOf(plan), "undo plan edited");
  Key(Qt::Key_S, Qt::ControlModifier);
  const std::string edited = plans.Compute();
  ASSERT_NE(edited, imported);

  // Taken back step by step, the Edit menu naming the next one each time.
  for (const char* step : {"Stretch of Work", "Copy of Weld", "Move of Weld", "Creation of 0003"}) {
    SCOPED_TRACE(step);
    EXPECT_TRUE(Enabled("&Edit", std::string("&Undo ") + step + "\tCtrl+Z"));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Enabled("&Edit", std::string("&Redo ") + step + "\tCtrl+Shift+Z"));
  }
  EXPECT_FALSE(Enabled("&Edit", "&Undo\tCtrl+Z"));
  Shot(Frame(), "undo plan undone");
  // Undone after a Save: the plan is modified again, and saved it is the
  // plan as imported.
  ASSERT_TRUE(PlanWndViewOf(plan, &v));
  EXPECT_TRUE(v.modified);
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(plans.Compute(), imported);

  // Done again, the oldest first: by Ctrl+Shift+Z, Ctrl+Y and the menu.
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(Enabled("&Edit", "&Redo Move of Weld\tCtrl+Shift+Z"));
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(ClickMenu("&Edit", "&Redo Copy of Weld\tCtrl+Shift+Z"));
  Settle();
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(Enabled("&Edit", "&Undo Stretch of Work\tCtrl+Z"));
  EXPECT_FALSE(Enabled("&Edit", "&Redo\tCtrl+Shift+Z"));
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(plans.Compute(), edited);

  // Another kind of window has no steps: Undo greyed, its key does nothing.
  platform::WindowHandle calendar = NewChild(kRadioCalendar);
  ASSERT_NE(calendar, nullptr);
  EXPECT_FALSE(Enabled("&Edit", "&Undo\tCtrl+Z"));
  Key(Qt::Key_Z, Qt::ControlModifier);
  Key(Qt::Key_F4, Qt::ControlModifier);
  EXPECT_TRUE(WaitFor([&] { return !platform::IsWindow(calendar); }));
  Settle();
  EXPECT_EQ(platform::MdiGetActive(MdiClientWindow), plan);
  EXPECT_TRUE(Enabled("&Edit", "&Undo Stretch of Work\tCtrl+Z"));
  EXPECT_EQ(plans.Compute(), edited);
}

TEST_F(UndoEndToEnd, ExplainEventShowsTheToolsLedgerAndFollowsTheSelection) {
  UndoData plans(base_, data_);
  Start();
  platform::WindowHandle plan = OpenChild(kRadioPlan, kUndoPlan);
  ASSERT_NE(plan, nullptr);
  platform::MdiMaximize(MdiClientWindow, plan);
  Settle();
  QWidget* view = platform::WidgetOf(plan);
  EXPECT_FALSE(Enabled("&Info", "&Explain Event..."));

  platform::Rect work;
  ASSERT_TRUE(PlanWndEventBox(plan, "Work", &work));
  ClickAt(view, QPoint((work.left + work.right) / 2, (work.top + work.bottom) / 2));
  EXPECT_TRUE(Enabled("&Info", "&Explain Event..."));
  EXPECT_TRUE(ClickMenu("&Info", "&Explain Event..."));
  ASSERT_TRUE(WaitFor([] { return ExplainWindow() != nullptr; }));
  Shot(ExplainWindow(), "explain event Work");
  EXPECT_EQ(ExplainShown(), plans.Explain("Work"));
  // Back to the plan, as a user clicks into the frame.
  Frame()->activateWindow();
  Settle();

  // Weld selected: the window shows Weld's ledger.
  platform::Rect weld;
  ASSERT_TRUE(PlanWndEventBox(plan, "Weld", &weld));
  const int weldY = (weld.top + weld.bottom) / 2;
  ClickAt(view, QPoint(weld.left + 5, weldY));
  EXPECT_EQ(ExplainShown(), plans.Explain("Weld"));

  // Weld moved to line 4: after the reload the ledger is the saved plan's.
  Drop(view, QPoint(weld.left + 5, weldY), QPoint(weld.left + 5, PlanWndLineY(plan, 4)));
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_NE(ExplainShown().find("on line 4"), std::string::npos) << ExplainShown();
  EXPECT_EQ(ExplainShown(), plans.Explain("Weld"));
  // And undone: line 1 again.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NE(ExplainShown().find("on line 1"), std::string::npos) << ExplainShown();

  // The plan window closed: its Explain Event window goes with it.
  Modal().Expect("Plan", [](QWidget* d) { ClickButtonText(d, "No"); });
  Key(Qt::Key_F4, Qt::ControlModifier);
  EXPECT_TRUE(WaitFor([&] { return Modal().Idle() && !platform::IsWindow(plan); }));
  EXPECT_EQ(ExplainWindow(), nullptr);

  // Open again when the program ends: it goes with the frame.
  plan = OpenChild(kRadioPlan, kUndoPlan);
  ASSERT_NE(plan, nullptr);
  ASSERT_TRUE(PlanWndEventBox(plan, "Work", &work));
  ClickAt(platform::WidgetOf(plan), QPoint((work.left + work.right) / 2, (work.top + work.bottom) / 2));
  EXPECT_TRUE(ClickMenu("&Info", "&Explain Event..."));
  EXPECT_EQ(ExplainShown(), plans.Explain("Work"));
}

}  // namespace
}  // namespace tavlin
