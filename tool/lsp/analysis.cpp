#include "tool/lsp/analysis.h"

#include <algorithm>

#include "common/text_number.h"
#include "resdata/catalogue.h"
#include "tool/lint/fix/fixer.h"

namespace {

// Keeps each section of the walk, its texts copied: they last only for the call.
void KeepSection(void* context, const SectionOutline& s) {
  auto* sections = static_cast<std::vector<OutlinedSection>*>(context);
  OutlinedSection kept{s.timing,     s.headerLine,
                       s.lastLine,   std::string(s.name),
                       s.nameLine,   s.nameColumn,
                       {},           std::string(s.comment),
                       s.valueCount, {}};
  for (std::size_t i = 0; i < s.modeCount; ++i) {
    kept.modes.push_back(OutlinedMode{s.modes[i].line, s.modes[i].column, std::string(s.modes[i].text)});
  }
  if (s.record) kept.record = *s.record;
  sections->push_back(std::move(kept));
}

void StartOutline(void* context) { static_cast<std::vector<OutlinedSection>*>(context)->clear(); }

}  // namespace

Analysis::Analysis(std::string editorText, PositionEncoding encoding, const LintOptions& options)
    : text_(std::move(editorText), encoding), options_(options) {
  SectionObserver keeper{&sections_, StartOutline, KeepSection};
  LintOptions withOutline = options_;
  withOutline.sections = &keeper;
  LoadAndLintDataFile(catalogue_, text_.Bytes().data(), text_.Bytes().size(), &report_, &withOutline);
  options_.sections = nullptr;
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
