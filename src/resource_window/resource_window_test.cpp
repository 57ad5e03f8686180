/*
 * Drives the resource window through the child-window fixture and checks three things after each
 * step: the record the window holds, the record stored under ResourceSlot, and the message boxes
 * shown. Every test opens a resource child by name with OpenChild. It then types into fields,
 * presses keys, chooses combo items or sends close and command messages. SetUp writes the calendar
 * "Day Shift" and installs SaveNewStandIn as the Save New dialog. That dialog's answers come from
 * the shared g_save_new script, which is emptied before each test. ScriptedMessageBoxes records
 * every box shown and answers each with what Answer queued.
 */
#include "resource_window/resource_window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "childwin/childwin_test_support.h"
#include "messages/log.h"
#include "os/files.h"
#include "os/message_box.h"
#include "platform/device_context.h"
#include "platform/dialog.h"
#include "platform/mdi.h"
#include "platform/menu.h"
#include "platform/platform_test_support.h"
#include "platform/test_hooks.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "recfile/rec_file.h"
#include "resource/resource_record.h"

namespace tavlin {
namespace {

using namespace platform;  // NOLINT: the test speaks the window layer throughout

// The Save New dialog's stand-in: answers from a script and remembers what
// it was asked with.
struct SaveNewScript {
  // Pairs of dialog result and chosen name, taken from the front, one per dialog call.
  std::vector<std::pair<int, std::string>> answers;
  // Counts every call, including those made after the script ran out.
  int calls = 0;
  // The slot argument of the most recent call.
  int kind_seen = 0;
};
// Shared by SaveNewStandIn and the tests; SetUp resets it, so each test starts with no answers and
// zero calls.
SaveNewScript g_save_new;

// With the script empty this answers kIdDialogCancel and leaves `*name` untouched, so an untitled
// window closed without a scripted answer stays open.
int SaveNewStandIn(WindowHandle, int slot, std::string* name) {
  ++g_save_new.calls;
  g_save_new.kind_seen = slot;
  if (g_save_new.answers.empty()) return kIdDialogCancel;
  // The structured binding copies the front pair, so erasing it on the next line leaves `chosen`
  // valid.
  auto [answer, chosen] = g_save_new.answers.front();
  g_save_new.answers.erase(g_save_new.answers.begin());
  *name = chosen;
  return answer;
}

// The resource window in the child-window fixture, with a calendar "Day
// Shift" besides "Open" and its own scripted Save New dialog.
class ResourceWindowTest : public childwin::ChildWindowFixture {
 protected:
  // Registered once per suite, so the activation test can compare the current table with
  // LoadAccelerators("ACCTABLE_NODELETE").
  static void SetUpTestSuite() {
    ChildWindowFixture::SetUpTestSuite();
    RegisterAccelerators({"ACCTABLE_NODELETE", {{'S', kAccelControl, 4}}});
  }

  void SetUp() override {
    // Saved before the fixture runs and restored after the fixture's TearDown, so log settings a
    // test changes do not reach the next test.
    LogGetSettings(&saved_log_);
    // Assigned ahead of the fixture's own SetUp, so that SetUp already sees the resource
    // procedure.
    procedure = WNDPROCRSC;
    ChildWindowFixture::SetUp();
    // Writing this calendar gives the calendar combo two entries, "Day Shift" and "Open", in that
    // order.
    CalendarRecord cal{};
    CalMakeUntitled(&cal);
    SetText(cal.calName, "Day Shift");
    // The length passed is the record's own length from CalRecordLength, not sizeof.
    ASSERT_GT(RecWrite(CalendarSlot, &cal, static_cast<std::uint16_t>(CalRecordLength(cal))), 0);
    g_save_new = {};
    RscSetSaveNewDialog(SaveNewStandIn);
  }

  void TearDown() override {
    ChildWindowFixture::TearDown();
    LogSetSettings(&saved_log_);
  }

  WindowHandle Open(const std::string& name) { return OpenChild(kKindResource, name); }

  // Storing a name again replaces its record: the usage loop re-stores "Welder" after saving 100
  // and then reads 80 again.
  static void Store(const ResourceRecord& rsc) {
    ASSERT_EQ(RecWrite(ResourceSlot, &rsc, sizeof rsc), static_cast<std::int32_t>(sizeof rsc));
  }

  // A resource "Welder" with rates, calendar "Day Shift" and usage 80.
  static ResourceRecord Welder() {
    ResourceRecord rsc{};
    // Starts from the untitled defaults so that fields not set below hold their usual values.
    RscMakeUntitled(&rsc);
    SetText(rsc.rscName, "Welder");
    SetText(rsc.rscDescription, "Arc welding");
    SetText(rsc.rscCalendar, "Day Shift");
    SetText(rsc.rscClass, "Trade");
    // The notes are stored with CR LF; the notes field shows them with LF only.
    SetText(rsc.rscNotes, "line one\r\nline two");
    rsc.rscUsage = 80;
    rsc.costAmount = 12.5;
    rsc.costMinutes = 60;
    // The field shows 1.234568, while the record keeps 1.2345678 until the field is edited.
    rsc.incomeAmount = 1.2345678;  // more decimals than the field shows
    rsc.incomeMinutes = 30;
    return rsc;
  }

  // Control ids equal the RscField values, so a field id finds its control directly.
  static WindowHandle Field(WindowHandle w, int id) { return GetDlgItem(w, id); }

  static ResourceRecord Read(std::string_view name) {
    ResourceRecord rsc{};
    // A failed read is reported by EXPECT and still returns the zeroed record, so the calling test
    // goes on.
    EXPECT_EQ(RscRead(name, &rsc), 1) << name;
    return rsc;
  }

  LogSettings saved_log_{};
};

TEST_F(ResourceWindowTest, FormIsLaidOutOnTheCharacterGridAndLabelsFitTheirBoxes) {
  WindowHandle w = Open("Time Only");
  ASSERT_TRUE(w);
  DeviceContext* dc = GetDC(w);
  TextMetrics tm;
  ASSERT_TRUE(dc->GetTextMetrics(&tm));
  // The metrics are derived from the window's own font, as the window derives them: average width,
  // and height plus leading.
  const RscFormMetrics m = RscMakeMetrics(tm.ave_char_width, tm.height + tm.external_leading);
  ASSERT_GT(m.cw, 0);
  EXPECT_EQ(m.fh, m.ch + m.ch / 2);
  const Rect client = GetClientRect(w);
  // Checked against the header's client size of 78 cw by 7 rp.
  EXPECT_EQ(client.width(), 78 * m.cw);
  EXPECT_EQ(client.height(), 7 * m.rp);

  for (int id = 0; id < kRscFieldCount; ++id) {
    const Rect want = RscFieldRect(m, id);
    const Rect screen = GetWindowRect(Field(w, id));
    const Point at = ScreenToClient(w, {screen.left, screen.top});
    EXPECT_EQ(at, (Point{want.left, want.top})) << id;
    EXPECT_EQ(screen.width(), want.width()) << id;
    // Only the calendar combo's height is left out of the comparison; every other control must
    // match its rect exactly.
    if (id != kRscFieldCalendar) {
      EXPECT_EQ(screen.height(), want.height()) << id;
    }
    // Every field must lie wholly inside the client area.
    EXPECT_LE(want.right, client.right) << id;
    EXPECT_LE(want.bottom, client.bottom) << id;
  }
  // Worked example: the description sits at column 16 of row 1, 55 characters wide. So x = 16 cw,
  // y = (1 - 1) * rp + ch = ch, the right edge is 71 cw and the height is one fh.
  EXPECT_EQ(RscFieldRect(m, kRscFieldDescription),
            (Rect{16 * m.cw, m.ch, 71 * m.cw, m.ch + m.fh}));
  // The notes sit in row 5, so y = 4 rp + ch, and they are two field heights tall.
  EXPECT_EQ(RscFieldRect(m, kRscFieldNotes),
            (Rect{16 * m.cw, 4 * m.rp + m.ch, 71 * m.cw, 4 * m.rp + m.ch + 2 * m.fh}));

  // The forced repaint that follows is what the recording captures, including every DrawText call
  // for the labels.
  DrawRecording recording;
  InvalidateRect(w, nullptr, true);
  UpdateWindow(w);
  // Each label lies in its field's row, left of the field it names (or right
  // of the minutes field), and its text fits its box.
  struct Beside {
    int label;
    int field;
    bool left_of;
  } beside[] = {{0, 0, true}, {1, 1, true}, {2, 2, true}, {3, 3, true},  {4, 4, true},
                {5, 5, true}, {6, 5, false}, {7, 6, true}, {8, 7, true}, {9, 7, false},
                {10, 8, true}};
  for (const Beside& b : beside) {
    const Rect box = RscLabelRect(m, b.label);
    const Rect field = RscFieldRect(m, b.field);
    std::vector<DrawRecord> drawn;
    for (const DrawRecord& r : recording.WithText(RscLabelText(b.label))) {
      // Only drawings in this window with exactly the label's box count, and each label must be
      // drawn exactly once.
      if (r.window == w && r.rect == box) drawn.push_back(r);
    }
    ASSERT_EQ(drawn.size(), 1u) << RscLabelText(b.label);
    EXPECT_EQ(drawn[0].format & (kDtCenter | kDtRight), RscLabelAlignment(b.label));
    // Vertical centring puts the label text level with the text in its field.
    EXPECT_TRUE(drawn[0].format & kDtVCenter);
    EXPECT_EQ(box.top, field.top) << b.label;
    EXPECT_EQ(box.height(), m.fh);
    if (b.left_of) {
      EXPECT_LE(box.right, field.left) << b.label;
    } else {
      EXPECT_GE(box.left, field.right) << b.label;
    }
    // The text as drawn, unclipped, overlaps no field.
    EXPECT_TRUE(drawn[0].format & kDtNoClip);
    const int tw = dc->GetTextExtent(RscLabelText(b.label)).width;
    int left = box.left;
    if (RscLabelAlignment(b.label) == kDtRight) left = box.right - tw;
    if (RscLabelAlignment(b.label) == kDtCenter) left = box.left + (box.width() - tw) / 2;
    const Rect text{left, box.top, left + tw, box.bottom};
    EXPECT_GE(text.left, 0) << b.label;
    for (int id = 0; id < kRscFieldCount; ++id) {
      const Rect screen = GetWindowRect(Field(w, id));
      const Point at = ScreenToClient(w, {screen.left, screen.top});
      const Rect control{at.x, at.y, at.x + screen.width(), at.y + screen.height()};
      // Each label's text, as actually placed, must miss every field control.
      EXPECT_TRUE(text.Intersect(control).IsEmpty()) << RscLabelText(b.label) << " over " << id;
    }
  }
  ReleaseDC(w, dc);

  // Under TAVLIN_RSC_RENDER the picture is kept as a PPM file to look at.
  if (const char* out = std::getenv("TAVLIN_RSC_RENDER")) {
    const Image picture = RenderWindow(frame_);
    ASSERT_FALSE(picture.IsNull());
    if (FILE* f = std::fopen(out, "wb")) {
      std::fprintf(f, "P6\n%d %d\n255\n", picture.width, picture.height);
      for (ColorRef c : picture.pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(RedOf(c)),
                                      static_cast<unsigned char>(GreenOf(c)),
                                      static_cast<unsigned char>(BlueOf(c))};
        std::fwrite(rgb, 1, 3, f);
      }
      std::fclose(f);
    }
  }
}

TEST_F(ResourceWindowTest, OpensWithTheRecordsTextsAndTheCalendarList) {
  ResourceRecord gone = Welder();
  SetText(gone.rscName, "Driver");
  // The calendar this record names is not in the catalog, so opening it must select nothing
  // without marking the window modified.
  SetText(gone.rscCalendar, "Night Shift");  // no such calendar any more
  Store(Welder());
  Store(gone);

  WindowHandle w = Open("Welder");
  ASSERT_TRUE(w);
  EXPECT_EQ(GetWindowText(w), "Resource: Welder");
  WindowHandle combo = Field(w, kRscFieldCalendar);
  // The combo lists every calendar in the catalog, in sorted order.
  ASSERT_EQ(ComboGetCount(combo), 2);
  EXPECT_EQ(ComboGetText(combo, 0), "Day Shift");
  EXPECT_EQ(ComboGetText(combo, 1), "Open");
  EXPECT_EQ(ComboGetText(combo, ComboGetCurSel(combo)), "Day Shift");
  EXPECT_EQ(GetWindowText(Field(w, kRscFieldDescription)), "Arc welding");
  EXPECT_EQ(GetWindowText(Field(w, kRscFieldUsage)), "80");
  // Amounts are shown with at least two decimals, and six at most: 12.5 shows as 12.50 and
  // 1.2345678 as 1.234568.
  EXPECT_EQ(GetWindowText(Field(w, kRscFieldCostAmount)), "12.50");
  EXPECT_EQ(GetWindowText(Field(w, kRscFieldCostMinutes)), "60");
  EXPECT_EQ(GetWindowText(Field(w, kRscFieldIncomeAmount)), "1.234568");
  EXPECT_EQ(GetWindowText(Field(w, kRscFieldNotes)), "line one\nline two");
  // Showing the record changes nothing in it.
  EXPECT_FALSE(RscWindowModified(w));
  // Showing the record does not write the rounded text back into it.
  EXPECT_DOUBLE_EQ(RscWindowRecord(w)->incomeAmount, 1.2345678);
  EXPECT_EQ(TextOf(RscWindowRecord(w)->rscNotes), "line one\r\nline two");

  WindowHandle d = Open("Driver");
  ASSERT_TRUE(d);
  EXPECT_EQ(ComboGetCurSel(Field(d, kRscFieldCalendar)), -1);
  EXPECT_FALSE(RscWindowModified(d));

  WindowHandle u = Open("UNTITLED");
  ASSERT_TRUE(u);
  EXPECT_EQ(GetWindowText(u), "Resource: UNTITLED");
  // A new resource starts with usage 100, amounts of 0.00, minutes of 0 and the calendar "Open".
  EXPECT_EQ(GetWindowText(Field(u, kRscFieldUsage)), "100");
  EXPECT_EQ(GetWindowText(Field(u, kRscFieldCostAmount)), "0.00");
  EXPECT_EQ(GetWindowText(Field(u, kRscFieldIncomeMinutes)), "0");
  WindowHandle ucombo = Field(u, kRscFieldCalendar);
  EXPECT_EQ(ComboGetText(ucombo, ComboGetCurSel(ucombo)), "Open");  // DefaultRscCalendar
  EXPECT_EQ(TextOf(RscWindowRecord(u)->rscCalendar), "Open");
  EXPECT_FALSE(RscWindowModified(u));
}

TEST_F(ResourceWindowTest, ActivationSetsTheCommandsAndTheAcceleratorsWithoutDelete) {
  WindowHandle w = Open("Time Only");
  ASSERT_TRUE(w);
  EXPECT_EQ(CurrentAccelerators(), LoadAccelerators("ACCTABLE_NODELETE"));
  struct Item {
    int id;
    bool enabled;
  } items[] = {{4, true}, {7, false} /* no printing in this build */, {10, false}, {12, false}, {20, false}, {32, false},
               {35, false}};
  for (const Item& item : items) {
    MenuItemInfo info;
    ASSERT_TRUE(FindMenuItem(GetMenu(frame_), item.id, &info)) << item.id;
    EXPECT_EQ(info.enabled, item.enabled) << item.id;
  }
}

TEST_F(ResourceWindowTest, TabAndShiftTabGoRoundTheNineFields) {
  WindowHandle w = Open("Time Only");
  ASSERT_TRUE(w);
  SetFocus(Field(w, 0));
  ASSERT_EQ(GetFocus(), Field(w, 0));
  // Tab moves from field i to (i + 1) % 9, so a Tab from the notes (8) wraps round to the
  // description (0).
  for (int i = 0; i < kRscFieldCount; ++i) {
    PressKey(Field(w, i), kVkTab);
    EXPECT_EQ(GetFocus(), Field(w, (i + 1) % kRscFieldCount)) << "Tab from " << i;
  }
  for (int i = 0; i < kRscFieldCount; ++i) {
    // Shift+Tab moves one field back, to (from + 8) % 9. Starting at 0 it goes to 8, then 8 goes
    // to 7, and so on down to 1.
    const int from = (kRscFieldCount - i) % kRscFieldCount;  // 0, 8, 7, ...
    PressKey(Field(w, from), kVkTab, kMkShift);
    EXPECT_EQ(GetFocus(), Field(w, (from + 8) % kRscFieldCount)) << "Shift+Tab from " << from;
  }
  // No Tab character reaches a field.
  EXPECT_FALSE(RscWindowModified(w));
  // The notes are multi-line, yet Tab still moves on and puts no tab into them.
  EXPECT_EQ(GetWindowText(Field(w, kRscFieldNotes)).find('\t'), std::string::npos);

  // The window gives the focus back to the field that had it last.
  SetFocus(Field(w, 4));
  PressKey(Field(w, 4), kVkTab);
  SetFocus(frame_);
  SetFocus(w);
  EXPECT_EQ(GetFocus(), Field(w, 5));
}

TEST_F(ResourceWindowTest, EveryFieldReachesTheRecordAsItChanges) {
  Store(Welder());
  WindowHandle w = Open("Welder");
  ASSERT_TRUE(w);
  const ResourceRecord* rsc = RscWindowRecord(w);
  // The cases run in order on one window, and some depend on earlier ones: "x9" expects the 7 set
  // by the case before it.
  struct Case {
    int field;
    const char* text;
    std::function<bool(const ResourceRecord&)> holds;
  } cases[] = {
      {kRscFieldCostAmount, "1", [](const ResourceRecord& r) { return r.costAmount == 1.0; }},
      {kRscFieldCostAmount, "12.5", [](const ResourceRecord& r) { return r.costAmount == 12.5; }},
      {kRscFieldCostAmount, "", [](const ResourceRecord& r) { return r.costAmount == 0.0; }},
      {kRscFieldCostAmount, "7", [](const ResourceRecord& r) { return r.costAmount == 7.0; }},
      // Text the rate rule refuses leaves the last good value.
      {kRscFieldCostAmount, "x9", [](const ResourceRecord& r) { return r.costAmount == 7.0; }},
      {kRscFieldCostMinutes, "90", [](const ResourceRecord& r) { return r.costMinutes == 90; }},
      {kRscFieldIncomeAmount, "3.25",
       [](const ResourceRecord& r) { return r.incomeAmount == 3.25; }},
      {kRscFieldIncomeMinutes, "", [](const ResourceRecord& r) { return r.incomeMinutes == 0; }},
      {kRscFieldDescription, "Gas welding",
       [](const ResourceRecord& r) { return TextOf(r.rscDescription) == "Gas welding"; }},
      {kRscFieldClass, "Crew",
       [](const ResourceRecord& r) { return TextOf(r.rscClass) == "Crew"; }},
      {kRscFieldNotes, "a\nb", [](const ResourceRecord& r) { return TextOf(r.rscNotes) == "a\nb"; }},
      // The usage waits for the save.
      {kRscFieldUsage, "55", [](const ResourceRecord& r) { return r.rscUsage == 80; }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(TypeText(w, c.field, c.text));
    EXPECT_TRUE(c.holds(*rsc)) << c.field << " \"" << c.text << "\"";
    // Every accepted or refused edit marks the window modified.
    EXPECT_TRUE(RscWindowModified(w));
  }
  // Item 1 is "Open", so choosing it writes that name into the record at once.
  ASSERT_TRUE(ChooseComboItem(w, kRscFieldCalendar, 1));
  EXPECT_EQ(TextOf(rsc->rscCalendar), "Open");
}

TEST_F(ResourceWindowTest, UsageOutsideOneToHundredIsRefusedAndTheFormStillWorks) {
  // Zero, above the range, empty and not a number are each refused the same way. Each run stores
  // and opens "Welder" afresh.
  for (const char* usage : {"0", "101", "", "x"}) {
    SCOPED_TRACE(usage);
    Store(Welder());
    WindowHandle w = Open("Welder");
    ASSERT_TRUE(w);
    ScriptedMessageBoxes boxes;
    TypeText(w, kRscFieldUsage, usage);
    // The refusal comes before the "Save changes ?" question, so the only box shown is the error.
    SendMessage(w, kWmClose, 0, 0);
    ASSERT_TRUE(IsWindow(w));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "The utilization percentage must be within the range from 1 to 100.");
    EXPECT_EQ(boxes.shown()[0].caption, "Error");
    EXPECT_EQ(GetFocus(), Field(w, kRscFieldUsage));
    // After the refusal the Tab ring still runs through the usage field in both directions.
    PressKey(Field(w, kRscFieldUsage), kVkTab);
    EXPECT_EQ(GetFocus(), Field(w, kRscFieldClass));
    PressKey(Field(w, kRscFieldClass), kVkTab, kMkShift);
    EXPECT_EQ(GetFocus(), Field(w, kRscFieldUsage));
    EXPECT_EQ(Read("Welder").rscUsage, 80);

    // Mended, it is saved with the answer Yes and the window goes.
    boxes.Clear();
    // Once the typed usage is valid, the close asks to save, and Yes writes the new usage.
    TypeText(w, kRscFieldUsage, "100");
    boxes.Answer(kIdYes);
    SendMessage(w, kWmClose, 0, 0);
    EXPECT_FALSE(IsWindow(w));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Resource \"Welder\" has been modified.  Save changes ?");
    EXPECT_EQ(boxes.shown()[0].caption, "Resource");
    EXPECT_EQ(Read("Welder").rscUsage, 100);
  }
}

// A rate the rule refuses is refused by close, Save and Save As alike: the
// message names the field and what it allows, the focus goes to the field
// with its text kept, and the stored record is unchanged.
TEST_F(ResourceWindowTest, RatesOutsideTheRuleAreRefusedWithTheFieldAndItsRange) {
  const std::string amountRange = "a number from 0 to 21,474,836.47.";
  const std::string minutesRange = "a whole number from 0 to 999999; 0 leaves the ";
  struct Case {
    int field;
    const char* text;
    std::string message;
  } cases[] = {
      {kRscFieldCostAmount, "abc", "The Cost amount must be " + amountRange},
      {kRscFieldCostAmount, "999999999", "The Cost amount must be " + amountRange},
      {kRscFieldCostAmount, "-1", "The Cost amount must be " + amountRange},
      {kRscFieldIncomeAmount, "12x", "The Income amount must be " + amountRange},
      {kRscFieldCostMinutes, "abc", "The Cost minutes must be " + minutesRange + "cost rate not defined."},
      {kRscFieldIncomeMinutes, "-5", "The Income minutes must be " + minutesRange + "income rate not defined."},
      {kRscFieldIncomeMinutes, "1.5", "The Income minutes must be " + minutesRange + "income rate not defined."},
  };
  enum How { kClose, kSave, kSaveAs };
  // Every refused text is tried with each of the three ways of writing, each time on a freshly
  // stored and freshly opened "Welder".
  for (const Case& c : cases) {
    for (How how : {kClose, kSave, kSaveAs}) {
      SCOPED_TRACE(std::string(c.text) + " by " + std::to_string(how));
      Store(Welder());
      WindowHandle w = Open("Welder");
      ASSERT_TRUE(w);
      ScriptedMessageBoxes boxes;
      ASSERT_TRUE(TypeText(w, c.field, c.text));
      // This copy is taken after typing. The refused write must leave the record byte for byte as
      // it is, so no 0 and no partial value is stored for the field.
      const ResourceRecord held = *RscWindowRecord(w);
      if (how == kClose) SendMessage(w, kWmClose, 0, 0);
      if (how == kSave) {
        EXPECT_EQ(RscSave(w), -1);
      }
      if (how == kSaveAs) {
        EXPECT_EQ(RscSaveAs(w, "Welder 2"), -1);
      }
      ASSERT_TRUE(IsWindow(w));
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].text, c.message);
      EXPECT_EQ(boxes.shown()[0].caption, "Error");
      EXPECT_EQ(GetFocus(), Field(w, c.field));
      EXPECT_EQ(GetWindowText(Field(w, c.field)), c.text);
      EXPECT_EQ(std::memcmp(RscWindowRecord(w), &held, sizeof held), 0);
      const ResourceRecord stored = Read("Welder");
      const ResourceRecord welder = Welder();
      // The file still holds exactly the stored "Welder".
      EXPECT_EQ(std::memcmp(&stored, &welder, sizeof stored), 0);
      ResourceRecord none{};
      // A refused Save As creates no record under the new name.
      EXPECT_EQ(RscRead("Welder 2", &none), 0);
      // Mended, the window saves and goes.
      boxes.Clear();
      // "15" is valid for both amount and minutes fields, so the close asks only the save
      // question, and Yes closes the window.
      TypeText(w, c.field, "15");
      boxes.Answer(kIdYes);
      SendMessage(w, kWmClose, 0, 0);
      EXPECT_FALSE(IsWindow(w));
    }
  }
}

TEST_F(ResourceWindowTest, ClosingANamedResourceAsksWhetherToSave) {
  struct Case {
    int answer;
    bool stays;
    const char* stored_class;
  } cases[] = {
      {kIdCancel, true, "Trade"},
      {kIdNo, false, "Trade"},
      {kIdYes, false, "Crew"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Store(Welder());
    WindowHandle w = Open("Welder");
    ASSERT_TRUE(w);
    TypeText(w, kRscFieldClass, "Crew");
    ScriptedMessageBoxes boxes;
    boxes.Answer(c.answer);
    SendMessage(w, kWmClose, 0, 0);
    EXPECT_EQ(IsWindow(w), c.stays);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(TextOf(Read("Welder").rscClass), c.stored_class);
    // The window Cancel kept is destroyed directly before the next case opens "Welder" again.
    if (IsWindow(w)) MdiDestroy(client_, w);
  }
  // A named resource never asks the Save New dialog for a name.
  EXPECT_EQ(g_save_new.calls, 0);
}

TEST_F(ResourceWindowTest, AnUnchangedResourceClosesWithoutAQuestion) {
  WindowHandle w = Open("Time Only");
  ASSERT_TRUE(w);
  ScriptedMessageBoxes boxes;
  SendMessage(w, kWmClose, 0, 0);
  EXPECT_FALSE(IsWindow(w));
  // With nothing changed there is no question and no dialog.
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(g_save_new.calls, 0);
}

TEST_F(ResourceWindowTest, AnUntitledResourceAsksForANameAndCancelKeepsTheWindow) {
  WindowHandle w = Open("UNTITLED");
  ASSERT_TRUE(w);
  TypeText(w, kRscFieldDescription, "Crane with driver");
  TypeText(w, kRscFieldCostAmount, "250.75");
  TypeText(w, kRscFieldCostMinutes, "480");
  TypeText(w, kRscFieldUsage, "50");
  ChooseComboItem(w, kRscFieldCalendar, 0);  // "Day Shift"
  TypeText(w, kRscFieldNotes, "Book a week ahead.\nSite access needed.");
  ScriptedMessageBoxes boxes;

  // Cancelling the name keeps the window, and the dialog is asked with the resource catalog's
  // slot.
  g_save_new.answers = {{kIdDialogCancel, ""}};
  SendMessage(w, kWmClose, 0, 0);
  ASSERT_TRUE(IsWindow(w));
  EXPECT_EQ(g_save_new.calls, 1);
  EXPECT_EQ(g_save_new.kind_seen, ResourceSlot);
  // Tab still works after the refusal.
  SetFocus(Field(w, kRscFieldNotes));
  PressKey(Field(w, kRscFieldNotes), kVkTab);
  EXPECT_EQ(GetFocus(), Field(w, kRscFieldDescription));

  // Given a new name, the window writes and closes without any message box, and no record is ever
  // stored as "UNTITLED".
  g_save_new.answers = {{1, "Crane"}};
  SendMessage(w, kWmClose, 0, 0);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(boxes.shown().empty());
  ResourceRecord none{};
  EXPECT_EQ(RscRead("UNTITLED", &none), 0);

  // Committed, reopened: the catalog file holds what was typed.
  ASSERT_EQ(CatalogClose(), 1);
  ASSERT_EQ(CatalogOpen(dir_), 1);
  const ResourceRecord stored = Read("Crane");
  EXPECT_EQ(TextOf(stored.rscDescription), "Crane with driver");
  EXPECT_DOUBLE_EQ(stored.costAmount, 250.75);
  EXPECT_EQ(stored.costMinutes, 480);
  EXPECT_EQ(stored.rscUsage, 50);
  EXPECT_EQ(TextOf(stored.rscCalendar), "Day Shift");
  EXPECT_EQ(TextOf(stored.rscNotes), "Book a week ahead.\nSite access needed.");

  WindowHandle again = Open("Crane");
  ASSERT_TRUE(again);
  EXPECT_EQ(GetWindowText(again), "Resource: Crane");
  EXPECT_EQ(GetWindowText(Field(again, kRscFieldCostAmount)), "250.75");
  EXPECT_EQ(GetWindowText(Field(again, kRscFieldUsage)), "50");
  WindowHandle combo = Field(again, kRscFieldCalendar);
  EXPECT_EQ(ComboGetText(combo, ComboGetCurSel(combo)), "Day Shift");
  SendMessage(again, kWmClose, 0, 0);
  EXPECT_FALSE(IsWindow(again));
  EXPECT_TRUE(boxes.shown().empty());
  // Reopening and closing the unchanged "Crane" asks nothing more, so the count stays at the two
  // calls made above.
  EXPECT_EQ(g_save_new.calls, 2);
}

TEST_F(ResourceWindowTest, DoNotSaveClosesAnUntitledResourceWithoutWriting) {
  WindowHandle w = Open("UNTITLED");
  TypeText(w, kRscFieldDescription, "Scratch");
  // Answer 23 closes the window and writes nothing at all.
  g_save_new.answers = {{23, ""}};
  SendMessage(w, kWmClose, 0, 0);
  EXPECT_FALSE(IsWindow(w));
  ResourceRecord none{};
  EXPECT_EQ(RscRead("UNTITLED", &none), 0);
}

TEST_F(ResourceWindowTest, ANameTakenSinceTheDialogIsNotOverwritten) {
  WindowHandle w = Open("UNTITLED");
  TypeText(w, kRscFieldDescription, "Scratch");
  ScriptedMessageBoxes boxes;
  // The dialog returns a name the catalog already holds. The close reports it, keeps the window,
  // and leaves the stored "Time Only" as it was.
  g_save_new.answers = {{1, "Time Only"}};
  SendMessage(w, kWmClose, 0, 0);
  EXPECT_TRUE(IsWindow(w));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "The name \"Time Only\" is already used.  Please use another.");
  EXPECT_EQ(TextOf(Read("Time Only").rscDescription),
            "Special resource that follows the Open calendar.");
}

TEST_F(ResourceWindowTest, ExitCommandSentToTheWindowStillAsksFirst) {
  Store(Welder());
  WindowHandle w = Open("Welder");
  TypeText(w, kRscFieldClass, "Crew");
  ScriptedMessageBoxes boxes;
  boxes.Answer(kIdCancel);
  // Command 9 goes through the same save question as a close: with Cancel the window stays, with
  // No it goes.
  SendMessage(w, kWmCommand, MakeWParam(9, 0), 0);
  EXPECT_TRUE(IsWindow(w));
  ASSERT_EQ(boxes.shown().size(), 1u);
  boxes.Answer(kIdNo);
  SendMessage(w, kWmCommand, MakeWParam(9, 0), 0);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(ResourceWindowTest, NoSaveNewDialogInstalledKeepsAnUntitledResourceOpen) {
  // With no dialog installed, a modified untitled resource has no way to get a name, so it stays
  // open.
  RscSetSaveNewDialog(nullptr);
  WindowHandle w = Open("UNTITLED");
  TypeText(w, kRscFieldDescription, "Scratch");
  SendMessage(w, kWmClose, 0, 0);
  EXPECT_TRUE(IsWindow(w));
}

TEST_F(ResourceWindowTest, AFailedWriteIsReportedAndKeepsTheWindow) {
  Store(Welder());
  WindowHandle w = Open("Welder");
  TypeText(w, kRscFieldClass, "Crew");
  // Closing the slot makes every later write fail. The close then shows two boxes, the save
  // question answered Yes and then the write error.
  RecFileClose(ResourceSlot, 0);  // every write fails from here on
  ScriptedMessageBoxes boxes;
  boxes.Answer(kIdYes);
  SendMessage(w, kWmClose, 0, 0);
  EXPECT_TRUE(IsWindow(w));
  EXPECT_TRUE(RscWindowModified(w));
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[1].caption, "Close");
  EXPECT_EQ(boxes.shown()[1].text.rfind("Error (", 0), 0u);
  EXPECT_NE(boxes.shown()[1].text.find("while trying to save resource data."), std::string::npos);
  EXPECT_EQ(boxes.shown()[1].style & kMbIconMask, static_cast<unsigned>(kMbIconHand));
  // Cleared here because the slot's file was closed above.
  ResourceSlot = 0;
}

TEST_F(ResourceWindowTest, FrameSaveWritesTheTypedUsageAndRefusesABadOne) {
  Store(Welder());
  WindowHandle w = Open("Welder");
  ScriptedMessageBoxes boxes;
  // An unchanged record gives 1 without writing and without a message.
  EXPECT_EQ(RscSave(w), 1);  // unchanged: nothing to write
  EXPECT_TRUE(boxes.shown().empty());

  TypeText(w, kRscFieldUsage, "0");
  // A refused usage gives -1, moves the focus to the usage field, keeps the window modified and
  // leaves the stored 80.
  EXPECT_EQ(RscSave(w), -1);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(GetFocus(), Field(w, kRscFieldUsage));
  EXPECT_TRUE(RscWindowModified(w));
  EXPECT_EQ(Read("Welder").rscUsage, 80);

  TypeText(w, kRscFieldUsage, "40");
  EXPECT_EQ(RscSave(w), 1);
  EXPECT_FALSE(RscWindowModified(w));
  EXPECT_EQ(Read("Welder").rscUsage, 40);
  // The successful save cleared the modified flag, so the box count stays at 1.
  SendMessage(w, kWmClose, 0, 0);  // saved: no question
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(boxes.shown().size(), 1u);

  WindowHandle u = Open("UNTITLED");
  TypeText(u, kRscFieldClass, "Crew");
  // An untitled resource gives 0 even though it is modified, and writes nothing.
  EXPECT_EQ(RscSave(u), 0);  // the frame asks for a name next
}

TEST_F(ResourceWindowTest, AResourceThatCannotBeReadIsNotShownAndTheUserIsTold) {
  ScriptedMessageBoxes boxes;
  WindowHandle w = Open("Missing");
  // A name the catalog lacks gives no window, only the message.
  EXPECT_FALSE(IsWindow(w));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "\"Missing\" cannot be read.  It is not opened.");
}

TEST_F(ResourceWindowTest, SavedResourcesAreOnDiskAtOnce) {
  WindowHandle w = Open("Time Only");
  ASSERT_TRUE(w);
  ASSERT_TRUE(TypeText(w, kRscFieldClass, "Saved"));
  EXPECT_EQ(RscSave(w), 1);
  EXPECT_EQ(RscSaveAs(w, "Welder"), 1);
  // Opening the data file separately, read-only, shows that both Save and Save As reached the
  // disk.
  const int slot = RecFileOpen(nullptr, DataFilePath(dir_, "ztrsc.dat"), kRecOpenReadOnly);
  ASSERT_GT(slot, 0);
  for (const char* name : {"Time Only", "Welder"}) {
    ResourceRecord back{};
    // The key is zero-filled to 16 bytes before the name goes in.
    char key[16] = {};
    SetText(key, name);
    ASSERT_GT(RecRead(slot, key, &back, sizeof back, kRecEqual), 0) << name;
    EXPECT_EQ(TextOf(back.rscClass), "Saved") << name;
  }
  RecFileClose(slot, 0);
}

TEST_F(ResourceWindowTest, SaveAsRefusesAnExistingNameAndTakesANewOne) {
  Store(Welder());
  WindowHandle w = Open("Welder");
  TypeText(w, kRscFieldClass, "Crew");
  TypeText(w, kRscFieldUsage, "25");

  // A name the catalog holds gives a result above 1. The caption, the record's name, the modified
  // flag and the stored "Time Only" all stay as they were.
  EXPECT_GT(RscSaveAs(w, "Time Only"), 1);
  EXPECT_EQ(GetWindowText(w), "Resource: Welder");
  EXPECT_EQ(TextOf(RscWindowRecord(w)->rscName), "Welder");
  EXPECT_TRUE(RscWindowModified(w));
  EXPECT_EQ(TextOf(Read("Time Only").rscClass), "");

  // A new name writes the typed class and usage under that name and clears the modified flag.
  // "Welder" itself is left with its stored class "Trade".
  EXPECT_EQ(RscSaveAs(w, "Fitter"), 1);
  EXPECT_EQ(GetWindowText(w), "Resource: Fitter");
  EXPECT_FALSE(RscWindowModified(w));
  const ResourceRecord fitter = Read("Fitter");
  EXPECT_EQ(TextOf(fitter.rscClass), "Crew");
  EXPECT_EQ(fitter.rscUsage, 25);
  EXPECT_EQ(TextOf(Read("Welder").rscClass), "Trade");
}

}  // namespace
}  // namespace tavlin
