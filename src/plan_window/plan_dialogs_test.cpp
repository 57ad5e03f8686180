// The plan option dialogs, opened by the plan window's commands and acted
// on through the modal-dialog driver, scripted message boxes and stand-in
// common dialogs.
#include "plan_window/plan_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "childwin/child_window.h"
#include "os/files.h"
#include "os/message_box.h"
#include "plan/plan_colors.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_load.h"
#include "plan/plan_options.h"
#include "plan/plan_test_support.h"
#include "plan_window/plan_window.h"
#include "plan_window/plan_window_state.h"
#include "plan_window/plan_window_test_support.h"
#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/printer.h"
#include "platform/test_hooks.h"
#include "platform/window.h"
#include "recfile/rec_file.h"
#include "resources/plan_dialogs.h"
#include "settings/settings.h"

namespace tavlin {
namespace {

using namespace platform;  // NOLINT: the test speaks the layer's vocabulary
using plantest::At;

using planwintest::Fixed;
using planwintest::Open100;
using planwintest::Records;

// Color and font dialogs that answer from the test.
class StandInDialogs : public CommonDialogs {
 public:
  // Drives both dialogs: false makes each one return as declined without touching the color or the
  // font.
  bool confirm = true;
  ColorRef color = Rgb(255, 0, 0);
  int colorCalls = 0;
  // Records the color the dialog was handed, so a test can see which working color a button
  // started from.
  ColorRef offered = 0;  // the color the last dialog started at
  std::string face = "Liberation Mono";
  int tenths = 120;

  bool ChooseColor(WindowHandle, ColorRef* chosen, CustomColors* custom) override {
    ++colorCalls;
    offered = *chosen;
    (*custom)[3] = Rgb(11, 22, 33);  // the user edits a custom color
    if (confirm) *chosen = color;
    return confirm;
  }
  bool ChooseFont(WindowHandle, LogFont* font, int* point_tenths, int, int,
                  DeviceContext*) override {
    if (!confirm) return false;
    // The face name is cleared first so the copied name is followed by zero bytes.
    std::memset(font->face_name, 0, sizeof font->face_name);
    std::memcpy(font->face_name, face.data(), face.size());
    *point_tenths = tenths;
    return true;
  }
  // Print setup is always declined.
  bool PrintSetup(WindowHandle) override { return false; }
};

class PlanDialogsTest : public planwintest::PlanWindowFixture {
 protected:
  void SetUp() override {
    PlanWindowFixture::SetUp();
    // The test's dialogs replace the common dialogs for the whole test, and the previous ones are
    // kept to be put back.
    previousDialogs_ = SetCommonDialogs(&dialogs_);
  }

  void TearDown() override {
    // File faults are cleared after each test so a failing-write script cannot reach the next one.
    PlanWindowFixture::TearDown();
    SetCommonDialogs(previousDialogs_);
    SetFileFaultsForTest({});
  }

  // Stores plan "P1" with `events`, saved on disk; `edit` may change its
  // header first.
  void MakePlan(const std::vector<EventRecordParts>& events,
                const std::function<void(PlanHeader*)>& edit = nullptr) {
    SavePlan(events, edit);
  }

  WindowHandle Open() { return OpenWindow(); }

  // Runs command `command` of the plan window with `action` on its dialog.
  void Command(WindowHandle w, int command, int dialog, ModalDialogDriver::Action action) {
    ModalDialogDriver driver;
    driver.OnDialog(dialog, std::move(action));
    SendMessage(w, kWmCommand, MakeWParam(static_cast<unsigned>(command), 0), 0);
    RunPostedMessages();
    EXPECT_TRUE(driver.unhandled().empty());
    EXPECT_EQ(driver.opened(), std::vector<int>{dialog});
  }

  // Every record of the plan's working copy.
  static Records AllRecords(WindowHandle w) { return planwintest::AllRecords(St(w).plan.slot); }
  static PlanHeader Header(WindowHandle w) {
    // At most sizeof h bytes are copied, and the rest stays zero. The stored record can be longer
    // because of its notes, or shorter.
    const std::vector<std::uint8_t> bytes = AllRecords(w)[kPlanHeaderKey];
    PlanHeader h;
    std::memset(&h, 0, sizeof h);
    std::memcpy(&h, bytes.data(), std::min(bytes.size(), sizeof h));
    return h;
  }
  static EventRecord EventOf(WindowHandle w, const std::string& name) {
    const std::vector<std::uint8_t> bytes = AllRecords(w)[name];
    EventRecord e;
    std::memset(&e, 0, sizeof e);
    std::memcpy(&e, bytes.data(), std::min(bytes.size(), sizeof e));
    return e;
  }

  // Sets both the selected name and the entry that PlanFindEntry finds for it, since the dialogs
  // test the entry number.
  static void Select(WindowHandle w, const std::string& name) {
    PlanSelection& selection = St(w).selection;
    SetText(selection.name, name);
    selection.entry = static_cast<std::uint16_t>(PlanFindEntry(St(w).plan, selection.name));
  }

  StandInDialogs dialogs_;
  CommonDialogs* previousDialogs_ = nullptr;
};

// B names A as its predecessor, so B's computed start follows A's end when A moves.
std::vector<EventRecordParts> ThreeEvents() {
  return {Fixed("A", At(2026, 3, 2, 8), 86400, 1), Fixed("B", At(2026, 3, 20), 86400, 2, {"A"}),
          Fixed("C", At(2026, 3, 4), 2 * 86400, 3)};
}

// --- Plan information -----------------------------------------------------------

TEST_F(PlanDialogsTest, InformationOfAPlanWithoutEventsAndOkWithoutChanges) {
  MakePlan({});
  const childwin::Features features = childwin::GetFeatures();
  // The features apply only while the window opens and are restored at once.
  childwin::SetFeatures({.printing = false, .reports = false, .plan_window = true});
  WindowHandle w = Open();
  childwin::SetFeatures(features);
  // The four commands of these dialogs are on, and so are the event and line
  // commands; Info > Calendar belongs to the calendar window.
  for (int on : {10, 11, 12, 13, 14, 15, 16, 21, 32, 33, 34, 35}) EXPECT_TRUE(St(w).commands.Test(on)) << on;
  EXPECT_FALSE(St(w).commands.Test(20));
  const Records before = AllRecords(w);
  Command(w, childwin::kCmdInfoPlan, kDlgPlanInfo, [](WindowHandle d) {
    EXPECT_EQ(GetWindowText(d), "Information for Plan: P1");
    EXPECT_EQ(GetDlgItemText(d, kIdPlanStartTime), "03/02/26 00:00");
    for (int id : {kIdPlanEndTime, kIdPlanDuration}) EXPECT_EQ(GetDlgItemText(d, id), "(not defined)");
    EXPECT_EQ(GetDlgItemText(d, kIdPlanTotalIncome), "0.00");
    EXPECT_EQ(GetDlgItemText(d, kIdPlanTotalCost), "0.00");
    EXPECT_EQ(GetDlgItemText(d, kIdPlanEventCount), "0");
    EXPECT_EQ(GetDlgItemText(d, kIdPlanResourceCount), "0");
    EXPECT_EQ(ComboGetCount(GetDlgItem(d, kIdPlanResourcesUsed)), 0);
    EXPECT_EQ(GetDlgItemText(d, kIdPlanNotes), "None.");
    EXPECT_EQ(GetDlgItemText(d, kIdPlanDefaultUsage), "100");
    EXPECT_EQ(ComboGetText(GetDlgItem(d, kIdPlanDefaultResource),
                           ComboGetCurSel(GetDlgItem(d, kIdPlanDefaultResource))),
              "Time Only");
    ClickButton(d, kIdDialogOk);
  });
  // OK with nothing changed leaves every record byte for byte as before and the plan unmodified.
  EXPECT_EQ(AllRecords(w), before);
  EXPECT_FALSE(St(w).plan.modified);
}

TEST_F(PlanDialogsTest, InformationShowsTheSummaryOfThePlansEvents) {
  AddResource("Welder", 10, 60, 20, 60);
  std::vector<EventRecordParts> events = ThreeEvents();
  // A's first assignment becomes the Welder resource at full usage.
  events[0].assignments[0] = {};
  SetText(events[0].assignments[0].resourceName, "Welder");
  SetText(events[0].assignments[0].calendarName, "Open");
  events[0].assignments[0].usage = 100;
  events[2].fixed.fixedCost = 123456;
  MakePlan(events);
  WindowHandle w = Open();
  Command(w, childwin::kCmdInfoPlan, kDlgPlanInfo, [](WindowHandle d) {
    EXPECT_EQ(GetDlgItemText(d, kIdPlanEventCount), "3");
    EXPECT_EQ(GetDlgItemText(d, kIdPlanResourceCount), "2");
    EXPECT_EQ(GetDlgItemText(d, kIdPlanEndTime), "03/06/26 00:00");
    EXPECT_EQ(GetDlgItemText(d, kIdPlanTotalCost), "1,474.56");  // 24 h at 10 + 1234.56
    EXPECT_EQ(ComboGetCount(GetDlgItem(d, kIdPlanResourcesUsed)), 2);
    EXPECT_EQ(ComboGetCurSel(GetDlgItem(d, kIdPlanResourcesUsed)), 0);
    ClickButton(d, kIdDialogCancel);
  });
}

TEST_F(PlanDialogsTest, InformationRefusesUsageOutsideOneToHundredAndStoresTheRest) {
  // The header names a default resource that the catalog does not have.
  MakePlan({}, [](PlanHeader* h) { SetText(h->defaultResource, "Gone"); });
  WindowHandle w = Open();
  ScriptedMessageBoxes boxes;
  // Notes of 512 characters are stored as 513 bytes. The last byte is the terminator that lets
  // std::string(h.notes) stop at 512.
  const std::string notes(512, 'n');
  Command(w, childwin::kCmdInfoPlan, kDlgPlanInfo, [&](WindowHandle d) {
    // The deleted default resource is not offered as selected.
    EXPECT_EQ(ComboGetCurSel(GetDlgItem(d, kIdPlanDefaultResource)), -1);
    // Each bad usage value gets exactly one message and leaves the dialog open.
    for (const char* usage : {"0", "101", "abc", ""}) {
      boxes.Clear();
      TypeText(d, kIdPlanDefaultUsage, usage);
      ClickButton(d, kIdDialogOk);
      ASSERT_EQ(boxes.shown().size(), 1u) << usage;
      EXPECT_EQ(boxes.shown()[0].text,
                "The utilization percentage must be within the range from 1 to 100.");
      EXPECT_EQ(boxes.shown()[0].caption, "Error");
      EXPECT_TRUE(IsWindow(d));
    }
    TypeText(d, kIdPlanDefaultUsage, "100");
    TypeText(d, kIdPlanDescription, "Steel works");
    TypeText(d, kIdPlanNotes, notes);
    ClickButton(d, kIdDialogOk);
  });
  const PlanHeader h = Header(w);
  // The unknown default resource had no selection in the combo box, so OK stores an empty name.
  EXPECT_EQ(TextOf(h.defaultResource), "");
  EXPECT_EQ(TextOf(h.description), "Steel works");
  EXPECT_EQ(int{h.notesLength}, 513);
  EXPECT_EQ(AllRecords(w)[kPlanHeaderKey].size(), 178u + 513u);
  EXPECT_EQ(std::string(h.notes), notes);
  EXPECT_TRUE(St(w).plan.modified);
}

// --- Scale and shift ------------------------------------------------------------

TEST_F(PlanDialogsTest, ScaleChecksWidthHeightAndResolution) {
  MakePlan({Fixed("A", At(2026, 3, 2), 86400)});
  WindowHandle w = Open();
  struct Case {
    const char* width;
    const char* height;
    const char* count;
    // Each refused case has a message and is then cancelled; only accepted cases are checked in
    // the header.
    const char* message;  // nullptr: accepted
  };
  // Each limit is tried just outside its range, and both accepted cases sit at the limits.
  const Case cases[] = {
      {"0.24", "0.25", "1", "The width must be within the range from 0.25 to 5.0 inches."},
      {"5.01", "0.25", "1", "The width must be within the range from 0.25 to 5.0 inches."},
      {"wide", "0.25", "1", "The width must be within the range from 0.25 to 5.0 inches."},
      {"1", "2.1", "1", "The height must be within the range from 0.1 to 2.0 inches."},
      {"1", "tall", "1", "The height must be within the range from 0.1 to 2.0 inches."},
      {"1", "0.5", "0", "Event Duration Resolution: Enter a number within the range from 1 to 9999."},
      {"1", "0.5", "x", "Event Duration Resolution: Enter a number within the range from 1 to 9999."},
      {"0.25", "2", "15", nullptr},
      {"5", "0.1", "15", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " " + c.height + " " + c.count);
    ScriptedMessageBoxes boxes;
    Command(w, childwin::kCmdScale, kDlgPlanScale, [&](WindowHandle d) {
      EXPECT_EQ(GetWindowText(d), "Scale for Plan: P1");
      TypeText(d, kIdScaleWidth, c.width);
      TypeText(d, kIdScaleHeight, c.height);
      TypeText(d, kIdScaleResolution, c.count);
      ChooseComboItem(d, kIdScaleUnit, ComboFindStringExact(GetDlgItem(d, kIdScaleUnit), -1, "Minutes"));
      ClickButton(d, kIdDialogOk);
      if (c.message) {
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, c.message);
        ClickButton(d, kIdDialogCancel);
      }
    });
    if (c.message) continue;
    const PlanHeader h = Header(w);
    // Width and height are stored in hundredths of an inch, rounded: "0.25" gives 25 and "5" gives
    // 500.
    EXPECT_EQ(int{h.columnWidth}, static_cast<int>(std::stod(c.width) * 100 + 0.5));
    EXPECT_EQ(int{h.lineHeight}, static_cast<int>(std::stod(c.height) * 100 + 0.5));
    EXPECT_EQ(std::int32_t{h.resolutionCount}, 15);
    EXPECT_EQ(int{h.resolutionUnit}, kResolutionMinutes);
    // 15 units of minutes make 900 seconds.
    EXPECT_EQ(std::int32_t{h.resolutionSeconds}, 900);
    EXPECT_EQ(St(w).plan.scale.resolution, 900);
    DeviceContext* dc = GetDC(w);
    // The window's column width in pixels is recomputed from the new header at the screen's
    // horizontal resolution.
    EXPECT_EQ(St(w).columnWidth, PlanPixels(dc->GetDeviceCaps(kLogPixelsX), h.columnWidth));
    ReleaseDC(w, dc);
  }
}

TEST_F(PlanDialogsTest, ScaleOkWithoutChangesWritesNothing) {
  MakePlan({Fixed("A", At(2026, 3, 2), 86400)});
  WindowHandle w = Open();
  const Records before = AllRecords(w);
  Command(w, childwin::kCmdScale, kDlgPlanScale, [](WindowHandle d) {
    EXPECT_EQ(GetDlgItemText(d, kIdScaleWidth), "1.00");
    EXPECT_EQ(GetDlgItemText(d, kIdScaleHeight), "0.25");
    // The scales in their own order, not the alphabet's.
    const WindowHandle scales = GetDlgItem(d, kIdScaleColumn);
    std::vector<std::string> listed;
    for (int i = 0; i < ComboGetCount(scales); ++i) listed.push_back(ComboGetText(scales, i));
    EXPECT_EQ(listed, (std::vector<std::string>{"Day", "Week", "Month", "Year"}));
    ClickButton(d, kIdDialogOk);
  });
  EXPECT_EQ(AllRecords(w), before);
  EXPECT_FALSE(St(w).plan.modified);
}

TEST_F(PlanDialogsTest, ShiftMovesOwnStartsAndReloadsAndRefusesWhatItCannotDo) {
  MakePlan(ThreeEvents());
  WindowHandle w = Open();
  // A refusal must come as one message box with focus back on the quantity field, and the dialog
  // is then cancelled.
  auto shift = [&](const char* quantity, const char* unit, std::optional<std::string> refusal) {
    ScriptedMessageBoxes boxes;
    Command(w, childwin::kCmdShiftEvents, kDlgPlanShift, [&](WindowHandle d) {
      EXPECT_EQ(GetDlgItemText(d, kIdShiftQuantity), "0");
      TypeText(d, kIdShiftQuantity, quantity);
      ChooseComboItem(d, kIdShiftUnit, ComboFindStringExact(GetDlgItem(d, kIdShiftUnit), -1, unit));
      ClickButton(d, kIdDialogOk);
      if (refusal) {
        ASSERT_EQ(boxes.shown().size(), 1u) << quantity;
        EXPECT_EQ(boxes.shown()[0].text, *refusal);
        EXPECT_EQ(GetFocus(), GetDlgItem(d, kIdShiftQuantity));
        ClickButton(d, kIdDialogCancel);
      }
    });
  };
  const Records before = AllRecords(w);
  // The refusal names the field and the whole numbers of the unit that keep
  // this plan inside the valid window; a number out of them is told so in
  // the program's words first.
  auto takes = [&](std::uint16_t unit, const char* name) {
    const PlanShiftRange range = PlanShiftLimits(St(w).plan, unit);
    return "The Time Shift Quantity must be a whole number of " + std::string(name) + " from " +
           std::to_string(range.low) + " to " + std::to_string(range.high) + ".";
  };
  // Prefix added before the range text when the number itself is out of range.
  const std::string kOut = "New times will be out of range.  Try a smaller shift.\n\n";
  shift("0.5", "Days", std::nullopt);  // a shift of nothing
  shift("soon", "Days", takes(kResolutionDays, "days"));
  shift("", "Hours", takes(kResolutionHours, "hours"));
  shift("-20000", "Days", kOut + takes(kResolutionDays, "days"));
  shift("99999999", "Minutes", kOut + takes(kResolutionMinutes, "minutes"));
  // Neither the accepted no-op shift nor any refused shift wrote anything.
  EXPECT_EQ(AllRecords(w), before);
  EXPECT_FALSE(St(w).plan.modified);

  // Two hours earlier: A moves back two hours, and C moves back across midnight into the previous
  // day. B's stored start stays as it was, while its computed start follows A's new end.
  shift("-2", "Hours", std::nullopt);
  EXPECT_EQ(TimeValue{EventOf(w, "A").startTime}, At(2026, 3, 2, 6));
  EXPECT_EQ(TimeValue{EventOf(w, "C").startTime}, At(2026, 3, 3, 22));
  EXPECT_EQ(TimeValue{EventOf(w, "B").startTime}, At(2026, 3, 20));  // follows A
  const EventEntry a = plantest::PlanFixture::EntryOf(St(w).plan, "A");
  EXPECT_EQ(TimeValue{plantest::PlanFixture::EntryOf(St(w).plan, "B").start}, a.start + a.duration);
  EXPECT_TRUE(St(w).plan.modified);
}

// --- Colors and fonts -----------------------------------------------------------

TEST_F(PlanDialogsTest, ColorsForNewEventsAndTheGridButtons) {
  MakePlan(ThreeEvents());
  WindowHandle w = Open();
  // With no event selected, the event combo offers two choices and the group has the caption for
  // new events.
  Command(w, childwin::kCmdColorsFonts, kDlgPlanColors, [](WindowHandle d) {
    EXPECT_EQ(GetDlgItemText(d, kIdColorsEventGroup), "Color Selection for New Events");
    WindowHandle events = GetDlgItem(d, kIdColorsEventChoice);
    EXPECT_EQ(ComboGetCount(events), 2);
    struct Case {
      const char* text;
      bool enabled;
    };
    // User-defined comes last so that it is the grid choice still selected when OK is pressed.
    for (const Case& c : {Case{"Use standard program colors", false}, Case{"Use desktop colors", false},
                          Case{"Use user-defined colors", true}}) {
      WindowHandle grid = GetDlgItem(d, kIdColorsGridChoice);
      ChooseComboItem(d, kIdColorsGridChoice, ComboFindStringExact(grid, -1, c.text));
      for (int id : {kIdColorsGridBackground, kIdColorsGridLabels, kIdColorsGridLines}) {
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, id)), c.enabled) << c.text << " " << id;
      }
    }
    ChooseComboItem(d, kIdColorsEventChoice, ComboFindStringExact(events, -1, "Use current plan default"));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kIdColorsEventBackground)));
    // The color dialog confirms red, which becomes the plan default's event fill.
    ClickButton(d, kIdColorsEventBackground);  // red
    ClickButton(d, kIdDialogOk);
  });
  const PlanHeader h = Header(w);
  // The header keeps the grid choice that was last selected, together with the flag for new events
  // using the plan colors.
  EXPECT_EQ(h.colorFlags, 1 | kColorFlagsNewEventsPlanColors);
  EXPECT_EQ(PlanColorFromTriple(h.eventFillColor), Rgb(255, 0, 0));
  EXPECT_EQ(PlanNewEventColorChoice(St(w).plan.colorFlags), 1);
  // A plan file without a font record got one, with the default slots.
  EXPECT_EQ(AllRecords(w)[kPlanFontKey].size(), sizeof(PlanFontRecord));
  EXPECT_TRUE(St(w).plan.modified);
}

TEST_F(PlanDialogsTest, CancelledColorKeepsTheWorkingColorButWritesTheCustomColors) {
  // The plan starts with user-defined grid colors and its own background, so the grid buttons are
  // enabled at opening.
  MakePlan(ThreeEvents(), [](PlanHeader* h) {
    h->colorFlags = 1;
    PlanColorToTriple(Rgb(1, 2, 3), h->backgroundColor);
  });
  WindowHandle w = Open();
  // The setting is emptied first so the check can only pass if this run wrote it.
  ProfileWrite("CustomColor4", "");
  dialogs_.confirm = false;
  Command(w, childwin::kCmdColorsFonts, kDlgPlanColors, [](WindowHandle d) {
    ClickButton(d, kIdColorsGridBackground);
    ClickButton(d, kIdDialogOk);
  });
  EXPECT_EQ(dialogs_.colorCalls, 1);
  EXPECT_EQ(ProfileRead("CustomColor4"), "11 22 33");
  // The declined color left the working background at the stored one, so the header keeps it.
  EXPECT_EQ(PlanColorFromTriple(Header(w).backgroundColor), Rgb(1, 2, 3));
}

TEST_F(PlanDialogsTest, ColorsNeverChosenStartFromTheStandardOnesShown) {
  // A plan made without colors of its own: all black.
  MakePlan(ThreeEvents());
  WindowHandle w = Open();
  dialogs_.confirm = false;
  struct Case {
    int choice_box;
    const char* choice;
    int button;
    ColorRef offered;
  } const cases[] = {
      {kIdColorsGridChoice, "Use user-defined colors", kIdColorsGridBackground, Rgb(192, 192, 192)},
      {kIdColorsGridChoice, "Use user-defined colors", kIdColorsGridLines, Rgb(0, 0, 0)},
      {kIdColorsEventChoice, "Use current plan default", kIdColorsEventBackground, Rgb(255, 255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    Command(w, childwin::kCmdColorsFonts, kDlgPlanColors, [&](WindowHandle d) {
      ChooseComboItem(d, c.choice_box, ComboFindStringExact(GetDlgItem(d, c.choice_box), -1, c.choice));
      ClickButton(d, c.button);
      ClickButton(d, kIdDialogCancel);
    });
    // The color that was offered is the working color at the moment the button was clicked.
    EXPECT_EQ(dialogs_.offered, c.offered);
  }
}

TEST_F(PlanDialogsTest, EventSpecificColorsAppliedToAllEvents) {
  MakePlan(ThreeEvents());
  WindowHandle w = Open();
  // Selecting C makes the third choice appear and gives the group the caption for event colors.
  Select(w, "C");
  dialogs_.color = Rgb(0, 128, 255);
  Command(w, childwin::kCmdColorsFonts, kDlgPlanColors, [](WindowHandle d) {
    EXPECT_EQ(GetDlgItemText(d, kIdColorsEventGroup), "Event Colors");
    WindowHandle events = GetDlgItem(d, kIdColorsEventChoice);
    ASSERT_EQ(ComboGetCount(events), 3);
    ChooseComboItem(d, kIdColorsEventChoice, ComboFindStringExact(events, -1, "Use event-specific colors"));
    ClickButton(d, kIdColorsEventBackground);
    // "Apply to all" gives every event the event-specific choice and the chosen fill, not only C.
    ClickButton(d, kIdColorsApplyAll);
    ClickButton(d, kIdDialogOk);
  });
  for (const char* name : {"A", "B", "C"}) {
    const EventRecord e = EventOf(w, name);
    EXPECT_EQ(e.colorChoice, 2) << name;
    EXPECT_EQ(PlanColorFromTriple(e.eventFillColor), Rgb(0, 128, 255)) << name;
  }
  // The in-memory entry of A is updated along with its record.
  EXPECT_EQ(plantest::PlanFixture::EntryOf(St(w).plan, "A").colorChoice, 2);
}

TEST_F(PlanDialogsTest, AFontChosenShowsAtOnceIsStoredOnOkAndCancelRestoresTheFile) {
  MakePlan(ThreeEvents());
  WindowHandle w = Open();
  // The font dialog opens only when a printer device context can be made, so the test provides a
  // printer for the whole test.
  ImagePrinter printer;
  auto face = [&](int slot) {
    LogFont font;
    GetLogFont(St(w).fonts[static_cast<std::size_t>(slot)], &font);
    return std::string(font.face_name);
  };
  Command(w, childwin::kCmdColorsFonts, kDlgPlanColors, [&](WindowHandle d) {
    ClickButton(d, kIdColorsGridFont);
    // The window's grid font has changed while the dialog is still open.
    EXPECT_EQ(face(0), "Liberation Mono");
    ClickButton(d, kIdDialogCancel);
  });
  // After Cancel the file's face is back, no font record was written, and the plan is not
  // modified.
  EXPECT_EQ(face(0), "Arial");
  EXPECT_EQ(AllRecords(w).count(kPlanFontKey), 0u);
  EXPECT_FALSE(St(w).plan.modified);

  Command(w, childwin::kCmdColorsFonts, kDlgPlanColors, [&](WindowHandle d) {
    ClickButton(d, kIdColorsEventFont);
    ClickButton(d, kIdDialogOk);
  });
  PlanFontRecord record;
  const std::vector<std::uint8_t> bytes = AllRecords(w)[kPlanFontKey];
  ASSERT_EQ(bytes.size(), sizeof record);
  std::memcpy(&record, bytes.data(), sizeof record);
  // Only slot 1 was chosen; slot 0 keeps its default face.
  EXPECT_EQ(std::string(record.slots[1].font.faceName), "Liberation Mono");
  EXPECT_EQ(int{record.slots[1].pointSize}, 120);
  EXPECT_EQ(std::string(record.slots[0].font.faceName), "Arial");
  EXPECT_EQ(face(1), "Liberation Mono");
}

TEST_F(PlanDialogsTest, AWriteThatFailsLeavesThePlanAsItWasAndSaysSo) {
  MakePlan(ThreeEvents());
  WindowHandle w = Open();
  const Records before = AllRecords(w);
  // The writes of the first event record go through; the next write fails
  // once, the roll-back's writes go through again.
  int writes = 0, failAt = -1;
  SetFileFaultsForTest({.write = [&](std::int64_t, std::int64_t) -> std::optional<std::int64_t> {
                          return ++writes == failAt ? std::optional<std::int64_t>(-1) : std::nullopt;
                        },
                        .replace = {}});
  {
    // Count the writes of one record write.
    PlanRecordChange probe(St(w).plan.slot);
    const std::vector<std::uint8_t> a = before.at("A");
    ASSERT_TRUE(probe.Write(a.data(), a.size()));
  }
  // failAt lets the edit's first record write succeed and fails the first write after it. For
  // example, if one record takes 3 writes, the probe ends at 3, writes 4 to 6 succeed and write 7
  // fails.
  failAt = writes + writes + 1;
  ScriptedMessageBoxes boxes;
  Command(w, childwin::kCmdColorsFonts, kDlgPlanColors, [](WindowHandle d) {
    WindowHandle events = GetDlgItem(d, kIdColorsEventChoice);
    ChooseComboItem(d, kIdColorsEventChoice, ComboFindStringExact(events, -1, "Use current plan default"));
    ClickButton(d, kIdColorsApplyAll);
    ClickButton(d, kIdDialogOk);
    EXPECT_TRUE(IsWindow(d));  // stays open for another try or Cancel
    ClickButton(d, kIdDialogCancel);
  });
  // The failing write was reached, so the roll-back path really ran.
  ASSERT_GE(writes, failAt);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "The plan file could not be written.  The plan is unchanged.");
  // The roll-back restored every record, and the in-memory header still has flags 0.
  EXPECT_EQ(AllRecords(w), before);
  EXPECT_FALSE(St(w).plan.modified);
  EXPECT_EQ(St(w).plan.header.colorFlags, 0);
}

}  // namespace
}  // namespace tavlin
