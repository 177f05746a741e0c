// Stand-in for the Win32 registry and message-box calls, for native builds.
// Same function shapes as the platform's; behind them an in-memory registry
// that tests preset, fault and inspect through the standin:: controls below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using BYTE = unsigned char;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using BOOL = int;
using LPCSTR = const char*;
using LPSTR = char*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using REGSAM = DWORD;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using INT_PTR = std::intptr_t;

struct StandinKey;
struct StandinWindow;
using HKEY = StandinKey*;
using PHKEY = HKEY*;
using HWND = StandinWindow*;

#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_MORE_DATA = 234;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

LONG RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
LONG RegCloseKey(HKEY key);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

namespace standin {

struct Value {
  DWORD type;
  std::vector<BYTE> data;
};

struct MessageBoxCall {
  HWND owner;
  std::string text;
  std::string caption;
  UINT style;
};

// Empties the registry, the fault plan, the journal and the message boxes.
void Reset();
// Keys live under HKEY_LOCAL_MACHINE; paths compare without regard to case.
void CreateKey(const std::string& path);
void PutValue(const std::string& path, const std::string& name, DWORD type, const void* data, std::size_t size);
void PutDword(const std::string& path, const std::string& name, DWORD value);
// False when the key or value is missing.
bool GetValue(const std::string& path, const std::string& name, Value* value);
std::size_t ValueCount(const std::string& path);

// Every following open fails with this code (ERROR_SUCCESS: none fail).
void FailOpensWith(LONG code);
// The nth following set or delete (counted from 1) fails and changes nothing.
void FailWrite(std::size_t nth);

// Each call in order, as one line: "open SYSTEM\...\Device0 3", "query Memsize 4",
// "set Membase 4 4", "delete Crttiming", "close".
const std::vector<std::string>& Journal();

const std::vector<MessageBoxCall>& MessageBoxes();
// What MessageBoxA returns from now on (IDOK unless set).
void AnswerMessageBoxesWith(int answer);

}  // namespace standin
