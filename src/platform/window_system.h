// Starting and ending the window system of the program.
//
// The window program calls InitWindowSystem first thing in main(): it starts
// the toolkit, installs the message-box presenter that shows real boxes and
// answers the session manager's end-of-session question through
// kWmQueryEndSession. Anything that uses windows without it (tests) gets the
// toolkit started on first use, headless when there is no display, and keeps
// the presenter it has.
#pragma once

namespace tavlin::platform {

// Returns false when the toolkit cannot start.
bool InitWindowSystem(int& argc, char** argv);
// Destroys the windows still there and ends the toolkit; call it before
// main() returns (the toolkit cannot be ended safely from exit handlers).
void ShutdownWindowSystem();
// The end of a session without a user: TERM or HUP. The program's handler
// runs in the event loop (never inside the signal handler itself), with
// `modal` true when a modal dialog or message box is open at that moment.
// InitWindowSystem catches the two signals; with no handler set they end
// the program at once.
void SetTerminationHandler(void (*handler)(bool modal));

// Installs (or, with false, removes) the presenter that shows message
// boxes as real windows.
void UseWindowMessageBoxes(bool use);

}  // namespace tavlin::platform
