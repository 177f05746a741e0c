/*
 * Finds the line that first gave a monitor, timing or mode which the file gives again at the
 * failing line. WalkDataFile passes what it meets to a sink, whose callbacks answer whether to go
 * on and refuse from the failing line onwards. The failure's reason decides which callback
 * compares its text, ignoring case, and the first match is kept.
 */
#include "tool/lint/first_definition.h"

#include "common/heap.h"
#include "common/text_number.h"
#include "resdata/data_file.h"
#include "resdata/line_source.h"

namespace {

struct FirstDefinitionSink : WalkSink {
  const LoadReason* reason;
  std::uint32_t failureLine;
  std::string_view text;
  std::uint32_t candidate;  // in the current monitor section, for a mode line
  std::uint32_t found;

  bool Before(const Piece& piece) const { return piece.line < failureLine; }
  void Consider(const Piece& piece, std::string_view seen) {
    if (candidate == 0 && EqualsIgnoreCase(seen, text)) candidate = piece.line;
  }
  bool TopLevelLine(const Piece& piece) { return Before(piece); }
  bool HeaderLine(const Piece& piece, HeaderKey, bool, std::string_view) { return Before(piece); }
  bool UnknownSection(const Piece& piece) { return Before(piece); }
  bool MonitorHeader(const Piece& piece) {
    // A mode repeats only within one monitor, so a match from an earlier section is dropped;
    // monitor and timing names must keep theirs across sections.
    if (reason == &load_reason::kDuplicateMode) candidate = 0;
    return Before(piece);
  }
  bool NoNameLine(std::uint32_t) { return false; }
  bool MonitorName(const Piece& piece, bool hasName, std::string_view name) {
    if (!Before(piece)) return false;
    if (hasName && reason == &load_reason::kDuplicateMonitor) Consider(piece, name);
    return true;
  }
  bool ModeLine(const Piece& piece, bool hasText, std::string_view modeText) {
    if (!Before(piece)) {
      found = candidate;
      return false;
    }
    if (hasText && reason == &load_reason::kDuplicateMode) Consider(piece, modeText);
    return true;
  }
  bool TimingHeader(const Piece& piece, std::string_view fullName) {
    if (!Before(piece)) return false;
    if (reason == &load_reason::kDuplicateTiming) Consider(piece, fullName);
    return true;
  }
  bool BodyLine(const Piece& piece) { return Before(piece); }
};

}  // namespace

std::uint32_t FindFirstDefinition(const unsigned char* data, std::size_t size, const LoadFailure& failure,
                                  std::string_view text) {
  auto* buffer = static_cast<unsigned char*>(HeapTake(kReadBufferSize));
  if (!buffer) return 0;
  BytesContext bytes{data, size, 0, 0};
  LineSource source = StartLineSource(ReadBytes, &bytes, buffer);
  // The empty braces fill the WalkSink base and the rest follow the order of the fields, so the
  // two must change together.
  FirstDefinitionSink sink{{}, failure.reason, failure.line, text, 0, 0};
  WalkDataFile(source, sink);
  HeapRelease(buffer);
  return sink.reason == &load_reason::kDuplicateMode ? sink.found : sink.candidate;
}
