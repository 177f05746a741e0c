/*
 * Carries UTF-8 text to output streams, with a separate path for the Windows console. Text
 * gathered in an OutputStream leaves through PassOn, which hands it to WriteText; that converts it
 * to UTF-16 for a Windows console and otherwise writes the bytes unchanged. The first error stays
 * in the OutputStream, and while it is set PassOn writes nothing more.
 */
#include "tool/console.h"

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
#include <unistd.h>
#endif

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The length of the valid sequence at text[i], and its code point; 0 when none starts there.
std::size_t DecodeOne(std::string_view text, std::size_t i, char32_t* code) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  std::size_t length;
  char32_t value;
  char32_t least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // Refuses overlong forms (E0 80 80 gives 0, below 0x800), surrogates, and values past the end of
  // Unicode.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return length;
}

}  // namespace

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    const std::size_t length = DecodeOne(text, i, &code);
    if (length == 0) {
      wide += kReplacement;
      // Skipping a single byte lets a valid sequence right after a bad byte be found. E2 82 cut
      // off at the end gives two replacements.
      ++i;
      continue;
    }
    i += length;
    if (code < 0x10000) {
      wide += static_cast<char16_t>(code);
    } else {
      // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
      code -= 0x10000;
      wide += static_cast<char16_t>(0xD800 + (code >> 10));
      wide += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
  }
  return wide;
}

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
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
  // Escape sequences count as supported only if the console accepts this mode, which stays set
  // afterwards.
  return SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

void PassOn(OutputStream* stream, std::size_t least) {
  if (stream->text->empty() || stream->text->size() < least) return;
  if (stream->error == 0) {
    // A failed console write need not set errno, so an old value is cleared first and zero is
    // reported as EIO.
    errno = 0;
    if (!WriteText(stream->file, *stream->text)) stream->error = errno != 0 ? errno : EIO;
  }
  // Cleared after a failure too, or the buffer would keep growing.
  stream->text->clear();
}

bool WriteText(std::FILE* stream, const std::string& text) {
#ifdef _WIN32
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    // Bytes still in the stream's buffer must appear before text that bypasses it.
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
  // Flushing makes a failed write show here and not at some later call.
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}
