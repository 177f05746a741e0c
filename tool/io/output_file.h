// The one writer of every file a command writes. Nothing is ever lost to
// it: a target it cannot write safely is refused and left as it was.
//   - a regular file is replaced whole: a temporary file in its folder,
//     written and synced, renamed over it, the folder synced; its mode, and
//     where the process may set them its owner and group (on Windows its
//     attributes), are kept;
//   - a symbolic link: the file it points to is written so, and the link stays;
//   - a file with several hard links is written in place, once the whole
//     text is ready, so that every name sees it; should the write fail, the
//     old text is put back;
//   - a device, a FIFO or a socket (on Windows NUL, CON and the like) is
//     written directly, never replaced;
//   - a folder, a missing folder, or a file the user may not write (its
//     write permission, or on Windows its read-only attribute) is an error
//     with the reason.
// An interrupt (SIGINT, SIGTERM, Ctrl-C) while a file is written waits
// until the target is whole, old or new, and no temporary file is left.
#pragma once

#include <string>

// How a written file is treated, for the help of every option that writes one.
constexpr char kWrittenFileHelp[] =
    "whole or not at all, keeping its mode; through a link the file it points at, a file with several hard "
    "links in place (every name sees it), a device or FIFO directly; a read-only file is refused";

// False with "cannot write PATH: reason" when the file could not be
// written; the target is then as it was.
bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string* error);

// True when both paths name one existing file, through links too.
bool IsSameFile(const std::string& a, const std::string& b);

// For tests: the points of a write where a failure or an interrupt may come.
// The hook is called at each; returning false fails that step as a full
// disk would.
enum class WriteStep {
  kWritten,  // the new text is written (to the temporary file, or in place)
  kSynced,   // and synced, before the rename
};
using WriteStepHook = bool (*)(WriteStep step);
void SetWriteStepHook(WriteStepHook hook);
