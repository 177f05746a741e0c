#include "tool/model/settings_file.h"

#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include <cstdio>

#include "common/text_number.h"
#include "tool/cli/arguments.h"
#include "tool/lint/rule_table.h"
#include "tool/output/emitters.h"
#include "tool/text/code_page.h"
#include "tool/text/text_form.h"

namespace {

constexpr const char* kKeys[] = {"warn", "no-warn", "strict", "format", "codepage", "per-file"};
constexpr const char* kPerFileKeys[] = {"warn", "no-warn"};

bool Exists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::vector<const char*> WarningNames() {
  std::vector<const char*> codes;
  for (std::size_t i = 0; i < kRuleCount; ++i) {
    if (kRules[i].severity == Severity::kWarning) codes.push_back(kRules[i].code);
  }
  return codes;
}

// Reads the list of codes at key: each a warning's code or old name.
void ReadCodes(const toml::node* node, const char* key, const std::string& path, std::vector<SettingLine>* codes,
               std::string* errors) {
  const auto line = [&](const toml::node& n) { return static_cast<std::uint32_t>(n.source().begin.line); };
  const toml::array* list = node->as_array();
  if (!list) {
    *errors += Printf("%s:%u: %s is a list of warnings' codes, such as [\"trailing-blank\"]\n", path.c_str(),
                      line(*node), key);
    return;
  }
  for (const toml::node& item : *list) {
    const auto* code = item.as_string();
    bool renamed = false;
    if (!code) {
      *errors += Printf("%s:%u: %s holds something that is no code\n", path.c_str(), line(item), key);
    } else if (!FindWarning(code->get(), &renamed)) {
      *errors += Printf("%s:%u: %s: no warning has the code '%s'%s\n", path.c_str(), line(item), key,
                        code->get().c_str(), DidYouMean(code->get(), WarningNames()).c_str());
    } else {
      codes->push_back(SettingLine{FindWarning(code->get(), &renamed)->code, line(item)});
    }
  }
}

void RefuseUnknownKeys(const toml::table& table, const char* const* known, std::size_t count, const std::string& path,
                       const char* where, std::string* errors) {
  std::vector<const char*> names(known, known + count);
  for (auto&& [key, value] : table) {
    bool ok = false;
    for (std::size_t i = 0; i < count; ++i) ok = ok || key.str() == known[i];
    if (!ok) {
      *errors += Printf("%s:%u: %sno setting '%s'%s\n", path.c_str(), static_cast<unsigned>(value.source().begin.line),
                        where, std::string(key.str()).c_str(), DidYouMean(key.str(), names).c_str());
    }
  }
}

bool MatchFrom(std::string_view glob, std::string_view path) {
  if (glob.empty()) return path.empty();
  if (glob.substr(0, 2) == "**") {
    std::string_view rest = glob.substr(2);
    if (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
    for (std::size_t i = 0; i <= path.size(); ++i) {
      if ((i == 0 || path[i - 1] == '/') && MatchFrom(rest, path.substr(i))) return true;
    }
    return false;
  }
  if (glob[0] == '*') {
    for (std::size_t i = 0; i <= path.size(); ++i) {
      if (MatchFrom(glob.substr(1), path.substr(i))) return true;
      if (i < path.size() && path[i] == '/') break;
    }
    return false;
  }
  if (path.empty()) return false;
  const bool one = glob[0] == '?' ? path[0] != '/'
                                  : AsciiToLower(static_cast<unsigned char>(glob[0])) ==
                                        AsciiToLower(static_cast<unsigned char>(path[0]));
  return one && MatchFrom(glob.substr(1), path.substr(1));
}

}  // namespace

bool FindSettingsFile(const std::string& dataPath, std::string* found) {
  std::string folder = FolderOf(dataPath);
  for (int depth = 0; depth < 64; ++depth) {
    const std::string candidate = (folder.empty() ? std::string() : folder + "/") + kSettingsFileName;
    if (Exists(candidate)) {
      *found = candidate;
      return true;
    }
    // Up a folder: a relative path goes on above the working folder through "..".
    if (folder.empty() || folder == ".") {
      folder = "..";
    } else if (folder.size() >= 2 && folder.compare(folder.size() - 2, 2, "..") == 0) {
      folder += "/..";
    } else {
      const std::string up = FolderOf(folder);
      if (up == folder || (folder.size() == 1 && folder[0] == '/')) return false;
      folder = up.empty() && folder[0] == '/' ? std::string("/") : up.empty() ? std::string(".") : up;
    }
  }
  return false;
}

bool ReadSettingsFile(const std::string& path, FileSettings* settings, std::string* errors) {
  *settings = FileSettings{};
  settings->path = path;
  std::string text;
  {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
      *errors += path + ": cannot be read\n";
      return false;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  toml::parse_result parsed = toml::parse(text, path);
  if (!parsed) {
    *errors += Printf("%s:%u: %s\n", path.c_str(), static_cast<unsigned>(parsed.error().source().begin.line),
                      std::string(parsed.error().description()).c_str());
    return false;
  }
  const toml::table& table = parsed.table();
  const std::size_t before = errors->size();
  RefuseUnknownKeys(table, kKeys, sizeof kKeys / sizeof *kKeys, path, "", errors);
  if (const toml::node* n = table.get("warn")) ReadCodes(n, "warn", path, &settings->warn, errors);
  if (const toml::node* n = table.get("no-warn")) ReadCodes(n, "no-warn", path, &settings->noWarn, errors);
  if (const toml::node* n = table.get("strict")) {
    const unsigned line = n->source().begin.line;
    if (const auto* b = n->as_boolean()) {
      settings->haveStrict = true;
      settings->strict = b->get();
      settings->strictLine = line;
    } else {
      *errors += Printf("%s:%u: strict is true or false\n", path.c_str(), line);
    }
  }
  if (const toml::node* n = table.get("format")) {
    const unsigned line = n->source().begin.line;
    const auto* s = n->as_string();
    if (!s || !FindEmitter(s->get())) {
      *errors += Printf("%s:%u: format is one of %s\n", path.c_str(), line, EmitterNames(',').c_str());
    } else {
      settings->format = SettingLine{s->get(), line};
    }
  }
  if (const toml::node* n = table.get("codepage")) {
    const unsigned line = n->source().begin.line;
    const auto* i = n->as_integer();
    std::string why;
    if (!i || i->get() <= 0 || !CodePageHighTable(static_cast<unsigned>(i->get()))) {
      *errors += Printf("%s:%u: codepage is one of 874, 1250 to 1258\n", path.c_str(), line);
    } else {
      settings->codepage = static_cast<unsigned>(i->get());
      settings->codepageLine = line;
    }
  }
  if (const toml::node* n = table.get("per-file")) {
    const toml::table* globs = n->as_table();
    if (!globs) {
      *errors += Printf("%s:%u: per-file is a table of globs\n", path.c_str(), n->source().begin.line);
    } else {
      for (auto&& [glob, value] : *globs) {
        PerFileSettings one{std::string(glob.str()), static_cast<std::uint32_t>(value.source().begin.line), {}, {}};
        const toml::table* lists = value.as_table();
        if (!lists) {
          *errors += Printf("%s:%u: per-file \"%s\" is a table of warn and no-warn\n", path.c_str(), one.line,
                            one.glob.c_str());
          continue;
        }
        RefuseUnknownKeys(*lists, kPerFileKeys, 2, path, "per-file: ", errors);
        if (const toml::node* w = lists->get("warn")) ReadCodes(w, "warn", path, &one.warn, errors);
        if (const toml::node* w = lists->get("no-warn")) ReadCodes(w, "no-warn", path, &one.noWarn, errors);
        settings->perFile.push_back(one);
      }
    }
  }
  return errors->size() == before;
}

bool GlobMatches(std::string_view glob, std::string_view path) {
  if (glob.find('/') == std::string_view::npos) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  }
  return MatchFrom(glob, path);
}

std::string PathForGlobs(const FileSettings& settings, const std::string& dataPath) {
  std::string path = dataPath;
  for (char& c : path) c = c == '\\' ? '/' : c;
  std::string folder = FolderOf(settings.path);
  for (char& c : folder) c = c == '\\' ? '/' : c;
  if (!folder.empty() && folder != "." && path.compare(0, folder.size() + 1, folder + "/") == 0) {
    path.erase(0, folder.size() + 1);
  }
  if (path.compare(0, 2, "./") == 0) path.erase(0, 2);
  return path;
}
