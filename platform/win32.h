// The Win32 calls the system makes. A Windows build takes the platform's
// own; a native build takes the in-memory stand-in with the same shapes.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/standin.h"
#endif
