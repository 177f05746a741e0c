// tq571res lsp: the language server, over standard input and output.
#include "tool/cli/commands.h"
#include "tool/lsp/language_server.h"

namespace {

const CommandSpec kSpec{"lsp",
                        "Serve editors as a language server (LSP over standard input and output): check's "
                        "diagnostics as a data file is edited",
                        nullptr,
                        0,
                        nullptr,
                        0,
                        0,
                        nullptr};

int Lsp(const ParsedArguments&, const ToolStreams& streams) {
  return RunLanguageServer(streams.in, streams.out, streams.outStream);
}

}  // namespace

const Command kLspCommand{&kSpec, Lsp};
