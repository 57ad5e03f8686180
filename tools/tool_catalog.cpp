/*
 * Runs the tool's init, check, list and resource commands on a data directory, and turns a
 * resource record into JSON and back. ResourceChecker reads the JSON with the JsonChecker helpers
 * (Text, Whole, Number), one field at a time, and builds a ResourceRecord; ResourceFromJson wraps
 * it and hands back the checker's error text. Commands that write take the directory's writer lock
 * before they attach the catalog. Resource import runs its duplicate check twice: once through a
 * read-only catalog, then again under the lock. It discards the catalog on every failed write, so
 * the files on disk stay unchanged.
 */
#include "tool_catalog.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "catalog/catalog.h"
#include "plan/data_check.h"
#include "recfile/rec_file.h"
#include "resource/resource_record.h"
#include "strings/string_table.h"
#include "timefmt/text.h"
#include "tool_common.h"
#include "tool_json.h"

namespace tavlin::tool {
namespace {

using Json = nlohmann::json;

// A resource from its JSON form; every text is one line but the notes.
class ResourceChecker : public JsonChecker {
 public:
  // Parses the text, refuses anything but an object or any key outside the listed ten, then reads
  // and checks each field before it copies them into the record. The numbers passed to Text are
  // the longest text each field takes; a 16-character name such as "SixteenCharsLong" is refused.
  std::optional<ResourceRecord> Run(const std::string& text) {
    Json root;
    if (!Parse(text, &root)) return std::nullopt;
    if (!root.is_object()) {
      Fail("", "a resource must be a JSON object");
      return std::nullopt;
    }
    if (!OnlyKeys(root, "", {"rscName", "rscDescription", "rscNotes", "rscCalendar", "rscClass",
                             "rscUsage", "costAmount", "costMinutes", "incomeAmount",
                             "incomeMinutes"})) {
      return std::nullopt;
    }
    ResourceRecord rsc;
    // Sets the record's starting contents before any checked field is written, so fields and bytes
    // not set below have a known value and a round trip compares equal byte for byte.
    RscMakeUntitled(&rsc);
    std::string name, description, notes, calendar, cls;
    // These are the values a missing key leaves in place; a JSON with only a name gets usage 100
    // and zero rates.
    std::int64_t usage = 100, cost_minutes = 0, income_minutes = 0;
    double cost = 0.0, income = 0.0;
    // The || chain stops at the first field that fails, so only that field's error is reported.
    if (!Text(root, "rscName", "rscName", 15, true, true, &name) ||
        !Text(root, "rscDescription", "rscDescription", 59, false, true, &description) ||
        !Text(root, "rscNotes", "rscNotes", 179, false, false, &notes) ||
        !Text(root, "rscCalendar", "rscCalendar", 15, false, true, &calendar) ||
        !Text(root, "rscClass", "rscClass", 15, false, true, &cls) ||
        !Whole(root, "rscUsage", "rscUsage", 1, 100, false, &usage) ||
        !Rate(root, "costAmount", "costMinutes", &cost, &cost_minutes) ||
        !Rate(root, "incomeAmount", "incomeMinutes", &income, &income_minutes)) {
      return std::nullopt;
    }
    // A name given as "" may pass Text, so emptiness is checked here on its own.
    if (name.empty()) {
      Fail("rscName", "must not be empty");
      return std::nullopt;
    }
    // Reserved names belong to built-in entries; the tests show "untitled" refused under rscName.
    if (IsReservedName(name)) {
      Fail("rscName", "the name \"" + name + "\" is reserved");
      return std::nullopt;
    }
    SetText(rsc.rscName, name);
    SetText(rsc.rscDescription, description);
    SetText(rsc.rscNotes, notes);
    SetText(rsc.rscCalendar, calendar);
    SetText(rsc.rscClass, cls);
    // The narrowing cast keeps the value because Whole has already limited usage to 1..100.
    rsc.rscUsage = static_cast<std::uint16_t>(usage);
    rsc.costAmount = cost;
    rsc.costMinutes = static_cast<std::int32_t>(cost_minutes);
    rsc.incomeAmount = income;
    rsc.incomeMinutes = static_cast<std::int32_t>(income_minutes);
    return rsc;
  }

 private:
  // A rate's amount and minutes, by the rule the resource window uses.
  bool Rate(const Json& root, const char* amountKey, const char* minutesKey, double* amount,
            std::int64_t* minutes) {
    // The widest bounds make Number and Whole check only the JSON type and whether the value is a
    // whole number; the real limits come from RscAmountAllowed and RscMinutesAllowed.
    constexpr double kAnyDouble = std::numeric_limits<double>::max();
    constexpr std::int64_t kAnyWhole = std::numeric_limits<std::int64_t>::max();
    if (!Number(root, amountKey, amountKey, -kAnyDouble, kAnyDouble, false, amount)) return false;
    if (!RscAmountAllowed(*amount)) {
      // %.15g prints 999999999 as "999999999", so the message ends "(is 999999999)", matching what
      // the test expects.
      char shown[40];
      std::snprintf(shown, sizeof shown, "%.15g", *amount);
      return Fail(amountKey, "must be " + RscAmountAllowedText() + " (is " + shown + ")");
    }
    if (!Whole(root, minutesKey, minutesKey, -kAnyWhole, kAnyWhole, false, minutes)) return false;
    if (!RscMinutesAllowed(*minutes)) {
      return Fail(minutesKey, "must be " + RscMinutesAllowedText() + " (is " + std::to_string(*minutes) + ")");
    }
    return true;
  }
};

}  // namespace

// ordered_json keeps the keys in insertion order instead of sorting them. The replace handler puts
// U+FFFD in place of invalid UTF-8 in a text field instead of throwing. ensure_ascii false leaves
// other characters unescaped. The text ends in a newline.
std::string ResourceToJson(const ResourceRecord& rsc) {
  nlohmann::ordered_json j;  // keys in the order of the record
  j["rscName"] = std::string(TextOf(rsc.rscName));
  j["rscDescription"] = std::string(TextOf(rsc.rscDescription));
  j["rscNotes"] = std::string(TextOf(rsc.rscNotes));
  j["rscCalendar"] = std::string(TextOf(rsc.rscCalendar));
  j["rscClass"] = std::string(TextOf(rsc.rscClass));
  // Packed fields are copied out: a reference to one may be misaligned.
  j["rscUsage"] = static_cast<int>(rsc.rscUsage);
  j["costAmount"] = static_cast<double>(rsc.costAmount);
  j["costMinutes"] = static_cast<std::int32_t>(rsc.costMinutes);
  j["incomeAmount"] = static_cast<double>(rsc.incomeAmount);
  j["incomeMinutes"] = static_cast<std::int32_t>(rsc.incomeMinutes);
  return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// On success `error` is left untouched; it is written only when the checker refuses the text, and
// it must point to a string.
std::optional<ResourceRecord> ResourceFromJson(const std::string& text, std::string* error) {
  ResourceChecker checker;
  auto rsc = checker.Run(text);
  if (!rsc) *error = checker.error();
  return rsc;
}

// The true argument lets DataDirArgument accept a directory that does not exist yet, as the
// "cannot be created" message shows. Setting errno to 0 first means SystemCause reports only
// errors from the open and close.
int InitCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) return Fail("usage: tavlin-tool init DIR");
  std::string dir = DataDirArgument(args[0], true);
  if (dir.empty()) return Fail("\"" + args[0] + "\" is not a directory and cannot be created");
  DataDirectoryLock lock;
  if (const std::string refused = TakeWriterLock(dir, &lock); !refused.empty()) return Fail(refused);
  DataRollBack(dir);
  errno = 0;
  int opened = CatalogOpen(dir);
  // Close is called even when the open failed, and both results are judged together; each must be
  // 1.
  int committed = CatalogClose();
  if (opened != 1 || committed != 1) {
    return Fail("cannot attach \"" + dir + "\" as the data directory" + SystemCause() +
                " (see its tavlin.LOG)");
  }
  return kExitOk;
}

// Accepted forms are DIR, DIR --repair, and DIR --repair --relink. For example, {dir, "--relink"}
// gives repair false, relink false and size 2, so it falls to the usage error.
int CheckCommand(const std::vector<std::string>& args) {
  const bool repair = args.size() >= 2 && args[1] == "--repair";
  const bool relink = args.size() == 3 && repair && args[2] == "--relink";
  if (args.size() != 1 && !(args.size() == 2 && repair) && !relink) {
    return Fail("usage: tavlin-tool check DIR [--repair [--relink]]");
  }
  const std::string dir = DataDirArgument(args[0], false);
  if (dir.empty()) return Fail("\"" + args[0] + "\" is not a directory");
  // Without the lock a working copy may be a running copy's: even a check
  // waits for the writer, so that it does not report a live copy as stray.
  DataDirectoryLock lock;
  if (const std::string refused = TakeWriterLock(dir, &lock); !refused.empty()) return Fail(refused);

  // Each finding group prints in a fixed order: stray copies, orphans, missing files, unreadable
  // records, mismatched entries.
  const DataCheckReport report = DataCheck(dir);
  // EscapeControls keeps a name holding control characters from splitting or corrupting a report
  // line.
  auto say = [](const std::string& line) { std::printf("%s\n", EscapeControls(line).c_str()); };
  auto quoted = [](const std::string& name) { return "\"" + name + "\""; };
  for (const WorkingCopyLeftover& copy : report.copies) {
    // The final branch covers kPlanCopy; only that kind also gets its changed state appended.
    std::string what = copy.kind == LeftoverKind::kUnreadable    ? "an unfinished temporary file"
                       : copy.kind == LeftoverKind::kCatalogCopy ? "a catalog's working copy"
                       : copy.kind == LeftoverKind::kNotAFile    ? "not a regular file (a link, pipe or device)"
                                                                 : "a working copy of plan " + quoted(copy.planName);
    if (copy.kind == LeftoverKind::kPlanCopy) what += copy.changed ? ", with unsaved changes" : ", no changes";
    say("stray working copy " + copy.file + ": " + what);
  }
  for (const auto& orphan : report.orphans) {
    say("plan file " + orphan.file + " has no index entry: " +
        (orphan.empty      ? std::string("it holds no record")
         : orphan.readable ? "plan " + quoted(orphan.planName)
                           : std::string("not a readable plan file")));
  }
  for (const auto& missing : report.missing) {
    say("index entry " + quoted(missing.planName) + (missing.malformed ? " names no plan file name: " : " names a missing file: ") +
        quoted(missing.file));
  }
  for (const auto& bad : report.bad) {
    // A bad record without a name is reported as "record file".
    say("record " + (bad.name.empty() ? std::string("file") : quoted(bad.name)) + " of " + bad.file +
        " cannot be read: " + bad.why);
  }
  for (const auto& m : report.mismatched) {
    say("index entry " + quoted(m.planName) + " names " + m.file + ", the file of plan " + quoted(m.headerName));
  }
  // Without --repair the command only reports, and any finding gives the warnings exit.
  if (!repair) return report.Clean() ? kExitOk : kExitWarnings;

  const DataRepairResult result = DataRepair(dir, report, relink);
  for (const std::string& line : result.done) say(line);
  for (const std::string& line : result.failed) say(line);
  // Unreadable and mismatched findings keep the warnings exit even when every repair step
  // succeeded.
  return result.failed.empty() && report.bad.empty() && report.mismatched.empty() ? kExitOk : kExitWarnings;
}

// Reads through a ReadOnlyCatalog without the writer lock; the id 0 stands for an unknown catalog
// word.
int ListCommand(const std::vector<std::string>& args) {
  if (args.size() != 2) return Fail("usage: tavlin-tool list DIR calendars|resources|plans");
  int id = args[1] == "calendars"   ? kStrCalendarCatalog
           : args[1] == "resources" ? kStrResourceCatalog
           : args[1] == "plans"     ? kStrPlanIndex
                                    : 0;
  if (id == 0) return Fail("list what? \"" + args[1] + "\" (calendars, resources or plans)");
  std::string dir = DataDirArgument(args[0], false);
  if (dir.empty()) return Fail("\"" + args[0] + "\" is not a directory");
  ReadOnlyCatalog catalog(dir, id);
  // Slot 0 means the catalog file could not be opened.
  if (catalog.slot() == 0) return Fail("cannot read \"" + catalog.path() + "\"");
  for (const auto& name : catalog.Names()) std::printf("%s\n", name.c_str());
  return kExitOk;
}

// Export reads one record by exact name and prints its JSON. Import checks the file fully before
// it takes the lock, so bad input never reaches the catalog.
int ResourceCommand(const std::vector<std::string>& args) {
  const char* usage =
      "usage: tavlin-tool resource export DIR NAME | resource import DIR FILE [--replace]";
  if (args.size() == 3 && args[0] == "export") {
    std::string dir = DataDirArgument(args[1], false);
    if (dir.empty()) return Fail("\"" + args[1] + "\" is not a directory");
    ReadOnlyCatalog catalog(dir, kStrResourceCatalog);
    if (catalog.slot() == 0) return Fail("cannot read \"" + catalog.path() + "\"");
    ResourceRecord rsc{};
    // A count of 0 or less covers both "not found" and a read error.
    std::int32_t n = RecRead(catalog.slot(), NameKey(args[2]).data(), &rsc, sizeof rsc, kRecEqual);
    if (n <= 0) return Fail("no resource \"" + args[2] + "\"");
    std::fputs(ResourceToJson(rsc).c_str(), stdout);
    return kExitOk;
  }
  if ((args.size() == 3 || args.size() == 4) && args[0] == "import") {
    // A fourth argument is taken only if it is exactly --replace.
    bool replace = args.size() == 4;
    if (replace && args[3] != "--replace") return Fail(usage);
    std::string dir = DataDirArgument(args[1], false);
    if (dir.empty()) return Fail("\"" + args[1] + "\" is not a directory");
    std::string error;
    auto text = ReadTextFile(args[2], &error);
    if (!text) return Fail(error);
    auto rsc = ResourceFromJson(*text, &error);
    if (!rsc) return Fail(args[2] + ": " + error);
    // The block ends the read-only catalog's life before the lock is taken and the catalog
    // attached for writing.
    std::string name(TextOf(rsc->rscName));
    {
      ReadOnlyCatalog catalog(dir, kStrResourceCatalog);
      if (!replace && catalog.Has(name)) {
        return Fail("rscName: resource \"" + name + "\" already exists (use --replace)");
      }
    }
    DataDirectoryLock lock;
    if (const std::string refused = TakeWriterLock(dir, &lock); !refused.empty()) return Fail(refused);
    errno = 0;
    if (!AttachForWriting(dir)) {
      return Fail("cannot attach \"" + dir + "\" as the data directory" + SystemCause() +
                  " (see its tavlin.LOG)");
    }
    // Checked again under the lock: another writer may have stored it since.
    if (!replace && RecFind(ResourceSlot, NameKey(name).data(), kRecEqual, nullptr) > 0) {
      CatalogDiscard();
      return Fail("rscName: resource \"" + name + "\" already exists (use --replace)");
    }
    errno = 0;
    // With --replace this same write stores over the existing record, as the import test's second
    // import shows.
    std::int32_t written = CatalogWrite(ResourceSlot, &*rsc, sizeof *rsc);
    if (written == kCatalogFull) {
      // The full-catalog text is read before the discard, and the discard keeps the catalog file
      // and directory unchanged, which the full-catalog test checks.
      const std::string full = CatalogLastFullText();
      CatalogDiscard();
      return Fail(full);
    }
    // Any other short or negative count is a write failure; its message carries "(error N", which
    // a full catalog never shows.
    if (written != static_cast<std::int32_t>(sizeof *rsc)) {
      CatalogDiscard();
      return Fail("cannot write resource \"" + name + "\" (error " + std::to_string(written) +
                  SystemCause() + ")");
    }
    errno = 0;
    // Closing commits the write; until then nothing is saved.
    if (CatalogClose() != 1) return Fail("cannot save the resource catalog" + SystemCause());
    return kExitOk;
  }
  return Fail(usage);
}

}  // namespace tavlin::tool
