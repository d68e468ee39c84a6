// How the stand-in engines write bytes into their log, shared with the tests
// that read the log: printable ASCII as it is; quotes, backslashes and every
// other byte as \xHH.
#pragma once

#include <cstdio>
#include <string>

inline std::string Escaped(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
        }
    }
    return out;
}
