#include "tests/registry_fixture.h"

#include "settings/settings_store.h"

bool HasDeviceValue(const char* name) {
  StoredValue v;
  return ReadDeviceValue(name, &v);
}

StoredValue DeviceValue(const char* name) {
  StoredValue v{REG_NONE, {}};
  if (!ReadDeviceValue(name, &v)) v = StoredValue{REG_NONE, {}};
  return v;
}

#ifndef _WIN32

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
    const UINT buttons = boxes[i].style & 0xF;
    seen.push_back(SeenMessageBox{boxes[i].text, boxes[i].caption, true, buttons == MB_OKCANCEL});
  }
  return seen;
}

#else

#include <sddl.h>

#include <atomic>
#include <thread>

namespace {

constexpr char kEveryoneFullAccess[] = "D:P(A;;KA;;;WD)";
constexpr char kEveryoneReadOnly[] = "D:P(A;;KRWD;;;WD)";  // read, and change the DACL back

void SetKeyDacl(const char* sddl) {
  HKEY key;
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
  const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                         static_cast<BYTE>(value >> 24)};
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

struct Watch {
  std::atomic<bool> done{false};
  std::vector<SeenMessageBox> seen;
  DWORD threadId;
};

BOOL CALLBACK FindMessageBox(HWND window, LPARAM context) {
  auto* found = reinterpret_cast<HWND*>(context);
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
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

}  // namespace

std::vector<SeenMessageBox> AnswerMessageBoxesDuring(void (*action)()) {
  Watch watch;
  watch.threadId = GetCurrentThreadId();
  std::thread answerer([&watch] {
    while (!watch.done) {
      HWND box = nullptr;
      EnumThreadWindows(watch.threadId, FindMessageBox, reinterpret_cast<LPARAM>(&box));
      if (box) {
        char text[512] = {};
        char caption[128] = {};
        GetDlgItemTextA(box, kMessageTextId, text, sizeof text);
        GetWindowTextA(box, caption, sizeof caption);
        watch.seen.push_back(SeenMessageBox{text, caption, ShowsButton(box, IDOK), ShowsButton(box, IDCANCEL)});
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
