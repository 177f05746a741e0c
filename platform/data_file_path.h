// Where the utility finds its data file: TQ571RES.DAT in the system
// directory. Windows only; the companion tool finds it the same way.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstring>

constexpr char kDataFileName[] = "TQ571RES.DAT";
// Room for any directory the system can report, a backslash and the name.
constexpr std::size_t kPathBufferSize = 32768;

// False when the directory cannot be had or the whole path would not fit.
inline bool BuildDataFilePath(char (&dataFilePath)[kPathBufferSize]) {
  const UINT length = GetSystemDirectoryA(dataFilePath, kPathBufferSize);
  if (length == 0 || length >= kPathBufferSize) return false;
  if (length + 1 + sizeof kDataFileName > kPathBufferSize) return false;
  dataFilePath[length] = '\\';
  std::memcpy(dataFilePath + length + 1, kDataFileName, sizeof kDataFileName);
  return true;
}
