#include "app/install_dialog.h"

#include <cstring>

#include "app/commit_settings.h"
#include "app/controls.h"
#include "app/presets.h"
#include "platform/data_file_path.h"
#include "resdata/catalogue.h"
#include "resdata/reader.h"
#include "settings/settings_store.h"

namespace {

constexpr char kCancelQuestion[] = "Do not update the information?";

void PresetGroup(HWND dialog, const RadioGroup& group, std::uint32_t value) {
  const int button = ButtonForValue(group, value);
  if (button != 0) CheckRadioButton(dialog, group.first, group.last, button);
}

void InitDialog(HWND dialog) {
  // An unreadable data file leaves the list empty, as a missing one does.
  char dataFilePath[kPathBufferSize];
  if (BuildDataFilePath(dataFilePath)) ReadResolutionData(dataFilePath);
  for (const char* name = NextMonitorName(true); name; name = NextMonitorName(false)) {
    SendDlgItemMessageA(dialog, IDC_MONITOR_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }

  Selections& selections = DialogSelections();
  StoredChoices read;
  if (!ReadStoredChoices(&selections, &read)) return;
  if (read.memorySize) PresetGroup(dialog, kMemorySizeGroup, selections.memorySizeCode);
  if (read.memoryBase) PresetGroup(dialog, kMemoryBaseGroup, selections.memoryBase);
  if (read.fontSize) PresetGroup(dialog, kFontSizeGroup, selections.fontSize);
  if (read.monitorType) SetDlgItemTextA(dialog, IDC_MONITOR_DISPLAY, selections.monitorType);
}

void OnOk(HWND dialog) {
  Selections& selections = DialogSelections();
  GetDlgItemTextA(dialog, IDC_MONITOR_DISPLAY, selections.monitorType, kMonitorTypeSize);
  if (selections.monitorType[0] == '\0' || selections.memorySizeCode == 0 || selections.memoryBase == 0) {
    MessageBoxA(dialog, kIncompleteMessage, kMessageCaption, MB_OK);
    return;
  }
  CommitSettings(dialog);
  EndDialog(dialog, 1);
}

void OnCancel(HWND dialog) {
  if (MessageBoxA(dialog, kCancelQuestion, kMessageCaption, MB_OKCANCEL) == IDOK) EndDialog(dialog, 1);
}

void OnMonitorDoubleClick(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_MONITOR_LIST);
  const LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return;
  // Entries come from the catalogue and fit; an entry that did not would overrun.
  const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR || length >= static_cast<LRESULT>(kMonitorTypeSize)) return;
  Selections& selections = DialogSelections();
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(selections.monitorType));
  SetDlgItemTextA(dialog, IDC_MONITOR_DISPLAY, selections.monitorType);
}

void OnCommand(HWND dialog, int id, int notification) {
  Selections& selections = DialogSelections();
  switch (id) {
    case IDOK:
      OnOk(dialog);
      return;
    case IDCANCEL:
      OnCancel(dialog);
      return;
    case IDC_MONITOR_LIST:
      if (notification == LBN_DBLCLK) OnMonitorDoubleClick(dialog);
      return;
    default:
      // The radio buttons: record what the clicked one stands for.
      if (!ValueForButton(kMemorySizeGroup, id, &selections.memorySizeCode) &&
          !ValueForButton(kMemoryBaseGroup, id, &selections.memoryBase)) {
        ValueForButton(kFontSizeGroup, id, &selections.fontSize);
      }
      return;
  }
}

}  // namespace

INT_PTR CALLBACK InstallDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(dialog);
      return FALSE;
    case WM_COMMAND:
      OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return FALSE;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are the system's own.
      if ((wParam & 0xFFF0) != SC_CLOSE) return FALSE;
      EndDialog(dialog, 1);
      return TRUE;
    default:
      return FALSE;
  }
}
