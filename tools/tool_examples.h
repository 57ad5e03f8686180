// The sample data that ships with the program: the Workshop calendar
// (weekdays with a lunch break, public holidays off), the resources Welder,
// Fitter and Crane with cost and income, and the plan Shed (ten events
// using all three calculation methods, predecessors and assignments). The
// JSON files of examples/ are built into the program, so the samples load
// wherever it is installed:
//
//   examples DIR    loads them into DIR (made a data directory when it is
//                   not one yet); refused whole when DIR already holds any
//                   of their names
//
// Exit codes as for the imports: 0 done, 2 refused or failed.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tavlin {

struct ExampleFile {
  std::string_view kind;  // "calendar", "resource" or "plan"
  std::string_view file;  // its name under examples/
  std::string_view name;  // the record's name
  std::string_view text;  // the JSON
};

// In the order they load: the calendar, the resources, the plan.
const std::vector<ExampleFile>& ExampleFiles();

// Loads the samples into `dir`. Returns 0, or 2 with the reason in `error`.
int LoadExamples(const std::string& dir, std::string* error);

// tavlin-tool examples DIR.
int ToolExamples(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace tavlin
