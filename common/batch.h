// Batch mode: the checks of the three arguments, the run, the report.
#pragma once

#include "common/exit_status.h"
#include "common/file_size.h"
#include "common/tool.h"

// Checks input name, output name and record size (arguments 1 to 3) in a
// fixed order, refusing at the first that fails with one message, else runs
// the tool once and reports the output's size.
ExitStatus run_batch(const char* const* arguments, const Tool& tool, const char* program_path);

// The size line and the done line; the size query's outcome is returned.
FileSize report_batch_completion(const char* output_name, const char* program_path,
                                 const ToolTexts& texts);
