// POSIX implementation of the platform layer.
#include "common/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

Handle standard_input_handle() { return STDIN_FILENO; }
Handle standard_output_handle() { return STDOUT_FILENO; }
Handle standard_error_handle() { return STDERR_FILENO; }

// Handle is pointer-sized to suit other systems too; here it simply carries a file descriptor.
static int fd_of(Handle handle) { return static_cast<int>(handle); }

// Opens a name, trying again when a signal interrupts the call, and sets *handle only on success.
// The mode 0666 matters only when O_CREAT makes a new file, and the process's umask then narrows
// it.
static int open_retrying(const char* name, int flags, Handle* handle) {
  int fd;
  do {
    fd = ::open(name, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  *handle = fd;
  return 0;
}

int open_for_reading(const char* name, Handle* handle) {
  // Kept in a local until the checks have passed, so the caller's handle stays unchanged on every
  // error.
  Handle opened = no_handle;
  if (int error = open_retrying(name, O_RDONLY, &opened)) return error;
  struct stat status;
  if (::fstat(fd_of(opened), &status) != 0) {
    // Saved before close, which may overwrite errno.
    int error = errno;
    ::close(fd_of(opened));
    return error;
  }
  // open with O_RDONLY succeeds on a directory and only a later read would fail, so the refusal
  // has to be made here.
  if (S_ISDIR(status.st_mode)) {
    ::close(fd_of(opened));
    return EISDIR;
  }
  *handle = opened;
  return 0;
}

// O_TRUNC is left out on purpose: if the name turned out to be the input, opening it would already
// have destroyed its content.
int open_for_writing(const char* name, Handle* handle) {
  return open_retrying(name, O_WRONLY | O_CREAT, handle);
}

int empty_file(Handle handle) {
  struct stat status;
  if (::fstat(fd_of(handle), &status) != 0) return errno;
  // An empty file, a new one above all, is left alone: cutting it to 0 all
  // the same makes ext4 write the whole new content out at close, as it
  // does for a file that was emptied and written again.
  if (!S_ISREG(status.st_mode) || status.st_size == 0) return 0;
  int result;
  do {
    result = ::ftruncate(fd_of(handle), 0);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// May return fewer bytes than asked for, which is not the end; only a count of 0 is. On an error
// *count is left as it was.
int read_some(Handle handle, char* bytes, std::size_t capacity, std::size_t* count) {
  ssize_t got;
  do {
    got = ::read(fd_of(handle), bytes, capacity);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return errno;
  *count = static_cast<std::size_t>(got);
  return 0;
}

int write_all(Handle handle, const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t put = ::write(fd_of(handle), bytes, count);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return EIO;  // a device that takes nothing would loop for ever
    // A write may take only part: with 10 bytes given and 4 taken, the next round offers the
    // remaining 6.
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
  return 0;
}

int close_handle(Handle handle) {
  // After EINTR the descriptor is already gone on Linux: never close twice.
  if (::close(fd_of(handle)) != 0 && errno != EINTR) return errno;
  return 0;
}

// Device and inode number together name a file, since inode numbers repeat across file systems.
// Two hard links to one file compare equal.
int identify(Handle handle, FileIdentity* identity) {
  struct stat status;
  if (::fstat(fd_of(handle), &status) != 0) return errno;
  identity->is_regular_file = S_ISREG(status.st_mode);
  identity->volume = static_cast<std::uint64_t>(status.st_dev);
  identity->file = static_cast<std::uint64_t>(status.st_ino);
  return 0;
}

int look_up_entry(const char* name, EntryKind* kind, std::int64_t* size) {
  struct stat status;
  // stat follows symbolic links, so the size is that of the file a link leads to.
  if (::stat(name, &status) != 0) return errno;
  if (S_ISREG(status.st_mode)) {
    *kind = EntryKind::regular_file;
    *size = static_cast<std::int64_t>(status.st_size);
  } else {
    *kind = S_ISDIR(status.st_mode) ? EntryKind::directory : EntryKind::other;
    *size = 0;
  }
  return 0;
}

bool is_console(Handle handle) { return ::isatty(fd_of(handle)) == 1; }

std::string running_program_path(const char* argument0) {
  char path[PATH_MAX];
  // readlink adds no zero byte and cuts a long path silently. A result that fills the buffer may
  // have been cut, so it is dropped in favour of argument 0.
  ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof path) {
    return std::string(path, static_cast<std::size_t>(length));
  }
  return argument0 != nullptr ? argument0 : "";
}

const char* error_text(int error) {
  // Several causes share one text here, so a name that is too long reads the same as a missing
  // file.
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
      return "No such file or directory";
    case EACCES:
    case EPERM:
      return "Permission denied";
    case EBUSY:
      return "Resource busy";
  }
  // A glibc function that returns null for an unknown number and, unlike strerror, does not
  // translate its text.
  const char* text = ::strerrordesc_np(error);
  return text != nullptr ? text : "Unknown error";
}

}  // namespace platform
