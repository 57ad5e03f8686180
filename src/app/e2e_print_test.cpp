// The end-to-end suite: a plan's reports printed to PDF from the menus of
// the running program, through the same dialogs a user goes through.
#include <QCheckBox>
#include <QLabel>

#include "app/e2e_test_support.h"
#include "resources/report_dialogs.h"

namespace tavlin {
namespace {

using namespace e2e;
using PlanPrinting = EndToEnd;

// Every label, radio button and check box of a dialog shows its whole text.
void ExpectLabelsFit(QWidget* dialog, const char* name) {
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    QString text = label->text();
    text.remove('&');
    if (text.isEmpty() || !label->isVisible()) continue;
    EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->width()) << name << ": " << text.toStdString();
  }
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    if (qobject_cast<QRadioButton*>(button) == nullptr && qobject_cast<QCheckBox*>(button) == nullptr) continue;
    EXPECT_LE(button->sizeHint().width(), button->width()) << name << ": " << button->text().toStdString();
  }
}

TEST_F(PlanPrinting, SummaryLayoutAndPlanListPrintToPdfFromThePlanWindow) {
  fs::create_directories(data_);
  ASSERT_EQ(Tool("init " + Quote(data_)).code, 0);
  const std::string json = base_ + "/plan.json";
  std::ofstream(json) << PlanJson("Printed", "Day");
  ASSERT_EQ(Tool("plan import " + Quote(data_) + " " + Quote(json)).code, 0);
  Start();
  platform::WindowHandle plan = OpenChild(kRadioPlan, "Printed");
  ASSERT_NE(plan, nullptr);

  struct Case {
    const char* popup;
    const char* item;
    const char* dialog;  // the dialog before the Print dialog
    int choice;          // the control clicked in it before its print button
    int go;              // its print button
    const char* file;
  } const cases[] = {
      {"&File", "&Print...\tCtrl+P", "Plan Detailed Reports", kIdPlanSummary, kIdOk, "summary.pdf"},
      {"&File", "&Print...\tCtrl+P", "Plan Detailed Reports", kIdPlanLayout, kIdOk, "layout.pdf"},
      {"&Reports", "&Plan List...", "Plan List", 0, kIdReportPrint, "plans.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string pdf = (fs::path(data_) / c.file).string();
    Modal().Expect(c.dialog, [c](QWidget* d) {
      if (c.choice != 0) Click(d, c.choice);
      Shot(d, c.dialog);
      ExpectLabelsFit(d, c.dialog);
      Click(d, c.go);
    });
    Modal().Expect("Print", [](QWidget* d) {
      Click(d, kIdRangeFrom);
      Shot(d, "Print");
      ExpectLabelsFit(d, "Print");
      Click(d, kIdRangeAll);
      Click(d, kIdOk);
    });
    platform::SetSaveFileAnswerForTest([&](platform::WindowHandle, std::string* path) {
      *path = pdf;
      return true;
    });
    EXPECT_TRUE(ClickMenu(c.popup, c.item));
    EXPECT_TRUE(WaitFor([&] { return Modal().Idle() && fs::exists(pdf); }));
    platform::SetSaveFileAnswerForTest({});
    EXPECT_TRUE(IsPdf(pdf));
    // A report prints what is there; nothing of the plan changes.
    EXPECT_EQ(platform::GetWindowText(plan), "Plan: Printed");
  }
  EXPECT_EQ(Tool("plan compute " + Quote(data_) + " Printed").code, 0);
}

}  // namespace
}  // namespace tavlin
