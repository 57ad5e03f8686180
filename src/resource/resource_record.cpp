#include "resource/resource_record.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "catalog/catalog.h"
#include "messages/notify.h"
#include "os/message_box.h"
#include "recfile/rec_file.h"
#include "strings/string_table.h"

namespace tavlin {
namespace {


std::string Field(std::string_view text, std::size_t chars) {
  return std::string(text.substr(0, chars));
}

void ReportWriteFailure(std::int32_t result) {
  if (result == kCatalogFull) {
    platform::ShowMessageBox(nullptr, CatalogFullText(ResourceSlot),
                             std::string(StringText(kStrResourceSaveCaption).value_or("Error")),
                             platform::kMbOk | platform::kMbIconHand);
    return;
  }
  NotifyUser_(nullptr, platform::kMbOk | platform::kMbIconHand, kStrResourceSaveCaption,
              kStrResourceSaveError, result);
}

}  // namespace

std::string RscAmountText(double amount) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.6f", amount);
  std::size_t length = std::strlen(buffer);
  for (int dropped = 0; dropped < 4 && length > 0 && buffer[length - 1] == '0'; ++dropped) {
    buffer[--length] = '\0';
  }
  return buffer;
}

double RscAmountFromText(std::string_view text) {
  // Only a plain decimal number is read: "nan", "inf" and hexadecimal forms,
  // which "%lf" would take, are refused as the money fields refuse them.
  const std::string s = Field(text, 29);
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  const std::size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  auto digit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  std::size_t digits = 0;
  while (digit(i)) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (digit(i)) ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    if (digit(k)) {
      while (digit(k)) ++k;
      i = k;
    }
  }
  const std::string number = s.substr(start, i - start);
  const double value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value) ? value : 0.0;
}

std::int32_t RscMinutesFromText(std::string_view text) {
  std::string s = Field(text, 29);
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(s.c_str(), &end, 10);
  if (end == s.c_str()) return 0;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

int RscUsageFromText(std::string_view text) {
  std::string s = Field(text, 19);
  char* end = nullptr;
  long value = std::strtol(s.c_str(), &end, 10);
  if (end == s.c_str() || value < 1 || value > 100) return 0;
  return static_cast<int>(value);
}

void RscSetText(ResourceRecord* rsc, RscTextField field, std::string_view text) {
  switch (field) {
    case RscTextField::kDescription:
      return SetText(rsc->rscDescription, text);
    case RscTextField::kNotes:
      return SetText(rsc->rscNotes, text);
    case RscTextField::kCalendar:
      return SetText(rsc->rscCalendar, text);
    case RscTextField::kClass:
      return SetText(rsc->rscClass, text);
  }
}

int RscRead(std::string_view name, ResourceRecord* rsc) {
  const NameKey key(name);
  ResourceRecord record{};
  std::int32_t n = RecRead(ResourceSlot, key, &record, sizeof record, kRecEqual);
  if (n <= 0) return 0;
  *rsc = record;  // a short record leaves the rest zero
  return 1;
}

int RscSave(ResourceEdit* edit) {
  if (TextOf(edit->record.rscName) == "UNTITLED") return 0;
  if (!edit->modified) return 1;
  std::int32_t result = CatalogWrite(ResourceSlot, &edit->record, sizeof edit->record);
  if (result != static_cast<std::int32_t>(sizeof edit->record)) {
    ReportWriteFailure(result);
    return 1;
  }
  edit->modified = false;
  return 1;
}

std::int32_t RscSaveAs(ResourceEdit* edit, std::string_view name) {
  const NameKey key(name);
  std::int32_t found = RecFind(ResourceSlot, key, kRecEqual, nullptr);
  if (found != 0) return found;

  ResourceRecord renamed = edit->record;
  SetText(renamed.rscName, name);
  std::int32_t result = CatalogWrite(ResourceSlot, &renamed, sizeof renamed);
  if (result != static_cast<std::int32_t>(sizeof renamed)) {
    if (result >= 0) RecDelete(ResourceSlot, key);  // no cut copy under the new name
    ReportWriteFailure(result);
    return result > 0 ? -1 : result;
  }
  edit->record = renamed;
  edit->modified = false;
  edit->caption = "Resource: " + std::string(TextOf(renamed.rscName));
  return 1;
}

}  // namespace tavlin
