#include "common/entry.h"

#include <string>

#include "common/batch.h"
#include "common/console.h"
#include "common/dialogue.h"
#include "common/platform.h"

int run_program(int argc, const char* const* argv, const Tool& tool) {
  const std::string program_path = platform::running_program_path(argv[0]);
  ExitStatus status = argc >= 4 ? run_batch(argv, tool, program_path.c_str())
                                : run_interactive_dialogue(tool, program_path.c_str());
  finish_standard_streams();
  // Messages and reports that never reached the standard output leave the
  // user without the outcome: say so, and do not claim success.
  if (int error = standard_output().error) {
    report_system_error("write", error);
    if (status == ExitStatus::done) status = ExitStatus::incomplete;
  }
  return static_cast<int>(status);
}
