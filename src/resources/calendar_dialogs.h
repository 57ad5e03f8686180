// The templates of the calendar window's four dialogs: the calendar header
// (9020), the new schedule (9024), the rename (9025) and the profile scale
// (9032). Positions and sizes are in dialog units.
#pragma once

#include <vector>

#include "platform/dialog.h"

namespace tavlin {

inline constexpr int kDlgCalendarHeader = 9020;
inline constexpr int kDlgNewSchedule = 9024;
inline constexpr int kDlgRenameSchedule = 9025;
inline constexpr int kDlgCalendarScale = 9032;

// The four templates, for the program to register at start-up.
std::vector<platform::DialogTemplate> CalendarDialogTemplates();

}  // namespace tavlin
