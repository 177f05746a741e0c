// The data file a command reads: a path, or "-" for standard input. Read
// once, whole, so that the reader and the lint see the same bytes; every
// failure names the file and the system's reason.
#pragma once

#include <cstdio>
#include <string>

#include "resdata/catalogue.h"

constexpr char kStandardStream[] = "-";

struct DataInput {
  std::string name;  // as shown: the path (see ShownName), or "<stdin>"
  std::string path;  // as given, byte for byte; "<stdin>" for standard input
  std::string bytes;
};

// Reads path (or `in` for "-"). False with the reason, "cannot open: No
// such file or directory" or "read error after N bytes: ...".
bool ReadDataInput(const std::string& path, std::FILE* in, DataInput* input, std::string* error);

// Loads the bytes into an empty Catalogue as the utility loads its file.
bool LoadDataInput(const DataInput& input, Catalogue& catalogue);

// "FILE:LINE" of the catalogue's load failure, or "FILE" when it has no line.
std::string FailureLocation(const Catalogue& catalogue, const std::string& name);
