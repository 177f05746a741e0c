// The lint beside the reader in one walk: every line the reader hears is
// handed to the lint too, until the lint first stops; the lint's results
// never stop the reader. It is walked over a ReadSession's source, with the
// session's sink as the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resdata/catalogue_sink.h"
#include "resdata/data_file.h"

template <class Beside>
struct ReaderTee : WalkSink {
  CatalogueSink& reader;
  Beside& beside;
  bool besideGoing;

  ReaderTee(CatalogueSink& readerSink, Beside& besideSink)
      : reader(readerSink), beside(besideSink), besideGoing(true) {}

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
