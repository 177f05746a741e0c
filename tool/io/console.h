// The tool's standard streams. Its text is UTF-8; on Windows the streams
// carry exactly the bytes the tool means, and a console gets the text
// through its wide-character call, so that it shows right in any code page.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Windows: no CR LF translation and no Ctrl-Z end on standard input,
// output and error. Elsewhere nothing to do.
void UseBinaryStandardStreams();

// Whether the stream is a terminal that shows colour (on Windows, a console
// that takes escape sequences once asked to), and NO_COLOR is not set.
bool ColourTerminal(std::FILE* stream);

// Writes text to the stream: to a Windows console as UTF-16, anywhere else
// byte for byte. False when the write failed.
bool WriteText(std::FILE* stream, const std::string& text);

// Standard output on its way out. A command that prints much hands its text
// on in pieces, so that a long report is never held whole.
struct OutputStream {
  std::string* text;  // what is not written yet
  std::FILE* file;    // where it goes
  int error;          // errno of the first write that failed; 0: none
};

// What is worth a write of its own.
constexpr std::size_t kPassOnSize = 1 << 16;

// Writes the text and empties it once it holds at least `least` bytes (0:
// whatever it holds). Call it only at the end of a line, so that a console
// is never given part of a character. After a failed write the text is
// dropped: the failure stays in error.
void PassOn(OutputStream* stream, std::size_t least);

// Standard input as it comes, for a server that answers message by message:
// the bytes that are there, up to capacity, waiting for at least one; 0 at
// the end of input or on a failed read.
std::size_t ReadSome(std::FILE* stream, char* buffer, std::size_t capacity);

// Whether bytes wait in the pipe (or socket) that a read would take at
// once; false for a file, whose bytes are all there.
bool InputWaiting(std::FILE* stream);

// A write to a reader that has gone away fails (EPIPE) rather than ending
// the process. Elsewhere nothing to do.
void IgnoreBrokenPipes();
