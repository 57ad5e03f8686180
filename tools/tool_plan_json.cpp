// The JSON form of a plan: reading it into a document with every check
// named by its field, and writing a document back.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "plan/plan_load.h"
#include "timefmt/money_text.h"
#include "timefmt/text.h"
#include "timefmt/time_service.h"
#include "tool_common.h"
#include "tool_json.h"
#include "tool_plan.h"

namespace tavlin {
namespace {

using Json = nlohmann::ordered_json;

// The largest input amount an event may give: the length of the time window, kTimeWindowHigh less
// kTimeWindowLow.
constexpr std::int64_t kMaxAmount = static_cast<std::int64_t>(kTimeWindowHigh) - kTimeWindowLow;
// The top of a signed 32-bit field; result amounts and money are checked against it, or against
// -kInt32Max - 1 below, before being narrowed to std::int32_t.
constexpr std::int64_t kInt32Max = 2147483647;

// A JSON text and the number a record stores for it. The tables below serve both directions:
// Choice reads text to number and TextOfValue writes number to text, so an entry added to a table
// is accepted and written alike.
struct Named {
  const char* text;
  int value;
};
// Table order is the order the choices are listed in a refusal, as "Day", "Week", "Month" or
// "Year".
constexpr Named kScales[] = {{"Day", kScaleDay}, {"Week", kScaleWeek}, {"Month", kScaleMonth},
                             {"Year", kScaleYear}};
constexpr Named kUnits[] = {{"Days", kResolutionDays}, {"Hours", kResolutionHours},
                            {"Minutes", kResolutionMinutes}};
constexpr Named kMethods[] = {{"Duration", kCalcDuration},
                              {"Time for all Resources", kCalcTimeForAll},
                              {"Time per Resource", kCalcTimePerResource}};

// Linear search for the first entry holding `value`; nullptr when the table has none, which
// PlanToJson turns into a refusal naming the field.
template <std::size_t N>
const char* TextOfValue(const Named (&table)[N], int value) {
  for (const Named& n : table) {
    if (n.value == value) return n.text;
  }
  return nullptr;
}

template <std::size_t N>
std::string Choices(const Named (&table)[N]) {
  std::string text;
  // Separators: nothing before the first entry, " or " before the last and ", " elsewhere. For
  // kUnits, i=0 adds nothing, i=1 adds ", " and i=2 adds " or ", giving "Days", "Hours" or
  // "Minutes", each in quotes.
  for (std::size_t i = 0; i < N; ++i) {
    text += i == 0 ? "" : i + 1 == N ? " or " : ", ";
    text += "\"" + std::string(table[i].text) + "\"";
  }
  return text;
}

// ---------------------------------------------------------------------------
// Times as text.

// "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS", a real date and time.
std::optional<TimeValue> ParseTimeText(std::string_view text) {
  // Only the two lengths pass; the shape loop then compares only as many shape characters as the
  // text has, so a 16-character text is never held to the ":dd" tail.
  if (text.size() != 16 && text.size() != 19) return std::nullopt;
  // A 'd' marks a place that must hold a digit 0-9; every other shape character must appear as it
  // stands, so "2026/03/02 08:00" is refused here.
  const char* shape = "dddd-dd-dd dd:dd:dd";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return std::nullopt;
  }
  // Reads `n` digits from `at` as a decimal number; the shape check has already proved they are
  // digits, so there is no sign to handle.
  auto number = [&](std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  const int hour = number(11, 2), minute = number(14, 2);
  const int second = text.size() == 19 ? number(17, 2) : 0;
  // Digits exclude negatives, so only upper bounds and a zero month or day need checking; the year
  // must lie in kTimeYearLow..kTimeYearHigh counted from 1900, and the day is held to
  // TimeDaysInMonth for that year and month.
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59 ||
      year < 1900 + kTimeYearLow || year > 1900 + kTimeYearHigh ||
      day > TimeDaysInMonth(year - 1900, month - 1)) {
    return std::nullopt;
  }
  // DateParts counts years from 1900 and months from 0, as the subtractions above show:
  // "2026-03-02 08:00" gives year 126, mon 2, mday 2, hour 8, min 0, sec 0.
  DateParts p{};
  p.year = static_cast<std::int16_t>(year - 1900);
  p.mon = static_cast<std::int16_t>(month - 1);
  p.mday = static_cast<std::int16_t>(day);
  p.hour = static_cast<std::int16_t>(hour);
  p.min = static_cast<std::int16_t>(minute);
  p.sec = static_cast<std::int16_t>(second);
  TimeValue value = 0;
  // Any result but 1 from TimeFromParts is a refusal, the same as a malformed text.
  if (TimeFromParts(&p, &value) != 1) return std::nullopt;
  return value;
}

// The triple is stored blue, green, red (index 0 is blue, as ParseColor fills it), so the bytes
// are written from index 2 down to give "#rrggbb" in lower case; the 8-byte buffer holds '#', six
// digits and the terminator.
std::string ColorText(const std::uint8_t triple[3]) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", triple[2], triple[1], triple[0]);
  return text;
}

// Hex digits of either case are gathered into one number before anything is stored, so a refused
// text leaves `triple` as it was. Example: "#FF8000" gives rgb 0xFF8000, hence triple[2] 0xFF,
// triple[1] 0x80 and triple[0] 0x00.
bool ParseColor(std::string_view text, std::uint8_t triple[3]) {
  if (text.size() != 7 || text[0] != '#') return false;
  std::uint32_t rgb = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return false;
    rgb = rgb * 16 + static_cast<std::uint32_t>(digit);
  }
  triple[2] = static_cast<std::uint8_t>(rgb >> 16);  // red
  triple[1] = static_cast<std::uint8_t>(rgb >> 8);   // green
  triple[0] = static_cast<std::uint8_t>(rgb);        // blue
  return true;
}

// ---------------------------------------------------------------------------
// JSON to document. Every check names the field it refuses.

class Importer : public tool::JsonChecker {
 public:
  // The document is filled in place as the JSON is walked; on a refusal it stays partly filled and
  // the checker's error names the field.
  explicit Importer(PlanDocument* doc) : doc_(doc) {}

  // Plan runs only when Parse succeeds, and every step stops at the first refused field, so the
  // error names exactly one field.
  bool Run(std::string_view text) {
    nlohmann::json root;
    return Parse(text, &root) && Plan(root);
  }

 private:
  // Names are 1 to 15 characters: Text bounds the length, and an empty text, which that bound lets
  // through, is refused here.
  bool Name(const nlohmann::json& object, const char* key, const std::string& field,
            std::string* out) {
    if (!Text(object, key, field, 15, true, true, out)) return false;
    if (out->empty()) return Fail(field, "must not be empty");
    return true;
  }

  // Matching is exact and case-sensitive against the table's texts. A left-out key that is not
  // required leaves `*out` at the value the caller put in; a number or an unknown text is refused
  // with every choice listed.
  template <std::size_t N>
  bool Choice(const nlohmann::json& object, const char* key, const std::string& field,
              const Named (&table)[N], bool required, int* out) {
    auto it = object.find(key);
    if (it == object.end()) return required ? Fail(field, "is missing") : true;
    if (it->is_string()) {
      for (const Named& n : table) {
        if (it->get<std::string>() == n.text) {
          *out = n.value;
          return true;
        }
      }
    }
    return Fail(field, "must be " + Choices(table));
  }

  // Reads the header fields, then the fonts, then each event in list order, and checks
  // predecessors last, because a predecessor may name an event that comes later in the list.
  bool Plan(const nlohmann::json& root) {
    if (!root.is_object()) return Fail("", "the plan must be a JSON object");
    // A key outside this list is refused, so a misspelt key is named rather than ignored.
    if (!OnlyKeys(root, "", {"planName", "description", "defaultResource", "defaultCalendar",
                             "defaultUsage", "columnScale", "columnWidth", "lineHeight",
                             "resolutionCount", "resolutionUnit", "notes", "colorFlags",
                             "backgroundColor", "gridColor", "labelColor", "eventFillColor",
                             "eventBorderColor", "eventTextColor", "fonts", "events"})) {
      return false;
    }
    PlanHeader& h = doc_->header;
    std::string text;
    if (!Name(root, "planName", "planName", &text)) return false;
    if (PlanIsUntitled(text)) return Fail("planName", "\"UNTITLED\" is reserved");
    // PlanMakeNewHeader gives the header the values of a new plan with this name; every field read
    // below is set after it, over what it put there, and fields the JSON form does not hold keep
    // its values.
    PlanMakeNewHeader(&h, text);

    // `text` still holds the plan name, and the value in `text` before a Text call is what stands
    // when the key is left out, so it is cleared to make a missing description empty rather than
    // the name. The same preset pattern gives the defaults "Time Only", "Open", 100, "Week" and so
    // on below.
    text.clear();
    if (!Text(root, "description", "description", 59, false, true, &text)) return false;
    SetText(h.description, text);
    text = "Time Only";
    if (!Text(root, "defaultResource", "defaultResource", 15, false, true, &text)) return false;
    SetText(h.defaultResource, text);
    text = "Open";
    if (!Text(root, "defaultCalendar", "defaultCalendar", 15, false, true, &text)) return false;
    SetText(h.defaultCalendar, text);
    std::int64_t value = 100;
    if (!Whole(root, "defaultUsage", "defaultUsage", 1, 100, false, &value)) return false;
    h.defaultUsage = static_cast<std::uint16_t>(value);
    int choice = kScaleWeek;
    if (!Choice(root, "columnScale", "columnScale", kScales, false, &choice)) return false;
    h.columnScale = static_cast<std::uint16_t>(choice);
    value = 100;
    if (!Whole(root, "columnWidth", "columnWidth", 25, 500, false, &value)) return false;
    h.columnWidth = static_cast<std::uint16_t>(value);
    value = 25;
    if (!Whole(root, "lineHeight", "lineHeight", 10, 200, false, &value)) return false;
    h.lineHeight = static_cast<std::uint16_t>(value);
    value = 1;
    if (!Whole(root, "resolutionCount", "resolutionCount", 1, 9999, false, &value)) return false;
    h.resolutionCount = static_cast<std::int32_t>(value);
    choice = kResolutionDays;
    if (!Choice(root, "resolutionUnit", "resolutionUnit", kUnits, false, &choice)) return false;
    h.resolutionUnit = static_cast<std::uint16_t>(choice);
    // Derived from the count and unit just read and never read from the JSON, so the three fields
    // agree.
    h.resolutionSeconds = PlanResolutionSeconds(h.resolutionCount, h.resolutionUnit);
    text = "None.";
    if (!Text(root, "notes", "notes", kPlanHeaderNotesCapacity - 1, false, false, &text)) return false;
    PlanSetHeaderNotes(&h, text);
    value = 0;
    if (!Whole(root, "colorFlags", "colorFlags", 0, 255, false, &value)) return false;
    // Only the bits under kColorFlagsChoiceMask are checked, and they must read 0, 1 or 2; the
    // other bits of the 0-255 value pass as given.
    if ((value & kColorFlagsChoiceMask) > 2) {
      return Fail("colorFlags", "bits 0-2 must be 0, 1 or 2 (the plan's colors)");
    }
    h.colorFlags = static_cast<std::uint8_t>(value);
    // Each entry points into the header, so Colors writes the parsed triples straight into it; a
    // color left out keeps the value PlanMakeNewHeader gave.
    const ColorField header_colors[] = {{"backgroundColor", h.backgroundColor},
                                        {"gridColor", h.gridColor},
                                        {"labelColor", h.labelColor},
                                        {"eventFillColor", h.eventFillColor},
                                        {"eventBorderColor", h.eventBorderColor},
                                        {"eventTextColor", h.eventTextColor}};
    if (!Colors(root, "", header_colors)) return false;
    // Without a "fonts" key the document has no font record.
    if (!Fonts(root)) return false;

    // The list is required but may be empty; an empty list then passes Predecessors with nothing
    // to check.
    auto events = root.find("events");
    if (events == root.end()) return Fail("events", "is missing");
    if (!events->is_array()) return Fail("events", "must be a list");
    for (std::size_t i = 0; i < events->size(); ++i) {
      if (!Event((*events)[i], i)) return false;
    }
    // names_ holds every event only now, so predecessors naming later events can be resolved.
    return Predecessors();
  }

  // A JSON key and the three bytes it fills, in the blue, green, red order ParseColor uses.
  struct ColorField {
    const char* key;
    std::uint8_t* triple;
  };

  // The color triples of `object` that it gives, as "#rrggbb".
  template <std::size_t N>
  bool Colors(const nlohmann::json& object, const std::string& prefix, const ColorField (&fields)[N]) {
    // `prefix` makes a refusal name its place, as "events[2].eventTextColor" for an event or plain
    // "gridColor" for the header; keys absent from `object` are skipped and their triples keep
    // their values.
    for (const ColorField& color : fields) {
      auto it = object.find(color.key);
      if (it == object.end()) continue;
      if (!it->is_string() || !ParseColor(it->get<std::string>(), color.triple)) {
        return Fail(prefix + color.key, "must be a color \"#rrggbb\"");
      }
    }
    return true;
  }

  // The font record: a list of slots, each a number 0-11 and the font's
  // fields; a field left out takes the value of the default font.
  bool Fonts(const nlohmann::json& root) {
    // An absent or null "fonts" leaves doc_->fonts empty; an empty list still stores a record
    // holding only the key and all-zero slots.
    auto fonts = root.find("fonts");
    if (fonts == root.end() || fonts->is_null()) return true;
    if (!fonts->is_array()) return Fail("fonts", "must be a list of font slots");
    PlanFontRecord record;
    // Zeroing first leaves each slot the list does not give all zero, which PlanToJson reads as an
    // unused slot and leaves out, so slot numbers survive a round trip.
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.key, kPlanFontKey, sizeof record.key);
    PlanFontRecord defaults;
    PlanMakeDefaultFonts(&defaults);
    // One flag per slot, so a slot number given twice is refused rather than the later item
    // overwriting the earlier.
    std::vector<bool> given(kPlanFontSlots, false);
    for (std::size_t i = 0; i < fonts->size(); ++i) {
      const nlohmann::json& item = (*fonts)[i];
      const std::string path = "fonts[" + std::to_string(i) + "]";
      if (!item.is_object()) return Fail(path, "must be a JSON object");
      if (!OnlyKeys(item, path + ".", {"slot", "inUse", "pointSize", "face", "height", "width",
                                       "escapement", "orientation", "weight", "italic",
                                       "underline", "strikeOut", "charSet", "outPrecision",
                                       "clipPrecision", "quality", "pitchAndFamily"})) {
        return false;
      }
      std::int64_t value = 0;
      // The slot number is required and indexes both `given` and record.slots, so the range 0 to
      // kPlanFontSlots - 1 keeps those indexings inside the arrays.
      if (!Whole(item, "slot", path + ".slot", 0, kPlanFontSlots - 1, true, &value)) return false;
      const auto number = static_cast<std::size_t>(value);
      if (given[number]) return Fail(path + ".slot", "slot " + std::to_string(number) + " is given twice");
      given[number] = true;
      PlanFontSlot& slot = record.slots[number];
      // Every slot starts from the default record's slot 0, whatever its own number, and each
      // field below is preset from it, so a left-out field keeps that value.
      const PlanLogFont& base = defaults.slots[0].font;
      slot.font = base;
      // A listed slot is in use unless "inUse" says 0.
      value = 1;
      if (!Whole(item, "inUse", path + ".inUse", 0, 1, false, &value)) return false;
      slot.inUse = static_cast<std::uint16_t>(value);
      value = defaults.slots[0].pointSize;
      if (!Whole(item, "pointSize", path + ".pointSize", 0, 65535, false, &value)) return false;
      slot.pointSize = static_cast<std::uint16_t>(value);
      std::string face(TextOf(base.faceName));
      if (!Text(item, "face", path + ".face", sizeof base.faceName - 1, false, true, &face)) return false;
      // The bound above is one less than the field's size, and the field is zeroed before the
      // copy, so the bytes after the face text are zero.
      std::memset(slot.font.faceName, 0, sizeof slot.font.faceName);
      std::memcpy(slot.font.faceName, face.data(), face.size());
      struct Word {
        const char* key;
        std::int16_t* field;
      } const words[] = {{"height", &slot.font.height},         {"width", &slot.font.width},
                         {"escapement", &slot.font.escapement}, {"orientation", &slot.font.orientation},
                         {"weight", &slot.font.weight}};
      // Each 16-bit field is preset from the base font before Whole, so a left-out key keeps the
      // default and a given one must fit std::int16_t.
      for (const Word& w : words) {
        value = *w.field;
        if (!Whole(item, w.key, path + "." + w.key, INT16_MIN, INT16_MAX, false, &value)) return false;
        *w.field = static_cast<std::int16_t>(value);
      }
      struct Byte {
        const char* key;
        std::uint8_t* field;
      } const bytes[] = {{"italic", &slot.font.italic},
                         {"underline", &slot.font.underline},
                         {"strikeOut", &slot.font.strikeOut},
                         {"charSet", &slot.font.charSet},
                         {"outPrecision", &slot.font.outPrecision},
                         {"clipPrecision", &slot.font.clipPrecision},
                         {"quality", &slot.font.quality},
                         {"pitchAndFamily", &slot.font.pitchAndFamily}};
      // The same for the single-byte fields, each bounded to 0-255.
      for (const Byte& b : bytes) {
        value = *b.field;
        if (!Whole(item, b.key, path + "." + b.key, 0, 255, false, &value)) return false;
        *b.field = static_cast<std::uint8_t>(value);
      }
    }
    // The record is stored only after every slot passed; a refusal above leaves doc_->fonts empty.
    doc_->fonts = record;
    return true;
  }

  bool Event(const nlohmann::json& item, std::size_t index) {
    // Every refusal for this event is named under this path, as "events[4].line".
    const std::string path = "events[" + std::to_string(index) + "]";
    if (!item.is_object()) return Fail(path, "must be a JSON object");
    if (!OnlyKeys(item, path + ".",
                  {"name", "description", "eventClass", "line", "startTime", "calcMethod",
                   "duration", "quantityAll", "quantityPerResource", "assignments",
                   "predecessors", "fixedCost", "fixedIncome", "notes", "calcFlags",
                   "colorChoice", "eventFillColor", "eventBorderColor", "eventTextColor"})) {
      return false;
    }
    EventRecordParts parts;
    EventRecord& r = parts.fixed;
    // Zeroing makes every field the JSON form does not hold start at 0, and startTime stays 0 when
    // it is absent.
    std::memset(&r, 0, sizeof r);
    std::string text;
    if (!Name(item, "name", path + ".name", &text)) return false;
    // The name is also formed as a 16-byte key so PlanIsHeaderKey can compare it with the header's
    // key; an event named as that key is refused.
    char key[16];
    SetText(key, text);
    if (PlanIsHeaderKey(key)) return Fail(path + ".name", "is the key of the plan's header");
    // names_ keeps the first index of each name; a second use is refused naming that index, so a
    // repeated "Weld" at events[3] is told as already the name of events[1].
    if (!names_.emplace(text, static_cast<int>(index)).second) {
      return Fail(path + ".name", Quoted(text) + " is already the name of events[" +
                                      std::to_string(names_[text]) + "]");
    }
    SetText(r.name, text);
    text.clear();
    if (!Text(item, "description", path + ".description", 59, false, true, &text)) return false;
    SetText(r.description, text);
    text.clear();
    if (!Text(item, "eventClass", path + ".eventClass", 15, false, true, &text)) return false;
    SetText(r.eventClass, text);
    text.clear();
    if (!Text(item, "notes", path + ".notes", kPlanNotesCapacity - 1, false, false, &text)) {
      return false;
    }
    // Notes live in the parts beside the fixed record, not in it.
    parts.notes = text;

    std::int64_t value = 0;
    if (!Whole(item, "line", path + ".line", 1, kPlanMaxLine, true, &value)) return false;
    r.line = static_cast<std::uint16_t>(value);
    int method = 0;
    // Required, because it decides below which amount is the input.
    if (!Choice(item, "calcMethod", path + ".calcMethod", kMethods, true, &method)) return false;
    r.calcMethod = static_cast<std::uint16_t>(method);

    // The method's input is whole minutes; the other amounts are results
    // and only have to fit their fields.
    const char* input = method == kCalcDuration  ? "duration"
                        : method == kCalcTimeForAll ? "quantityAll"
                                                    : "quantityPerResource";
    // The input amount is required, 0 to kMaxAmount and a multiple of 60: "duration": 93600 under
    // "Duration" is 1560 minutes and passes, 93630 is refused. The two result amounts are
    // optional, default 0, and only bounded to the signed 32-bit range.
    for (const char* key_name : {"duration", "quantityAll", "quantityPerResource"}) {
      const std::string field = path + "." + key_name;
      const bool is_input = std::strcmp(key_name, input) == 0;
      value = 0;
      if (is_input) {
        if (!Whole(item, key_name, field, 0, kMaxAmount, true, &value)) return false;
        if (value % 60 != 0) return Fail(field, "must be whole minutes (a multiple of 60 seconds)");
      } else if (!Whole(item, key_name, field, -kInt32Max - 1, kInt32Max, false, &value)) {
        return false;
      }
      const auto seconds = static_cast<std::int32_t>(value);
      // The loop runs over key names so one set of checks serves all three amounts; the name then
      // picks the field it fills.
      if (std::strcmp(key_name, "duration") == 0) r.duration = seconds;
      if (std::strcmp(key_name, "quantityAll") == 0) r.quantityAll = seconds;
      if (std::strcmp(key_name, "quantityPerResource") == 0) r.quantityPerResource = seconds;
    }

    value = 0;
    // Money is in cents and may not be negative; a left-out amount is 0.
    if (!Whole(item, "fixedCost", path + ".fixedCost", 0, kInt32Max, false, &value)) return false;
    r.fixedCost = static_cast<std::int32_t>(value);
    value = 0;
    if (!Whole(item, "fixedIncome", path + ".fixedIncome", 0, kInt32Max, false, &value)) {
      return false;
    }
    r.fixedIncome = static_cast<std::int32_t>(value);
    value = 0;
    // The upper bound is the two flags together; a left-out value is 0.
    if (!Whole(item, "calcFlags", path + ".calcFlags", 0, kCalcFlagDayIs8Hours | kCalcFlagShowDays,
               false, &value)) {
      return false;
    }
    r.calcFlags = static_cast<std::uint16_t>(value);
    value = 0;
    // The colors are read whatever the choice, so an event keeps its own colors even with
    // colorChoice 0 or 1.
    if (!Whole(item, "colorChoice", path + ".colorChoice", 0, 2, false, &value)) return false;
    r.colorChoice = static_cast<std::uint8_t>(value);
    const ColorField colors[] = {{"eventFillColor", r.eventFillColor},
                                 {"eventBorderColor", r.eventBorderColor},
                                 {"eventTextColor", r.eventTextColor}};
    if (!Colors(item, path + ".", colors)) return false;

    // Resources and calendars are checked only for shape here, not against the catalogs.
    if (!Assignments(item, path, &parts)) return false;

    // Optional; each entry must be a 1-15 character name given once, at most kPlanMaxPredecessors
    // of them. Whether a name belongs to an event of the plan is checked in Predecessors, after
    // all events are read.
    auto preds = item.find("predecessors");
    std::vector<std::string> predecessor_names;
    if (preds != item.end()) {
      if (!preds->is_array()) return Fail(path + ".predecessors", "must be a list of event names");
      if (preds->size() > kPlanMaxPredecessors) {
        return Fail(path + ".predecessors", "holds " + std::to_string(preds->size()) +
                                                " names; an event has at most 8 predecessors");
      }
      for (std::size_t j = 0; j < preds->size(); ++j) {
        const std::string field = path + ".predecessors[" + std::to_string(j) + "]";
        const nlohmann::json& p = (*preds)[j];
        if (!p.is_string() || p.get<std::string>().empty() || p.get<std::string>().size() > 15) {
          return Fail(field, "must be the name of an event (1 to 15 characters)");
        }
        const std::string name = p.get<std::string>();
        if (std::find(parts.predecessors.begin(), parts.predecessors.end(), name) !=
            parts.predecessors.end()) {
          return Fail(field, Quoted(name) + " is listed twice");
        }
        parts.predecessors.push_back(name);
      }
    }

    auto start = item.find("startTime");
    // A missing or null start is allowed only for an event with predecessors, whose start comes
    // from them; its startTime then stays 0 from the memset.
    if (start == item.end() || start->is_null()) {
      if (parts.predecessors.empty()) {
        return Fail(path + ".startTime", "is missing (an event without predecessors needs a start)");
      }
    } else {
      // A start that is not a string is refused with the same message as a malformed one.
      const std::optional<TimeValue> time =
          start->is_string() ? ParseTimeText(start->get<std::string>()) : std::nullopt;
      if (!time) {
        return Fail(path + ".startTime",
                    "must be a time \"YYYY-MM-DD HH:MM\" from 1985-01-01 to 2034-12-31");
      }
      // The event's own start is typed in whole minutes; with predecessors
      // the stored start is only the one last computed, kept as it is.
      if (parts.predecessors.empty() && TimeToParts(*time).sec != 0) {
        return Fail(path + ".startTime", "must be whole minutes \"YYYY-MM-DD HH:MM\" (no seconds)");
      }
      r.startTime = *time;
    }
    // Events are pushed in list order and the import stops at the first refusal, so an event's
    // index in doc_->events equals its index in the JSON list and in names_; Predecessors relies
    // on that.
    doc_->events.push_back(std::move(parts));
    return true;
  }

  bool Assignments(const nlohmann::json& item, const std::string& path, EventRecordParts* parts) {
    // The list is required and holds 1 to kPlanMaxAssignments entries, each an object with only
    // "resource", "calendar" and an optional "usage".
    const std::string field = path + ".assignments";
    auto it = item.find("assignments");
    if (it == item.end()) return Fail(field, "is missing");
    if (!it->is_array()) return Fail(field, "must be a list");
    if (it->empty()) return Fail(field, "must hold at least one assignment");
    if (it->size() > kPlanMaxAssignments) {
      return Fail(field, "holds " + std::to_string(it->size()) +
                             " assignments; an event has at most 8");
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
      const std::string at = field + "[" + std::to_string(i) + "]";
      const nlohmann::json& a = (*it)[i];
      if (!a.is_object()) return Fail(at, "must be a JSON object");
      if (!OnlyKeys(a, at + ".", {"resource", "calendar", "usage"})) return false;
      ResourceAssignment assignment;
      // Zeroed so any bytes of the assignment not set below are 0.
      std::memset(&assignment, 0, sizeof assignment);
      std::string text;
      if (!Name(a, "resource", at + ".resource", &text)) return false;
      SetText(assignment.resourceName, text);
      if (!Name(a, "calendar", at + ".calendar", &text)) return false;
      SetText(assignment.calendarName, text);
      // Left out, the usage is the resource's own, filled in by the import
      // that reads the resource catalog.
      std::int64_t usage = kUsageOfResource;
      // kUsageOfResource is 0, below the accepted range 1-100, so a stored 0 can only mean the key
      // was left out.
      if (!Whole(a, "usage", at + ".usage", 1, 100, false, &usage)) return false;
      assignment.usage = static_cast<std::uint16_t>(usage);
      parts->assignments.push_back(assignment);
    }
    return true;
  }

  // Every predecessor is an event of the plan, and no event follows itself.
  bool Predecessors() {
    // Turns each predecessor name into the index names_ gives, refusing the first unknown name at
    // its place.
    std::vector<std::vector<int>> preds(doc_->events.size());
    for (std::size_t i = 0; i < doc_->events.size(); ++i) {
      const std::vector<std::string>& names = doc_->events[i].predecessors;
      for (std::size_t j = 0; j < names.size(); ++j) {
        auto found = names_.find(names[j]);
        if (found == names_.end()) {
          return Fail("events[" + std::to_string(i) + "].predecessors[" + std::to_string(j) + "]",
                      "no event " + Quoted(names[j]) + " in the plan");
        }
        preds[i].push_back(found->second);
      }
    }
    // Every event is placed exactly when no cycle exists, so a full order ends the check.
    const std::vector<int> order = PlanPredecessorOrder(preds);
    if (order.size() == preds.size()) return true;

    // Follow the predecessors of an event left out until one repeats: that
    // is a cycle.
    std::vector<char> placed(preds.size(), 0);
    // Marks the events the order placed; only unplaced events lie on a cycle or after one.
    for (int i : order) placed[static_cast<std::size_t>(i)] = 1;
    // The walk starts at the first event the order left out.
    int at = 0;
    while (placed[static_cast<std::size_t>(at)]) ++at;
    std::vector<int> path;
    std::vector<int> seen(preds.size(), -1);
    // Each step moves to an unplaced predecessor; one always exists, because an event is left out
    // only while some predecessor of it is unplaced. With finitely many events a visited event is
    // met again, and `seen` holds its position in `path`.
    while (seen[static_cast<std::size_t>(at)] < 0) {
      seen[static_cast<std::size_t>(at)] = static_cast<int>(path.size());
      path.push_back(at);
      for (int p : preds[static_cast<std::size_t>(at)]) {
        if (!placed[static_cast<std::size_t>(p)]) {
          at = p;
          break;
        }
      }
    }
    // The cycle runs from `at` through the predecessors back to `at`; told
    // in the order the events must happen.
    std::vector<int> cycle(path.begin() + seen[static_cast<std::size_t>(at)], path.end());
    // The walk went from each event to its predecessor, so reversing gives the order the events
    // must happen in. Example: A follows C, C follows B, B follows A, with A first in the list:
    // the walk visits A, C, B and returns to A; reversed, the cycle is B, C, A.
    std::reverse(cycle.begin(), cycle.end());
    const int last = cycle.back();      // its predecessor closes the cycle:
    const int closing = cycle.front();  // this one
    auto name_of = [&](int i) {
      return std::string(TextOf(doc_->events[static_cast<std::size_t>(i)].fixed.name));
    };
    std::string text;
    // For that example the text reads "B -> C -> A -> B".
    for (int i : cycle) text += name_of(i) + " -> ";
    text += name_of(closing);
    const auto& names = doc_->events[static_cast<std::size_t>(last)].predecessors;
    const auto j = std::find(names.begin(), names.end(), name_of(closing)) - names.begin();
    return Fail("events[" + std::to_string(last) + "].predecessors[" + std::to_string(j) + "]",
                Quoted(name_of(closing)) + " closes a cycle of predecessors: " + text);
  }

  PlanDocument* doc_;
  std::map<std::string, int> names_;
};

// Whether nlohmann can write `text` (it must be UTF-8).
bool Writable(std::string_view text) {
  // nlohmann's dump throws a json exception for text that is not valid UTF-8 under its default
  // error handling; that is the only outcome caught here.
  try {
    (void)Json(std::string(text)).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

}  // namespace

// The events in an order in which every event comes after its
// predecessors, ties in the order of the document. Events on a cycle are
// left out.
std::vector<int> PlanPredecessorOrder(const std::vector<std::vector<int>>& predecessors) {
  // Counts for each event its predecessors not yet placed (`missing`) and lists each event's
  // successors, then places events whose count is zero, always the lowest document index among
  // them next. Every index in `predecessors` must lie in 0..n-1.
  const int n = static_cast<int>(predecessors.size());
  std::vector<int> missing(static_cast<std::size_t>(n), 0);
  std::vector<std::vector<int>> successors(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // A name listed twice counts twice and also appears twice in `successors`, so the count still
    // reaches zero.
    for (int p : predecessors[static_cast<std::size_t>(i)]) {
      ++missing[static_cast<std::size_t>(i)];
      successors[static_cast<std::size_t>(p)].push_back(i);
    }
  }
  std::vector<int> order, ready;
  // Filled from the top index down, so the list starts in falling order.
  for (int i = n - 1; i >= 0; --i) {
    if (missing[static_cast<std::size_t>(i)] == 0) ready.push_back(i);
  }
  // `ready` is kept in falling order, so its back is the first in the document.
  while (!ready.empty()) {
    const int i = ready.back();
    ready.pop_back();
    order.push_back(i);
    for (int s : successors[static_cast<std::size_t>(i)]) {
      // Placing `i` makes a successor ready once its last predecessor is placed.
      if (--missing[static_cast<std::size_t>(s)] == 0) {
        // upper_bound with std::greater finds the place that keeps falling order. Example: events
        // 0, 1, 2 where only 1 follows 0: ready starts [2, 0]; 0 is placed, 1 goes in after 2
        // giving [2, 1]; then 1 and 2 are placed, so the order is 0, 1, 2.
        ready.insert(std::upper_bound(ready.begin(), ready.end(), s, std::greater<int>()), s);
      }
    }
  }
  // An event on a cycle never reaches count zero, and neither does any event following one,
  // directly or through others, so both are missing from the result.
  return order;
}

// Reset first, so nothing from an earlier use of `doc` survives; on failure it holds what was read
// up to the refused field.
int PlanFromJson(std::string_view json, PlanDocument* doc, std::string* error) {
  *doc = PlanDocument{};
  Importer importer(doc);
  if (importer.Run(json)) return 1;
  *error = importer.error();
  return 0;
}

// Builds the JSON with the keys the import accepts, collecting every text as it goes, then checks
// those texts for UTF-8, dumps, and reads the result back with PlanFromJson.
int PlanToJson(const PlanDocument& doc, std::string* json, std::string* error) {
  const PlanHeader& h = doc.header;
  // Every refusal below returns through this, in the "field: problem" shape the import uses.
  auto fail = [&](const std::string& field, const std::string& problem) {
    *error = field + ": " + problem;
    return 0;
  };
  // A text and the field it came from; the views point into `doc`, `header_notes` or `faces`, all
  // of which outlive the UTF-8 check at the end.
  struct TextField {
    std::string field;
    std::string_view text;
  };
  std::vector<TextField> texts;
  Json root;
  // Writes the text and remembers it under its field name, so a byte that is not UTF-8 is told by
  // field rather than by nlohmann's own message.
  auto text = [&](Json& object, const char* key, const std::string& field, std::string_view value) {
    object[key] = std::string(value);
    texts.push_back({field, value});
  };
  text(root, "planName", "planName", TextOf(h.planName));
  text(root, "description", "description", TextOf(h.description));
  text(root, "defaultResource", "defaultResource", TextOf(h.defaultResource));
  text(root, "defaultCalendar", "defaultCalendar", TextOf(h.defaultCalendar));
  root["defaultUsage"] = static_cast<int>(h.defaultUsage);
  // A stored value without a table entry cannot be written, so it is refused naming the field and
  // the number.
  const char* scale = TextOfValue(kScales, h.columnScale);
  if (scale == nullptr) return fail("columnScale", "value " + std::to_string(h.columnScale) + " is no scale");
  root["columnScale"] = scale;
  root["columnWidth"] = static_cast<int>(h.columnWidth);
  root["lineHeight"] = static_cast<int>(h.lineHeight);
  root["resolutionCount"] = static_cast<std::int32_t>(h.resolutionCount);
  const char* unit = TextOfValue(kUnits, h.resolutionUnit);
  if (unit == nullptr) return fail("resolutionUnit", "value " + std::to_string(h.resolutionUnit) + " is no unit");
  root["resolutionUnit"] = unit;
  // The notes run for notesLength bytes, clipped to the capacity, and end earlier at a zero byte
  // inside them: notesLength 10 with a zero at byte 5 gives five bytes.
  const std::size_t notes_length = std::min<std::size_t>(h.notesLength, kPlanHeaderNotesCapacity);
  const void* zero = std::memchr(h.notes, 0, notes_length);
  const std::string header_notes(
      h.notes, zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - h.notes)
                               : notes_length);
  root["notes"] = header_notes;
  texts.push_back({"notes", header_notes});
  root["colorFlags"] = static_cast<int>(h.colorFlags);
  root["backgroundColor"] = ColorText(h.backgroundColor);
  root["gridColor"] = ColorText(h.gridColor);
  root["labelColor"] = ColorText(h.labelColor);
  root["eventFillColor"] = ColorText(h.eventFillColor);
  root["eventBorderColor"] = ColorText(h.eventBorderColor);
  root["eventTextColor"] = ColorText(h.eventTextColor);
  // A deque keeps earlier elements in place as it grows, which a vector does not, so the views
  // stored in `texts` stay valid.
  std::deque<std::string> faces;  // `texts` points into them
  if (doc.fonts) {
    Json fonts = Json::array();
    for (int i = 0; i < kPlanFontSlots; ++i) {
      const PlanFontSlot& slot = doc.fonts->slots[i];
      PlanFontSlot empty;
      std::memset(&empty, 0, sizeof empty);
      // An all-zero slot is one the import never fills, so leaving it out lets the import zero it
      // again; the slot number written keeps each font at its place.
      if (std::memcmp(&slot, &empty, sizeof slot) == 0) continue;  // an unused slot, all zero
      const PlanLogFont& f = slot.font;
      const std::string& face = faces.emplace_back(TextOf(f.faceName));
      Json item;
      item["slot"] = i;
      item["inUse"] = static_cast<int>(slot.inUse);
      item["pointSize"] = static_cast<int>(slot.pointSize);
      item["face"] = face;
      texts.push_back({"fonts[" + std::to_string(i) + "].face", face});
      item["height"] = static_cast<int>(f.height);
      item["width"] = static_cast<int>(f.width);
      item["escapement"] = static_cast<int>(f.escapement);
      item["orientation"] = static_cast<int>(f.orientation);
      item["weight"] = static_cast<int>(f.weight);
      item["italic"] = static_cast<int>(f.italic);
      item["underline"] = static_cast<int>(f.underline);
      item["strikeOut"] = static_cast<int>(f.strikeOut);
      item["charSet"] = static_cast<int>(f.charSet);
      item["outPrecision"] = static_cast<int>(f.outPrecision);
      item["clipPrecision"] = static_cast<int>(f.clipPrecision);
      item["quality"] = static_cast<int>(f.quality);
      item["pitchAndFamily"] = static_cast<int>(f.pitchAndFamily);
      fonts.push_back(item);
    }
    root["fonts"] = fonts;
  }

  Json events = Json::array();
  for (std::size_t i = 0; i < doc.events.size(); ++i) {
    const EventRecordParts& e = doc.events[i];
    const EventRecord& r = e.fixed;
    const std::string path = "events[" + std::to_string(i) + "]";
    Json item;
    text(item, "name", path + ".name", TextOf(r.name));
    text(item, "description", path + ".description", TextOf(r.description));
    text(item, "eventClass", path + ".eventClass", TextOf(r.eventClass));
    item["line"] = static_cast<int>(r.line);
    // With predecessors the stored start is only the one last computed;
    // it is kept when the JSON form can hold it.
    const TimeValue start = r.startTime;
    // A start is written when nonzero and inside the window; outside the window it is refused only
    // for an event without predecessors, and otherwise it becomes null, which the import accepts
    // only with predecessors.
    if (start != 0 && TimeInWindow(start)) {
      item["startTime"] = WallTime(start, false);
    } else if (e.predecessors.empty() && start != 0) {
      return fail(path + ".startTime", "lies outside 1985-2034");
    } else {
      item["startTime"] = nullptr;
    }
    const char* method = TextOfValue(kMethods, r.calcMethod);
    if (method == nullptr) return fail(path + ".calcMethod", "value " + std::to_string(r.calcMethod) + " is no method");
    item["calcMethod"] = method;
    // All three amounts are written as stored, the results included; the import keeps the method's
    // input amount and computes the others again.
    item["duration"] = static_cast<std::int32_t>(r.duration);
    item["quantityAll"] = static_cast<std::int32_t>(r.quantityAll);
    item["quantityPerResource"] = static_cast<std::int32_t>(r.quantityPerResource);
    Json assignments = Json::array();
    for (std::size_t k = 0; k < e.assignments.size(); ++k) {
      const ResourceAssignment& a = e.assignments[k];
      const std::string at = path + ".assignments[" + std::to_string(k) + "]";
      Json assignment;
      text(assignment, "resource", at + ".resource", TextOf(a.resourceName));
      text(assignment, "calendar", at + ".calendar", TextOf(a.calendarName));
      assignment["usage"] = static_cast<int>(a.usage);
      assignments.push_back(assignment);
    }
    item["assignments"] = assignments;
    item["predecessors"] = e.predecessors;
    // Each predecessor name is kept for the UTF-8 check.
    for (std::size_t j = 0; j < e.predecessors.size(); ++j) {
      texts.push_back({path + ".predecessors[" + std::to_string(j) + "]", e.predecessors[j]});
    }
    item["fixedCost"] = static_cast<std::int32_t>(r.fixedCost);
    item["fixedIncome"] = static_cast<std::int32_t>(r.fixedIncome);
    item["notes"] = e.notes;
    texts.push_back({path + ".notes", e.notes});
    // Left out when 0, the value the import gives a missing key, so the round trip keeps them.
    if (r.calcFlags != 0) item["calcFlags"] = static_cast<int>(r.calcFlags);
    if (r.colorChoice != 0) item["colorChoice"] = static_cast<int>(r.colorChoice);
    // An event keeps its own colors whatever its choice; all zero is the
    // value of an event that never had any.
    static constexpr std::uint8_t kNoColor[3] = {};
    if (r.colorChoice == 2 || std::memcmp(r.eventFillColor, kNoColor, 3) != 0 ||
        std::memcmp(r.eventBorderColor, kNoColor, 3) != 0 ||
        std::memcmp(r.eventTextColor, kNoColor, 3) != 0) {
      item["eventFillColor"] = ColorText(r.eventFillColor);
      item["eventBorderColor"] = ColorText(r.eventBorderColor);
      item["eventTextColor"] = ColorText(r.eventTextColor);
    }
    events.push_back(item);
  }
  root["events"] = events;

  // Runs before the dump so a bad text is refused with its field.
  for (const TextField& t : texts) {
    if (!Writable(t.text)) return fail(t.field, "not UTF-8 text");
  }
  // Indented two spaces and ended with a newline; any error the library still raises is passed on
  // as its own message.
  try {
    *json = root.dump(2) + "\n";
  } catch (const nlohmann::json::exception& e) {
    *error = e.what();
    return 0;
  }
  // What export writes must import again: the import's checks decide.
  PlanDocument check;
  // The text is read back through every import check and the result thrown away; an export that
  // would not import fails with that check's field and problem, though `*json` still holds the
  // text.
  if (!PlanFromJson(*json, &check, error)) return 0;
  return 1;
}

}  // namespace tavlin
