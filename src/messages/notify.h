// User messages: every message box of the program, its caption and text
// taken from the string table by number, the text being a format filled
// with the arguments.
#pragma once

#include <array>
#include <span>

#include "messages/format_text.h"
#include "os/types.h"

namespace tavlin {

// Shows a box owned by `owner` with string `caption_id` as caption and string
// `text_id` formatted with `args` (cut to 159 characters) as text, in the
// message-box `style` (os/message_box.h), and returns the answer. A
// missing string or an empty text shows the system-modal box "Invalid call
// to NotifyUser_" captioned "*ERROR*" instead.
int NotifyUserV(platform::WindowHandle owner, unsigned style, int caption_id, int text_id,
                std::span<const FormatArg> args);

template <class... Args>
int NotifyUser_(platform::WindowHandle owner, unsigned style, int caption_id, int text_id,
                const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return NotifyUserV(owner, style, caption_id, text_id, list);
}

}  // namespace tavlin
