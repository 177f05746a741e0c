// The reader's walk with a second sink beside the reader's own: the
// companion tool lints the bytes that the reader loads in the same walk,
// instead of walking them twice. The utility itself reads through reader.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/heap.h"
#include "resdata/catalogue.h"
#include "resdata/data_file.h"
#include "resdata/line_source.h"

// Fills the Catalogue from the walk and stops at the first failure.
struct CatalogueSink {
  char* scratch;  // kScratchSize bytes for the body being gathered
  std::size_t used;
  char name[kLineBufferSize];
  std::size_t nameLength;
  std::uint32_t timingLine;
  MonitorEntry* monitor;

  bool TopLevelLine(const Piece&) { return true; }
  bool HeaderLine(const Piece& piece, HeaderKey key, bool hasValue, std::string_view value) {
    return !hasValue || SetHeaderValue(key, value, piece.line);
  }
  bool UnknownSection(const Piece& piece) { return FailLoad(load_reason::kUnknownSection, piece.line); }
  bool MonitorHeader(const Piece&) { return true; }
  bool NoNameLine(std::uint32_t headerLine) { return FailLoad(load_reason::kNoNameLine, headerLine); }
  bool MonitorName(const Piece& piece, bool hasName, std::string_view text) {
    if (!hasName) return FailLoad(load_reason::kNameWithoutValue, piece.line);
    monitor = AddMonitor(text, piece.line);
    return monitor != nullptr;
  }
  // A mode line without a value adds nothing.
  bool ModeLine(const Piece& piece, bool hasText, std::string_view text) {
    return !hasText || AddModeRefTo(monitor, text, piece.line) != nullptr;
  }
  bool MonitorEnd(SectionEnd, const Piece&) { return true; }
  bool TimingHeader(const Piece& piece, std::string_view fullName) {
    // The name lies in the read buffer, which the body lines will move.
    std::memcpy(name, fullName.data(), fullName.size());
    nameLength = fullName.size();
    timingLine = piece.line;
    used = 0;
    return true;
  }
  bool BodyLine(const Piece& piece) {
    if (!BodyFits(used, piece.textLength)) return FailLoad(load_reason::kBodyTooLong, piece.line);
    std::memcpy(scratch + used, piece.text, piece.textLength);
    used += piece.textLength;
    return true;
  }
  bool TimingEnd(SectionEnd, const Piece&) {
    scratch[used] = '\0';
    return AddTiming(std::string_view(name, nameLength), std::string_view(scratch, used), timingLine) != nullptr;
  }
};

// What follows the walk: the required header keys, the link and rename passes.
bool FinishCatalogue();

// Hands each line to the reader's sink and, until it first returns false,
// to `beside`, whose results do not stop the reader.
template <class Beside>
struct BesideSink {
  CatalogueSink& reader;
  Beside& beside;
  bool besideGoing;

  template <class Call>
  void Tell(Call call) {
    if (besideGoing) besideGoing = call(beside);
  }
  bool TopLevelLine(const Piece& p) {
    Tell([&](Beside& b) { return b.TopLevelLine(p); });
    return reader.TopLevelLine(p);
  }
  bool HeaderLine(const Piece& p, HeaderKey key, bool hasValue, std::string_view value) {
    Tell([&](Beside& b) { return b.HeaderLine(p, key, hasValue, value); });
    return reader.HeaderLine(p, key, hasValue, value);
  }
  bool UnknownSection(const Piece& p) {
    Tell([&](Beside& b) { return b.UnknownSection(p); });
    return reader.UnknownSection(p);
  }
  bool MonitorHeader(const Piece& p) {
    Tell([&](Beside& b) { return b.MonitorHeader(p); });
    return reader.MonitorHeader(p);
  }
  bool NoNameLine(std::uint32_t headerLine) {
    Tell([&](Beside& b) { return b.NoNameLine(headerLine); });
    return reader.NoNameLine(headerLine);
  }
  bool MonitorName(const Piece& p, bool hasName, std::string_view text) {
    Tell([&](Beside& b) { return b.MonitorName(p, hasName, text); });
    return reader.MonitorName(p, hasName, text);
  }
  bool ModeLine(const Piece& p, bool hasText, std::string_view text) {
    Tell([&](Beside& b) { return b.ModeLine(p, hasText, text); });
    return reader.ModeLine(p, hasText, text);
  }
  bool MonitorEnd(SectionEnd end, const Piece& last) {
    Tell([&](Beside& b) { return b.MonitorEnd(end, last); });
    return reader.MonitorEnd(end, last);
  }
  bool TimingHeader(const Piece& p, std::string_view fullName) {
    Tell([&](Beside& b) { return b.TimingHeader(p, fullName); });
    return reader.TimingHeader(p, fullName);
  }
  bool BodyLine(const Piece& p) {
    Tell([&](Beside& b) { return b.BodyLine(p); });
    return reader.BodyLine(p);
  }
  bool TimingEnd(SectionEnd end, const Piece& last) {
    Tell([&](Beside& b) { return b.TimingEnd(end, last); });
    return reader.TimingEnd(end, last);
  }
};

// ReadResolutionDataFromBytes, with `beside` a sink of the walk as well.
// When it heard the whole walk (the reader never stopped it, and it never
// returned false), its WalkEnded(const LineSource&) is called with the
// source as the walk left it and *heardAll is true.
template <class Beside>
bool ReadResolutionDataFromBytesBeside(const void* data, std::size_t size, Beside& beside, bool* heardAll) {
  *heardAll = false;
  auto* scratch = static_cast<char*>(HeapTake(kScratchSize));
  auto* buffer = static_cast<unsigned char*>(HeapTake(kReadBufferSize));
  bool ok = false;
  if (!scratch || !buffer) {
    FailLoad(load_reason::kOutOfMemory, 0);
  } else {
    BytesContext context{static_cast<const unsigned char*>(data), size, 0, 0};
    LineSource source = StartLineSource(ReadBytes, &context, buffer);
    CatalogueSink reader{scratch, 0, {}, 0, 0, nullptr};
    BesideSink<Beside> both{reader, beside, true};
    ok = WalkDataFile(source, both);
    if (ok && both.besideGoing) {
      beside.WalkEnded(source);
      *heardAll = true;
    }
    ok = ok && FinishCatalogue();
  }
  HeapRelease(buffer);
  HeapRelease(scratch);
  return ok;
}
