#include "tool/model/value_json.h"

#include "common/little_endian.h"
#include "tool/text/text_form.h"

Json RegistryValueJson(const RegistryValue& v) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(v.data.data());
  Json item = {{"name", AnsiToUtf8(v.name)},
               {"type", RegistryTypeName(v.type)},
               {"typeNumber", v.type},
               {"size", v.data.size()},
               {"hex", HexBytes(bytes, v.data.size())}};
  if (v.type == kRegDword && v.data.size() == sizeof(std::uint32_t)) item["dword"] = GetLittleEndian32(bytes);
  if (v.type == kRegSz || v.type == kRegExpandSz) {
    const std::string text = Utf16LeToAnsi(v.data);
    item["text"] = AnsiToUtf8(text.substr(0, text.find('\0')));
  }
  return item;
}

Json DifferenceJson(const ValueDifference& d) {
  return Json{{"name", d.name},
              {"expected", d.expected},
              {"held", d.held},
              {"expectedValue", d.wanted ? RegistryValueJson(d.wantedValue) : Json()},
              {"heldValue", d.holds ? RegistryValueJson(d.heldValue) : Json()}};
}
