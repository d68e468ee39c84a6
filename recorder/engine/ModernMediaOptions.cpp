#include "recorder/engine/ModernMediaOptions.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "recorder/engine/EngineTypes.h"

namespace {

const char kChainPrefix[] = "sout=";
const char kAppendOption[] = "sout-file-append";
const char kFileAccess[] = "access=file";

// "access=file" becomes "access=file{append}"; a file access that already has
// settings gets "append" first among them.
std::string AppendingChain(const std::string& chain) {
    std::string out;
    size_t copied = 0;
    for (size_t at = chain.find(kFileAccess); at != std::string::npos; at = chain.find(kFileAccess, at + 1)) {
        const size_t end = at + sizeof kFileAccess - 1;
        const char next = end < chain.size() ? chain[end] : '\0';
        if (next != ',' && next != '}' && next != '{' && next != '\0') continue;  // another module, e.g. "filex"
        out.append(chain, copied, end - copied);
        out += next == '{' ? "{append," : "{append}";
        copied = next == '{' ? end + 1 : end;
    }
    out.append(chain, copied, std::string::npos);
    return out;
}

// A backslash before every backslash and quote: the form one reading of
// today's engine turns back into the text.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '\'' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

// Today's engine reads the chain once for every level of braces, and each
// reading takes a backslash between quotes as escaping a following backslash
// or quote. A quoted value is escaped once per level it lies in, so that a
// network path such as \\serveur\x.ts, a name holding \' or one ending in
// a backslash reaches the output as it was written.
std::string QuotedValuesEscaped(const std::string& chain) {
    std::string out;
    int depth = 0;
    for (size_t at = 0; at < chain.size(); ++at) {
        const char c = chain[at];
        const size_t close = c == '"' ? chain.find('"', at + 1) : std::string::npos;
        if (close != std::string::npos) {
            std::string value = chain.substr(at + 1, close - at - 1);
            for (int level = 0; level < depth; ++level) value = Escaped(value);
            out.append(1, '"').append(value).append(1, '"');
            at = close;
            continue;
        }
        if (c == '{') ++depth;
        if (c == '}' && depth > 0) --depth;
        out += c;
    }
    return out;
}

}  // namespace

std::vector<std::string> ModernMediaOptions(const std::vector<std::string>& optionLines) {
    const bool appending = std::find(optionLines.begin(), optionLines.end(), kAppendOption) != optionLines.end();
    std::vector<std::string> options;
    for (const std::string& codePageLine : optionLines) {
        const std::string line = platform::AnsiToUtf8(codePageLine);
        std::string option = ":";
        if (line.starts_with(kEngineSettingPrefix))
            option += line.substr(sizeof kEngineSettingPrefix - 1);
        else if (line.starts_with(kChainPrefix))
            option += QuotedValuesEscaped(appending ? AppendingChain(line) : line);
        else
            option += line;
        options.push_back(std::move(option));
    }
    return options;
}
