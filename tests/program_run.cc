/*
 * Runs a program as a child process with pipes on its three standard streams, and supplies the
 * scratch files and expected bytes that tests compare with. A call to run builds the argument
 * list, forks, lets exchange move the bytes, and reaps the child once both outputs have closed.
 * Trouble in setting up a process aborts the test binary, while a failing child is reported
 * through ProgramResult. The environment is read again at each call, so program paths and the
 * runner follow its current values.
 */
#include "tests/program_run.h"

#include <fcntl.h>
#include <iconv.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

ScratchDir::ScratchDir() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/pavlen-test-XXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) abort();
  path_ = name.data();
}

ScratchDir::~ScratchDir() {
  // A test may leave folders without owner permissions, which rm could not empty; chmod gives them
  // back first.
  std::string command = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
  if (system(command.c_str()) != 0) {
  }
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
  write_file(file(name), bytes);
}

std::string ScratchDir::read(const std::string& name) const { return read_file(file(name)); }

// lstat does not follow links, so a symbolic link counts as existing even when its target is
// missing.
bool ScratchDir::exists(const std::string& name) const {
  struct stat status;
  return lstat(file(name).c_str(), &status) == 0;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) abort();
}

// A variable that is set but empty counts as unset.
static std::string from_environment(const char* name, const char* built) {
  const char* value = getenv(name);
  return value != nullptr && *value != '\0' ? value : built;
}

std::string pavlen_path() { return from_environment("PAVLEN", PAVLEN_BINARY); }
std::string unpavlen_path() { return from_environment("UNPAVLEN", UNPAVLEN_BINARY); }

bool native_programs() {
  const char* runner = getenv("PROGRAM_RUNNER");
  return runner == nullptr || *runner == '\0';
}

std::string reported_path(const std::string& program) {
  char resolved[PATH_MAX];
  std::string path = realpath(program.c_str(), resolved) != nullptr ? resolved : program;
  if (native_programs()) return path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + path;
}

// Moves bytes between the parent and the child's three pipes until the
// child has closed its outputs.
static void exchange(int to_child, const std::string& input, int from_out, int from_err,
                     ProgramResult* result) {
  std::size_t sent = 0;
  // With nothing to send, the child must see end of input at once.
  if (input.empty()) {
    close(to_child);
    to_child = -1;
  }
  // Only the outputs decide when to stop, since a child may finish without reading all its input.
  while (from_out >= 0 || from_err >= 0) {
    pollfd fds[3];
    int count = 0;
    int out_index = -1, err_index = -1, in_index = -1;
    // An index left at -1 marks a pipe that is not polled this round.
    if (from_out >= 0) fds[out_index = count++] = {from_out, POLLIN, 0};
    if (from_err >= 0) fds[err_index = count++] = {from_err, POLLIN, 0};
    if (to_child >= 0) fds[in_index = count++] = {to_child, POLLOUT, 0};
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      abort();
    }
    char bytes[65536];
    auto drain = [&](int index, int* fd, std::string* into) {
      // Any event leads to a read, a hang-up too: the remaining bytes come first, then 0 closes
      // the pipe.
      if (index < 0 || fds[index].revents == 0) return;
      ssize_t got = read(*fd, bytes, sizeof bytes);
      if (got > 0) {
        into->append(bytes, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(*fd);
        *fd = -1;
      }
    };
    drain(out_index, &from_out, &result->out);
    drain(err_index, &from_err, &result->err);
    if (in_index >= 0 && fds[in_index].revents != 0) {
      // An event without POLLOUT means the child has closed its input, so feeding ends as after a
      // failed write.
      ssize_t put = (fds[in_index].revents & POLLOUT)
                        ? ::write(to_child, input.data() + sent, input.size() - sent)
                        : -1;
      if (put > 0) sent += static_cast<std::size_t>(put);
      if (put < 0 || sent == input.size()) {
        close(to_child);
        to_child = -1;
      }
    }
  }
  if (to_child >= 0) close(to_child);
}

constexpr unsigned program_time_limit_seconds = 240;

ProgramResult run(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& folder, const std::string& input) {
  std::vector<std::string> words;
  const char* runner = getenv("PROGRAM_RUNNER");
  if (runner != nullptr && *runner != '\0') {
    words.push_back(runner);
    // Wine reports the program's path as it was given, links unresolved;
    // given the resolved path, it reports what reported_path expects.
    char resolved[PATH_MAX];
    words.push_back(realpath(program.c_str(), resolved) != nullptr ? resolved : program);
  } else {
    words.push_back(program);
  }
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers refer into the strings of words, which must not change from here until exec.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Close-on-exec keeps the spare pipe ends out of the program; the copies dup2 makes on 0, 1 and
  // 2 stay open.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0) {
    abort();
  }
  // Writing to a child that has closed its input must return an error, not kill the tests.
  signal(SIGPIPE, SIG_IGN);
  pid_t child = fork();
  if (child < 0) abort();
  if (child == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // _exit leaves the stdio buffers copied from the parent unflushed. Status 126 means the folder
    // could not be entered, 127 that the program could not be started.
    if (chdir(folder.c_str()) != 0) _exit(126);
    // A program that hangs is killed, so that its test fails instead of
    // holding the whole run; the alarm survives exec.
    alarm(program_time_limit_seconds);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // While the parent held the write ends of the outputs, exchange would never see them end.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  ProgramResult result;
  exchange(in_pipe[1], input, out_pipe[0], err_pipe[0], &result);
  int status;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    result.signalled = true;
    // SIGALRM is 14 on Linux, so a program stopped by the time limit gives 142.
    result.status = 128 + WTERMSIG(status);
  } else {
    result.status = WEXITSTATUS(status);
  }
  return result;
}

std::string cp932(const std::string& utf8) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) abort();
  std::string in = utf8;
  // A CP932 character takes at most two bytes and a UTF-8 one at least one, so double the size is
  // enough.
  std::string out(in.size() * 2 + 16, '\0');
  char* in_at = in.data();
  std::size_t in_left = in.size();
  char* out_at = out.data();
  std::size_t out_left = out.size();
  if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) {
    abort();
  }
  iconv_close(converter);
  // out_left counts the unused bytes: a three-byte kana starts with 22, leaves 20 and yields 2.
  out.resize(out.size() - out_left);
  return out;
}

std::string console(const std::string& utf8) {
  std::string bytes = cp932(utf8), result;
  // Going byte by byte is correct after the conversion, as the second byte of a CP932 character is
  // never LF.
  for (char byte : bytes) {
    if (byte == '\n') result += '\r';
    result += byte;
  }
  return result;
}
