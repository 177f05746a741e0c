// Drives the real utility from another process, as a user would: through
// the real window's messages, with a bounded wait at every step. Shared by
// the end-to-end tests and the demo.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/commit_settings.h"
#include "app/controls.h"
#include "settings/settings_store.h"
#include "tests/registry_fixture.h"

// Where the driver's failures go; stderr unless a test takes them.
inline void (*driverFailureSink)(const std::string&) = nullptr;
inline void ReportDriverFailure(const std::string& what) {
  if (driverFailureSink) {
    driverFailureSink(what);
  } else {
    std::fprintf(stderr, "%s\n", what.c_str());
  }
}

constexpr DWORD kStartTimeoutMs = 20000;
constexpr DWORD kStepTimeoutMs = 10000;
constexpr DWORD kPollMs = 20;
constexpr char kDialogTitle[] = "Additional Information";

inline std::string DataFilePath() {
  char directory[MAX_PATH];
  GetSystemDirectoryA(directory, MAX_PATH);
  return std::string(directory) + "\\TQ571RES.DAT";
}

inline void InstallDataFile(const std::string& bytes) {
  std::FILE* f = std::fopen(DataFilePath().c_str(), "wb");
  if (!f) {
    ReportDriverFailure("cannot write " + DataFilePath());
    return;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline void RemoveDataFile() { DeleteFileA(DataFilePath().c_str()); }

struct FoundWindow {
  DWORD process;
  const char* title;
  HWND window;
};

inline BOOL CALLBACK FindTopLevel(HWND window, LPARAM context) {
  auto* find = reinterpret_cast<FoundWindow*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != find->process || !IsWindowVisible(window)) return TRUE;
  char className[32] = {};
  char title[128] = {};
  GetClassNameA(window, className, sizeof className);
  GetWindowTextA(window, title, sizeof title);
  if (std::strcmp(className, "#32770") == 0 && std::strcmp(title, find->title) == 0) {
    find->window = window;
    return FALSE;
  }
  return TRUE;
}

// The utility, running: started, driven and waited for within bounded times.
class Utility {
 public:
  ~Utility() {
    if (process_.hProcess) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 99);
        ReportDriverFailure("the dialog was still open at the end");
      }
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
  }

  bool Start(const char* exe = TQ_APP_EXE) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string command = std::string("\"") + exe + "\"";
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_)) {
      return false;
    }
    dialog_ = WaitForWindow(kDialogTitle, kStartTimeoutMs);
    // Once its window shows, the dialog has finished initialising.
    return dialog_ != nullptr && Idle();
  }

  HWND dialog() const { return dialog_; }
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }

  LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, kStepTimeoutMs, &result)) {
      ReportDriverFailure("message " + std::to_string(message) + " was not answered in time");
    }
    return static_cast<LRESULT>(result);
  }

  LRESULT SendW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kStepTimeoutMs, &result)) {
      ReportDriverFailure("message " + std::to_string(message) + " was not answered in time");
    }
    return static_cast<LRESULT>(result);
  }

  static std::string Narrow(const wchar_t* text) {
    std::string s;
    for (; *text; ++text) s += static_cast<char>(*text);
    return s;
  }

  // True when the dialog's thread answers: everything sent before is done.
  bool Idle() const { return dialog_ && Send(dialog_, WM_NULL) == 0; }

  bool Checked(int id) const { return Send(Item(id), BM_GETCHECK) == BST_CHECKED; }

  std::vector<int> CheckedButtons() const {
    std::vector<int> checked;
    for (int id = IDC_MEMORY_1MEG; id <= IDC_FONT_BIG; ++id) {
      if (id != IDC_MONITOR_DISPLAY && id != IDC_MEMORY_BASE_GROUP && Checked(id)) checked.push_back(id);
    }
    return checked;
  }

  // Texts are read in UTF-16, the form Wine carries between processes; the
  // utility's texts here are all ASCII.
  std::string WindowText(HWND window) const {
    wchar_t text[512] = {};
    SendW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
    return Narrow(text);
  }

  std::string Display() const { return WindowText(Item(IDC_MONITOR_DISPLAY)); }

  std::vector<std::string> ListEntries() const {
    std::vector<std::string> entries;
    HWND list = Item(IDC_MONITOR_LIST);
    const LRESULT count = Send(list, LB_GETCOUNT);
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t text[512] = {};
      SendW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      entries.push_back(Narrow(text));
    }
    return entries;
  }

  LRESULT CurrentEntry() const { return Send(Item(IDC_MONITOR_LIST), LB_GETCURSEL); }

  // A click the button itself turns into its command, answered once the
  // command is done; for a command that opens no message box.
  void Click(int id) { Send(Item(id), BM_CLICK); }

  // A click whose command opens a message box: posted, so that the box's
  // own message loop does not hold this process up.
  void ClickToAsk(int id) { PostMessageA(Item(id), BM_CLICK, 0, 0); }

  // Mouse presses on a list entry, as the list box receives them.
  void PressEntry(const std::string& name, bool twice) {
    HWND list = Item(IDC_MONITOR_LIST);
    const std::vector<std::string> entries = ListEntries();
    int index = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i] == name) index = static_cast<int>(i);
    }
    if (index < 0) {
      ReportDriverFailure("no list entry " + name);
      return;
    }
    RECT item = {};
    Send(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    const LPARAM where = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    Send(list, WM_LBUTTONDOWN, MK_LBUTTON, where);
    Send(list, WM_LBUTTONUP, 0, where);
    if (twice) {
      Send(list, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
      Send(list, WM_LBUTTONUP, 0, where);
    }
    if (!Idle()) ReportDriverFailure("the dialog stopped answering");
  }

  // Waits for the message box, reads it and answers with `answer`.
  SeenMessageBox Answer(int answer) {
    HWND box = WaitForWindow(kMessageCaption, kStepTimeoutMs);
    if (!box) {
      ReportDriverFailure("no message box came up");
      return SeenMessageBox{"", "", false, false};
    }
    const SeenMessageBox seen = ReadMessageBox(box);
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
    for (DWORD waited = 0; IsWindow(box) && waited < kStepTimeoutMs; waited += kPollMs) Sleep(kPollMs);
    if (IsWindow(box)) ReportDriverFailure("the message box stayed");
    return seen;
  }

  // Waits for the process to end; returns its exit code, or -1 when it did not end.
  long ExitCode(DWORD timeout = kStepTimeoutMs) {
    if (WaitForSingleObject(process_.hProcess, timeout) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<long>(code);
  }

  bool Running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

 private:
  HWND WaitForWindow(const char* title, DWORD timeout) const {
    for (DWORD waited = 0; waited < timeout; waited += kPollMs) {
      FoundWindow find{process_.dwProcessId, title, nullptr};
      EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&find));
      if (find.window) return find.window;
      if (WaitForSingleObject(process_.hProcess, kPollMs) != WAIT_TIMEOUT) return nullptr;
    }
    return nullptr;
  }

  PROCESS_INFORMATION process_ = {};
  HWND dialog_ = nullptr;
};
