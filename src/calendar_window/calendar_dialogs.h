// The calendar window's dialogs: the calendar header (9020), the new
// schedule (9024), the rename (9025) and the profile scale (9032). Each
// runs in a dialog session (platform/dialog_session.h) on the calendar
// window it was opened for and works on that window's record and state;
// each ends with 1 for OK and 2 for Cancel. New Schedule starts with the
// focus in its name, and it and Rename refuse a schedule without a name.
#pragma once

#include "os/types.h"
#include "platform/messages.h"

namespace tavlin {

// The dialogs' procedures: each is its session's.
platform::LResult CALDLGHDR(platform::WindowHandle dialog, unsigned message,
                            platform::WParam wparam, platform::LParam lparam);
platform::LResult CALDLGNEWSCHED(platform::WindowHandle dialog, unsigned message,
                                 platform::WParam wparam, platform::LParam lparam);
platform::LResult CALDLGRENAME(platform::WindowHandle dialog, unsigned message,
                               platform::WParam wparam, platform::LParam lparam);
platform::LResult CALDLGSCALE(platform::WindowHandle dialog, unsigned message,
                              platform::WParam wparam, platform::LParam lparam);

// What the new-schedule dialog hands to the window on OK: the name (up to
// 15 characters, never empty or only blanks) and the type code.
struct CalNewScheduleChoice {
  char name[16] = {};
  int type = 0;
};

// Runs a dialog for `window`; returns the dialog's result. The new
// schedule dialog's OK fills `*choice`.
int CalRunHeaderDialog(platform::WindowHandle window);
int CalRunNewScheduleDialog(platform::WindowHandle window, CalNewScheduleChoice* choice);
int CalRunRenameDialog(platform::WindowHandle window);
int CalRunScaleDialog(platform::WindowHandle window);

}  // namespace tavlin
