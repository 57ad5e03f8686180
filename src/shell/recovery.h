// What the program does with the leftovers of a run that ended without
// closing its files, when it attaches a data directory (holding its lock).
#pragma once

#include <string>
#include <vector>

#include "platform/window.h"

namespace tavlin {

// Removes the stray working copies of `directory` (catalog copies,
// half-written temporaries, plan copies without changes). For each plan
// copy that holds changes its plan file does not, asks "Recover the unsaved
// changes to plan "X" from <time>?": Yes marks the copy for the next open
// of that plan (PlanSetRecovered), No removes it. Returns the names of the
// plans to open with their recovered changes ("UNTITLED" for a copy of a
// plan the index does not name). Then rolls back the rest (DataRollBack):
// plan files no index entry names are removed.
// REQUIRES: the caller holds the directory's writer lock.
std::vector<std::string> ShellRecoverLeftovers(platform::WindowHandle owner,
                                               const std::string& directory);

}  // namespace tavlin
