// tq571res: checks and explains resolution data files with the utility's
// own reader and the commit's own choice of timing.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tool/io/console.h"

// Runs the tool on its arguments (without the program name), with `in` as
// its standard input; what it would print goes to out and err, coloured
// where asked or, with colourTerminal, where standard output is a terminal
// that takes colour. With outStream (whose text is out), a long report is
// written as it is made; the caller writes what is left. Returns the exit
// code: 0 done, 1 refused or failed, 2 a usage error.
int RunTq571res(const std::vector<std::string>& args, std::FILE* in, std::string* out, std::string* err,
                bool colourTerminal = false, OutputStream* outStream = nullptr);
