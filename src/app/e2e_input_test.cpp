// The end-to-end cases of checked input: what a person types that a field
// cannot take is refused with a message naming the field and what it
// takes, by keys alone; the name of a new schedule goes where it is typed;
// Return in an event picker opens the chosen event.
#include <QAbstractItemView>

#include "app/e2e_test_support.h"
#include "calendar/calendar_records.h"
#include "resources/event_dialogs.h"
#include "resources/plan_dialogs.h"
#include "resources/report_dialogs.h"

namespace tavlin {
namespace {

using namespace e2e;

// Two events of the plan Shop, as tavlin-tool plan import reads them.
constexpr const char* kTwoEvents =
    "{\"planName\": \"Shop\", \"columnScale\": \"Week\", \"columnWidth\": 100, \"lineHeight\": 25,"
    " \"resolutionCount\": 1, \"resolutionUnit\": \"Days\", \"events\": ["
    "{\"name\": \"Weld\", \"line\": 1, \"startTime\": \"2026-03-02 00:00\","
    " \"calcMethod\": \"Duration\", \"duration\": 172800,"
    " \"assignments\": [{\"resource\": \"Time Only\", \"calendar\": \"Open\", \"usage\": 100}]},"
    "{\"name\": \"Paint\", \"line\": 2, \"startTime\": \"2026-03-04 00:00\","
    " \"calcMethod\": \"Duration\", \"duration\": 86400,"
    " \"assignments\": [{\"resource\": \"Time Only\", \"calendar\": \"Open\", \"usage\": 100}]}]}";

using InputChecks = EndToEnd;


// A message box's text, answered with Return.
ModalHandler::Action ReadAndReturn(std::string* text) {
  return [text](QWidget* box) {
    if (auto* b = qobject_cast<QMessageBox*>(box)) *text = b->text().toStdString();
    QTest::keyClick(box, Qt::Key_Return);
  };
}

TEST_F(InputChecks, ALetterInARateIsRefusedAndNeverSavedAsZero) {
  Start();
  platform::WindowHandle rsc = OpenChild(kRadioResource, "Time Only");
  ASSERT_NE(rsc, nullptr);
  const std::string exported = Tool("resource export " + Quote(data_) + " 'Time Only'").out;
  QWidget* cost = platform::WidgetOf(platform::GetDlgItem(rsc, kRscFieldCostAmount));
  ASSERT_NE(cost, nullptr);
  TypeInto(cost, "abc");
  QTest::keyClick(cost, Qt::Key_Tab);  // on to the minutes: nothing said yet

  // Ctrl+S refuses it: the message names the field and the amounts it
  // takes, the focus goes back to it, the text is kept, nothing is saved.
  std::string message;
  Modal().Expect("Error", ReadAndReturn(&message));
  Key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  EXPECT_EQ(message, "The Cost amount must be a number from 0 to 21,474,836.47.");
  EXPECT_EQ(QApplication::focusWidget(), cost);
  EXPECT_EQ(platform::GetWindowText(platform::GetDlgItem(rsc, kRscFieldCostAmount)), "abc");
  EXPECT_EQ(Tool("resource export " + Quote(data_) + " 'Time Only'").out, exported);

  // Typed over (the text is selected) with an amount too large: refused too.
  QTest::keyClicks(cost, "999999999");
  message.clear();
  Modal().Expect("Error", ReadAndReturn(&message));
  Key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  EXPECT_EQ(message, "The Cost amount must be a number from 0 to 21,474,836.47.");

  // A good amount is saved.
  TypeInto(cost, "12.5");
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_NE(Tool("resource export " + Quote(data_) + " 'Time Only'").out.find("\"costAmount\": 12.5"),
            std::string::npos);
}

TEST_F(InputChecks, NewScheduleTakesTheTypedNameAndRefusesNone) {
  Start();
  platform::WindowHandle cal = OpenChild(kRadioCalendar, "Open");
  ASSERT_NE(cal, nullptr);
  QWidget* newButton = platform::WidgetOf(platform::GetDlgItem(cal, kCalButtonNew));
  ASSERT_NE(newButton, nullptr);

  // Return at once: no name, refused; the dialog stays with the focus in
  // Name, where the name typed next goes; Return makes the schedule.
  std::string message;
  Modal().Expect("New Schedule", [&](QWidget* d) {
    EXPECT_EQ(FocusIn(d), Control(d, kNameEdit));
    Modal().Expect("Add Entry", ReadAndReturn(&message));
    QTest::keyClick(FocusIn(d), Qt::Key_Return);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(FocusIn(d), Control(d, kNameEdit));
    QTest::keyClicks(FocusIn(d), "Holiday");
    QTest::keyClick(FocusIn(d), Qt::Key_Return);
  });
  QTest::mouseClick(newButton, Qt::LeftButton, {}, newButton->rect().center());
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  Settle();
  EXPECT_EQ(message, "A name must be entered.");
  const CalendarRecord* record = CalWndRecord(cal);
  ASSERT_NE(record, nullptr);
  EXPECT_GE(CalFindScheduleByName(record, "Holiday"), 0);
  EXPECT_LT(CalFindScheduleByName(record, ""), 0);
}


TEST_F(InputChecks, ReturnInTheModifyPickerOpensTheChosenEvent) {
  platform::WindowHandle plan = StartWithPlan(kTwoEvents, "Shop");
  ASSERT_NE(plan, nullptr);

  // Edit > Modify by keys, after the picker's handler: the event dialog it
  // opens is read and left by Escape.
  std::string opened;
  auto modify_opens = [&] {
    Modal().Expect("Event Information", [&](QWidget* d) {
      opened = platform::GetDlgItemText(platform::WindowOfNativeWidget(d), kIdEventName);
      QTest::keyClick(FocusIn(d), Qt::Key_Escape);
    });
    if (!KeyMenu("&Edit", "&Modify...") || !WaitFor([&] { return Modal().Idle(); })) return false;
    Settle();
    return true;
  };
  Modal().Expect("Modify", [](QWidget* d) {
    QTest::keyClicks(FocusIn(d), "Paint");
    QTest::keyClick(FocusIn(d), Qt::Key_Return);
  });
  ASSERT_TRUE(modify_opens());
  EXPECT_EQ(opened, "Paint");

  // With the list open (Alt+Down), Return chooses the event there and OK
  // follows: the sorted list holds Paint, then Weld.
  opened.clear();
  Modal().Expect("Modify", [](QWidget* d) {
    auto* combo = qobject_cast<QComboBox*>(Control(d, kIdPickName));
    ASSERT_NE(combo, nullptr);
    QTest::keyClick(FocusIn(d), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([&] { return combo->view()->isVisible(); }));
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    // Only keeps a broken build from hanging: a picker still there when
    // the dialog is long gone otherwise is refused.
    QTimer::singleShot(3000, d, [d] {
      ADD_FAILURE() << "Return in the list left the picker open";
      qobject_cast<QDialog*>(d)->reject();
    });
  });
  ASSERT_TRUE(modify_opens());
  EXPECT_EQ(opened, "Weld");
}

// The plan's dialogs by keys: each refusal names the field and what it
// takes, the dialog stays, and nothing is written.
TEST_F(InputChecks, PlanDialogsNameTheFieldAndWhatItTakes) {
  platform::WindowHandle plan = StartWithPlan(kTwoEvents, "Shop");
  ASSERT_NE(plan, nullptr);
  const auto before = Files();

  // Type into `id`, press Return (OK), read the refusal, Escape.
  auto refused = [&](QWidget* d, int id, const std::string& text) {
    std::string message;
    Modal().Expect("Error", ReadAndReturn(&message));
    Type(d, id, text);
    QTest::keyClick(FocusIn(d), Qt::Key_Return);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(FocusIn(d), Control(d, id)) << text;
    return message;
  };

  std::string shift;
  Modal().Expect("Shift All Events", [&](QWidget* d) {
    shift = refused(d, kIdShiftQuantity, "abc");
    QTest::keyClick(FocusIn(d), Qt::Key_Escape);
  });
  ASSERT_TRUE(KeyMenu("&Options", "Shift &Events..."));
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  EXPECT_EQ(shift.rfind("The Time Shift Quantity must be a whole number of days from -", 0), 0u) << shift;

  std::vector<std::string> event;
  Modal().Expect("Event Information", [&](QWidget* d) {
    event.push_back(refused(d, kIdEventDays, "99999"));
    Type(d, kIdEventDays, "1");
    event.push_back(refused(d, kIdEventFixedCost, "-1"));
    QTest::keyClick(FocusIn(d), Qt::Key_Escape);
  });
  ASSERT_TRUE(KeyMenu("&Edit", "&New..."));
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  EXPECT_EQ(event, (std::vector<std::string>{"Days must be a whole number from 0 to 24855.",
                                             "Fixed Cost must be an amount from 0.00 to 21,474,836.47."}));

  std::string layout;
  Modal().Expect("Plan Detailed Reports", [&](QWidget* d) {
    Click(d, kIdPlanLayout);
    Click(d, kIdTimeFrom);
    Type(d, kIdTimeFirst, "3/5/26");
    layout = refused(d, kIdTimeLast, "3/2/26");
    QTest::keyClick(FocusIn(d), Qt::Key_Escape);
  });
  ASSERT_TRUE(KeyMenu("&File", "&Print...\tCtrl+P"));
  ASSERT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  EXPECT_EQ(layout, "The To time must be after the From time.");
  EXPECT_EQ(Files(), before);
}

}  // namespace
}  // namespace tavlin
