/*
 * Implements the sys layer on Windows with the same Status words as the POSIX side: failed maps
 * Windows error codes to them. Writes go out in chunks, reads loop until the end of the data, and
 * whole-file writes fill a temporary file from GetTempFileNameA in the target's folder, which is
 * then moved over the target.
 */
#include "sys.h"

#include <windows.h>

namespace sys {

namespace {

Status failed(DWORD err) {
  Status s;
  s.ok = false;
  switch (err) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_NAME:
  case ERROR_BAD_PATHNAME: s.why = "no such file or folder"; break;
  case ERROR_DIRECTORY: s.why = "a part of the path is not a folder"; break;
  case ERROR_ACCESS_DENIED:
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION: s.why = "permission denied"; break;
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL: s.why = "disk full"; break;
  case ERROR_WRITE_PROTECT: s.why = "read-only file system"; break;
  default: s.why = "system error " + std::to_string((unsigned long)err); break;
  }
  return s;
}

Status is_folder() {
  Status s;
  s.ok = false;
  s.why = "is a folder";
  return s;
}

bool write_all(HANDLE h, const char *p, size_t n) {
  while (n > 0) {
    // Each WriteFile call gets at most 1 MiB, which also keeps the count within a DWORD.
    DWORD chunk = n > 0x100000 ? 0x100000 : (DWORD)n, done = 0;
    if (!WriteFile(h, p, chunk, &done, nullptr))
      return false;
    // A write that stores nothing is reported as a full disk, as on POSIX.
    if (done == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    p += done;
    n -= done;
  }
  return true;
}

std::string folder_of(const std::string &path) {
  // A drive colon counts as a separator too, so "C:tune.mid" has the folder "C:".
  size_t slash = path.find_last_of("/\\:");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool is_directory(const std::string &path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

// Console bytes go out through WriteFile, unconverted; nothing to set up.
void console_init() {}

bool write_out(const std::string &bytes) {
  return write_all(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), bytes.size());
}

bool write_err(const std::string &bytes) {
  return write_all(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), bytes.size());
}

Status read_file(const std::string &path, std::string *bytes) {
  // Checked first, so a folder gets "is a folder" rather than whatever CreateFileA reports for it.
  if (is_directory(path))
    return is_folder();
  // FILE_SHARE_WRITE lets a file that another program holds open for writing still be read.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return failed(GetLastError());
  bytes->clear();
  char buf[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) {
      DWORD err = GetLastError();
      CloseHandle(h);
      if (err == ERROR_BROKEN_PIPE)
        break;  // the writer of a pipe has gone: the end of the data
      return failed(err);
    }
    if (got == 0)
      break;
    bytes->append(buf, got);
  }
  if (!CloseHandle(h))
    return failed(GetLastError());
  return Status();
}

Status write_file_whole(const std::string &path, const std::string &bytes) {
  // A folder at path is refused with the same words as in read_file.
  if (is_directory(path))
    return is_folder();
  std::string dir = folder_of(path);
  char tmp[MAX_PATH + 16];
  // GetTempFileNameA creates an empty, uniquely named file with the prefix "mbs" in the target's
  // folder ("." for a bare name), so the later move stays on one volume.
  if (GetTempFileNameA(dir.empty() ? "." : dir.c_str(), "mbs", 0, tmp) == 0) {
    DWORD err = GetLastError();
    // A folder that is not there at all: the same answer as on POSIX.
    if (err == ERROR_DIRECTORY &&
        GetFileAttributesA(dir.empty() ? "." : dir.c_str()) == INVALID_FILE_ATTRIBUTES)
      err = ERROR_PATH_NOT_FOUND;
    return failed(err);
  }
  // CREATE_ALWAYS reopens and truncates the empty file GetTempFileNameA made; it is deleted if
  // this fails.
  HANDLE h = CreateFileA(tmp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    DeleteFileA(tmp);
    return failed(err);
  }
  DWORD err = 0;
  // FlushFileBuffers puts the bytes on disk before they replace the target.
  if (!write_all(h, bytes.data(), bytes.size()) || !FlushFileBuffers(h))
    err = GetLastError();
  if (!CloseHandle(h) && err == 0)
    err = GetLastError();
  // MOVEFILE_REPLACE_EXISTING lets the move replace an existing target; MOVEFILE_WRITE_THROUGH
  // returns only once the move is done on disk.
  if (err == 0 &&
      !MoveFileExA(tmp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    err = GetLastError();
  if (err != 0) {
    DeleteFileA(tmp);
    return failed(err);
  }
  return Status();
}

bool same_file(const std::string &a, const std::string &b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  bool same = false;
  // Access 0 with all sharing opens only for attributes, and FILE_FLAG_BACKUP_SEMANTICS lets a
  // folder be opened too.
  HANDLE ha = CreateFileA(a.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  HANDLE hb = CreateFileA(b.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (ha != INVALID_HANDLE_VALUE && hb != INVALID_HANDLE_VALUE &&
      GetFileInformationByHandle(ha, &ia) && GetFileInformationByHandle(hb, &ib))
    same = ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
  if (ha != INVALID_HANDLE_VALUE)
    CloseHandle(ha);
  if (hb != INVALID_HANDLE_VALUE)
    CloseHandle(hb);
  return same;
}

}  // namespace sys
