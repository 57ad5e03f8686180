/*
 * Loads the built-in sample files into a data directory. It first makes the directory one, and
 * refuses the whole load when any sample's name is already taken. It then writes each sample's
 * JSON into a private temporary directory and runs the matching import command on it. The import's
 * error stream is captured in a temporary file. The first failing import stops the load, and its
 * message, without the program's prefix, becomes the reason. ScratchDirectory removes the
 * temporary files on every return.
 */
#include "timefmt/text.h"
#include "tool_examples.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "catalog/catalog.h"
#include "strings/string_table.h"
#include "tool_calendar.h"
#include "tool_catalog.h"
#include "tool_common.h"
#include "tool_plan.h"

namespace tavlin {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitBadInput = 2;

// A private directory for the sample files while they load, removed after.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp fills in the Xs in place, so the pattern becomes
    // the path it created.
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tavlin-examples.XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// What a command wrote on its error stream, without the program's prefix.
std::string ErrorText(std::FILE* stream) {
  std::string text;
  // The command wrote to the stream, so reading must start again from its beginning.
  std::rewind(stream);
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, stream) != nullptr) text += buffer;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const std::string prefix = "tavlin-tool: ";
  // Every occurrence is removed, for example "tavlin-tool: x" becomes "x".
  for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix)) {
    text.erase(at, prefix.size());
  }
  return text;
}

}  // namespace

int LoadExamples(const std::string& dir, std::string* error) {
  // Nothing is written when any sample's name is taken already.
  if (tool::InitCommand({dir}) != kExitOk) {
    *error = "\"" + dir + "\" cannot be made a data directory";
    return kExitBadInput;
  }
  {
    // These handles are closed at the end of the block, before any import writes.
    tool::ReadOnlyCatalog calendars(dir, kStrCalendarCatalog);
    tool::ReadOnlyCatalog resources(dir, kStrResourceCatalog);
    tool::ReadOnlyCatalog plans(dir, kStrPlanIndex);
    for (const ExampleFile& f : ExampleFiles()) {
      const tool::ReadOnlyCatalog& catalog =
          f.kind == "calendar" ? calendars : f.kind == "resource" ? resources : plans;
      // An unreadable catalog (slot 0) counts as not holding the name.
      if (catalog.slot() > 0 && catalog.Has(f.name)) {
        *error = "the " + std::string(f.kind) + " \"" + std::string(f.name) + "\" is there already";
        return kExitBadInput;
      }
    }
  }
  ScratchDirectory scratch;
  if (scratch.path().empty()) {
    *error = "no room for a temporary directory" + tool::SystemCause();
    return kExitBadInput;
  }
  for (const ExampleFile& f : ExampleFiles()) {
    const std::string path = scratch.path() + "/" + std::string(f.file);
    {
      // The inner scope closes the file before the import reads it.
      std::ofstream out(path, std::ios::binary);
      out.write(f.text.data(), static_cast<std::streamsize>(f.text.size()));
      if (!out) {
        *error = "cannot write " + path;
        return kExitBadInput;
      }
    }
    std::FILE* err = std::tmpfile();
    if (err == nullptr) {
      *error = "no room for a temporary file" + tool::SystemCause();
      return kExitBadInput;
    }
    const std::vector<std::string> words = {"import", dir, path};
    int rc = kExitOk;
    if (f.kind == "calendar") rc = ToolCalendar(words, stdout, err);
    else if (f.kind == "resource") rc = tool::ResourceCommand(words);
    else rc = ToolPlan(words, stdout, err);
    // Nothing undoes the samples imported before a failing one; they stay in dir.
    if (rc != kExitOk) {
      *error = std::string(f.kind) + " \"" + std::string(f.name) + "\": " + ErrorText(err);
      std::fclose(err);
      return rc;
    }
    std::fclose(err);
  }
  return kExitOk;
}

int ToolExamples(const std::vector<std::string>& args, std::FILE*, std::FILE* err) {
  if (args.size() != 1) {
    std::fputs("usage: tavlin-tool examples DIR\n", err);
    return kExitBadInput;
  }
  std::string error;
  const int rc = LoadExamples(args[0], &error);
  // The reason may hold paths, so it is escaped.
  if (rc != kExitOk) std::fprintf(err, "tavlin-tool: examples: %s\n", EscapeControls(error).c_str());
  return rc;
}

}  // namespace tavlin
