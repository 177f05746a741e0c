// Where a command reads the device key: an export of it (--reg), a SYSTEM
// hive (--hive, with --control-set), or the live key (Windows), so that the
// same reading and checks run on any machine over an offline copy.
#pragma once

#include <cstdio>
#include <string>

#include "tool/cli/arguments.h"
#include "tool/model/key_values.h"

// The options of an offline source, with the taking command's own help texts.
#define TQ_KEY_SOURCE_OPTION_SPECS(regHelp, hiveHelp, controlSetHelp) \
  {"--reg", nullptr, OptionKind::kValue, "FILE", regHelp},            \
      {"--hive", nullptr, OptionKind::kValue, "FILE", hiveHelp},      \
      {"--control-set", nullptr, OptionKind::kValue, "N", controlSetHelp}

// Why the key could not be read.
struct KeySourceFailure {
  bool usage = false;           // the options are at fault
  LONG liveResult = ERROR_SUCCESS;  // the live key's open result; ERROR_SUCCESS for an offline source
  std::string why;
};

// Whether the options name an export or a hive rather than the live key.
bool NamesOfflineKey(const ParsedArguments& arguments);

// The key from the source the options name; - as a file reads in.
bool ReadKeySource(const ParsedArguments& arguments, std::FILE* in, KeyValues* key, KeySourceFailure* failure);
