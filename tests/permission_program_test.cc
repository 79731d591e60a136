// Files the user may not read, write or look into, with the programs run
// as an unprivileged user (through setpriv when the tests run as root):
// each refusal or report is the right one, and nothing on disk changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/expected_texts.h"
#include "tests/program_run.h"

namespace {

struct User {
  uid_t uid;
  gid_t gid;
  std::vector<std::string> command;  // what goes in front of a program to run it as the user
};

// The unprivileged user, or a reason why there is none.
bool unprivileged_user(User* user, std::string* why_not) {
  if (geteuid() != 0) {
    *user = {geteuid(), getegid(), {}};
    return true;
  }
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) {
    *why_not = "there is no user nobody to drop to";
    return false;
  }
  *user = {nobody->pw_uid,
           nobody->pw_gid,
           {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
            "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"}};
  // The user must reach the program and a folder of the test.
  ScratchDir dir;
  chmod(dir.path().c_str(), 0777);
  std::vector<std::string> probe(user->command.begin() + 1, user->command.end());
  probe.insert(probe.end(), {pavlen_path(), "/dev/null", "out", "3"});
  if (run(user->command[0], probe, dir.path()).status != 0) {
    *why_not = "setpriv is missing, or nobody cannot run the built programs";
    return false;
  }
  return true;
}

struct Program {
  std::string path;
  bool announces;
};

std::vector<Program> both_programs() {
  return {{pavlen_path(), true}, {unpavlen_path(), false}};
}

std::string report(const Program& program, int size) {
  return completion_report(program.announces ? ShownBy::cutter : ShownBy::restorer, RunMode::batch,
                           size, program.path);
}

// The input of every case; the cutter cuts it into 2 records and a leftover
// record, the restorer takes it for a cut file of record size 3.
const std::string sample = "ABC\r\nDEF\r\n";

std::string run_shown(const Program& program, int output_size) {
  std::string shown;
  if (program.announces) {
    shown = console(
        "入力ファイル・サイズ=10 バイトを　レコード・サイズ=3 バイトで　\n"
        "カットしたらレコード件数は 3件 と 最後１件のはぎれレコード(1バイト) "
        "になります。\n");
  }
  return shown + report(program, output_size);
}

class PermissionProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!native_programs()) GTEST_SKIP() << "Linux permissions only";
    std::string why_not;
    if (!unprivileged_user(&user_, &why_not)) GTEST_SKIP() << why_not;
    // The user works in "work" and may create files there.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(work().c_str(), 0777), 0);
    ASSERT_EQ(chmod(work().c_str(), 0777), 0);
    make("in", sample, 0644);
  }

  std::string work() const { return dir_.file("work"); }
  std::string path(const std::string& name) const { return work() + "/" + name; }

  // A file of the user's own with the given mode.
  void make(const std::string& name, const std::string& bytes, mode_t mode) {
    write_file(path(name), bytes);
    ASSERT_EQ(chown(path(name).c_str(), user_.uid, user_.gid), 0);
    ASSERT_EQ(chmod(path(name).c_str(), mode), 0);
  }

  // The bytes of a file of the user's, whatever its mode.
  std::string read_as_owner(const std::string& name) const {
    struct stat status;
    if (stat(path(name).c_str(), &status) != 0) return "(missing)";
    chmod(path(name).c_str(), 0600);
    std::string bytes = read_file(path(name));
    chmod(path(name).c_str(), status.st_mode & 07777);
    return bytes;
  }

  std::vector<std::string> command(const Program& program,
                                   const std::vector<std::string>& arguments) const {
    std::vector<std::string> words = user_.command;
    words.push_back(program.path);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
  }

  ProgramResult run_as_user(const Program& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = command(program, arguments);
    return run(words[0], std::vector<std::string>(words.begin() + 1, words.end()), work());
  }

  // Starts the program with its output streams in files; finish() collects them.
  pid_t start(const Program& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = command(program, arguments);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
      int in = open("/dev/null", O_RDONLY);
      int out = open(dir_.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open(dir_.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
          chdir(work().c_str()) != 0) {
        _exit(126);
      }
      execvp(argv[0], argv.data());
      _exit(127);
    }
    return child;
  }

  ProgramResult finish(pid_t child) {
    int status = 0;
    ProgramResult result;
    if (waitpid(child, &status, 0) != child) return result;
    result.signalled = WIFSIGNALED(status);
    result.status = result.signalled ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    result.out = dir_.read("stdout");
    result.err = dir_.read("stderr");
    return result;
  }

  User user_;
  ScratchDir dir_;
};

TEST_F(PermissionProgram, FilesTheUserMayNotOpenAreRefusedAndLeftAlone) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {"an input without read permission",
       {"secret", "out", "3"},
       "入力ファイルがオープンできません\n"},
      {"a read-only output", {"in", "readonly", "3"}, "出力ファイルがオープンできません\n"},
      {"an output in a folder without write permission",
       {"in", "locked/out", "3"},
       "出力ファイルがオープンできません\n"},
  };
  make("secret", sample, 0200);
  make("readonly", "OLD", 0444);
  ASSERT_EQ(mkdir(path("locked").c_str(), 0555), 0);
  for (const Program& program : both_programs()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(program.path + ": " + c.what);
      ProgramResult result = run_as_user(program, c.arguments);
      EXPECT_EQ(result.out, console(c.message));
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(read_file(path("in")), sample);
      EXPECT_EQ(read_as_owner("secret"), sample);
      EXPECT_EQ(read_as_owner("readonly"), "OLD");
      struct stat status;
      EXPECT_NE(stat(path("out").c_str(), &status), 0);
      EXPECT_NE(stat(path("locked/out").c_str(), &status), 0);
    }
  }
}

// A name can be opened and yet fail its size query: the program opens a
// FIFO in "hidden" and waits for the other end; meanwhile the folder loses
// its search permission, and the test opens the FIFO under a second name.
TEST_F(PermissionProgram, ASizeQueryBehindAFolderWithoutSearchPermissionIsReported) {
  const struct {
    const char* what;
    bool fifo_is_input;
  } cases[] = {
      {"the input's size: a refusal", true},
      {"the output's size after the run: a report, and status 2", false},
  };
  for (const Program& program : both_programs()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(program.path + ": " + c.what);
      const std::string hidden = path("hidden"), fifo = path("hidden/fifo");
      ASSERT_EQ(mkdir(hidden.c_str(), 0755), 0);
      ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
      ASSERT_EQ(chmod(fifo.c_str(), 0666), 0);
      ASSERT_EQ(link(fifo.c_str(), dir_.file("fifo").c_str()), 0);
      pid_t child =
          start(program, c.fifo_is_input ? std::vector<std::string>{"hidden/fifo", "out", "3"}
                                         : std::vector<std::string>{"in", "hidden/fifo", "3"});
      // Only the open of a FIFO without its other end waits there.
      std::string waiting;
      for (int waited_ms = 0; waiting != "wait_for_partner" && waited_ms < 20000; ++waited_ms) {
        usleep(1000);
        waiting = read_file("/proc/" + std::to_string(child) + "/wchan");
      }
      EXPECT_EQ(waiting, "wait_for_partner");
      ASSERT_EQ(chmod(hidden.c_str(), 0600), 0);
      int other_end = open(dir_.file("fifo").c_str(), c.fifo_is_input ? O_WRONLY : O_RDONLY);
      ProgramResult result = finish(child);
      std::string through_fifo;
      char bytes[4096];
      for (ssize_t got; !c.fifo_is_input && (got = read(other_end, bytes, sizeof bytes)) > 0;) {
        through_fifo.append(bytes, static_cast<std::size_t>(got));
      }
      close(other_end);

      EXPECT_EQ(result.err, "stat: Permission denied\r\n");
      if (c.fifo_is_input) {
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.status, 1);
        struct stat status;
        EXPECT_NE(stat(path("out").c_str(), &status), 0);
      } else {
        EXPECT_EQ(through_fifo, program.announces ? "ABC\r\n\r\nDE\r\nF\r\n\r\n" : "ABCDEF");
        EXPECT_EQ(result.out, run_shown(program, 0));
        EXPECT_EQ(result.status, 2);
      }
      EXPECT_EQ(read_file(path("in")), sample);
      ASSERT_EQ(chmod(hidden.c_str(), 0755), 0);
      ASSERT_EQ(unlink(dir_.file("fifo").c_str()), 0);
      ASSERT_EQ(unlink(fifo.c_str()), 0);
      ASSERT_EQ(rmdir(hidden.c_str()), 0);
    }
  }
}

}  // namespace
