/*
 * Checked JSON reading for the tool's forms. Parse runs the nlohmann parser with a callback.
 * JsonPath follows the parser's events with a stack of frames, one per open object or array, so
 * that a refusal can name the field being read. That covers its own refusals, duplicate keys and
 * depth, which it throws as Refusal, as well as the library's errors. Text, Number and Whole then
 * check single fields of the parsed tree against limits. Every failure goes through Fail, which
 * stores the message in error_ and returns false, so checks can be chained with &&.
 */
#include "tool_json.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>
#include <vector>

#include "catalog/records.h"
#include "timefmt/text.h"

namespace tavlin::tool {
namespace {

// Counted in frames: the 65th nested open object or array is refused.
constexpr std::size_t kMaxDepth = 64;

// A refusal found while parsing, with the field it concerns.
struct Refusal {
  std::string field;
  std::string problem;
};

// Where the parser is: one frame per open object or array.
class JsonPath {
 public:
  // The field being read: "events[2].line". `scalar_pending`: the top array
  // is about to read an element not yet counted.
  std::string Field(bool scalar_pending) const {
    std::string path;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      const Frame& f = frames_[i];
      if (f.array) {
        const bool top = i + 1 == frames_.size();
        // With frames {key "events"}, {array, count 3} and {key "line"}, the array is not on top
        // and shows count − 1 = 2, giving "events[2].line". When a scalar is pending in a top
        // array of count 3, it shows 3, because that element is not counted yet.
        const std::size_t at = top && scalar_pending ? f.count : (f.count > 0 ? f.count - 1 : 0);
        path += "[" + std::to_string(at) + "]";
      } else if (!f.key.empty() || i + 1 < frames_.size()) {
        if (!path.empty()) path += ".";
        path += EscapeControls(f.key);
      }
    }
    return path;
  }

  bool Event(int /*depth*/, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using E = nlohmann::json::parse_event_t;
    switch (event) {
      case E::object_start:
      case E::array_start:
        // A nested container counts as an element of the array around it before its own frame is
        // pushed.
        CountElement();
        // The check comes before the push. The throw leaves the library's parse and is caught in
        // Parse.
        if (frames_.size() >= kMaxDepth) throw Refusal{Field(false), "is nested too deeply"};
        frames_.push_back({event == E::array_start, 0, {}, {}});
        break;
      case E::object_end:
      case E::array_end:
        if (!frames_.empty()) frames_.pop_back();
        break;
      case E::key: {
        Frame& f = frames_.back();
        f.key = parsed.get<std::string>();
        // Each object keeps its own set of keys, so the same key in two sibling objects is
        // allowed.
        if (!f.keys.insert(f.key).second) throw Refusal{Field(false), "is given twice"};
        break;
      }
      case E::value:
        CountElement();
        break;
    }
    // Returning true keeps every value; the callback only tracks position.
    return true;
  }

 private:
  struct Frame {
    bool array;
    std::size_t count;  // elements started (arrays)
    std::string key;    // the key being read (objects)
    std::set<std::string> keys;
  };
  void CountElement() {
    // Only arrays count their elements; an object member is named by its key.
    if (!frames_.empty() && frames_.back().array) ++frames_.back().count;
  }
  std::vector<Frame> frames_;
};

// The library's message without its "[json.exception...] " tag.
std::string LibraryMessage(const std::exception& e) {
  std::string what = e.what();
  const std::size_t tag_end = what.find("] ");
  // The text is cut after the first "] "; a message without that tag stays whole.
  if (tag_end != std::string::npos) what.erase(0, tag_end + 2);
  return EscapeControls(what);
}

}  // namespace

bool JsonChecker::Parse(std::string_view text, nlohmann::json* root) {
  // Oversized input never reaches the library.
  if (text.size() > kMaxJsonBytes) return Fail("", "the input is larger than 16 MB");
  JsonPath path;
  try {
    *root = nlohmann::json::parse(
        text.begin(), text.end(),
        [&path](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
          return path.Event(depth, event, parsed);
        });
  } catch (const Refusal& r) {
    return Fail(r.field, r.problem);
  } catch (const nlohmann::json::parse_error& e) {
    // A syntax error comes in the middle of a value, so Field(true) names the element not yet
    // counted.
    return Fail(path.Field(true), "not valid JSON: " + LibraryMessage(e));
  } catch (const nlohmann::json::exception& e) {
    // A number beyond the range of a double, and whatever else the library
    // refuses: reported, never an abort.
    return Fail(path.Field(true), "cannot be read: " + LibraryMessage(e));
  } catch (const std::exception& e) {
    return Fail(path.Field(true), std::string("cannot be read: ") + e.what());
  }
  return true;
}

bool JsonChecker::Fail(const std::string& field, const std::string& problem) {
  // An empty field is used for problems of the whole input, such as its size; then only the
  // problem is shown.
  error_ = field.empty() ? problem : EscapeControls(field) + ": " + problem;
  return false;
}

bool JsonChecker::OnlyKeys(const nlohmann::json& object, const std::string& prefix,
                           std::initializer_list<std::string_view> keys) {
  for (const auto& item : object.items()) {
    if (std::find(keys.begin(), keys.end(), item.key()) == keys.end()) {
      // The first unknown key refused ends the check. With prefix "events[0]." the field reads,
      // for example, "events[0].colour".
      return Fail(prefix + item.key(), "is not a field here");  // escaped by Fail
    }
  }
  return true;
}

bool JsonChecker::Text(const nlohmann::json& object, const char* key, const std::string& field,
                       std::size_t limit, bool required, bool single_line, std::string* out) {
  auto it = object.find(key);
  // Null counts as absent only when the field is optional; a required null reaches the string
  // check and gets "must be a text".
  if (it == object.end() || (it->is_null() && !required)) {
    return required ? Fail(field, "is missing") : true;
  }
  if (!it->is_string()) return Fail(field, "must be a text");
  // Only what the library already took as valid UTF-8 arrives here.
  std::string value = it->get<std::string>();
  // With a limit of 15, a name of 8 two-byte UTF-8 letters (16 bytes) is refused.
  if (value.size() > limit) {
    // The file format counts bytes: a name of 15 letters outside ASCII may
    // need more than 15.
    return Fail(field, "is longer than " + std::to_string(limit) + " bytes (is " +
                           std::to_string(value.size()) + ")");
  }
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    // A zero byte is always refused. single_line also refuses bytes below 0x20, such as tab and
    // newline.
    if (u == 0 || (single_line && u < 0x20)) return Fail(field, "holds a control character");
  }
  *out = std::move(value);
  return true;
}

bool JsonChecker::Number(const nlohmann::json& object, const char* key, const std::string& field,
                         double low, double high, bool required, double* out) {
  auto it = object.find(key);
  if (it == object.end()) return required ? Fail(field, "is missing") : true;
  if (!it->is_number()) return Fail(field, "must be a number");
  // Integer JSON values convert too.
  const double value = it->get<double>();
  // Written as a negation because every comparison with NaN is false, which sends NaN to the
  // refusal.
  if (!(value >= low && value <= high)) {  // NaN fails too
    auto text = [](double v) {
      char shown[40];
      // %.15g shows 255 as "255" and 0.5 as "0.5".
      std::snprintf(shown, sizeof shown, "%.15g", v);
      return std::string(shown);
    };
    return Fail(field, "must be " + text(low) + " to " + text(high) + " (is " + text(value) + ")");
  }
  *out = value;
  return true;
}

bool JsonChecker::Whole(const nlohmann::json& object, const char* key, const std::string& field,
                        std::int64_t low, std::int64_t high, bool required, std::int64_t* out) {
  auto it = object.find(key);
  if (it == object.end()) return required ? Fail(field, "is missing") : true;
  // Only integer JSON values pass: 3.0 is refused.
  if (!it->is_number_integer()) return Fail(field, "must be a whole number");
  // An unsigned value above the int64 maximum is clamped to that maximum instead of wrapping to a
  // negative number.
  const std::int64_t value =
      it->is_number_unsigned()
          ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                it->get<std::uint64_t>(),
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())))
          : it->get<std::int64_t>();
  // With low 1, high 255 and value 300, the message reads "must be 1 to 255 (is 300)".
  if (value < low || value > high) {
    return Fail(field, "must be " + std::to_string(low) + " to " + std::to_string(high) +
                           " (is " + std::to_string(value) + ")");
  }
  *out = value;
  return true;
}

}  // namespace tavlin::tool
