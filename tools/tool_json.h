// Checked reading of the JSON forms of tavlin-tool: every refusal names the
// field ("events[2].line: must be 1 to 255 (is 300)") and nothing the
// records cannot hold gets through.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tavlin::tool {

// The largest JSON input read at all.
constexpr std::size_t kMaxJsonBytes = 16u * 1024 * 1024;

class JsonChecker {
 public:
  // The refusal, as "field: problem".
  const std::string& error() const { return error_; }

 protected:
  // Parses `text` into `root`. Refused, with the field named: input over
  // 16 MB, JSON that is not valid ("not valid JSON: ..."), a key given twice
  // in one object, nesting deeper than 64, a number beyond the range of a
  // double. No exception leaves.
  bool Parse(std::string_view text, nlohmann::json* root);

  // Records the refusal and returns false.
  bool Fail(const std::string& field, const std::string& problem);

  // Refuses a key of `object` that is not among `keys`; the field is named
  // `prefix` + the key.
  bool OnlyKeys(const nlohmann::json& object, const std::string& prefix,
                std::initializer_list<std::string_view> keys);

  // A text of at most `limit` bytes (the message says "bytes": the file
  // format counts bytes, not letters), never with a zero byte; with
  // `single_line` no control character either. A missing (or, when not
  // required, null) value leaves `out` as it is.
  bool Text(const nlohmann::json& object, const char* key, const std::string& field,
            std::size_t limit, bool required, bool single_line, std::string* out);

  // A number (whole or not) from `low` to `high`; missing leaves `out` as
  // it is.
  bool Number(const nlohmann::json& object, const char* key, const std::string& field,
              double low, double high, bool required, double* out);

  // A whole number from `low` to `high`; missing leaves `out` as it is.
  bool Whole(const nlohmann::json& object, const char* key, const std::string& field,
             std::int64_t low, std::int64_t high, bool required, std::int64_t* out);

 private:
  std::string error_;
};

}  // namespace tavlin::tool
