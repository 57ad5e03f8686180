// A program that does nothing, linked statically like tavlin-tool: the
// floor of any process here (starting it, the C library's own start-up,
// ending it), timed beside the tool by bench/plan_compare.sh.
int main() { return 0; }
