/*
 * Implements the sys layer on POSIX: console writes go through a retrying write loop, reads take a
 * whole file in 64 KiB chunks, and whole-file writes go to a temporary sibling that rename puts in
 * place. Every failure becomes a Status whose words come from the errno mapping in failed.
 */
#include "sys.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

Status failed(int err) {
  Status s;
  s.ok = false;
  // Errors not named here keep their number, so messages still tell them apart.
  switch (err) {
  case ENOENT: s.why = "no such file or folder"; break;
  case ENOTDIR: s.why = "a part of the path is not a folder"; break;
  case EACCES:
  case EPERM: s.why = "permission denied"; break;
  case EISDIR: s.why = "is a folder"; break;
  case ENOSPC: s.why = "disk full"; break;
  case EFBIG: s.why = "too large for the file-size limit"; break;
  case EROFS: s.why = "read-only file system"; break;
  case EIO: s.why = "input/output error"; break;
  default: s.why = "system error " + std::to_string(err); break;
  }
  return s;
}

bool write_all(int fd, const char *p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    // A write interrupted by a signal before storing anything is tried again.
    if (w < 0 && errno == EINTR)
      continue;
    if (w <= 0) {
      if (w == 0)
        errno = ENOSPC;  // a write that stores nothing: the disk is full
      return false;
    }
    p += w;
    n -= (size_t)w;
  }
  return true;
}

std::string folder_of(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// A closed pipe and a file-size limit then show as write errors (EPIPE,
// EFBIG), which the callers report, rather than as signals that end the
// program with a temporary file left behind.
void console_init() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

bool write_out(const std::string &bytes) { return write_all(1, bytes.data(), bytes.size()); }

bool write_err(const std::string &bytes) { return write_all(2, bytes.data(), bytes.size()); }

Status read_file(const std::string &path, std::string *bytes) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0)
    return failed(errno);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    return failed(err);
  }
  // open for reading succeeds on a folder, so folders are refused here with the same words the
  // Windows side gives.
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    return failed(EISDIR);
  }
  bytes->clear();
  // Only a regular file's size is known ahead; a pipe or device is read until read returns 0.
  if (S_ISREG(st.st_mode))
    bytes->reserve((size_t)st.st_size);
  char buf[65536];
  for (;;) {
    ssize_t r = read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR)
      continue;
    if (r < 0) {
      int err = errno;
      close(fd);
      return failed(err);
    }
    if (r == 0)
      break;
    bytes->append(buf, (size_t)r);
  }
  if (close(fd) != 0)
    return failed(errno);
  return Status();
}

Status write_file_whole(const std::string &path, const std::string &bytes) {
  // The temporary file sits in the same folder so that rename replaces the target in place:
  // "out/t.mid" gives "out/.t.mid.XXXXXX".
  std::string base = path.substr(folder_of(path).size());
  std::string tmp = folder_of(path) + "." + base + ".XXXXXX";
  int fd = mkstemp(&tmp[0]);
  if (fd < 0)
    return failed(errno);
  // mkstemp makes the file private; give it the mode a new file would get.
  mode_t mask = umask(0);
  umask(mask);
  int err = 0;
  // fsync comes before rename, so the new contents are on disk before they replace the old file.
  if (fchmod(fd, 0666 & ~mask) != 0 || !write_all(fd, bytes.data(), bytes.size()) ||
      fsync(fd) != 0)
    err = errno;
  // The first error is kept; a close failure counts only when nothing failed earlier.
  if (close(fd) != 0 && err == 0)
    err = errno;
  if (err == 0 && rename(tmp.c_str(), path.c_str()) != 0)
    err = errno;
  if (err != 0) {
    unlink(tmp.c_str());
    return failed(err);
  }
  return Status();
}

bool same_file(const std::string &a, const std::string &b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace sys
