// Runs the built programs as a user does: real processes in a scratch
// folder, with the exact bytes of their streams and their exit status.
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
  std::string out;  // standard output bytes
  std::string err;  // standard error bytes
  int status = -1;  // exit status, or 128 + signal number when killed
  bool signalled = false;
};

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::string path_;
};

// The two programs under test. Their paths come from the build, or from
// the environment variables PAVLEN and UNPAVLEN; PROGRAM_RUNNER (for
// instance "wine") is put in front of them when set.
std::string pavlen_path();
std::string unpavlen_path();

// Starts `program` with `arguments` in `folder`, feeds `input` to its
// standard input (then closes it) and collects both output streams.
ProgramResult run(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& folder, const std::string& input = "");

// The path that the program itself reports in its done line: the resolved
// path, in the Windows form (Z:\...) when the programs run under wine.
std::string reported_path(const std::string& program);

// True when the programs are this system's own executables, false when they
// run through PROGRAM_RUNNER (the Windows build under wine). Cases that need
// Linux devices, symbolic links or /proc skip themselves when it is false:
//   if (!native_programs()) GTEST_SKIP() << "Linux devices only";
bool native_programs();

// The bytes of a file, or "" when it cannot be read.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// The code page 932 bytes of a UTF-8 text (through iconv), with every LF
// turned into CR LF as the programs write it.
std::string cp932(const std::string& utf8);
std::string console(const std::string& utf8);
