// Both programs in interactive mode on a real pseudo-terminal: each prompt
// is on the screen before the answer is read, a pause waits for Enter, and
// the console bytes are exactly those of the dialogue.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "tests/expected_texts.h"
#include "tests/program_run.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a step may take before the program counts as hung. Generous, as
// the tests also run under sanitizers on a busy machine; a correct program
// never comes near it.
constexpr auto step_timeout = std::chrono::seconds(10);
// How long a waiting program must stay silent to count as waiting.
constexpr int quiet_milliseconds = 100;
// How long bytes written before a read may take to cross the terminal when
// the next expected bytes are missing; only a failing step waits for it.
constexpr int late_bytes_milliseconds = 500;

// A program running on the slave side of a pseudo-terminal, seen from the
// master side as the user sees it.
class Terminal {
 public:
  Terminal(const std::string& program, const std::string& folder) {
    child_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (child_ < 0) abort();
    if (child_ == 0) {
      // The programs write CR LF themselves: without OPOST the terminal
      // passes their bytes unchanged, so the test sees exactly what they
      // wrote. Without ECHO the typed answers do not mix into it.
      termios mode;
      tcgetattr(0, &mode);
      mode.c_oflag &= ~OPOST;
      mode.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL);
      tcsetattr(0, TCSANOW, &mode);
      if (chdir(folder.c_str()) != 0) _exit(126);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  ~Terminal() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    close(master_);
  }

  // The terminal shows exactly `expected` next (more may follow).
  testing::AssertionResult shows(const std::string& expected) {
    const auto deadline = Clock::now() + step_timeout;
    while (unseen_.size() < expected.size() &&
           unseen_.compare(0, unseen_.size(), expected, 0, unseen_.size()) == 0 &&
           receive_until(deadline)) {
    }
    if (unseen_.compare(0, expected.size(), expected) != 0) {
      return testing::AssertionFailure() << "the terminal shows\n"
                                         << testing::PrintToString(unseen_) << "\ninstead of\n"
                                         << testing::PrintToString(expected);
    }
    unseen_.erase(0, expected.size());
    return testing::AssertionSuccess();
  }

  // The program is blocked reading its terminal and has shown nothing more.
  testing::AssertionResult waits_for_a_line() {
    const auto deadline = Clock::now() + step_timeout;
    while (!is_reading_terminal()) {
      if (closed_ || Clock::now() > deadline) {
        return testing::AssertionFailure()
               << "it never reads; it showed " << testing::PrintToString(unseen_);
      }
      receive_for(10);
    }
    // What it wrote before its read may take a moment to cross the terminal.
    receive_for(quiet_milliseconds);
    if (!unseen_.empty()) {
      return testing::AssertionFailure()
             << "it showed " << testing::PrintToString(unseen_) << " before it waited";
    }
    return testing::AssertionSuccess();
  }

  // Types `line` and Enter.
  void type(const std::string& line) { send(line + "\r"); }

  // Bytes as they come from the keyboard, such as Ctrl-D.
  void send(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) abort();
  }

  // The program ends with `status` and shows nothing more.
  testing::AssertionResult ends_with(int status) {
    const auto deadline = Clock::now() + step_timeout;
    int wait_status = 0;
    pid_t ended;
    while ((ended = waitpid(child_, &wait_status, WNOHANG)) == 0) {
      if (Clock::now() > deadline) return testing::AssertionFailure() << "it never ends";
      receive_for(10);
    }
    if (ended != child_) abort();
    child_ = -1;
    receive_for(0);
    if (!unseen_.empty()) {
      return testing::AssertionFailure()
             << "it showed " << testing::PrintToString(unseen_) << " before it ended";
    }
    if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != status) {
      return testing::AssertionFailure() << "wait status " << wait_status;
    }
    return testing::AssertionSuccess();
  }

 private:
  // Takes what the terminal has, waiting up to `milliseconds` for the first
  // bytes; false when nothing came.
  bool receive_for(int milliseconds) {
    pollfd ready = {master_, POLLIN, 0};
    if (closed_ || poll(&ready, 1, milliseconds) <= 0) return false;
    char bytes[4096];
    ssize_t count = read(master_, bytes, sizeof bytes);
    // EIO: the program has closed the slave side, nothing more comes.
    if (count <= 0) {
      if (count == 0 || errno != EINTR) closed_ = true;
      return false;
    }
    unseen_.append(bytes, static_cast<std::size_t>(count));
    return true;
  }

  // Takes the next bytes; false on a timeout, at the end of the program, or
  // when it waits for a line with nothing more to show.
  bool receive_until(Clock::time_point deadline) {
    while (!closed_ && Clock::now() < deadline) {
      if (receive_for(10)) return true;
      if (is_reading_terminal()) return receive_for(late_bytes_milliseconds);
    }
    return false;
  }

  // Blocked in read() on its standard input, as the kernel reports it.
  bool is_reading_terminal() const {
    std::string call = read_file("/proc/" + std::to_string(child_) + "/syscall");
    return call.rfind(std::to_string(SYS_read) + " 0x0 ", 0) == 0;
  }

  int master_ = -1;
  pid_t child_ = -1;
  bool closed_ = false;  // the program's side of the terminal is gone
  std::string unseen_;   // shown, not yet matched
};

// What the programs show, as console bytes.
std::string start() { return console("対話型実行スタート\n"); }
std::string ask_input(bool cutter) {
  return console(cutter ? "入力ファイル名(max100Mバイトぐらいのサイズのファイルまで処理可能) = "
                        : "入力ファイル名(max100Mぐらいのサイズのファイルまで処理可能) = ");
}
std::string ask_output() { return console("出力ファイル名(max100Mぐらいまで出力可) = "); }
std::string ask_size(bool cutter) {
  return console(cutter ? "カットしたいレコード・サイズ  (1\uFF5E9999まで指定可) = "
                        : "つなげて戻すにはカットしたときのレコード・サイズが必要です  "
                          "(1\uFF5E9999まで指定可) = ");
}
std::string announce_and_ask(const std::string& announcement) {
  return console(announcement + "カット処理しますか？\u3000yes ＯＲ no = ");
}
std::string report(const std::string& program, int output_size, bool cutter) {
  return completion_report(cutter ? ShownBy::cutter : ShownBy::restorer, RunMode::dialogue,
                           output_size, program);
}

TEST(TerminalProgram, CutterDialogue) {
  if (!native_programs()) GTEST_SKIP() << "Linux pseudo-terminals only";
  ScratchDir dir;
  dir.write("in", "ABCDEFG");
  Terminal terminal(pavlen_path(), dir.path());

  ASSERT_TRUE(terminal.shows(start() + ask_input(true)));
  ASSERT_TRUE(terminal.waits_for_a_line());
  terminal.type("missing");
  ASSERT_TRUE(terminal.shows(console("入力ファイルがオープンできません\n")));
  ASSERT_TRUE(terminal.waits_for_a_line()) << "the pause";
  terminal.type("");
  ASSERT_TRUE(terminal.shows(ask_input(true)));
  terminal.type("in");
  ASSERT_TRUE(terminal.shows(ask_output()));
  terminal.type("out");
  ASSERT_TRUE(terminal.shows(ask_size(true)));
  terminal.type("3");
  ASSERT_TRUE(terminal.shows(announce_and_ask(
      "入力ファイル・サイズ=7 バイトを　レコード・サイズ=3 バイトで　\n"
      "カットしたらレコード件数は 2件 と 最後１件のはぎれレコード(1バイト) になります。\n")));
  ASSERT_TRUE(terminal.waits_for_a_line());
  terminal.type("yes");
  ASSERT_TRUE(terminal.shows(console("カット処理中\n") + report(pavlen_path(), 13, true)));
  ASSERT_TRUE(terminal.waits_for_a_line()) << "the final pause";
  terminal.type("");
  ASSERT_TRUE(terminal.ends_with(0));
  EXPECT_EQ(dir.read("out"), "ABC\r\nDEF\r\nG\r\n");
}

TEST(TerminalProgram, RestorerDialogue) {
  if (!native_programs()) GTEST_SKIP() << "Linux pseudo-terminals only";
  ScratchDir dir;
  dir.write("cut", "ABC\r\nDEF\r\nG\r\n");
  Terminal terminal(unpavlen_path(), dir.path());

  ASSERT_TRUE(terminal.shows(start() + ask_input(false)));
  terminal.type("cut");
  ASSERT_TRUE(terminal.shows(ask_output()));
  terminal.type("out");
  ASSERT_TRUE(terminal.shows(ask_size(false)));
  terminal.type("0");
  ASSERT_TRUE(terminal.shows(console("レコード・サイズ 0＜１ 指定はダメ\n")));
  ASSERT_TRUE(terminal.waits_for_a_line()) << "the pause";
  terminal.type("");
  ASSERT_TRUE(terminal.shows(ask_input(false)));
  terminal.type("cut");
  ASSERT_TRUE(terminal.shows(ask_output()));
  terminal.type("out");
  ASSERT_TRUE(terminal.shows(ask_size(false)));
  terminal.type("3");
  ASSERT_TRUE(terminal.shows(report(unpavlen_path(), 7, false)));
  ASSERT_TRUE(terminal.waits_for_a_line()) << "the final pause";
  terminal.type("");
  ASSERT_TRUE(terminal.ends_with(0));
  EXPECT_EQ(dir.read("out"), "ABCDEFG");
}

// Ctrl-D at a question ends the terminal's input: the program ends at once.
TEST(TerminalProgram, EndOfInputAtAQuestion) {
  if (!native_programs()) GTEST_SKIP() << "Linux pseudo-terminals only";
  ScratchDir dir;
  dir.write("in", "ABCDEFG");
  Terminal terminal(pavlen_path(), dir.path());
  ASSERT_TRUE(terminal.shows(start() + ask_input(true)));
  terminal.type("in");
  ASSERT_TRUE(terminal.shows(ask_output()));
  terminal.send("\x04");
  ASSERT_TRUE(terminal.ends_with(1));
  EXPECT_FALSE(dir.exists("out"));
}

// The output vanishes while the cut waits for its input (a pipe), so its
// size cannot be asked afterwards: the error on standard error, then the
// first question at once, with no size line and no pause.
TEST(TerminalProgram, OutputSizeUnknownAfterTheRun) {
  if (!native_programs()) GTEST_SKIP() << "Linux pipes only";
  ScratchDir dir;
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  // Held open for reading and writing, so that the program's open does not
  // wait and its read ends when this end is closed.
  int pipe_end = open(dir.file("pipe").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(pipe_end, 0);
  Terminal terminal(pavlen_path(), dir.path());

  ASSERT_TRUE(terminal.shows(start() + ask_input(true)));
  terminal.type("pipe");
  ASSERT_TRUE(terminal.shows(ask_output()));
  terminal.type("out");
  ASSERT_TRUE(terminal.shows(ask_size(true)));
  terminal.type("2");
  ASSERT_TRUE(terminal.shows(
      announce_and_ask("入力ファイル・サイズ=0 バイトを　レコード・サイズ=2 バイトで　\n"
                       "カットしたらレコード件数は 0件になります。\n")));
  ASSERT_EQ(unlink(dir.file("out").c_str()), 0);
  terminal.type("yes");
  ASSERT_TRUE(terminal.shows(console("カット処理中\n")));
  ASSERT_EQ(write(pipe_end, "ABC", 3), 3);
  close(pipe_end);
  ASSERT_TRUE(terminal.shows("stat: No such file or directory\r\n" + ask_input(true)));
  ASSERT_TRUE(terminal.waits_for_a_line());
  terminal.send("\x04");
  ASSERT_TRUE(terminal.ends_with(1));
}

}  // namespace
