#include "tool_catalog.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "catalog/catalog.h"
#include "recfile/rec_file.h"
#include "resources/string_table.h"
#include "tool_common.h"

namespace tavlin::tool {
namespace {

using Json = nlohmann::ordered_json;

// Reads a text field of at most `max` characters into `out`.
bool TextField(const Json& j, const char* key, std::size_t max, bool required, std::string* out,
               std::string* error) {
  if (!j.contains(key)) {
    if (required) *error = std::string(key) + ": missing";
    return !required;
  }
  if (!j[key].is_string()) {
    *error = std::string(key) + ": must be text";
    return false;
  }
  *out = j[key].get<std::string>();
  if (out->size() > max) {
    *error = std::string(key) + ": longer than " + std::to_string(max) + " characters";
    return false;
  }
  if (out->find('\0') != std::string::npos) {
    *error = std::string(key) + ": holds a NUL character";
    return false;
  }
  return true;
}

bool IntegerField(const Json& j, const char* key, long long low, long long high, long long* out,
                  std::string* error) {
  if (!j.contains(key)) return true;
  if (!j[key].is_number_integer()) {
    *error = std::string(key) + ": must be a whole number";
    return false;
  }
  long long value = j[key].is_number_unsigned()
                        ? static_cast<long long>(std::min<unsigned long long>(
                              j[key].get<unsigned long long>(),
                              static_cast<unsigned long long>(std::numeric_limits<long long>::max())))
                        : j[key].get<long long>();
  if (value < low || value > high) {
    *error = std::string(key) + ": must be from " + std::to_string(low) + " to " +
             std::to_string(high);
    return false;
  }
  *out = value;
  return true;
}

bool AmountField(const Json& j, const char* key, double* out, std::string* error) {
  if (!j.contains(key)) return true;
  if (!j[key].is_number() || !std::isfinite(j[key].get<double>())) {
    *error = std::string(key) + ": must be a number";
    return false;
  }
  *out = j[key].get<double>();
  return true;
}

}  // namespace

std::string ResourceToJson(const ResourceRecord& rsc) {
  Json j;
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
  return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<ResourceRecord> ResourceFromJson(const std::string& text, std::string* error) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    *error = "not valid JSON";
    return std::nullopt;
  }
  if (!j.is_object()) {
    *error = "a resource must be a JSON object";
    return std::nullopt;
  }
  static const char* const kKeys[] = {"rscName",    "rscDescription", "rscNotes",
                                      "rscCalendar", "rscClass",      "rscUsage",
                                      "costAmount", "costMinutes",    "incomeAmount",
                                      "incomeMinutes"};
  for (const auto& item : j.items()) {
    bool known = false;
    for (const char* k : kKeys) known = known || item.key() == k;
    if (!known) {
      *error = item.key() + ": not a resource field";
      return std::nullopt;
    }
  }

  ResourceRecord rsc;
  RscMakeUntitled(&rsc);
  std::string name, description, notes, calendar, cls;
  long long usage = 100, cost_minutes = 0, income_minutes = 0;
  double cost = 0.0, income = 0.0;
  constexpr long long kMin32 = std::numeric_limits<std::int32_t>::min();
  constexpr long long kMax32 = std::numeric_limits<std::int32_t>::max();
  if (!TextField(j, "rscName", 15, true, &name, error) ||
      !TextField(j, "rscDescription", 59, false, &description, error) ||
      !TextField(j, "rscNotes", 179, false, &notes, error) ||
      !TextField(j, "rscCalendar", 15, false, &calendar, error) ||
      !TextField(j, "rscClass", 15, false, &cls, error) ||
      !IntegerField(j, "rscUsage", 1, 100, &usage, error) ||
      !AmountField(j, "costAmount", &cost, error) ||
      !IntegerField(j, "costMinutes", kMin32, kMax32, &cost_minutes, error) ||
      !AmountField(j, "incomeAmount", &income, error) ||
      !IntegerField(j, "incomeMinutes", kMin32, kMax32, &income_minutes, error)) {
    return std::nullopt;
  }
  if (name.empty()) {
    *error = "rscName: a name must be given";
    return std::nullopt;
  }
  if (IsReservedName(name)) {
    *error = "rscName: the name \"" + name + "\" is reserved";
    return std::nullopt;
  }
  SetText(rsc.rscName, name);
  SetText(rsc.rscDescription, description);
  SetText(rsc.rscNotes, notes);
  SetText(rsc.rscCalendar, calendar);
  SetText(rsc.rscClass, cls);
  rsc.rscUsage = static_cast<std::uint16_t>(usage);
  rsc.costAmount = cost;
  rsc.costMinutes = static_cast<std::int32_t>(cost_minutes);
  rsc.incomeAmount = income;
  rsc.incomeMinutes = static_cast<std::int32_t>(income_minutes);
  return rsc;
}

int InitCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) return Fail("usage: tavlin-tool init DIR");
  std::string dir = DataDirArgument(args[0], true);
  if (dir.empty()) return Fail("\"" + args[0] + "\" is not a directory and cannot be created");
  int opened = CatalogOpen(dir);
  int committed = CatalogClose();
  if (opened != 1 || committed != 1) {
    return Fail("cannot attach \"" + dir + "\" as the data directory (see its tavlin.LOG)");
  }
  return kExitOk;
}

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
  if (catalog.slot() == 0) return Fail("cannot read \"" + catalog.path() + "\"");
  for (const auto& name : catalog.Names()) std::printf("%s\n", name.c_str());
  return kExitOk;
}

int ResourceCommand(const std::vector<std::string>& args) {
  const char* usage =
      "usage: tavlin-tool resource export DIR NAME | resource import DIR FILE [--replace]";
  if (args.size() == 3 && args[0] == "export") {
    std::string dir = DataDirArgument(args[1], false);
    if (dir.empty()) return Fail("\"" + args[1] + "\" is not a directory");
    ReadOnlyCatalog catalog(dir, kStrResourceCatalog);
    if (catalog.slot() == 0) return Fail("cannot read \"" + catalog.path() + "\"");
    ResourceRecord rsc{};
    std::int32_t n = RecRead(catalog.slot(), NameKey(args[2]).data(), &rsc, sizeof rsc, kRecEqual);
    if (n <= 0) return Fail("no resource \"" + args[2] + "\"");
    std::fputs(ResourceToJson(rsc).c_str(), stdout);
    return kExitOk;
  }
  if ((args.size() == 3 || args.size() == 4) && args[0] == "import") {
    bool replace = args.size() == 4;
    if (replace && args[3] != "--replace") return Fail(usage);
    std::string dir = DataDirArgument(args[1], false);
    if (dir.empty()) return Fail("\"" + args[1] + "\" is not a directory");
    auto text = ReadTextFile(args[2]);
    if (!text) return Fail("cannot read \"" + args[2] + "\"");
    std::string error;
    auto rsc = ResourceFromJson(*text, &error);
    if (!rsc) return Fail(args[2] + ": " + error);
    std::string name(TextOf(rsc->rscName));
    {
      ReadOnlyCatalog catalog(dir, kStrResourceCatalog);
      if (!replace && catalog.Has(name)) {
        return Fail("rscName: resource \"" + name + "\" already exists (use --replace)");
      }
    }
    if (!AttachForWriting(dir)) {
      return Fail("cannot attach \"" + dir + "\" as the data directory (see its tavlin.LOG)");
    }
    std::int32_t written = RecWrite(ResourceSlot, &*rsc, sizeof *rsc);
    if (written != static_cast<std::int32_t>(sizeof *rsc)) {
      CatalogDiscard();
      return Fail("cannot write resource \"" + name + "\" (" + std::to_string(written) + ")");
    }
    if (CatalogClose() != 1) return Fail("cannot save the resource catalog");
    return kExitOk;
  }
  return Fail(usage);
}

}  // namespace tavlin::tool
