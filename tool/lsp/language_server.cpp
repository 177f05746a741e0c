#include "tool/lsp/language_server.h"

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "common/text_number.h"
#include "tool/lsp/analysis.h"
#include "tool/lsp/features.h"
#include "tool/model/settings_file.h"
#include "tool/output/format.h"

namespace {

constexpr std::string_view kContentLength = "content-length:";
constexpr std::size_t kLongestHeaderLine = 1024;
constexpr std::size_t kLargestMessage = std::size_t{256} << 20;
constexpr std::size_t kReadChunk = std::size_t{64} << 10;
// Of a message too large to read, its opening bytes are looked at for the
// request's id, which clients write before the params.
constexpr std::size_t kOpeningLooked = 4096;
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kDeepestMessage = 64;  // the protocol's own messages nest a dozen levels at most
constexpr int kServerNotInitialized = -32002;
constexpr int kIncrementalSync = 2;
constexpr int kMessageWarning = 2;
constexpr int kMessageInfo = 3;

// Framed messages from the input, as they come.
class MessageReader {
 public:
  explicit MessageReader(std::FILE* in) : in_(in) {}
  // The next message's body; false at the end of input. *malformed: a
  // header without a usable length, whose body cannot be found; *body then
  // holds the opening bytes of a body longer than the largest message.
  bool NextMessage(std::string* body, bool* malformed);
  // Whether another message has (begun to) come.
  bool Waiting() const { return at_ < buffer_.size() || InputWaiting(in_); }

 private:
  bool ReadMore();
  bool ReadHeaderLine(std::string_view* line);
  bool SkipToNextHeader();

  std::FILE* in_;
  std::string buffer_;
  std::size_t at_ = 0;
  bool lost_ = false;  // a header block gave no usable length: its body, if any, is still ahead
};

bool MessageReader::ReadMore() {
  if (at_ > buffer_.size() / 2) {
    buffer_.erase(0, at_);
    at_ = 0;
  }
  const std::size_t had = buffer_.size();
  buffer_.resize(had + kReadChunk);
  const std::size_t got = ReadSome(in_, &buffer_[had], kReadChunk);
  buffer_.resize(had + got);
  return got != 0;
}

// A header line without its line end; one longer than any header is cut
// there, and reads as a header of no use.
bool MessageReader::ReadHeaderLine(std::string_view* line) {
  for (;;) {
    const std::size_t lf = buffer_.find('\n', at_);
    if (lf != std::string::npos || buffer_.size() - at_ >= kLongestHeaderLine) {
      const std::size_t end = lf != std::string::npos ? lf : at_ + kLongestHeaderLine;
      *line = std::string_view(buffer_).substr(at_, end - at_);
      at_ = lf != std::string::npos ? lf + 1 : end;
      if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
      return true;
    }
    if (!ReadMore()) return false;
  }
}

// After a frame without a usable length, its body cannot be told from the
// next header: the input is read on to the next "Content-Length", where the
// next message begins, so that one bad frame costs only itself.
bool MessageReader::SkipToNextHeader() {
  for (;;) {
    for (std::size_t at = at_; at + kContentLength.size() <= buffer_.size(); ++at) {
      if (EqualsIgnoreCase(std::string_view(buffer_).substr(at, kContentLength.size()), kContentLength)) {
        at_ = at;
        return true;
      }
    }
    // Keep what could still be the start of the name.
    if (buffer_.size() - at_ >= kContentLength.size()) at_ = buffer_.size() - kContentLength.size() + 1;
    if (!ReadMore()) return false;
  }
}

bool MessageReader::NextMessage(std::string* body, bool* malformed) {
  *malformed = false;
  if (lost_) {
    lost_ = false;
    if (!SkipToNextHeader()) return false;
  }
  std::size_t length = 0;
  bool haveLength = false;
  bool tooLarge = false;
  for (;;) {
    std::string_view header;
    if (!ReadHeaderLine(&header)) return false;
    if (header.empty()) break;
    if (header.size() > kContentLength.size() &&
        EqualsIgnoreCase(header.substr(0, kContentLength.size()), kContentLength)) {
      std::string_view digits = header.substr(kContentLength.size());
      while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
      length = 0;
      haveLength = !digits.empty();
      tooLarge = false;
      for (char c : digits) {
        if (c < '0' || c > '9') {
          haveLength = false;
        } else if (!tooLarge) {
          length = length * 10 + static_cast<std::size_t>(c - '0');
          tooLarge = length > kLargestMessage;
        }
      }
    }
  }
  if (!haveLength || tooLarge) {
    *malformed = true;
    lost_ = true;
    body->clear();
    if (haveLength) {
      while (buffer_.size() - at_ < kOpeningLooked && ReadMore()) {
      }
      body->assign(buffer_, at_, kOpeningLooked);
    }
    return true;
  }
  while (buffer_.size() - at_ < length) {
    if (!ReadMore()) return false;
  }
  body->assign(buffer_, at_, length);
  at_ += length;
  return true;
}

struct Document {
  std::string text;  // UTF-8, as the editor has it
  long long version = 0;
  std::unique_ptr<Analysis> analysis;  // of the text as it is, once asked for
  bool strict = false;                 // its warnings count as errors: the client's or its settings file's
  bool published = false;              // its diagnostics are sent
};

struct Server {
  std::string* out = nullptr;
  OutputStream* outStream = nullptr;
  bool initialized = false;
  bool shutdown = false;
  PositionEncoding encoding = PositionEncoding::kUtf16;  // the protocol's default
  LintOptions options{};
  bool strict = false;  // warnings count as errors
  // The client's own switches, in its order: they come after a settings file's.
  std::vector<std::pair<RuleId, bool>> clientSwitches;
  std::map<std::string, Document> documents;
};

void Send(Server& server, const Json& message) {
  const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  *server.out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  if (server.outStream) PassOn(server.outStream, 0);
}

void Respond(Server& server, const Json& id, const Json& result) {
  Send(server, Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
}

void RespondError(Server& server, const Json& id, int code, const std::string& message) {
  Send(server, Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void Notify(Server& server, const char* method, const Json& params) {
  Send(server, Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

// A list of codes as a setting gives it: an array, or one comma list.
std::vector<std::string> Codes(const Json& value) {
  std::vector<std::string> codes;
  const auto add = [&codes](std::string_view list) {
    for (std::size_t at = 0; at <= list.size();) {
      const std::size_t comma = std::min(list.find(',', at), list.size());
      if (comma > at) codes.emplace_back(list.substr(at, comma - at));
      at = comma + 1;
    }
  };
  if (const auto* list = value.get_ptr<const Json::string_t*>()) add(*list);
  if (value.is_array()) {
    for (const Json& code : value) {
      if (const auto* one = code.get_ptr<const Json::string_t*>()) add(*one);
    }
  }
  return codes;
}

// check's settings, from initializationOptions or a configuration change:
// {"warn": [...], "noWarn": [...], "strict": true}, alone or under "tq571res".
void TakeSettings(Server& server, const Json& given) {
  const Json& own = MemberOf(given, "tq571res");
  const Json& settings = own.is_null() ? given : own;
  LintOptions options{};
  SetDefaultRules(&options);
  bool strict = false;
  std::vector<std::pair<RuleId, bool>> switches;
  if (settings.is_object()) {
    for (const auto& [key, on] : {std::pair<const char*, bool>{"warn", true}, {"noWarn", false}}) {
      for (const std::string& code : Codes(MemberOf(settings, key))) {
        bool renamed = false;
        const Rule* rule = FindWarning(code, &renamed);
        if (!rule) {
          Notify(server, "window/showMessage",
                 {{"type", kMessageWarning},
                  {"message", "tq571res: " + std::string(key) + ": no warning has the code '" + code + "'"}});
          continue;
        }
        if (renamed) {
          Notify(
              server, "window/logMessage",
              {{"type", kMessageInfo}, {"message", "tq571res: " + code + ": the warning is now named " + rule->code}});
        }
        options.off[static_cast<std::size_t>(rule->id)] = !on;
        switches.emplace_back(rule->id, on);
      }
    }
    const auto* strictValue = MemberOf(settings, "strict").get_ptr<const Json::boolean_t*>();
    strict = strictValue && *strictValue;
  }
  server.options = options;
  server.strict = strict;
  server.clientSwitches = switches;
  for (auto& [uri, document] : server.documents) {
    document.analysis.reset();
    document.published = false;
  }
}

// A file URI's path ("file:///srv/a%20b.dat": "/srv/a b.dat"; on Windows
// "file:///C:/x.dat": "C:/x.dat"); empty for another kind of URI.
std::string PathOfFileUri(const std::string& uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.compare(0, kScheme.size(), kScheme) != 0) return std::string();
  std::string path;
  for (std::size_t i = kScheme.size(); i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size() && HexDigitValue(uri[i + 1]) >= 0 && HexDigitValue(uri[i + 2]) >= 0) {
      path += static_cast<char>(HexDigitValue(uri[i + 1]) * 16 + HexDigitValue(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
#ifdef _WIN32
  if (path.size() > 2 && path[0] == '/' && path[2] == ':') path.erase(0, 1);
#endif
  return path;
}

// The document's settings: the settings file nearest above it, its globs',
// then the client's own.
LintOptions DocumentOptions(Server& server, const std::string& uri, bool* strict) {
  LintOptions options{};
  SetDefaultRules(&options);
  *strict = server.strict;
  const std::string path = PathOfFileUri(uri);
  std::string found;
  if (!path.empty() && FindSettingsFile(path, &found)) {
    FileSettings settings;
    std::string errors;
    if (ReadSettingsFile(found, &settings, &errors)) {
      const auto take = [&options](const std::vector<SettingLine>& codes, bool on) {
        for (const SettingLine& c : codes) options.off[static_cast<std::size_t>(FindRule(c.value)->id)] = !on;
      };
      take(settings.warn, true);
      take(settings.noWarn, false);
      const std::string relative = PathForGlobs(settings, path);
      for (const PerFileSettings& p : settings.perFile) {
        if (!GlobMatches(p.glob, relative)) continue;
        take(p.warn, true);
        take(p.noWarn, false);
      }
      *strict = *strict || (settings.haveStrict && settings.strict);
    } else {
      Notify(server, "window/showMessage", {{"type", kMessageWarning}, {"message", "tq571res: " + errors}});
    }
  }
  for (const auto& [rule, on] : server.clientSwitches) options.off[static_cast<std::size_t>(rule)] = !on;
  return options;
}

Analysis& AnalysisOf(Server& server, const std::string& uri, Document& document) {
  if (!document.analysis) {
    const LintOptions options = DocumentOptions(server, uri, &document.strict);
    document.analysis = std::make_unique<Analysis>(document.text, server.encoding, options);
  }
  return *document.analysis;
}

void Publish(Server& server, const std::string& uri, Document& document) {
  const Analysis& analysis = AnalysisOf(server, uri, document);  // sets the document's strict
  const Json diagnostics = DiagnosticsOf(analysis, uri, document.strict);
  Notify(server, "textDocument/publishDiagnostics",
         {{"uri", uri}, {"version", document.version}, {"diagnostics", diagnostics}});
  if (!analysis.Report().complete) {
    Notify(server, "window/showMessage",
           {{"type", kMessageWarning},
            {"message", "tq571res: out of memory while checking " + uri + ": its diagnostics are those found before"}});
  }
  document.published = true;
}

// Once no message waits: the diagnostics of each document's newest
// version, so that a burst of changes is linted once.
void PublishPending(Server& server) {
  for (auto& [uri, document] : server.documents) {
    if (!document.published) Publish(server, uri, document);
  }
}

void Changed(Document* document) {
  document->analysis.reset();
  document->published = false;
}

// The changes in their order, each over the text the one before left; a
// change of another shape refuses them all, and the text stays as it was.
bool ApplyChanges(const Server& server, Document* document, const Json& changes, JsonRead* read) {
  std::string text = document->text;
  // The start's line stays where it was after the change: only the text from the start on moves.
  LineCursor cursor;
  for (const Json& change : changes) {
    if (!change.is_object()) {
      read->wrong = "a content change is not an object";
      return false;
    }
    const std::string replacement = StringAt(change, "text", read);
    const Json& range = MemberOf(change, "range");
    if (range.is_null()) {
      if (read->wrong.empty()) text = replacement;
      cursor = LineCursor{};
      continue;
    }
    const auto offset = [&](const char* end, LineCursor* from) {
      const Json& at = ObjectAt(ObjectAt(change, "range", read), end, read);
      return EditorOffsetOf(text, ClientPosition{UnsignedAt(at, "line", read), UnsignedAt(at, "character", read)},
                            server.encoding, from);
    };
    const std::size_t start = offset("start", &cursor);
    LineCursor toEnd = cursor;
    const std::size_t end = offset("end", &toEnd);
    if (!read->wrong.empty()) return false;
    text.replace(start, end > start ? end - start : 0, replacement);
  }
  if (!read->wrong.empty()) return false;
  document->text = std::move(text);
  Changed(document);
  return true;
}

// The requests on one open document, a row each.
using DocumentRequest = Json (*)(Server& server, Analysis& analysis, const std::string& uri, const Json& params,
                                 JsonRead* read, RequestError* error);
struct RequestRow {
  const char* method;
  DocumentRequest answer;
};
const RequestRow kDocumentRequests[] = {
    {"textDocument/hover", [](Server&, Analysis& a, const std::string&, const Json& p, JsonRead* r,
                              RequestError*) { return HoverAt(a, p, r); }},
    {"textDocument/completion", [](Server&, Analysis& a, const std::string&, const Json& p, JsonRead* r,
                                   RequestError*) { return CompletionAt(a, p, r); }},
    {"textDocument/definition", [](Server&, Analysis& a, const std::string& uri, const Json& p, JsonRead* r,
                                   RequestError*) { return DefinitionAt(a, uri, p, r); }},
    {"textDocument/references", [](Server&, Analysis& a, const std::string& uri, const Json& p, JsonRead* r,
                                   RequestError*) { return ReferencesAt(a, uri, p, r); }},
    {"textDocument/documentSymbol", [](Server&, Analysis& a, const std::string&, const Json&, JsonRead*,
                                       RequestError*) { return DocumentSymbolsOf(a); }},
    {"textDocument/prepareRename", [](Server&, Analysis& a, const std::string&, const Json& p, JsonRead* r,
                                      RequestError*) { return PrepareRenameAt(a, p, r); }},
    {"textDocument/rename", [](Server&, Analysis& a, const std::string& uri, const Json& p, JsonRead* r,
                               RequestError* e) { return RenameAt(a, uri, p, r, e); }},
    {"textDocument/codeAction", [](Server& s, Analysis& a, const std::string& uri, const Json& p, JsonRead* r,
                                   RequestError*) { return CodeActionsFor(a, uri, p, r, s.strict); }},
};

Json Capabilities(const Server& server) {
  return Json{{"positionEncoding", server.encoding == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
              {"textDocumentSync", {{"openClose", true}, {"change", kIncrementalSync}, {"save", true}}},
              {"hoverProvider", true},
              {"completionProvider", {{"triggerCharacters", {"=", ":", "["}}}},
              {"definitionProvider", true},
              {"referencesProvider", true},
              {"documentSymbolProvider", true},
              {"renameProvider", {{"prepareProvider", true}}},
              {"codeActionProvider", {{"codeActionKinds", {"quickfix", "source.fixAll"}}}}};
}

void Initialize(Server& server, const Json& id, const Json& params) {
  JsonRead read;
  const Json& encodings =
      ArrayAt(ObjectAt(ObjectAt(params, "capabilities", &read), "general", &read), "positionEncodings", &read);
  if (!read.wrong.empty()) {
    RespondError(server, id, kInvalidParams, read.wrong);
    return;
  }
  for (const Json& e : encodings) {
    if (e == "utf-8") server.encoding = PositionEncoding::kUtf8;
  }
  server.initialized = true;
  TakeSettings(server, MemberOf(params, "initializationOptions"));
  Respond(server, id, {{"capabilities", Capabilities(server)}, {"serverInfo", {{"name", "tq571res"}}}});
}

// The notifications that keep the open documents. One of another shape
// changes nothing, and the client is told in its log.
void Synchronize(Server& server, const std::string& method, const Json& params) {
  JsonRead read;
  const Json& textDocument = ObjectAt(params, "textDocument", &read);
  const std::string uri = StringAt(textDocument, "uri", &read);
  const auto refuse = [&] {
    Notify(server, "window/logMessage",
           {{"type", kMessageWarning}, {"message", "tq571res: " + method + " ignored: " + read.wrong}});
  };
  if (method == "textDocument/didOpen") {
    const std::string text = StringAt(textDocument, "text", &read);
    const long long version = IntegerAt(textDocument, "version", &read);
    if (!read.wrong.empty()) return refuse();
    Document& document = server.documents[uri];
    document.text = text;
    document.version = version;
    Changed(&document);
    return;
  }
  if (!read.wrong.empty()) return refuse();
  const auto found = server.documents.find(uri);
  if (found == server.documents.end()) return;
  Document& document = found->second;
  if (method == "textDocument/didChange") {
    const long long version = IntegerAt(textDocument, "version", &read, document.version);
    const Json& changes = ArrayAt(params, "contentChanges", &read);
    if (!read.wrong.empty() || !ApplyChanges(server, &document, changes, &read)) return refuse();
    document.version = version;
  } else if (method == "textDocument/didSave") {
    document.published = false;
  } else if (method == "textDocument/didClose") {
    server.documents.erase(found);
    Notify(server, "textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", Json::array()}});
  }
}

// Handles one message; false once the server is to end (exit).
bool Handle(Server& server, const Json& message, int* exitCode) {
  if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
    if (message.is_object() && message.contains("id"))
      RespondError(server, message["id"], kInvalidRequest, "no method");
    return true;
  }
  const std::string method = message["method"].get_ref<const Json::string_t&>();
  const bool request = message.contains("id");
  const Json& id = MemberOf(message, "id");
  static const Json kNoParams = Json::object();
  const Json& given = MemberOf(message, "params");
  if (!given.is_null() && !given.is_object()) {
    if (request) RespondError(server, id, kInvalidParams, "params is not an object");
    return true;
  }
  const Json& params = given.is_null() ? kNoParams : given;
  if (method == "exit") {
    *exitCode = server.shutdown ? 0 : 1;
    return false;
  }
  if (method == "initialize") {
    if (server.initialized) {
      RespondError(server, id, kInvalidRequest, "the server is initialized already");
    } else {
      Initialize(server, id, params);
    }
    return true;
  }
  if (!server.initialized) {
    if (request) RespondError(server, id, kServerNotInitialized, "the server is not initialized");
    return true;
  }
  if (server.shutdown) {
    if (request) RespondError(server, id, kInvalidRequest, "the server is shut down: only exit is taken");
    return true;
  }
  if (method == "shutdown") {
    PublishPending(server);
    server.shutdown = true;
    Respond(server, id, nullptr);
    return true;
  }
  if (method.rfind("textDocument/did", 0) == 0) {
    Synchronize(server, method, params);
    return true;
  }
  if (method == "workspace/didChangeConfiguration") {
    TakeSettings(server, MemberOf(params, "settings"));
    return true;
  }
  if (!request) return true;  // $/cancelRequest and the others: every request is answered at once
  // A request is answered over the newest versions, whose diagnostics go first.
  PublishPending(server);
  for (const RequestRow& row : kDocumentRequests) {
    if (method != row.method) continue;
    JsonRead read;
    const std::string uri = StringAt(ObjectAt(params, "textDocument", &read), "uri", &read);
    const auto found = read.wrong.empty() ? server.documents.find(uri) : server.documents.end();
    if (!read.wrong.empty()) {
      RespondError(server, id, kInvalidParams, read.wrong);
      return true;
    }
    if (found == server.documents.end()) {
      Respond(server, id, nullptr);
      return true;
    }
    Analysis& analysis = AnalysisOf(server, uri, found->second);
    if (!analysis.Report().complete) {
      // Its sections and findings stop where memory ran out: an answer from them would be partial.
      RespondError(server, id, kRequestFailed,
                   "out of memory: the document's check stopped part way, so this request has no whole answer");
      return true;
    }
    RequestError error{0, ""};
    const Json result = row.answer(server, analysis, uri, params, &read, &error);
    if (!read.wrong.empty()) {
      RespondError(server, id, kInvalidParams, read.wrong);
    } else if (error.code != 0) {
      RespondError(server, id, error.code, error.message);
    } else {
      Respond(server, id, result);
    }
    return true;
  }
  RespondError(server, id, kMethodNotFound, "no method " + method);
  return true;
}

// The id of a request from its body's opening bytes: the value of its
// top-level "id", a number or a text; null where none comes before the cut.
struct OpeningIdReader {
  Json id;
  int depth = 0;
  bool atId = false;
  bool found = false;

  bool Value(Json value) {
    if (atId) {
      id = std::move(value);
      found = true;
    }
    atId = false;
    return !found;
  }
  bool null() { return Value(nullptr); }
  bool boolean(bool) { return Value(nullptr); }
  bool number_integer(Json::number_integer_t v) { return Value(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Value(v); }
  bool number_float(Json::number_float_t, const Json::string_t&) { return Value(nullptr); }
  bool string(Json::string_t& v) { return Value(v); }
  bool binary(Json::binary_t&) { return Value(nullptr); }
  bool start_object(std::size_t) {
    atId = false;
    ++depth;
    return true;
  }
  bool key(Json::string_t& k) {
    atId = depth == 1 && k == "id";
    return true;
  }
  bool end_object() {
    --depth;
    return true;
  }
  bool start_array(std::size_t) {
    atId = false;
    ++depth;
    return true;
  }
  bool end_array() {
    --depth;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

Json IdOfOpening(const std::string& opening) {
  OpeningIdReader reader;
  Json::sax_parse(opening, &reader, nlohmann::detail::input_format_t::json, false);
  return reader.found ? reader.id : Json();
}

}  // namespace

int RunLanguageServer(std::FILE* in, std::string* out, OutputStream* outStream) {
  IgnoreBrokenPipes();
  Server server;
  server.out = out;
  server.outStream = outStream;
  SetDefaultRules(&server.options);
  MessageReader reader(in);
  std::string body;
  bool malformed = false;
  while (reader.NextMessage(&body, &malformed)) {
    if (malformed) {
      // A request too large to read is answered as itself, so that its client stops waiting.
      const Json id = body.empty() ? Json() : IdOfOpening(body);
      RespondError(server, id, id.is_null() ? kParseError : kInvalidRequest,
                   "a frame without a Content-Length of at most " + std::to_string(kLargestMessage) +
                       " bytes: skipped to the next Content-Length");
      continue;
    }
    // Nothing of the protocol nests deep; a message that does is refused
    // while it is parsed (the parser keeps no stack of calls), before a
    // copy of it could recurse that deep.
    bool tooDeep = false;
    const auto shallow = [&tooDeep](int depth, Json::parse_event_t, Json&) {
      if (depth > kDeepestMessage) tooDeep = true;
      return !tooDeep;
    };
    const Json message = Json::parse(body, shallow, false);
    if (tooDeep) {
      RespondError(server, nullptr, kInvalidRequest,
                   "a message nested deeper than " + std::to_string(kDeepestMessage) + " levels");
      continue;
    }
    if (message.is_discarded()) {
      RespondError(server, nullptr, kParseError, "a body that is not JSON");
      continue;
    }
    int exitCode = 1;
    if (!Handle(server, message, &exitCode)) return exitCode;
    if (!reader.Waiting()) PublishPending(server);
    // The client is gone.
    if (outStream && outStream->error != 0) return 1;
  }
  return 1;  // the input ended without exit
}
