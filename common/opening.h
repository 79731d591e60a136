// Opening a run's files, shared by batch mode and the dialogue.
#pragma once

#include "common/tool.h"

// Opens parameters.output_name for the run; on a refusal shows its message
// (the output is the input under another name, or cannot be created) and
// returns false.
bool open_run_output(RunParameters& parameters, const ToolTexts& texts);
