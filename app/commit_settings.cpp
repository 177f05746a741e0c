/*
 * Commits the dialog's selections and shows a message box only when the outcome's open result is
 * not ERROR_SUCCESS.
 */
#include "app/commit_settings.h"

#include "resdata/catalogue.h"
#include "settings/settings_store.h"

void CommitSettings(HWND owner) {
  const CommitOutcome outcome = CommitSelections(DialogSelections(), GetBusType());
  if (outcome.openResult == ERROR_SUCCESS) return;
  char message[kOpenFailureMessageSize];
  FormatOpenFailure(outcome.openResult, message);
  MessageBoxA(owner, message, kMessageCaption, MB_OK);
}
