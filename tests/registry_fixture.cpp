#include "tests/registry_fixture.h"

#include "common/little_endian.h"
#include "settings/settings_store.h"

std::vector<unsigned char> Dword(std::uint32_t value) {
  std::vector<unsigned char> bytes(4);
  PutLittleEndian32(bytes.data(), value);
  return bytes;
}

// Joins the words in order with no padding, four little-endian bytes each: Record({2517, 640})
// gives D5 09 00 00 80 02 00 00.
std::vector<unsigned char> Record(std::initializer_list<std::uint32_t> words) {
  std::vector<unsigned char> bytes;
  for (std::uint32_t w : words) {
    const auto b = Dword(w);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  return bytes;
}

std::vector<unsigned char> Text(const std::string& text) {
  std::vector<unsigned char> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// Compares position by position, so both sides must list their values in the same order, as
// TakeSnapshot's table ensures. The size check comes first because the loop indexes both vectors
// with one counter.
bool Snapshot::operator==(const Snapshot& other) const {
  if (values.size() != other.values.size()) return false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i].first != other.values[i].first || values[i].second.type != other.values[i].second.type ||
        values[i].second.data != other.values[i].second.data) {
      return false;
    }
  }
  return true;
}

Snapshot TakeSnapshot() {
  static const char* const kNames[] = {kMemsizeValue,     kMembaseValue,  kFontsizeValue,
                                       kMonitortypeValue, kBustypeValue,  kCrttimingValue,
                                       kDefaultXValue,    kDefaultYValue, kDefaultRefreshValue};
  Snapshot s;
  for (const char* name : kNames) {
    StoredValue v;
    // A missing value gets no entry, which keeps it distinct from one stored with no bytes.
    if (ReadDeviceValue(name, &v)) s.values.emplace_back(name, v);
  }
  return s;
}

std::string DescribeSnapshot(const Snapshot& snapshot) {
  std::string text;
  for (const auto& [name, value] : snapshot.values) {
    text += name + " type " + std::to_string(value.type) + ":";
    for (unsigned char b : value.data) text += " " + std::to_string(b);
    text += "\n";
  }
  return text;
}

void RestoreSnapshot(const Snapshot& snapshot) {
  // Without the reset, values whose names are absent from the snapshot would survive the restore.
  ResetDeviceKey(true);
  for (const auto& [name, value] : snapshot.values) {
    PutDeviceValue(name.c_str(), value.type, value.data.data(), value.data.size());
  }
}

bool HasDeviceValue(const char* name) {
  StoredValue v;
  return ReadDeviceValue(name, &v);
}

StoredValue DeviceValue(const char* name) {
  StoredValue v{REG_NONE, {}};
  // A failed read may already have changed v, since the Windows version fills in type and data
  // before its second query, so v is put back to the missing form.
  if (!ReadDeviceValue(name, &v)) v = StoredValue{REG_NONE, {}};
  return v;
}

#ifndef _WIN32

namespace {

// The low four bits of a style hold the button set; icon flags lie above them. MB_OK |
// MB_ICONERROR, 0x10, thus masks to 0 and matches the MB_OK row.
constexpr UINT kButtonSetMask = 0xF;

// The buttons a message box of this style shows.
SeenMessageBox SeenFromStyle(const std::string& text, const std::string& caption, UINT style) {
  struct ButtonSet {
    UINT style;
    bool ok;
    bool cancel;
  };
  // MB_OK, MB_OKCANCEL, MB_ABORTRETRYIGNORE, MB_YESNOCANCEL, MB_YESNO, MB_RETRYCANCEL
  constexpr ButtonSet kButtonSets[] = {{0, true, false}, {1, true, true},   {2, false, false},
                                       {3, false, true}, {4, false, false}, {5, false, true}};
  for (const ButtonSet& set : kButtonSets) {
    if (set.style == (style & kButtonSetMask)) return SeenMessageBox{text, caption, set.ok, set.cancel};
  }
  return SeenMessageBox{text, caption, false, false};
}

}  // namespace

void ResetDeviceKey(bool create) {
  standin::Reset();
  if (create) standin::CreateKey(kDeviceKeyPath);
}

void PutDeviceDword(const char* name, std::uint32_t value) { standin::PutDword(kDeviceKeyPath, name, value); }

void PutDeviceValue(const char* name, DWORD type, const void* data, std::size_t size) {
  standin::PutValue(kDeviceKeyPath, name, type, data, size);
}

bool ReadDeviceValue(const char* name, StoredValue* value) {
  standin::Value v;
  if (!standin::GetValue(kDeviceKeyPath, name, &v)) return false;
  *value = StoredValue{v.type, v.data};
  return true;
}

std::size_t CountDeviceValues() { return standin::ValueCount(kDeviceKeyPath); }

void MakeDeviceKeyReadOnly() { standin::FailOpensWith(ERROR_ACCESS_DENIED); }

std::vector<SeenMessageBox> AnswerMessageBoxesDuring(void (*action)()) {
  const std::size_t before = standin::MessageBoxes().size();
  standin::AnswerMessageBoxesWith(IDOK);
  action();
  std::vector<SeenMessageBox> seen;
  const auto& boxes = standin::MessageBoxes();
  for (std::size_t i = before; i < boxes.size(); ++i) {
    seen.push_back(SeenFromStyle(boxes[i].text, boxes[i].caption, boxes[i].style));
  }
  return seen;
}

#else

#include <sddl.h>

#include <atomic>
#include <thread>

namespace {

constexpr char kEveryoneFullAccess[] = "D:P(A;;KA;;;WD)";
// WD has two roles here: as a right it is WRITE_DAC, as the trustee it is Everyone. SetKeyDacl
// asks for just that right, so it can lift the restriction again.
constexpr char kEveryoneReadOnly[] = "D:P(A;;KRWD;;;WD)";  // read, and change the DACL back

void SetKeyDacl(const char* sddl) {
  HKEY key;
  // A missing key is no error here: ResetDeviceKey calls this without knowing whether the key
  // exists.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDeviceKeyPath, 0, WRITE_DAC, &key) != ERROR_SUCCESS) return;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
    RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
  }
  RegCloseKey(key);
}

HKEY OpenForTest(REGSAM access) {
  HKEY key = nullptr;
  RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDeviceKeyPath, 0, access, &key);
  return key;
}

}  // namespace

void ResetDeviceKey(bool create) {
  // Access comes back first, since a key left by MakeDeviceKeyReadOnly grants no right to delete
  // it. The delete's result is ignored, so an absent key is fine.
  SetKeyDacl(kEveryoneFullAccess);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kDeviceKeyPath);
  if (!create) return;
  HKEY key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDeviceKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    RegCloseKey(key);
  }
}

void PutDeviceDword(const char* name, std::uint32_t value) {
  BYTE bytes[4];
  PutLittleEndian32(bytes, value);
  PutDeviceValue(name, REG_DWORD, bytes, sizeof bytes);
}

void PutDeviceValue(const char* name, DWORD type, const void* data, std::size_t size) {
  HKEY key = OpenForTest(KEY_ALL_ACCESS);
  RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
  RegCloseKey(key);
}

bool ReadDeviceValue(const char* name, StoredValue* value) {
  HKEY key = OpenForTest(KEY_READ);
  if (!key) return false;
  DWORD type = 0;
  DWORD size = 0;
  // The first query has no buffer and yields just the type and size; the second fills a buffer of
  // that size, and the resize then fits the vector to the bytes returned.
  bool ok = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
  if (ok) {
    value->type = type;
    value->data.assign(size, 0);
    ok = RegQueryValueExA(key, name, nullptr, &type, value->data.data(), &size) == ERROR_SUCCESS;
    value->data.resize(size);
  }
  RegCloseKey(key);
  return ok;
}

std::size_t CountDeviceValues() {
  HKEY key = OpenForTest(KEY_READ);
  if (!key) return 0;
  DWORD count = 0;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(key);
  return count;
}

void MakeDeviceKeyReadOnly() { SetKeyDacl(kEveryoneReadOnly); }

namespace {

constexpr int kMessageTextId = 0xFFFF;  // the message box's text control

// Shared by the thread that runs the action and the one that answers. threadId is set before the
// answering thread starts, and seen is touched by that thread alone until it is joined, so only
// done has to be atomic.
struct Watch {
  std::atomic<bool> done{false};
  std::vector<SeenMessageBox> seen;
  DWORD threadId;
};

BOOL CALLBACK FindMessageBox(HWND window, LPARAM context) {
  auto* found = reinterpret_cast<HWND*>(context);
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  // #32770 is the window class of dialogs, message boxes included. Returning FALSE ends the
  // enumeration at the first visible one.
  if (std::string(className) == "#32770" && IsWindowVisible(window)) {
    *found = window;
    return FALSE;
  }
  return TRUE;
}

bool ShowsButton(HWND box, int id) {
  HWND button = GetDlgItem(box, id);
  return button && IsWindowVisible(button);
}

// Texts are read in UTF-16, the form Wine carries between processes; the
// utility's texts are all ASCII.
std::string WindowTextOf(HWND window) {
  wchar_t text[512] = {};
  DWORD_PTR copied = 0;
  // Sent as a message because GetWindowText does not fetch a control's text from another process.
  // If no answer comes within 10 seconds, the buffer keeps its zeros and the text comes out empty.
  SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 10000, &copied);
  std::string narrow;
  for (const wchar_t* p = text; *p; ++p) narrow += static_cast<char>(*p);
  return narrow;
}

}  // namespace

bool ImportWithReg(const std::string& file) {
  constexpr DWORD kImportTimeoutMs = 60000;
  std::string command = "reg.exe import \"" + file + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  const bool ended = WaitForSingleObject(process.hProcess, kImportTimeoutMs) == WAIT_OBJECT_0;
  // Starts as a failure code, so it stays one when the exit code cannot be read.
  DWORD exitCode = 1;
  if (ended) GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return ended && exitCode == 0;
}

SeenMessageBox ReadMessageBox(HWND box) {
  return SeenMessageBox{WindowTextOf(GetDlgItem(box, kMessageTextId)), WindowTextOf(box), ShowsButton(box, IDOK),
                        ShowsButton(box, IDCANCEL)};
}

std::vector<SeenMessageBox> AnswerMessageBoxesDuring(void (*action)()) {
  Watch watch;
  watch.threadId = GetCurrentThreadId();
  // The action's thread is held inside the message box until it is answered, so a second thread
  // has to find and answer it.
  std::thread answerer([&watch] {
    while (!watch.done) {
      HWND box = nullptr;
      EnumThreadWindows(watch.threadId, FindMessageBox, reinterpret_cast<LPARAM>(&box));
      if (box) {
        // Read before OK is posted, while the box still exists. The loop below then waits up to
        // 500 times 10 ms, so that one box is not recorded twice.
        watch.seen.push_back(ReadMessageBox(box));
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        // Wait for it to go before looking again.
        for (int i = 0; i < 500 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(10);
      }
      Sleep(20);
    }
  });
  action();
  watch.done = true;
  answerer.join();
  return watch.seen;
}

#endif
