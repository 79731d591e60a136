/*
 * Runs the tool once from command-line arguments, without asking anything. run_batch fills one
 * RunParameters step by step: input opened, size taken, names compared, output opened, record size
 * parsed. The first step that fails reports why and returns refused, so tool.run only ever sees
 * values that passed. After the run, its failures are reported, the output's size is queried and
 * printed, and both results together decide the exit status.
 */
#include "common/batch.h"

#include <cstring>

#include "common/console.h"
#include "common/opening.h"
#include "common/record_size.h"
#include "common/run_report.h"

ExitStatus run_batch(const char* const* arguments, const Tool& tool, const char* program_path) {
  const ToolTexts& texts = *tool.texts;
  RunParameters parameters;
  parameters.input_name = arguments[1];
  parameters.output_name = arguments[2];

  if (open_text_input(parameters.input_name, &parameters.input) != 0) {
    show(texts.input_open_failed);
    return ExitStatus::refused;
  }
  FileSize input_size = query_file_size(parameters.input_name);
  if (!input_size.known) {
    report_system_error("stat", input_size.error);
    return ExitStatus::refused;
  }
  // The size is capped at 2147483647, far above the limit of 100000000, so a file too big for 32
  // bits is still refused here.
  if (input_size.bytes >= input_size_limit_bytes) {
    show(texts.input_too_large);
    return ExitStatus::refused;
  }
  parameters.input_size = input_size.bytes;
  // The plain comparison comes first, so that a refused name never opens
  // the file it names.
  if (std::strcmp(parameters.input_name, parameters.output_name) == 0) {
    show(texts.output_same_as_input);
    return ExitStatus::refused;
  }
  if (!open_run_output(parameters, texts)) return ExitStatus::refused;
  parameters.record_size = parse_record_size(arguments[3]);
  // Parsing has no failure result of its own: 99999999999 arrives as 2147483647, and these two
  // range checks are what judges it.
  if (parameters.record_size < min_record_size) {
    show(texts.record_size_too_small, parameters.record_size);
    return ExitStatus::refused;
  }
  if (parameters.record_size > max_record_size) {
    show(texts.record_size_too_large, parameters.record_size);
    return ExitStatus::refused;
  }

  if (tool.announce != nullptr) tool.announce(parameters.input_size, parameters.record_size);
  RunOutcome outcome = tool.run(parameters);
  report_run_failures(outcome);
  FileSize output_size = report_batch_completion(parameters.output_name, program_path, texts);
  return status_after_run(outcome, output_size);
}

FileSize report_batch_completion(const char* output_name, const char* program_path,
                                 const ToolTexts& texts) {
  FileSize size = query_output_size(output_name);
  show(texts.batch_size_line, size.bytes);
  show(texts.batch_done_line, program_path);
  return size;
}
