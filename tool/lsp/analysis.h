// What the lint makes of one version of an open document: its Catalogue,
// its diagnostics with their fixes, and where it found each section, which
// the editor's hover, completion and navigation read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "settings/timing_record.h"
#include "tool/lint/lint.h"
#include "tool/lint/owned_catalogue.h"
#include "tool/lsp/document_text.h"

// Where the lint found each section of the document: its texts are views
// of the document's own bytes, which the analysis keeps, never copies.
struct OutlinedMode {
  std::uint32_t line;
  std::uint32_t column;
  std::string_view text;
};

struct OutlinedModes {
  const OutlinedMode* first;
  std::size_t count;
  const OutlinedMode* begin() const { return first; }
  const OutlinedMode* end() const { return first + count; }
  std::size_t size() const { return count; }
};

struct OutlinedSection {
  bool timing;
  std::uint32_t headerLine;
  std::uint32_t lastLine;
  std::string_view name;
  std::uint32_t nameLine;
  std::uint32_t nameColumn;
  OutlinedModes modes;  // a monitor's mode texts, in file order
  std::string_view comment;
  std::size_t valueCount;
  CrtTimingRecord record;  // a timing's values as the commit reads them
};

class Analysis {
 public:
  // Loads the text into a Catalogue of its own and lints it.
  Analysis(std::string editorText, PositionEncoding encoding, const LintOptions& options);
  ~Analysis() { ReleaseLintReport(&report_); }
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;

  const DocumentText& Text() const { return text_; }
  const LintReport& Report() const { return report_; }
  const std::vector<OutlinedSection>& Sections() const { return sections_; }
  // The report with only the fixes that mend, as check keeps them; worked
  // out when first asked, since it lints the text again for each fix.
  const LintReport& ReportWithFixes();
  const LintOptions& Options() const { return options_; }

  // The section whose lines hold the file's line, or nullptr.
  const OutlinedSection* SectionAt(std::uint32_t line) const;
  // The timing of that full name, by the reader's comparison, or nullptr.
  const OutlinedSection* TimingNamed(std::string_view name) const;

 private:
  DocumentText text_;
  OwnedCatalogue catalogue_;
  LintOptions options_;
  LintReport report_{};
  bool fixesKept_ = false;
  std::vector<OutlinedSection> sections_;
  std::vector<OutlinedMode> modes_;      // every monitor's, in file order; a section's are a run of them
  std::vector<std::size_t> firstModes_;  // each section's first mode in modes_, while the walk goes on

  friend void KeepSection(void* context, const SectionOutline& s);
  friend void StartOutline(void* context);
  // The document's bytes where the walk found text: at line and column, or
  // without a column (a header's comment) the last such bytes on the line.
  std::string_view InDocument(std::uint32_t line, std::uint32_t column, std::string_view text) const;
};
