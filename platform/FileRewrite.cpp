#include "platform/FileReplace.h"

namespace platform {

ReplaceOutcome ReplaceFileIfUnchanged(const std::string& path, const std::string& expected,
                                      const std::string& content) {
    return ReplaceFileContent(path, expected, content);
}

bool ReplaceFileAtomically(const std::string& path, const std::string& content) {
    return ReplaceFileContent(path, std::nullopt, content) == ReplaceOutcome::Replaced;
}

std::optional<std::string> RewriteFile(const std::string& path, const std::string& content) {
    switch (ReplaceFileContent(path, std::nullopt, content)) {
        case ReplaceOutcome::Replaced: return std::nullopt;
        // Content that could not be written out would not fit in place either, and would damage the file.
        case ReplaceOutcome::Failed: return LastFileError();
        case ReplaceOutcome::FileChanged:
        case ReplaceOutcome::Refused: break;
    }
    return WriteFileInPlace(path, content);
}

}  // namespace platform
