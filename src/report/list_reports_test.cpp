// The print job, its paging protocol and the list reports, checked through
// the drawing recording of each printed page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "catalog/catalog.h"
#include "os/files.h"
#include "os/message_box.h"
#include "plan/plan_file_ops.h"
#include "plan/plan_test_support.h"
#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "platform/test_hooks.h"
#include "platform/window.h"
#include "recfile/rec_file.h"
#include "report/report_dialogs.h"
#include "report/report_test_support.h"
#include "report/reports.h"
#include "resources/report_dialogs.h"

namespace tavlin {
namespace {

using namespace plantest;
using namespace reporttest;

// Tests of the list reports, the print job and the report dialogs, run on the plan fixture's
// catalog in dir_, with a SettingsGuard held for the whole of each test.
class ListReportTest : public PlanFixture {
 protected:
  // Resources "R001" ... with descriptions "Description n"; the catalog
  // already holds "Time Only", which sorts after them.
  void AddResources(int n) {
    // Zero-padded names keep numeric order up to R999. ASSERT_EQ in this void helper ends only the
    // helper on a failed write.
    for (int i = 1; i <= n; ++i) {
      ResourceRecord r;
      RscMakeUntitled(&r);
      char name[16];
      std::snprintf(name, sizeof name, "R%03d", i);
      SetText(r.rscName, name);
      SetText(r.rscDescription, "Description " + std::to_string(i));
      ASSERT_EQ(RecWrite(ResourceSlot, &r, sizeof r), static_cast<std::int32_t>(sizeof r));
    }
  }

  // Every list is printed with the title "Resource List", whatever the report. The state passed in
  // outlives the job, so tests can read the frame, line height and lines per page it computed.
  Printed PrintList(int (*report)(platform::DeviceContext*, const platform::Rect&, RptPageState*), int slot,
                    RptPageState* state) {
    RptInitPageState(state, nullptr, "Resource List");
    state->sourceSlot = slot;
    state->dataDirectory = dir_;
    return PrintRecorded([&](platform::DeviceContext* dc, const platform::Rect& band) {
      return report(dc, band, state);
    });
  }

  // A throwaway job over the current catalog, printed only for the lines per page its page setup
  // computes.
  int LinesPerPage() {
    RptPageState state;
    PrintList(REPORTRESRC, ResourceSlot, &state);
    return state.linesPerPage;
  }

  SettingsGuard guard_;
};

TEST_F(ListReportTest, PageLayout) {
  AddResources(2);
  RptPageState state;
  const Printed p = PrintList(REPORTRESRC, ResourceSlot, &state);
  ASSERT_EQ(p.result, kRptJobDone);
  ASSERT_EQ(p.pages.size(), 1u);
  EXPECT_EQ(p.document, "Test");
  const std::vector<std::string> lines = Lines(p.pages[0]);
  // Six lines: the title with the page number, a line starting with the version text, the column
  // heading, and three rows (R001, R002 and "Time Only").
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Resource List Page 1");
  EXPECT_EQ(lines[1].substr(0, 6), "(v2.2)");
  EXPECT_EQ(lines[2], "NAME DESCRIPTION");
  EXPECT_EQ(lines[3], "R001 Description 1");
  EXPECT_EQ(lines[5].substr(0, 9), "Time Only");
  // Frame from one-inch margins: 75..725 on a page whose printable area
  // starts 25 pixels in.
  EXPECT_EQ(state.frame.left, 75);
  EXPECT_EQ(state.frame.right, 725);
  const DrawRecord* name = FindText(p.pages[0], "NAME");
  const DrawRecord* description = FindText(p.pages[0], "DESCRIPTION");
  ASSERT_TRUE(name && description);
  EXPECT_EQ(name->rect.left, 75);
  // The heading sits three line heights below the frame's top, under the page header. Seventeen
  // cells at least 8 pixels wide put DESCRIPTION at 75 + 136 or more, past the bound 75 + 128.
  EXPECT_EQ(name->rect.top, 75 + 3 * state.lineHeight);
  // The second column starts 17 character cells right of the first.
  EXPECT_GT(description->rect.left, 75 + 16 * 8);
}

TEST_F(ListReportTest, Paging) {
  const int lpp = LinesPerPage();
  // At least six lines per page, so lpp / 2 gives three or more records and still fits on one
  // page.
  ASSERT_GT(lpp, 5);
  // 3 * lpp + 2 records fill pages 1 to 3 and spill two rows onto page 4, so two collated copies
  // of pages 2-3 give 2, 3, 2, 3 on four sheets. With first page 3 and one page of data, the
  // skipped pages gather no rows: nothing carries a page number, and the printer gets one blank
  // sheet.
  struct Case {
    const char* what;
    int records;  // in the catalog, "Time Only" included
    int first, last, copies;
    std::vector<int> numbers;  // page numbers printed, in order
    std::size_t sheets;        // pages the printer received
  } cases[] = {
      {"collated copies of pages 2-3", 3 * lpp + 2, 2, 3, 2, {2, 3, 2, 3}, 4},
      {"three copies of all", lpp / 2, 1, 32767, 3, {1, 1, 1}, 3},
      // An exact multiple starts one more page that gathers no rows.
      {"exact multiple of lines per page", 2 * lpp, 1, 32767, 1, {1, 2}, 3},
      {"first page beyond the data", lpp / 2, 3, 5, 1, {}, 1},
      {"empty catalog", 0, 1, 32767, 1, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Start each case from a catalog of exactly c.records records.
    CatalogDiscard();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_EQ(CatalogOpen(dir_), 1);
    // Zero records means deleting "Time Only" too; otherwise c.records - 1 resources join it.
    if (c.records == 0) {
      char key[16] = {};
      SetText(key, "Time Only");
      ASSERT_EQ(RecDelete(ResourceSlot, key), 1);
    } else {
      AddResources(c.records - 1);
    }
    RptSettings().firstPage = c.first;
    RptSettings().lastPage = c.last;
    RptSettings().copies = c.copies;
    RptPageState state;
    const Printed p = PrintList(REPORTRESRC, ResourceSlot, &state);
    EXPECT_EQ(p.result, kRptJobDone);
    EXPECT_EQ(PageNumbers(p), c.numbers);
    EXPECT_EQ(p.pages.size(), c.sheets);
    // Blank sheets carry no lines, so only printed pages are checked for the heading.
    for (const auto& page : p.pages) {
      if (!Lines(page).empty()) {
        EXPECT_EQ(Lines(page)[2], "NAME DESCRIPTION");
      }
    }
    if (c.first == 2) {
      // Page 2 starts with the record after the last one of page 1, and each
      // copy starts again from the first record.
      char first[16];
      std::snprintf(first, sizeof first, "R%03d", lpp + 1);
      EXPECT_EQ(Lines(p.pages[0])[3].substr(0, 4), first);
      EXPECT_EQ(Lines(p.pages[2])[3].substr(0, 4), first);
    }
  }
}

// Descriptions start at character cell 17 of a frame about 65 cells wide:
// they are cut at the frame's right edge, never drawn past it; calendar
// descriptions are cut to 60 characters first.
TEST_F(ListReportTest, TextStaysInsideTheFrame) {
  // A description of 100 characters, longer than the 60 a calendar row keeps.
  CalendarRecord cal = Calendar("Long", {{0, 1440}});
  SetText(cal.calDescription, std::string(100, 'W'));
  AddCalendar(cal);
  // Right margins of 100 and 200 hundredths of an inch narrow the frame, so the cut at its right
  // edge takes over from the 60-character cut.
  for (int margin : {100, 200}) {
    RptSettings().rightMargin = margin;
    RptPageState state;
    const Printed p = PrintList(REPORTCAL, CalendarSlot, &state);
    ASSERT_EQ(p.pages.size(), 1u);
    bool found = false;
    for (const DrawRecord& r : p.pages[0]) {
      if (r.kind != DrawRecord::Kind::kText) continue;
      // Every text drawn, not only the description, must end at or before the frame's right edge.
      EXPECT_LE(r.rect.right, state.frame.right) << r.text;
      if (r.text.find("WWW") != std::string::npos) {
        found = true;
        // The cut description still shows more than 20 characters, and never more than 60.
        EXPECT_LE(r.text.size(), 60u);
        EXPECT_GT(r.text.size(), 20u);
      }
    }
    EXPECT_TRUE(found);
  }
  // With room for it, the calendar description prints its first 60 characters.
  RptSettings().rightMargin = 0;
  RptSettings().leftMargin = 0;
  RptPageState state;
  const Printed p = PrintList(REPORTCAL, CalendarSlot, &state);
  // The alternative accepts a frame under 77 * 10 pixels wide; 77 is the 17 cells before the
  // description plus its 60 characters.
  EXPECT_TRUE(HasText(p.pages[0], std::string(60, 'W')) || state.frame.right - state.frame.left < 77 * 10);
}

TEST_F(ListReportTest, PlanListReadsEachPlansHeader) {
  // The description is written into the header before PlanSaveAs indexes the plan as "Alpha".
  auto plan = NewPlan();
  SetText(plan->header.description, "First plan");
  ASSERT_GT(PlanWriteHeader(plan.get()), 0);
  PlanView view;
  ASSERT_EQ(PlanSaveAs(view, plan.get(), "Alpha"), 1);
  RptPageState state;
  const Printed p = PrintList(REPORTPLAN, PlanIndexSlot, &state);
  ASSERT_EQ(p.pages.size(), 1u);
  const std::vector<std::string> lines = Lines(p.pages[0]);
  ASSERT_EQ(lines.size(), 4u);
  // The row shows the header's description only because the header's plan name matches the index
  // key "Alpha"; three header lines come before it.
  EXPECT_EQ(lines[3], "Alpha First plan");
}

// The Reports menu: the list dialog shows every record as a sorted line;
// "&Print..." runs the Print dialog and then the list report.
TEST_F(ListReportTest, ReportListDialog) {
  AddResources(2);
  platform::ImagePrinter printer;
  platform::ModalDialogDriver driver;
  std::vector<std::string> shown;
  // The list dialog's caption and heading are checked, its lines collected, and Print pressed.
  driver.OnDialog(kDlgReportList, [&](platform::WindowHandle dialog) {
    EXPECT_EQ(platform::GetWindowText(dialog), "Resource List");
    EXPECT_EQ(platform::GetDlgItemText(dialog, kIdReportHeading), "Name - Description (Default Calendar)");
    const platform::WindowHandle list = platform::GetDlgItem(dialog, kIdReportList);
    for (int i = 0; i < platform::ListGetCount(list); ++i) shown.push_back(platform::ListGetText(list, i));
    platform::ClickButton(dialog, kIdReportPrint);
  });
  driver.OnDialog(kDlgPrint, [](platform::WindowHandle dialog) {
    platform::ClickButton(dialog, platform::kIdDialogOk);
  });
  ReportMenuCommand(nullptr, kCmdResourceList);
  // Three lines: the two resources and "Time Only"; the parentheses of the first are empty for
  // this resource.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "R001 - Description 1 ()");
  // The list dialog and then the Print dialog opened, each handled by the driver, and one document
  // titled like the list was ended.
  EXPECT_EQ(driver.opened(), (std::vector<int>{kDlgReportList, kDlgPrint}));
  EXPECT_TRUE(driver.unhandled().empty());
  EXPECT_EQ(printer.documents_ended(), 1);
  EXPECT_EQ(printer.last_document(), "Resource List");
}

// The plan detailed reports dialog: the state of its controls and the
// checks of its line and time ranges.
TEST_F(ListReportTest, PlanPrintDialog) {
  auto plan = NewPlan();
  ASSERT_EQ(PlanLoad(plan.get(), true), 1);
  platform::ImagePrinter printer;
  // The messages expected for a refused field; timeTakes completes both the From and the To time
  // messages.
  const std::string fromLine = "The From line must be a whole number from 1 to 255.";
  const std::string timeTakes = " time must be a date and time as MM/DD/YY HH:MM (the time may be left out), "
                                "from 01/01/85 to 12/31/34.";
  // Empty range fields leave the radio buttons at their defaults; a case with a message expects
  // its field to take the focus.
  struct Case {
    std::string first, last;  // line range; empty: all
    std::string from, to;     // time range; empty: all
    std::string message;      // empty: printed
    int focus = 0;            // the field refused
  } cases[] = {
      {"0", "5", "", "", fromLine, kIdRangeFirst},
      {"x", "5", "", "", fromLine, kIdRangeFirst},
      {"300", "400", "", "", fromLine, kIdRangeFirst},
      {"7", "3", "", "", "The To line must be a whole number from 7 (the From line) to 255.", kIdRangeLast},
      {"7", "", "", "", "The To line must be a whole number from 7 (the From line) to 255.", kIdRangeLast},
      {"", "", "12/25/93", "12/25/93", "The To time must be after the From time.", kIdTimeLast},
      {"", "", "12/26/93", "12/25/93 08:00", "The To time must be after the From time.", kIdTimeLast},
      {"", "", "12/25/93", "tomorrow", "The To" + timeTakes, kIdTimeLast},
      {"", "", "abc", "12/25/93", "The From" + timeTakes, kIdTimeFirst},
      {"", "", "12/25/80", "12/25/93", "The From" + timeTakes, kIdTimeFirst},
      {"1", "999", "12/25/93", "12/26/93", ""},
  };
  for (const Case& c : cases) {
    platform::ScriptedMessageBoxes boxes;
    platform::ModalDialogDriver driver;
    driver.OnDialog(kDlgPlanPrint, [&](platform::WindowHandle dialog) {
      // Summary and Remove grid background start checked, and Layout is then chosen in every case.
      EXPECT_EQ(platform::IsDlgButtonChecked(dialog, kIdPlanSummary), 1);
      EXPECT_EQ(platform::IsDlgButtonChecked(dialog, kIdRemoveGridBackground), 1);
      platform::ClickButton(dialog, kIdPlanLayout);
      if (!c.first.empty()) {
        platform::ClickButton(dialog, kIdRangeFrom);
        // Summary and back keeps "From:" with its edits enabled.
        platform::ClickButton(dialog, kIdPlanSummary);
        platform::ClickButton(dialog, kIdPlanLayout);
        EXPECT_EQ(platform::IsDlgButtonChecked(dialog, kIdRangeFrom), 1);
        platform::TypeText(dialog, kIdRangeFirst, c.first);
        platform::TypeText(dialog, kIdRangeLast, c.last);
      }
      if (!c.from.empty()) {
        platform::ClickButton(dialog, kIdTimeFrom);
        platform::TypeText(dialog, kIdTimeFirst, c.from);
        platform::TypeText(dialog, kIdTimeLast, c.to);
      }
      platform::ClickButton(dialog, platform::kIdDialogOk);
      // A refused field keeps the dialog open and takes the focus.
      if (c.focus != 0) {
        EXPECT_EQ(platform::GetFocus(), platform::GetDlgItem(dialog, c.focus)) << c.message;
      }
    });
    driver.OnDialog(kDlgPrint, [](platform::WindowHandle dialog) {
      platform::ClickButton(dialog, platform::kIdDialogOk);
    });
    // Counts the documents ended before the dialog, so each case sees only its own job.
    const int before = printer.documents_ended();
    const int result = RptPlanPrintDialog(nullptr, plan.get());
    // An accepted case prints one document titled "Plan Layout" with no message box; a refused one
    // shows exactly its message, returns Cancel and prints nothing.
    if (c.message.empty()) {
      EXPECT_EQ(result, platform::kIdDialogOk);
      EXPECT_TRUE(boxes.shown().empty());
      EXPECT_EQ(printer.documents_ended(), before + 1);
      EXPECT_EQ(printer.last_document(), "Plan Layout");
    } else {
      EXPECT_EQ(result, platform::kIdDialogCancel) << c.message;
      ASSERT_EQ(boxes.shown().size(), 1u) << c.message;
      EXPECT_EQ(boxes.shown()[0].text, c.message);
      EXPECT_EQ(printer.documents_ended(), before);
    }
  }
}

TEST(PrintJobTest, ARefusedJobEndsCleanly) {
  platform::ImagePrinter printer;
  // The printer refuses to start the document.
  printer.FailStartDoc(true);
  platform::ScriptedMessageBoxes boxes;
  int calls = 0;
  const int result = RptPrintJob(nullptr, "Refused", [&](platform::DeviceContext*, const platform::Rect&) {
    ++calls;
    return 0;
  });
  EXPECT_EQ(result, kRptJobFailed);
  // The report is never called, no document is ended, the error text is kept, and no job is left
  // running.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(printer.documents_ended(), 0);
  EXPECT_FALSE(RptLastJobError().empty());
  EXPECT_FALSE(RptJobRunning());
}

// Cancel in the abort box: the document is aborted, nothing printed, the
// owner enabled again; the box carries the owner's caption cut to 29
// characters.
TEST(PrintJobTest, CancelInTheAbortBox) {
  platform::WindowClass wc;
  wc.name = "kvReportTestOwner";
  wc.procedure = platform::DefWindowProc;
  platform::RegisterWindowClass(wc);
  // The caption is longer than the 29 characters the abort box shows.
  const platform::WindowHandle owner = platform::CreateWindow(
      "kvReportTestOwner", "An owner caption longer than twenty-nine characters", 0, 0, 0, 200, 100, nullptr, 0);
  ASSERT_NE(owner, nullptr);
  platform::ImagePrinter printer;
  int pages = 0;
  std::string caption;
  bool disabled = false;
  const int result = RptPrintJob(owner, "Doc", [&](platform::DeviceContext*, const platform::Rect& band) {
    // Empty bands end pages, and returning 1 keeps the job going, so only the cancel stops it.
    if (band.IsEmpty()) return 1;
    disabled = !platform::IsWindowEnabled(owner);
    // On the second page, the abort box's caption is read and its Cancel pressed.
    if (++pages == 2) {
      caption = platform::GetWindowText(RptAbortBox());
      platform::ClickButton(RptAbortBox(), platform::kIdDialogCancel);
    }
    return 1;
  });
  // The job reports cancel after two pages, the owner is enabled again, and the abort box is gone.
  // The aborted document leaves no pages, not even the finished first one.
  EXPECT_EQ(result, kRptJobCancelled);
  EXPECT_EQ(pages, 2);
  EXPECT_TRUE(disabled);
  EXPECT_EQ(caption, std::string("An owner caption longer than twenty-nine characters").substr(0, 29));
  EXPECT_TRUE(platform::IsWindowEnabled(owner));
  EXPECT_EQ(RptAbortBox(), nullptr);
  EXPECT_EQ(printer.documents_aborted(), 1);
  EXPECT_TRUE(printer.pages().empty());
  platform::DestroyWindow(owner);
}

// The PDF printer writes a temporary file beside the chosen name and puts it
// in place only when the job completed.
TEST(PrintJobTest, PdfOutputAppearsWholeOrNotAtAll) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "rptpdf";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  platform::UsePdfPrinter();
  platform::ScriptedMessageBoxes boxes;
  // Draws one page; the 0 returned for the first empty band ends the job.
  auto onePage = [](platform::DeviceContext* dc, const platform::Rect& band) {
    if (band.IsEmpty()) return 0;
    dc->TextOut(100, 100, "Hello");
    return 1;
  };
  // A writable folder gets the file, while a path in a missing folder fails with
  // kRptJobOutputFailed and leaves no file.
  struct Case {
    std::string path;
    int result;
    bool exists;
  } cases[] = {
      {(dir / "ok.pdf").string(), kRptJobDone, true},
      {(dir / "missing" / "no.pdf").string(), kRptJobOutputFailed, false},
  };
  for (const Case& c : cases) {
    RptSetOutputPath(c.path);
    EXPECT_EQ(RptPrintJob(nullptr, "Doc", onePage), c.result) << c.path;
    EXPECT_EQ(std::filesystem::exists(c.path), c.exists) << c.path;
  }
  // With no output path set, the job asks the save dialog for one.
  RptSetOutputPath("");
  // In the program the save dialog names the file, proposing the title in
  // the data directory (the current directory); cancelling it prints nothing.
  {
    const std::string previous = platform::CurrentDirectory();
    platform::SetCurrentDirectory(dir.string());
    std::string proposed;
    bool answer = false;
    // The hook records the proposed path, answers with chosen.pdf, and returns `answer`: false
    // cancels, true accepts.
    platform::SetSaveFileAnswerForTest([&](platform::WindowHandle, std::string* path) {
      proposed = *path;
      *path = (dir / "chosen.pdf").string();
      return answer;
    });
    EXPECT_EQ(RptPrintJob(nullptr, "Plan List", onePage), kRptJobCancelled);
    EXPECT_EQ(proposed, platform::CurrentDirectory() + "/Plan List.pdf");
    EXPECT_FALSE(std::filesystem::exists(dir / "chosen.pdf"));
    answer = true;
    EXPECT_EQ(RptPrintJob(nullptr, "Plan List", onePage), kRptJobDone);
    EXPECT_TRUE(std::filesystem::exists(dir / "chosen.pdf"));
    platform::SetSaveFileAnswerForTest({});
    platform::SetCurrentDirectory(previous);
  }
  std::ifstream ok(dir / "ok.pdf", std::ios::binary);
  char head[5] = {};
  ok.read(head, 4);
  // A PDF file begins with "%PDF".
  EXPECT_STREQ(head, "%PDF");
  // No temporary file is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // "~RPT" in a file name marks a temporary file left behind.
    EXPECT_EQ(entry.path().filename().string().find("~RPT"), std::string::npos) << entry.path();
  }
  std::filesystem::remove_all(dir);
}

// The Print dialog's checks, in order, each keeping the dialog open.
TEST(PrintDialogTest, ChecksAndStores) {
  SettingsGuard guard;
  // Each case also starts from default settings, so no case inherits an earlier one's values.
  RptSettings() = RptPrintSettings{};
  // 3.21 is just over the 3.20-inch limit, an empty Copies field is refused like 0, and the page
  // range is checked only with "From:" chosen.
  struct Case {
    std::vector<std::pair<int, std::string>> typed;
    bool rangeFrom;
    std::string message;  // empty: accepted
  } cases[] = {
      {{{kIdLeftMargin, "1.5"}, {kIdCopies, "2"}}, false, ""},
      {{{kIdLeftMargin, "3.21"}}, false, "Invalid left margin value.  It must be a number of inches from 0 to 3.20."},
      {{{kIdRightMargin, "abc"}}, false, "Invalid right margin value.  It must be a number of inches from 0 to 3.20."},
      {{{kIdTopMargin, "-1"}}, false, "Invalid top margin value.  It must be a number of inches from 0 to 3.20."},
      {{{kIdCopies, "0"}}, false, "Enter a value for \"Copies\" between 1 and 99."},
      {{{kIdCopies, ""}}, false, "Enter a value for \"Copies\" between 1 and 99."},
      {{{kIdRangeFirst, "7"}, {kIdRangeLast, "3"}}, true, "The To page must be a whole number from 7 (the From page) to 32767."},
      {{{kIdRangeFirst, "0"}, {kIdRangeLast, "3"}}, true, "The From page must be a whole number from 1 to 32767."},
      {{{kIdRangeFirst, "2"}, {kIdRangeLast, "x"}}, true, "The To page must be a whole number from 2 (the From page) to 32767."},
      {{{kIdRangeFirst, "2"}, {kIdRangeLast, "3"}, {kIdLeftMargin, "0"}}, true, ""},
  };
  for (const Case& c : cases) {
    RptSettings() = RptPrintSettings{};
    platform::ScriptedMessageBoxes boxes;
    platform::ModalDialogDriver driver;
    driver.OnDialog(kDlgPrint, [&](platform::WindowHandle dialog) {
      // The page fields take part only when "From:" is chosen.
      if (c.rangeFrom) platform::ClickButton(dialog, kIdRangeFrom);
      for (const auto& [id, text] : c.typed) platform::TypeText(dialog, id, text);
      platform::ClickButton(dialog, platform::kIdDialogOk);
    });
    const int result = RptPrintDialog(nullptr);
    if (c.message.empty()) {
      EXPECT_EQ(result, platform::kIdDialogOk);
      EXPECT_TRUE(boxes.shown().empty());
    } else {
      EXPECT_EQ(result, platform::kIdDialogCancel) << c.message;
      ASSERT_EQ(boxes.shown().size(), 1u) << c.message;
      EXPECT_EQ(boxes.shown()[0].text, c.message);
      // Every refusal appears in one box captioned "Error", and the dialog returns Cancel.
      EXPECT_EQ(boxes.shown()[0].caption, "Error");
    }
  }
  // The last accepted case: pages 2-3, left margin 0.
  EXPECT_EQ(RptSettings().firstPage, 2);
  EXPECT_EQ(RptSettings().lastPage, 3);
  EXPECT_EQ(RptSettings().leftMargin, 0);
  // 1.5 inches is stored as 150 hundredths.
  platform::ModalDialogDriver driver;
  driver.OnDialog(kDlgPrint, [&](platform::WindowHandle dialog) {
    // On reopening, the dialog shows the stored first page; choosing All then stores the range 1
    // to 32767.
    EXPECT_EQ(platform::GetDlgItemText(dialog, kIdRangeFirst), "2");
    platform::ClickButton(dialog, kIdRangeAll);
    platform::TypeText(dialog, kIdLeftMargin, "1.5");
    platform::ClickButton(dialog, platform::kIdDialogOk);
  });
  EXPECT_EQ(RptPrintDialog(nullptr), platform::kIdDialogOk);
  EXPECT_EQ(RptSettings().leftMargin, 150);
  EXPECT_EQ(RptSettings().firstPage, 1);
  EXPECT_EQ(RptSettings().lastPage, 32767);
}

}  // namespace
}  // namespace tavlin
