// The Orvanta planner.
#include "app/app_start.h"

int main(int argc, char** argv) {
  // A result of zero or more ends the program at once with that exit code.
  if (const int asked = tavlin::AppCommandLine(argc, argv, stdout); asked >= 0) return asked;
  int code = 0;
  // The loop runs only when start returns 1; otherwise the exit code stays 0.
  if (tavlin::AppStart(argc, argv) == 1) code = tavlin::AppRun();
  // Runs whether or not start succeeded.
  tavlin::AppEnd();
  return code;
}
