#include "tool/output/json_fields.h"

#include <limits>

namespace {

const Json& Null() {
  static const Json null;
  return null;
}

// The member when it is there, else nullptr; a wrong shape is for the caller to tell.
const Json* Present(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

void Wrong(JsonRead* read, const char* key, const char* shape) {
  if (read->wrong.empty()) read->wrong = std::string("\"") + key + "\" is not " + shape;
}

}  // namespace

const Json& MemberOf(const Json& object, const char* key) {
  const Json* member = Present(object, key);
  return member ? *member : Null();
}

const Json& ObjectAt(const Json& object, const char* key, JsonRead* read) {
  static const Json empty = Json::object();
  const Json* member = Present(object, key);
  if (!member) return empty;
  if (member->is_object()) return *member;
  Wrong(read, key, "an object");
  return empty;
}

const Json& ArrayAt(const Json& object, const char* key, JsonRead* read) {
  static const Json empty = Json::array();
  const Json* member = Present(object, key);
  if (!member) return empty;
  if (member->is_array()) return *member;
  Wrong(read, key, "an array");
  return empty;
}

std::string StringAt(const Json& object, const char* key, JsonRead* read, const std::string& fallback) {
  const Json* member = Present(object, key);
  if (!member) return fallback;
  if (const auto* text = member->get_ptr<const Json::string_t*>()) return *text;
  Wrong(read, key, "a string");
  return fallback;
}

std::uint32_t UnsignedAt(const Json& object, const char* key, JsonRead* read, std::uint32_t fallback) {
  const Json* member = Present(object, key);
  if (!member) return fallback;
  const auto* positive = member->get_ptr<const Json::number_unsigned_t*>();
  if (positive && *positive <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(*positive);
  Wrong(read, key, "a whole number of 0 to 4294967295");
  return fallback;
}

long long IntegerAt(const Json& object, const char* key, JsonRead* read, long long fallback) {
  const Json* member = Present(object, key);
  if (!member) return fallback;
  if (const auto* negative = member->get_ptr<const Json::number_integer_t*>()) return *negative;
  const auto* positive = member->get_ptr<const Json::number_unsigned_t*>();
  if (positive && *positive <= static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
    return static_cast<long long>(*positive);
  }
  Wrong(read, key, "a whole number");
  return fallback;
}

bool BoolAt(const Json& object, const char* key, JsonRead* read, bool fallback) {
  const Json* member = Present(object, key);
  if (!member) return fallback;
  if (const auto* flag = member->get_ptr<const Json::boolean_t*>()) return *flag;
  Wrong(read, key, "true or false");
  return fallback;
}
