#include "tool/lsp/language_server.h"

#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "common/text_number.h"
#include "resdata/catalogue.h"
#include "tool/lint/lint.h"
#include "tool/output/format.h"
#include "tool/text/line_index.h"
#include "tool/text/text_form.h"

namespace {

constexpr std::string_view kContentLength = "content-length:";
constexpr std::size_t kLongestHeaderLine = 1024;
constexpr std::size_t kLargestMessage = std::size_t{256} << 20;
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kServerNotInitialized = -32002;
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr int kIncrementalSync = 2;

struct Document {
  std::string text;  // UTF-8, as the editor has it
  long long version;
};

struct Server {
  std::string* out = nullptr;
  OutputStream* outStream = nullptr;
  bool initialized = false;
  bool shutdown = false;
  bool utf8Positions = false;  // else UTF-16, the protocol's default
  std::map<std::string, Document> documents;
};

void Send(Server& server, const Json& message) {
  const std::string body = JsonDocument(message);
  *server.out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  if (server.outStream) PassOn(server.outStream, 0);
}

void Respond(Server& server, const Json& id, const Json& result) {
  Send(server, Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
}

void RespondError(Server& server, const Json& id, int code, const std::string& message) {
  Send(server, Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

// One framed message's body; false at the end of input or on a frame that does not read.
bool ReadMessage(std::FILE* in, std::string* body, bool* malformed) {
  *malformed = false;
  std::size_t length = 0;
  bool haveLength = false;
  char line[kLongestHeaderLine];
  for (;;) {
    if (!std::fgets(line, sizeof line, in)) return false;
    std::string_view header(line);
    while (!header.empty() && (header.back() == '\n' || header.back() == '\r')) header.remove_suffix(1);
    if (header.empty()) break;
    if (header.size() > kContentLength.size() &&
        EqualsIgnoreCase(header.substr(0, kContentLength.size()), kContentLength)) {
      std::string_view digits = header.substr(kContentLength.size());
      while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
      length = 0;
      haveLength = !digits.empty();
      for (char c : digits) {
        if (c < '0' || c > '9' || length > kLargestMessage) haveLength = false;
        length = length * 10 + static_cast<std::size_t>(c - '0');
      }
    }
  }
  if (!haveLength || length > kLargestMessage) {
    *malformed = true;
    return true;
  }
  body->assign(length, '\0');
  if (length != 0 && std::fread(&(*body)[0], 1, length, in) != length) return false;
  return true;
}

// Past the character at text[at]: its bytes, and its UTF-16 units in *units.
// A byte that starts no UTF-8 sequence counts as a character of one unit.
std::size_t NextCharacter(std::string_view text, std::size_t at, std::size_t* units) {
  constexpr unsigned kFirstAstral = 0x10000;
  unsigned code = 0;
  const std::size_t length = Utf8Sequence(text, at, &code);
  *units = length != 0 && code >= kFirstAstral ? 2 : 1;
  return at + (length ? length : 1);
}

// The column of a position as the client counts it, for UTF-8 text of one line.
std::size_t ClientColumn(const Server& server, std::string_view lineText, std::size_t bytes) {
  if (server.utf8Positions) return bytes;
  std::size_t total = 0;
  for (std::size_t i = 0, units = 0; i < bytes && i < lineText.size(); total += units)
    i = NextCharacter(lineText, i, &units);
  return total;
}

// The byte offset in the UTF-8 text of a client's position.
std::size_t OffsetOf(const Server& server, const std::string& text, const Json& position) {
  const long long line = position.value("line", 0LL);
  const long long character = position.value("character", 0LL);
  std::size_t at = 0;
  for (long long l = 0; l < line && at < text.size(); ++l) {
    const std::size_t lf = text.find('\n', at);
    at = lf == std::string::npos ? text.size() : lf + 1;
  }
  const std::size_t lineEnd = std::min(text.find('\n', at), text.size());
  if (server.utf8Positions) return std::min(at + static_cast<std::size_t>(character < 0 ? 0 : character), lineEnd);
  long long counted = 0;
  for (std::size_t units = 0; at < lineEnd && counted < character; counted += static_cast<long long>(units)) {
    at = NextCharacter(text, at, &units);
  }
  return at;
}

// The text as the file's bytes: Windows-1252, a character that code page
// lacks as "?", with where each such character stands.
struct FileBytes {
  std::string bytes;
  std::vector<std::pair<std::size_t, std::string>> lacking;  // byte offset, the character in UTF-8
};

FileBytes AsFileBytes(const std::string& text) {
  FileBytes file;
  for (std::size_t i = 0; i < text.size();) {
    unsigned code = 0;
    std::size_t length = Utf8Sequence(text, i, &code);
    if (length == 0) {
      file.bytes += text[i];  // not UTF-8: the byte as it stands
      ++i;
      continue;
    }
    std::string one;
    if (Utf8ToWindows1252(text.substr(i, length), &one)) {
      file.bytes += one;
    } else {
      file.lacking.emplace_back(file.bytes.size(), text.substr(i, length));
      file.bytes += '?';
    }
    i += length;
  }
  return file;
}

// A range over the document, from a diagnostic's line and byte columns of the file's bytes.
Json RangeOf(const Server& server, const LineIndex& fileLines, const LineIndex& editorLines, std::uint32_t line,
             std::uint32_t column, std::uint32_t endColumn) {
  const std::uint32_t l = line ? line - 1 : 0;
  const std::string_view fileLine = fileLines.Line(l + 1);
  const std::string_view editorLine = editorLines.Line(l + 1);
  // A byte of the file is one character of the editor's text: its column by the characters before it.
  const auto toClient = [&](std::uint32_t byteColumn) {
    std::size_t characters = byteColumn ? byteColumn - 1 : 0;
    if (characters > fileLine.size()) characters = fileLine.size();
    std::size_t bytes = 0;
    for (std::size_t c = 0, units = 0; c < characters && bytes < editorLine.size(); ++c) {
      bytes = NextCharacter(editorLine, bytes, &units);
    }
    return ClientColumn(server, editorLine, bytes);
  };
  const std::size_t start = column ? toClient(column) : 0;
  const std::size_t end = column ? toClient(endColumn > column ? endColumn : column + 1)
                                 : ClientColumn(server, editorLine, editorLine.size());
  return Json{{"start", {{"line", l}, {"character", start}}}, {"end", {{"line", l}, {"character", end}}}};
}

void PublishDiagnostics(Server& server, const std::string& uri) {
  const Document& document = server.documents[uri];
  const FileBytes file = AsFileBytes(document.text);
  const LineIndex fileLines(file.bytes, LineSpan::kWholeText);
  const LineIndex editorLines(document.text, LineSpan::kWholeText);
  LintReport report{};
  LoadAndLintDataFile(file.bytes.data(), file.bytes.size(), &report);
  ResetCatalogue();
  Json diagnostics = Json::array();
  Json* last = nullptr;
  for (const Diagnostic* d = report.first; d; d = d->next) {
    const Json range = RangeOf(server, fileLines, editorLines, d->line, d->column, d->endColumn);
    if (d->parent) {
      if (last) {
        (*last)["relatedInformation"].push_back(
            {{"location", {{"uri", uri}, {"range", range}}}, {"message", Windows1252ToUtf8(d->message)}});
      }
      continue;
    }
    diagnostics.push_back({{"range", range},
                           {"severity", d->severity == Severity::kError ? kSeverityError : kSeverityWarning},
                           {"code", d->code},
                           {"source", "tq571res"},
                           {"message", Windows1252ToUtf8(d->message)},
                           {"relatedInformation", Json::array()}});
    last = &diagnostics.back();
  }
  ReleaseLintReport(&report);
  for (const auto& [offset, character] : file.lacking) {
    std::uint32_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
      if (file.bytes[i] == '\n') ++line, lineStart = i + 1;
    }
    const auto column = static_cast<std::uint32_t>(offset - lineStart + 1);
    diagnostics.push_back({{"range", RangeOf(server, fileLines, editorLines, line, column, column + 1)},
                           {"severity", kSeverityWarning},
                           {"code", RuleOf(RuleId::kNotWindows1252).code},
                           {"source", "tq571res"},
                           {"message", "\"" + character +
                                           "\" is no character of Windows-1252: the file holds \"?\" "
                                           "for it, and the dialog shows that"}});
  }
  Send(server, Json{{"jsonrpc", "2.0"},
                    {"method", "textDocument/publishDiagnostics"},
                    {"params", {{"uri", uri}, {"version", document.version}, {"diagnostics", diagnostics}}}});
}

void ApplyChanges(Server& server, Document* document, const Json& changes) {
  for (const Json& change : changes) {
    if (!change.is_object() || !change.contains("text") || !change["text"].is_string()) continue;
    const std::string text = change["text"];
    if (!change.contains("range")) {
      document->text = text;
      continue;
    }
    const std::size_t start = OffsetOf(server, document->text, change["range"].value("start", Json::object()));
    const std::size_t end = OffsetOf(server, document->text, change["range"].value("end", Json::object()));
    document->text.replace(start, end > start ? end - start : 0, text);
  }
}

// Handles one message; false once the server is to end (exit).
bool Handle(Server& server, const Json& message, int* exitCode) {
  if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
    if (message.is_object() && message.contains("id"))
      RespondError(server, message["id"], kInvalidRequest, "no method");
    return true;
  }
  const std::string method = message["method"];
  const bool request = message.contains("id");
  const Json id = request ? message["id"] : Json();
  const Json params = message.value("params", Json::object());
  if (method == "exit") {
    *exitCode = server.shutdown ? 0 : 1;
    return false;
  }
  if (method == "initialize") {
    const Json encodings = params.value("capabilities", Json::object())
                               .value("general", Json::object())
                               .value("positionEncodings", Json::array());
    for (const Json& e : encodings) server.utf8Positions = server.utf8Positions || e == "utf-8";
    server.initialized = true;
    Respond(server, id,
            {{"capabilities",
              {{"positionEncoding", server.utf8Positions ? "utf-8" : "utf-16"},
               {"textDocumentSync", {{"openClose", true}, {"change", kIncrementalSync}, {"save", true}}}}},
             {"serverInfo", {{"name", "tq571res"}}}});
    return true;
  }
  if (!server.initialized) {
    if (request) RespondError(server, id, kServerNotInitialized, "the server is not initialized");
    return true;
  }
  if (method == "shutdown") {
    server.shutdown = true;
    Respond(server, id, nullptr);
    return true;
  }
  const Json textDocument = params.value("textDocument", Json::object());
  const std::string uri = textDocument.value("uri", std::string());
  if (method == "textDocument/didOpen") {
    server.documents[uri] = Document{textDocument.value("text", std::string()), textDocument.value("version", 0LL)};
    PublishDiagnostics(server, uri);
  } else if (method == "textDocument/didChange") {
    auto found = server.documents.find(uri);
    if (found != server.documents.end()) {
      ApplyChanges(server, &found->second, params.value("contentChanges", Json::array()));
      found->second.version = textDocument.value("version", found->second.version);
      PublishDiagnostics(server, uri);
    }
  } else if (method == "textDocument/didSave") {
    if (server.documents.count(uri)) PublishDiagnostics(server, uri);
  } else if (method == "textDocument/didClose") {
    server.documents.erase(uri);
    Send(server, Json{{"jsonrpc", "2.0"},
                      {"method", "textDocument/publishDiagnostics"},
                      {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
  } else if (request) {
    RespondError(server, id, kMethodNotFound, "no method " + method);
  }
  return true;
}

}  // namespace

int RunLanguageServer(std::FILE* in, std::string* out, OutputStream* outStream) {
  Server server;
  server.out = out;
  server.outStream = outStream;
  std::string body;
  bool malformed = false;
  int exitCode = 1;  // the input ended without exit
  while (ReadMessage(in, &body, &malformed)) {
    if (malformed) {
      RespondError(server, nullptr, kParseError, "a header without Content-Length");
      continue;
    }
    const Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded()) {
      RespondError(server, nullptr, kParseError, "a body that is not JSON");
      continue;
    }
    if (!Handle(server, message, &exitCode)) return exitCode;
  }
  return exitCode;
}
