// End-to-end: the plan option dialogs opened from the plan window's menus,
// changed by clicks and keys, and checked in the plan file (through
// tavlin-tool) and in the window as it is drawn again.
#include <QAbstractItemView>
#include <QColorDialog>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QSpinBox>

#include "app/e2e_test_support.h"

namespace tavlin {
namespace {

using namespace e2e;
using PlanDialogsEndToEnd = EndToEnd;

constexpr int kInfoUsage = 124;
constexpr int kInfoDescription = 106;
constexpr int kInfoNotes = 118;
constexpr int kScaleColumn = 132;
constexpr int kScaleWidth = 144;
constexpr int kShiftQuantity = 112;
constexpr int kGridChoice = 170;
constexpr int kGridBackground = 29;
constexpr int kGridFont = 37;

// Weld from Monday 2 March for two days; Paint after Weld.
std::string DialogPlanJson() {
  return "{\"planName\": \"PD\", \"columnScale\": \"Week\", \"columnWidth\": 100,"
         " \"lineHeight\": 25, \"resolutionCount\": 1, \"resolutionUnit\": \"Days\","
         " \"events\": ["
         "{\"name\": \"Weld\", \"line\": 1, \"startTime\": \"2026-03-02 00:00\","
         " \"calcMethod\": \"Duration\", \"duration\": 172800,"
         " \"assignments\": [{\"resource\": \"Time Only\", \"calendar\": \"Open\", \"usage\": 100}]},"
         "{\"name\": \"Paint\", \"line\": 2, \"startTime\": \"2026-03-20 00:00\","
         " \"calcMethod\": \"Duration\", \"duration\": 86400, \"predecessors\": [\"Weld\"],"
         " \"assignments\": [{\"resource\": \"Time Only\", \"calendar\": \"Open\", \"usage\": 100}]}]}";
}

// Opens combo box `id` with a click and chooses the line `text` in it.
void ChooseInCombo(QWidget* dialog, int id, const std::string& text) {
  auto* combo = qobject_cast<QComboBox*>(Control(dialog, id));
  ASSERT_NE(combo, nullptr) << id;
  const int row = combo->findText(QString::fromStdString(text));
  ASSERT_GE(row, 0) << text;
  QTest::mouseClick(combo, Qt::LeftButton, {}, combo->rect().center());
  QAbstractItemView* view = combo->view();
  ASSERT_TRUE(WaitFor([&] { return view->isVisible(); }, 1000)) << text;
  // The open list takes the arrow keys from the current line, and Enter.
  const int steps = row - combo->currentIndex();
  for (int i = 0; i < std::abs(steps); ++i) QTest::keyClick(view, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
  QTest::keyClick(view, Qt::Key_Return);
  WaitFor([&] { return !view->isVisible(); }, 1000);
  EXPECT_EQ(combo->currentText().toStdString(), text);
}

// The color dialog's own "HTML:" field: the line edit that is no part of a
// spin box.
QLineEdit* HtmlField(QWidget* colorDialog) {
  for (QLineEdit* edit : colorDialog->findChildren<QLineEdit*>()) {
    if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) == nullptr) return edit;
  }
  return nullptr;
}

std::string Export(const std::string& data) {
  const ToolResult r = Tool("plan export " + Quote(data) + " PD");
  EXPECT_EQ(r.code, 0) << r.out;
  return r.out;
}

TEST_F(PlanDialogsEndToEnd, InformationScaleAndShiftFromTheMenus) {
  fs::create_directories(data_);
  ASSERT_EQ(Tool("init " + Quote(data_)).code, 0);
  const std::string file = base_ + "/pd.json";
  std::ofstream(file) << DialogPlanJson();
  ASSERT_EQ(Tool("plan import " + Quote(data_) + " " + Quote(file)).code, 0);
  Start();
  platform::WindowHandle plan = OpenChild(kRadioPlan, "PD");
  ASSERT_NE(plan, nullptr);
  platform::MdiMaximize(MdiClientWindow, plan);
  Settle();

  // Info > Plan: a usage of 101 is refused, then the fields are stored.
  Modal().Expect("Information for Plan: PD", [](QWidget* d) {
    EXPECT_EQ(qobject_cast<QLabel*>(Control(d, 401))->text().toStdString(), "2");
    Type(d, kInfoUsage, "101");
    Click(d, kIdOk);
    EXPECT_TRUE(d->isVisible());
    Type(d, kInfoUsage, "50");
    Type(d, kInfoDescription, "Steel works");
    Type(d, kInfoNotes, "Weld first.");
    Click(d, kIdOk);
  });
  Modal().Expect("Error", [](QWidget* box) { ClickButtonText(box, "OK"); });
  ASSERT_TRUE(ClickMenu("&Info", "&Plan..."));
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  PlanWndView v;
  ASSERT_TRUE(PlanWndViewOf(plan, &v));
  EXPECT_TRUE(v.modified);
  const int weekWidth = v.columnWidth;

  // Options > Scale: days of half an inch.
  Modal().Expect("Scale for Plan: PD", [](QWidget* d) {
    ChooseInCombo(d, kScaleColumn, "Day");
    Type(d, kScaleWidth, "0.5");
    Click(d, kIdOk);
  });
  ASSERT_TRUE(ClickMenu("&Options", "&Scale..."));
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  Settle();
  ASSERT_TRUE(PlanWndViewOf(plan, &v));
  EXPECT_EQ(v.columnWidth, weekWidth / 2);
  Shot(platform::OuterWidgetOf(plan), "plan PD in days");

  // Options > Shift Events: one day later; Paint follows Weld.
  Modal().Expect("Shift All Events", [](QWidget* d) {
    Type(d, kShiftQuantity, "1");
    Click(d, kIdOk);
  });
  ASSERT_TRUE(ClickMenu("&Options", "Shift &Events..."));
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  Settle();

  Key(Qt::Key_S, Qt::ControlModifier);
  Settle();
  const std::string json = Export(data_);
  for (const char* field :
       {"\"defaultUsage\": 50", "\"description\": \"Steel works\"", "\"notes\": \"Weld first.\"",
        "\"columnScale\": \"Day\"", "\"columnWidth\": 50"}) {
    EXPECT_NE(json.find(field), std::string::npos) << field << "\n" << json;
  }
  const ToolResult computed = Tool("plan compute " + Quote(data_) + " PD");
  EXPECT_NE(computed.out.find("Weld,1,2026-03-03 00:00:00,2026-03-05 00:00:00"), std::string::npos)
      << computed.out;
  EXPECT_NE(computed.out.find("Paint,2,2026-03-05 00:00:00,2026-03-06 00:00:00"), std::string::npos)
      << computed.out;
}

TEST_F(PlanDialogsEndToEnd, ColorsAndFontsFromTheMenusRepaintThePlan) {
  fs::create_directories(data_);
  ASSERT_EQ(Tool("init " + Quote(data_)).code, 0);
  const std::string file = base_ + "/pd.json";
  std::ofstream(file) << DialogPlanJson();
  ASSERT_EQ(Tool("plan import " + Quote(data_) + " " + Quote(file)).code, 0);
  Start();
  platform::WindowHandle plan = OpenChild(kRadioPlan, "PD");
  ASSERT_NE(plan, nullptr);
  platform::MdiMaximize(MdiClientWindow, plan);
  Settle();

  Modal().Expect("Select Colors and Fonts", [](QWidget* d) {
    EXPECT_FALSE(Control(d, kGridBackground)->isEnabled());
    ChooseInCombo(d, kGridChoice, "Use user-defined colors");
    EXPECT_TRUE(Control(d, kGridBackground)->isEnabled());
    Click(d, kGridBackground);
    Click(d, kGridFont);
    Shot(d, "dialog Select Colors and Fonts chosen");
    Click(d, kIdOk);
  });
  Modal().Expect("Select Color", [](QWidget* box) {
    QLineEdit* html = HtmlField(box);
    ASSERT_NE(html, nullptr);
    TypeInto(html, "#ff0000");
    ClickButtonText(box, "OK");
  });
  Modal().Expect("Select Font", [](QWidget* box) { ClickButtonText(box, "Cancel"); });
  ASSERT_TRUE(ClickMenu("&Options", "&Colors and Fonts..."));
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  Settle();

  // The grid is drawn red where no event is: the middle of line 10.
  PlanWndView v;
  ASSERT_TRUE(PlanWndViewOf(plan, &v));
  const QImage picture = platform::WidgetOf(plan)->grab().toImage();
  const QPoint empty(v.timeLeft + v.columnWidth / 2, PlanWndLineY(plan, 10));
  EXPECT_EQ(picture.pixelColor(empty), QColor(255, 0, 0));
  Shot(platform::OuterWidgetOf(plan), "plan PD red grid");

  Key(Qt::Key_S, Qt::ControlModifier);
  Settle();
  const std::string json = Export(data_);
  for (const char* field : {"\"colorFlags\": 1", "\"backgroundColor\": \"#ff0000\"", "\"fonts\""}) {
    EXPECT_NE(json.find(field), std::string::npos) << field << "\n" << json;
  }
  // The color dialog's custom colors are in the settings file.
  EXPECT_NE(ReadAll(home_ + "/tavlin.INI").find("CustomColor16="), std::string::npos);
}

}  // namespace
}  // namespace tavlin
