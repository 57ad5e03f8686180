// The option dialogs: Directories (the data and help directories) and Open
// Options (which plan the first Open dialog opens by itself).
#pragma once

#include "os/types.h"
#include "platform/messages.h"

namespace tavlin {

// Runs each dialog in a dialog session; returns its result (1 or 2).
int ShellRunDirectoriesDialog(platform::WindowHandle frame);
int ShellRunOpenOptionsDialog(platform::WindowHandle owner);

// The dialogs' procedures: each is its session's.
platform::LResult DLGOPTDIRS(platform::WindowHandle dialog, unsigned message,
                             platform::WParam wparam, platform::LParam lparam);
platform::LResult DLGOPENOPTIONS(platform::WindowHandle dialog, unsigned message,
                                 platform::WParam wparam, platform::LParam lparam);

}  // namespace tavlin
