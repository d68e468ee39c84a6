/*
 * Reads the user's date, time and decimal separators as their first characters, each with a fixed
 * default when the locale gives none.
 */
#include <windows.h>

#include "platform/Locale.h"

namespace platform {
namespace {

char FirstChar(LCTYPE type, char fallback) {
    char buffer[8] = {};
    // A count of 1 is only the terminating NUL, so an empty answer takes the fallback, as does a
    // failed call's 0.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer) > 1) return buffer[0];
    return fallback;
}

}  // namespace

LocaleSeparators UserLocaleSeparators() {
    return {FirstChar(LOCALE_SDATE, '/'), FirstChar(LOCALE_STIME, ':'), FirstChar(LOCALE_SDECIMAL, '.')};
}

}  // namespace platform
