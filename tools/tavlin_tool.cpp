// tavlin-tool: the command-line companion of the planner.
//
// Each command is one function taking the words after its name; main only
// picks the command from the table. Exit status: 0 done, 2 wrong use or a
// file that cannot serve. Errors are one line on standard error.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/records.h"
#include "recfile/rec_file.h"
#include "strings/string_table.h"
#include "timefmt/text.h"
#include "tool_calendar.h"
#include "tool_catalog.h"
#include "tool_examples.h"
#include "tool_plan.h"

namespace {

// Exit status of every command: 0 when done, 2 for wrong use or a file that cannot serve.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 2;

// Each command's use is taken from this text, not only the full listing. CommandUsage finds an
// entry as a line starting with two spaces, the command name and a space, and treats the following
// lines that start with three spaces as its continuation. A new command therefore needs its lines
// in this shape for `COMMAND --help` to find them.
constexpr const char* kUsage =
    "usage: tavlin-tool COMMAND ...\n"
    "\n"
    "commands:\n"
    "  init DIR                          attach DIR as the data directory and release it\n"
    "  check DIR [--repair]              stray working copies, orphan plan files, index entries\n"
    "                                    without a file, unreadable records; --repair mends\n"
    "  list DIR calendars|resources|plans\n"
    "                                    the names in a catalog, in key order\n"
    "  calendar days DIR NAME FROM TO    the governing schedule of each date (YYYY-MM-DD)\n"
    "  calendar export DIR NAME          a calendar as JSON\n"
    "  calendar import DIR FILE [--replace]\n"
    "  calendar import-ics DIR CALENDAR FILE\n"
    "                                    an iCalendar file's all-day events as unavailable\n"
    "                                    days; skipped events on standard error, exit 3\n"
    "  resource export DIR NAME          a resource as JSON\n"
    "  resource import DIR FILE [--replace]\n"
    "  plan import DIR FILE [--replace]  a plan from a JSON file, each event computed\n"
    "  plan export DIR NAME              a plan as JSON\n"
    "  plan compute DIR NAME             every event timed, as CSV\n"
    "  plan explain DIR NAME EVENT       the day-by-day ledger of one event's timing\n"
    "  plan chain DIR NAME [EVENT]       the driving chain of EVENT (or of the event that\n"
    "                                    ends last): name, start and end, tab-separated\n"
    "  plan export-ics DIR NAME          the timed events as iCalendar (VCALENDAR)\n"
    "  examples DIR                      loads the sample calendar, resources and plan into DIR\n"
    "  dump FILE                         the header, key table and block dumps of a record file\n"
    "  report DIR KIND [NAME...] --pdf FILE [--pages A-B] [--copies N] [--margins L,T,R,B]\n"
    "                                    a report as PDF; KIND resources, calendars, plans,\n"
    "                                    calendar NAME, resource NAME, event PLAN EVENT,\n"
    "                                    summary PLAN or layout PLAN\n"
    "  help, --help, -h                  show this text; COMMAND --help shows that command's\n"
    "  --version                         the version\n";

// Returns `status` so callers can print the use and exit in one statement.
int Usage(std::FILE* to, int status) {
  std::fputs(kUsage, to);
  return status;
}

// The use of one command: its lines of the text above, each with the lines
// that continue it.
bool CommandUsage(std::string_view name, std::FILE* to) {
  // Scans kUsage line by line. For "plan chain" the prefix "  plan chain " picks that entry and
  // its two continuation lines. For "plan" the prefix "  plan " picks every plan entry in turn.
  const std::string_view text(kUsage);
  const std::string prefix = "  " + std::string(name) + " ";
  bool found = false, inside = false;
  for (std::size_t at = 0; at < text.size();) {
    // Taking the minimum keeps `end` inside the text if the last line had no newline.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    if (line.substr(0, prefix.size()) == prefix) {
      // The heading is printed once, before the first matching entry.
      if (!found) std::fputs("usage: tavlin-tool\n", to);
      inside = found = true;
    } else if (line.substr(0, 3) != "   ") {
      inside = false;
    }
    if (inside) std::fprintf(to, "%.*s\n", static_cast<int>(line.size()), line.data());
    at = end + 1;
  }
  return found;
}

// Both spellings are accepted wherever help is asked for.
bool AsksForHelp(std::string_view word) { return word == "--help" || word == "-h"; }

// dump FILE: the header, key table and block dumps of a record file on
// standard output, one dump line per line. The file is opened for reading
// only, without a working copy, and never written.
int Dump(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage(stderr, kExitFailure);
  const std::string& path = args[0];
  // Opened read-only while holding the handle. A negative slot is a failure, and -3 is reported as
  // the file not opening at all.
  const int slot = tavlin::RecFileOpen(nullptr, path, tavlin::kRecOpenReadOnly | tavlin::kRecOpenHoldHandle);
  if (slot < 0) {
    const char* why = slot == -3 ? "cannot be opened for reading" : "not a readable record file";
    std::fprintf(stderr, "tavlin-tool: %s: %s (%d)\n", tavlin::EscapeControls(path).c_str(), why, slot);
    return kExitFailure;
  }
  auto print = [](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  };
  // rc starts at 1 so the header dump runs. Each later dump runs only while the previous one
  // returned a positive value. A zero stops the rest without an error, and a negative value is
  // reported after the file is closed.
  int rc = 1;
  for (int code : {tavlin::kRecDumpHeader, tavlin::kRecDumpKeyTable, tavlin::kRecDumpBlocks}) {
    if (rc > 0) rc = tavlin::RecFileDump(slot, code, 0, print);
  }
  tavlin::RecFileClose(slot, 0);
  if (rc < 0) {
    std::fprintf(stderr, "tavlin-tool: %s: cannot be read (%d)\n", tavlin::EscapeControls(path).c_str(), rc);
    return kExitFailure;
  }
  // Output still buffered in stdout could fail to reach its destination; only a successful flush
  // counts as done.
  return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

// report ...: runs the tavlin-report beside this program with the same
// words (an argument vector, never a shell), so that this program links no
// drawing toolkit.
int Report(const std::vector<std::string>& args) {
  char self[PATH_MAX];
  // readlink does not terminate the name, so one byte is kept free for the terminator added below.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    std::fprintf(stderr, "tavlin-tool: report: cannot find this program's directory\n");
    return kExitFailure;
  }
  self[n] = '\0';
  std::string path(self);
  // Keeps everything up to and including the last '/'. Without any '/', rfind gives npos, and npos
  // + 1 wraps to 0, leaving just "tavlin-report".
  path = path.substr(0, path.rfind('/') + 1) + "tavlin-report";
  std::vector<char*> argv;
  std::string name = "tavlin-report";
  argv.push_back(name.data());
  // execv needs non-const char pointers. The strings are copied so those pointers stay valid until
  // the exec.
  std::vector<std::string> copies(args);
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Buffered standard output would be lost when execv replaces the process image, so it is written
  // out first.
  std::fflush(stdout);
  execv(path.c_str(), argv.data());
  // execv returns only when it failed, with errno set.
  std::fprintf(stderr, "tavlin-tool: report: cannot run %s: %s\n", tavlin::EscapeControls(path).c_str(),
               std::strerror(errno));
  return kExitFailure;
}

// One row of the command table: the first word on the command line selects the row, and `run`
// receives the remaining words.
struct Command {
  const char* name;
  int (*run)(const std::vector<std::string>& args);  // the words after the name
};

int Calendar(const std::vector<std::string>& args) {
  return tavlin::ToolCalendar(args, stdout, stderr);
}

int Plan(const std::vector<std::string>& args) { return tavlin::ToolPlan(args, stdout, stderr); }

int Examples(const std::vector<std::string>& args) { return tavlin::ToolExamples(args, stdout, stderr); }

// Searched in order by exact name; the first match runs.
constexpr Command kCommands[] = {
    {"init", tavlin::tool::InitCommand},
    {"check", tavlin::tool::CheckCommand},
    {"list", tavlin::tool::ListCommand},
    {"calendar", Calendar},
    {"resource", tavlin::tool::ResourceCommand},
    {"plan", Plan},
    {"examples", Examples},
    {"dump", Dump},
    {"report", Report},
};

}  // namespace

int main(int argc, char** argv) {
  // Without a command: the use, as wrong use.
  if (argc < 2) return Usage(stderr, kExitFailure);
  // The first word is either a help or version request or a command name from kCommands.
  const std::string_view first = argv[1];
  if (first == "help" || AsksForHelp(first)) return Usage(stdout, kExitOk);
  if (first == "--version") {
    // The version comes from the string table; an absent entry prints an empty version.
    const std::string_view version = tavlin::StringText(tavlin::kStrVersion).value_or("");
    std::printf("tavlin-tool (Orvanta) %.*s\n", static_cast<int>(version.size()), version.data());
    return kExitOk;
  }
  // Commands get only the words after their own name.
  const std::vector<std::string> args(argv + 2, argv + argc);
  for (const Command& command : kCommands) {
    if (first != command.name) continue;
    // "calendar --help" prints every calendar entry. A command missing from kUsage exits 2
    // instead.
    if (args.size() == 1 && AsksForHelp(args[0])) {
      return CommandUsage(command.name, stdout) ? kExitOk : kExitFailure;
    }
    // "plan chain --help": the lines of that one command.
    if (args.size() == 2 && AsksForHelp(args[1]) &&
        CommandUsage(std::string(command.name) + " " + args[0], stdout)) {
      // If the sub-command has no usage entry, control falls through and the command itself
      // receives the words, "--help" included.
      return kExitOk;
    }
    return command.run(args);
  }
  // Reached only when no table row matched the first word.
  std::fprintf(stderr, "tavlin-tool: unknown command \"%s\"\n", tavlin::EscapeControls(argv[1]).c_str());
  return kExitFailure;
}
