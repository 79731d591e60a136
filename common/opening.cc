/*
 * Opens the output of a run and turns each way this can be refused into its own message, leaving
 * it to the caller to wait or stop.
 */
#include "common/opening.h"

#include "common/console.h"

bool open_run_output(RunParameters& parameters, const ToolTexts& texts) {
  switch (open_text_output(parameters.output_name, &parameters.input, &parameters.output)) {
    case OutputOpening::opened:
      return true;
    case OutputOpening::same_file_as_input:
      show(texts.output_same_as_input);
      return false;
    case OutputOpening::failed:
      break;
  }
  show(texts.output_open_failed);
  return false;
}
