#include "tool_common.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "catalog/catalog.h"
#include "platform/files.h"
#include "recfile/rec_file.h"
#include "resources/string_table.h"

namespace tavlin::tool {

int Fail(std::string_view message) {
  std::fprintf(stderr, "tavlin-tool: %.*s\n", static_cast<int>(message.size()), message.data());
  return kExitBadInput;
}

std::string DataDirArgument(const std::string& arg, bool create) {
  if (arg.empty()) return {};
  std::string path = platform::AbsolutePath(arg);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (create && !platform::IsDirectory(path)) platform::MakeDirectories(path);
  if (!platform::IsDirectory(path)) return {};
  return path;
}

std::optional<std::string> ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

ReadOnlyCatalog::ReadOnlyCatalog(const std::string& directory, int name_string_id)
    : path_(DataFilePath(directory, StringText(name_string_id).value_or(""))) {
  int slot = RecFileOpen(nullptr, path_, kRecOpenReadOnly);
  slot_ = slot > 0 ? slot : 0;
}

ReadOnlyCatalog::~ReadOnlyCatalog() {
  if (slot_ > 0) RecFileClose(slot_, 0);
}

std::vector<std::string> ReadOnlyCatalog::Names() const {
  std::vector<std::string> names;
  if (slot_ <= 0) return names;
  char key[16] = {};
  while (RecFind(slot_, key, kRecNext, key) > 0) {
    std::size_t n = 0;
    while (n < sizeof key && key[n] != '\0') ++n;
    names.emplace_back(key, n);
  }
  return names;
}

bool ReadOnlyCatalog::Has(std::string_view name) const {
  return slot_ > 0 && RecFind(slot_, NameKey(name).data(), kRecEqual, nullptr) > 0;
}

bool AttachForWriting(const std::string& directory) {
  bool all_there = true;
  for (int id : {kStrCalendarCatalog, kStrResourceCatalog, kStrPlanIndex}) {
    all_there = all_there && platform::FileExists(DataFilePath(directory, StringText(id).value_or("")));
  }
  if (!all_there && (CatalogOpen(directory) != 1 || CatalogClose() != 1)) {
    CatalogDiscard();
    return false;
  }
  if (CatalogOpen(directory) != 1) {
    CatalogDiscard();
    return false;
  }
  return true;
}

std::vector<char> NameKey(std::string_view name) {
  std::vector<char> key(16, '\0');
  for (std::size_t i = 0; i < name.size() && i < 15; ++i) key[i] = name[i];
  return key;
}

}  // namespace tavlin::tool
