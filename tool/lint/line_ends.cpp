#include "tool/lint/line_ends.h"

#include <cstring>

#include "resdata/data_file.h"

// Most files
// have no CR, or CR LF throughout: one pass, which the compiler can
// vectorise, counts both. Only a file with some other CR is scanned from CR
// to CR, counting lines only to number a CR CR LF.
bool CountLineEnds(const unsigned char* data, std::size_t size, LineEndFacts* facts, Growable<LineRange>* ranges) {
  *facts = LineEndFacts{};
  const void* mark = std::memchr(data, kCtrlZ, size);
  const std::size_t end = mark ? static_cast<std::size_t>(static_cast<const unsigned char*>(mark) - data) : size;
  facts->anyLineFeed = std::memchr(data, '\n', end) != nullptr;
  facts->contentLength = end;
  std::size_t crs = end != 0 && data[end - 1] == '\r';
  std::size_t crLineFeeds = 0;
  // In blocks whose counts fit a byte, so that the vector lanes stay bytes.
  constexpr std::size_t kCountBlock = 255;
  for (std::size_t i = 0; i + 1 < end;) {
    const std::size_t blockEnd = i + kCountBlock < end - 1 ? i + kCountBlock : end - 1;
    unsigned char blockCrs = 0;
    unsigned char blockCrLineFeeds = 0;
    for (; i < blockEnd; ++i) {
      const unsigned char cr = data[i] == '\r';
      blockCrs = static_cast<unsigned char>(blockCrs + cr);
      blockCrLineFeeds = static_cast<unsigned char>(blockCrLineFeeds + (cr & (data[i + 1] == '\n')));
    }
    crs += blockCrs;
    crLineFeeds += blockCrLineFeeds;
  }
  if (crs == crLineFeeds) {
    facts->crLineFeeds = crLineFeeds;
    return true;
  }
  std::uint32_t line = 1;
  std::size_t counted = 0;  // line feeds before here are in `line`
  for (std::size_t i = 0; i < end;) {
    const void* found = std::memchr(data + i, '\r', end - i);
    if (!found) break;
    i = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - data);
    if (i + 1 < end && data[i + 1] == '\n') {
      ++facts->crLineFeeds;
      i += 2;
      continue;
    }
    if (i + 2 < end && data[i + 1] == '\r' && data[i + 2] == '\n') {
      if (facts->crCrLineFeeds++ == 0) {
        std::size_t start = i;
        while (start > 0 && data[start - 1] != '\n') --start;
        facts->firstCrColumn = static_cast<std::uint32_t>(i - start + 1);
      }
      for (const unsigned char* p = data + counted;
           (p = static_cast<const unsigned char*>(std::memchr(p, '\n', i - static_cast<std::size_t>(p - data)))); ++p) {
        ++line;
      }
      counted = i;
      LineRange* last = ranges->count ? &ranges->items[ranges->count - 1] : nullptr;
      if (last && last->last + 1 == line) {
        last->last = line;
      } else if (!ranges->Add(LineRange{line, line})) {
        return false;
      }
      i += 3;
      ++line;
      counted = i;
      continue;
    }
    if (facts->loneCrs++ == 0) {
      if (facts->crCrLineFeeds == 0) facts->firstCrColumn = static_cast<std::uint32_t>(i + 1);
      for (const unsigned char* p = data + counted;
           (p = static_cast<const unsigned char*>(std::memchr(p, '\n', i - static_cast<std::size_t>(p - data)))); ++p) {
        ++line;
      }
      counted = i;
      std::size_t start = i;
      while (start > 0 && data[start - 1] != '\n') --start;
      facts->firstLoneCrLine = line;
      facts->firstLoneCrColumn = static_cast<std::uint32_t>(i - start + 1);
    }
    ++i;
  }
  facts->crCrRanges = ranges->items;
  facts->crCrRangeCount = ranges->count;
  return true;
}
