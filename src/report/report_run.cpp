/*
 * Runs one report without a window, from command-line words. RptParseArguments turns the arguments
 * into an RptHeadlessJob, checking each option's value, the report kind and the number of names
 * that kind needs. RptRunHeadless then makes the paths absolute, switches to the PDF printer,
 * writes the job's margins, copies and pages into the program's print settings and names the
 * output file. It opens the catalogs or the plan that the kind needs and runs one RptPrintJob with
 * no owner. It returns 0 only when the job reports done, and 2 with a text in `error` in every
 * other case.
 */
#include "report/report_run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "calendar/calendar_store.h"
#include "catalog/catalog.h"
#include "os/files.h"
#include "plan/plan_load.h"
#include "plan/plan_records.h"
#include "plan/plan_view_options.h"
#include "plan/plan_timing.h"
#include "platform/printer.h"
#include "recfile/rec_file.h"
#include "report/layout_report.h"
#include "report/print_job.h"
#include "report/reports.h"
#include "resources/report_dialogs.h"
#include "strings/string_table.h"
#include "timefmt/text.h"

namespace tavlin {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 2;

// Accepts a whole decimal number from lo to hi. Empty text, trailing characters and out-of-range
// or overflowing values fail, but strtol skips leading spaces and takes a sign, so " 12" and "+12"
// pass.
bool Whole(const std::string& text, long lo, long hi, int* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

// An amount of inches ("1", "0.75") in hundredths, 0 to 3.20.
bool Inches(const std::string& text, int* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The bound is a little above 3.2 so that "3.2" passes despite rounding. A NaN fails the negated
  // test.
  if (*end != '\0' || !(v >= 0.0 && v <= 3.2000001)) return false;
  *out = static_cast<int>(v * 100.0 + 1e-6);
  return *out <= kRptMarginMax;
}

// One report kind: its word, how many names must follow it, and the usage text shown when that
// count is wrong.
struct Expect {
  const char* kind;
  std::size_t names;
  const char* usage;
};
constexpr Expect kKinds[] = {
    {"resources", 0, "resources"}, {"calendars", 0, "calendars"}, {"plans", 0, "plans"},
    {"calendar", 1, "calendar NAME"}, {"resource", 1, "resource NAME"}, {"event", 2, "event PLAN EVENT"},
    {"summary", 1, "summary PLAN"}, {"layout", 1, "layout PLAN"},
};

// The catalog's file name comes from the string table and is placed under `dir`.
std::string CatalogPath(const std::string& dir, int id) {
  return DataFilePath(dir, StringText(id).value_or(""));
}

}  // namespace

// The job is reset first, so a failed parse leaves defaults rather than half a job. Options may
// come anywhere and each takes the next argument. All other arguments are words in order: DIR,
// KIND, then names. For example, "data event P1 E1 --pdf out.pdf" gives directory data, kind event
// and names P1 and E1. A bare "--" counts as a word.
bool RptParseArguments(const std::vector<std::string>& args, RptHeadlessJob* job, std::string* error) {
  *job = RptHeadlessJob{};
  std::vector<std::string> words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Consumes the next argument by advancing i, so the loop does not see the value again as a
    // word.
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--pdf") {
      if (!value(&job->pdf)) return false;
    } else if (a == "--pages") {
      if (!value(&v)) return false;
      // Splits at the first dash. "3-7" gives pages 3 to 7, while "7-3", "3" and "0-2" are
      // refused.
      const std::size_t dash = v.find('-');
      if (dash == std::string::npos || !Whole(v.substr(0, dash), 1, kRptAllPages, &job->firstPage) ||
          !Whole(v.substr(dash + 1), 1, kRptAllPages, &job->lastPage) || job->lastPage < job->firstPage) {
        *error = "--pages wants A-B with 1 <= A <= B <= 32767, not " + QuotedEscaped(v);
        return false;
      }
    } else if (a == "--copies") {
      if (!value(&v)) return false;
      if (!Whole(v, 1, kRptCopiesMax, &job->copies)) {
        *error = "--copies wants a number from 1 to 99, not " + QuotedEscaped(v);
        return false;
      }
    } else if (a == "--margins") {
      if (!value(&v)) return false;
      std::vector<std::string> parts;
      std::size_t start = 0;
      // Splits on every comma. "1,1,,1" has an empty part that Inches refuses, and a trailing
      // comma makes five parts, which are refused too.
      for (;;) {
        const std::size_t comma = v.find(',', start);
        parts.push_back(v.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      bool ok = parts.size() == 4;
      for (std::size_t k = 0; ok && k < 4; ++k) ok = Inches(parts[k], &job->margins[k]);
      if (!ok) {
        *error = "--margins wants L,T,R,B in inches from 0 to 3.20, not " + QuotedEscaped(v);
        return false;
      }
    } else if (a == "--paper") {
      if (!value(&job->paper)) return false;
      if (job->paper != "Letter" && job->paper != "A4") {
        *error = "--paper wants Letter or A4, not " + QuotedEscaped(job->paper);
        return false;
      }
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      *error = "unknown option " + QuotedEscaped(a);
      return false;
    } else {
      words.push_back(a);
    }
  }
  // DIR and KIND are needed before the kind can be looked up.
  if (words.size() < 2) {
    *error = "usage: report DIR KIND [NAME...] --pdf FILE [--pages A-B] [--copies N] [--margins L,T,R,B]";
    return false;
  }
  job->directory = words[0];
  job->kind = words[1];
  job->names.assign(words.begin() + 2, words.end());
  const Expect* expect = nullptr;
  for (const Expect& e : kKinds) {
    if (job->kind == e.kind) expect = &e;
  }
  if (expect == nullptr) {
    *error = "unknown report " + QuotedEscaped(job->kind) +
             " (resources, calendars, plans, calendar, resource, event, summary or layout)";
    return false;
  }
  // The count must match exactly. For example, "event" with one name is refused with its usage.
  if (job->names.size() != expect->names) {
    *error = std::string("usage: report DIR ") + expect->usage + " --pdf FILE";
    return false;
  }
  // The missing --pdf is checked last, so errors about the kind or the names are reported first.
  if (job->pdf.empty()) {
    *error = "--pdf FILE is required";
    return false;
  }
  return true;
}

int RptRunHeadless(const RptHeadlessJob& job, std::string* error) {
  const std::string dir = platform::AbsolutePath(job.directory);
  if (!platform::IsDirectory(dir)) {
    *error = QuotedEscaped(job.directory) + " is not a directory";
    return kExitFailure;
  }
  const std::string pdf = platform::AbsolutePath(job.pdf);
  // Only an existing directory is refused here. Whether a file of that name may be replaced is
  // left to the job.
  if (platform::IsDirectory(pdf)) {
    *error = QuotedEscaped(job.pdf) + " is a directory";
    return kExitFailure;
  }
  // Switches to the PDF printer before the paper size is set, and sets the paper only when --paper
  // was given.
  platform::UsePdfPrinter();
  if (!job.paper.empty()) platform::SetPrinterPaper(job.paper);
  RptPrintSettings& s = RptSettings();
  s.leftMargin = job.margins[0];
  s.topMargin = job.margins[1];
  s.rightMargin = job.margins[2];
  s.bottomMargin = job.margins[3];
  s.copies = job.copies;
  s.firstPage = job.firstPage;
  s.lastPage = job.lastPage;
  // With the output named, RptPrintJob writes there without showing the save dialog.
  RptSetOutputPath(pdf);

  // Falls back to a generic text when the job left no reason.
  auto run = [&](const std::string& title, const RptReportProc& report) {
    const int result = RptPrintJob(nullptr, title, report);
    if (result == kRptJobDone) return kExitOk;
    *error = RptLastJobError().empty() ? "the report could not be printed" : RptLastJobError();
    return kExitFailure;
  };
  auto title = [](int id) { return std::string(StringText(id).value_or("")); };

  RptPageState state;
  const std::string& kind = job.kind;
  // The three list reports read a catalog opened from DIR rather than the current directory, and
  // the plan list finds plan files through dataDirectory.
  if (kind == "resources" || kind == "calendars" || kind == "plans") {
    const int id = kind == "resources" ? kStrResourceCatalog : kind == "calendars" ? kStrCalendarCatalog : kStrPlanIndex;
    RecReadSlot catalog(CatalogPath(dir, id));
    if (catalog.slot() == 0) {
      *error = "cannot read " + QuotedEscaped(CatalogPath(dir, id));
      return kExitFailure;
    }
    const int caption = kind == "resources" ? kStrResourceList : kind == "calendars" ? kStrCalendarList : kStrPlanList;
    RptInitPageState(&state, nullptr, title(caption));
    state.sourceSlot = catalog.slot();
    state.dataDirectory = dir;
    auto proc = kind == "resources" ? REPORTRESRC : kind == "calendars" ? REPORTCAL : REPORTPLAN;
    return run(state.title, [&](platform::DeviceContext* dc, const platform::Rect& band) {
      return proc(dc, band, &state);
    });
  }
  if (kind == "calendar") {
    RecReadSlot catalog(CatalogPath(dir, kStrCalendarCatalog));
    auto cal = std::make_unique<CalendarRecord>();
    // A missing catalog and a missing calendar give the same message.
    if (catalog.slot() == 0 || CalReadRecord(catalog.slot(), job.names[0], cal.get()) <= 0) {
      *error = "no calendar " + QuotedEscaped(job.names[0]);
      return kExitFailure;
    }
    RptInitPageState(&state, nullptr, title(kStrCalendarInformation));
    return run(state.title, [&](platform::DeviceContext* dc, const platform::Rect& band) {
      return REPORTCALONE(dc, band, &state, *cal);
    });
  }
  if (kind == "resource") {
    RecReadSlot catalog(CatalogPath(dir, kStrResourceCatalog));
    ResourceRecord rsc;
    std::memset(&rsc, 0, sizeof rsc);
    const NameKey key(job.names[0]);
    // Names longer than 15 characters are reported as missing without a read.
    if (catalog.slot() == 0 || job.names[0].size() > 15 ||
        RecRead(catalog.slot(), key, &rsc, sizeof rsc, kRecEqual) <= 0) {
      *error = "no resource " + QuotedEscaped(job.names[0]);
      return kExitFailure;
    }
    RptInitPageState(&state, nullptr, title(kStrResourceInformation));
    return run(state.title, [&](platform::DeviceContext* dc, const platform::Rect& band) {
      return REPORTRSCONE(dc, band, &state, rsc);
    });
  }

  // The plan reports: the plan loaded as the plan window loads it. The
  // index is read, then the file it names is opened; when a writer
  // committed in between, it starts again, so the plan file and the index
  // always belong to one committed state (never to another plan).
  const std::string& planName = job.names[0];
  if (PlanIsUntitled(planName)) {
    *error = "\"UNTITLED\" names no saved plan";
    return kExitFailure;
  }
  std::unique_ptr<RecReadSlot> calendars, resources, index;
  std::unique_ptr<PlanState> plan;
  int opened = 0;
  // Reopens the three catalogs and the plan until all three catalogs are still current after the
  // plan opened. The plan is released first so its handles go before the catalogs it used. After
  // 1000 attempts the last opening is used as it is.
  for (int attempt = 1;; ++attempt) {
    plan.reset();
    calendars = std::make_unique<RecReadSlot>(CatalogPath(dir, kStrCalendarCatalog));
    resources = std::make_unique<RecReadSlot>(CatalogPath(dir, kStrResourceCatalog));
    index = std::make_unique<RecReadSlot>(CatalogPath(dir, kStrPlanIndex));
    for (const RecReadSlot* f : {calendars.get(), resources.get(), index.get()}) {
      if (f->slot() == 0) {
        *error = "cannot read the catalogs of " + QuotedEscaped(dir);
        return kExitFailure;
      }
    }
    plan = std::make_unique<PlanState>();
    plan->calendarSlot = calendars->slot();
    plan->resourceSlot = resources->slot();
    plan->planIndexSlot = index->slot();
    // Opened read-only, holding its handle, as the comment above describes for the plan window.
    opened = PlanOpen(plan.get(), dir, planName, kRecOpenReadOnly | kRecOpenHoldHandle);
    if (attempt >= 1000 || (RecFileIsCurrent(calendars->slot()) && RecFileIsCurrent(resources->slot()) &&
                            RecFileIsCurrent(index->slot()))) {
      break;
    }
  }
  // Only the result of the last attempt counts.
  if (opened != 1) {
    *error = opened == kPlanErrorNotInIndex ? "no plan " + QuotedEscaped(planName)
                                            : "cannot open the file of plan " + QuotedEscaped(planName);
    return kExitFailure;
  }
  // Any load failure is reported as lack of memory.
  if (PlanLoad(plan.get(), true) != 1) {
    *error = "not enough memory to load the plan";
    return kExitFailure;
  }
  if (kind == "summary") {
    RptInitPageState(&state, nullptr, title(kStrPlanSummary));
    return run(state.title, [&](platform::DeviceContext* dc, const platform::Rect& band) {
      return REPORTPLANSUM(dc, band, &state, plan.get());
    });
  }
  if (kind == "layout") {
    // No line or time range is set, so the layout covers the whole plan, with links and days off
    // as the view options give them.
    RptLayoutState layout;
    layout.plan = plan.get();
    layout.reportTime = TimeNow();
    const PlanViewOptions options = PlanReadViewOptions();
    layout.links = options.links;
    layout.daysOff = options.daysOff;
    layout.title = title(kStrPlanLayout);
    return run(layout.title, [&](platform::DeviceContext* dc, const platform::Rect& band) {
      return REPORTPLANDRAW(dc, band, &layout);
    });
  }
  // kind == "event": the event as its dialog shows it, timed afresh.
  const std::string& eventName = job.names[1];
  const NameKey key(eventName);
  // Gives entry 0 for names over 15 characters and for names the plan does not list, which then
  // reads as no event.
  const int entry = eventName.size() <= 15 ? PlanFindEntry(*plan, key) : 0;
  const std::int32_t length = entry > 0 ? RecFind(plan->slot, key, kRecEqual, nullptr) : 0;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int32_t>(length, 0)));
  EventRecordParts parts;
  // The read must return exactly the length RecFind gave, and the bytes must parse as an event
  // record. Otherwise the event counts as missing.
  if (length <= 0 ||
      RecRead(plan->slot, key, bytes.data(), static_cast<std::uint16_t>(length), kRecEqual) != length ||
      !EventRecordParse(bytes.data(), bytes.size(), &parts)) {
    *error = "no event " + QuotedEscaped(eventName) + " in plan " + QuotedEscaped(planName);
    return kExitFailure;
  }
  // The event is timed afresh only when its calculation entry loads. Otherwise the report runs
  // without PlanCompute.
  if (PlanCalcLoadEntry(plan.get(), entry) == 1) PlanCompute(plan.get());
  RptEventFields fields;
  fields.name = std::string(TextOf(parts.fixed.name));
  fields.description = std::string(TextOf(parts.fixed.description));
  fields.eventClass = std::string(TextOf(parts.fixed.eventClass));
  // The line number is printed as decimal text, as the event dialog's field holds it.
  fields.line = std::to_string(parts.fixed.line);
  fields.notes = parts.notes;
  fields.fixedIncome = parts.fixed.fixedIncome;
  fields.fixedCost = parts.fixed.fixedCost;
  RptInitPageState(&state, nullptr, title(kStrEventDetail));
  return run(state.title, [&](platform::DeviceContext* dc, const platform::Rect& band) {
    return REPORTEVENTDET(dc, band, &state, plan.get(), fields);
  });
}

}  // namespace tavlin
