// pavlen: cuts a file into records of N characters, one record per line.
#include "common/entry.h"
#include "cutter/cut.h"

int main(int argc, char** argv) { return run_program(argc, argv, cutter_tool); }
