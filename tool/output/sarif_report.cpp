// check's report as a SARIF 2.1.0 log, with the rule table as its rules.
#include <algorithm>

#include "tool/output/diagnostic_output.h"
#include "tool/output/emitters.h"
#include "tool/output/shown.h"
#include "tool/text/text_form.h"
#include "version.h"

namespace {

constexpr char kUnsafeMark[] = "(unsafe:";

// A path as a URI reference: kept relative when it is, percent-encoded.
std::string FileUri(const std::string& path) {
  std::string uri;
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  const bool drive = p.size() > 1 && p[1] == ':';
  if (drive) {
    uri = "file:///";
  } else if (!p.empty() && p[0] == '/') {
    uri = "file://";
  }
  for (char ch : p) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/' || (drive && c == ':');
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kUpperHexDigits[c >> 4];
      uri += kUpperHexDigits[c & 15];
    }
  }
  return uri;
}

Json SarifLocation(const std::string& name, const Shown& d) {
  Json physical = {{"artifactLocation", {{"uri", FileUri(name)}}}};
  if (d.line) {
    Json region = {{"startLine", d.line}};
    if (d.column) {
      region["startColumn"] = d.column;
      region["endColumn"] = std::max(d.endColumn, d.column + 1);
    }
    physical["region"] = region;
  }
  return Json{{"physicalLocation", physical}};
}

}  // namespace

void AppendSarifResults(const FileCheck& c, Json* results) {
  const std::vector<Shown> shown = ShownDiagnostics(c);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Shown& d = shown[i];
    if (d.note) continue;
    const Rule* rule = FindRule(d.code);
    Json result = {{"ruleId", d.code},
                   {"ruleIndex", rule ? static_cast<std::size_t>(rule - kRules) : 0},
                   {"level", SeverityName(d.severity)},
                   {"message", {{"text", ShownMessage(d)}}},
                   {"locations", Json::array({SarifLocation(c.path, d)})}};
    Json related = Json::array();
    for (std::size_t k = i + 1; k < shown.size() && shown[k].note; ++k) {
      Json location = SarifLocation(c.path, shown[k]);
      location["id"] = related.size();
      location["message"] = {{"text", ShownMessage(shown[k])}};
      related.push_back(location);
    }
    if (!related.empty()) result["relatedLocations"] = related;
    // A fix of one span; line-ends mends every such line end, which check --fix does.
    const Diagnostic* source = d.source;
    if (source && source->fix && source->fix->line && source->rule != RuleId::kLineEnds) {
      const Json region = {{"startLine", source->fix->line},
                           {"startColumn", source->fix->column},
                           {"endColumn", std::max(source->fix->endColumn, source->fix->column)}};
      const Rule& fixRule = RuleOf(source->rule);
      std::string description = fixRule.fix ? fixRule.fix : "fix";
      // An unsafe fix says so once: most rows already say why.
      if (!source->fix->safe && description.find(kUnsafeMark) == std::string::npos) {
        description += std::string(" ") + kUnsafeMark + " it changes what the commit writes)";
      }
      result["fixes"] = Json::array(
          {{{"description", {{"text", description}}},
            {"artifactChanges",
             Json::array({{{"artifactLocation", {{"uri", FileUri(c.path)}}},
                           {"replacements",
                            Json::array({{{"deletedRegion", region},
                                          {"insertedContent", {{"text", AnsiToUtf8(source->fix->text)}}}}})}}})}}});
    }
    results->push_back(result);
  }
}

Json CheckSarif(const Json& results) {
  Json rules = Json::array();
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    const Rule& rule = kRules[i];
    std::string help = rule.explanation;
    if (rule.fix) help += std::string("Fix: ") + rule.fix + "\n";
    rules.push_back({{"id", rule.code},
                     {"shortDescription", {{"text", rule.summary}}},
                     {"fullDescription", {{"text", rule.explanation}}},
                     {"help", {{"text", help}}},
                     {"defaultConfiguration", {{"level", SeverityName(rule.severity)}}}});
  }
  Json run = {{"tool", {{"driver", {{"name", "tq571res"}, {"version", TQ_VERSION}, {"rules", rules}}}}},
              {"columnKind", "unicodeCodePoints"},
              {"defaultEncoding", "windows-1252"},
              {"results", results}};
  return Json{
      {"$schema", "https://json.schemastore.org/sarif-2.1.0.json"}, {"version", "2.1.0"}, {"runs", Json::array({run})}};
}

void EmitSarif(const FileCheck& c, const EmitTarget&, Json* run) { AppendSarifResults(c, run); }

void EndSarif(const EmitTarget& to, Json* run) { *to.text += JsonDocument(CheckSarif(*run)); }
