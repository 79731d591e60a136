// What follows a run in both modes: its failures, then the output's size.
#pragma once

#include "common/exit_status.h"
#include "common/file_size.h"
#include "common/tool.h"

// Reports a failed read as "read: ..." and a failed write or close as
// "write: ..." on the standard error.
void report_run_failures(const RunOutcome& outcome);

// The size query of the output after a run; a failure is reported with "stat".
FileSize query_output_size(const char* output_name);

// done, or incomplete when the output may lack data.
ExitStatus status_after_run(const RunOutcome& outcome, const FileSize& output_size);
