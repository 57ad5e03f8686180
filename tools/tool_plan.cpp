#include "tool_plan.h"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "catalog/catalog.h"
#include "containers/keyed_table.h"
#include "ical/ical_export.h"
#include "os/files.h"
#include "plan/plan_chain.h"
#include "plan/plan_explain.h"
#include "plan/plan_load.h"
#include "plan/plan_store_event.h"
#include "plan/plan_timing.h"
#include "recfile/rec_file.h"
#include "strings/string_table.h"
#include "timefmt/money_text.h"
#include "timefmt/text.h"
#include "tool_common.h"
#include "tool_json.h"

namespace tavlin {
namespace {

using Json = nlohmann::ordered_json;
using tool::kExitBadInput;
using tool::kExitOk;

constexpr std::int64_t kMaxAmount = static_cast<std::int64_t>(kTimeWindowHigh) - kTimeWindowLow;
constexpr std::int64_t kInt32Max = 2147483647;


// ---------------------------------------------------------------------------
// Commands.

class Command {
 public:
  Command(const char* name, std::FILE* err) : name_(name), err_(err) {}
  ~Command() {
    plan_.reset();
    if (attached_) CatalogDiscard();
  }

  int Error(const std::string& message) {
    // Names and paths in the line are shown with control characters escaped.
    std::fprintf(err_, "tavlin-tool: plan %s: %s\n", name_, EscapeControls(message).c_str());
    return kExitBadInput;
  }

  void Warn(const std::string& message) {
    std::fprintf(err_, "tavlin-tool: plan %s: warning: %s\n", name_, EscapeControls(message).c_str());
  }

  // The data directory argument; empty after reporting when it is none.
  std::string Directory(const std::string& arg) {
    const std::string dir = tool::DataDirArgument(arg, false);
    if (dir.empty()) Error(Quoted(arg) + " is not a directory");
    return dir;
  }

  // Opens the catalogs and the plan `name` for reading only: nothing is
  // created, copied or written.
  //
  // The index is read, then the file it names is opened. A writer may
  // commit in between (replace the plan, remove its old file, give the
  // name to the next new plan): the open then counts only when the index
  // read is still the committed one, so the plan file and the index belong
  // to one state and never to another plan. Otherwise it starts again from
  // the new index.
  int OpenForReading(const std::string& dir, const std::string& name) {
    if (PlanIsUntitled(name)) return Error("\"UNTITLED\" names no saved plan");
    constexpr int kAttempts = 1000;  // each retry follows a writer's commit
    int opened = 0;
    for (int attempt = 1;; ++attempt) {
      plan_.reset();
      calendars_ = std::make_unique<tool::ReadOnlyCatalog>(dir, kStrCalendarCatalog);
      resources_ = std::make_unique<tool::ReadOnlyCatalog>(dir, kStrResourceCatalog);
      index_ = std::make_unique<tool::ReadOnlyCatalog>(dir, kStrPlanIndex);
      for (const auto* catalog : {calendars_.get(), resources_.get(), index_.get()}) {
        if (catalog->slot() == 0) return Error("cannot read " + Quoted(catalog->path()));
      }
      plan_ = std::make_unique<PlanState>();
      plan_->calendarSlot = calendars_->slot();
      plan_->resourceSlot = resources_->slot();
      plan_->planIndexSlot = index_->slot();
      opened = PlanOpen(plan_.get(), dir, name, kRecOpenReadOnly | kRecOpenHoldHandle);
      if (attempt >= kAttempts) break;
      bool current = true;
      for (const auto* catalog : {calendars_.get(), resources_.get(), index_.get()}) {
        current = current && RecFileIsCurrent(catalog->slot());
      }
      if (current) break;
    }
    switch (opened) {
      case 1: return 0;
      case kPlanErrorNotInIndex: return Error("no plan " + Quoted(name));
      case kPlanErrorBadIndexEntry:
        return Error("the plan index names no plan file name for " + Quoted(name));
      case kPlanErrorNoHeader: return Error("the file of plan " + Quoted(name) + " has no header");
      default: return Error("cannot open the file of plan " + Quoted(name));
    }
  }

  int Load() {
    if (PlanLoad(plan_.get(), true) != 1) return Error("not enough memory to load the plan");
    if (plan_->skippedRecords > 0) {
      Warn(std::to_string(plan_->skippedRecords) +
           " event record(s) whose lengths do not fit their counts were left out");
    }
    for (const std::string& line : PlanUnreadLines(*plan_)) Warn(line);
    return 0;
  }

  // The exit code of a command that produced its output: 3 when the load
  // left out records it could not read (the figures are not the data's).
  int Finished(std::FILE* out) {
    const int code = Flushed(out);
    if (code != kExitOk) return code;
    return plan_ && !plan_->unreadRecords.empty() ? tool::kExitWarnings : kExitOk;
  }

  PlanState& plan() { return *plan_; }

  int Flushed(std::FILE* out) {
    if (std::fflush(out) != 0 || std::ferror(out)) return Error("cannot write the output");
    return kExitOk;
  }

  // The writer's lock of `dir`, held until the command has gone.
  int LockForWriting(const std::string& dir) {
    const std::string refused = tool::TakeWriterLock(dir, &lock_);
    return refused.empty() ? 0 : Error(refused);
  }

  void Attached() { attached_ = true; }
  void Committed() { attached_ = false; }

 private:
  const char* name_;
  std::FILE* err_;
  std::unique_ptr<tool::ReadOnlyCatalog> calendars_, resources_, index_;
  std::unique_ptr<PlanState> plan_;
  bool attached_ = false;
  DataDirectoryLock lock_;  // let go after the destructor has dropped the catalogs
};

// The event records of an open plan file, in key order. A record that
// cannot be read is left out with a warning, and *unread counts it: the
// export then holds every other event.
int ReadDocument(Command& command, PlanDocument* doc, int* unread) {
  PlanState& plan = command.plan();
  std::memcpy(&doc->header, &plan.header, sizeof doc->header);
  const int walked = RecForEach(plan.slot, kRecNext, [&](const RecVisit& v) {
    if (std::memcmp(v.key, kPlanFontKey, sizeof kPlanFontKey) == 0) {
      if (v.stored == sizeof(PlanFontRecord) && v.read == v.stored) {
        PlanFontRecord fonts;
        std::memcpy(&fonts, v.bytes, sizeof fonts);
        doc->fonts = fonts;
      } else {
        command.Warn("the plan's font record cannot be read; it is left out");
        ++*unread;
      }
      return true;
    }
    if (PlanIsHeaderKey(v.key)) return true;
    char name[17] = {};
    std::memcpy(name, v.key, 16);
    EventRecordParts parts;
    std::string why;
    if (v.stored == 0) {
      why = "the record is stored empty";
    } else if (v.read != v.stored) {
      why = "the record's blocks cannot be read";
    } else if (!EventRecordParse(v.bytes, v.stored, &parts)) {
      why = "the record cannot be read (its counts do not fit its length)";
    }
    if (!why.empty()) {
      command.Warn("event " + Quoted(name) + ": " + why + "; it is left out");
      ++*unread;
      return true;
    }
    doc->events.push_back(std::move(parts));
    return true;
  });
  if (walked < 0) return command.Error("cannot read the plan file (error " + std::to_string(walked) + ")");
  return 0;
}

int Export(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  Command command("export", err);
  if (args.size() != 3) return command.Error("usage: plan export DIR NAME");
  const std::string dir = command.Directory(args[1]);
  if (dir.empty()) return kExitBadInput;
  if (int code = command.OpenForReading(dir, args[2])) return code;
  PlanDocument doc;
  int unread = 0;
  if (int code = ReadDocument(command, &doc, &unread)) return code;
  std::string json, error;
  if (!PlanToJson(doc, &json, &error)) {
    return command.Error("plan " + Quoted(args[2]) + " cannot be exported: " + error);
  }
  std::fputs(json.c_str(), out);
  const int code = command.Flushed(out);
  return code == kExitOk && unread > 0 ? tool::kExitWarnings : code;
}

int Compute(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  Command command("compute", err);
  if (args.size() != 3) return command.Error("usage: plan compute DIR NAME");
  const std::string dir = command.Directory(args[1]);
  if (dir.empty()) return kExitBadInput;
  if (int code = command.OpenForReading(dir, args[2])) return code;
  if (int code = command.Load()) return code;
  PlanWriteCsv(command.plan(), out);  // a failed write shows in Finished
  return command.Finished(out);
}

// The timed events as iCalendar text, timed as compute times them.
int ExportIcs(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  Command command("export-ics", err);
  if (args.size() != 3) return command.Error("usage: plan export-ics DIR NAME");
  const std::string dir = command.Directory(args[1]);
  if (dir.empty()) return kExitBadInput;
  if (int code = command.OpenForReading(dir, args[2])) return code;
  if (int code = command.Load()) return code;
  const PlanState& plan = command.plan();
  const std::string text =
      IcsPlanCalendar(TextOf(plan.planName), IcsPlanEvents(plan), TimeNow());
  std::fwrite(text.data(), 1, text.size(), out);
  return command.Finished(out);
}

// ---------------------------------------------------------------------------
// explain

int Explain(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  Command command("explain", err);
  if (args.size() != 4) return command.Error("usage: plan explain DIR NAME EVENT");
  const std::string dir = command.Directory(args[1]);
  if (dir.empty()) return kExitBadInput;
  if (int code = command.OpenForReading(dir, args[2])) return code;
  if (int code = command.Load()) return code;
  PlanState& plan = command.plan();
  const std::string& event = args[3];
  if (event.empty() || event.size() > 15) return command.Error("no event " + Quoted(event));
  char key[16];
  SetText(key, event);
  const int number = PlanFindEntry(plan, key);
  const std::string text = number == 0 ? std::string() : PlanExplainText(plan, args[2], number);
  if (text.empty()) {
    return command.Error("no event " + Quoted(event) + " in plan " + Quoted(args[2]));
  }
  std::fwrite(text.data(), 1, text.size(), out);
  return command.Finished(out);
}

// ---------------------------------------------------------------------------
// chain

// The driving chain of EVENT, or of the event that ends last, one event a
// line from the first of the chain: name, start and end, tab-separated,
// the times as compute writes them (empty for an untimed event).
int Chain(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  Command command("chain", err);
  if (args.size() != 3 && args.size() != 4) return command.Error("usage: plan chain DIR NAME [EVENT]");
  const std::string dir = command.Directory(args[1]);
  if (dir.empty()) return kExitBadInput;
  if (int code = command.OpenForReading(dir, args[2])) return code;
  if (int code = command.Load()) return code;
  const PlanState& plan = command.plan();
  int last = 0;
  if (args.size() == 4) {
    const std::string& event = args[3];
    char key[16] = {};
    if (!event.empty() && event.size() <= 15) {
      SetText(key, event);
      last = PlanFindEntry(plan, key);
    }
    EventEntry e;
    if (last == 0 || PlanReadEntry(plan, last, &e) != 1 || PlanIsPlaceholder(e)) {
      return command.Error("no event " + Quoted(event) + " in plan " + Quoted(args[2]));
    }
  } else {
    last = PlanLatestEvent(plan);
    if (last == 0) return command.Finished(out);  // nothing timed: no chain
  }
  const PlanChain chain = PlanDrivingChain(plan, last);
  std::string text;
  for (const std::uint16_t entry : chain.entries) {
    EventEntry e;
    if (PlanReadEntry(plan, entry, &e) != 1) continue;
    text += EscapeControls(TextOf(e.name));
    text += '\t';
    const std::int64_t end = static_cast<std::int64_t>(e.start) + e.duration;
    if (e.start != 0) AppendWallTime(&text, e.start);
    text += '\t';
    if (e.start != 0 && end >= INT32_MIN && end <= INT32_MAX) AppendWallTime(&text, static_cast<TimeValue>(end));
    text += '\n';
  }
  std::fwrite(text.data(), 1, text.size(), out);
  if (!chain.missing.empty() && !chain.entries.empty()) {
    EventEntry first;
    PlanReadEntry(plan, chain.entries.front(), &first);
    command.Warn("event " + Quoted(TextOf(first.name)) + " follows " + Quoted(chain.missing) +
                 ", which is not in the plan: the chain stops there");
    const int code = command.Finished(out);
    return code == kExitOk ? tool::kExitWarnings : code;
  }
  return command.Finished(out);
}

// ---------------------------------------------------------------------------
// import

// Removes a plan file made by the import unless the import went through.
class NewFileGuard {
 public:
  ~NewFileGuard() {
    if (!path_.empty()) platform::RemoveFile(path_);
  }
  void Set(std::string path) { path_ = std::move(path); }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

int Import(const std::vector<std::string>& args, std::FILE* err) {
  Command command("import", err);
  std::vector<std::string> words;
  bool replace = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--replace") replace = true;
    else words.push_back(args[i]);
  }
  if (words.size() != 2) return command.Error("usage: plan import DIR FILE [--replace]");
  const std::string dir = command.Directory(words[0]);
  if (dir.empty()) return kExitBadInput;
  const std::string& file = words[1];
  std::string error;
  auto text = tool::ReadTextFile(file, &error);
  if (!text) return command.Error(error);
  PlanDocument doc;
  if (!PlanFromJson(*text, &doc, &error)) return command.Error(file + ": " + error);
  const std::string plan_name(TextOf(doc.header.planName));

  // What the catalogs must hold, checked before anything is written.
  {
    tool::ReadOnlyCatalog calendars(dir, kStrCalendarCatalog);
    tool::ReadOnlyCatalog resources(dir, kStrResourceCatalog);
    tool::ReadOnlyCatalog index(dir, kStrPlanIndex);
    if (calendars.slot() == 0) return command.Error("cannot read " + Quoted(calendars.path()));
    if (resources.slot() == 0) return command.Error("cannot read " + Quoted(resources.path()));
    auto need = [&](const tool::ReadOnlyCatalog& catalog, std::string_view name, const std::string& field,
                    const char* what) {
      if (name.empty() || catalog.Has(name)) return true;
      error = field + ": no " + what + " " + Quoted(name) + " in the " + what + " catalog";
      return false;
    };
    if (!need(resources, TextOf(doc.header.defaultResource), "defaultResource", "resource") ||
        !need(calendars, TextOf(doc.header.defaultCalendar), "defaultCalendar", "calendar")) {
      return command.Error(file + ": " + error);
    }
    for (std::size_t i = 0; i < doc.events.size(); ++i) {
      for (std::size_t k = 0; k < doc.events[i].assignments.size(); ++k) {
        ResourceAssignment& a = doc.events[i].assignments[k];
        const std::string at = "events[" + std::to_string(i) + "].assignments[" + std::to_string(k) + "]";
        if (!need(resources, TextOf(a.resourceName), at + ".resource", "resource") ||
            !need(calendars, TextOf(a.calendarName), at + ".calendar", "calendar")) {
          return command.Error(file + ": " + error);
        }
        if (a.usage == kUsageOfResource) {
          // As the assignment dialog does: the resource's own usage.
          ResourceRecord rsc;
          std::memset(&rsc, 0, sizeof rsc);
          const std::int32_t read = RecRead(resources.slot(), a.resourceName, &rsc, sizeof rsc, kRecEqual);
          a.usage = read == static_cast<std::int32_t>(sizeof rsc) && rsc.rscUsage >= 1 && rsc.rscUsage <= 100
                        ? rsc.rscUsage
                        : 100;
        }
      }
    }
    if (index.slot() > 0 && index.Has(plan_name) && !replace) {
      return command.Error(file + ": planName: plan " + Quoted(plan_name) +
                           " already exists (--replace overwrites it)");
    }
  }

  // The writer's lock from here to the end; a refusal above writes nothing
  // at all. Whatever the checks above found that another writer could have
  // changed since (the plan name) is checked again under the lock.
  if (int code = command.LockForWriting(dir)) return code;
  command.Attached();
  errno = 0;
  if (!tool::AttachForWriting(dir)) {
    return command.Error("cannot attach the catalogs of " + Quoted(dir) + tool::SystemCause());
  }
  char key[16];
  SetText(key, plan_name);
  PlanIndexEntry old_entry;
  std::memset(&old_entry, 0, sizeof old_entry);
  const bool had_plan = RecRead(PlanIndexSlot, key, &old_entry, sizeof old_entry, kRecEqual) > 0;
  if (had_plan && !replace) {
    return command.Error(file + ": planName: plan " + Quoted(plan_name) + " already exists (--replace overwrites it)");
  }

  // A new plan, as the window makes it, then saved under the name.
  NewFileGuard guard;
  PlanState plan;
  // Written in place, without a working copy: the file is new and no
  // entry names it until the index is committed; a run killed before that
  // leaves an orphan the next writer removes.
  const int opened = PlanOpen(&plan, dir, "UNTITLED", 0);
  if (opened != 1) {
    return command.Error(opened == kPlanErrorNoFileName ? "every plan file name of today is taken"
                                                        : "cannot create a new plan file (error " + std::to_string(opened) + ")");
  }
  const std::string path = DataFilePath(dir, plan.fileName);
  guard.Set(path);
  std::memcpy(&plan.header, &doc.header, sizeof plan.header);
  errno = 0;
  const std::int32_t header_written = PlanWriteHeader(&plan);
  if (header_written != PlanHeaderLength(plan.header)) {
    return command.Error("the plan header could not be written (error " + std::to_string(header_written) +
                         tool::SystemCause() + ")");
  }
  if (doc.fonts) {
    errno = 0;
    const std::int32_t fonts_written = RecWrite(plan.slot, &*doc.fonts, sizeof(PlanFontRecord));
    if (fonts_written != static_cast<std::int32_t>(sizeof(PlanFontRecord))) {
      return command.Error("the plan's fonts could not be written (error " +
                           std::to_string(fonts_written) + tool::SystemCause() + ")");
    }
  }
  if (PlanLoad(&plan, true) != 1) return command.Error("not enough memory to load the plan");

  std::vector<std::vector<int>> preds(doc.events.size());
  std::map<std::string, int> index_of;
  for (std::size_t i = 0; i < doc.events.size(); ++i) {
    index_of[std::string(TextOf(doc.events[i].fixed.name))] = static_cast<int>(i);
  }
  for (std::size_t i = 0; i < doc.events.size(); ++i) {
    for (const std::string& p : doc.events[i].predecessors) preds[i].push_back(index_of[p]);
  }
  for (int i : PlanPredecessorOrder(preds)) {
    if (!PlanStoreEvent(&plan, doc.events[static_cast<std::size_t>(i)], &error)) return command.Error(error);
  }

  errno = 0;
  platform::File* written = RecFileHandle(plan.slot);
  const bool synced = written != nullptr && written->Sync();
  RecFileRelease(plan.slot);
  const int closed = synced ? RecFileClose(plan.slot, 1) : -1;
  if (closed != 1) return command.Error("the plan file could not be saved" + tool::SystemCause());
  plan.slot = 0;
  PlanIndexEntry entry;
  std::memset(&entry, 0, sizeof entry);
  SetText(entry.indexPlanName, plan_name);
  SetText(entry.indexFileName, plan.fileName);
  errno = 0;
  const std::int32_t indexed = CatalogWrite(PlanIndexSlot, &entry, sizeof entry);
  if (indexed == kCatalogFull) return command.Error(CatalogLastFullText());
  if (indexed != static_cast<std::int32_t>(sizeof entry)) {
    return command.Error("the plan index could not be written (error " + std::to_string(indexed) +
                         tool::SystemCause() + ")");
  }
  errno = 0;
  if (CatalogClose() != 1) return command.Error("the catalogs could not be saved" + tool::SystemCause());
  command.Committed();
  guard.Keep();

  // The replaced plan's file is no one's now.
  if (had_plan) {
    const std::string_view old_file = TextOf(old_entry.indexFileName);
    if (IsPlanFileName(old_file) && old_file != plan.fileName) {
      platform::RemoveFile(DataFilePath(dir, old_file));
    }
  }
  return kExitOk;
}

}  // namespace

const char* ToolPlanUsage() {
  return "  plan import DIR FILE [--replace]\n"
         "              store a plan read from a JSON file, each event computed\n"
         "  plan export DIR NAME\n"
         "              write a plan as JSON to standard output\n"
         "  plan compute DIR NAME\n"
         "              time every event and write them as CSV\n"
         "  plan explain DIR NAME EVENT\n"
         "              the day-by-day ledger of one event's timing\n"
         "  plan chain DIR NAME [EVENT]\n"
         "              the driving chain of EVENT, or of the event that ends last\n"
         "  plan export-ics DIR NAME\n"
         "              write the timed events as iCalendar to standard output\n";
}

int ToolPlan(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  if (!args.empty()) {
    if (args[0] == "import") return Import(args, err);
    if (args[0] == "export") return Export(args, out, err);
    if (args[0] == "compute") return Compute(args, out, err);
    if (args[0] == "explain") return Explain(args, out, err);
    if (args[0] == "chain") return Chain(args, out, err);
    if (args[0] == "export-ics") return ExportIcs(args, out, err);
  }
  std::fprintf(err, "tavlin-tool: plan: expected import, export, compute, explain, chain or export-ics\n");
  return kExitBadInput;
}

namespace {

// `text` as a CSV field at `out`, which has room for 2 × its size + 2
// characters: quoted, with its quotes doubled, when it holds a comma, a
// quote or a line break. Returns the characters written.
std::size_t PutCsvField(std::string_view text, char* out) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    std::memcpy(out, text.data(), text.size());
    return text.size();
  }
  char* at = out;
  *at++ = '"';
  for (char c : text) {
    if (c == '"') *at++ = '"';
    *at++ = c;
  }
  *at++ = '"';
  return static_cast<std::size_t>(at - out);
}

}  // namespace

std::string CsvField(std::string_view text) {
  std::string field(2 * text.size() + 2, '\0');
  field.resize(PutCsvField(text, field.data()));
  return field;
}

namespace {

// The CSV of PlanWriteCsv, made a buffer at a time: each row's fields are
// placed straight into the buffer, and a full buffer is written to `out`.
class CsvWriter {
 public:
  explicit CsvWriter(std::FILE* out) : out_(out) {}

  bool Write(const PlanState& state) {
    Put("name,line,start,end,duration,quantityAll,quantityPerResource,resourceCost,"
        "resourceIncome,fixedCost,fixedIncome\n");
    EventEntry e;
    for (TableResult n = KeyedTableNext(state.eventsTable, 0); n > 0;
         n = KeyedTableNext(state.eventsTable, static_cast<int>(n))) {
      if (!PlanReadEntry(state, static_cast<int>(n), &e) || PlanIsPlaceholder(e)) continue;
      if (kSize - used_ < kRowRoom && !Flush()) return false;
      Row(e);
    }
    return Flush();
  }

 private:
  static constexpr std::size_t kSize = 16384;
  // More than the longest row: a name of 16 bytes quoted with every byte
  // doubled (2 × 16 + 2), a line number, two times of 19 and seven numbers
  // of at most 20 characters, each with its comma, and the line end.
  static constexpr std::size_t kRowRoom = 34 + 5 + 2 * 19 + 7 * 20 + 11 + 1;

  void Put(std::string_view text) {
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void Put(char c) { buffer_[used_++] = c; }

  void Number(std::int64_t value) {
    used_ = static_cast<std::size_t>(std::to_chars(buffer_.get() + used_, buffer_.get() + kSize, value).ptr -
                                     buffer_.get());
  }

  // Two digits of `value` (0-99) at `at`.
  static void Pair(char* at, int value) {
    static constexpr char kPairs[] =
        "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
        "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
    std::memcpy(at, kPairs + 2 * value, 2);
  }

  // "YYYY-MM-DD HH:MM:SS". A plan's times fall on few days: the date texts
  // of the days met are kept, by day number, in a small direct-mapped cache.
  void WallTime(TimeValue value) {
    const std::int64_t seconds = value;
    std::int64_t day = seconds / 86400;
    std::int64_t of_day = seconds % 86400;
    if (of_day < 0) {
      --day;
      of_day += 86400;
    }
    DateText& date = dates_[static_cast<std::size_t>(day) % kDates];
    if (!date.known || date.day != day) {
      const DateParts p = TimeToParts(value);
      const int year = p.year + 1900;
      Pair(date.text, year / 100 % 100);
      Pair(date.text + 2, year % 100);
      date.text[4] = '-';
      Pair(date.text + 5, p.mon + 1);
      date.text[7] = '-';
      Pair(date.text + 8, p.mday);
      date.text[10] = ' ';
      date.day = day;
      date.known = true;
    }
    char* at = buffer_.get() + used_;
    std::memcpy(at, date.text, sizeof date.text);
    const int s = static_cast<int>(of_day);
    Pair(at + 11, s / 3600);
    at[13] = ':';
    Pair(at + 14, s / 60 % 60);
    at[16] = ':';
    Pair(at + 17, s % 60);
    used_ += 19;
  }

  void Name(std::string_view text) { used_ += PutCsvField(text, buffer_.get() + used_); }

  void Row(const EventEntry& e) {
    const TimeValue start = e.start;
    const std::int32_t duration = e.duration;
    const std::int64_t end = static_cast<std::int64_t>(start) + duration;
    Name(TextOf(e.name));
    Put(',');
    Number(e.line);
    Put(',');
    if (start != 0) {
      WallTime(start);
      Put(',');
      if (end >= INT32_MIN && end <= INT32_MAX) WallTime(static_cast<TimeValue>(end));
    } else {
      Put(',');
    }
    for (std::int64_t v : {std::int64_t{duration}, std::int64_t{e.quantityAll}, std::int64_t{e.quantityPerResource},
                           std::int64_t{e.resourceCost}, std::int64_t{e.resourceIncome},
                           std::int64_t{e.fixedCost}, std::int64_t{e.fixedIncome}}) {
      Put(',');
      Number(v);
    }
    Put('\n');
  }

  bool Flush() {
    const bool ok = used_ == 0 || std::fwrite(buffer_.get(), 1, used_, out_) == used_;
    used_ = 0;
    return ok;
  }

  struct DateText {
    std::int64_t day = 0;
    bool known = false;
    char text[11];
  };
  static constexpr std::size_t kDates = 64;

  std::FILE* out_;
  std::unique_ptr<char[]> buffer_ = std::unique_ptr<char[]>(new char[kSize]);
  std::size_t used_ = 0;
  DateText dates_[kDates];
};

}  // namespace

bool PlanWriteCsv(const PlanState& state, std::FILE* out) { return CsvWriter(out).Write(state); }

}  // namespace tavlin
