// tavlin-tool commands on the data directory and its resources:
//   init DIR
//   check DIR [--repair]
//   list DIR calendars|resources|plans
//   resource export DIR NAME
//   resource import DIR FILE [--replace]
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalog/records.h"

namespace tavlin::tool {

int InitCommand(const std::vector<std::string>& args);
// check DIR [--repair]: what a run that was killed left behind, and records
// that cannot be read; with --repair (under the writer's lock) removes the
// stray working copies, links orphan plan files into the index, drops
// index entries without a file. Exit 0 nothing (left) to report, 3 findings
// remain, 2 failure.
int CheckCommand(const std::vector<std::string>& args);
int ListCommand(const std::vector<std::string>& args);
int ResourceCommand(const std::vector<std::string>& args);

// A resource as JSON text (keys: the record's field names).
std::string ResourceToJson(const ResourceRecord& rsc);
// A resource from JSON text; on bad input, nothing and `error` says which
// field is wrong and why.
std::optional<ResourceRecord> ResourceFromJson(const std::string& text, std::string* error);

}  // namespace tavlin::tool
