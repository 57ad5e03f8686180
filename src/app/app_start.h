// Starting the program: the one path that main() and the end-to-end tests
// take, so that the program the tests drive is the program users start.
#pragma once

#include <cstdio>

namespace tavlin {

// What the command line asks before any window is made: --help or -h
// prints the use, --version the version (on `out`, without a display and
// without touching any directory), and the return is the exit code; -1
// when the program is to start.
int AppCommandLine(int argc, char** argv, std::FILE* out);

// Starts the window system with its set-up (accelerators, quit policy, the
// end of a session, TERM and HUP), enters TAVLIN_DATA as the start
// directory when it is set, registers every window class, menu,
// accelerator table and dialog template, fills the table of child window
// kinds, and starts the shell (with DIR as the data directory when the
// command line names one: `tavlin DIR`), which attaches the data directory once the
// message loop runs. Returns 1 when the frame runs, 0 otherwise.
int AppStart(int& argc, char** argv);

// The message loop; returns the program's exit code.
int AppRun();

// Lets go of what AppStart took; call it once the loop has ended.
void AppEnd();

}  // namespace tavlin
