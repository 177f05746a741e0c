// tq571res lsp: the language server, over standard input and output.
#include "tool/cli/commands.h"
#include "tool/lsp/language_server.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Each change is linted afresh. glibc gives a large freed block back to the
// kernel at once, and the next lint takes it back a page fault at a time:
// half the time of a change to a 1 MB file. The server keeps them.
#ifdef __GLIBC__
constexpr int kLargestMappedBlock = 32 << 20;  // the most glibc takes on 64 bits
constexpr int kMostKeptFree = 1 << 30;
void KeepFreedMemory() {
  mallopt(M_MMAP_THRESHOLD, kLargestMappedBlock);
  mallopt(M_TRIM_THRESHOLD, kMostKeptFree);
}
#else
void KeepFreedMemory() {}
#endif

// Editors' clients pass the transport they start the server on; standard
// input and output is the one it has.
const OptionSpec kOptions[] = {
    {"--stdio", nullptr, OptionKind::kFlag, nullptr, "Talk over standard input and output (the only way; the default)"},
    TQ_CODEPAGE_OPTION_SPEC,
};

const CommandSpec kSpec{"lsp",
                        "Serve editors as a language server (LSP over standard input and output): check's "
                        "diagnostics as a data file is edited",
                        kOptions,
                        sizeof kOptions / sizeof *kOptions,
                        nullptr,
                        0,
                        0,
                        nullptr};

int Lsp(const ParsedArguments&, const ToolStreams& streams) {
  KeepFreedMemory();
  return RunLanguageServer(streams.in, streams.out, streams.outStream);
}

}  // namespace

const Command kLspCommand{&kSpec, Lsp};
