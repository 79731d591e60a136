// A preload library for the fault-injection test: it counts the programs'
// calls of the file functions, or makes one chosen call fail, be
// interrupted or come back short, as a disk, a device or a signal could.
//
//   FAULT_COUNTS=path              counts every function's calls; written to
//                                  `path` as "name count" lines at exit
//   FAULT_FUNCTION=name            the function to disturb
//   FAULT_CALL=k                   its k-th call (from 1)
//   FAULT_KIND=error|interrupt|short
//   FAULT_ERROR=number             the error number for kind "error"
//
// An error or an interruption of close still closes the descriptor, as
// Linux does.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The values index both function_names and Plan::calls, so a new entry must take the same position
// in the name table, and function_count must stay last to give the array sizes.
enum Function {
  f_open,
  f_openat,
  f_read,
  f_write,
  f_close,
  f_fstat,
  f_stat,
  f_lstat,
  f_fstatat,
  f_ftruncate,
  f_readlink,
  f_isatty,
  function_count
};
// These spellings are what FAULT_FUNCTION is matched against and what the counts file shows. The
// 64-bit variants have no names of their own.
const char* const function_names[function_count] = {"open",    "openat",    "read",     "write",
                                                    "close",   "fstat",     "stat",     "lstat",
                                                    "fstatat", "ftruncate", "readlink", "isatty"};

enum class Kind { none, error, interrupt, short_count };

// One instance per process holds the settings and the running counts. The defaults disturb
// nothing: function -1 matches no entry, and call 0 never comes up because counting starts at 1.
struct Plan {
  bool loaded = false;
  const char* counts_path = nullptr;
  int function = -1;
  long call = 0;
  Kind kind = Kind::none;
  int error = EIO;
  long calls[function_count] = {};
};

// Reads the environment on first use, whichever intercepted call comes first, and not again, so
// later changes to the variables have no effect. An unknown function name or kind leaves its
// default in place.
Plan& plan() {
  static Plan p;
  if (!p.loaded) {
    p.loaded = true;
    p.counts_path = getenv("FAULT_COUNTS");
    if (const char* name = getenv("FAULT_FUNCTION")) {
      for (int i = 0; i < function_count; ++i) {
        if (strcmp(name, function_names[i]) == 0) p.function = i;
      }
    }
    if (const char* call = getenv("FAULT_CALL")) p.call = atol(call);
    if (const char* kind = getenv("FAULT_KIND")) {
      if (strcmp(kind, "error") == 0) p.kind = Kind::error;
      if (strcmp(kind, "interrupt") == 0) p.kind = Kind::interrupt;
      if (strcmp(kind, "short") == 0) p.kind = Kind::short_count;
    }
    if (const char* error = getenv("FAULT_ERROR")) p.error = atoi(error);
  }
  return p;
}

// Counts a call and says how it is to be disturbed.
Kind next_call(Function function) {
  Plan& p = plan();
  // Counted before the comparison, so with FAULT_CALL=3 the third call is hit and the fourth goes
  // through again. Undisturbed calls count too.
  long number = ++p.calls[function];
  return p.function == function && number == p.call ? p.kind : Kind::none;
}

template <typename Pointer>
Pointer real(const char* name) {
  // RTLD_NEXT starts the search after this library; a plain lookup could find the wrapper itself
  // and recurse without end.
  return reinterpret_cast<Pointer>(dlsym(RTLD_NEXT, name));
}

// -1 with errno set as the plan says; for the kinds that have no meaning
// for a function, the call goes through.
bool fails(Kind kind) {
  if (kind == Kind::error) {
    errno = plan().error;
    return true;
  }
  if (kind == Kind::interrupt) {
    errno = EINTR;
    return true;
  }
  return false;
}

// The directory matters for f_openat only. A disturbed call returns before the real one, so no
// file is created or truncated.
int open_with(const char* symbol, Function function, int directory, const char* path, int flags,
              mode_t mode) {
  if (fails(next_call(function))) return -1;
  if (function == f_openat) {
    return real<int (*)(int, const char*, int, ...)>(symbol)(directory, path, flags, mode);
  }
  return real<int (*)(const char*, int, ...)>(symbol)(path, flags, mode);
}

mode_t mode_argument(int flags, va_list arguments) {
  // The caller passes a mode only with these flags, and reading an absent argument is undefined.
  // O_TMPFILE consists of several bits, one shared with O_DIRECTORY, hence the comparison with the
  // whole mask.
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

ssize_t transfer(const char* symbol, Function function, int fd, void* bytes, size_t count) {
  Kind kind = next_call(function);
  if (fails(kind)) return -1;
  // A count of 7 becomes 3, but 1 stays 1: a request for 0 bytes would make a read look like the
  // end of the file.
  if (kind == Kind::short_count && count > 1) count /= 2;
  return real<ssize_t (*)(int, void*, size_t)>(symbol)(fd, bytes, count);
}

// Gives -1 for a disturbed call. Otherwise the wrappers pass 0, which makes their ?: (a GNU
// extension that yields its left side unless that is 0) go on to the real function.
int look_up(Function function, int result_if_through) {
  return fails(next_call(function)) ? -1 : result_if_through;
}

// Runs at normal process exit. It uses the real functions directly, so writing the counts is
// neither counted nor disturbed.
__attribute__((destructor)) void write_counts() {
  Plan& p = plan();
  if (p.counts_path == nullptr) return;
  auto real_open = real<int (*)(const char*, int, ...)>("open");
  auto real_write = real<ssize_t (*)(int, const void*, size_t)>("write");
  auto real_close = real<int (*)(int)>("close");
  int fd = real_open(p.counts_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  for (int i = 0; i < function_count; ++i) {
    char line[64];
    // Functions never called are written too, with a count of 0.
    int length = snprintf(line, sizeof line, "%s %ld\n", function_names[i], p.calls[i]);
    if (real_write(fd, line, static_cast<size_t>(length)) != length) break;
  }
  real_close(fd);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  // The optional mode is unpacked here because a variadic call cannot be forwarded as it stands.
  mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  return open_with("open", f_open, AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  // Shares the f_open counter with open: one call of each makes calls 1 and 2.
  return open_with("open64", f_open, AT_FDCWD, path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  return open_with("openat", f_openat, directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  return open_with("openat64", f_openat, directory, path, flags, mode);
}

ssize_t read(int fd, void* bytes, size_t count) {
  return transfer("read", f_read, fd, bytes, count);
}

ssize_t write(int fd, const void* bytes, size_t count) {
  // The cast only lets write share transfer with read; the real write does not change the bytes.
  return transfer("write", f_write, fd, const_cast<void*>(bytes), count);
}

int close(int fd) {
  Kind kind = next_call(f_close);
  int result = real<int (*)(int)>("close")(fd);
  // fails comes after the real close so that the errno it sets is not overwritten. The real result
  // is dropped when the call is disturbed.
  return fails(kind) ? -1 : result;
}

int fstat(int fd, struct stat* status) {
  return look_up(f_fstat, 0) ?: real<int (*)(int, struct stat*)>("fstat")(fd, status);
}

int fstat64(int fd, struct stat64* status) {
  return look_up(f_fstat, 0) ?: real<int (*)(int, struct stat64*)>("fstat64")(fd, status);
}

int stat(const char* path, struct stat* status) {
  return look_up(f_stat, 0) ?: real<int (*)(const char*, struct stat*)>("stat")(path, status);
}

int stat64(const char* path, struct stat64* status) {
  return look_up(f_stat, 0) ?: real<int (*)(const char*, struct stat64*)>("stat64")(path, status);
}

int lstat(const char* path, struct stat* status) {
  return look_up(f_lstat, 0) ?: real<int (*)(const char*, struct stat*)>("lstat")(path, status);
}

int lstat64(const char* path, struct stat64* status) {
  return look_up(f_lstat, 0) ?: real<int (*)(const char*, struct stat64*)>("lstat64")(path, status);
}

int fstatat(int directory, const char* path, struct stat* status, int flags) {
  return look_up(f_fstatat, 0)
             ?: real<int (*)(int, const char*, struct stat*, int)>("fstatat")(directory, path,
                                                                              status, flags);
}

int fstatat64(int directory, const char* path, struct stat64* status, int flags) {
  return look_up(f_fstatat, 0)
             ?: real<int (*)(int, const char*, struct stat64*, int)>("fstatat64")(directory, path,
                                                                                  status, flags);
}

int ftruncate(int fd, off_t length) {
  // A disturbed call leaves the file's length as it was.
  return look_up(f_ftruncate, 0) ?: real<int (*)(int, off_t)>("ftruncate")(fd, length);
}

int ftruncate64(int fd, off64_t length) {
  return look_up(f_ftruncate, 0) ?: real<int (*)(int, off64_t)>("ftruncate64")(fd, length);
}

ssize_t readlink(const char* path, char* bytes, size_t capacity) {
  return look_up(f_readlink, 0)
             ?: real<ssize_t (*)(const char*, char*, size_t)>("readlink")(path, bytes, capacity);
}

// The ?: form of the other wrappers would return -1 here, which a caller testing for non-zero
// takes as a terminal.
int isatty(int fd) {
  // A failed isatty says "not a terminal".
  return look_up(f_isatty, 0) < 0 ? 0 : real<int (*)(int)>("isatty")(fd);
}

}  // extern "C"
