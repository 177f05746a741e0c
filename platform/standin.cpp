/*
 * Keeps an in-memory registry and a log of message boxes in one State, shared by the Win32-shaped
 * functions and the standin:: controls. Opening a key allocates a handle that holds only the
 * folded path and the access mask; later calls look the key up again through it, check the access,
 * then touch the values. The registry calls write their journal line before any check, so refused
 * calls are listed too. State lasts from one test case to the next until Reset replaces it.
 */
#include "platform/standin.h"

#include <cstring>
#include <map>

#include "common/little_endian.h"
#include "common/text_number.h"

namespace {

std::string Folded(const std::string& text) {
  std::string folded = text;
  for (char& c : folded) c = static_cast<char>(AsciiToLower(static_cast<unsigned char>(c)));
  return folded;
}

struct Key {
  std::map<std::string, standin::Value> values;  // by folded name
};

struct State {
  std::map<std::string, Key> keys;  // by folded path
  LONG openFailure = ERROR_SUCCESS;
  std::size_t writesUntilFailure = 0;
  std::vector<std::string> journal;
  std::vector<standin::MessageBoxCall> boxes;
  int answer = IDOK;
};

State state;

}  // namespace

// Holds the path, not a pointer to the Key: a handle kept across Reset finds nothing and gets
// ERROR_INVALID_HANDLE instead of reaching freed memory.
struct StandinKey {
  std::string path;  // folded
  REGSAM access;
};

namespace {

Key* KeyOf(HKEY key) {
  // The root is a number cast to a pointer, so it must be turned away before key->path is read.
  if (!key || key == HKEY_LOCAL_MACHINE) return nullptr;
  auto it = state.keys.find(key->path);
  return it == state.keys.end() ? nullptr : &it->second;
}

// Counts down to one failure, with 0 meaning none planned: after FailWrite(2) the first write
// leaves 1 and succeeds, the second reaches 0 and fails, the third succeeds again.
bool WriteFails() {
  if (state.writesUntilFailure == 0) return false;
  return --state.writesUntilFailure == 0;
}

}  // namespace

LONG RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  state.journal.push_back(std::string("open ") + subKey + " " + std::to_string(access));
  if (root != HKEY_LOCAL_MACHINE) return ERROR_INVALID_HANDLE;
  if (state.openFailure != ERROR_SUCCESS) return state.openFailure;
  const std::string path = Folded(subKey);
  if (state.keys.find(path) == state.keys.end()) return ERROR_FILE_NOT_FOUND;
  *result = new StandinKey{path, access};
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  state.journal.push_back(std::string("query ") + name + " " + std::to_string(size ? *size : 0));
  Key* k = KeyOf(key);
  if (!k) return ERROR_INVALID_HANDLE;
  if (!(key->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  auto it = k->values.find(Folded(name));
  if (it == k->values.end()) return ERROR_FILE_NOT_FOUND;
  const standin::Value& value = it->second;
  if (type) *type = value.type;
  const auto stored = static_cast<DWORD>(value.data.size());
  // Too small a buffer is left unwritten and *size tells what is needed: 4 bytes offered for a
  // stored 10 give ERROR_MORE_DATA and 10. A null data pointer skips this and just asks for the
  // size.
  if (data && size && *size < stored) {
    *size = stored;
    return ERROR_MORE_DATA;
  }
  // An empty vector may have a null data(), which memcpy must not be given.
  if (data && !value.data.empty()) std::memcpy(data, value.data.data(), stored);
  if (size) *size = stored;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  state.journal.push_back(std::string("set ") + name + " " + std::to_string(type) + " " + std::to_string(size));
  Key* k = KeyOf(key);
  if (!k) return ERROR_INVALID_HANDLE;
  if (!(key->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  // Comes after the handle and access checks, so calls refused there do not use up the count.
  if (WriteFails()) return ERROR_ACCESS_DENIED;
  k->values[Folded(name)] = standin::Value{type, std::vector<BYTE>(data, data + size)};
  return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
  state.journal.push_back(std::string("delete ") + name);
  Key* k = KeyOf(key);
  if (!k) return ERROR_INVALID_HANDLE;
  if (!(key->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  // Deleting a missing value uses up the count too, as the lookup comes later.
  if (WriteFails()) return ERROR_ACCESS_DENIED;
  return k->values.erase(Folded(name)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG RegCloseKey(HKEY key) {
  state.journal.push_back("close");
  if (!key || key == HKEY_LOCAL_MACHINE) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  state.boxes.push_back(standin::MessageBoxCall{owner, text ? text : "", caption ? caption : "", style});
  return state.answer;
}

namespace standin {

void Reset() { state = State(); }

// The lookup itself makes a missing key and leaves the values of an existing one alone.
void CreateKey(const std::string& path) { state.keys[Folded(path)]; }

void PutValue(const std::string& path, const std::string& name, DWORD type, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const BYTE*>(data);
  state.keys[Folded(path)].values[Folded(name)] = Value{type, std::vector<BYTE>(bytes, bytes + size)};
}

void PutDword(const std::string& path, const std::string& name, DWORD value) {
  BYTE bytes[4];
  PutLittleEndian32(bytes, value);
  PutValue(path, name, REG_DWORD, bytes, sizeof bytes);
}

bool GetValue(const std::string& path, const std::string& name, Value* value) {
  auto key = state.keys.find(Folded(path));
  if (key == state.keys.end()) return false;
  auto it = key->second.values.find(Folded(name));
  if (it == key->second.values.end()) return false;
  *value = it->second;
  return true;
}

std::size_t ValueCount(const std::string& path) {
  auto key = state.keys.find(Folded(path));
  return key == state.keys.end() ? 0 : key->second.values.size();
}

void FailOpensWith(LONG code) { state.openFailure = code; }

void FailWrite(std::size_t nth) { state.writesUntilFailure = nth; }

const std::vector<std::string>& Journal() { return state.journal; }

const std::vector<MessageBoxCall>& MessageBoxes() { return state.boxes; }

void AnswerMessageBoxesWith(int answer) { state.answer = answer; }

}  // namespace standin
