// check's settings in a file beside the data files, tq571res.toml: the
// warnings asked for and left out, --strict, the format and the code page,
// and per-file tables of globs with their own lists. The nearest file
// above a data file holds for it; --config names one, --isolated none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr char kSettingsFileName[] = "tq571res.toml";

// A value and the line of the settings file it was read from.
struct SettingLine {
  std::string value;
  std::uint32_t line;
};

struct PerFileSettings {
  std::string glob;
  std::uint32_t line;
  std::vector<SettingLine> warn;
  std::vector<SettingLine> noWarn;
};

struct FileSettings {
  std::string path;  // of the settings file; empty: none holds
  std::vector<SettingLine> warn;
  std::vector<SettingLine> noWarn;
  bool haveStrict = false;
  bool strict = false;
  std::uint32_t strictLine = 0;
  SettingLine format{"", 0};
  unsigned codepage = 0;  // 0: not set
  std::uint32_t codepageLine = 0;
  std::vector<PerFileSettings> perFile;
};

// The settings file for a data file: tq571res.toml in its folder or the
// nearest folder above; false when there is none.
bool FindSettingsFile(const std::string& dataPath, std::string* found);

// Reads a settings file. False, with every mistake as "FILE:LINE: what"
// lines (an unknown key or code with the nearest one), when it does not read.
bool ReadSettingsFile(const std::string& path, FileSettings* settings, std::string* errors);

// Whether glob ("*.dat", "fixtures/**/*.DAT"; "*" and "?" within a folder's
// name, "**" across folders) matches path, relative to the settings file's
// folder with "/" between folders. A glob without "/" matches the name alone.
bool GlobMatches(std::string_view glob, std::string_view path);

// The data file's path relative to the settings file's folder, with "/".
std::string PathForGlobs(const FileSettings& settings, const std::string& dataPath);
