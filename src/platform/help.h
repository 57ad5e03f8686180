// Help: the program's own help text, shown in a help window. The text of a
// help file is registered by its name; showing it opens (or raises) its
// window at the start, and quitting lets go of the window.
#pragma once

#include <string_view>

#include "os/types.h"

namespace tavlin::platform {

// Plain text, or HTML when it begins with '<'.
// `title` is the help window's caption ("Help" when empty).
void RegisterHelpText(std::string_view file, std::string_view text, std::string_view title = {});
// Shows the help of `file` from its start; false when there is none.
bool ShowHelp(WindowHandle owner, std::string_view file);
void QuitHelp(std::string_view file);
bool IsHelpShown(std::string_view file);

}  // namespace tavlin::platform
