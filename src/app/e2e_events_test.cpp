// The end-to-end cases of the event dialogs: events created and edited
// through the dialogs by keyboard and mouse, seen on the grid, and their
// figures read back from disk with the tool and compared with what the
// dialog showed; lines inserted and deleted from the Edit menu.
#include <QCheckBox>

#include "app/e2e_test_support.h"
#include "resources/event_dialogs.h"

namespace tavlin {
namespace {

using namespace e2e;
using EventDialogs = EndToEnd;

constexpr const char* kPlanJson =
    "{\"planName\": \"Shop\", \"columnScale\": \"Week\", \"columnWidth\": 100, \"lineHeight\": 25,"
    " \"resolutionCount\": 1, \"resolutionUnit\": \"Days\", \"events\": ["
    "{\"name\": \"Weld\", \"line\": 1, \"startTime\": \"2026-03-02 00:00\","
    " \"calcMethod\": \"Duration\", \"duration\": 172800,"
    " \"assignments\": [{\"resource\": \"Time Only\", \"calendar\": \"Open\", \"usage\": 100}]}]}";

// What the event dialog showed when OK was pressed.
struct Shown {
  std::string end, duration, total, totalCost, totalIncome;
};

Shown ShownIn(QWidget* d) {
  platform::WindowHandle dialog = platform::WindowOfNativeWidget(d);
  auto text = [&](int id) { return platform::GetDlgItemText(dialog, id); };
  return {text(kIdEventEnd), text(kIdEventDuration), text(kIdEventTotalTime), text(kIdEventTotalCost),
          text(kIdEventTotalIncome)};
}

// The line of `name` in the tool's computed figures, empty when none.
std::string ComputedLine(const std::string& computed, const std::string& name) {
  std::istringstream in(computed);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(name + ",", 0) == 0) return line;
  }
  return "";
}

// The tool's "2026-03-10 00:00:00" as the dialog shows it: "03/10/26 00:00".
std::string AsShown(const std::string& time) {
  if (time.size() < 16) return time;
  return time.substr(5, 2) + "/" + time.substr(8, 2) + "/" + time.substr(2, 2) + " " + time.substr(11, 5);
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}


TEST_F(EventDialogs, EventsMadeAndEditedInTheDialogsAreOnTheGridAndOnDisk) {
  platform::WindowHandle plan = StartWithPlan(kPlanJson, "Shop");
  ASSERT_NE(plan, nullptr);
  platform::MdiMaximize(MdiClientWindow, plan);
  Settle();
  QWidget* view = platform::WidgetOf(plan);

  // A new event from the Edit menu, filled in by keyboard: eight-hour days.
  Shown pack;
  Modal().Expect("Event Information", [&](QWidget* d) {
    Type(d, kIdEventName, "Pack");
    QTest::keyClick(FocusIn(d), Qt::Key_Tab);  // to the line
    QTest::keyClicks(FocusIn(d), "5");
    Type(d, kIdEventStart, "3/9/26 8:00");
    QWidget* method = Control(d, kIdEventMethod);
    method->setFocus();
    QTest::keyClick(method, Qt::Key_Down);  // "Time for all Resources"
    // The method shows its amount as 0 days, 0 hours, 0 minutes.
    EXPECT_EQ(platform::GetDlgItemText(platform::WindowOfNativeWidget(d), kIdEventHours), "0");
    Click(d, kIdEventDayIs8Hours);
    Type(d, kIdEventDays, "2");
    Click(d, kIdEventCalculate);
    Shot(d, "event dialog Pack");
    pack = ShownIn(d);
    // Back in a field, Enter presses OK, the default button.
    QWidget* name = Control(d, kIdEventName);
    QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
    QTest::keyClick(name, Qt::Key_Return);
  });
  ASSERT_TRUE(ClickMenu("&Edit", "&New..."));
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  Settle();
  EXPECT_EQ(pack.total, "16 hours ");
  EXPECT_EQ(pack.end, "03/10/26 00:00");
  platform::Rect box;
  ASSERT_TRUE(PlanWndEventBox(plan, "Pack", &box));
  PlanWndView v;
  ASSERT_TRUE(PlanWndViewOf(plan, &v));  // the view begins on Sunday 1 March
  EXPECT_EQ(box.left, PlanWndTimeX(plan, v.viewOrigin + 8 * 86400 + 8 * 3600));
  const int packY = PlanWndLineY(plan, 5);
  EXPECT_TRUE(box.top <= packY && packY <= box.bottom);

  // Weld edited by mouse: a click selects it, a second click opens it.
  ASSERT_TRUE(PlanWndEventBox(plan, "Weld", &box));
  const int weldWidth = box.right - box.left;
  const QPoint onWeld((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  Shown weld;
  const std::string pdf = (fs::path(data_) / "weld.pdf").string();
  Modal().Expect("Event Information", [&](QWidget* d) {
    EXPECT_EQ(platform::GetDlgItemText(platform::WindowOfNativeWidget(d), kIdEventName), "Weld");
    Type(d, kIdEventDays, "3");
    Type(d, kIdEventFixedCost, "12.50");
    Type(d, kIdEventFixedIncome, "1234.5");
    Click(d, kIdEventCalculate);
    Shot(d, "event dialog Weld");
    weld = ShownIn(d);
    // Print: the event detail, straight to the printer (a PDF here).
    platform::SetSaveFileAnswerForTest([&](platform::WindowHandle, std::string* path) {
      *path = pdf;
      return true;
    });
    Click(d, kIdEventPrint);
    WaitFor([&] { return fs::exists(pdf); });
    platform::SetSaveFileAnswerForTest({});
    Click(d, kIdOk);
  });
  QTest::mouseClick(view, Qt::LeftButton, {}, onWeld);
  Settle();
  QTest::mouseClick(view, Qt::LeftButton, {}, onWeld);
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  Settle();
  EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
  EXPECT_EQ(weld.end, "03/05/26 00:00");
  EXPECT_EQ(weld.totalCost, "12.50");
  EXPECT_EQ(weld.totalIncome, "1,234.50");
  ASSERT_TRUE(PlanWndEventBox(plan, "Weld", &box));
  EXPECT_GT(box.right - box.left, weldWidth);

  // An event after Weld: its start comes from Weld and cannot be typed.
  Shown after;
  Modal().Expect("Event Information", [&](QWidget* d) {
    Type(d, kIdEventName, "After");
    Type(d, kIdEventLine, "6");
    Modal().Expect("Predecessors", [](QWidget* p) {
      ClickListLine(p, kIdPriorExisting, "Weld");
      Click(p, kIdListInsert);
      Shot(p, "predecessors dialog");
      Click(p, kIdOk);
    });
    Click(d, kIdEventPredecessors);
    EXPECT_FALSE(Control(d, kIdEventStart)->isEnabled());
    Type(d, kIdEventDays, "1");
    Modal().Expect("Resources", [](QWidget* r) {
      Shot(r, "resources dialog");
      Click(r, kIdOk);
    });
    Click(d, kIdEventResources);
    Click(d, kIdEventCalculate);
    Shot(d, "event dialog After");
    after = ShownIn(d);
    Click(d, kIdOk);
  });
  ASSERT_TRUE(ClickMenu("&Edit", "&New..."));
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  Settle();
  EXPECT_EQ(after.end, "03/06/26 00:00");
  ASSERT_TRUE(PlanWndEventBox(plan, "After", &box));
  Shot(platform::OuterWidgetOf(plan), "plan with dialog events");

  Key(Qt::Key_S, Qt::ControlModifier);
  Settle();
  const ToolResult computed = Tool("plan compute " + Quote(data_) + " Shop");
  ASSERT_EQ(computed.code, 0) << computed.out;
  // name,line,start,end,duration,quantityAll,quantityPerResource,cost,income,fixedCost,fixedIncome
  const std::vector<std::string> p = Fields(ComputedLine(computed.out, "Pack"));
  ASSERT_EQ(p.size(), 11u) << computed.out;
  EXPECT_EQ(p[1], "5");
  EXPECT_EQ(AsShown(p[3]), pack.end);
  EXPECT_EQ(p[5], "57600");
  const std::vector<std::string> w = Fields(ComputedLine(computed.out, "Weld"));
  ASSERT_EQ(w.size(), 11u);
  EXPECT_EQ(AsShown(w[3]), weld.end);
  EXPECT_EQ(w[9], "1250");
  EXPECT_EQ(w[10], "123450");
  const std::vector<std::string> a = Fields(ComputedLine(computed.out, "After"));
  ASSERT_EQ(a.size(), 11u);
  EXPECT_EQ(AsShown(a[2]), weld.end);
  EXPECT_EQ(AsShown(a[3]), after.end);

  // Lines from the Edit menu: one inserted before line 1, then line 2
  // (Weld, After's predecessor) refused, then line 1 deleted again.
  Modal().Expect("Insert Line", [](QWidget* d) {
    Type(d, kIdLineNumber, "1");
    Shot(d, "insert line dialog");
    Click(d, kIdOk);
  });
  ASSERT_TRUE(ClickMenu("&Edit", "&Insert Line..."));
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  Modal().Expect("Delete Line", [](QWidget* d) {
    Type(d, kIdLineNumber, "2");
    Click(d, kIdOk);
  });
  Modal().Expect("Delete", [](QWidget* message) { ClickButtonText(message, "OK"); });
  ASSERT_TRUE(ClickMenu("&Edit", "D&elete Line..."));
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  Settle();
  Key(Qt::Key_S, Qt::ControlModifier);
  Settle();
  std::string lines = Tool("plan compute " + Quote(data_) + " Shop").out;
  EXPECT_EQ(Fields(ComputedLine(lines, "Weld"))[1], "2");
  EXPECT_EQ(Fields(ComputedLine(lines, "Pack"))[1], "6");
  EXPECT_EQ(Fields(ComputedLine(lines, "After"))[1], "7");
  Modal().Expect("Delete Line", [](QWidget* d) {
    Type(d, kIdLineNumber, "1");
    Click(d, kIdOk);
  });
  ASSERT_TRUE(ClickMenu("&Edit", "D&elete Line..."));
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  Settle();

  // Pack deleted with the Del key, through the event picker.
  ASSERT_TRUE(PlanWndEventBox(plan, "Pack", &box));
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
  Settle();
  Modal().Expect("Delete", [](QWidget* d) {
    EXPECT_EQ(platform::GetDlgItemText(platform::WindowOfNativeWidget(d), kIdPickName), "Pack");
    Shot(d, "delete event dialog");
    Click(d, kIdOk);
  });
  Key(Qt::Key_Delete);
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  Settle();
  Key(Qt::Key_S, Qt::ControlModifier);
  Settle();
  lines = Tool("plan compute " + Quote(data_) + " Shop").out;
  EXPECT_EQ(ComputedLine(lines, "Pack"), "");
  EXPECT_EQ(Fields(ComputedLine(lines, "Weld"))[1], "1");
  EXPECT_EQ(Fields(ComputedLine(lines, "After"))[1], "6");
  EXPECT_EQ(Fields(ComputedLine(lines, "After"))[3], Fields(ComputedLine(computed.out, "After"))[3]);

  // Ctrl+Z takes the dialog edits back one by one, named in the menu:
  // the delete of Pack, then the deleted line, then the inserted one (the
  // refused delete of line 2 changed nothing and is no step), which gives
  // the plan as it was before the line commands.
  EXPECT_NE(MenuItem("&Edit", "&Undo Delete of Pack\tCtrl+Z"), nullptr);
  Key(Qt::Key_Z, Qt::ControlModifier);
  Settle();
  EXPECT_TRUE(PlanWndEventBox(plan, "Pack", &box));
  EXPECT_NE(MenuItem("&Edit", "&Redo Delete of Pack\tCtrl+Shift+Z"), nullptr);
  Key(Qt::Key_Z, Qt::ControlModifier);
  Key(Qt::Key_Z, Qt::ControlModifier);
  Settle();
  Key(Qt::Key_S, Qt::ControlModifier);
  Settle();
  lines = Tool("plan compute " + Quote(data_) + " Shop").out;
  EXPECT_EQ(ComputedLine(lines, "Pack"), ComputedLine(computed.out, "Pack"));
  EXPECT_EQ(ComputedLine(lines, "Weld"), ComputedLine(computed.out, "Weld"));
  EXPECT_EQ(ComputedLine(lines, "After"), ComputedLine(computed.out, "After"));
  // Ctrl+Shift+Z does them again.
  for (int i = 0; i < 3; ++i) Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  Settle();
  Key(Qt::Key_S, Qt::ControlModifier);
  Settle();
  lines = Tool("plan compute " + Quote(data_) + " Shop").out;
  EXPECT_EQ(ComputedLine(lines, "Pack"), "");
  EXPECT_EQ(Fields(ComputedLine(lines, "Weld"))[1], "1");
}

}  // namespace
}  // namespace tavlin
