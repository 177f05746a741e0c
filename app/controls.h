// Control identifiers of the InstallDialog template, shared by the resource
// script and the dialog procedure. Plain defines: the resource compiler
// reads this file too.
#pragma once

#define IDC_MONITOR_LIST 101
#define IDC_MONITOR_GROUP 102
#define IDC_MEMORY_SIZE_GROUP 103
#define IDC_MEMORY_1MEG 104
#define IDC_MEMORY_2MEG 105
#define IDC_MEMORY_3MEG 106
#define IDC_MEMORY_4MEG 107
#define IDC_BASE_C0000000 108
#define IDC_BASE_D0000000 109
#define IDC_MONITOR_DISPLAY 110
#define IDC_BASE_E0000000 111
#define IDC_MEMORY_BASE_GROUP 112
#define IDC_FONT_SMALL 113
#define IDC_FONT_BIG 114
#define IDC_FONT_SIZE_GROUP 115

// The radio buttons' texts.
#include "settings/choice_texts.h"
