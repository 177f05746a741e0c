/*
 * Writes the bytes to a temporary file beside the target, closes it and renames it over the
 * target. The target's own name is touched only by that last step, so a failure before it leaves
 * the old content in place. The helpers report failure through errno, which the caller turns into
 * the message.
 */
#include "tool/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr char kTemporarySuffix[] = ".tmpXXXXXX";

// The file's folder, so that the rename never crosses file systems.
int MakeTemporary(const std::string& path, std::string* temporary) {
  *temporary = path + kTemporarySuffix;
#ifdef _WIN32
  // The name is filled in place, so it needs a writable buffer with its own terminating zero.
  std::vector<char> name(temporary->begin(), temporary->end());
  name.push_back('\0');
  if (_mktemp_s(name.data(), name.size()) != 0) return -1;
  *temporary = name.data();
  // _O_EXCL fails if the name has been taken since it was picked, and _O_BINARY keeps line feeds
  // from being written as CR LF.
  return _open(temporary->c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  std::vector<char> name(temporary->begin(), temporary->end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  *temporary = name.data();
  // mkstemp makes it private; the file gets what a new file would.
  if (fd >= 0) {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives mode
    // 0644.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  return fd;
#endif
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
#ifdef _WIN32
    const int n = _write(fd, bytes.data() + done, static_cast<unsigned>(bytes.size() - done));
#else
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
#endif
    // A signal before any byte was written is no failure, so the write is tried again. A short
    // write just moves done forward.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool Close(int fd) {
#ifdef _WIN32
  return _close(fd) == 0;
#else
  return close(fd) == 0;
#endif
}

bool RenameOver(const std::string& from, const std::string& to) {
#ifdef _WIN32
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  // The caller reads errno, which MoveFileExA does not set.
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string* error) {
  std::string temporary;
  const int fd = MakeTemporary(path, &temporary);
  bool ok = fd >= 0;
  if (ok) {
    ok = WriteAll(fd, bytes);
    const int writeError = errno;
    // Close comes first in the expression so that it runs even after a failed write. The rename
    // must wait for it, since a failed close may mean lost data.
    ok = Close(fd) && ok;
    if (!ok && writeError) errno = writeError;
    ok = ok && RenameOver(temporary, path);
  }
  if (ok) return true;
  // Kept before the removal, which may change errno itself.
  const int reason = errno;
  if (fd >= 0) std::remove(temporary.c_str());
  *error = "cannot write " + path + ": " + std::strerror(reason);
  return false;
}
