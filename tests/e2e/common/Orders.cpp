/*
 * Small stateless helpers for the end-to-end drivers: hex encoding of texts, a local time shifted
 * by minutes in compact form, splitting text into lines, polling until a condition holds, and
 * reading a file's size.
 */
#include "common/Orders.h"

#include <sstream>

namespace e2e {

std::string Hex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        // High nibble first, so byte 0xE9 gives "e9".
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string CompactInMinutes(int minutes) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME file;
    SystemTimeToFileTime(&now, &file);
    ULARGE_INTEGER ticks{{file.dwLowDateTime, file.dwHighDateTime}};
    // FILETIME counts 100 ns ticks, so one minute is 60 × 10,000,000 ticks. Adding ticks lets the
    // shift cross midnight, month or year ends.
    ticks.QuadPart += static_cast<LONGLONG>(minutes) * 60 * 10000000LL;
    file = {ticks.LowPart, ticks.HighPart};
    SYSTEMTIME moved;
    FileTimeToSystemTime(&file, &moved);
    char text[16];
    wsprintfA(text, "%04u%02u%02u%02u%02u", moved.wYear, moved.wMonth, moved.wDay, moved.wHour, moved.wMinute);
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool WaitUntil(DWORD milliseconds, const std::function<bool()>& done) {
    DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction stays right when GetTickCount wraps around.
        if (GetTickCount() - start > milliseconds) return false;
        Sleep(100);
    }
    return true;
}

uint64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace e2e
