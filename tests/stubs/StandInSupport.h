// What the stand-in engines share: their log, the way they show texts in it,
// and the writer that makes a recording grow.
//
// Environment:
//   VELMORA_STUB_LOG                log file (default: libvlc.log beside the library)
//   VELMORA_STUB_WRITE_INTERVAL_MS  pause between two writes (default 250)
//   VELMORA_STUB_STALL_AFTER_MS     stop writing that long after a start (default: never)
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "LogEscaping.h"
#include <vector>

namespace stand_in {

// The library itself, for the default log beside it; set when it is loaded.
void SetModule(HMODULE module);

// Appends one line to the log.
void Log(const std::string& line);
// The text escaped between double quotes; null for none.
std::string Quoted(const char* text);
std::string Number(long long value);

// The file named by the option "sout=..." among `options`: its first quoted
// dst="...", else the first dst= that names no further module.
std::optional<std::string> OutputFile(const std::vector<std::string>& options);
// A text of that code page (CP_ACP, CP_UTF8) in UTF-16.
std::wstring Widened(const std::string& text, UINT codePage);
// Appends stream bytes to `path` in a thread of its own, in place of an
// earlier writer, until StopWriting or the stall time.
void StartWriting(const std::wstring& path);
void StopWriting();

}  // namespace stand_in
