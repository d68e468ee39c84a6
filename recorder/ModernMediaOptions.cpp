/*
 * Turns the recorder's option lines into media options with a leading colon. Engine settings lose
 * their prefix. When the lines ask for file appending, each file access in a stream-output chain
 * line gets "append" written into it.
 */
#include "recorder/ModernMediaOptions.h"

#include <algorithm>

namespace {

const char kSettingPrefix[] = "conf::";
const char kChainPrefix[] = "sout=";
const char kAppendOption[] = "sout-file-append";
const char kFileAccess[] = "access=file";

// "access=file" becomes "access=file{append}"; a file access that already has
// settings gets "append" first among them.
std::string AppendingChain(const std::string& chain) {
    std::string out;
    size_t copied = 0;
    // Searching again from at + 1 finds every occurrence, including one right after a match that
    // was passed over.
    for (size_t at = chain.find(kFileAccess); at != std::string::npos; at = chain.find(kFileAccess, at + 1)) {
        // sizeof counts the NUL, so end points just past "access=file".
        const size_t end = at + sizeof kFileAccess - 1;
        const char next = end < chain.size() ? chain[end] : '\0';
        if (next != ',' && next != '}' && next != '{' && next != '\0') continue;  // another module, e.g. "filex"
        // For "access=file{mux=ts}" the '{' is dropped and "{append," is put in its place, giving
        // "access=file{append,mux=ts}". With ',' or '}' next, nothing is dropped and "{append}" is
        // put in.
        out.append(chain, copied, end - copied);
        out += next == '{' ? "{append," : "{append}";
        copied = next == '{' ? end + 1 : end;
    }
    out.append(chain, copied, std::string::npos);
    return out;
}

}  // namespace

std::vector<std::string> ModernMediaOptions(const std::vector<std::string>& optionLines) {
    // Only a line equal to the whole option counts, and it may stand anywhere among the lines.
    const bool appending = std::find(optionLines.begin(), optionLines.end(), kAppendOption) != optionLines.end();
    std::vector<std::string> options;
    for (const std::string& line : optionLines) {
        if (line.starts_with(kSettingPrefix))
            options.push_back(":" + line.substr(sizeof kSettingPrefix - 1));
        else if (appending && line.starts_with(kChainPrefix))
            options.push_back(":" + AppendingChain(line));
        else
            options.push_back(":" + line);
    }
    return options;
}
