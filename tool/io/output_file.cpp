#include "tool/io/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tool/text/text_form.h"

#ifdef _WIN32
#include <windows.h>

#include "tool/io/console.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

WriteStepHook stepHook = nullptr;

bool StepAllowed(WriteStep step) {
  if (!stepHook || stepHook(step)) return true;
  errno = EIO;
  return false;
}

std::string Refusal(const std::string& path, const std::string& reason) {
  return "cannot write " + ShownName(path) + ": " + reason;
}

#ifdef _WIN32

constexpr char kReadOnlyReason[] = "the file is read-only (its read-only attribute is set)";
// What a new name of the folder may have; kept when the target is replaced.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr int kTemporaryTries = 100;

struct ErrnoOf {
  DWORD error;
  int value;
};
// The system's errors as the C library names them, so that the reasons read
// alike on every platform.
constexpr ErrnoOf kErrnoOf[] = {{ERROR_FILE_NOT_FOUND, ENOENT},
                                {ERROR_PATH_NOT_FOUND, ENOENT},
                                {ERROR_INVALID_NAME, ENOENT},
                                {ERROR_BAD_NETPATH, ENOENT},
                                {ERROR_ACCESS_DENIED, EACCES},
                                {ERROR_SHARING_VIOLATION, EACCES},
                                {ERROR_LOCK_VIOLATION, EACCES},
                                {ERROR_WRITE_PROTECT, EROFS},
                                {ERROR_DISK_FULL, ENOSPC},
                                {ERROR_HANDLE_DISK_FULL, ENOSPC},
                                {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG}};

int ErrnoFromSystem(DWORD error) {
  for (const ErrnoOf& e : kErrnoOf) {
    if (e.error == error) return e.value;
  }
  return EIO;
}

std::wstring Wide(const std::string& path) {
  const std::u16string wide = Utf16FromUtf8(path);
  return std::wstring(wide.begin(), wide.end());
}

bool WriteAll(HANDLE file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    constexpr std::size_t kMostPerCall = 1 << 30;
    const DWORD part = static_cast<DWORD>(std::min(kMostPerCall, bytes.size() - done));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, part, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

// Ctrl-C and the console's close wait while a file is between its old and
// its new text; the process then ends as it would have.
volatile LONG interruptedBy = -1;
volatile LONG writing = 0;

BOOL WINAPI HoldInterrupt(DWORD event) {
  if (!writing) return FALSE;
  InterlockedExchange(&interruptedBy, static_cast<LONG>(event));
  return TRUE;
}

void HoldInterrupts() {
  InterlockedExchange(&writing, 1);
  SetConsoleCtrlHandler(HoldInterrupt, TRUE);
}

void ReleaseInterrupts() {
  InterlockedExchange(&writing, 0);
  SetConsoleCtrlHandler(HoldInterrupt, FALSE);
  if (interruptedBy >= 0) ExitProcess(STATUS_CONTROL_C_EXIT);
}

bool SystemFailed() {
  errno = ErrnoFromSystem(GetLastError());
  return false;
}

bool WriteDirectly(const std::wstring& target, const std::string& bytes) {
  HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return SystemFailed();
  const bool ok = WriteAll(file, bytes) || SystemFailed();
  CloseHandle(file);
  return ok;
}

bool ReadAll(HANDLE file, std::string* bytes) {
  char chunk[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) return SystemFailed();
    if (got == 0) return true;
    bytes->append(chunk, got);
  }
}

bool Rewrite(HANDLE file, const std::string& bytes) {
  return (SetFilePointer(file, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER && WriteAll(file, bytes) &&
          StepAllowed(WriteStep::kWritten) && SetEndOfFile(file) && FlushFileBuffers(file)) ||
         SystemFailed();
}

// Every link sees the new text, so it goes into the file itself; the old
// text is kept to put back should the write fail.
bool WriteInPlace(const std::wstring& target, const std::string& bytes, std::string* reason) {
  HANDLE file = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return SystemFailed();
  std::string old;
  if (!ReadAll(file, &old)) {
    CloseHandle(file);
    return false;
  }
  HoldInterrupts();
  bool ok = Rewrite(file, bytes) && StepAllowed(WriteStep::kSynced);
  if (!ok) {
    const int saved = errno;
    const WriteStepHook hook = stepHook;
    stepHook = nullptr;
    if (!Rewrite(file, old))
      *reason = std::string(std::strerror(saved)) + "; the old text could not be put back either";
    stepHook = hook;
    errno = saved;
  }
  CloseHandle(file);
  ReleaseInterrupts();
  return ok;
}

// A temporary file in the target's folder, renamed over the target once it
// is whole on disk, with the target's attributes.
bool ReplaceWhole(const std::wstring& target, bool exists, DWORD attributes, const std::string& bytes) {
  std::wstring folder = target;
  const std::size_t slash = folder.find_last_of(L"\\/:");
  folder = slash == std::wstring::npos ? std::wstring(L".\\") : folder.substr(0, slash + 1);
  HoldInterrupts();
  std::wstring name;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int i = 0; i < kTemporaryTries && file == INVALID_HANDLE_VALUE; ++i) {
    name = folder + L".tq571res-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount() + i) + L".tmp";
    file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    SystemFailed();
    ReleaseInterrupts();
    return false;
  }
  bool ok = (WriteAll(file, bytes) || SystemFailed()) && StepAllowed(WriteStep::kWritten) &&
            (FlushFileBuffers(file) || SystemFailed()) && StepAllowed(WriteStep::kSynced);
  CloseHandle(file);
  // No attribute at all is written as "normal", the only one that stands alone.
  const DWORD kept = attributes & kKeptAttributes;
  if (ok && exists) ok = SetFileAttributesW(name.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL) || SystemFailed();
  ok = ok && (MoveFileExW(name.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
              SystemFailed());
  if (!ok) {
    const int saved = errno;
    DeleteFileW(name.c_str());
    errno = saved;
  }
  ReleaseInterrupts();
  return ok;
}

// The file a handle is open on, its links followed; empty where the system
// cannot tell (before Vista).
std::wstring FinalPath(HANDLE file) {
  using FinalPathName = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
  const auto get = reinterpret_cast<FinalPathName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
  if (!get) return std::wstring();
  std::vector<wchar_t> name(MAX_PATH);
  DWORD length = get(file, name.data(), static_cast<DWORD>(name.size()), 0);
  if (length >= name.size()) {
    name.resize(length + 1);
    length = get(file, name.data(), static_cast<DWORD>(name.size()), 0);
  }
  return length > 0 && length < name.size() ? std::wstring(name.data(), length) : std::wstring();
}

#else

constexpr char kTemporaryName[] = "/.tq571res-XXXXXX";

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
// The longest chain of symbolic links followed, as the system's own limit.
constexpr int kMostLinks = 40;
constexpr std::size_t kLongestLink = 4096;
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kModeBits = 07777;
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Interrupts wait while a file is between its old and its new text; once
// released, they end the process as they would have.
void HoldInterrupts(sigset_t* before) {
  sigset_t held;
  sigemptyset(&held);
  for (int s : kInterrupts) sigaddset(&held, s);
  sigprocmask(SIG_BLOCK, &held, before);
}

void ReleaseInterrupts(const sigset_t* before) {
  const int saved = errno;
  sigprocmask(SIG_SETMASK, before, nullptr);
  errno = saved;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// From the file's start, over what it held.
bool WriteFromStart(int fd, const std::string& bytes) { return lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes); }

bool CloseKeepingError(int fd, bool ok) {
  const int saved = errno;
  const bool closed = close(fd) == 0;
  if (!ok) errno = saved;
  return ok && closed;
}

// The file a path names once its symbolic links are followed: the file
// itself, or the missing one a dangling link points at.
bool FollowLinks(const std::string& path, std::string* target) {
  std::string at = path;
  for (int i = 0; i < kMostLinks; ++i) {
    struct stat info;
    if (lstat(at.c_str(), &info) != 0) {
      if (errno != ENOENT) return false;
      *target = at;
      return true;
    }
    if (!S_ISLNK(info.st_mode)) {
      *target = at;
      return true;
    }
    char link[kLongestLink + 1];
    const ssize_t length = readlink(at.c_str(), link, sizeof link);
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) == sizeof link) {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::string to(link, static_cast<std::size_t>(length));
    const std::size_t slash = at.rfind('/');
    at = to[0] == '/' || slash == std::string::npos ? to : at.substr(0, slash + 1) + to;
  }
  errno = ELOOP;
  return false;
}

// Root may write any file; a file without any write permission is still
// read-only to it, as editors hold it.
bool ReadOnly(const std::string& target, const struct stat& info) {
  errno = 0;
  return access(target.c_str(), W_OK) != 0 || (info.st_mode & kWriteBits) == 0;
}

bool WriteDirectly(const std::string& target, const std::string& bytes) {
  const int fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  return CloseKeepingError(fd, WriteAll(fd, bytes));
}

// Every link sees the new text, so it goes into the file itself; the old
// text is kept to put back should the write fail.
bool WriteInPlace(const std::string& target, const std::string& bytes, std::string* reason) {
  const int fd = open(target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string old;
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return CloseKeepingError(fd, false);
    if (n == 0) break;
    old.append(chunk, static_cast<std::size_t>(n));
  }
  sigset_t before;
  HoldInterrupts(&before);
  bool ok = WriteFromStart(fd, bytes) && StepAllowed(WriteStep::kWritten) &&
            ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0 && StepAllowed(WriteStep::kSynced);
  if (!ok) {
    const int saved = errno;
    const bool restored =
        WriteFromStart(fd, old) && ftruncate(fd, static_cast<off_t>(old.size())) == 0 && fsync(fd) == 0;
    if (!restored) *reason = std::string(std::strerror(saved)) + "; the old text could not be put back either";
    errno = saved;
  }
  ok = CloseKeepingError(fd, ok);
  ReleaseInterrupts(&before);
  return ok;
}

// A temporary file in the target's folder, so that the rename never
// crosses file systems, renamed over the target once it is whole on disk.
bool ReplaceWhole(const std::string& target, const struct stat* old, const std::string& bytes) {
  const std::string folder = FolderOf(target);
  std::string name = (folder == "/" ? std::string() : folder) + kTemporaryName;
  sigset_t before;
  HoldInterrupts(&before);
  const int fd = mkstemp(&name[0]);
  if (fd < 0) {
    ReleaseInterrupts(&before);
    return false;
  }
  mode_t mode;
  if (old) {
    // The owner first: a change of owner clears the set-ID bits. Where the
    // owner is not ours to give, the group alone; else the file is the
    // user's, as any new one.
    const bool owned =
        fchown(fd, old->st_uid, old->st_gid) == 0 || fchown(fd, static_cast<uid_t>(-1), old->st_gid) == 0;
    static_cast<void>(owned);
    mode = old->st_mode & kModeBits;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && StepAllowed(WriteStep::kWritten) && fsync(fd) == 0 &&
            StepAllowed(WriteStep::kSynced);
  ok = CloseKeepingError(fd, ok) && rename(name.c_str(), target.c_str()) == 0;
  if (ok) {
    // The rename is on disk only once the folder is; it has happened either way.
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
      fsync(folderFd);
      close(folderFd);
    }
  } else {
    const int saved = errno;
    unlink(name.c_str());
    errno = saved;
  }
  ReleaseInterrupts(&before);
  return ok;
}

#endif

}  // namespace

void SetWriteStepHook(WriteStepHook hook) { stepHook = hook; }

#ifdef _WIN32

bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string* error) {
  const std::wstring wide = Wide(path);
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE probe = CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const DWORD probeError = GetLastError();
  if (probe == INVALID_HANDLE_VALUE && probeError != ERROR_FILE_NOT_FOUND) {
    // CON and its like open only with the access they are for.
    probe = CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) SetLastError(probeError);
  }
  std::string reason;
  bool ok;
  if (probe == INVALID_HANDLE_VALUE) {
    ok = GetLastError() == ERROR_FILE_NOT_FOUND ? ReplaceWhole(wide, false, 0, bytes) : SystemFailed();
  } else if (GetFileType(probe) != FILE_TYPE_DISK) {
    CloseHandle(probe);
    ok = WriteDirectly(wide, bytes);
  } else {
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(probe, &info) != 0;
    std::wstring target = FinalPath(probe);
    if (target.empty()) target = wide;
    CloseHandle(probe);
    if (!known) {
      ok = SystemFailed();
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      errno = EISDIR;
      ok = false;
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
      reason = kReadOnlyReason;
      ok = false;
    } else if (info.nNumberOfLinks > 1) {
      ok = WriteInPlace(target, bytes, &reason);
    } else {
      ok = ReplaceWhole(target, true, info.dwFileAttributes, bytes);
    }
  }
  if (ok) return true;
  *error = Refusal(path, reason.empty() ? std::strerror(errno) : reason);
  return false;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION info[2]{};
  const std::string* paths[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    HANDLE file = CreateFileW(Wide(*paths[i]).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(file, &info[i]) != 0 && GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    if (!known) return false;
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

#else

bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string* error) {
  std::string target;
  if (!FollowLinks(path, &target)) {
    *error = Refusal(path, std::strerror(errno));
    return false;
  }
  struct stat info;
  const bool exists = stat(target.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) {
    *error = Refusal(path, std::strerror(errno));
    return false;
  }
  std::string reason;
  bool ok;
  if (!exists) {
    ok = ReplaceWhole(target, nullptr, bytes);
  } else if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    ok = false;
  } else if (!S_ISREG(info.st_mode)) {
    ok = WriteDirectly(target, bytes);
  } else if (ReadOnly(target, info)) {
    if (errno == EROFS) {
      reason = std::strerror(EROFS);
    } else {
      char mode[sizeof "(mode 07777)"];
      std::snprintf(mode, sizeof mode, "(mode %04o)", static_cast<unsigned>(info.st_mode & kModeBits));
      reason = std::string("the file is read-only ") + mode;
    }
    ok = false;
  } else if (info.st_nlink > 1) {
    ok = WriteInPlace(target, bytes, &reason);
  } else {
    ok = ReplaceWhole(target, &info, bytes);
  }
  if (ok) return true;
  *error = Refusal(path, reason.empty() ? std::strerror(errno) : reason);
  return false;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

#endif
