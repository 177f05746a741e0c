// The references' examples, run through the tool: what the pages show is
// what the tool does.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/catalogue_dump.h"
#include "tests/tool_run.h"
#include "tool/lint/rule_table.h"

namespace {

// Compares two reference pages with the tool they describe. ReadDoc loads a page; Fences cuts it
// into fenced blocks, and a dat block followed by a console block is run as the command shown
// there, its output compared with the rest of that block. The other tests rebuild the code table
// from kRules and check the hex record in registry.md against the record command. The pages are
// searched for exact text, so rewording a table head or a lead sentence fails a test too.
constexpr char kExampleName[] = "example.dat";

std::string ReadDoc(const std::string& name) { return ReadWholeFile(std::string(TQ_DOCS_DIR) + "/" + name); }

struct Fence {
  std::string kind;
  std::string body;
};

// The body runs from after the opening line up to and including the line break before the closing
// fence, so it ends as a file or printed output does. An empty block gives an empty body; a fence
// that is not closed stops the scan.
std::vector<Fence> Fences(const std::string& doc) {
  std::vector<Fence> fences;
  for (std::size_t at = doc.find("```"); at != std::string::npos;) {
    const std::size_t kindEnd = doc.find('\n', at);
    const std::size_t close = doc.find("\n```", kindEnd);
    if (kindEnd == std::string::npos || close == std::string::npos) break;
    fences.push_back(Fence{doc.substr(at + 3, kindEnd - at - 3), doc.substr(kindEnd + 1, close + 1 - kindEnd - 1)});
    at = doc.find("```", close + 4);
  }
  return fences;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t end = line.find(' ', at);
    // Two spaces in a row give an empty word, and quotes do not hold words together.
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return words;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search goes on after the inserted text, so a replacement that contains the searched text
  // is not replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Each data file example is followed by the console run that shows what
// the tool says of it.
TEST(DataFileReference, ExamplesShowWhatTheToolPrints) {
  const std::vector<Fence> fences = Fences(ReadDoc("data-file.md"));
  std::size_t examples = 0;
  for (std::size_t i = 0; i + 1 < fences.size(); ++i) {
    if (fences[i].kind != "dat" || fences[i + 1].kind != "console") continue;
    ++examples;
    SCOPED_TRACE("example " + std::to_string(examples));
    const std::string& console = fences[i + 1].body;
    const std::size_t commandEnd = console.find('\n');
    const std::vector<std::string> command = Words(console.substr(0, commandEnd));
    ASSERT_GE(command.size(), 3u);
    ASSERT_EQ(command[0], "$");
    ASSERT_EQ(command[1], "tq571res");
    const std::string file = WriteScratchFile("doc_example_" + std::to_string(examples) + ".dat", fences[i].body);
    std::vector<std::string> args(command.begin() + 2, command.end());
    // The page names example.dat while the run needs the scratch file's path; in the output the
    // path is turned back before the comparison.
    for (std::string& arg : args) {
      if (arg == kExampleName) arg = file;
    }
    EXPECT_EQ(ReplaceAll(Tool(args).out, file, kExampleName), console.substr(commandEnd + 1));
  }
  // Without this floor, a page whose fences no longer pair up would pass with nothing run.
  EXPECT_GE(examples, 8u);
}

// The reference's code table is the rule table's, row for row.
TEST(DataFileReference, CodeTableIsTheRuleTable) {
  std::string expected = "| code | severity | what |\n|---|---|---|\n";
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    const Rule& rule = kRules[i];
    expected += std::string("| `") + rule.code + "` | " + (rule.severity == Severity::kError ? "error" : "warning") +
                " | " + rule.summary + " |\n";
  }
  const std::string doc = ReadDoc("data-file.md");
  const std::size_t at = doc.find("| code | severity | what |\n");
  ASSERT_NE(at, std::string::npos);
  const std::size_t end = doc.find("\n\n", at);
  // The + 1 keeps the last row's line break, which expected has too.
  EXPECT_EQ(doc.substr(at, end + 1 - at), expected);
}

// The record the registry reference spells out is the one the sample gives.
TEST(RegistryReference, ExampleRecordIsTheSamples) {
  const std::string doc = ReadDoc("registry.md");
  const std::string lead = "(pixel clock 50 MHz) is stored as\n\n";
  const std::size_t at = doc.find(lead);
  ASSERT_NE(at, std::string::npos);
  const std::size_t end = doc.find("\n\n", at + lead.size());
  std::string hex;
  for (char c : doc.substr(at + lead.size(), end - at - lead.size())) {
    if (c != ' ' && c != '\n') hex += c;
  }
  const ToolRun run =
      Tool({"record", "--json", FixturePath("sample.dat"), "--monitor", "Super VGA 800x600", "--mode", "800x600x72"});
  EXPECT_EQ(nlohmann::json::parse(run.out)["chosen"]["hex"], hex);
}

}  // namespace
