// Every call of a file function that a batch cut and a batch restore make
// is disturbed once, through the preload library: failed (EIO, ENOSPC for
// writes), interrupted, or cut short. A failure must show as a refusal or
// a report with a non-zero status, never as success; an interruption or a
// short count must change nothing; and the input stays as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "tests/program_run.h"

namespace {

struct Fault {
  std::string function;
  long call;
  std::string kind;  // error, interrupt, short
  int error;
};

// Sets an environment variable for the next program run only.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    const char* old = getenv(name);
    if (old != nullptr) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

ProgramResult run_with_library(const std::string& program,
                               const std::vector<std::string>& arguments, const std::string& folder,
                               const std::vector<std::pair<const char*, std::string>>& settings) {
  const char* asan = getenv("ASAN_OPTIONS");
  // Sanitized programs insist on their runtime coming first; the library
  // has none of its own.
  ScopedVariable asan_order("ASAN_OPTIONS",
                            std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
  std::vector<std::unique_ptr<ScopedVariable>> variables;
  for (const auto& [name, value] : settings) {
    variables.push_back(std::make_unique<ScopedVariable>(name, value));
  }
  ScopedVariable preload("LD_PRELOAD", FAULT_LIBRARY);
  return run(program, arguments, folder);
}

std::map<std::string, long> count_calls(const std::string& program,
                                        const std::vector<std::string>& arguments,
                                        const ScratchDir& dir, ProgramResult* result) {
  *result =
      run_with_library(program, arguments, dir.path(), {{"FAULT_COUNTS", dir.file("counts")}});
  std::map<std::string, long> counts;
  std::istringstream lines(dir.read("counts"));
  std::string name;
  long count;
  while (lines >> name >> count) {
    if (count > 0) counts[name] = count;
  }
  return counts;
}

const char* error_text(int error) {
  return error == ENOSPC ? "No space left on device" : "Input/output error";
}

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// One program's batch run of one sample and what it gives without faults.
struct Case {
  std::string program;
  std::string record_size;
  std::string input;
  std::string size_line;  // the completion report's size line, %d for the size
};

struct Reference {
  ProgramResult result;
  std::string output;
  std::string before_report;  // standard output in front of the completion report
};

std::string completion_report(const Case& c, long size) {
  std::string line = c.size_line;
  line.replace(line.find("%d"), 2, std::to_string(size));
  return console(line) + cp932(reported_path(c.program)) + console(" バッチ型処理完了です。\n");
}

// What is wrong with one disturbed run, or "" when nothing is.
std::string judge(const Case& c, const Reference& reference, const Fault& fault,
                  const ProgramResult& result, const ScratchDir& dir) {
  if (result.signalled) return "killed by signal " + std::to_string(result.status - 128);
  if (dir.read("in") != c.input) return "the input file changed";
  const bool has_output = dir.exists("out");
  const std::string output = dir.read("out");
  const bool harmless =
      fault.kind != "error" || fault.function == "isatty" || fault.function == "readlink";
  if (harmless) {
    // The program path falls back to argument 0 when readlink fails; the
    // test starts the programs by their full path, so it reads the same.
    if (result.status != 0) return "status " + std::to_string(result.status) + ", not 0";
    if (result.out != reference.result.out) return "standard output differs";
    if (result.err != "") return "standard error: " + result.err;
    if (output != reference.output) return "the output file differs";
    return "";
  }
  const std::string text = error_text(fault.error);
  if (result.status == 1) {
    if (has_output && !output.empty()) return "refused, yet the output holds bytes";
    if (result.out == "" && result.err == "stat: " + text + "\r\n") return "";
    if (result.err == "" && (result.out == console("入力ファイルがオープンできません\n") ||
                             result.out == console("出力ファイルがオープンできません\n"))) {
      return "";
    }
    return "refused with unexpected messages: out [" + result.out + "] err [" + result.err + "]";
  }
  if (result.status != 2) return "status " + std::to_string(result.status) + " after a failure";
  // Each report once, in this order.
  std::string rest = result.err;
  bool stat_failed = false, write_reported = false;
  for (const char* prefix : {"read: ", "write: ", "stat: "}) {
    std::string report = prefix + text + "\r\n";
    if (starts_with(rest, report)) {
      rest.erase(0, report.size());
      if (prefix[0] == 's') stat_failed = true;
      if (prefix[0] == 'w') write_reported = true;
    }
  }
  if (!rest.empty() || result.err.empty()) return "standard error: [" + result.err + "]";
  // A failed write to the standard output loses the report itself.
  const bool report_lost = write_reported && result.out.empty();
  if (!report_lost) {
    long size = stat_failed ? 0 : static_cast<long>(output.size());
    if (result.out != reference.before_report + completion_report(c, size)) {
      return "standard output: [" + result.out + "]";
    }
  }
  // What reached the disk is the start of the right output; a read failure
  // may close a leftover record early with its line end.
  std::string kept = output;
  if (!starts_with(reference.output, kept) && ends_with(kept, "\r\n")) kept.resize(kept.size() - 2);
  if (!starts_with(reference.output, kept)) return "the output is not a prefix of the right one";
  return "";
}

struct Tally {
  int runs = 0;
  int passed = 0;
};

void disturb_every_call(const Case& c, Tally* tally) {
  ScratchDir counting;
  counting.write("in", c.input);
  const std::vector<std::string> arguments = {"in", "out", c.record_size};
  Reference reference;
  const std::map<std::string, long> counts =
      count_calls(c.program, arguments, counting, &reference.result);
  ASSERT_EQ(reference.result.status, 0) << reference.result.out << reference.result.err;
  reference.output = counting.read("out");
  const std::string report = completion_report(c, static_cast<long>(reference.output.size()));
  ASSERT_TRUE(ends_with(reference.result.out, report));
  reference.before_report =
      reference.result.out.substr(0, reference.result.out.size() - report.size());
  ASSERT_FALSE(counts.empty());

  for (const auto& [function, count] : counts) {
    std::vector<std::string> kinds = {"error"};
    if (function == "open" || function == "openat" || function == "read" || function == "write" ||
        function == "close" || function == "ftruncate") {
      kinds.push_back("interrupt");
    }
    if (function == "read" || function == "write") kinds.push_back("short");
    for (long call = 1; call <= count; ++call) {
      for (const std::string& kind : kinds) {
        Fault fault{function, call, kind, function == "write" ? ENOSPC : EIO};
        ScratchDir dir;
        dir.write("in", c.input);
        ProgramResult result = run_with_library(c.program, arguments, dir.path(),
                                                {{"FAULT_FUNCTION", function},
                                                 {"FAULT_CALL", std::to_string(call)},
                                                 {"FAULT_KIND", kind},
                                                 {"FAULT_ERROR", std::to_string(fault.error)}});
        std::string problem = judge(c, reference, fault, result, dir);
        ++tally->runs;
        if (problem.empty()) ++tally->passed;
        EXPECT_EQ(problem, "") << c.program << ": " << kind << " at call " << call << " of "
                               << function;
      }
    }
  }
}

// A sample that needs several fills of the 64 KiB buffers, with CR LF,
// lone CR and bytes from 80 up.
std::string long_sample() {
  std::string bytes;
  for (int i = 0; bytes.size() < 150000; ++i) {
    bytes += static_cast<char>(i % 97 == 96 ? '\r' : 'A' + i % 23);
    if (i % 211 == 0) bytes += "\r\n";
    if (i % 307 == 0) bytes += "\x82\xa0";
  }
  return bytes;
}

const char* const cut_size_line = "\n出力ファイル・サイズは %d バイトになりました。\n";
const char* const restore_size_line = "\n\n出力ファイル・サイズは %d になりました。\n";

// The cut files of the samples, made by the cutter itself.
std::string cut_of(const std::string& input, const std::string& record_size) {
  ScratchDir dir;
  dir.write("in", input);
  ProgramResult result = run(pavlen_path(), {"in", "out", record_size}, dir.path());
  if (result.status != 0) ADD_FAILURE() << "cutting the sample failed";
  return dir.read("out");
}

void print_tally(const char* what, const Tally& tally) {
  std::printf("%s: %d injected-fault runs, %d passed\n", what, tally.runs, tally.passed);
}

TEST(FaultInjection, CutterSurvivesEveryDisturbedCall) {
  if (!native_programs()) GTEST_SKIP() << "preloading works on Linux programs only";
  Tally tally;
  disturb_every_call({pavlen_path(), "4", "ABCDEFG\r\nHIJ\xff", cut_size_line}, &tally);
  // Nothing to write, and a Ctrl-Z that ends the reading before the end of the file.
  disturb_every_call({pavlen_path(), "5", "", cut_size_line}, &tally);
  disturb_every_call({pavlen_path(), "1",
                      "AB\x1a"
                      "CD",
                      cut_size_line},
                     &tally);
  disturb_every_call({pavlen_path(), "80", long_sample(), cut_size_line}, &tally);
  print_tally("pavlen", tally);
}

TEST(FaultInjection, RestorerSurvivesEveryDisturbedCall) {
  if (!native_programs()) GTEST_SKIP() << "preloading works on Linux programs only";
  Tally tally;
  disturb_every_call({unpavlen_path(), "4", cut_of("ABCDEFGHIJ\xff", "4"), restore_size_line},
                     &tally);
  disturb_every_call({unpavlen_path(), "5", "", restore_size_line}, &tally);
  // A Ctrl-Z after the last line end, never read: the run stops before it.
  disturb_every_call({unpavlen_path(), "2", "AB\r\nC\r\n\x1a", restore_size_line}, &tally);
  disturb_every_call({unpavlen_path(), "80", cut_of(long_sample(), "80"), restore_size_line},
                     &tally);
  print_tally("unpavlen", tally);
}

}  // namespace
