/*
 * Turns what a finished run left behind into error lines, an output size and an exit status, which
 * needs that size as well as the outcome.
 */
#include "common/run_report.h"

#include "common/console.h"

void report_run_failures(const RunOutcome& outcome) {
  // The two are independent: a run that failed both ways shows both.
  if (outcome.read_error != 0) report_system_error("read", outcome.read_error);
  if (outcome.write_error != 0) report_system_error("write", outcome.write_error);
}

FileSize query_output_size(const char* output_name) {
  FileSize size = query_file_size(output_name);
  if (!size.known) report_system_error("stat", size.error);
  return size;
}

ExitStatus status_after_run(const RunOutcome& outcome, const FileSize& output_size) {
  bool complete = outcome.read_error == 0 && outcome.write_error == 0 &&
                  !outcome.stopped_at_output_limit && output_size.known;
  return complete ? ExitStatus::done : ExitStatus::incomplete;
}
