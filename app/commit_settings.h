// The dialog's commit and the message boxes the utility shows.
#pragma once

#include "platform/win32.h"

// Caption of every message box the utility shows.
constexpr char kMessageCaption[] = "Message";

// CommitSelections over this process's Selections and the data file's bus
// type. Reports a key that cannot be opened in a message box owned by
// owner; returns nothing.
void CommitSettings(HWND owner);
