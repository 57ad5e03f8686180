#include "tool_json.h"

#include <algorithm>
#include <limits>

namespace tavlin::tool {

bool JsonChecker::Parse(std::string_view text, nlohmann::json* root) {
  try {
    *root = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    // what() begins with the library's "[json.exception...] " tag.
    std::string what = e.what();
    const std::size_t tag_end = what.find("] ");
    if (tag_end != std::string::npos) what.erase(0, tag_end + 2);
    return Fail("", "not valid JSON: " + what);
  }
  return true;
}

bool JsonChecker::Fail(const std::string& field, const std::string& problem) {
  error_ = field.empty() ? problem : field + ": " + problem;
  return false;
}

bool JsonChecker::OnlyKeys(const nlohmann::json& object, const std::string& prefix,
                           std::initializer_list<std::string_view> keys) {
  for (const auto& item : object.items()) {
    if (std::find(keys.begin(), keys.end(), item.key()) == keys.end()) {
      return Fail(prefix + item.key(), "is not a field here");
    }
  }
  return true;
}

bool JsonChecker::Text(const nlohmann::json& object, const char* key, const std::string& field,
                       std::size_t limit, bool required, bool single_line, std::string* out) {
  auto it = object.find(key);
  if (it == object.end() || (it->is_null() && !required)) {
    return required ? Fail(field, "is missing") : true;
  }
  if (!it->is_string()) return Fail(field, "must be a text");
  std::string value = it->get<std::string>();
  if (value.size() > limit) {
    return Fail(field, "is longer than " + std::to_string(limit) + " characters");
  }
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (u == 0 || (single_line && u < 0x20)) return Fail(field, "holds a control character");
  }
  *out = std::move(value);
  return true;
}

bool JsonChecker::Whole(const nlohmann::json& object, const char* key, const std::string& field,
                        std::int64_t low, std::int64_t high, bool required, std::int64_t* out) {
  auto it = object.find(key);
  if (it == object.end()) return required ? Fail(field, "is missing") : true;
  if (!it->is_number_integer()) return Fail(field, "must be a whole number");
  const std::int64_t value =
      it->is_number_unsigned()
          ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                it->get<std::uint64_t>(),
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())))
          : it->get<std::int64_t>();
  if (value < low || value > high) {
    return Fail(field, "must be " + std::to_string(low) + " to " + std::to_string(high) +
                           " (is " + std::to_string(value) + ")");
  }
  *out = value;
  return true;
}

}  // namespace tavlin::tool
