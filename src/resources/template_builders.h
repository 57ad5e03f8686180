// Short builders for the controls of dialog templates, shared by the
// template tables. Coordinates and sizes are dialog units.
#pragma once

#include "platform/dialog.h"
#include "platform/messages.h"

namespace tavlin::resources {

// Labels are left-aligned static text. Each builder below fixes the control's height, so a call
// chooses only the text, id, position and width.
inline constexpr unsigned kLabelStyle = platform::kSsLeft;
inline constexpr unsigned kEditStyle =
    platform::kWsBorder | platform::kWsTabStop | platform::kEsAutoHScroll;
inline constexpr unsigned kButtonStyle = platform::kWsTabStop;
inline constexpr int kButtonHeight = 14;

// The id defaults to -1, the same id Group gives its frame. Labels are 8 dialog units tall and
// carry no limit.
inline platform::ControlTemplate Label(const char* text, int x, int y, int width, int id = -1) {
  return {platform::ControlKind::kStatic, id, text, kLabelStyle, x, y, width, 8, 0};
}
// Edits start empty and are 12 units tall. This is the only builder that passes a non-zero `limit`
// as the last template field, here taken from the caller.
inline platform::ControlTemplate Edit(int id, int x, int y, int width, int limit) {
  return {platform::ControlKind::kEdit, id, "", kEditStyle, x, y, width, 12, limit};
}
inline platform::ControlTemplate Group(const char* text, int x, int y, int width, int height) {
  return {platform::ControlKind::kGroupBox, -1, text, 0, x, y, width, height, 0};
}
// Only a radio built with `first` gets kWsGroup, which marks the start of a radio group. All
// radios are 10 units tall.
inline platform::ControlTemplate Radio(int id, const char* text, int x, int y, int width,
                                       bool first = false) {
  return {platform::ControlKind::kRadioButton, id, text,
          kButtonStyle | (first ? platform::kWsGroup : 0u), x, y, width, 10, 0};
}
inline platform::ControlTemplate Check(int id, const char* text, int x, int y, int width) {
  return {platform::ControlKind::kAutoCheckBox, id, text, kButtonStyle, x, y, width, 10, 0};
}
// A push button `width` wide; `def` makes it the default button.
inline platform::ControlTemplate PushButton(int id, const char* text, int x, int y, int width,
                                            bool def = false) {
  // Both button kinds share kButtonHeight (14 units) and the tab-stop style; `def` only switches
  // the control kind.
  return {def ? platform::ControlKind::kDefPushButton : platform::ControlKind::kPushButton, id, text,
          kButtonStyle, x, y, width, kButtonHeight, 0};
}

}  // namespace tavlin::resources
