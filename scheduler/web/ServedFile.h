// A recording's file opened to be served: a regular file of this account whose name is no
// symbolic link and, when the recording kept it, the very file it wrote (its device and
// inode); read through the one descriptor opened, whatever its name names later.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "recorder/console/FileIdentity.h"

namespace schedule::web {

class ServedFile {
public:
    // Raises RequestError: 404 when the name is a link or names no regular file of this
    // account, 410 when it names another file than `recorded`.
    static ServedFile Open(const std::string& path, const std::optional<FileIdentity>& recorded);

    uint64_t Size() const { return size_; }
    // The descriptor it reads through, for a helper that reads the same file.
    int Descriptor() const { return *descriptor_; }
    // Hands `length` bytes from `offset` to `write` a piece at a time; false when the file ended
    // first or `write` refused.
    bool Send(uint64_t offset, uint64_t length, const std::function<bool(const char*, size_t)>& write) const;

private:
    ServedFile(std::shared_ptr<const int> descriptor, uint64_t size) : descriptor_(std::move(descriptor)), size_(size) {}

    std::shared_ptr<const int> descriptor_;  // closed with the last copy
    uint64_t size_;
};

}  // namespace schedule::web
