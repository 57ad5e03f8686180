// The event dialogs driven offscreen through the modal-dialog driver: what
// they refuse (with which message, writing nothing), what OK writes, and
// the window's event and line commands around them.
#include "plan_window/event_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "childwin/child_window.h"
#include "os/files.h"
#include "os/message_box.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_load.h"
#include "plan/plan_test_support.h"
#include "plan_window/plan_window.h"
#include "plan_window/plan_window_state.h"
#include "plan_window/plan_window_test_support.h"
#include "platform/dialog.h"
#include "platform/mdi.h"
#include "platform/test_hooks.h"
#include "platform/window.h"
#include "recfile/rec_file.h"
#include "resources/event_dialogs.h"

namespace tavlin {
namespace {

using namespace platform;  // NOLINT: the test speaks the layer's vocabulary
using plantest::At;

// The tests pick the method by its position in the sorted combo box, so these indexes follow that
// sort order, not the order of the calculation codes; choosing Time For All is what the tests do
// before they click the 8-hour-day box.
constexpr int kMethodDuration = 0, kMethodTimeForAll = 1;  // indexes in the sorted combo box

using planwintest::AllRecords;
using planwintest::Fixed;
using planwintest::Open100;

// Reads the whole file as bytes, so that a test can show the plan file on disk is byte for byte
// the same after a dialog; a file that cannot be opened reads as an empty vector.
std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Collects a list box's texts in display order, so the tests can compare a whole list, order
// included, with one expected vector.
std::vector<std::string> ListTexts(WindowHandle dialog, int id) {
  std::vector<std::string> texts;
  WindowHandle list = GetDlgItem(dialog, id);
  for (int i = 0; i < ListGetCount(list); ++i) texts.push_back(ListGetText(list, i));
  return texts;
}

// Registers the event dialog templates once for the suite and switches on the plan window feature
// for each test, so the modal-dialog driver can create the dialogs by their ids.
class EventDialogTest : public planwintest::PlanWindowFixture {
 protected:
  static void SetUpTestSuite() {
    PlanWindowFixture::SetUpTestSuite();
    // The base fixture is set up first, then each template of the event dialogs is registered with
    // the dialog layer.
    for (const DialogTemplate& t : EventDialogTemplates()) RegisterDialogTemplate(t);
  }

  void SetUp() override {
    PlanWindowFixture::SetUp();
    // The plan window is on, printing and reports off, for every test of this suite.
    childwin::SetFeatures({.printing = false, .reports = false, .plan_window = true});
  }

  void TearDown() override {
    PlanWindowFixture::TearDown();
    // The features are emptied again after the base teardown, so these settings do not carry into
    // other suites.
    childwin::SetFeatures({});
  }

  // Plan "P1" with `events`, saved on disk, open in a window.
  WindowHandle Open(const std::vector<EventRecordParts>& events, const std::string& name = "P1") {
    // The plan is saved to disk first and only then opened by name, so the window reads it from
    // its file.
    SavePlan(events, nullptr, name);
    return OpenWindow(name);
  }

  static PlanState& Plan(WindowHandle w) { return St(w).plan; }
  // Sets both halves of the window's selection, the name and its entry, the way the window holds a
  // selected event; the dialog opened with kEventDialogSelected reads the event through this
  // selection.
  static void Select(WindowHandle w, const std::string& name) {
    SetText(St(w).selection.name, name);
    St(w).selection.entry = static_cast<std::uint16_t>(PlanFindEntry(Plan(w), St(w).selection.name));
  }
  // Every record of the plan by name; the tests compare whole snapshots of it to show that a
  // refusal or a Cancel wrote nothing.
  static std::map<std::string, std::vector<std::uint8_t>> Records(WindowHandle w) {
    return AllRecords(Plan(w).slot);
  }
  static EventEntry Event(WindowHandle w, const std::string& name) { return EntryOf(Plan(w), name); }
  // The key is a zeroed 16-byte buffer with the name copied in, as PlanFindEntry takes it; a name
  // counts as present only when the entry found is above 0.
  static bool Has(WindowHandle w, const std::string& name) {
    char key[16] = {};
    SetText(key, name);
    return PlanFindEntry(Plan(w), key) > 0;
  }
  // Parses the stored record of `name`; a name without a record gives default parts, so its
  // predecessors and assignments read as empty.
  static EventRecordParts Stored(WindowHandle w, const std::string& name) {
    const auto records = Records(w);
    const auto it = records.find(name);
    EventRecordParts parts;
    if (it != records.end()) EventRecordParse(it->second.data(), it->second.size(), &parts);
    return parts;
  }

  // Runs the event dialog on `name` (empty: a new event), with `action`
  // done to it; the dialog's result.
  int EventDialog(WindowHandle w, const std::string& name, ModalDialogDriver::Action action) {
    ModalDialogDriver driver;
    driver.OnDialog(kDlgEvent, std::move(action));
    if (!name.empty()) Select(w, name);
    const int result = PlanEventDialog(&St(w), name.empty() ? kEventDialogNew : kEventDialogSelected);
    RunPostedMessages();
    return result;
  }

  // Fills the fields a new event needs.
  static void FillNew(WindowHandle d, const std::string& name, int line = 3) {
    TypeText(d, kIdEventName, name);
    TypeText(d, kIdEventLine, std::to_string(line));
    TypeText(d, kIdEventStart, "3/2/26 8:00");
  }
};

// Each case makes one bad edit on an otherwise valid new event; OK must then show exactly one
// message, keep the dialog open with the focus on the refused field, and leave the records and the
// modified flag as they were.
TEST_F(EventDialogTest, EachFieldRefusesWhatItCannotTakeAndNothingIsWritten) {
  // Event A exists so that the case with a name that exists has something to clash with.
  WindowHandle w = Open({Fixed("A", At(2026, 3, 2), 86400)});
  struct Case {
    const char* what;
    std::function<void(WindowHandle)> edit;
    const char* message;
    int focus;
  } const cases[] = {
      {"no name", [](WindowHandle d) { TypeText(d, kIdEventName, ""); }, "A name must be entered.",
       kIdEventName},
      {"a name that exists", [](WindowHandle d) { TypeText(d, kIdEventName, "A"); },
       "Event \"A\" already exists.  Try another name.", kIdEventName},
      {"line 256", [](WindowHandle d) { TypeText(d, kIdEventLine, "256"); },
       "The line number must be within the range from 1 to 255.", kIdEventLine},
      {"line not a number", [](WindowHandle d) { TypeText(d, kIdEventLine, "x1"); },
       "The line number must be within the range from 1 to 255.", kIdEventLine},
      {"negative income", [](WindowHandle d) { TypeText(d, kIdEventFixedIncome, "-1"); },
       "Fixed Income must be an amount from 0.00 to 21,474,836.47.", kIdEventFixedIncome},
      {"negative cost", [](WindowHandle d) { TypeText(d, kIdEventFixedCost, "-0.01"); },
       "Fixed Cost must be an amount from 0.00 to 21,474,836.47.", kIdEventFixedCost},
      {"cost not a number", [](WindowHandle d) { TypeText(d, kIdEventFixedCost, "12a"); },
       "Fixed Cost must be an amount from 0.00 to 21,474,836.47.", kIdEventFixedCost},
      {"income too large", [](WindowHandle d) { TypeText(d, kIdEventFixedIncome, "99999999"); },
       "Fixed Income must be an amount from 0.00 to 21,474,836.47.", kIdEventFixedIncome},
      {"days not a number", [](WindowHandle d) { TypeText(d, kIdEventDays, "two"); },
       "Days must be a whole number from 0 to 24855.", kIdEventDays},
      {"days past 32 bits of seconds", [](WindowHandle d) { TypeText(d, kIdEventDays, "99999"); },
       "Days must be a whole number from 0 to 24855.", kIdEventDays},
      {"days of 8 hours past 32 bits of seconds",
       [](WindowHandle d) {
         // With days of 8 hours the days limit becomes 74565, because 2147483647 seconds divided
         // by 28800 seconds a day is 74565 and a part; 80000 lies past it while plain days stop at
         // 24855 (2147483647 / 86400).
         ChooseComboItem(d, kIdEventMethod, kMethodTimeForAll);
         ClickButton(d, kIdEventDayIs8Hours);
         TypeText(d, kIdEventDays, "80000");
       },
       "Days must be a whole number from 0 to 74565.", kIdEventDays},
      {"hours not a number", [](WindowHandle d) { TypeText(d, kIdEventHours, "1.5"); },
       "Hours must be a whole number from 0 to 596523.", kIdEventHours},
      {"negative minutes", [](WindowHandle d) { TypeText(d, kIdEventMinutes, "-5"); },
       "Minutes must be a whole number from 0 to 35791394.", kIdEventMinutes},
      {"start not a date", [](WindowHandle d) { TypeText(d, kIdEventStart, "13/45/26 8:00"); },
       "Enter the time in \"mm/dd/yy hh:mm\" format.", kIdEventStart},
      {"an end past the valid window", [](WindowHandle d) { TypeText(d, kIdEventDays, "24000"); },
       "The time entered is too long: an event must end before 1/1/35.", kIdEventDays},
  };
  // One snapshot serves every case, because no case may write anything.
  const auto before = Records(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh recorder for each case, so its count holds only the messages of that case.
    ScriptedMessageBoxes boxes;
    const int result = EventDialog(w, "", [&](WindowHandle d) {
      FillNew(d, "New");
      c.edit(d);
      ClickButton(d, kIdDialogOk);
      // These checks run after OK and before Cancel, inside the modal loop, while the refusing
      // dialog is still on screen.
      EXPECT_TRUE(IsWindow(d));  // still open
      EXPECT_EQ(GetFocus(), GetDlgItem(d, c.focus));
      // Cancel is what ends the modal loop after a refusal, so every case returns the Cancel
      // result.
      ClickButton(d, kIdDialogCancel);
    });
    EXPECT_EQ(result, kIdDialogCancel);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, c.message);
    EXPECT_EQ(Records(w), before);
    EXPECT_FALSE(Plan(w).modified);
  }
}

// A total that stopped at the money limit is marked and explained; with a
// smaller rate nothing is marked and the note is empty.
TEST_F(EventDialogTest, ATotalAtTheMoneyLimitIsMarkedAndExplained) {
  // Top's rate is the money limit itself, so one hour of it already reaches the 32-bit limit,
  // while Cheap's rate keeps every total far below it.
  AddResource("Top", 21474836.47, 1, 0, 0);
  AddResource("Cheap", 1.0, 60, 0, 0);
  struct Case {
    const char* resource;
    const char* resourceCost;
    const char* totalCost;
    const char* note;
  } const cases[] = {
      {"Top", "21,474,836.47*", "21,474,836.52*", "* total stopped at the limit of 21,474,836.47"},
      {"Cheap", "1.00", "1.05", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resource);
    // Each event takes its resource's name and gets one assignment of that resource on the "Open"
    // calendar.
    EventRecordParts e = plantest::Event(c.resource, kCalcDuration, At(2026, 3, 2, 8), {{c.resource, "Open"}});
    e.fixed.duration = 3600;
    e.fixed.line = 2;
    // The fixed cost is held in hundredths: 5 is 0.05, so the totals are 1.00 + 0.05 = 1.05 for
    // Cheap and 21,474,836.47 + 0.05 = 21,474,836.52 for Top, still marked because one part
    // stopped at the limit.
    e.fixed.fixedCost = 5;
    // Each case gets its own plan name, so the two cases do not share a file.
    WindowHandle w = Open({e}, std::string("P") + c.resource);
    EventDialog(w, c.resource, [&](WindowHandle d) {
      EXPECT_EQ(GetDlgItemText(d, kIdEventResourceCost), c.resourceCost);
      EXPECT_EQ(GetDlgItemText(d, kIdEventTotalCost), c.totalCost);
      EXPECT_EQ(GetDlgItemText(d, kIdEventResourceIncome), "0.00");
      EXPECT_EQ(GetDlgItemText(d, kIdEventMoneyNote), c.note);
      ClickButton(d, kIdDialogCancel);
    });
  }
}

// While a refusal is being shown, moving the focus recalculates nothing more: one wrong field
// gives one message, and the user can still reach Cancel.
TEST_F(EventDialogTest, LeavingAWrongFieldTellsOnceAndCancelStillLeaves) {
  WindowHandle w = Open({Fixed("A", At(2026, 3, 2), 86400)});
  ScriptedMessageBoxes boxes;
  EXPECT_EQ(EventDialog(w, "A", [&](WindowHandle d) {
              SetDlgItemFocus(d, kIdEventDays);
              TypeText(d, kIdEventDays, "two");
              // Leaving the days field recalculates, finds "two" and refuses, and the focus is put
              // back on days.
              SetDlgItemFocus(d, kIdEventHours);  // leaving recalculates: refused
              EXPECT_EQ(boxes.shown().size(), 1u);
              EXPECT_EQ(GetFocus(), GetDlgItem(d, kIdEventDays));
              // The focus moves to Cancel while the wrong text is still in days, and still no
              // second message comes.
              SetDlgItemFocus(d, kIdDialogCancel);  // on the way to Cancel: nothing
              EXPECT_EQ(boxes.shown().size(), 1u);
              ClickButton(d, kIdDialogCancel);
            }),
            kIdDialogCancel);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Days must be a whole number from 0 to 24855.");
}

// Two days of 8 hours are 2 × 8 × 3600 = 57600 seconds: shown as 16 hours while Show Days is off,
// as 2 days and 0 hours once it is on, and stored with both flags.
TEST_F(EventDialogTest, EightHourDaysGiveSixteenHoursShownBackAsTwoDays) {
  WindowHandle w = Open({Fixed("A", At(2026, 3, 2), 86400)});
  std::string total;
  ASSERT_EQ(EventDialog(w, "", [&](WindowHandle d) {
              FillNew(d, "Work", 4);
              ChooseComboItem(d, kIdEventMethod, kMethodTimeForAll);
              // After choosing Time For All the 8-hour-day box is enabled; the test relies on that
              // before clicking it.
              EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kIdEventDayIs8Hours)));
              ClickButton(d, kIdEventDayIs8Hours);
              TypeText(d, kIdEventDays, "2");
              TypeText(d, kIdEventHours, "0");
              TypeText(d, kIdEventMinutes, "0");
              // Calculate recalculates from the fields, so the total time can be read before OK.
              ClickButton(d, kIdEventCalculate);
              total = GetDlgItemText(d, kIdEventTotalTime);
              // Without "Show Days" the amount is shown in hours.
              EXPECT_EQ(GetDlgItemText(d, kIdEventDays), "0");
              EXPECT_EQ(GetDlgItemText(d, kIdEventHours), "16");
              ClickButton(d, kIdEventShowDays);
              EXPECT_EQ(GetDlgItemText(d, kIdEventDays), "2");
              EXPECT_EQ(GetDlgItemText(d, kIdEventHours), "0");
              ClickButton(d, kIdDialogOk);
            }),
            kIdDialogOk);
  // The dialog's own text for the total, trailing space included.
  EXPECT_EQ(total, "16 hours ");
  ASSERT_TRUE(Has(w, "Work"));
  const EventEntry e = Event(w, "Work");
  // 16 × 3600 = 57600 seconds of quantity for the event.
  EXPECT_EQ(+e.quantityAll, 16 * 3600);
  EXPECT_EQ(+e.line, 4);
  EXPECT_EQ(+e.start, At(2026, 3, 2, 8));
  EXPECT_EQ(e.calcFlags, kCalcFlagDayIs8Hours | kCalcFlagShowDays);
  EXPECT_TRUE(Plan(w).modified);
  // OK marks both the plan and the window as modified.
  EXPECT_TRUE(St(w).Modified());
  // Opened again: 2 days, 0 hours.
  EventDialog(w, "Work", [](WindowHandle d) {
    EXPECT_EQ(GetDlgItemText(d, kIdEventDays), "2");
    EXPECT_EQ(GetDlgItemText(d, kIdEventHours), "0");
    EXPECT_EQ(IsDlgButtonChecked(d, kIdEventShowDays), 1);
    ClickButton(d, kIdDialogCancel);
  });
}

// B and C both list A; renaming A on OK rewrites those lists in the other records and keeps their
// order, so C keeps B first and then First.
TEST_F(EventDialogTest, RenamingAPredecessorRenamesItsReferences) {
  WindowHandle w = Open({Fixed("A", At(2026, 3, 2), 86400), Fixed("B", 0, 86400, 2, {"A"}),
                         Fixed("C", 0, 86400, 3, {"B", "A"})});
  ASSERT_EQ(EventDialog(w, "A", [](WindowHandle d) {
              TypeText(d, kIdEventName, "First");
              ClickButton(d, kIdDialogOk);
            }),
            kIdDialogOk);
  EXPECT_FALSE(Has(w, "A"));
  EXPECT_EQ(Stored(w, "B").predecessors, std::vector<std::string>{"First"});
  EXPECT_EQ(Stored(w, "C").predecessors, (std::vector<std::string>{"B", "First"}));
  // Still timed after their predecessor: no placeholder was left behind.
  EXPECT_EQ(+Event(w, "B").start, At(2026, 3, 3));
  EXPECT_EQ(+Event(w, "C").start, At(2026, 3, 4));
  // The selection follows the renamed event.
  EXPECT_EQ(TextOf(St(w).selection.name), "First");
  EXPECT_NE(St(w).selection.entry, 0);
}

// X waits for "Ghost", which has no record, and Y follows X; Y renamed to Ghost would make X wait
// for Y while Y waits for X, so the rename is refused.
TEST_F(EventDialogTest, AMissingPredecessorsNameIsRefusedWhereItWouldCloseACycle) {
  // X waits for "Ghost", which has no record; Y follows X.
  WindowHandle w = Open({Fixed("X", 0, 86400, 2, {"Ghost"}), Fixed("Y", 0, 86400, 3, {"X"})});
  ScriptedMessageBoxes boxes;
  EXPECT_EQ(EventDialog(w, "Y", [](WindowHandle d) {
              TypeText(d, kIdEventName, "Ghost");
              ClickButton(d, kIdDialogOk);
              // After the refusal the dialog is still open, and Cancel ends it.
              ClickButton(d, kIdDialogCancel);
            }),
            kIdDialogCancel);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            "Event \"Ghost\" cannot take this name: an event it follows waits for an event of that name.");
  // A new event may fill the gap: X and Y are then timed after it.
  EXPECT_EQ(EventDialog(w, "", [](WindowHandle d) {
              // A new event named Ghost has no predecessors, so it can fill the gap: it starts 3/2
              // at 08:00 and lasts one day, which puts X at 3/3 08:00 and Y one day later.
              FillNew(d, "Ghost", 1);
              TypeText(d, kIdEventDays, "1");
              ClickButton(d, kIdDialogOk);
            }),
            kIdDialogOk);
  EXPECT_EQ(+Event(w, "X").start, At(2026, 3, 2, 8) + 86400);
  EXPECT_EQ(+Event(w, "Y").start, At(2026, 3, 2, 8) + 2 * 86400);
}

// S follows A, ending 3/3 00:00, and B, ending 3/2 at 06:00 + 12 h = 18:00; the later end gives
// S's start, 3/3 00:00, and one hour more gives its end, 01:00; the start box is disabled.
TEST_F(EventDialogTest, StartComesFromThePredecessorsAndCannotBeEdited) {
  WindowHandle w = Open({Fixed("A", At(2026, 3, 2), 86400), Fixed("B", At(2026, 3, 2, 6), 86400 / 2),
                         Fixed("S", 0, 3600, 3, {"A", "B"})});
  EventDialog(w, "S", [](WindowHandle d) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kIdEventStart)));
    EXPECT_EQ(GetDlgItemText(d, kIdEventStart), "03/03/26 00:00");
    EXPECT_EQ(GetDlgItemText(d, kIdEventEnd), "03/03/26 01:00");
    EXPECT_EQ(ListTexts(d, kIdEventPredecessorList), (std::vector<std::string>{"A", "B"}));
    ClickButton(d, kIdDialogCancel);
  });
}

// After OK the reload redraws the events whose figures changed, where they
// were and where they are now, and leaves the rest of the window alone.
TEST_F(EventDialogTest, TheReloadAfterOkRedrawsOnlyTheEventsWhoseFiguresChanged) {
  WindowHandle w = Open({Fixed("A", At(2026, 3, 2), 86400), Fixed("B", At(2026, 3, 20), 86400, 3),
                         Fixed("C", 0, 86400, 5, {"A"})});
  Rect a, b, c;
  // Each box is taken before any change, so it is where the event was.
  ASSERT_TRUE(PlanWndEventBox(w, "A", &a) && PlanWndEventBox(w, "B", &b) && PlanWndEventBox(w, "C", &c));
  // What OK writes for A made two days long; the reload it asks for follows.
  EventRecordParts longer = Fixed("A", At(2026, 3, 2), 2 * 86400);
  // The record is written straight into the plan's slot, as OK would write it; RecWrite gives the
  // number of bytes written on success.
  const std::vector<std::uint8_t> record = EventRecordBuild(longer);
  ASSERT_EQ(RecWrite(Plan(w).slot, record.data(), static_cast<std::uint16_t>(record.size())),
            static_cast<std::int32_t>(record.size()));
  // Any pending paint is done and then the whole window marked valid, so that the update area left
  // afterwards is only what the reload asked for.
  UpdateWindow(w);
  ValidateRect(w, nullptr);
  // The reload runs synchronously here, so the update area can be read right after it.
  SendMessage(w, kMsgPlanReload, 0, 0);
  Rect c_now;
  ASSERT_TRUE(PlanWndEventBox(w, "C", &c_now));
  EXPECT_GT(c_now.left, c.left);  // C follows A's new end
  Rect update;
  ASSERT_TRUE(GetUpdateRect(w, &update));
  // A's old box and both of C's boxes have to fall inside the one update rectangle.
  for (const Rect& changed : {a, c, c_now}) {
    EXPECT_LE(update.left, changed.left);
    EXPECT_GE(update.right, changed.right);
    EXPECT_LE(update.top, changed.top);
    EXPECT_GE(update.bottom, changed.bottom);
  }
  EXPECT_LE(update.right, b.left);  // B did not change
  // A reload that changes nothing redraws nothing.
  ValidateRect(w, nullptr);
  SendMessage(w, kMsgPlanReload, 0, 0);
  EXPECT_FALSE(GetUpdateRect(w, &update));
}

// Calculate changes only the dialog's view of the calculation block; Cancel must leave the
// records, the file bytes, the modified flag and A's 86400 seconds as they were.
TEST_F(EventDialogTest, CancelAfterCalculateWritesNothing) {
  WindowHandle w = Open({Fixed("A", At(2026, 3, 2), 86400)});
  const auto before = Records(w);
  const std::vector<char> file = FileBytes(planFile_);
  EXPECT_EQ(EventDialog(w, "A", [](WindowHandle d) {
              EXPECT_EQ(GetDlgItemText(d, kIdEventDuration), "1 day 00:00");
              TypeText(d, kIdEventDays, "3");
              EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kIdEventCalculate)));
              ClickButton(d, kIdEventCalculate);
              EXPECT_EQ(GetDlgItemText(d, kIdEventDuration), "3 days 00:00");
              // Three days from 3/2 00:00 end at 3/5 00:00.
              EXPECT_EQ(GetDlgItemText(d, kIdEventEnd), "03/05/26 00:00");
              // Once the fields and the calculation agree, Calculate is disabled again.
              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kIdEventCalculate)));
              ClickButton(d, kIdDialogCancel);
            }),
            kIdDialogCancel);
  EXPECT_EQ(Records(w), before);
  EXPECT_EQ(FileBytes(planFile_), file);
  EXPECT_FALSE(Plan(w).modified);
  EXPECT_EQ(+Event(w, "A").duration, 86400);
}

// The hook receives the event as the dialog holds it before OK: line "7" as typed, income "10.5"
// as 1050 hundredths, and an end two days after 3/2, which is 3/4.
TEST_F(EventDialogTest, PrintHandsTheDialogsEventToTheReport) {
  WindowHandle w = Open({Fixed("A", At(2026, 3, 2), 86400, 7)});
  PlanEventPrintFields printed;
  TimeValue end = 0;
  int prints = 0;
  // The hook copies the fields and the calculation's end at the time of printing, and counts the
  // calls.
  SetPlanEventPrintHook([&](WindowHandle, PlanState* plan, const PlanEventPrintFields& f) {
    printed = f;
    end = plan->calc.end;
    ++prints;
    return 1;
  });
  ScriptedMessageBoxes boxes;
  EventDialog(w, "A", [](WindowHandle d) {
    TypeText(d, kIdEventDays, "2");
    TypeText(d, kIdEventFixedIncome, "10.5");
    ClickButton(d, kIdEventPrint);
    // A start that does not parse refuses the print with its message, so the count stays at one.
    TypeText(d, kIdEventStart, "not a time");  // refused: nothing printed
    ClickButton(d, kIdEventPrint);
    ClickButton(d, kIdDialogCancel);
  });
  // The hook captures locals of this test by reference, so it is removed before they go out of
  // scope.
  SetPlanEventPrintHook(nullptr);
  EXPECT_EQ(prints, 1);
  EXPECT_EQ(printed.name, "A");
  EXPECT_EQ(printed.line, "7");
  EXPECT_EQ(printed.fixedIncome, 1050);
  EXPECT_EQ(end, At(2026, 3, 4));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Enter the time in \"mm/dd/yy hh:mm\" format.");
}

// A wrong write at any step must roll everything back; more than two refusals show that several
// distinct write steps were each tried.
TEST_F(EventDialogTest, AFailedWriteOnOkLeavesThePlanAsItWasAndSaysSo) {
  // OK renames A with its n-th file write failing, for every n until no
  // write fails: B and C are rewritten, A deleted, the record written. A
  // failure leaves every record as it was and says so; the plan file itself
  // is only ever written by Save.
  int refused = 0;
  bool through = false;
  for (int n = 1; !through && n < 100; ++n) {
    SCOPED_TRACE(n);
    WindowHandle w = Open({Fixed("A", At(2026, 3, 2), 86400), Fixed("B", 0, 86400, 2, {"A"}),
                           Fixed("C", 0, 86400, 3, {"A"})},
                          "P" + std::to_string(n));
    const auto before = Records(w);
    const std::vector<char> file = FileBytes(planFile_);
    int writes = 0;
    ScriptedMessageBoxes boxes;
    const int result = EventDialog(w, "A", [&](WindowHandle d) {
      TypeText(d, kIdEventName, "First");
      // The first function is asked about each file write and fails the n-th with -1; returning
      // nullopt lets a write go ahead.
      platform::SetFileFaultsForTest({[&](std::int64_t, std::int64_t) -> std::optional<std::int64_t> {
                                        if (++writes == n) return -1;
                                        return std::nullopt;
                                      },
                                      nullptr});
      ClickButton(d, kIdDialogOk);
      // The faults are removed straight after OK, so the Cancel and the cleanup below are neither
      // failed nor counted.
      platform::SetFileFaultsForTest({});
      // Refused: the dialog stays open after its message.
      if (!boxes.shown().empty()) ClickButton(d, kIdDialogCancel);
    });
    // When fewer than n writes happened, OK went through with none failed, so every write step has
    // been tried and the loop ends.
    through = writes < n;
    // Whether OK went through or not, the plan file itself is unchanged.
    EXPECT_EQ(FileBytes(planFile_), file);
    if (result == kIdDialogOk) {
      EXPECT_EQ(Stored(w, "B").predecessors, std::vector<std::string>{"First"});
    } else {
      ++refused;
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].text,
                "The event could not be written.  The plan is as it was before the dialog opened.");
      EXPECT_EQ(Records(w), before);
      EXPECT_FALSE(Plan(w).modified);
    }
    Plan(w).modified = false;
    // The try's window is destroyed and its posted messages run before the next try opens a new
    // one.
    MdiDestroy(client_, w);
    RunPostedMessages();
  }
  EXPECT_TRUE(through);
  EXPECT_GT(refused, 2);
}

// An event is never offered one of its own successors, direct or further down, nor itself; a new
// event has no successors, so every event is offered; E1 to E9 give enough events to fill the
// list.
TEST_F(EventDialogTest, PredecessorsOfferNoCycleAndHoldEight) {
  std::vector<EventRecordParts> events = {Fixed("A", At(2026, 3, 2), 86400), Fixed("B", 0, 86400, 2, {"A"}),
                                          Fixed("C", 0, 86400, 3, {"B"})};
  for (int i = 1; i <= 9; ++i) events.push_back(Fixed("E" + std::to_string(i), At(2026, 3, 2), 3600, 4));
  WindowHandle w = Open(events);
  // Opens the predecessor dialog from inside the event dialog through a second driver, reads what
  // it offers and cancels both.
  auto offered = [&](const std::string& name) {
    std::vector<std::string> names;
    EventDialog(w, name, [&](WindowHandle d) {
      ModalDialogDriver inner;
      inner.OnDialog(kDlgPredecessors, [&](WindowHandle p) {
        names = ListTexts(p, kIdPriorExisting);
        ClickButton(p, kIdDialogCancel);
      });
      ClickButton(d, kIdEventPredecessors);
      ClickButton(d, kIdDialogCancel);
    });
    return names;
  };
  const std::vector<std::string> nines = {"E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E9"};
  // Builds an expected list: the given names followed by E1 to E9.
  auto with = [&](std::vector<std::string> first) {
    first.insert(first.end(), nines.begin(), nines.end());
    return first;
  };
  EXPECT_EQ(offered("B"), with({"A"}));          // B's successor C is not offered, nor B
  EXPECT_EQ(offered("A"), with({}));             // neither A, nor B, nor C that follows B
  EXPECT_EQ(offered(""), with({"A", "B", "C"}));  // a new event may follow any
  // No dependent flag is left in the plan's calculation flags after these dialogs have ended.
  EXPECT_EQ(Plan(w).calc.calcFlags & kCalcFlagDependent, 0);

  // Eight taken; the ninth refused with message 45; OK makes them the event's.
  ScriptedMessageBoxes boxes;
  std::vector<std::string> listed;
  EventDialog(w, "C", [&](WindowHandle d) {
    ModalDialogDriver inner;
    inner.OnDialog(kDlgPredecessors, [&](WindowHandle p) {
      // With nothing chosen in the events list, Insert is refused with a message.
      ClickButton(p, kIdListInsert);  // nothing chosen in the events list
      for (int i = 0; i < 8; ++i) {
        // C is offered A, B, E1 ... E9, so index i + 2 is E(i + 1); with B already listed, E1 to
        // E7 make eight and the try with E8 is refused.
        ChooseListItem(p, kIdPriorExisting, i + 2);
        // With nothing selected in the chosen list the new name goes to its end, which the
        // expected order relies on.
        ListSetCurSel(GetDlgItem(p, kIdPriorSelected), -1);
        ClickButton(p, kIdListInsert);
      }
      // A is refused too, because the list is full.
      ChooseListItem(p, kIdPriorExisting, 0);
      ClickButton(p, kIdListInsert);
      EXPECT_EQ(ListGetCount(GetDlgItem(p, kIdPriorSelected)), 8);
      ClickButton(p, kIdDialogOk);
    });
    ClickButton(d, kIdEventPredecessors);
    listed = ListTexts(d, kIdEventPredecessorList);
    ClickButton(d, kIdDialogOk);
  });
  std::vector<std::string> texts;
  for (const auto& b : boxes.shown()) texts.push_back(b.text);
  const std::string full = "The predecessors list is full.";
  EXPECT_EQ(texts, (std::vector<std::string>{"Please select an item from the event list.", full, full}));
  EXPECT_EQ(boxes.shown().back().caption, "Insert");
  // C kept B, then took E1 ... E7 (the list shows A, B, E1 ... ).
  const std::vector<std::string> expected = {"B", "E1", "E2", "E3", "E4", "E5", "E6", "E7"};
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(Stored(w, "C").predecessors, expected);
}

TEST_F(EventDialogTest, AssignmentsTakeTheResourceDefaultsAndKeepOneToEight) {
  AddCalendar(plantest::Calendar("Office", {{480, 960}}));
  ResourceRecord welder;
  RscMakeUntitled(&welder);
  SetText(welder.rscName, "Welder");
  SetText(welder.rscCalendar, "Office");
  welder.rscUsage = 50;
  // Welder is written as a whole resource record; RecWrite gives the bytes written on success.
  ASSERT_EQ(RecWrite(ResourceSlot, &welder, sizeof welder), static_cast<std::int32_t>(sizeof welder));
  WindowHandle w = Open({Fixed("A", At(2026, 3, 2), 86400)});
  ScriptedMessageBoxes boxes;
  std::vector<std::string> shown;
  std::vector<std::string> usage;
  EventDialog(w, "A", [&](WindowHandle d) {
    ModalDialogDriver inner;
    inner.OnDialog(kDlgAssignments, [&](WindowHandle r) {
      // A new assignment list starts with one Time Only assignment at 100 on the Open calendar,
      // and deleting the only assignment is refused.
      EXPECT_EQ(ListTexts(r, kIdAssignSelected), std::vector<std::string>{"1.  Time Only (100) Open"});
      ClickButton(r, kIdListDelete);  // the only one: refused
      // Searches the whole list from its start for the exact name.
      const int welderAt = ListFindStringExact(GetDlgItem(r, kIdAssignResources), -1, "Welder");
      ChooseListItem(r, kIdAssignResources, welderAt);
      EXPECT_EQ(GetDlgItemText(r, kIdAssignUsage), "50");
      WindowHandle calendars = GetDlgItem(r, kIdAssignCalendars);
      EXPECT_EQ(ListGetText(calendars, ListGetCurSel(calendars)), "Office");
      // Usage 0, 101 and a non-number are each refused with the same range message.
      for (const char* bad : {"0", "101", "x"}) {
        TypeText(r, kIdAssignUsage, bad);
        ClickButton(r, kIdAssignAdd);
      }
      TypeText(r, kIdAssignUsage, "50");
      // One assignment plus seven added makes eight; the eighth click is refused as full.
      for (int i = 0; i < 8; ++i) ClickButton(r, kIdAssignAdd);  // the eighth is one too many
      EXPECT_EQ(ListGetCount(GetDlgItem(r, kIdAssignSelected)), 8);
      // Keep the first two: Time Only, then one Welder.
      while (ListGetCount(GetDlgItem(r, kIdAssignSelected)) > 2) {
        ListSetCurSel(GetDlgItem(r, kIdAssignSelected), 2);
        ClickButton(r, kIdListDelete);
      }
      ListSetCurSel(GetDlgItem(r, kIdAssignSelected), 1);
      ClickButton(r, kIdListUp);
      shown = ListTexts(r, kIdAssignSelected);
      ClickButton(r, kIdDialogOk);
    });
    ClickButton(d, kIdEventResources);
    usage = ListTexts(d, kIdEventUsage);
    ClickButton(d, kIdDialogOk);
  });
  std::vector<std::string> texts;
  for (const auto& b : boxes.shown()) texts.push_back(b.text);
  const std::string range = "The utilization percentage must be within the range from 1 to 100.";
  EXPECT_EQ(texts, (std::vector<std::string>{"At least one resource must be assigned.", range, range, range,
                                             "The resource list is full."}));
  EXPECT_EQ(shown, (std::vector<std::string>{"1.  Welder (50) Office", "2.  Time Only (100) Open"}));
  // A day of one assignment at 50 % of 08:00-16:00 and of the open calendar.
  EXPECT_EQ(usage, (std::vector<std::string>{"Welder = 4 hours ", "Time Only = 24 hours "}));
  const EventRecordParts stored = Stored(w, "A");
  ASSERT_EQ(stored.assignments.size(), 2u);
  EXPECT_EQ(TextOf(stored.assignments[0].resourceName), "Welder");
  EXPECT_EQ(TextOf(stored.assignments[0].calendarName), "Office");
  EXPECT_EQ(stored.assignments[0].usage, 50);
}

TEST_F(EventDialogTest, LineDialogsAndTheCommandsThatUseThem) {
  WindowHandle w = Open({Fixed("A", At(2026, 3, 2), 86400, 2), Fixed("B", 0, 86400, 3, {"A"}),
                         Fixed("Z", At(2026, 3, 2), 86400, 255)});
  // Every line dialog refuses 255 (and 0) with message 64.
  for (int command : {childwin::kCmdLineInsert, childwin::kCmdLineClear, childwin::kCmdLineDelete}) {
    SCOPED_TRACE(command);
    ScriptedMessageBoxes boxes;
    ModalDialogDriver driver;
    driver.OnDialog(0, [](WindowHandle d) {
      for (const char* bad : {"255", "0", "x"}) {
        TypeText(d, kIdLineNumber, bad);
        ClickButton(d, kIdDialogOk);
      }
      ClickButton(d, kIdDialogCancel);
    });
    SendMessage(St(w).window, kWmCommand, MakeWParam(static_cast<unsigned>(command), 0), 0);
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(boxes.shown()[0].text, "The line number must be within the range from 1 to 254.");
  }
  // The refusals below must leave every record as it was.
  const auto before = Records(w);
  struct Case {
    int command;
    std::function<void(WindowHandle)> act;
    const char* message;
  } const cases[] = {
      // An event on line 255: no line can be inserted.
      {childwin::kCmdLineInsert,
       [](WindowHandle d) {
         TypeText(d, kIdLineNumber, "1");
         ClickButton(d, kIdDialogOk);
       },
       "Cannot Insert if last line is used."},
      // A is B's predecessor.
      {childwin::kCmdEventDelete,
       [](WindowHandle d) {
         TypeText(d, kIdPickName, "A");
         ClickButton(d, kIdDialogOk);
       },
       "\"A\" cannot be deleted.  It is a predecessor for \"B\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ScriptedMessageBoxes boxes;
    ModalDialogDriver driver;
    driver.OnDialog(0, c.act);
    SendMessage(St(w).window, kWmCommand, MakeWParam(static_cast<unsigned>(c.command), 0), 0);
    RunPostedMessages();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, c.message);
    EXPECT_EQ(Records(w), before);
  }
  // A name that is no event is refused by the picker with message 17.
  ScriptedMessageBoxes boxes;
  ModalDialogDriver driver;
  // A name that is no event is refused by the Modify picker, which stays open until Cancel.
  driver.OnDialog(kDlgModifyEvent, [](WindowHandle d) {
    TypeText(d, kIdPickName, "Nope");
    ClickButton(d, kIdDialogOk);
    ClickButton(d, kIdDialogCancel);
  });
  SendMessage(St(w).window, kWmCommand, MakeWParam(childwin::kCmdEventModify, 0), 0);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Please specify a unique Name.");
  // Deleting line 3 (B) moves Z up to 254; then a line can be inserted.
  driver.OnDialog(kDlgDeleteLine, [](WindowHandle d) {
    TypeText(d, kIdLineNumber, "3");
    ClickButton(d, kIdDialogOk);
  });
  SendMessage(St(w).window, kWmCommand, MakeWParam(childwin::kCmdLineDelete, 0), 0);
  RunPostedMessages();
  EXPECT_FALSE(Has(w, "B"));
  EXPECT_EQ(+Event(w, "Z").line, 254);
  driver.OnDialog(kDlgInsertLine, [](WindowHandle d) {
    TypeText(d, kIdLineNumber, "1");
    ClickButton(d, kIdDialogOk);
  });
  SendMessage(St(w).window, kWmCommand, MakeWParam(childwin::kCmdLineInsert, 0), 0);
  RunPostedMessages();
  EXPECT_EQ(+Event(w, "A").line, 3);
  EXPECT_EQ(+Event(w, "Z").line, 255);
}

// Enter and Modify open the dialog on A; Duplicate opens it on a copy under the name "0002", which
// is kept only under the name given on OK; line and duration come from A, so "Copy" lasts 86400
// seconds.
TEST_F(EventDialogTest, EnterModifyAndDuplicateOpenTheDialogOnTheirEvent) {
  WindowHandle w = Open({Fixed("A", At(2026, 3, 2), 86400, 2)});
  ModalDialogDriver driver;
  std::vector<std::string> names;
  auto record = [&](WindowHandle d) {
    names.push_back(GetDlgItemText(d, kIdEventName));
    ClickButton(d, kIdDialogCancel);
  };
  // Enter with an event selected; Modify after the picker.
  Select(w, "A");
  driver.OnDialog(kDlgEvent, record);
  // Return in the window opens the dialog on the selected event.
  PressKey(St(w).window, kVkReturn);
  RunPostedMessages();
  driver.OnDialog(kDlgModifyEvent, [](WindowHandle d) { ClickButton(d, kIdDialogOk); });
  driver.OnDialog(kDlgEvent, record);
  SendMessage(St(w).window, kWmCommand, MakeWParam(childwin::kCmdEventModify, 0), 0);
  RunPostedMessages();
  // Duplicate: the copy is kept after OK, under the name given there.
  driver.OnDialog(kDlgDuplicateEvent, [](WindowHandle d) { ClickButton(d, kIdDialogOk); });
  driver.OnDialog(kDlgEvent, [&](WindowHandle d) {
    names.push_back(GetDlgItemText(d, kIdEventName));
    TypeText(d, kIdEventName, "Copy");
    TypeText(d, kIdEventLine, "6");
    ClickButton(d, kIdDialogOk);
  });
  SendMessage(St(w).window, kWmCommand, MakeWParam(childwin::kCmdEventDuplicate, 0), 0);
  RunPostedMessages();
  EXPECT_EQ(names, (std::vector<std::string>{"A", "A", "0002"}));
  EXPECT_TRUE(Has(w, "A"));
  EXPECT_FALSE(Has(w, "0002"));
  ASSERT_TRUE(Has(w, "Copy"));
  EXPECT_EQ(+Event(w, "Copy").line, 6);
  EXPECT_EQ(+Event(w, "Copy").duration, 86400);
  // No dialog opened without an action registered for it.
  EXPECT_TRUE(driver.unhandled().empty());
}

// Return in a picker's name box presses OK on the name typed or chosen
// there, for each of the three commands that use the picker.
TEST_F(EventDialogTest, ReturnInAPickerPressesOk) {
  struct Case {
    int command;
    int picker;
    const char* chosen;
  } const cases[] = {
      {childwin::kCmdEventModify, kDlgModifyEvent, "B"},
      {childwin::kCmdEventDuplicate, kDlgDuplicateEvent, "A"},
      {childwin::kCmdEventDelete, kDlgDeleteEvent, "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picker);
    WindowHandle w = Open({Fixed("A", At(2026, 3, 2), 86400, 2), Fixed("B", At(2026, 3, 3), 3600, 3)},
                          "P" + std::to_string(c.picker));
    ModalDialogDriver driver;
    driver.OnDialog(c.picker, [&](WindowHandle d) {
      TypeText(d, kIdPickName, c.chosen);
      PressKey(GetDlgItem(d, kIdPickName), kVkReturn);
    });
    std::string opened;
    driver.OnDialog(kDlgEvent, [&](WindowHandle d) {
      opened = GetDlgItemText(d, kIdEventName);
      ClickButton(d, kIdDialogCancel);
    });
    SendMessage(St(w).window, kWmCommand, MakeWParam(c.command, 0), 0);
    RunPostedMessages();
    if (c.command == childwin::kCmdEventDelete) {
      EXPECT_FALSE(Has(w, c.chosen));
    }
    if (c.command == childwin::kCmdEventModify) {
      EXPECT_EQ(opened, c.chosen);
    }
    if (c.command == childwin::kCmdEventDuplicate) {
      EXPECT_FALSE(opened.empty());  // the copy's dialog
    }
    EXPECT_TRUE(driver.unhandled().empty());
  }
}

// A double click on an event of the predecessor dialog's list inserts it,
// as the Insert button does, refusals included.
TEST_F(EventDialogTest, DoubleClickInsertsAPredecessor) {
  WindowHandle w = Open({Fixed("A", At(2026, 3, 2), 86400), Fixed("B", At(2026, 3, 2), 3600, 2),
                         Fixed("C", At(2026, 3, 3), 3600, 3)});
  ScriptedMessageBoxes boxes;
  std::vector<std::string> chosen;
  EventDialog(w, "C", [&](WindowHandle d) {
    ModalDialogDriver inner;
    inner.OnDialog(kDlgPredecessors, [&](WindowHandle p) {
      DoubleClickListItem(p, kIdPriorExisting, 1);  // B
      // With the chosen list's selection cleared, A goes after B rather than in front of it.
      ListSetCurSel(GetDlgItem(p, kIdPriorSelected), -1);
      DoubleClickListItem(p, kIdPriorExisting, 0);  // A
      DoubleClickListItem(p, kIdPriorExisting, 0);  // A again: refused
      chosen = ListTexts(p, kIdPriorSelected);
      ClickButton(p, kIdDialogOk);
    });
    ClickButton(d, kIdEventPredecessors);
    EXPECT_EQ(ListTexts(d, kIdEventPredecessorList), chosen);
    ClickButton(d, kIdDialogCancel);
  });
  EXPECT_EQ(chosen, (std::vector<std::string>{"B", "A"}));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "The predecessor \"A\" is already specified.");
}

}  // namespace
}  // namespace tavlin
