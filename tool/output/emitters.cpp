#include "tool/output/emitters.h"

const Emitter kEmitters[] = {
    {"full", false, "each diagnostic with its line and a caret under the span", nullptr, EmitFull, nullptr},
    {"concise", false, "one line each", nullptr, EmitConcise, nullptr},
    {"json", true, "one object per file", BeginList, EmitJson, EndJson},
    {"sarif", true, "SARIF 2.1.0", BeginList, EmitSarif, EndSarif},
    {"github", false, "the workflow commands of GitHub Actions", nullptr, EmitGithub, nullptr},
    {"jsonl", false, "JSON Lines, one object per diagnostic as it is found", nullptr, EmitJsonLines, nullptr},
    {"junit", true, "JUnit XML, a test case per file and a failure per error", BeginJunit, EmitJunit, EndJunit},
    {"checkstyle", true, "Checkstyle XML", BeginCheckstyle, EmitCheckstyle, EndCheckstyle},
    {"gitlab", true, "GitLab's Code Quality report", BeginList, EmitGitlab, EndJson},
    {"html", true, "one self-contained HTML page, with a picture of each timing that has a diagnostic", BeginHtml,
     EmitHtml, EndHtml},
};
const std::size_t kEmitterCount = sizeof kEmitters / sizeof *kEmitters;

void BeginList(Json* run) { *run = Json::array(); }

const Emitter& DefaultEmitter() { return kEmitters[0]; }

const Emitter* FindEmitter(std::string_view name) {
  for (std::size_t i = 0; i < kEmitterCount; ++i) {
    if (name == kEmitters[i].name) return &kEmitters[i];
  }
  return nullptr;
}

std::string EmitterNames(char separator) {
  std::string names;
  for (std::size_t i = 0; i < kEmitterCount; ++i) {
    if (i != 0) names += separator;
    names += kEmitters[i].name;
  }
  return names;
}

std::string EmitterHelp() {
  std::string help;
  for (std::size_t i = 0; i < kEmitterCount; ++i) {
    help += std::string(i == 0 ? "" : "; ") + kEmitters[i].name + (i == 0 ? " (the default): " : ": ");
    help += kEmitters[i].help;
  }
  return help;
}
