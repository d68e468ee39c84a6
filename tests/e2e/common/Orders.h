// What the end-to-end drivers share about orders and the stand-in engine's log.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

// Each byte as two hexadecimal digits, as the launch parameters carry texts.
std::string Hex(const std::string& text);
// Local time moved by whole minutes, as a compact date-time text (YYYYMMDDHHMM).
std::string CompactInMinutes(int minutes);
// The lines of a text, without their CR LF or LF.
std::vector<std::string> Lines(const std::string& text);
// Polls every 100 ms until `done`; false after the time-out.
bool WaitUntil(DWORD milliseconds, const std::function<bool()>& done);
uint64_t FileSize(const std::string& path);

}  // namespace e2e
