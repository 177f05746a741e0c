/*
 * Runs the dialog modally; its result becomes the exit code.
 */
#include <windows.h>

#include "app/install_dialog.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return static_cast<int>(DialogBoxParamA(instance, "InstallDialog", nullptr, InstallDialogProc, 0));
}
