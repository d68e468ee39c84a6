#include "platform/Files.h"

namespace platform {

ReplaceOutcome ReplaceFileIfUnchanged(const std::string& path, const std::string& expected,
                                      const std::string& content) {
    return ReplaceFileContent(path, expected, content);
}

ReplaceOutcome ReplaceWholeFile(const std::string& path, const std::string& content) {
    return ReplaceFileContent(path, std::nullopt, content);
}

bool ReplaceFileAtomically(const std::string& path, const std::string& content) {
    return ReplaceWholeFile(path, content) == ReplaceOutcome::Replaced;
}

std::optional<std::string> RewriteFile(const std::string& path, const std::string& content) {
    switch (ReplaceWholeFile(path, content)) {
        case ReplaceOutcome::Replaced: return std::nullopt;
        // Content that could not be written out would not fit in place either, and would damage the file.
        case ReplaceOutcome::Failed: return LastFileError();
        case ReplaceOutcome::FileChanged:
        case ReplaceOutcome::Refused: break;
    }
    return WriteFileInPlace(path, content);
}

}  // namespace platform
