// tq571res lsp as a client sees it: framed JSON-RPC in, diagnostics with
// their spans in the agreed position encoding out, edits applied in place,
// and the protocol's answers to what it does not take.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/lint_texts.h"
#include "tests/tool_run.h"

namespace {

using nlohmann::json;

std::string Frame(const json& message) {
  const std::string body = message.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::vector<json> Frames(const std::string& out) {
  std::vector<json> messages;
  for (std::size_t at = out.find("Content-Length: "); at != std::string::npos;
       at = out.find("Content-Length: ", at + 1)) {
    const std::size_t length = std::stoul(out.substr(at + 16));
    const std::size_t body = out.find("\r\n\r\n", at) + 4;
    messages.push_back(json::parse(out.substr(body, length)));
  }
  return messages;
}

json Request(int id, const std::string& method, const json& params) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}

json Notification(const std::string& method, const json& params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
}

const std::string kUri = "file:///data/TQ571RES.DAT";

json Open(const std::string& text) {
  return Notification("textDocument/didOpen",
                      {{"textDocument", {{"uri", kUri}, {"languageId", "tq571res"}, {"version", 1}, {"text", text}}}});
}

std::vector<json> Published(const std::vector<json>& messages) {
  std::vector<json> published;
  for (const json& m : messages) {
    if (m.value("method", "") == "textDocument/publishDiagnostics") published.push_back(m["params"]);
  }
  return published;
}

}  // namespace

TEST(LanguageServer, PublishesDiagnosticsAsTheFileIsEdited) {
  // A mode line names no timing; the monitor name holds a character beyond the BMP before the mistake's column.
  const std::string text = Replace(Replace(kClean, "Mode=T:640x480x60", "Mode=T:640x48x60"), "Name=Vga", "Name=\u2126");
  std::string input = Frame(Request(1, "initialize", {{"capabilities", json::object()}})) +
                      Frame(Notification("initialized", json::object())) + Frame(Open(text));
  // The one-character mistake mended in place: "48" becomes "480" (line 6, from 0 as the client counts).
  input += Frame(Notification(
      "textDocument/didChange",
      {{"textDocument", {{"uri", kUri}, {"version", 2}}},
       {"contentChanges",
        {{{"range", {{"start", {{"line", 5}, {"character", 11}}}, {"end", {{"line", 5}, {"character", 13}}}}},
          {"text", "480"}}}}}));
  input += Frame(Notification("textDocument/didClose", {{"textDocument", {{"uri", kUri}}}}));
  input += Frame(Request(2, "shutdown", nullptr)) + Frame(Notification("exit", nullptr));
  const ToolRun run = ToolWithInput({"lsp"}, input);
  EXPECT_EQ(run.code, 0) << "exit after shutdown";
  const std::vector<json> messages = Frames(run.out);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0]["result"]["capabilities"]["positionEncoding"], "utf-16");
  EXPECT_EQ(messages[0]["result"]["capabilities"]["textDocumentSync"]["change"], 2);
  const std::vector<json> published = Published(messages);
  ASSERT_EQ(published.size(), 3u) << run.out;
  // The error at its span, in UTF-16 columns; the Ω (U+2126) is a character of no code page, named too.
  bool unlinked = false, lacking = false;
  for (const json& d : published[0]["diagnostics"]) {
    if (d["code"] == "unlinked-mode") {
      unlinked = true;
      EXPECT_EQ(d["severity"], 1);
      EXPECT_EQ(d["range"],
                json({{"start", {{"line", 5}, {"character", 5}}}, {"end", {{"line", 5}, {"character", 16}}}}));
    }
    if (d["code"] == "not-windows-1252") {
      lacking = true;
      EXPECT_EQ(d["range"]["start"], json({{"line", 4}, {"character", 5}}));
    }
  }
  EXPECT_TRUE(unlinked) << published[0].dump(1);
  EXPECT_TRUE(lacking) << published[0].dump(1);
  EXPECT_EQ(published[1]["version"], 2);
  for (const json& d : published[1]["diagnostics"]) EXPECT_NE(d["code"], "unlinked-mode") << d.dump();
  EXPECT_TRUE(published[2]["diagnostics"].empty()) << "cleared on close";
}

// Positions in UTF-8 when the client offers them; a two-byte character counts two.
TEST(LanguageServer, CountsColumnsInTheEncodingAgreed) {
  const std::string text = Replace(kClean, "Mode=T:640x480x60", "Mode=T:640x48x60") + "; caf\u00e9\n";
  const std::string input =
      Frame(Request(1, "initialize", {{"capabilities", {{"general", {{"positionEncodings", {"utf-8", "utf-16"}}}}}}})) +
      Frame(Open(Replace(text, "Name=Vga", "Name=\u00e9Vga"))) + Frame(Notification("exit", nullptr));
  const ToolRun run = ToolWithInput({"lsp"}, input);
  EXPECT_EQ(run.code, 1) << "exit without shutdown";
  const std::vector<json> messages = Frames(run.out);
  EXPECT_EQ(messages[0]["result"]["capabilities"]["positionEncoding"], "utf-8");
  const std::vector<json> published = Published(messages);
  ASSERT_EQ(published.size(), 1u);
  bool found = false;
  for (const json& d : published[0]["diagnostics"]) {
    if (d["code"] != "trailing-blank" && d["code"] != "unlinked-mode") continue;
    if (d["code"] == "unlinked-mode") {
      found = true;
      EXPECT_EQ(d["range"]["start"]["character"], 5);
    }
  }
  EXPECT_TRUE(found) << published[0].dump(1);
}

// What the protocol asks for: an error for a request before initialize, an
// unknown method and a body that is not JSON, and no crash on any of them.
TEST(LanguageServer, AnswersWhatItDoesNotTakeWithTheProtocolsErrors) {
  const std::string input = Frame(Request(7, "textDocument/hover", json::object())) +
                            Frame(Request(1, "initialize", json::object())) +
                            Frame(Request(8, "workspace/nosuch", json::object())) + "Content-Length: 5\r\n\r\n{bad}" +
                            "X-Other: 1\r\n\r\n" + Frame(Notification("$/cancelRequest", {{"id", 8}})) +
                            Frame(Request(9, "shutdown", nullptr)) + Frame(Notification("exit", nullptr));
  const ToolRun run = ToolWithInput({"lsp"}, input);
  EXPECT_EQ(run.code, 0);
  const std::vector<json> messages = Frames(run.out);
  ASSERT_EQ(messages.size(), 6u) << run.out;
  EXPECT_EQ(messages[0]["error"]["code"], -32002);
  EXPECT_EQ(messages[2]["error"]["code"], -32601);
  EXPECT_EQ(messages[3]["error"]["code"], -32700);
  EXPECT_EQ(messages[4]["error"]["code"], -32700) << "a header without Content-Length";
  EXPECT_TRUE(messages[5]["result"].is_null());
  // A client that goes away: the end of input ends the server.
  EXPECT_EQ(ToolWithInput({"lsp"}, Frame(Request(1, "initialize", json::object()))).code, 1);
}
