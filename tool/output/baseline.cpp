#include "tool/output/baseline.h"

#include <algorithm>
#include <cstdint>

#include "tool/output/json_fields.h"
#include "tool/text/text_form.h"

namespace {

constexpr int kBaselineVersion = 1;

// The header of the section line n stands in: the nearest line above that begins with "[".
std::string_view SectionOf(const LineIndex& lines, std::uint32_t n) {
  for (std::uint32_t k = n; k >= 1; --k) {
    const std::string_view text = lines.Content(k);
    if (!text.empty() && text[0] == '[') return text;
  }
  return std::string_view();
}

}  // namespace

std::vector<std::string> FindingNames(const FileCheck& c) {
  std::vector<std::string> names;
  if (c.bytes && !c.lines) c.lines.emplace(*c.bytes, LineSpan::kContent);
  std::vector<std::uint64_t> seen;
  for (const Diagnostic* d : c.diagnostics) {
    if (d->parent) continue;
    const std::string_view line = c.lines && d->line ? c.lines->Content(d->line) : std::string_view();
    const std::string_view section = c.lines && d->line ? SectionOf(*c.lines, d->line) : std::string_view();
    std::uint64_t hash = Fnv1a(section, Fnv1a(line, Fnv1a(CodeOf(*d))));
    std::uint64_t repeat = 0;
    for (const std::uint64_t s : seen) repeat += s == hash;
    seen.push_back(hash);
    hash = Fnv1a(std::to_string(repeat), hash);
    names.push_back(std::string(CodeOf(*d)) + ":" + Printf("%016llx", static_cast<unsigned long long>(hash)));
  }
  return names;
}

std::string BaselineText(const std::vector<std::string>& entries) {
  Json findings = Json::array();
  for (const std::string& e : entries) {
    const std::size_t cut = e.find('\n');
    findings.push_back({{"file", e.substr(0, cut)}, {"finding", e.substr(cut + 1)}});
  }
  return JsonDocument({{"tq571res-baseline", kBaselineVersion}, {"findings", findings}});
}

bool ReadBaseline(const std::string& bytes, Baseline* baseline, std::string* why) {
  const Json document = Json::parse(bytes, nullptr, false);
  JsonRead read;
  if (document.is_discarded() || !document.is_object() ||
      IntegerAt(document, "tq571res-baseline", &read, 0) != kBaselineVersion) {
    *why = "not a baseline that check --write-baseline wrote";
    return false;
  }
  for (const Json& f : ArrayAt(document, "findings", &read)) {
    const std::string file = StringAt(f, "file", &read);
    const std::string finding = StringAt(f, "finding", &read);
    if (!read.wrong.empty()) break;
    baseline->entries.push_back(file + "\n" + finding);
  }
  if (!read.wrong.empty()) {
    *why = "a baseline entry of another shape: " + read.wrong;
    return false;
  }
  std::sort(baseline->entries.begin(), baseline->entries.end());
  baseline->used.assign(baseline->entries.size(), false);
  return true;
}

std::size_t LeaveOutBaselined(FileCheck* c, Baseline* baseline) {
  const std::vector<std::string> names = FindingNames(*c);
  std::vector<const Diagnostic*> kept;
  std::size_t left = 0;
  std::size_t finding = 0;
  bool dropping = false;
  for (const Diagnostic* d : c->diagnostics) {
    if (d->parent) {
      if (!dropping) kept.push_back(d);
      continue;
    }
    const std::string entry = c->path + "\n" + names[finding++];
    auto at = std::lower_bound(baseline->entries.begin(), baseline->entries.end(), entry);
    // Each entry answers for one finding: the first of its name not yet used.
    while (at != baseline->entries.end() && *at == entry && baseline->used[at - baseline->entries.begin()]) ++at;
    dropping = at != baseline->entries.end() && *at == entry;
    if (dropping) {
      baseline->used[at - baseline->entries.begin()] = true;
      ++left;
      if (d->severity == Severity::kWarning && c->warnings) --c->warnings;
    } else {
      kept.push_back(d);
    }
  }
  c->diagnostics = kept;
  return left;
}
