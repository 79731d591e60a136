#include "common/entry.h"

#include <string>

#include "common/batch.h"
#include "common/dialogue.h"
#include "common/platform.h"

int run_program(int argc, const char* const* argv, const Tool& tool) {
  const std::string program_path = platform::running_program_path(argv[0]);
  ExitStatus status = argc >= 4 ? run_batch(argv, tool, program_path.c_str())
                                : run_interactive_dialogue(tool, program_path.c_str());
  finish_standard_streams();
  return static_cast<int>(status);
}
