// check's report as GitLab's Code Quality report: an array of issues, each
// with a fingerprint that stays the same while lines move above it.
#include <cstdint>

#include "tool/output/emitters.h"
#include "tool/output/shown.h"
#include "tool/text/text_form.h"

void EmitGitlab(const FileCheck& c, const EmitTarget&, Json* run) {
  // A finding is named by its file, its code, its message and how many of
  // the same came before it: not by its line, which edits above move.
  std::vector<std::uint64_t> seen;
  for (const Shown& d : ShownDiagnostics(c)) {
    if (d.note) continue;
    const std::string message = ShownMessage(d);
    std::uint64_t hash = Fnv1a(message, Fnv1a(d.code ? d.code : "", Fnv1a(c.path)));
    std::uint64_t repeat = 0;
    for (const std::uint64_t s : seen) repeat += s == hash;
    seen.push_back(hash);
    hash = Fnv1a(std::to_string(repeat), hash);
    run->push_back({{"description", message},
                    {"check_name", d.code ? d.code : "error"},
                    {"fingerprint", Printf("%016llx", static_cast<unsigned long long>(hash))},
                    {"severity", d.severity == Severity::kError ? "major" : "minor"},
                    {"location", {{"path", c.name}, {"lines", {{"begin", d.line ? d.line : 1}}}}}});
  }
}
