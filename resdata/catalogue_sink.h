// The reader's sink of the walk: fills the Catalogue and stops at the first
// failure, with its reason recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "resdata/catalogue.h"
#include "resdata/data_file.h"

// A monitor's mode lines are added a few at a time, their texts gathered in
// the scratch area meanwhile: the Catalogue looks them up side by side. A
// failing one stops the walk at the batch's end, with its own line recorded.
constexpr std::size_t kGatheredModes = 32;

struct CatalogueSink : WalkSink {
  Catalogue* catalogue;
  char* scratch;  // kScratchSize bytes for the body, or the mode texts, being gathered
  std::size_t used;
  char name[kLineBufferSize];
  std::size_t nameLength;
  std::uint32_t timingLine;
  MonitorEntry* monitor;
  GatheredMode modes[kGatheredModes];
  std::size_t modeCount;

  explicit CatalogueSink(Catalogue* into = nullptr, char* bodyScratch = nullptr)
      : catalogue(into),
        scratch(bodyScratch),
        used(0),
        name{},
        nameLength(0),
        timingLine(0),
        monitor(nullptr),
        modes{},
        modeCount(0) {}

  bool AddGatheredModes() {
    const bool added = AddModeRefsTo(*catalogue, monitor, modes, modeCount);
    modeCount = 0;
    used = 0;
    return added;
  }

  bool HeaderLine(const Piece& piece, HeaderKey key, bool hasValue, std::string_view value) {
    return !hasValue || SetHeaderValue(*catalogue, key, value, piece.line);
  }
  bool UnknownSection(const Piece& piece) { return FailLoad(*catalogue, load_reason::kUnknownSection, piece.line); }
  bool NoNameLine(std::uint32_t headerLine) { return FailLoad(*catalogue, load_reason::kNoNameLine, headerLine); }
  bool MonitorName(const Piece& piece, bool hasName, std::string_view text) {
    if (!hasName) return FailLoad(*catalogue, load_reason::kNameWithoutValue, piece.line);
    monitor = AddMonitor(*catalogue, text, piece.line);
    return monitor != nullptr;
  }
  // A mode line without a value adds nothing.
  bool ModeLine(const Piece& piece, bool hasText, std::string_view text) {
    if (!hasText) return true;
    // Without a scratch area, each line on its own. The text lies in the read buffer, which later lines move.
    if (!scratch) return AddModeRefTo(*catalogue, monitor, text, piece.line) != nullptr;
    if ((modeCount == kGatheredModes || used + text.size() > kScratchSize) && !AddGatheredModes()) return false;
    std::memcpy(scratch + used, text.data(), text.size());
    modes[modeCount++] = GatheredMode{std::string_view(scratch + used, text.size()), piece.line};
    used += text.size();
    return true;
  }
  bool MonitorEnd(SectionEnd, const Piece&) { return modeCount == 0 || AddGatheredModes(); }
  bool TimingHeader(const Piece& piece, std::string_view fullName) {
    // The name lies in the read buffer, which the body lines will move.
    std::memcpy(name, fullName.data(), fullName.size());
    nameLength = fullName.size();
    timingLine = piece.line;
    used = 0;
    return true;
  }
  bool BodyLine(const Piece& piece) {
    if (!BodyFits(used, piece.textLength)) return FailLoad(*catalogue, load_reason::kBodyTooLong, piece.line);
    std::memcpy(scratch + used, piece.text, piece.textLength);
    used += piece.textLength;
    return true;
  }
  bool TimingEnd(SectionEnd, const Piece&) {
    scratch[used] = '\0';
    return AddTiming(*catalogue, std::string_view(name, nameLength), std::string_view(scratch, used), timingLine) !=
           nullptr;
  }
};
