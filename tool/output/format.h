// Formatting shared by the tool's commands: the JSON and text forms of
// texts and records.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "settings/timing_record.h"
#include "tool/text/text_form.h"

using Json = nlohmann::ordered_json;

// A data file text for JSON (its Windows-1252 characters), or null for none.
Json JsonText(const char* text);

// The document as the tool prints it, with its line end. The only way JSON
// leaves the tool: a text that is not valid UTF-8 has each bad byte
// replaced, so the library's one failure of output cannot happen.
std::string JsonDocument(const Json& document);
// The same on one line, for JSON Lines.
std::string JsonLine(const Json& document);

// Text for an XML attribute or element, UTF-8 in: the five markup
// characters as entities, and a control character XML 1.0 cannot carry
// (even as a reference) as U+FFFD.
std::string XmlEscaped(std::string_view text);

// The record's 56 bytes in hex, and its words one per line as the tool shows them.
std::string RecordHex(const CrtTimingRecord& record);
std::string RecordWordLines(const CrtTimingRecord& record, const char* indent = "  ");
