// The launch parameters: NAME=VALUE lines from the command line, with typed reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/rtl/DateTime.h"

class TVMOConfig {
public:
    // Lines end at CR, LF or CR LF; a NUL ends the text.
    void LoadFromText(std::string_view text);

    std::string ReadString(std::string_view name, const std::string& fallback) const;
    std::string ReadHexString(std::string_view name, const std::string& fallback) const;
    int32_t ReadInteger(std::string_view name, int32_t fallback) const;
    vcl::TDateTime ReadDateTime(std::string_view name, vcl::TDateTime fallback) const;

    const std::vector<std::string>& Lines() const { return lines_; }

private:
    // The value of the first line whose name matches without regard to case.
    std::optional<std::string> FindValue(std::string_view name) const;

    std::vector<std::string> lines_;
};

// Splits a command line the way the class library does: blanks and control
// characters separate arguments, a double quote opens a stretch that runs to the
// next one and may hold blanks, quotes are dropped, no other escape. The program
// path (the first argument) is left out.
std::vector<std::string> ParamsAfterProgram(std::string_view commandLine);
