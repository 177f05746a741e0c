// Texts of the choices the dialog offers as radio buttons; the companion
// tool names them too. Plain defines: the resource compiler reads this file.
#pragma once

#define TEXT_MEMORY_1MEG "1 Meg"
#define TEXT_MEMORY_2MEG "2 Meg"
#define TEXT_MEMORY_3MEG "3 Meg"
#define TEXT_MEMORY_4MEG "4 Meg"
#define TEXT_BASE_C0000000 "C0000000"
#define TEXT_BASE_D0000000 "D0000000"
#define TEXT_BASE_E0000000 "E0000000"
#define TEXT_FONT_SMALL "Small"
#define TEXT_FONT_BIG "Big"
