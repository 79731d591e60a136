// The entry rule both programs start with.
#pragma once

#include "common/tool.h"

// Three or more arguments after the program path: batch mode; fewer: the
// dialogue. Writes out the standard output before it returns the exit status;
// a standard output that failed is reported and makes a finished run incomplete.
int run_program(int argc, const char* const* argv, const Tool& tool);
