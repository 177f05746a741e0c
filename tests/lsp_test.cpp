// tq571res lsp as a client sees it: framed JSON-RPC in, diagnostics with
// their spans in the agreed position encoding out, edits applied in place,
// and the protocol's answers to what it does not take.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <string>
#include <vector>

#include "common/heap.h"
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

// One client's session: the messages it sends, run through the server, and what came back.
class Session {
 public:
  explicit Session(const json& initialize = {{"capabilities", json::object()}}) {
    input_ += Frame(Request(1, "initialize", initialize));
  }
  Session& Send(const json& message) {
    input_ += Frame(message);
    return *this;
  }
  Session& Open(const std::string& text) { return Send(::Open(text)); }
  // A request on the open document.
  Session& Ask(int id, const std::string& method, json params = json::object()) {
    params["textDocument"] = {{"uri", kUri}};
    return Send(Request(id, method, params));
  }
  Session& Run() {
    input_ += Frame(Request(kShutdownId, "shutdown", nullptr)) + Frame(Notification("exit", nullptr));
    run_ = ToolWithInput({"lsp"}, input_);
    messages_ = Frames(run_.out);
    return *this;
  }
  int Code() const { return run_.code; }
  json Answer(int id) const {
    for (const json& m : messages_) {
      if (m.contains("id") && m["id"] == id) return m.contains("result") ? m["result"] : m;
    }
    return "no answer";
  }
  std::vector<json> Published() const { return ::Published(messages_); }
  const std::string& Out() const { return run_.out; }

 private:
  static constexpr int kShutdownId = 9999;
  std::string input_;
  ToolRun run_{0, "", ""};
  std::vector<json> messages_;
};

json Position(int line, int character) { return {{"position", {{"line", line}, {"character", character}}}}; }

// The text with the edits made (lines and characters counted on text of one byte a character, LF line ends).
std::string Apply(std::string text, const json& edits) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  const auto offset = [&text](const json& at) {
    std::size_t o = 0;
    for (int line = 0; line < at["line"].get<int>(); ++line) o = text.find('\n', o) + 1;
    return o + at["character"].get<std::size_t>();
  };
  std::vector<json> sorted(edits.begin(), edits.end());
  // Last first, so that the earlier ones keep their places.
  std::sort(sorted.begin(), sorted.end(),
            [&](const json& a, const json& b) { return offset(a["range"]["start"]) > offset(b["range"]["start"]); });
  for (const json& e : sorted) {
    const std::size_t from = offset(e["range"]["start"]);
    text.replace(from, offset(e["range"]["end"]) - from, e["newText"].get<std::string>());
  }
  return text;
}

bool HasCode(const json& diagnostics, const std::string& code) {
  for (const json& d : diagnostics) {
    if (d["code"] == code) return true;
  }
  return false;
}

}  // namespace

TEST(LanguageServer, PublishesDiagnosticsAsTheFileIsEdited) {
  // A mode line names no timing; the monitor name holds a character beyond the BMP before the mistake's column.
  const std::string text = Replace(Replace(kClean, "Mode=T:640x480x60", "Mode=T:640x48x60"), "Name=Vga", "Name=\u2126");
  Session session;
  session.Send(Notification("initialized", json::object())).Open(text).Ask(2, "textDocument/documentSymbol");
  // The one-character mistake mended in place: "48" becomes "480" (line 6, from 0 as the client counts).
  session.Send(Notification(
      "textDocument/didChange",
      {{"textDocument", {{"uri", kUri}, {"version", 2}}},
       {"contentChanges",
        {{{"range", {{"start", {{"line", 5}, {"character", 11}}}, {"end", {{"line", 5}, {"character", 13}}}}},
          {"text", "480"}}}}}));
  session.Ask(3, "textDocument/documentSymbol");
  session.Send(Notification("textDocument/didClose", {{"textDocument", {{"uri", kUri}}}})).Run();
  EXPECT_EQ(session.Code(), 0) << "exit after shutdown";
  EXPECT_EQ(session.Answer(1)["capabilities"]["positionEncoding"], "utf-16");
  EXPECT_EQ(session.Answer(1)["capabilities"]["textDocumentSync"]["change"], 2);
  const std::vector<json> published = session.Published();
  ASSERT_EQ(published.size(), 3u) << session.Out();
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
  EXPECT_FALSE(HasCode(published[1]["diagnostics"], "unlinked-mode")) << published[1].dump();
  EXPECT_TRUE(published[2]["diagnostics"].empty()) << "cleared on close";
}

// The changes of one message each apply where the text before them puts
// it, later lines and then an earlier one among them.
TEST(LanguageServer, AppliesEachChangeOfAMessageWhereItSays) {
  const std::string text = Replace(kClean, "Mode=T:640x480x60", "Mode=T:640x48x60");
  const auto change = [](int line, int from, int to, const char* replacement) {
    return json{{"range", {{"start", {{"line", line}, {"character", from}}}, {"end", {{"line", line}, {"character", to}}}}},
                {"text", replacement}};
  };
  Session session;
  session.Send(Notification("initialized", json::object())).Open(text);
  // "48" to "480" on line 5, then the name on line 4, then a new line after the header and its removal.
  session.Send(Notification(
      "textDocument/didChange",
      {{"textDocument", {{"uri", kUri}, {"version", 2}}},
       {"contentChanges",
        json::array({change(5, 11, 13, "480"), change(4, 5, 8, "Monitor"), change(2, 11, 11, "\n; added"),
                     change(2, 11, 11, "; and more"), change(3, 0, 18, "")})}}));
  session.Ask(2, "textDocument/documentSymbol");
  session.Run();
  const json symbols = session.Answer(2);
  ASSERT_TRUE(symbols.is_array()) << session.Out();
  EXPECT_EQ(symbols[0]["name"], "Monitor") << symbols.dump(1);
  const std::vector<json> published = session.Published();
  ASSERT_FALSE(published.empty());
  EXPECT_FALSE(HasCode(published.back()["diagnostics"], "unlinked-mode")) << published.back().dump();
  EXPECT_FALSE(HasCode(published.back()["diagnostics"], "ignored-line")) << "the added line is gone again";
}

// Changes that come faster than the lint: once linted, the newest version only.
TEST(LanguageServer, LintsABurstOfChangesOnce) {
  Session session;
  session.Open(kClean);
  for (int version = 2; version <= 4; ++version) {
    session.Send(Notification(
        "textDocument/didChange",
        {{"textDocument", {{"uri", kUri}, {"version", version}}},
         {"contentChanges", {{{"text", Replace(kClean, "=640\n", "=64" + std::to_string(version) + "\n")}}}}}));
  }
  session.Run();
  const std::vector<json> published = session.Published();
  ASSERT_EQ(published.size(), 1u) << session.Out();
  EXPECT_EQ(published[0]["version"], 4);
}

// Positions in UTF-8 when the client offers them; a two-byte character counts two.
TEST(LanguageServer, CountsColumnsInTheEncodingAgreed) {
  const std::string text = Replace(kClean, "Mode=T:640x480x60", "Mode=T:640x48x60") + "; caf\u00e9\n";
  Session session(json{{"capabilities", {{"general", {{"positionEncodings", {"utf-8", "utf-16"}}}}}}});
  session.Open(Replace(text, "Name=Vga", "Name=\u00e9Vga")).Run();
  EXPECT_EQ(session.Answer(1)["capabilities"]["positionEncoding"], "utf-8");
  const std::vector<json> published = session.Published();
  ASSERT_EQ(published.size(), 1u);
  bool found = false;
  for (const json& d : published[0]["diagnostics"]) {
    if (d["code"] == "unlinked-mode") {
      found = true;
      EXPECT_EQ(d["range"]["start"]["character"], 5);
    }
  }
  EXPECT_TRUE(found) << published[0].dump(1);
}

// A lone CR ends a line for the client but not for the reader: the lines below it are the client's.
TEST(LanguageServer, CountsLinesAsTheProtocolDoes) {
  Session session;
  session.Open("; a\rcomment\n" + Replace(kClean, "Mode=T:640x480x60", "Mode=T:640x48x60")).Run();
  const std::vector<json> published = session.Published();
  ASSERT_EQ(published.size(), 1u);
  bool found = false;
  for (const json& d : published[0]["diagnostics"]) {
    if (d["code"] != "unlinked-mode") continue;
    found = true;
    EXPECT_EQ(d["range"]["start"], json({{"line", 7}, {"character", 5}})) << "the reader's line 7, the client's 8th";
  }
  EXPECT_TRUE(found) << published[0].dump(1);
}

// check's settings: from initializationOptions, and again from a configuration change.
TEST(LanguageServer, TakesChecksSettingsFromTheClient) {
  const std::string text = Replace(kClean, "BusType=PCI", "BusType=PCI ");
  Session session(
      {{"capabilities", json::object()},
       {"initializationOptions", {{"strict", true}, {"noWarn", {"unknown-bus-type"}}, {"warn", "no-such"}}}});
  session.Open(text).Ask(2, "textDocument/documentSymbol");
  session.Send(
      Notification("workspace/didChangeConfiguration", {{"settings", {{"tq571res", {{"noWarn", "trailing-blank"}}}}}}));
  session.Run();
  const std::vector<json> published = session.Published();
  ASSERT_EQ(published.size(), 2u) << session.Out();
  EXPECT_FALSE(HasCode(published[0]["diagnostics"], "unknown-bus-type"));
  ASSERT_TRUE(HasCode(published[0]["diagnostics"], "trailing-blank"));
  EXPECT_EQ(published[0]["diagnostics"][0]["severity"], 1) << "strict: warnings as errors";
  EXPECT_TRUE(HasCode(published[1]["diagnostics"], "unknown-bus-type")) << "the new settings replace the old";
  EXPECT_FALSE(HasCode(published[1]["diagnostics"], "trailing-blank"));
  EXPECT_NE(session.Out().find("no warning has the code 'no-such'"), std::string::npos) << "shown to the user";
}

// Each fix as a quick fix that mends its diagnostic, the unsafe ones so labelled, and the safe ones all at once.
TEST(LanguageServer, OffersChecksFixesAsCodeActions) {
  const std::string text =
      Replace(Replace(kClean, "BusType=PCI", "  BusType=PCI"), "Mode=T:640x480x60", "Mode=T:640x480x61");
  json range = {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 6}, {"character", 0}}}};
  Session session;
  session.Open(text)
      .Ask(2, "textDocument/codeAction", {{"range", range}, {"context", {{"diagnostics", json::array()}}}})
      .Ask(3, "textDocument/codeAction",
           {{"range", range}, {"context", {{"diagnostics", json::array()}, {"only", {"source"}}}}})
      .Run();
  const json quick = session.Answer(2);
  ASSERT_TRUE(quick.is_array()) << quick.dump(1);
  const json* safe = nullptr;
  const json* unsafe = nullptr;
  for (const json& action : quick) {
    if (action["kind"] != "quickfix") continue;
    (action["isPreferred"] ? safe : unsafe) = &action;
  }
  ASSERT_TRUE(safe && unsafe) << quick.dump(1);
  EXPECT_EQ((*safe)["title"], "remove \"  \"");
  EXPECT_NE((*unsafe)["title"].get<std::string>().find("(unsafe"), std::string::npos) << (*unsafe)["title"];
  EXPECT_EQ(Apply(text, (*safe)["edit"]["changes"][kUri]), Replace(text, "  BusType", "BusType"));
  EXPECT_EQ(Apply(text, (*unsafe)["edit"]["changes"][kUri]),
            Replace(text, "  BusType", "  BusType").replace(text.find("x61"), 3, "x60"));
  const json all = session.Answer(3);
  ASSERT_EQ(all.size(), 1u) << "only the kind asked for" << all.dump(1);
  EXPECT_EQ(all[0]["kind"], "source.fixAll");
  EXPECT_EQ(Apply(text, all[0]["edit"]["changes"][kUri]), Replace(text, "  BusType", "BusType"))
      << "the safe fix alone";
}

// Hover on a timing's name or a mode text naming it: its size and rates, the standard, the words the commit writes;
// on a diagnostic, what it means.
TEST(LanguageServer, TellsWhatATimingIsOnHover) {
  const std::string text = Replace(kClean, "=96\n", "=90\n");  // HSync off the standard's
  Session session;
  session.Open(text)
      .Ask(2, "textDocument/hover", Position(7, 4))   // [T:640x480x60]
      .Ask(3, "textDocument/hover", Position(5, 9))   // Mode=T:640x480x60
      .Ask(4, "textDocument/hover", Position(13, 1))  // HTotal: the values no longer add up to it
      .Ask(5, "textDocument/hover", Position(1, 0))
      .Run();
  const std::string timing = session.Answer(2)["contents"]["value"];
  for (const char* part : {"640 x 480 at 59.93 Hz", "31.46 kHz horizontal", "a clock of 25.17 MHz",
                           "DMT 0x04, 59.94 Hz: departs in HSync 90 (the standard's 96)",
                           "The commit writes: 2517 640 16 90 48 800 0 60 480 10 2 33 525 0"}) {
    EXPECT_NE(timing.find(part), std::string::npos) << part << "\n" << timing;
  }
  EXPECT_EQ(session.Answer(3)["contents"]["value"], timing);
  EXPECT_EQ(session.Answer(3)["range"],
            json({{"start", {{"line", 5}, {"character", 5}}}, {"end", {{"line", 5}, {"character", 17}}}}));
  const std::string diagnostic = session.Answer(4)["contents"]["value"];
  EXPECT_NE(diagnostic.find("**total-mismatch**"), std::string::npos) << diagnostic;
  const std::string explained = Tool({"explain", "total-mismatch"}).out;
  EXPECT_NE(diagnostic.find(explained), std::string::npos) << "the whole explain text\n" << diagnostic;
  EXPECT_TRUE(session.Answer(5).is_null()) << "nothing to tell";
}

TEST(LanguageServer, CompletesModesKeysAndWholeSections) {
  // A monitor of no modes yet beside one that lists one of two timings; a body cut short after its fourth value; a
  // mode typed at the top level.
  const std::string second = "[T:800x600x60]\nPixelClock=40\nHActive=800\nHFrontPorch=40\nHSync=128\n";
  const std::string text = kHeader + kMonitor + "[M]\nName=Lcd\nMode=\n\n" + kTiming + second + "\n1024x768x60\n";
  Session session;
  session.Open(text)
      .Ask(2, "textDocument/completion", Position(9, 5))    // after "Mode="
      .Ask(3, "textDocument/completion", Position(32, 0))   // the line after the body's last
      .Ask(4, "textDocument/completion", Position(33, 11))  // after "1024x768x60"
      .Run();
  const json modes = session.Answer(2)["items"];
  ASSERT_EQ(modes.size(), 2u) << modes.dump(1);
  std::vector<json> sorted(modes.begin(), modes.end());
  std::sort(sorted.begin(), sorted.end(), [](const json& a, const json& b) { return a["sortText"] < b["sortText"]; });
  EXPECT_EQ(sorted[0]["label"], "T:800x600x60") << "the timing no monitor lists first";
  EXPECT_EQ(sorted[1]["label"], "T:640x480x60");
  const json keys = session.Answer(3)["items"];
  ASSERT_EQ(keys.size(), 1u) << session.Answer(3).dump(1);
  EXPECT_EQ(keys[0]["label"], "HBackPorch=");
  const json sections = session.Answer(4)["items"];
  ASSERT_FALSE(sections.empty()) << session.Answer(4).dump(1);
  const std::string section = sections[0]["textEdit"]["newText"];
  EXPECT_EQ(section.rfind("[T:1024x768x60] ; DMT 0x10, 60.00 Hz\nPixelClock=65\nHActive=1024\n", 0), 0u) << section;
  EXPECT_NE(section.find("VTotal=806\nVPolarity=negative\n"), std::string::npos) << section;
}

TEST(LanguageServer, NavigatesBetweenModeLinesAndTheirTimings) {
  const std::string text =
      kHeader + "[M]\nName=Vga\nMode=T:640x480x60\n\n[M]\nName=Lcd\nMode=t:640X480x60\n\n" + kTiming;
  const json header = {{"start", {{"line", 11}, {"character", 1}}}, {"end", {{"line", 11}, {"character", 13}}}};
  Session session;
  session.Open(text)
      .Ask(2, "textDocument/definition", Position(9, 8))
      .Ask(3, "textDocument/references",
           {{"position", {{"line", 11}, {"character", 2}}}, {"context", {{"includeDeclaration", false}}}})
      .Ask(4, "textDocument/documentSymbol")
      .Ask(5, "textDocument/prepareRename", Position(5, 6))
      .Ask(6, "textDocument/rename", {{"position", {{"line", 11}, {"character", 2}}}, {"newName", "T:640x480x75"}})
      .Ask(7, "textDocument/rename", {{"position", {{"line", 11}, {"character", 2}}}, {"newName", "T:640 480"}})
      .Run();
  EXPECT_EQ(session.Answer(2)["range"], header) << "the mode text's case is the reader's: A to Z folded";
  const json references = session.Answer(3);
  ASSERT_EQ(references.size(), 2u) << references.dump(1);
  EXPECT_EQ(references[0]["range"]["start"]["line"], 5);
  EXPECT_EQ(references[1]["range"]["start"]["line"], 9);
  const json symbols = session.Answer(4);
  ASSERT_EQ(symbols.size(), 3u) << symbols.dump(1);
  EXPECT_EQ(symbols[1]["name"], "Lcd");
  EXPECT_EQ(symbols[1]["children"][0]["name"], "t:640X480x60");
  EXPECT_EQ(symbols[2]["name"], "T:640x480x60");
  EXPECT_EQ(symbols[2]["range"]["end"]["line"], 25);
  EXPECT_EQ(session.Answer(5)["placeholder"], "T:640x480x60");
  const std::string renamed = Apply(text, session.Answer(6)["changes"][kUri]);
  EXPECT_EQ(renamed, kHeader + "[M]\nName=Vga\nMode=T:640x480x75\n\n[M]\nName=Lcd\nMode=T:640x480x75\n\n" +
                         Replace(kTiming, "T:640x480x60", "T:640x480x75"));
  EXPECT_EQ(session.Answer(7)["error"]["code"], -32803) << "a blank would end the name";
}

// What the protocol asks for: an error for a request before initialize, an
// unknown method, a body that is not JSON, a field of the wrong type and a
// request after shutdown; no crash on any of them.
TEST(LanguageServer, AnswersWhatItDoesNotTakeWithTheProtocolsErrors) {
  const std::string input =
      Frame(Request(7, "textDocument/hover", json::object())) + Frame(Request(1, "initialize", json::object())) +
      Frame(Open(kClean)) + Frame(Request(8, "workspace/nosuch", json::object())) + "Content-Length: 5\r\n\r\n{bad}" +
      "X-Other: 1\r\n\r\n" + Frame(Notification("$/cancelRequest", {{"id", 8}})) +
      Frame(Request(10, "textDocument/hover", {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", "one"}}}})) +
      Frame(Request(9, "shutdown", nullptr)) + Frame(Request(11, "textDocument/hover", json::object())) +
      Frame(Notification("exit", nullptr));
  const ToolRun run = ToolWithInput({"lsp"}, input);
  EXPECT_EQ(run.code, 0);
  std::vector<json> messages = Frames(run.out);
  messages.erase(std::remove_if(messages.begin(), messages.end(), [](const json& m) { return m.contains("method"); }),
                 messages.end());
  ASSERT_EQ(messages.size(), 8u) << run.out;
  EXPECT_EQ(messages[0]["error"]["code"], -32002);
  EXPECT_EQ(messages[2]["error"]["code"], -32601);
  EXPECT_EQ(messages[3]["error"]["code"], -32700);
  EXPECT_EQ(messages[4]["error"]["code"], -32700) << "a header without Content-Length";
  EXPECT_EQ(messages[5]["error"]["code"], -32602) << "a line that is no number";
  EXPECT_TRUE(messages[6]["result"].is_null());
  EXPECT_EQ(messages[7]["error"]["code"], -32600) << "after shutdown only exit";
  // A client that goes away: the end of input ends the server.
  EXPECT_EQ(ToolWithInput({"lsp"}, Frame(Request(1, "initialize", json::object()))).code, 1);
  // The transport editors' clients name is the one it has.
  const ToolRun stdio = ToolWithInput({"lsp", "--stdio"}, Frame(Request(1, "initialize", json::object())) +
                                                              Frame(Request(2, "shutdown", nullptr)) +
                                                              Frame(Notification("exit", nullptr)));
  EXPECT_EQ(stdio.code, 0) << stdio.err;
}

// Params of another shape are refused as invalid, never answered as if they
// were right; a change of another shape leaves the document as it was.
TEST(LanguageServer, RefusesParamsOfAnotherShape) {
  const json range = {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 6}, {"character", 0}}}};
  struct Case {
    const char* what;
    std::string method;
    json params;
  };
  const Case cases[] = {
      {"a position that is no object", "textDocument/hover", {{"position", json::array({1, 2})}}},
      {"a negative line", "textDocument/hover", {{"position", {{"line", -1}, {"character", 0}}}}},
      {"a line past 32 bits", "textDocument/definition", {{"position", {{"line", 1ull << 32}, {"character", 0}}}}},
      {"a name that is no text",
       "textDocument/rename",
       {{"position", {{"line", 3}, {"character", 8}}}, {"newName", 7}}},
      {"a context that is no object", "textDocument/codeAction", {{"range", range}, {"context", "quickfix"}}},
      {"a range end that is no object",
       "textDocument/codeAction",
       {{"range", {{"start", range["start"]}, {"end", 0}}}}},
  };
  Session session;
  session.Open(kClean);
  int id = 20;
  for (const Case& c : cases) session.Ask(id++, c.method, c.params);
  session.Send(Request(id, "textDocument/hover", json::array({kUri})));
  // The second change is of another shape: neither is made.
  session.Send(
      Notification("textDocument/didChange",
                   {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                    {"contentChanges", json::array({{{"text", "MemSize=9\n"}}, {{"range", "all"}, {"text", ""}}})}}));
  // A kind with a NUL after "quickfix" is no quick fix.
  session.Ask(40, "textDocument/codeAction",
              {{"range", range}, {"context", {{"only", json::array({std::string("quickfix\0x", 10)})}}}});
  session.Ask(41, "textDocument/hover", Position(0, 0));
  session.Run();
  id = 20;
  for (const Case& c : cases) EXPECT_EQ(session.Answer(id++)["error"]["code"], -32602) << c.what;
  EXPECT_EQ(session.Answer(id)["error"]["code"], -32602) << "params that are no object";
  EXPECT_EQ(session.Answer(40), json::array());
  EXPECT_NE(session.Out().find("textDocument/didChange ignored"), std::string::npos) << session.Out();
  const std::vector<json> published = session.Published();
  ASSERT_FALSE(published.empty());
  EXPECT_TRUE(published.back()["diagnostics"].empty()) << "the document is still the clean one";
}

// A frame whose length cannot be used is answered once (a request too large
// to read under its own id), its body skipped, and the next message read
// as it came: one bad frame costs only itself.
TEST(LanguageServer, GoesOnAfterAFrameItCannotRead) {
  const std::string body = "{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"shutdown\"}";
  const struct {
    const char* name;
    std::string header;
    json id;  // the answer's: a request too large to read is answered as itself
    int code;
  } cases[] = {
      {"a length past every limit", "Content-Length: 999999999999\r\n\r\n", 5, -32600},
      {"no length", "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n", nullptr, -32700},
      {"a negative length", "Content-Length: -5\r\n\r\n", nullptr, -32700},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = Frame(Request(1, "initialize", json::object())) + c.header + body +
                              Frame(Request(2, "shutdown", nullptr)) + Frame(Notification("exit", nullptr));
    const ToolRun run = ToolWithInput({"lsp"}, input);
    EXPECT_EQ(run.code, 0) << "the shutdown after the bad frame was read";
    const std::vector<json> messages = Frames(run.out);
    ASSERT_EQ(messages.size(), 3u) << run.out;
    EXPECT_EQ(messages[1]["error"]["code"], c.code);
    EXPECT_EQ(messages[1]["id"], c.id);
    EXPECT_EQ(messages[2]["id"], 2) << "the skipped body's request was never carried out";
  }
}

// A message nested deeper than any of the protocol's is refused as it is
// parsed, and the session goes on: an id 100,000 levels deep once
// overflowed the stack when the answer copied it.
TEST(LanguageServer, RefusesAMessageNestedTooDeep) {
  constexpr int kDepth = 100000;
  const std::string deep = std::string(kDepth, '[') + std::string(kDepth, ']');
  const std::string body = "{\"jsonrpc\":\"2.0\",\"id\":" + deep + ",\"method\":\"initialize\",\"params\":{}}";
  const std::string input = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body +
                            Frame(Request(1, "initialize", json::object())) + Frame(Request(2, "shutdown", nullptr)) +
                            Frame(Notification("exit", nullptr));
  const ToolRun run = ToolWithInput({"lsp"}, input);
  EXPECT_EQ(run.code, 0);
  const std::vector<json> messages = Frames(run.out);
  ASSERT_EQ(messages.size(), 3u) << run.out.substr(0, 400);
  EXPECT_EQ(messages[0]["error"]["code"], -32600);
  EXPECT_TRUE(messages[1].contains("result"));
}

#ifndef _WIN32
// The settings file beside a document holds for it, under the client's own.
TEST(LanguageServer, ReadsTheSettingsFileBesideEachDocument) {
  const std::string root = "/tmp/tq571_lsp_settings_" + std::to_string(::getpid());
  ASSERT_EQ(std::system(("mkdir -p '" + root + "'").c_str()), 0);
  std::FILE* f = std::fopen((root + "/tq571res.toml").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("no-warn = [\"unknown-bus-type\"]\nstrict = true\n", f);
  std::fclose(f);
  const std::string uri = "file://" + root + "/TQ571RES.DAT";
  const std::string text = Replace(kClean, "BusType=PCI", "BusType=PCI ");
  const std::string input =
      Frame(Request(1, "initialize", {{"capabilities", json::object()}})) +
      Frame(Notification(
          "textDocument/didOpen",
          {{"textDocument", {{"uri", uri}, {"languageId", "tq571res"}, {"version", 1}, {"text", text}}}})) +
      Frame(Request(2, "shutdown", nullptr)) + Frame(Notification("exit", nullptr));
  const ToolRun run = ToolWithInput({"lsp"}, input);
  std::system(("rm -rf '" + root + "'").c_str());
  const std::vector<json> published = Published(Frames(run.out));
  ASSERT_EQ(published.size(), 1u) << run.out;
  EXPECT_FALSE(HasCode(published[0]["diagnostics"], "unknown-bus-type")) << published[0].dump();
  ASSERT_TRUE(HasCode(published[0]["diagnostics"], "trailing-blank"));
  EXPECT_EQ(published[0]["diagnostics"][0]["severity"], 1) << "strict, from the file";
}
#endif

// Memory that runs out while a document is checked costs that document's
// answers, not the session: where the check stopped part way the client
// is told so and a request over it is refused with the reason; where only
// the load failed, the check says so and the request is answered.
TEST(LanguageServer, RefusesARequestOverACheckThatRanOutOfMemory) {
  std::size_t refused = 0;
  std::size_t loadsFailed = 0;
  for (std::size_t nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    Session session;
    session.Open(kClean).Ask(2, "textDocument/documentSymbol");
    ArmHeapFailure(nth);
    session.Run();
    const bool failed = !HeapFailurePending();
    ArmHeapFailure(0);
    if (!failed) break;
    EXPECT_EQ(session.Code(), 0) << "the session ends as the client ends it";
    ASSERT_EQ(session.Published().size(), 1u);
    const json answer = session.Answer(2);
    const bool told = session.Out().find("out of memory while checking") != std::string::npos;
    if (answer.is_array()) {
      EXPECT_FALSE(told);
      loadsFailed += HasCode(session.Published()[0]["diagnostics"], "out-of-memory");
      continue;
    }
    ASSERT_TRUE(answer.contains("error")) << answer;
    EXPECT_EQ(answer["error"]["code"], -32803);
    EXPECT_NE(answer["error"]["message"].get<std::string>().find("out of memory"), std::string::npos) << answer;
    EXPECT_TRUE(told) << session.Out();
    ++refused;
  }
  EXPECT_GT(refused, 0u);
  EXPECT_GT(loadsFailed, 0u);
}
