// The "Additional Information" dialog.
#pragma once

#include <windows.h>

// Dialog procedure of the InstallDialog template.
INT_PTR CALLBACK InstallDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
