// What the lint makes of one version of an open document: its
// diagnostics, with their fixes, and the outline of its sections, which
// the editor's hover, completion and navigation read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "settings/timing_record.h"
#include "tool/lint/lint.h"
#include "tool/lint/owned_catalogue.h"
#include "tool/lsp/document_text.h"

struct OutlinedMode {
  std::uint32_t line;
  std::uint32_t column;
  std::string text;  // the file's bytes
};

struct OutlinedSection {
  bool timing;
  std::uint32_t headerLine;
  std::uint32_t lastLine;
  std::string name;  // the file's bytes
  std::uint32_t nameLine;
  std::uint32_t nameColumn;
  std::vector<OutlinedMode> modes;
  std::string comment;
  std::size_t valueCount;
  CrtTimingRecord record;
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
};
