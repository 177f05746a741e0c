#include "tool/lsp/analysis.h"

#include <algorithm>

#include "common/text_number.h"
#include "resdata/catalogue.h"
#include "tool/lint/fix/fixer.h"

// Each section as the walk ends it; its texts last only for the call, so
// each is found in the document's bytes instead.
void KeepSection(void* context, const SectionOutline& s) {
  auto* analysis = static_cast<Analysis*>(context);
  analysis->firstModes_.push_back(analysis->modes_.size());
  for (std::size_t i = 0; i < s.modeCount; ++i) {
    const OutlineMode& mode = s.modes[i];
    analysis->modes_.push_back(
        OutlinedMode{mode.line, mode.column, analysis->InDocument(mode.line, mode.column, mode.text)});
  }
  OutlinedSection kept{s.timing,
                       s.headerLine,
                       s.lastLine,
                       analysis->InDocument(s.nameLine ? s.nameLine : s.headerLine, s.nameColumn, s.name),
                       s.nameLine,
                       s.nameColumn,
                       {nullptr, s.modeCount},
                       analysis->InDocument(s.headerLine, 0, s.comment),
                       s.valueCount,
                       {}};
  if (s.record) kept.record = *s.record;
  analysis->sections_.push_back(kept);
}

void StartOutline(void* context) {
  auto* analysis = static_cast<Analysis*>(context);
  analysis->sections_.clear();
  analysis->modes_.clear();
  analysis->firstModes_.clear();
}

Analysis::Analysis(std::string editorText, PositionEncoding encoding, const LintOptions& options)
    : text_(std::move(editorText), encoding), options_(options) {
  SectionObserver keeper{this, StartOutline, KeepSection};
  LintOptions withOutline = options_;
  withOutline.sections = &keeper;
  LoadAndLintDataFile(catalogue_, text_.Bytes().data(), text_.Bytes().size(), &report_, &withOutline);
  options_.sections = nullptr;
  // The modes are all in: each section's run of them stays where it is.
  for (std::size_t i = 0; i < sections_.size(); ++i) sections_[i].modes.first = modes_.data() + firstModes_[i];
  firstModes_.clear();
  firstModes_.shrink_to_fit();
}

std::string_view Analysis::InDocument(std::uint32_t line, std::uint32_t column, std::string_view text) const {
  if (text.empty() || line == 0) return std::string_view();
  const std::string_view bytes = text_.Bytes();
  if (column != 0) return bytes.substr(text_.FileOffsetOf(line, column), text.size());
  // No column: a header's comment, after the name on its line.
  const std::size_t lineStart = text_.FileOffsetOf(line, 1);
  std::size_t lineEnd = bytes.find('\n', lineStart);
  if (lineEnd == std::string_view::npos) lineEnd = bytes.size();
  const std::size_t found = bytes.substr(lineStart, lineEnd - lineStart).rfind(text);
  return found == std::string_view::npos ? std::string_view() : bytes.substr(lineStart + found, text.size());
}

const LintReport& Analysis::ReportWithFixes() {
  if (!fixesKept_) KeepFixesThatMend(text_.Bytes(), &report_, &options_);
  fixesKept_ = true;
  return report_;
}

const OutlinedSection* Analysis::SectionAt(std::uint32_t line) const {
  // In file order: the last that starts at or before the line.
  auto after = std::upper_bound(sections_.begin(), sections_.end(), line,
                                [](std::uint32_t l, const OutlinedSection& s) { return l < s.headerLine; });
  if (after == sections_.begin()) return nullptr;
  const OutlinedSection& s = *(after - 1);
  return line <= s.lastLine ? &s : nullptr;
}

const OutlinedSection* Analysis::TimingNamed(std::string_view name) const {
  for (const OutlinedSection& s : sections_) {
    if (s.timing && EqualsIgnoreCase(s.name, name)) return &s;
  }
  return nullptr;
}
