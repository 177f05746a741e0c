// The lines of a text, numbered as the reader numbers them: a line starts
// after each LF. Shared by everything that turns a line and column back
// into bytes, so that all of them agree on where a line is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Where the text's lines stop.
enum class LineSpan {
  kContent,    // at the first Ctrl-Z, where the reader stops
  kWholeText,  // at the last byte, as a diff shows the text
};

class LineIndex {
 public:
  LineIndex(std::string_view text, LineSpan span);

  // The lines that hold at least one byte.
  std::size_t Count() const { return count_; }
  // Where line n (from 1) starts: for n up to Count() + 1, the last being
  // the end of the lines; false past it.
  bool Start(std::uint32_t n, std::size_t* at) const;
  // The line (from 1) that the byte at `at` stands on; past the lines, the last's number + 1.
  std::uint32_t LineOf(std::size_t at) const;
  // Line n with its LF (none for a last line without one); empty past Count().
  std::string_view Line(std::uint32_t n) const;
  // Line n as the reader reads it: without its LF, or the CR of a CR LF.
  std::string_view Content(std::uint32_t n) const;

 private:
  std::string_view text_;
  std::size_t end_;
  std::size_t count_;
  std::vector<std::size_t> starts_;  // of every line, and the end after a last LF
};
