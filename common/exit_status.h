// The program's exit statuses.
#pragma once

enum class ExitStatus {
  done = 0,        // the run finished and its report was printed, with no failure
  refused = 1,     // a check refused and nothing was done, or the dialogue's input ended
  incomplete = 2,  // the run ended, but its output may be incomplete
};
