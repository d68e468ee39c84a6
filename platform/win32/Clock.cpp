/*
 * GetLocalTime's fields already hold the full year and months from one.
 */
#include <windows.h>

#include "platform/Clock.h"

namespace platform {

LocalTime LocalNow() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

}  // namespace platform
