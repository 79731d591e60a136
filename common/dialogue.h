// Interactive mode: asks for the three values, explains each refusal and
// asks again, then runs the tool once and reports.
#pragma once

#include "common/exit_status.h"
#include "common/tool.h"

// Runs the dialogue until a run has been reported and the final pause has
// passed, or until the standard input ends while an answer is awaited
// (then `refused`, with nothing more written).
ExitStatus run_interactive_dialogue(const Tool& tool, const char* program_path);
