#include "tuner/win32/WarningBox.h"

#include <windows.h>

#include <cstdarg>

int WarningBox(const char* format, ...) {
    char text[1025];  // wvsprintfA writes at most 1024 characters and the zero
    va_list arguments;
    va_start(arguments, format);
    wvsprintfA(text, format, arguments);
    va_end(arguments);
    MessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONWARNING | MB_TASKMODAL);
    return 0;
}
