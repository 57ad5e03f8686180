/*
 * Fills a message box from the string table: the text entry, cut to a fixed length, is formatted
 * with the arguments under a limit, and a missing entry or an empty result shows a fixed
 * system-modal error box instead.
 */
#include "messages/notify.h"

#include <string>

#include "os/message_box.h"
#include "strings/string_table.h"

namespace tavlin {
namespace {

constexpr std::size_t kMaxString = 119;
constexpr std::size_t kMaxText = 159;

}  // namespace

int NotifyUserV(platform::WindowHandle owner, unsigned style, int caption_id, int text_id,
                std::span<const FormatArg> args) {
  auto format = StringText(text_id);
  auto caption = StringText(caption_id);
  std::string text;
  if (format) {
    // The text is cut to its limit, which grows by the whole texts it carries.
    std::size_t limit = kMaxText;
    // With one whole argument of 20 characters the limit is 159 + 20 = 179.
    for (const FormatArg& arg : args) limit += arg.whole() ? arg.text().size() : 0;
    text = FormatText(format->substr(0, kMaxString), args, limit);
    // Cuts the string at its first zero byte, if the formatting left one.
    text.resize(std::char_traits<char>::length(text.c_str()));
  }
  if (!format || !caption || text.empty()) {
    return platform::ShowMessageBox(owner, "Invalid call to NotifyUser_", "*ERROR*",
                                    platform::kMbOk | platform::kMbIconHand |
                                        platform::kMbSystemModal);
  }
  return platform::ShowMessageBox(owner, text, caption->substr(0, kMaxString), style);
}

}  // namespace tavlin
