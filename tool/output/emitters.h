// check's formats, one emitter each, in one table: the option's values, its
// help and its did-you-mean, and the fuzz target's formats, all come from
// it. A run begins once, hands each file to the emitter, and ends once; a
// document's emitter (JSON, SARIF) gathers the files in the run's state
// and writes the whole at the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tool/io/console.h"
#include "tool/output/diagnostic_output.h"

// Where a run's report goes.
struct EmitTarget {
  std::string* text;
  OutputStream* passOn;  // text's, when it may be written as it grows; nullptr: at the end
  bool colour;
};

struct Emitter {
  const char* name;
  bool document;     // one document for the whole run: nothing else may share its stream
  const char* help;  // what the format is, for the option's help
  void (*begin)(Json* run);
  void (*file)(const FileCheck& c, const EmitTarget& to, Json* run);
  void (*end)(const EmitTarget& to, Json* run);
};

extern const Emitter kEmitters[];
extern const std::size_t kEmitterCount;
// The first row is the default format.
const Emitter& DefaultEmitter();
// The emitter of that name, or nullptr.
const Emitter* FindEmitter(std::string_view name);
// "full|concise|...", and each name with its help: "full (the default): ...; concise: ...".
std::string EmitterNames(char separator);
std::string EmitterHelp();

// The emitters' own steps, each defined in its format's file.
void EmitFull(const FileCheck& c, const EmitTarget& to, Json* run);
void EmitConcise(const FileCheck& c, const EmitTarget& to, Json* run);
void EmitGithub(const FileCheck& c, const EmitTarget& to, Json* run);
// A document's run gathers its files' parts in an array.
void BeginList(Json* run);
void EmitJson(const FileCheck& c, const EmitTarget& to, Json* run);
void EndJson(const EmitTarget& to, Json* run);
void EmitSarif(const FileCheck& c, const EmitTarget& to, Json* run);
void EndSarif(const EmitTarget& to, Json* run);
void EmitJsonLines(const FileCheck& c, const EmitTarget& to, Json* run);
void BeginJunit(Json* run);
void EmitJunit(const FileCheck& c, const EmitTarget& to, Json* run);
void EndJunit(const EmitTarget& to, Json* run);
void BeginCheckstyle(Json* run);
void EmitCheckstyle(const FileCheck& c, const EmitTarget& to, Json* run);
void EndCheckstyle(const EmitTarget& to, Json* run);
void EmitGitlab(const FileCheck& c, const EmitTarget& to, Json* run);
void BeginHtml(Json* run);
void EmitHtml(const FileCheck& c, const EmitTarget& to, Json* run);
void EndHtml(const EmitTarget& to, Json* run);
