// The catalog dialogs: New, Open, Save As, Save New, Delete and About, and
// the routines they share. They work on the frame's current kind and
// current name ("catalog/catalog.h"): New and Open set both for the child
// window the frame creates next; Save As and Save New check a new name
// against the catalog whose slot is in the current kind; Delete removes a
// calendar, resource or plan that nothing uses.
#pragma once

#include <string>
#include <string_view>

#include "os/types.h"
#include "platform/messages.h"

namespace tavlin {

// Runs each dialog in a dialog session on the frame; returns its result.
int ShellRunNewDialog(platform::WindowHandle frame);
int ShellRunOpenDialog(platform::WindowHandle frame);
// Save As checks the name against the catalog in record file slot `slot`.
int ShellRunSaveAsDialog(platform::WindowHandle frame, int slot);
int ShellRunDeleteDialog(platform::WindowHandle frame);
int ShellRunAboutDialog(platform::WindowHandle frame);
// The first start on a data directory with nothing of the user's in it:
// kIdWelcomeSamples, kIdWelcomePlan, kIdWelcomeCalendar or
// kIdWelcomeResource for the button pressed, kIdDialogCancel for Close.
int ShellRunWelcomeDialog(platform::WindowHandle frame);
// True when the catalogs hold no plan and no calendar or resource besides
// the built-in ones ("Open", "Time Only"), so there is nothing to open.
bool NothingToOpen();

// The dialogs' procedures: each is its session's.
platform::LResult DLGNEW(platform::WindowHandle dialog, unsigned message, platform::WParam wparam,
                         platform::LParam lparam);
platform::LResult DLGOPEN(platform::WindowHandle dialog, unsigned message,
                          platform::WParam wparam, platform::LParam lparam);
platform::LResult DLGSAVEAS(platform::WindowHandle dialog, unsigned message,
                            platform::WParam wparam, platform::LParam lparam);
platform::LResult DLGSAVENEW(platform::WindowHandle dialog, unsigned message,
                             platform::WParam wparam, platform::LParam lparam);
platform::LResult DLGDELETE(platform::WindowHandle dialog, unsigned message,
                            platform::WParam wparam, platform::LParam lparam);
platform::LResult DLGABOUT(platform::WindowHandle dialog, unsigned message,
                           platform::WParam wparam, platform::LParam lparam);

// Asks for the name of an untitled object being closed (dialog "Save New")
// against the catalog in record file slot `slot`. Returns 1 with `*name`
// set to a valid new name, 2 for Cancel, 23 for "Do Not Save" (the caller
// drops the object).
int AskSaveNewNameIn(platform::WindowHandle owner, int slot, std::string* name);

// 1 when `name` may be used as a new name in the catalog of `slot`;
// otherwise 0 after telling the user why (empty, reserved, already used).
int NameCheck(platform::WindowHandle dialog, int slot, std::string_view name);
// 1 when a child window of `kind` shows `name` (exact comparison).
int IsOpen(int kind, std::string_view name);
// Fills list 104 with the names of the radio's kind (311 plans, 312
// resources, 313 calendars) that are not open, checks the radio and sets
// the current kind; selects the first name. Returns 1.
int ListFill(platform::WindowHandle dialog, int radio);
// 1 when nothing uses `name` of `kind`, 0 when something does: an open
// window, a resource's calendar, or a plan file (each plan of the index is
// read, its progress shown in text 303 of `dialog`); -1 when a plan file
// cannot be read, its plan's name in `*unreadable_plan`.
int DeleteCheck(platform::WindowHandle dialog, int kind, std::string_view name,
                std::string* unreadable_plan = nullptr);

}  // namespace tavlin
