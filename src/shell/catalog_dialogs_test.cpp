/*
 * Tests the shell's catalog dialogs: Open, Delete, Save New and Open Options, the plan-file scan
 * and plain-name file opening, and the money edit helpers. Each test starts the shell through
 * ShellFixture, fills the catalogs with AddCalendar, AddResource and AddPlanIndex, and registers a
 * dialog handler with driver_.OnDialog before posting the frame command that opens the dialog. The
 * handler drives the dialog's controls by id, and the test then checks the message boxes recorded
 * in boxes_, the lists and the record files. Plan files are written byte by byte with
 * WritePlanFile, so the scan can be checked without any plan window.
 */
#include "shell/catalog_dialogs.h"

#include <cstdint>

#include "childwin/money_dialog.h"
#include "resources/shell_resources.h"
#include "shell/plan_scan.h"
#include "shell/shell_test_support.h"

namespace tavlin {
namespace {

using namespace shell_test;

// Writes a plan file of one event: the header names `default_resource`
// and `default_calendar`, the event's one assignment `resource` with
// `calendar`.
void WritePlanFile(const std::string& path, const std::string& default_resource,
                   const std::string& default_calendar, const std::string& resource,
                   const std::string& calendar) {
  // The numeric sizes passed to RecFileCreate match those used for the broken plan file further
  // down, so both files share one layout.
  ASSERT_EQ(RecFileCreate(path, 256, 2048, 256, 16, 0, 128, 4, 0), 1);
  const int slot = RecFileOpen(nullptr, path, kRecOpenWorkingCopy);
  ASSERT_GT(slot, 0);
  // The header record is the marker followed by the default names: the resource name at offset 94
  // and the calendar name at offset 110. Bytes that no name covers stay zero, which also ends each
  // name.
  std::uint8_t header[184] = {};
  std::memcpy(header, "~@#$PLN-HDR$#@~", 16);
  std::memcpy(header + 94, default_resource.c_str(), default_resource.size());
  std::memcpy(header + 110, default_calendar.c_str(), default_calendar.size());
  ASSERT_GT(RecWrite(slot, header, sizeof header), 0);
  // The event record is 152 bytes of event data plus one 34-byte assignment. Its key is "0001",
  // and the assignment count at offset 132 is 1. The assignment's resource name sits at 152 and
  // its calendar name 16 bytes later.
  std::uint8_t event[152 + 34] = {};
  std::memcpy(event, "0001", 4);
  const std::uint16_t one = 1;
  std::memcpy(event + 132, &one, sizeof one);
  std::memcpy(event + 152, resource.c_str(), resource.size());
  std::memcpy(event + 152 + 16, calendar.c_str(), calendar.size());
  ASSERT_GT(RecWrite(slot, event, sizeof event), 0);
  ASSERT_EQ(RecFileClose(slot, 1), 1);
}

class CatalogDialogTest : public ShellFixture {
 protected:
  // Reads the names in list control 104 of dialog `d`, in list order, so a test can compare them
  // or find a name's index.
  std::vector<std::string> ListNames(platform::WindowHandle d) {
    std::vector<std::string> names;
    platform::WindowHandle list = platform::GetDlgItem(d, 104);
    for (int i = 0; i < platform::ListGetCount(list); ++i) names.push_back(platform::ListGetText(list, i));
    return names;
  }
  // Posts the command to the frame and drains the queue, so any dialog it opens is answered by the
  // registered handler before this returns.
  void Command(int id) {
    platform::PostMessage(FrameWindow, platform::kWmCommand, platform::MakeWParam(id, 0), 0);
    platform::RunPostedMessages();
  }
  // Chooses `name` of the radio's kind in an open Delete dialog and presses OK.
  void DeleteName(platform::WindowHandle d, int radio, const std::string& name) {
    // Radio buttons switch the list between kinds: 311 plans, 313 calendars, 312 resources. The
    // list is refilled only after the posted messages run.
    platform::ClickButton(d, radio);
    platform::RunPostedMessages();
    const std::vector<std::string> names = ListNames(d);
    const auto at = std::find(names.begin(), names.end(), name);
    ASSERT_NE(at, names.end()) << name;
    // Selects the name by its index in the list, then presses OK (1). Any confirmation or refusal
    // box appears through boxes_.
    platform::ChooseListItem(d, 104, static_cast<int>(at - names.begin()));
    platform::ClickButton(d, 1);
    platform::RunPostedMessages();
  }
};

// Calendar "Work" and plan "P1" are open in windows, so neither may be offered. The Open list then
// holds only "P2", and the calendar lists hold only "Open". "Open" is still listed by Delete,
// because the refusal of required names comes later, on OK.
TEST_F(CatalogDialogTest, OpenAndDeleteDoNotOfferWhatIsOpen) {
  Start();
  AddCalendar("Work");
  AddPlanIndex("P1", "ZT940218.001");
  AddPlanIndex("P2", "ZT940218.002");
  CurrentName = "Work";
  ShellCreateChild(kKindCalendar);
  CurrentName = "P1";
  ShellCreateChild(kKindPlan);
  platform::RunPostedMessages();
  std::vector<std::string> plans, calendars, delete_calendars;
  bool options_enabled_for_plans = false, options_enabled_for_calendars = true;
  driver_.OnDialog(kDlgOpen, [&](platform::WindowHandle d) {
    plans = ListNames(d);
    // Button 35 opens the Open Options dialog. It is expected to be enabled for plans only.
    options_enabled_for_plans = platform::IsWindowEnabled(platform::GetDlgItem(d, 35));
    platform::ClickButton(d, 313);
    platform::RunPostedMessages();
    calendars = ListNames(d);
    options_enabled_for_calendars = platform::IsWindowEnabled(platform::GetDlgItem(d, 35));
    platform::ClickButton(d, 2);
  });
  Command(2);
  driver_.OnDialog(kDlgDelete, [&](platform::WindowHandle d) {
    platform::ClickButton(d, 313);
    platform::RunPostedMessages();
    delete_calendars = ListNames(d);
    platform::ClickButton(d, 2);
  });
  Command(6);
  EXPECT_EQ(plans, std::vector<std::string>{"P2"});
  EXPECT_EQ(calendars, std::vector<std::string>{"Open"});
  EXPECT_EQ(delete_calendars, std::vector<std::string>{"Open"});
  EXPECT_TRUE(options_enabled_for_plans);
  EXPECT_FALSE(options_enabled_for_calendars);
}

// With no plans the list is empty, so OK warns once and leaves the dialog up. A double click on
// the first calendar then opens it without pressing OK.
TEST_F(CatalogDialogTest, OpenWithoutSelectionWarnsAndStays) {
  Start();
  bool stayed = false;
  driver_.OnDialog(kDlgOpen, [&](platform::WindowHandle d) {
    platform::ClickButton(d, 1);  // no plans: nothing selected
    stayed = platform::IsWindow(d);
    platform::ClickButton(d, 313);
    platform::RunPostedMessages();
    platform::DoubleClickListItem(d, 104, 0);
    platform::RunPostedMessages();
  });
  Command(2);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "Please select a name.");
  EXPECT_EQ(boxes_.shown()[0].caption, "Open");
  platform::WindowHandle child = platform::MdiGetActive(MdiClientWindow);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(platform::GetWindowText(child), "Calendar: Open");
}

// "Open" (calendar) and "Time Only" (resource) are refused on every try. The calendar record is
// checked afterwards by its 16-byte key, padded with zeros.
TEST_F(CatalogDialogTest, RequiredRecordsCannotBeDeleted) {
  Start();
  struct Case {
    int radio;
    const char* name;
  };
  // boxes_ is cleared on each pass so that every name produces exactly one box of its own.
  for (const Case& c : {Case{313, "Open"}, Case{312, "Time Only"}}) {
    boxes_.Clear();
    driver_.OnDialog(kDlgDelete, [&](platform::WindowHandle d) { DeleteName(d, c.radio, c.name); });
    Command(6);
    ASSERT_EQ(boxes_.shown().size(), 1u) << c.name;
    EXPECT_EQ(boxes_.shown()[0].text, std::string("\"") + c.name + "\" is required.  It cannot be deleted.");
    EXPECT_EQ(boxes_.shown()[0].caption, "Delete");
  }
  // The key is given as a literal padded to 16 bytes, because RecFind compares the full key field.
  EXPECT_TRUE(RecFind(CalendarSlot, "Open\0\0\0\0\0\0\0\0\0\0\0\0", 'e', nullptr) > 0);
}

// Each name is either in use, and refused with one box, or unused, and then confirmed with Yes. In
// use means any of: an event of the closed plan "Bridge" (Night, Crane), that plan's default
// calendar (Weekend), or a resource's calendar (Late). The plan file of "Gone" names only the
// required records, so it blocks nothing.
TEST_F(CatalogDialogTest, DeleteChecksResourcesAndClosedPlans) {
  Start();
  AddCalendar("Night");    // used by an event of a closed plan
  AddCalendar("Weekend");  // the default calendar of a closed plan
  AddCalendar("Late");     // the calendar of a resource
  AddCalendar("Spare");    // used by nothing
  AddResource("Crane", "Open");
  AddResource("Idle", "Open");
  AddResource("Night Crew", "Late");
  AddPlanIndex("Bridge", "ZT940218.001");
  AddPlanIndex("Gone", "ZT940218.002");
  WritePlanFile(data_ + "/ZT940218.001", "Time Only", "Weekend", "Crane", "Night");
  WritePlanFile(data_ + "/ZT940218.002", "Time Only", "Open", "Time Only", "Open");

  struct Case {
    int radio;
    const char* name;
    bool in_use;
  };
  const Case cases[] = {
      {313, "Night", true},  {313, "Weekend", true}, {313, "Late", true},
      {312, "Crane", true},  {313, "Spare", false},  {312, "Idle", false},
      {311, "Gone", false},
  };
  for (const Case& c : cases) {
    boxes_.Clear();
    // The Yes answer is queued only for names that will be asked about. An in-use name shows only
    // the refusal box.
    if (!c.in_use) boxes_.Answer(platform::kIdYes);
    driver_.OnDialog(kDlgDelete, [&](platform::WindowHandle d) {
      DeleteName(d, c.radio, c.name);
      // After either outcome, edit 303 is emptied and the list is filled again. A refused name
      // therefore stays listed and a deleted one is gone.
      EXPECT_EQ(platform::GetDlgItemText(d, 303), "");
      // The list is filled again without the name deleted.
      const std::vector<std::string> left = ListNames(d);
      EXPECT_EQ(std::find(left.begin(), left.end(), c.name) != left.end(), c.in_use) << c.name;
    });
    Command(6);
    ASSERT_EQ(boxes_.shown().size(), 1u) << c.name;
    if (c.in_use) {
      EXPECT_EQ(boxes_.shown()[0].text,
                std::string("\"") + c.name + "\" is being used.  It cannot be deleted at this time.");
    } else {
      EXPECT_EQ(boxes_.shown()[0].text, std::string("Delete \"") + c.name + "\" ?");
    }
  }
  // The plan's file went with its index entry; the other plan's stayed.
  EXPECT_FALSE(platform::FileExists(data_ + "/ZT940218.002"));
  EXPECT_TRUE(platform::FileExists(data_ + "/ZT940218.001"));
  // Answering No deletes nothing.
  boxes_.Clear();
  boxes_.Answer(platform::kIdNo);
  AddCalendar("Spare");
  driver_.OnDialog(kDlgDelete, [&](platform::WindowHandle d) { DeleteName(d, 313, "Spare"); });
  Command(6);
  char key[16] = "Spare";
  EXPECT_GT(RecFind(CalendarSlot, key, 'e', nullptr), 0);
}

// An unreadable plan file counts as possibly using the name. The delete stops with one box naming
// the plan, and the record stays.
TEST_F(CatalogDialogTest, APlanThatCannotBeReadStopsADeleteAndNamesThePlan) {
  Start();
  AddCalendar("Spare");
  AddPlanIndex("Bridge", "ZT940218.001");
  WriteFile(data_ + "/ZT940218.001", "not a plan file");
  boxes_.Clear();
  driver_.OnDialog(kDlgDelete, [&](platform::WindowHandle d) { DeleteName(d, 313, "Spare"); });
  Command(6);
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text,
            "The plan \"Bridge\" cannot be read.  \"Spare\" cannot be deleted while it may be "
            "used there.");
  char key[16] = "Spare";
  EXPECT_GT(RecFind(CalendarSlot, key, 'e', nullptr), 0);
}

// CatalogCommit first puts "Gone" in ztidx.dat on disk. After the delete, neither the plan file
// nor the committed index entry remains.
TEST_F(CatalogDialogTest, ADeletedPlanLeavesTheIndexOnDiskBeforeItsFile) {
  Start();
  AddPlanIndex("Gone", "ZT940218.002");
  WritePlanFile(data_ + "/ZT940218.002", "Time Only", "Open", "Time Only", "Open");
  CatalogCommit();
  ASSERT_TRUE(OnDisk(data_, "ztidx.dat", "Gone"));
  boxes_.Answer(platform::kIdYes);
  driver_.OnDialog(kDlgDelete, [&](platform::WindowHandle d) { DeleteName(d, 311, "Gone"); });
  Command(6);
  EXPECT_FALSE(platform::FileExists(data_ + "/ZT940218.002"));
  EXPECT_FALSE(OnDisk(data_, "ztidx.dat", "Gone"));
}

// PlanFileUses returns how many matches it finds for the kind and name, in the header defaults and
// the event assignments. It returns 0 for none and -1 when the file cannot be opened. A name that
// contains a path is refused in the same way as a missing file.
TEST_F(CatalogDialogTest, PlanScanReadsOnlyWhatTheRecordsHold) {
  WritePlanFile(data_ + "/ZT940218.001", "Crane", "Night", "Time Only", "Open");
  // Here the header defaults are Crane/Night and the one assignment is Time Only/Open. So "Crane"
  // matches as a resource, and "Night" and "Open" match as calendars. "Crane" asked as a calendar
  // gives 0.
  EXPECT_EQ(PlanFileUses(data_, "ZT940218.001", kKindResource, "Crane"), 1);
  EXPECT_EQ(PlanFileUses(data_, "ZT940218.001", kKindCalendar, "Night"), 1);
  EXPECT_EQ(PlanFileUses(data_, "ZT940218.001", kKindCalendar, "Open"), 1);
  EXPECT_EQ(PlanFileUses(data_, "ZT940218.001", kKindCalendar, "Crane"), 0);
  EXPECT_EQ(PlanFileUses(data_, "missing.001", kKindCalendar, "Open"), -1);
  EXPECT_EQ(PlanFileUses(data_, "../data/ZT940218.001", kKindCalendar, "Open"), -1);
  // An event claiming more assignments than it holds is read no further.
  const std::string path = data_ + "/ZT940218.003";
  ASSERT_EQ(RecFileCreate(path, 256, 2048, 256, 16, 0, 128, 4, 0), 1);
  const int slot = RecFileOpen(nullptr, path, kRecOpenWorkingCopy);
  // The event is only 152 bytes long, but its count at offset 132 claims 8 assignments. The scan
  // must stop at the record's end: it returns 0 even for the empty name, which the zeroed bytes
  // beyond would otherwise match.
  std::uint8_t event[152] = {};
  std::memcpy(event, "0002", 4);
  const std::uint16_t eight = 8;
  std::memcpy(event + 132, &eight, sizeof eight);
  ASSERT_GT(RecWrite(slot, event, sizeof event), 0);
  RecFileClose(slot, 1);
  EXPECT_EQ(PlanFileUses(data_, "ZT940218.003", kKindCalendar, ""), 0);
}

// PathOpenFile takes only a plain file name inside the directory. A path with "..", a
// 260-character name, or kOfCreate over an existing file all give -1. Success gives 1.
TEST_F(CatalogDialogTest, PathOpenFileTakesPlainNamesOnly) {
  WriteFile(data_ + "/a.txt", "x");
  EXPECT_EQ(PathOpenFile(data_, "../data/a.txt", kOfDelete), -1);
  EXPECT_EQ(PathOpenFile(data_, std::string(260, 'n'), kOfCreate), -1);
  EXPECT_EQ(PathOpenFile(data_, "a.txt", kOfCreate), -1);  // never over a file
  EXPECT_EQ(PathOpenFile(data_, "a.txt", kOfDelete), 1);
  EXPECT_FALSE(platform::FileExists(data_ + "/a.txt"));
  EXPECT_EQ(PathOpenFile(data_, "b.txt", kOfCreate), 1);
}

// Button 23 ends the dialog with 23, Cancel with 2 and OK with 1. Only OK hands back the typed
// name, and the other two leave `name` empty.
TEST_F(CatalogDialogTest, SaveNewOffersDoNotSave) {
  Start();
  struct Case {
    int button;
    int result;
  };
  for (const Case& c : {Case{23, 23}, Case{2, 2}, Case{1, 1}}) {
    driver_.OnDialog(kDlgSaveNew, [&](platform::WindowHandle d) {
      platform::TypeText(d, 105, "Fresh");
      platform::ClickButton(d, c.button);
    });
    std::string name;
    EXPECT_EQ(AskSaveNewNameIn(FrameWindow, ResourceSlot, &name), c.result);
    EXPECT_EQ(name, c.result == 1 ? "Fresh" : "");
  }
}

// The Open dialog's button 35 opens Open Options twice, and the two handlers answer those openings
// in turn. The first starts with no start choice, so 351 is disabled until 153 is clicked. The
// second enables combo 104 through 352 and picks its second entry, "P2". The settings end as "one"
// and "P2", with no box shown.
TEST_F(CatalogDialogTest, OpenOptionsWritesTheChoice) {
  Start();
  AddPlanIndex("P1", "ZT940218.001");
  AddPlanIndex("P2", "ZT940218.002");
  AutoOpen.name = "P1";
  AutoOpen.onStart = "";
  driver_.OnDialog(kDlgOpenOptions, [&](platform::WindowHandle d) {
    EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(d, 351)));
    EXPECT_EQ(platform::GetDlgItemText(d, 303), "P1");
    platform::ClickButton(d, 153);
    EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(d, 351)));
    platform::ClickButton(d, 351);
    platform::ClickButton(d, 1);
  });
  driver_.OnDialog(kDlgOpenOptions, [&](platform::WindowHandle d) {
    // The list starts at the plan selected in the Open dialog.
    platform::WindowHandle combo = platform::GetDlgItem(d, 104);
    EXPECT_EQ(platform::ComboGetText(combo, platform::ComboGetCurSel(combo)), "P1");
    EXPECT_FALSE(platform::IsWindowEnabled(combo));
    platform::ClickButton(d, 352);
    EXPECT_TRUE(platform::IsWindowEnabled(combo));
    platform::ChooseComboItem(d, 104, 1);
    platform::ClickButton(d, 1);
  });
  driver_.OnDialog(kDlgOpen, [&](platform::WindowHandle d) {
    platform::ClickButton(d, 35);
    platform::ClickButton(d, 35);
    platform::ClickButton(d, 2);
  });
  Command(2);
  EXPECT_EQ(ProfileRead("AutoOpenOnStart"), "one");
  EXPECT_EQ(ProfileRead("AutoOpenName"), "P2");
  EXPECT_TRUE(boxes_.shown().empty());
}

// A dialog with one edit, for the money helpers.
platform::LResult PlainDialog(platform::WindowHandle, unsigned, platform::WParam, platform::LParam) {
  return 0;
}

TEST(MoneyDialogTest, ReadsAndWritesAmounts) {
  platform::DialogTemplate t;
  t.id = 9990;
  t.caption = "Money";
  // Edit 114 is created with a limit of 39, enough for the longest amount written below.
  t.controls = {{platform::ControlKind::kEdit, 114, "", platform::kWsBorder, 0, 0, 0, 0, 39}};
  platform::WindowHandle d = platform::CreateDialog(t, nullptr, PlainDialog);
  ASSERT_NE(d, nullptr);
  struct Read {
    const char* text;
    std::int32_t amount;
  };
  // Amounts are in hundredths. "12.50" reads as 1250 and "  7" as 700, so leading spaces are
  // skipped. Trailing text, empty text and a minus sign give -1. "1.239" reads as 123, because
  // digits after the second decimal are dropped.
  for (const Read& r : {Read{"12.50", 1250}, Read{"  7", 700}, Read{"7 days", -1}, Read{"", -1},
                        Read{"-1", -1}, Read{"0", 0}, Read{"1.239", 123}}) {
    platform::SetDlgItemText(d, 114, r.text);
    EXPECT_EQ(MoneyGetDlgItem(d, 114), r.amount) << r.text;
  }
  struct Write {
    std::int32_t amount;
    int separators;
    const char* text;
  };
  // With separators set to 1, 100000000 hundredths is written as "1,000,000.00". Below a thousand
  // units, both settings give "999.99".
  for (const Write& w : {Write{5, 0, "0.05"}, Write{100000000, 1, "1,000,000.00"},
                         Write{99999, 1, "999.99"}, Write{99999, 0, "999.99"}}) {
    EXPECT_EQ(MoneySetDlgItem(d, 114, w.amount, w.separators), 1);
    EXPECT_EQ(platform::GetDlgItemText(d, 114), w.text);
  }
  platform::DestroyWindow(d);
}

}  // namespace
}  // namespace tavlin
