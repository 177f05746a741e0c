// The editor's requests over one analysed version of a document: each
// takes the request's params and gives its result as the protocol shapes
// it; a member of the params of another shape is named in the JsonRead. Places cross between the client's positions and
// the file's lines and columns only through the document's text.
#pragma once

#include <string>

#include "tool/lsp/analysis.h"
#include "tool/output/format.h"
#include "tool/output/json_fields.h"

// The protocol's answer to a request it cannot fulfil, of this code.
constexpr int kRequestFailed = -32803;
struct RequestError {
  int code;  // 0: none
  std::string message;
};

// textDocument/publishDiagnostics's diagnostics; strict reports warnings as errors.
Json DiagnosticsOf(const Analysis& analysis, const std::string& uri, bool strict);

Json HoverAt(const Analysis& analysis, const Json& params, JsonRead* read);
Json CompletionAt(const Analysis& analysis, const Json& params, JsonRead* read);
Json DefinitionAt(const Analysis& analysis, const std::string& uri, const Json& params, JsonRead* read);
Json ReferencesAt(const Analysis& analysis, const std::string& uri, const Json& params, JsonRead* read);
Json DocumentSymbolsOf(const Analysis& analysis);
Json PrepareRenameAt(const Analysis& analysis, const Json& params, JsonRead* read);
Json RenameAt(const Analysis& analysis, const std::string& uri, const Json& params, JsonRead* read,
              RequestError* error);
// Each fix at the range as a quick fix, and every safe fix as source.fixAll.
Json CodeActionsFor(Analysis& analysis, const std::string& uri, const Json& params, JsonRead* read, bool strict);
