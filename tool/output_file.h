// Where a command's file goes: "-" for standard output, or a file written
// whole or not at all, through a temporary file in the same folder that is
// renamed over it, so that a failed write leaves the old file untouched.
#pragma once

#include <string>

// False with "cannot write PATH: reason" when the file could not be written.
bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string* error);
