// The Orvanta planner.
#include "app/app_start.h"

int main(int argc, char** argv) {
  int code = 0;
  if (tavlin::AppStart(argc, argv) == 1) code = tavlin::AppRun();
  tavlin::AppEnd();
  return code;
}
