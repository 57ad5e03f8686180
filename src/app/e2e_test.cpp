// The end-to-end suite: start-up, menus and accelerators, the calendar,
// resource and plan windows, printing, and the end of a session.
#include "app/e2e_test_support.h"

namespace tavlin {
namespace {

using namespace e2e;

// --- start-up ------------------------------------------------------------------------

TEST_F(EndToEnd, FirstStartWelcomesAndPutsTheFirstRecordsOnDisk) {
  // Nothing to open in a new directory: Welcome says so; Escape closes it.
  Start([](QWidget* welcome) { QTest::keyClick(welcome, Qt::Key_Escape); }, "Welcome");
  EXPECT_EQ(Modal().opened(), (std::vector<std::string>{"Welcome"}));
  EXPECT_EQ(platform::MdiGetActive(MdiClientWindow), nullptr);
  EXPECT_EQ(Frame()->windowTitle().toStdString(),
            "TAVLIN 2.2 - " + fs::canonical(data_).string());
  // While the program runs, the catalogs on disk hold their first records.
  EXPECT_EQ(Tool("list " + Quote(data_) + " calendars").out, "Open\n");
  EXPECT_EQ(Tool("list " + Quote(data_) + " resources").out, "Time Only\n");
  // The frame's first size is a good share of the screen.
  const QSize screen = Frame()->screen()->availableGeometry().size();
  EXPECT_GE(Frame()->width(), screen.width() / 2);
  EXPECT_GE(Frame()->height(), screen.height() / 2);
  // Ctrl+O on it: the Open dialog and its Options dialog.
  Modal().Expect("Open", [this](QWidget* open) {
    Modal().Expect("Open Options", [](QWidget* d) { Click(d, kIdCancel); });
    Click(open, 35);
    Click(open, kIdCancel);
  });
  Key(Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
}

// Welcome's default button: Return loads the sample data while the program
// runs and opens its plan; then Open has something to open.
TEST_F(EndToEnd, WelcomeLoadsTheSampleDataByReturn) {
  Start([](QWidget* welcome) { QTest::keyClick(welcome, Qt::Key_Return); }, "Welcome");
  EXPECT_TRUE(WaitFor([&] { return platform::MdiGetActive(MdiClientWindow) != nullptr; }));
  Settle();
  platform::WindowHandle shed = platform::MdiGetActive(MdiClientWindow);
  ASSERT_NE(shed, nullptr);
  EXPECT_EQ(platform::GetWindowText(shed), "Plan: Shed");
  Shot(platform::OuterWidgetOf(shed), "the sample plan");
  // Loaded while the program runs, on the directory it holds again.
  EXPECT_EQ(Tool("list " + Quote(data_) + " calendars").out, "Open\nWorkshop\n");
  EXPECT_EQ(Tool("list " + Quote(data_) + " plans").out, "Shed\n");
  EXPECT_EQ(Tool("plan compute " + Quote(data_) + " Shed").code, 0);
  EXPECT_EQ(Frame()->windowTitle().toStdString().rfind("TAVLIN 2.2 - " + fs::canonical(data_).string(), 0),
            0u);
  Modal().Expect("Open", [](QWidget* d) { Click(d, kIdCancel); });
  Key(Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
}

TEST_F(EndToEnd, WelcomeMakesANewPlanByItsLetter) {
  Start([](QWidget* welcome) { QTest::keyClick(welcome, Qt::Key_P, Qt::AltModifier); }, "Welcome");
  EXPECT_TRUE(WaitFor([&] { return platform::MdiGetActive(MdiClientWindow) != nullptr; }));
  platform::WindowHandle plan = platform::MdiGetActive(MdiClientWindow);
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(platform::GetWindowText(plan), "Plan: UNTITLED");
}

// Options > Directories while a window is open: the window closes (an
// unchanged one without a question) and the new directory is attached; a
// new, empty one greets with Welcome.
TEST_F(EndToEnd, DirectoriesWithAWindowOpenClosesItAndAttachesTheNewDirectory) {
  Start();
  platform::WindowHandle calendar = NewChild(kRadioCalendar);
  ASSERT_NE(calendar, nullptr);
  const std::string other = base_ + "/other";
  fs::create_directories(other);
  Modal().Expect("Directories", [&](QWidget* d) {
    Type(d, 146, other);
    QTest::keyClick(d, Qt::Key_Return);
  });
  Modal().Expect("Welcome", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
  EXPECT_TRUE(MenuItem("&Options", "&Directories...")->isEnabled());
  EXPECT_TRUE(ClickMenu("&Options", "&Directories..."));
  EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  EXPECT_FALSE(platform::IsWindow(calendar));
  EXPECT_EQ(Frame()->windowTitle().toStdString(), "TAVLIN 2.2 - " + fs::canonical(other).string());
  EXPECT_TRUE(fs::exists(other + "/ztcal.dat"));
}

// --- commands and accelerators ------------------------------------------------------

// What a menu command does when it is enabled: the title of the dialog it
// opens ("" for none) and how that dialog is left.
struct MenuCase {
  const char* popup;
  const char* item;
  const char* dialog;  // nullptr: greyed in this kind
};

TEST_F(EndToEnd, EveryMenuCommandOfEachKindReachesItsHandlerOrIsGreyed) {
  Start();
  struct KindCase {
    int radio;
    const char* caption;
    std::vector<MenuCase> commands;
  };
  const std::vector<MenuCase> common = {
      {"&File", "&New...\tCtrl+N", "New"},        {"&File", "&Open...\tCtrl+O", "Open"},
      {"&File", "&Delete...", "Delete"},
      {"&Options", "&Directories...", "Directories"}, {"&Reports", "&Resource List...", "Resource List"},
      {"&Reports", "&Calendar List...", "Calendar List"}, {"&Reports", "&Plan List...", "Plan List"},
      {"&Help", "&About...", "About"},
  };
  // What only the plan window does.
  const std::vector<MenuCase> plan_only = {
      {"&File", "&Export to Calendar...", nullptr},
      {"&Edit", "&New...", nullptr},
      {"&Edit", "&Delete...\tDel", nullptr},
      {"&Edit", "D&elete Line...", nullptr},
      {"&Info", "&Plan...", nullptr},
      {"&Options", "Shift &Events...", nullptr},
      {"&Options", "&Colors and Fonts...", nullptr},
      {"&Options", "Predecessor &Links", nullptr},
      {"&Options", "Driving C&hain", nullptr},
      {"&Options", "Days &Off", nullptr},
  };
  const std::vector<KindCase> kinds = {
      {kRadioCalendar,
       "Calendar: UNTITLED",
       {{"&File", "&Print...\tCtrl+P", "Print"},
        {"&File", "Save &As...", "Save As"},
        {"&Info", "&Calendar...", "Calendar"},
        {"&Options", "&Scale...", "Scale"},
        plan_only[0], plan_only[1], plan_only[2], plan_only[3], plan_only[4], plan_only[5],
        plan_only[6], plan_only[7], plan_only[8], plan_only[9]}},
      {kRadioResource,
       "Resource: UNTITLED",
       {{"&File", "&Print...\tCtrl+P", "Print"},
        {"&File", "Save &As...", "Save As"},
        {"&Info", "&Calendar...", nullptr},
        {"&Options", "&Scale...", nullptr},
        {"&File", "&Import Days Off...", nullptr},
        plan_only[0], plan_only[1], plan_only[2], plan_only[3], plan_only[4], plan_only[5],
        plan_only[6], plan_only[7], plan_only[8], plan_only[9]}},
      // The plan window: Save of an untitled plan asks for a name.
      {kRadioPlan,
       "Plan: UNTITLED",
       {{"&File", "&Print...\tCtrl+P", "Plan Detailed Reports"},
        {"&File", "&Save...\tCtrl+S", "Save As"},
        {"&File", "Save &As...", "Save As"},
        {"&Info", "&Calendar...", nullptr},
        {"&File", "&Import Days Off...", nullptr},
        {"&Options", "&Scale...", "Scale for Plan"},
        {"&Info", "&Plan...", "Information for Plan"},
        {"&Options", "Shift &Events...", "Shift All Events"},
        {"&Options", "&Colors and Fonts...", "Select Colors and Fonts"},
        {"&Edit", "&New...", "Event Information"},
        {"&Edit", "&Delete...\tDel", "Delete"},
        {"&Edit", "D&elete Line...", "Delete Line"}}},
  };
  for (const KindCase& kind : kinds) {
    platform::WindowHandle child = NewChild(kind.radio);
    ASSERT_NE(child, nullptr) << kind.caption;
    EXPECT_EQ(platform::GetWindowText(child), kind.caption);
    std::vector<MenuCase> commands = common;
    commands.insert(commands.end(), kind.commands.begin(), kind.commands.end());
    for (const MenuCase& c : commands) {
      SCOPED_TRACE(std::string(kind.caption) + " " + c.popup + " " + c.item);
      QAction* action = MenuItem(c.popup, c.item);
      ASSERT_NE(action, nullptr);
      if (c.dialog == nullptr) {
        EXPECT_FALSE(action->isEnabled());
        EXPECT_FALSE(ClickMenu(c.popup, c.item));
        continue;
      }
      EXPECT_TRUE(action->isEnabled());
      const std::size_t before = Modal().opened().size();
      Modal().Expect(c.dialog, [](QWidget* d) {
        if (qobject_cast<QMessageBox*>(d)) {
          ClickButtonText(d, "Cancel");
        } else if (platform::GetDlgItem(platform::WindowOfNativeWidget(d), kIdCancel)) {
          Click(d, kIdCancel);
        } else {
          Click(d, kIdOk);
        }
      });
      EXPECT_TRUE(ClickMenu(c.popup, c.item));
      EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
      EXPECT_EQ(Modal().opened().size(), before + 1);
    }
    // Help shows the program's help; Print Setup its dialog.
    EXPECT_TRUE(ClickMenu("&Help", "&Help...\tF1"));
    EXPECT_TRUE(platform::IsHelpShown("tavlin.hlp"));
    // Close asks nothing of an unchanged window and closes it.
    EXPECT_TRUE(ClickMenu("&File", "&Close\tCtrl+W"));
    EXPECT_TRUE(WaitFor([&] { return !platform::IsWindow(child); }));
  }
  // With no child, the commands of the frame alone.
  Settle();
  EXPECT_FALSE(MenuItem("&File", "&Save...\tCtrl+S")->isEnabled());
  EXPECT_FALSE(MenuItem("&File", "&Close\tCtrl+W")->isEnabled());
  EXPECT_TRUE(MenuItem("&Reports", "&Plan List...")->isEnabled());
  EXPECT_TRUE(MenuItem("&Options", "&Directories...")->isEnabled());
  Modal().Expect("Directories", [](QWidget* d) { Click(d, kIdCancel); });
  EXPECT_TRUE(ClickMenu("&Options", "&Directories..."));
  EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  // Print Setup chooses a printer: its button says OK, not Print.
  Modal().Expect("Print Setup", [](QWidget* d) {
    bool print = false;
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
      print = print || b->text().remove('&') == "Print";
    }
    EXPECT_FALSE(print);
    ClickButtonText(d, "Cancel");
  });
  EXPECT_TRUE(ClickMenu("&File", "Print Se&tup..."));
  EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
}

TEST_F(EndToEnd, AcceleratorsOfEachKindReachTheirHandlers) {
  Start();
  for (int radio : {kRadioCalendar, kRadioResource, kRadioPlan}) {
    SCOPED_TRACE(radio);
    platform::WindowHandle first = NewChild(radio);
    platform::WindowHandle second = NewChild(radio);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(platform::MdiGetActive(MdiClientWindow), second);

    Modal().Expect("New", [](QWidget* d) { Click(d, kIdCancel); });
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
    Modal().Expect("Open", [](QWidget* d) { Click(d, kIdCancel); });
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
    const std::size_t dialogs = Modal().opened().size();
    // Save of an untitled record (a plan too) asks for a name.
    Modal().Expect("Save As", [](QWidget* d) { Click(d, kIdCancel); });
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
    EXPECT_EQ(Modal().opened().size(), dialogs + 1);
    // Print asks for the print settings first (a plan: which reports).
    Modal().Expect(radio == kRadioPlan ? "Plan Detailed Reports" : "Print",
                   [](QWidget* d) { Click(d, kIdCancel); });
    Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
    EXPECT_EQ(Modal().opened().size(), dialogs + 2);
    Key(Qt::Key_F1);
    EXPECT_TRUE(platform::IsHelpShown("tavlin.hlp"));
    // The help window has the keyboard now: Escape closes it.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(platform::IsHelpShown("tavlin.hlp"));

    Key(Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(platform::MdiGetActive(MdiClientWindow), first);
    Key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return !platform::IsWindow(first); }));
    EXPECT_EQ(platform::MdiGetActive(MdiClientWindow), second);
    Key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(WaitFor([&] { return !platform::IsWindow(second); }));
  }
}

TEST_F(EndToEnd, TheHelpWindowHasTheProgramsTitleAndClosesOnEscapeOrClose) {
  Start();
  auto help = [] () -> QWidget* {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->windowTitle() == "Orvanta Help") return w;
    }
    return nullptr;
  };
  for (bool by_escape : {true, false}) {
    SCOPED_TRACE(by_escape);
    Key(Qt::Key_F1);
    EXPECT_TRUE(platform::IsHelpShown("tavlin.hlp"));
    QWidget* window = help();
    ASSERT_NE(window, nullptr);
    Shot(window, "help");
    if (by_escape) {
      QTest::keyClick(window, Qt::Key_Escape);
    } else {
      ClickButtonText(window, "Close");
    }
    EXPECT_TRUE(WaitFor([&] { return help() == nullptr; }));
    Frame()->activateWindow();
    Settle();
  }
}

// --- the calendar window's dialogs ----------------------------------------------------

TEST_F(EndToEnd, EveryCalendarDialogOpensAndCancelChangesNothing) {
  Start();
  platform::WindowHandle cal = OpenChild(kRadioCalendar, "Open");
  ASSERT_NE(cal, nullptr);
  QWidget* client = platform::WidgetOf(cal);
  const auto before = Files();
  const CalendarWindowState* st = CalWndState(cal);
  ASSERT_NE(st, nullptr);

  struct Case {
    int button;  // 0: a menu command
    const char* popup;
    const char* item;
    const char* dialog;
  };
  const Case cases[] = {
      {kCalButtonNew, nullptr, nullptr, "New Schedule"},
      {kCalButtonRename, nullptr, nullptr, "Rename"},
      {0, "&Info", "&Calendar...", "Calendar"},
      {0, "&Options", "&Scale...", "Scale"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    Modal().Expect(c.dialog, [](QWidget* d) { Click(d, kIdCancel); });
    if (c.button != 0) {
      QWidget* button = platform::WidgetOf(platform::GetDlgItem(cal, c.button));
      ASSERT_NE(button, nullptr);
      // The button's whole label fits.
      EXPECT_LE(button->fontMetrics().horizontalAdvance(qobject_cast<QAbstractButton*>(button)->text()),
                button->width() - 6);
      QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    } else {
      EXPECT_TRUE(ClickMenu(c.popup, c.item));
    }
    EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
    EXPECT_FALSE(st->modified);
  }
  // Delete of the Default schedule is refused with a message.
  Modal().Expect("Delete", [](QWidget* box) { ClickButtonText(box, "OK"); });
  QWidget* del = platform::WidgetOf(platform::GetDlgItem(cal, kCalButtonDelete));
  QTest::mouseClick(del, Qt::LeftButton, {}, del->rect().center());
  EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  EXPECT_FALSE(st->modified);
  EXPECT_EQ(Files(), before);
  Shot(client, "calendar client");
}

// --- window arrangement ---------------------------------------------------------------

TEST_F(EndToEnd, CascadeAndTileLeaveEveryChildItsUsableSize) {
  Start();
  std::vector<std::pair<platform::WindowHandle, QSize>> children;
  for (int radio : {kRadioCalendar, kRadioResource, kRadioCalendar, kRadioResource}) {
    platform::WindowHandle c = NewChild(radio);
    ASSERT_NE(c, nullptr);
    children.emplace_back(c, platform::WidgetOf(c)->size());
  }
  for (const char* item : {"&Cascade", "&Tile"}) {
    SCOPED_TRACE(item);
    EXPECT_TRUE(ClickMenu("&Window", item));
    Settle();
    Shot(Frame(), std::string("frame after ") + item);
    for (const auto& [child, usable] : children) {
      const QSize now = platform::WidgetOf(child)->size();
      EXPECT_GE(now.width(), usable.width()) << platform::GetWindowText(child);
      EXPECT_GE(now.height(), usable.height()) << platform::GetWindowText(child);
    }
  }
}

// --- printing ----------------------------------------------------------------------------

TEST_F(EndToEnd, CalendarsResourcesAndListsPrintToPdfFromTheMenus) {
  Start();
  struct Case {
    int radio;
    const char* name;
    const char* popup;
    const char* item;
    const char* dialog;  // the first dialog, before the Print dialog (nullptr: none)
    const char* file;
  } const cases[] = {
      {kRadioCalendar, "Open", "&File", "&Print...\tCtrl+P", nullptr, "calendar.pdf"},
      {kRadioResource, "Time Only", "&File", "&Print...\tCtrl+P", nullptr, "resource.pdf"},
      {kRadioResource, "Time Only", "&Reports", "&Resource List...", "Resource List", "list.pdf"},
  };
  constexpr int kReportPrintButton = 27;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    platform::WindowHandle child = OpenChild(c.radio, c.name);
    ASSERT_NE(child, nullptr);
    const std::string pdf = (fs::path(data_) / c.file).string();
    if (c.dialog != nullptr) Modal().Expect(c.dialog, [](QWidget* d) { Click(d, kReportPrintButton); });
    Modal().Expect("Print", [](QWidget* d) { Click(d, kIdOk); });
    // The file name the save dialog of the PDF printer would be given.
    std::string proposed;
    platform::SetSaveFileAnswerForTest([&](platform::WindowHandle, std::string* path) {
      proposed = *path;
      *path = pdf;
      return true;
    });
    EXPECT_TRUE(ClickMenu(c.popup, c.item));
    EXPECT_TRUE(WaitFor([&] { return Modal().Idle() && fs::exists(pdf); }));
    platform::SetSaveFileAnswerForTest({});
    EXPECT_TRUE(IsPdf(pdf));
    EXPECT_EQ(fs::path(proposed).parent_path(), fs::canonical(data_)) << proposed;
    EXPECT_TRUE(ClickMenu("&File", "&Close\tCtrl+W"));
    EXPECT_TRUE(WaitFor([&] { return !platform::IsWindow(child); }));
  }
}

// --- iCalendar files ----------------------------------------------------------------------

// Days off imported into a calendar and a plan exported to a calendar
// file, each from the File menu by its letters; the file dialogs are
// answered through the layer's hooks, the message by Return.
TEST_F(EndToEnd, DaysOffImportedAndAPlanExportedByTheFileMenusKeys) {
  fs::create_directories(data_);
  ASSERT_EQ(Tool("init " + Quote(data_)).code, 0);
  std::ofstream(base_ + "/plan.json") << PlanJson("Shed", "Day");
  ASSERT_EQ(Tool("plan import " + Quote(data_) + " " + Quote(base_ + "/plan.json")).code, 0);
  const std::string ics = base_ + "/holidays.ics";
  std::ofstream(ics) << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                        "BEGIN:VEVENT\r\nSUMMARY:New Year\r\nDTSTART;VALUE=DATE:20000101\r\n"
                        "RRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n"
                        "BEGIN:VEVENT\r\nSUMMARY:Call\r\nDTSTART:20260302T090000\r\nEND:VEVENT\r\n"
                        "END:VCALENDAR\r\n";
  ::setenv("TAVLIN_NOW", "2026-03-01 10:00:00", 1);
  Start();

  platform::WindowHandle cal = OpenChild(kRadioCalendar, "Open");
  ASSERT_NE(cal, nullptr);
  platform::WidgetOf(cal)->setFocus();
  platform::SetOpenFileAnswerForTest([&](platform::WindowHandle, std::string* path) {
    *path = ics;
    return true;
  });
  std::string message;
  Modal().Expect("Import Days Off", [&](QWidget* d) {
    if (auto* box = qobject_cast<QMessageBox*>(d)) message = box->text().toStdString();
    QTest::keyClick(d, Qt::Key_Return);
  });
  EXPECT_TRUE(KeyMenu("&File", "&Import Days Off..."));
  EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  platform::SetOpenFileAnswerForTest({});
  EXPECT_NE(message.find("1 schedule of days off added to calendar \"Open\"."), std::string::npos) << message;
  EXPECT_NE(message.find("\"Call\" (2026-03-02 09:00): it is a timed event"), std::string::npos) << message;
  Shot(platform::OuterWidgetOf(cal), "calendar after import");
  // Unsaved until Ctrl+S; then on disk.
  const std::string days = "calendar days " + Quote(data_) + " Open 2029-12-31 2030-01-01";
  EXPECT_EQ(Tool(days).out, "2029-12-31\t0\tDefault\t00:00-24:00\n2030-01-01\t0\tDefault\t00:00-24:00\n");
  platform::WidgetOf(cal)->setFocus();
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Tool(days).out, "2029-12-31\t0\tDefault\t00:00-24:00\n2030-01-01\t1\tNew Year\t-\n");

  // The plan's events, as the tool exports them.
  platform::WindowHandle plan = OpenChild(kRadioPlan, "Shed");
  ASSERT_NE(plan, nullptr);
  platform::WidgetOf(plan)->setFocus();
  const std::string out = base_ + "/shed.ics";
  std::string proposed;
  platform::SetSaveFileAnswerForTest([&](platform::WindowHandle, std::string* path) {
    proposed = *path;
    *path = out;
    return true;
  });
  EXPECT_TRUE(KeyMenu("&File", "&Export to Calendar..."));
  Settle();
  platform::SetSaveFileAnswerForTest({});
  EXPECT_EQ(proposed, (fs::canonical(data_) / "Shed.ics").string());
  const ToolResult tool = Tool("plan export-ics " + Quote(data_) + " Shed");
  ::unsetenv("TAVLIN_NOW");
  EXPECT_EQ(tool.code, 0);
  EXPECT_NE(tool.out.find("SUMMARY:Weld"), std::string::npos) << tool.out;
  EXPECT_EQ(ReadAll(out), tool.out);
}

// --- saved means on disk ---------------------------------------------------------------

TEST_F(EndToEnd, SavedRecordsAreOnDiskWhileOtherChildrenStayOpenAndTermKeepsThem) {
  Start();
  platform::WindowHandle plan = NewChild(kRadioPlan);
  platform::WindowHandle rsc = OpenChild(kRadioResource, "Time Only");
  ASSERT_TRUE(plan && rsc);

  // The resource: a description typed, then Ctrl+S.
  QWidget* description = platform::WidgetOf(platform::GetDlgItem(rsc, kRscFieldDescription));
  ASSERT_NE(description, nullptr);
  TypeInto(description, "Saved by keys");
  EXPECT_EQ(platform::GetWindowText(platform::GetDlgItem(rsc, kRscFieldDescription)),
            "Saved by keys");
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_NE(Tool("resource export " + Quote(data_) + " 'Time Only'").out.find("Saved by keys"),
            std::string::npos) << Tool("resource export " + Quote(data_) + " 'Time Only'").out;

  // A calendar saved under a new name with Save As.
  platform::WindowHandle cal = OpenChild(kRadioCalendar, "Open");
  ASSERT_NE(cal, nullptr);
  Modal().Expect("Save As", [](QWidget* d) {
    Type(d, kNameEdit, "Office");
    Click(d, kIdOk);
  });
  EXPECT_TRUE(ClickMenu("&File", "Save &As..."));
  EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  EXPECT_EQ(platform::GetWindowText(cal), "Calendar: Office");
  EXPECT_EQ(Tool("list " + Quote(data_) + " calendars").out, "Office\nOpen\n");
  EXPECT_EQ(Children().size(), 3u);

  // A change not saved, then TERM: what was saved stays, the program ends.
  QTest::keyClicks(description, " and more");
  std::raise(SIGTERM);
  EXPECT_TRUE(WaitFor([] { return FrameWindow == nullptr; }));
  const std::string exported = Tool("resource export " + Quote(data_) + " 'Time Only'").out;
  EXPECT_NE(exported.find("Saved by keys"), std::string::npos);
  EXPECT_EQ(exported.find("and more"), std::string::npos);
  EXPECT_EQ(Tool("list " + Quote(data_) + " calendars").out, "Office\nOpen\n");
}

void DragOn(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
  QTest::mousePress(w, Qt::LeftButton, mods, from);
  QTest::mouseMove(w, (from + to) / 2);
  QTest::mouseMove(w, to);
  QTest::mouseRelease(w, Qt::LeftButton, mods, to);
  Settle();
}

// The plan window, used with the mouse and keys only: events created,
// moved, copied and stretched, each column scale scrolled, saved and closed;
// the figures read back from disk by the tool.
TEST_F(EndToEnd, PlanWindowByMouseAndKeysSavedAndComputed) {
  fs::create_directories(data_);
  ASSERT_EQ(Tool("init " + Quote(data_)).code, 0);
  for (const char* scale : {"Day", "Week", "Month", "Year"}) {
    const std::string file = base_ + "/" + scale + ".json";
    std::ofstream(file) << PlanJson(std::string("P") + scale, scale);
    ASSERT_EQ(Tool("plan import " + Quote(data_) + " " + Quote(file)).code, 0) << scale;
  }
  Start();

  // Each scale: opened from the Open dialog, scrolled by keys and wheel.
  PlanWndView v;
  for (const char* scale : {"Day", "Month", "Year", "Week"}) {
    SCOPED_TRACE(scale);
    platform::WindowHandle plan = OpenChild(kRadioPlan, std::string("P") + scale);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(platform::GetWindowText(plan), std::string("Plan: P") + scale);
    platform::MdiMaximize(MdiClientWindow, plan);
    Settle();
    QWidget* view = platform::WidgetOf(plan);
    Shot(platform::OuterWidgetOf(plan), std::string("plan ") + scale);
    Key(Qt::Key_Right);
    ASSERT_TRUE(PlanWndViewOf(plan, &v));
    EXPECT_EQ(v.horizontalPosition, 1);
    Shot(platform::OuterWidgetOf(plan), std::string("plan ") + scale + " scrolled right");
    Key(Qt::Key_Left);
    ASSERT_TRUE(PlanWndViewOf(plan, &v));
    EXPECT_EQ(v.horizontalPosition, 0);
    const QPoint inside(v.timeLeft + 10, v.linesTop + 10);
    QWheelEvent down(inside, view->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &down);
    ASSERT_TRUE(PlanWndViewOf(plan, &v));
    EXPECT_EQ(v.firstLine, 4);
    Key(Qt::Key_Home);
    ASSERT_TRUE(PlanWndViewOf(plan, &v));
    EXPECT_EQ(v.firstLine, 1);
    if (std::string(scale) != "Week") {
      Key(Qt::Key_F4, Qt::ControlModifier);
      Settle();
    }
  }

  // Week: create, move, copy and stretch with the mouse.
  platform::WindowHandle plan = platform::MdiGetActive(MdiClientWindow);
  ASSERT_NE(plan, nullptr);
  ASSERT_EQ(platform::GetWindowText(plan), "Plan: PWeek");
  QWidget* view = platform::WidgetOf(plan);
  ASSERT_TRUE(PlanWndViewOf(plan, &v));
  const std::int32_t origin = v.viewOrigin;
  auto x = [&](int day) { return PlanWndTimeX(plan, origin + (day - 1) * 86400); };
  auto y = [&](int line) { return PlanWndLineY(plan, line); };
  // The view starts on Sunday 1 March: day n is n March.
  DragOn(view, QPoint(x(9) + 1, y(5)), QPoint(x(12) + 1, y(5)));          // create 0003
  DragOn(view, QPoint(x(3), y(1)), QPoint(x(3) + x(5) - x(2), y(3)));     // move Weld
  DragOn(view, QPoint(x(6), y(3)), QPoint(x(6), y(7)), Qt::ControlModifier);  // copy Weld
  platform::Rect box;
  ASSERT_TRUE(PlanWndEventBox(plan, "Work", &box));
  DragOn(view, QPoint(box.right - 1, y(2)), QPoint(x(7), y(2)));        // stretch Work's end
  Shot(platform::OuterWidgetOf(plan), "plan Week edited");
  ASSERT_TRUE(PlanWndViewOf(plan, &v));
  EXPECT_TRUE(v.modified);

  Key(Qt::Key_S, Qt::ControlModifier);
  Settle();
  ASSERT_TRUE(PlanWndViewOf(plan, &v));
  EXPECT_FALSE(v.modified);
  const ToolResult computed = Tool("plan compute " + Quote(data_) + " PWeek");
  EXPECT_EQ(computed.code, 0) << computed.out;
  EXPECT_EQ(computed.out,
            "name,line,start,end,duration,quantityAll,quantityPerResource,resourceCost,"
            "resourceIncome,fixedCost,fixedIncome\n"
            "0003,5,2026-03-09 00:00:00,2026-03-12 00:00:00,259200,259200,0,0,0,0,0\n"
            "0004,7,2026-03-05 00:00:00,2026-03-07 00:00:00,172800,172800,0,0,0,0,0\n"
            "Weld,3,2026-03-05 00:00:00,2026-03-07 00:00:00,172800,172800,0,0,0,0,0\n"
            "Work,2,2026-03-04 00:00:00,2026-03-07 00:00:00,259200,259200,0,0,0,0,0\n");

  // Closed with Ctrl+F4: nothing to ask, the plan stays as saved.
  Key(Qt::Key_F4, Qt::ControlModifier);
  Settle();
  EXPECT_TRUE(Children().empty());
  EXPECT_EQ(Tool("plan compute " + Quote(data_) + " PWeek").out, computed.out);
}

// The keyboard alone: every popup opened with Alt and its letter and
// closed with Escape, an item chosen by its letter and by the arrows and
// Return, the close question answered by keys (Ctrl+W into the question
// asks nothing more), and Explain Event closed by Escape and by Ctrl+W.
TEST_F(EndToEnd, MenusQuestionsAndWindowsAnsweredByKeys) {
  fs::create_directories(data_);
  ASSERT_EQ(Tool("init " + Quote(data_)).code, 0);
  std::ofstream(base_ + "/p.json") << PlanJson("Keys", "Day");
  ASSERT_EQ(Tool("plan import " + Quote(data_) + " " + Quote(base_ + "/p.json")).code, 0);
  Start();
  platform::WindowHandle plan = OpenChild(kRadioPlan, "Keys");
  ASSERT_NE(plan, nullptr);
  platform::WidgetOf(plan)->setFocus();
  for (const char* popup : {"&File", "&Edit", "&Info", "&Reports", "&Options", "&Window", "&Help"}) {
    SCOPED_TRACE(popup);
    QMenu* menu = OpenMenuByKey(popup);
    ASSERT_NE(menu, nullptr);
    Shot(menu, std::string("menu by keys ") + popup);
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    // The bar keeps the keys after its popup closed; Escape again leaves it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  }
  // By letters; then by Down and Return (Help's second item is About).
  Modal().Expect("About", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Return); });
  EXPECT_TRUE(KeyMenu("&Help", "&About..."));
  EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  Modal().Expect("About", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
  QMenu* help = OpenMenuByKey("&Help");
  ASSERT_NE(help, nullptr);
  QTest::keyClick(help, Qt::Key_Down);
  EXPECT_EQ(help->activeAction()->text().toStdString(), "&About...");
  QTest::keyClick(help, Qt::Key_Return);
  EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  // A greyed item's letter does nothing.
  EXPECT_FALSE(KeyMenu("&Edit", "&Undo\tCtrl+Z"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

  // Explain Event for the selected event closes on Escape and on Ctrl+W.
  platform::Rect box;
  ASSERT_TRUE(PlanWndEventBox(plan, "Weld", &box));
  QWidget* view = platform::WidgetOf(plan);
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
  Settle();
  auto explain = [] () -> QWidget* {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->windowTitle() == "Explain Event") return w;
    }
    return nullptr;
  };
  for (const auto& [key, mods] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
           {Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_W, Qt::ControlModifier}}) {
    EXPECT_TRUE(ClickMenu("&Info", "&Explain Event..."));
    ASSERT_TRUE(WaitFor([&] { return explain() != nullptr; }));
    QWidget* window = explain();
    window->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == window; }));
    QTest::keyClick(QApplication::focusWidget(), key, mods);
    EXPECT_TRUE(WaitFor([&] { return explain() == nullptr; })) << "key " << key;
  }
  Frame()->activateWindow();
  platform::WidgetOf(plan)->setFocus();

  // The plan changed by a drag; Ctrl+W asks. Escape is Cancel; Ctrl+W
  // pressed into the question opens no second one; N closes unsaved.
  PlanWndView v;
  ASSERT_TRUE(PlanWndViewOf(plan, &v));
  const int y = PlanWndLineY(plan, 6);
  DragOn(view, QPoint(v.timeLeft + 5, y), QPoint(v.timeLeft + 200, y));
  ASSERT_TRUE(PlanWndViewOf(plan, &v));
  ASSERT_TRUE(v.modified);
  const std::size_t before = Modal().opened().size();
  Modal().Expect("Plan", [](QWidget* d) {
    QTest::keyClick(d, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(d, Qt::Key_Escape);
  });
  Key(Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(WaitFor([&] { return Modal().Idle(); }));
  EXPECT_EQ(Modal().opened().size(), before + 1);
  EXPECT_TRUE(platform::IsWindow(plan));
  Modal().Expect("Plan", [](QWidget* d) { QTest::keyClick(d, Qt::Key_N); });
  Key(Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(WaitFor([&] { return !platform::IsWindow(plan); }));
  const ToolResult computed = Tool("plan compute " + Quote(data_) + " Keys");
  EXPECT_EQ(std::count(computed.out.begin(), computed.out.end(), '\n'), 3) << computed.out;
  // Ctrl+Q ends the program; nothing is left to ask.
  Key(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(WaitFor([] { return FrameWindow == nullptr; }));
}

// The command line: --help and --version print and end without a display
// and without making any directory; `tavlin DIR` attaches DIR (made when
// missing) even when the settings name another directory.
TEST_F(EndToEnd, TheCommandLine) {
  const std::string nowhere = base_ + "/nowhere";
  for (const char* word : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(word);
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM TAVLIN_HOME=" +
                                Quote(nowhere + "/home") + " TAVLIN_DATA=" + Quote(nowhere) + " " +
                                TAVLIN_PROGRAM_PATH + " " + word + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[1024];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find(std::string(word) == "--version" ? "Orvanta (TAVLIN) 2.2\n" : "usage: tavlin [DIR]"),
              std::string::npos)
        << out;
    EXPECT_FALSE(fs::exists(nowhere));
  }

  const std::string other = base_ + "/other";
  const std::string named = base_ + "/named";
  fs::create_directories(other);
  std::ofstream(home_ + "/tavlin.INI") << "[Orvanta]\nDefaultDataPath=INI\nDataPath=" << other << "\n";
  Trace trace(base_ + "/trace");
  Process program;
  ASSERT_TRUE(program.Start({TAVLIN_PROGRAM_PATH, named}, {"TAVLIN_TRACE=" + base_ + "/trace"}));
  const std::string title = "TAVLIN 2.2 - " + named;
  ASSERT_NE(trace.Wait(0, [&](const Trace::Line& l) { return l.size() >= 2 && l[1] == title; },
                       "the frame on " + named),
            nullptr);
  ASSERT_NE(trace.Wait(0, Focused("Welcome"), "the Welcome dialog"), nullptr);
  EXPECT_TRUE(fs::exists(named + "/ztidx.dat"));
  EXPECT_FALSE(fs::exists(other + "/ztidx.dat"));
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitExit(Later()), 0);
}

// The program itself, as the desktop starts and ends it: TERM and HUP end
// it with status 0 and the data directory whole.
TEST_F(EndToEnd, TheProgramEndsOnTermAndHup) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    fs::remove_all(data_);
    Trace trace(base_ + "/trace");
    Process program;
    ASSERT_TRUE(program.Start({TAVLIN_PROGRAM_PATH}, {"TAVLIN_TRACE=" + base_ + "/trace"}));
    // Started: its first dialog has the keys, so its event loop runs and
    // the catalogs are there with their first records.
    ASSERT_NE(trace.Wait(0, Focused("Welcome"), "the Welcome dialog"), nullptr);
    EXPECT_TRUE(fs::exists(data_ + "/ztidx.dat"));
    program.Signal(signal);
    EXPECT_EQ(program.WaitExit(Later()), 0);
    EXPECT_EQ(Tool("list " + Quote(data_) + " calendars").out, "Open\n");
    EXPECT_EQ(Tool("list " + Quote(data_) + " resources").out, "Time Only\n");
  }
}

}  // namespace
}  // namespace tavlin
