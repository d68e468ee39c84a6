/*
 * Holds launch parameters as NAME=VALUE lines and reads them by name; each typed read uses its
 * fallback only when no line names the key. ParamsAfterProgram splits a raw command line into
 * arguments and leaves out the program path.
 */
#include "recorder/uVMOConfig.h"

#include "recorder/TextLines.h"
#include "recorder/uVelmoraUtils.h"
#include "vcl/rtl/SysUtils.h"

// Without a NUL, find gives npos and the whole text is kept.
void TVMOConfig::LoadFromText(std::string_view text) { lines_ = SplitTextLines(text.substr(0, text.find('\0'))); }

std::optional<std::string> TVMOConfig::FindValue(std::string_view name) const {
    for (const std::string& line : lines_) {
        size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        // Only the first = splits the line, so "A=b=c" gives the value "b=c".
        if (vcl::SameText(std::string_view(line).substr(0, equals), name)) return line.substr(equals + 1);
    }
    return std::nullopt;
}

std::string TVMOConfig::ReadString(std::string_view name, const std::string& fallback) const {
    return FindValue(name).value_or(fallback);
}

std::string TVMOConfig::ReadHexString(std::string_view name, const std::string& fallback) const {
    const std::optional<std::string> value = FindValue(name);
    return value ? HexDecode(*value) : fallback;
}

int32_t TVMOConfig::ReadInteger(std::string_view name, int32_t fallback) const {
    const std::optional<std::string> value = FindValue(name);
    // A present but non-numeric value yields 0, not the fallback: "Port=abc" reads as 0.
    return value ? vcl::StrToIntDef(*value, 0) : fallback;
}

vcl::TDateTime TVMOConfig::ReadDateTime(std::string_view name, vcl::TDateTime fallback) const {
    const std::optional<std::string> value = FindValue(name);
    return value ? CompactToDateTime(*value) : fallback;
}

std::vector<std::string> ParamsAfterProgram(std::string_view commandLine) {
    std::vector<std::string> params;
    size_t i = 0;
    auto separator = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (true) {
        while (i < commandLine.size() && separator(commandLine[i])) ++i;
        if (i >= commandLine.size()) break;
        std::string param;
        while (i < commandLine.size() && !separator(commandLine[i])) {
            // Quoted stretches join what surrounds them: prog "a b"c d gives the arguments a bc
            // and d, and an empty pair "" gives an empty argument.
            if (commandLine[i] == '"') {
                size_t close = commandLine.find('"', i + 1);
                size_t end = close == std::string_view::npos ? commandLine.size() : close;
                param.append(commandLine.substr(i + 1, end - i - 1));
                // An unclosed quote takes the rest of the line.
                i = close == std::string_view::npos ? end : close + 1;
            } else {
                param += commandLine[i++];
            }
        }
        params.push_back(std::move(param));
    }
    if (!params.empty()) params.erase(params.begin());
    return params;
}
