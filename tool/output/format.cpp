#include "tool/output/format.h"

#include "tool/text/text_form.h"

Json JsonText(const char* text) { return text ? Json(AnsiToUtf8(text)) : Json(); }

std::string JsonDocument(const Json& document) {
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string JsonLine(const Json& document) {
  return document.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string RecordHex(const CrtTimingRecord& record) {
  unsigned char bytes[kCrtTimingRecordSize];
  EncodeCrtTiming(record, bytes);
  return HexBytes(bytes, sizeof bytes);
}

std::string RecordWordLines(const CrtTimingRecord& record, const char* indent) {
  std::string lines;
  for (std::size_t i = 0; i < kCrtTimingWordCount; ++i) {
    const std::uint32_t w = record.words[i];
    lines += Printf("%sword %2lu  offset %2lu  %-17s %11ld  0x%08lx\n", indent, static_cast<unsigned long>(i + 1),
                    static_cast<unsigned long>(i * 4), kCrtTimingWordMeanings[i],
                    static_cast<long>(static_cast<std::int32_t>(w)), static_cast<unsigned long>(w));
  }
  return lines;
}

std::string XmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (c == '\'') {
      out += "&apos;";
    } else if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      out += "\xEF\xBF\xBD";
    } else {
      out += c;
    }
  }
  return out;
}
