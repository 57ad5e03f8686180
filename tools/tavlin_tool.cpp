// tavlin-tool: the command-line companion of the planner.
#include <cstdio>
#include <cstring>

namespace {

int Usage() {
  std::fputs(
      "usage: tavlin-tool COMMAND ...\n"
      "\n"
      "commands:\n"
      "  dump FILE   write the header, key table and block dumps of a record file\n",
      stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "help") == 0) return Usage();
  std::fprintf(stderr, "tavlin-tool: unknown command \"%s\"\n", argv[1]);
  return 2;
}
