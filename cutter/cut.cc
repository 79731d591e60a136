#include "cutter/cut.h"

#include <algorithm>

#include "common/console.h"
#include "cutter/cutter_texts.h"

void announce_cut(std::int32_t input_size, std::int32_t record_size) {
  show(cut_texts.announce_input_size, input_size);
  show(cut_texts.announce_record_size, record_size);
  std::int32_t records = input_size / record_size;
  std::int32_t leftover = input_size - records * record_size;
  if (leftover > 0) {
    show(cut_texts.announce_count_with_leftover, records, leftover);
  } else {
    show(cut_texts.announce_count, records);
  }
}

// Characters move a run at a time: as many as the fill holds, the record
// still lacks and the output limit still allows.
RunOutcome run_cut(TextStream& input, TextStream& output, std::int32_t record_size) {
  RunOutcome outcome;
  std::int32_t written = 0;          // data characters, line ends not counted
  std::int32_t record_position = 0;  // characters of the current record so far
  for (;;) {
    CharSpan ready = ready_chars(input);
    if (ready.count == 0) {
      if (record_position != 0) write_text(output, "\n");  // the leftover record
      break;
    }
    std::size_t run = std::min<std::size_t>(
        {ready.count, static_cast<std::size_t>(record_size - record_position),
         static_cast<std::size_t>(output_limit_chars - written)});
    write_chars(output, ready.chars, run);
    take_chars(input, run);
    record_position += static_cast<std::int32_t>(run);
    written += static_cast<std::int32_t>(run);
    if (record_position == record_size) {
      write_text(output, "\n");
      record_position = 0;
    }
    if (written >= output_limit_chars) {
      show(cut_texts.output_limit_reached);
      outcome.stopped_at_output_limit = true;
      break;
    }
  }
  close_stream(input);
  close_stream(output);
  outcome.read_error = input.error;
  outcome.write_error = output.error;
  return outcome;
}

RunOutcome run_cut_with(RunParameters& parameters) {
  return run_cut(parameters.input, parameters.output, parameters.record_size);
}

const Tool cutter_tool = {&cutter_texts, announce_cut, run_cut_with};
