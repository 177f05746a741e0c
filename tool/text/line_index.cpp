/*
 * Splits a text into lines once, in the constructor, and answers queries from the recorded start
 * offsets. LineOf goes from a byte offset to a line number, the others from a number to bytes. The
 * text is held as a view, so its bytes must outlive the index.
 */
#include "tool/text/line_index.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kEndMark = '\x1a';

}  // namespace

LineIndex::LineIndex(std::string_view text, LineSpan span) : text_(text), end_(text.size()), starts_{0} {
  if (span == LineSpan::kContent) {
    const std::size_t mark = text.find(kEndMark);
    if (mark != std::string_view::npos) end_ = mark;
  }
  const char* const data = text.data();
  for (const char* p = data; p < data + end_;) {
    const void* found = std::memchr(p, '\n', static_cast<std::size_t>(data + end_ - p));
    if (!found) break;
    p = static_cast<const char*>(found) + 1;
    starts_.push_back(static_cast<std::size_t>(p - data));
  }
  // A final LF records a start with no bytes after it, which is not counted: "a\n" has starts 0
  // and 2 and count 1, "a\nb" has count 2.
  count_ = starts_.back() < end_ ? starts_.size() : starts_.size() - 1;
}

bool LineIndex::Start(std::uint32_t n, std::size_t* at) const {
  if (n == 0 || n > starts_.size()) return false;
  *at = starts_[n - 1];
  return true;
}

std::uint32_t LineIndex::LineOf(std::size_t at) const {
  // At the end: on the last line, unless a LF ended it.
  if (at >= end_) return static_cast<std::uint32_t>(starts_.back() < end_ ? count_ : count_ + 1);
  return static_cast<std::uint32_t>(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin());
}

std::string_view LineIndex::Line(std::uint32_t n) const {
  if (n == 0 || n > count_) return std::string_view();
  const std::size_t start = starts_[n - 1];
  const std::size_t next = n < starts_.size() ? starts_[n] : end_;
  return text_.substr(start, next - start);
}

std::string_view LineIndex::Content(std::uint32_t n) const {
  std::string_view line = Line(n);
  if (!line.empty() && line.back() == '\n') {
    line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  return line;
}
