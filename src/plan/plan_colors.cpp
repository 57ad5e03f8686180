/*
 * Turns a plan's color choices into the colors used on screen or on paper, and converts font
 * slots. Colors come from header triples, an event's own triples, and profile settings written as
 * "r g b". A grid choice is 0 for the standard settings, 1 for the plan's triples, 2 for the
 * desktop colors. An event choice is 0 for standard, 1 for the plan's triples, 2 for the event's
 * own. PlanCopyHeader fills the state's triple array that both color functions read. The font code
 * loads the plan's font record, or defaults, recomputes each height for the device, and creates
 * fonts; the record can be kept in the state for PlanSaveFonts.
 */
#include "plan/plan_colors.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "recfile/rec_file.h"
#include "settings/settings.h"

namespace tavlin {
namespace {

constexpr platform::ColorRef kBlack = platform::Rgb(0, 0, 0);
constexpr platform::ColorRef kWhite = platform::Rgb(255, 255, 255);

// The same set of characters that isspace takes in the C locale.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// One "%d": blanks, a sign, at least one digit. The value is kept within
// the range of an int, as far as the color needs it.
bool ReadNumber(std::string_view text, std::size_t* pos, int* value) {
  // Works like one "%d" of sscanf: " 12 -7 300" yields 12, -7 and 300 on three calls, each
  // starting where the last one stopped.
  std::size_t i = *pos;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digits_at = i;
  long long n = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // The cap keeps a long run of digits from overflowing: "99999999999" stops at 2147483648 and
    // is clamped to INT32_MAX below. "-2147483648" becomes INT32_MIN.
    n = std::min<long long>(n * 10 + (text[i] - '0'), 1LL << 31);
    ++i;
  }
  // No digit after the blanks and sign: fails and leaves *pos where it was.
  if (i == digits_at) return false;
  if (negative) n = -n;
  *value = static_cast<int>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
  *pos = i;
  return true;
}

platform::ColorRef FromTriple(const std::uint8_t (&triple)[3]) {
  return static_cast<platform::ColorRef>(PlanColorFromTriple(triple));
}

platform::ColorRef ReadSetting(const PlanColorSetting& setting) {
  // The setting's built-in color stands whenever the profile text does not parse.
  platform::ColorRef color = platform::Rgb(setting.red, setting.green, setting.blue);
  PlanParseColorSetting(ProfileRead(setting.key), &color);
  return color;
}

}  // namespace

bool PlanParseColorSetting(std::string_view text, platform::ColorRef* color) {
  int rgb[3] = {};
  std::size_t pos = 0;
  // *color is written only after all three numbers are read, so "12 34" changes nothing; text
  // after the third number is ignored.
  for (int& value : rgb) {
    if (!ReadNumber(text, &pos, &value)) return false;
  }
  *color = platform::Rgb(rgb[0], rgb[1], rgb[2]);
  return true;
}

std::string PlanColorSettingText(platform::ColorRef color) {
  char text[16];
  std::snprintf(text, sizeof text, "%d %d %d", platform::RedOf(color), platform::GreenOf(color),
                platform::BlueOf(color));
  return text;
}

PlanStandardColors PlanReadStandardColors() {
  PlanStandardColors colors;
  // The settings are read by fixed index; each index belongs to the field it fills.
  colors.gridBackground = ReadSetting(kPlanColorSettings[0]);
  colors.gridLabels = ReadSetting(kPlanColorSettings[1]);
  colors.gridLines = ReadSetting(kPlanColorSettings[2]);
  colors.eventBackground = ReadSetting(kPlanColorSettings[3]);
  colors.eventText = ReadSetting(kPlanColorSettings[4]);
  colors.eventBorder = ReadSetting(kPlanColorSettings[5]);
  return colors;
}

int PlanGridChoice(std::uint8_t colorFlags) {
  const int choice = colorFlags & kColorFlagsChoiceMask;
  // Choices 0 and 1 stand as they are; any other masked value counts as 2, the desktop colors.
  return choice <= 1 ? choice : 2;
}

int PlanEventChoice(std::uint8_t colorChoice) {
  // Anything other than 1 or 2 counts as the standard colors.
  return colorChoice == 1 || colorChoice == 2 ? colorChoice : 0;
}

std::uint8_t PlanNewEventColorChoice(std::uint8_t colorFlags) {
  // New events get the plan's colors (1) when the flag is set, the standard ones (0) otherwise,
  // never their own (2).
  return (colorFlags & kColorFlagsNewEventsPlanColors) != 0 ? 1 : 0;
}

PlanGridColors PlanGridColorsFor(std::uint8_t colorFlags, const std::uint8_t (&triples)[6][3],
                                 const PlanStandardColors& standard,
                                 const PlanDesktopColors& desktop, PlanColorUse use) {
  switch (PlanGridChoice(colorFlags)) {
    case 0:
      return {standard.gridBackground, standard.gridLabels, standard.gridLines};
    case 1:
      return {FromTriple(triples[kPlanBackgroundColor]), FromTriple(triples[kPlanLabelColor]),
              FromTriple(triples[kPlanGridColor])};
    // With desktop colors the grid lines are always black, on screen and on paper.
    default:
      // On paper there is no device context of the frame to take text from.
      return {desktop.workspace, use == PlanColorUse::kPaper ? kBlack : desktop.text, kBlack};
  }
}

PlanGridColors PlanGridColorsFor(const PlanState& state, const PlanStandardColors& standard,
                                 const PlanDesktopColors& desktop, PlanColorUse use) {
  return PlanGridColorsFor(state.colorFlags, state.colors, standard, desktop, use);
}

PlanEventColors PlanEventColorsFor(std::uint8_t colorChoice, const std::uint8_t (&triples)[6][3],
                                   const std::uint8_t (&eventFill)[3],
                                   const std::uint8_t (&eventText)[3],
                                   const std::uint8_t (&eventBorder)[3],
                                   const PlanStandardColors& standard, PlanColorUse use) {
  switch (PlanEventChoice(colorChoice)) {
    case 1:
      return {FromTriple(triples[kPlanEventFillColor]), FromTriple(triples[kPlanEventTextColor]),
              FromTriple(triples[kPlanEventBorderColor]), false};
    case 2:
      return {FromTriple(eventFill), FromTriple(eventText), FromTriple(eventBorder), false};
    default:
      // On screen the standard choice ignores the settings and uses white and black. Only this
      // case sets the fourth field true.
      if (use == PlanColorUse::kScreen) return {kWhite, kBlack, kBlack, true};
      return {standard.eventBackground, standard.eventText, standard.eventBorder, false};
  }
}

PlanEventColors PlanEventColorsFor(const PlanState& state, const EventEntry& event,
                                   const PlanStandardColors& standard, PlanColorUse use) {
  // The entry's triples are packed fields: copy them out first.
  std::uint8_t fill[3];
  std::uint8_t text[3];
  std::uint8_t border[3];
  std::memcpy(fill, event.eventFillColor, sizeof fill);
  std::memcpy(text, event.eventTextColor, sizeof text);
  std::memcpy(border, event.eventBorderColor, sizeof border);
  // The plan's triples come from the state, which PlanCopyHeader filled.
  return PlanEventColorsFor(event.colorChoice, state.colors, fill, text, border, standard, use);
}

int PlanCopyHeader(PlanState* state, const PlanHeader& header, PlanScaleCopy* scale) {
  state->defaultUsage = header.defaultUsage;
  state->colorFlags = header.colorFlags;
  // The header's separate color fields go into the state's array at the fixed indices the color
  // functions read.
  std::memcpy(state->colors[kPlanBackgroundColor], header.backgroundColor, 3);
  std::memcpy(state->colors[kPlanGridColor], header.gridColor, 3);
  std::memcpy(state->colors[kPlanLabelColor], header.labelColor, 3);
  std::memcpy(state->colors[kPlanEventFillColor], header.eventFillColor, 3);
  std::memcpy(state->colors[kPlanEventBorderColor], header.eventBorderColor, 3);
  std::memcpy(state->colors[kPlanEventTextColor], header.eventTextColor, 3);
  state->scale.columnScale = header.columnScale;
  state->scale.resolution = header.resolutionSeconds;
  state->scale.resolutionUnit = header.resolutionUnit;
  // `scale` may be null; the result is always 1.
  if (scale != nullptr) *scale = state->scale;
  return 1;
}

std::int16_t PlanFontHeight(int pixelsPerInchY, int pointSize) {
  // With pointSize in tenths of a point: 96 pixels per inch and pointSize 100 give -(9600 / 720) =
  // -13, with the division truncated.
  const std::int32_t height = -(static_cast<std::int32_t>(pixelsPerInchY) * pointSize / 720);
  // Clamped into the 16-bit field so a large size or resolution cannot wrap.
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(height, INT16_MIN, INT16_MAX));
}

platform::LogFont PlanSlotLogFont(const PlanFontSlot& slot) {
  const PlanLogFont& f = slot.font;
  platform::LogFont font;
  font.height = f.height;
  font.width = f.width;
  font.escapement = f.escapement;
  font.orientation = f.orientation;
  font.weight = f.weight;
  font.italic = f.italic;
  font.underline = f.underline;
  font.strike_out = f.strikeOut;
  font.char_set = f.charSet;
  font.out_precision = f.outPrecision;
  font.clip_precision = f.clipPrecision;
  font.quality = f.quality;
  font.pitch_and_family = f.pitchAndFamily;
  // A face that fills its field has no zero of its own.
  std::memcpy(font.face_name, f.faceName, sizeof font.face_name - 1);
  return font;
}

void PlanSetSlotLogFont(PlanFontSlot* slot, const platform::LogFont& font) {
  PlanLogFont& f = slot->font;
  f.height = font.height;
  f.width = font.width;
  f.escapement = font.escapement;
  f.orientation = font.orientation;
  f.weight = font.weight;
  f.italic = font.italic;
  f.underline = font.underline;
  f.strikeOut = font.strike_out;
  f.charSet = font.char_set;
  f.outPrecision = font.out_precision;
  f.clipPrecision = font.clip_precision;
  f.quality = font.quality;
  f.pitchAndFamily = font.pitch_and_family;
  std::memcpy(f.faceName, font.face_name, sizeof f.faceName);
}

int PlanDeleteFonts(PlanFontDevice& device, PlanFonts* fonts) {
  int deleted = 0;
  // Each font is deleted and its pointer set to null, so a second call deletes nothing; the count
  // covers only fonts deleted now.
  for (platform::Font*& font : *fonts) {
    if (font == nullptr) continue;
    device.DeleteFont(font);
    font = nullptr;
    ++deleted;
  }
  return deleted;
}

int PlanLoadFonts(PlanFontDevice& device, int keepRecord, PlanState* state, PlanFonts* fonts) {
  // Old fonts are deleted first, and the kept record is marked absent until the end of this call.
  PlanDeleteFonts(device, fonts);
  state->fontRecordKept = false;

  PlanFontRecord record;
  std::memset(&record, 0, sizeof record);
  // A plan with no open slot, or with no font record, gets the default fonts.
  const std::int32_t read =
      state->slot > 0 ? RecRead(state->slot, kPlanFontKey, &record, sizeof record, kRecEqual) : 0;
  if (read <= 0) {
    // Zeroed again so bytes from a partial read do not mix with the defaults.
    std::memset(&record, 0, sizeof record);
    PlanMakeDefaultFonts(&record);
  }

  const int y = device.PixelsPerInchY();
  int made = 0;
  for (int i = 0; i < kPlanFontSlots; ++i) {
    PlanFontSlot& slot = record.slots[i];
    if (slot.inUse == 0) continue;
    // The stored height is replaced from the device's resolution on every load, so a kept record
    // holds heights for this device.
    slot.font.height = PlanFontHeight(y, slot.pointSize);
    platform::Font* font = device.CreateFont(PlanSlotLogFont(slot));
    (*fonts)[static_cast<std::size_t>(i)] = font;
    if (font != nullptr) ++made;
  }

  // The record is kept only when asked for, so PlanSaveFonts writes back just what was loaded
  // here.
  if (keepRecord != 0) {
    std::memcpy(&state->fontRecord, &record, sizeof record);
    state->fontRecordKept = true;
  } else {
    std::memset(&state->fontRecord, 0, sizeof state->fontRecord);
  }
  return made;
}

int PlanSaveFonts(PlanState* state, PlanRecordChange* change) {
  // 0 means nothing was written, because no record was kept.
  if (!state->fontRecordKept) return 0;
  PlanFontRecord& record = state->fontRecord;
  // The record is made to carry kPlanFontKey before it is written, so it lands under the font key.
  if (std::memcmp(record.key, kPlanFontKey, sizeof record.key) != 0) {
    std::memcpy(record.key, kPlanFontKey, sizeof record.key);
  }
  if (change != nullptr) {
    // Written through the change, so it is part of that change's rollback and of what its recorder
    // hears.
    return change->Write(reinterpret_cast<const std::uint8_t*>(&record), sizeof record) ? 1 : -1;
  }
  const std::int32_t written = RecWrite(state->slot, &record, sizeof record);
  // A write-back that failed stands in memory and reaches the file later.
  return written == static_cast<std::int32_t>(sizeof record) || written == kRecErrorWriteBack ? 1
                                                                                              : -1;
}

}  // namespace tavlin
