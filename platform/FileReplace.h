// What each system implements for the portable replace and rewrite of
// "platform/Files.h" (FileRewrite.cpp); not for other callers.
#pragma once

#include <optional>
#include <string>

#include "platform/Files.h"

namespace platform {

// The replace itself, done only while the file holds `expected` when one is given.
ReplaceOutcome ReplaceFileContent(const std::string& path, const std::optional<std::string>& expected,
                                  const std::string& content);
// Rewrites an existing file where it stands, letting other programs go on
// reading and writing it; a write that fails half way damages it. None when
// written; otherwise why not, in the system's words.
std::optional<std::string> WriteFileInPlace(const std::string& path, const std::string& content);

}  // namespace platform
