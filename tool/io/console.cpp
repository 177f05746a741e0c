#include "tool/io/console.h"

#include "tool/text/text_form.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
#else
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// The stream's console, or nullptr. A pipe or a file is never handed to a
// console call: only a character device may be a console.
HANDLE ConsoleOf(std::FILE* stream, DWORD* mode) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || GetFileType(handle) != FILE_TYPE_CHAR) return nullptr;
  return GetConsoleMode(handle, mode) ? handle : nullptr;
}
#endif

}  // namespace

void UseBinaryStandardStreams() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
}

bool ColourTerminal(std::FILE* stream) {
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour && *noColour) return false;
#ifdef _WIN32
  DWORD mode = 0;
  HANDLE handle = ConsoleOf(stream, &mode);
  return handle && SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

void PassOn(OutputStream* stream, std::size_t least) {
  if (stream->text->empty() || stream->text->size() < least) return;
  if (stream->error == 0) {
    errno = 0;
    if (!WriteText(stream->file, *stream->text)) stream->error = errno != 0 ? errno : EIO;
  }
  stream->text->clear();
}

bool WriteText(std::FILE* stream, const std::string& text) {
#ifdef _WIN32
  DWORD mode = 0;
  if (HANDLE handle = ConsoleOf(stream, &mode)) {
    std::fflush(stream);
    const std::u16string wide = Utf16FromUtf8(text);
    // Consoles take a bounded amount per call.
    constexpr std::size_t kConsoleChunk = 8192;
    for (std::size_t done = 0; done < wide.size();) {
      DWORD count = static_cast<DWORD>(std::min(kConsoleChunk, wide.size() - done));
      // Never split a surrogate pair between two calls.
      if (count == kConsoleChunk && wide[done + count - 1] >= 0xD800 && wide[done + count - 1] <= 0xDBFF) --count;
      DWORD written = 0;
      if (!WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(wide.data() + done), count, &written, nullptr) ||
          written == 0) {
        return false;
      }
      done += written;
    }
    return true;
  }
#endif
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

std::size_t ReadSome(std::FILE* stream, char* buffer, std::size_t capacity) {
#ifdef _WIN32
  const int fd = _fileno(stream);
  if (fd >= 0) {
    const int got = _read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(capacity, 1 << 30)));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
#else
  const int fd = fileno(stream);
  if (fd >= 0) {
    for (;;) {
      const ssize_t got = read(fd, buffer, capacity);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) return 0;
    }
  }
#endif
  // A stream of no descriptor, such as one in memory, never waits.
  return std::fread(buffer, 1, capacity, stream);
}

bool InputWaiting(std::FILE* stream) {
#ifdef _WIN32
  const int fd = _fileno(stream);
  if (fd < 0) return false;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD available = 0;
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_PIPE &&
         PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) && available != 0;
#else
  const int fd = fileno(stream);
  struct stat kind {};
  // A file's bytes are all there already: only a pipe's or a socket's can be on their way.
  if (fd < 0 || fstat(fd, &kind) != 0 || !(S_ISFIFO(kind.st_mode) || S_ISSOCK(kind.st_mode))) return false;
  pollfd wait{fd, POLLIN, 0};
  return poll(&wait, 1, 0) > 0 && (wait.revents & POLLIN) != 0;
#endif
}

void IgnoreBrokenPipes() {
#ifndef _WIN32
  signal(SIGPIPE, SIG_IGN);
#endif
}
