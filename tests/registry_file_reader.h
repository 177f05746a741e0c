// A small reader of the registry files export writes, for the tests and
// the export fuzz target: it checks the form strictly and gives back the
// steps in order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RegistryFileStep {
  bool remove;  // "name"=-
  std::string name;
  std::uint32_t type;               // 1 REG_SZ (quoted, or hex(1) bytes), 3 REG_BINARY, 4 REG_DWORD
  std::vector<unsigned char> data;  // a REG_SZ with its terminator
};

namespace registry_file_reader {

inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A quoted text from text[*at], its escapes undone; false when malformed.
inline bool ReadQuoted(std::string_view text, std::size_t* at, std::string* out) {
  if (*at >= text.size() || text[*at] != '"') return false;
  for (std::size_t i = *at + 1; i < text.size(); ++i) {
    if (text[i] == '"') {
      *at = i + 1;
      return true;
    }
    if (text[i] == '\\') {
      if (++i == text.size() || (text[i] != '"' && text[i] != '\\')) return false;
    }
    *out += text[i];
  }
  return false;
}

}  // namespace registry_file_reader

// Reads a whole file: CR LF line ends only, "REGEDIT4", comments, one key.
inline bool ReadRegistryFile(std::string_view file, std::string* key, std::vector<RegistryFileStep>* steps) {
  using namespace registry_file_reader;
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < file.size()) {
    const std::size_t end = file.find("\r\n", start);
    if (end == std::string_view::npos) return false;
    const std::string_view line = file.substr(start, end - start);
    if (line.find('\n') != std::string_view::npos || line.find('\r') != std::string_view::npos) return false;
    lines.emplace_back(line);
    start = end + 2;
  }
  if (lines.empty() || lines[0] != "REGEDIT4") return false;
  key->clear();
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (!key->empty() || line.back() != ']') return false;
      *key = line.substr(1, line.size() - 2);
      continue;
    }
    if (key->empty()) return false;
    // Hex data goes on over lines that end in a backslash.
    while (!line.empty() && line.back() == '\\' && i + 1 < lines.size() && lines[i + 1].compare(0, 2, "  ") == 0) {
      line.pop_back();
      line += lines[++i].substr(2);
    }
    RegistryFileStep step{false, "", 0, {}};
    std::size_t at = 0;
    if (!ReadQuoted(line, &at, &step.name) || at >= line.size() || line[at] != '=') return false;
    const std::string value = line.substr(at + 1);
    if (value == "-") {
      step.remove = true;
    } else if (value.compare(0, 6, "dword:") == 0 && value.size() == 14) {
      step.type = 4;
      std::uint32_t n = 0;
      for (std::size_t k = 6; k < 14; ++k) {
        const int digit = HexDigit(value[k]);
        if (digit < 0) return false;
        n = n << 4 | static_cast<std::uint32_t>(digit);
      }
      for (int shift = 0; shift < 32; shift += 8) step.data.push_back(static_cast<unsigned char>(n >> shift));
    } else if (value.compare(0, 4, "hex:") == 0 || value.compare(0, 7, "hex(1):") == 0) {
      const bool text = value[3] == '(';
      step.type = text ? 1 : 3;
      for (std::size_t k = text ? 7 : 4; k < value.size(); k += 3) {
        const int high = HexDigit(value[k]);
        const int low = k + 1 < value.size() ? HexDigit(value[k + 1]) : -1;
        if (high < 0 || low < 0 || (k + 2 < value.size() && value[k + 2] != ',')) return false;
        step.data.push_back(static_cast<unsigned char>(high << 4 | low));
      }
    } else {
      step.type = 1;
      std::size_t textAt = 0;
      std::string text;
      if (!ReadQuoted(value, &textAt, &text) || textAt != value.size()) return false;
      step.data.assign(text.begin(), text.end());
      step.data.push_back(0);
    }
    steps->push_back(step);
  }
  return !key->empty();
}

#ifndef _WIN32
#include "platform/standin.h"
#include "settings/device_key.h"

// What the commit just did on the stand-in, as the steps of a registry file.
inline std::vector<RegistryFileStep> StandinCommitSteps() {
  std::vector<RegistryFileStep> steps;
  for (const std::string& call : standin::Journal()) {
    if (call.compare(0, 7, "delete ") == 0) steps.push_back(RegistryFileStep{true, call.substr(7), 0, {}});
    if (call.compare(0, 4, "set ") != 0) continue;
    const std::string name = call.substr(4, call.find(' ', 4) - 4);
    standin::Value value{0, {}};
    standin::GetValue(kDeviceKeyPath, name, &value);
    steps.push_back(RegistryFileStep{false, name, value.type, value.data});
  }
  return steps;
}

inline bool SameSteps(const RegistryFileStep& a, const RegistryFileStep& b) {
  return a.remove == b.remove && a.name == b.name && (a.remove || (a.type == b.type && a.data == b.data));
}
#endif
