// Refusing what the user typed or asked in a dialog, the one way every
// dialog does it: a message box in the refusal's style (for most dialogs
// captioned "Error" with the warning icon), then, for a field, the focus
// back on the field with its text selected, so that typing replaces it.
#pragma once

#include <string_view>

#include "messages/notify.h"
#include "os/message_box.h"
#include "os/types.h"
#include "strings/string_table.h"

namespace tavlin::childwin {

// The caption (a string id) and the icon of a refusal's box.
struct RefuseStyle {
  int caption = kStrError;
  unsigned icon = platform::kMbIconExclamation;
};
inline constexpr RefuseStyle kRefuseError{kStrError, platform::kMbIconExclamation};

// The focus back on field `field` of `dialog`, its text selected.
void RefuseFocus(platform::WindowHandle dialog, int field);

// Refuses field `field`: string `textId` formatted with `args`, then the
// focus back on the field.
template <class... Args>
void RefuseField(platform::WindowHandle dialog, int field, const RefuseStyle& style, int textId,
                 const Args&... args) {
  NotifyUser_(dialog, platform::kMbOk | style.icon, style.caption, textId, args...);
  RefuseFocus(dialog, field);
}

// The same with a text of the program's own.
void RefuseFieldText(platform::WindowHandle dialog, int field, const RefuseStyle& style,
                     std::string_view text);

// Refuses what a button asked; the focus stays where it is.
template <class... Args>
void RefuseAction(platform::WindowHandle dialog, const RefuseStyle& style, int textId,
                  const Args&... args) {
  NotifyUser_(dialog, platform::kMbOk | style.icon, style.caption, textId, args...);
}

}  // namespace tavlin::childwin
