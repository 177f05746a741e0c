// tq571res lsp: a language server (LSP 3.17, JSON-RPC over standard input
// and output with Content-Length framing) that gives check's diagnostics as
// a data file is edited. One process serves every open file.
#pragma once

#include <cstdio>
#include <string>

#include "tool/io/console.h"

// Serves until exit or the end of input: the exit code the protocol asks
// for (0 after shutdown, 1 otherwise).
int RunLanguageServer(std::FILE* in, std::string* out, OutputStream* outStream);
