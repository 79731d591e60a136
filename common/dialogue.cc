/*
 * Asks for the two names and the record size on the standard input and repeats the questions until
 * an attempt gets through to its end. run_interactive_dialogue loops over run_attempt, whose
 * AttemptEnd tells it to ask again, to return the run's status or to give up as refused. Each
 * attempt starts with fresh RunParameters and checks an answer before asking for the next one. All
 * readers share one input stream, so each must use up its line whole, or the rest would be taken
 * as the next answer.
 */
#include "common/dialogue.h"

#include <cstring>

#include "common/console.h"
#include "common/file_size.h"
#include "common/opening.h"
#include "common/record_size.h"
#include "common/run_report.h"

// A name field holds the longest path the system takes (4,095 bytes) and
// its zero byte; a longer line is no name that could be opened.
constexpr std::size_t name_field_bytes = 4096;
constexpr std::size_t confirmation_field_bytes = 172;

namespace {

// Tells the loop what to do next; the status is set only along with finished.
enum class AttemptEnd { start_again, finished, input_ended };

struct NameField {
  char text[name_field_bytes];
  Answer answer;
};

// A line that was cut short or holds a zero byte would name another file.
bool is_whole_name(const NameField& field) {
  // strlen stops at the first zero byte while length counts every stored byte, so the two differ
  // exactly when the line held a zero byte: "ab", zero, "c" gives 2 against 4.
  return !field.answer.too_long && std::strlen(field.text) == field.answer.length;
}

bool read_name(NameField& field) {
  field.answer = read_answer(field.text, sizeof field.text);
  return field.answer.line_read;
}

// Reads the record-size line whole, however long it is.
bool read_record_size(std::int32_t* record_size) {
  // Feeding the characters straight to the reader needs no field, so a number behind any amount of
  // leading blanks is still found.
  TextStream& input = standard_input();
  int character = read_char(input);
  if (character == end_of_input) return false;
  RecordSizeReader reader;
  for (; character != end_of_input && character != '\n'; character = read_char(input)) {
    feed_record_size(reader, static_cast<char>(character));
  }
  *record_size = record_size_value(reader);
  return true;
}

bool is_accepted_confirmation(const char* text, const Answer& answer) {
  // With the length fixed at 3, "yes " and "Yes" are both declined, and memcmp never looks beyond
  // the stored bytes.
  return !answer.too_long && answer.length == 3 &&
         (std::memcmp(text, "YES", 3) == 0 || std::memcmp(text, "yes", 3) == 0);
}

// Waits for a line after the message, so that it can be read before the prompts come round again.
void refuse_with_pause(const char* text) {
  show(text);
  pause();
}

// One pass through the questions, the checks and the run. The name fields belong to the caller
// because parameters keeps pointers into them, and they must outlive it. *status is written only
// on the path that returns finished.
AttemptEnd run_attempt(const Tool& tool, const char* program_path, NameField& input_name,
                       NameField& output_name, ExitStatus* status) {
  const ToolTexts& texts = *tool.texts;
  // Declared first, so that a refused attempt's files are closed before the
  // next attempt opens them again.
  RunParameters parameters;

  show(texts.input_name_prompt);
  if (!read_name(input_name)) return AttemptEnd::input_ended;
  // The whole-name test comes first, so that a cut or split name is never opened; such a name gets
  // the same message as a file that cannot be opened.
  if (!is_whole_name(input_name) || open_text_input(input_name.text, &parameters.input) != 0) {
    refuse_with_pause(texts.input_open_failed);
    return AttemptEnd::start_again;
  }
  parameters.input_name = input_name.text;
  FileSize input_size = query_file_size(parameters.input_name);
  if (!input_size.known) {
    report_system_error("stat", input_size.error);
    return AttemptEnd::start_again;
  }
  if (input_size.bytes >= input_size_limit_bytes) {
    refuse_with_pause(texts.input_too_large);
    return AttemptEnd::start_again;
  }
  parameters.input_size = input_size.bytes;

  show(texts.output_name_prompt);
  if (!read_name(output_name)) return AttemptEnd::input_ended;
  if (!is_whole_name(output_name)) {
    refuse_with_pause(texts.output_open_failed);
    return AttemptEnd::start_again;
  }
  parameters.output_name = output_name.text;
  if (std::strcmp(parameters.input_name, parameters.output_name) == 0) {
    refuse_with_pause(texts.output_same_as_input);
    return AttemptEnd::start_again;
  }
  if (!open_run_output(parameters, texts)) {
    // open_run_output has already shown its message, so only the wait is left to do.
    pause();
    return AttemptEnd::start_again;
  }

  show(texts.record_size_prompt);
  if (!read_record_size(&parameters.record_size)) return AttemptEnd::input_ended;
  if (parameters.record_size < min_record_size) {
    show(texts.record_size_too_small, parameters.record_size);
    pause();
    return AttemptEnd::start_again;
  }
  if (parameters.record_size > max_record_size) {
    show(texts.record_size_too_large, parameters.record_size);
    pause();
    return AttemptEnd::start_again;
  }

  // A tool without an announcement is not asked for confirmation either and runs straight away.
  if (tool.announce != nullptr) {
    tool.announce(parameters.input_size, parameters.record_size);
    show(texts.confirm_prompt);
    char confirmation[confirmation_field_bytes];
    Answer answer = read_answer(confirmation, sizeof confirmation);
    if (!answer.line_read) return AttemptEnd::input_ended;
    if (!is_accepted_confirmation(confirmation, answer)) {
      show(texts.confirm_declined);
      return AttemptEnd::start_again;
    }
    show(texts.confirm_accepted);
  }

  RunOutcome outcome = tool.run(parameters);
  report_run_failures(outcome);
  FileSize output_size = query_output_size(parameters.output_name);
  // Without a known output size there is no report to print, so the dialogue starts over although
  // the tool has already run.
  if (!output_size.known) return AttemptEnd::start_again;
  show(texts.interactive_size_line, output_size.bytes);
  show(texts.interactive_done_line, program_path);
  pause();
  *status = status_after_run(outcome, output_size);
  return AttemptEnd::finished;
}

}  // namespace

ExitStatus run_interactive_dialogue(const Tool& tool, const char* program_path) {
  show(tool.texts->interactive_start);
  NameField input_name, output_name;
  ExitStatus status = ExitStatus::done;
  // Leaves only through a return; the break below ends the switch alone and so begins the next
  // attempt.
  for (;;) {
    switch (run_attempt(tool, program_path, input_name, output_name, &status)) {
      case AttemptEnd::start_again:
        break;
      case AttemptEnd::finished:
        return status;
      case AttemptEnd::input_ended:
        return ExitStatus::refused;
    }
  }
}
