/*
 * Opens a guide or channel list as a stream of decompressed bytes, from standard input, a local
 * file or an http(s) address. An address is first fetched into a temporary file. Each source ends
 * up as a descriptor handed to zlib's gzdopen, which owns and closes it. Read and ReadAll turn
 * zlib errors into InputError.
 */
#include "scheduler/readers/InputBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "scheduler/platform/Descriptors.h"
#include "scheduler/readers/RemoteFetch.h"

namespace schedule {

namespace {

// zlib reads plain bytes as they are when they do not start with gzip's magic bytes.
gzFile OpenDescriptor(int descriptor, const std::string& name) {
    // A negative descriptor comes from a failed open or dup, so errno still holds its reason.
    if (descriptor < 0) throw InputError("cannot read " + name + ": " + std::strerror(errno));
    gzFile file = gzdopen(descriptor, "rb");
    if (!file) {
        // gzdopen takes ownership only on success, so on failure the descriptor is closed here.
        CloseDescriptor(descriptor);
        throw InputError("cannot read " + name + ": out of memory");
    }
    // zlib accepts a buffer size only before the first read.
    gzbuffer(file, 128 * 1024);
    return file;
}

}  // namespace

bool IsAddress(const std::string& location) {
    return location.rfind("http://", 0) == 0 || location.rfind("https://", 0) == 0;
}

InputBytes InputBytes::Open(const std::string& location, const FetchLimits& limits, const std::string& shownAs) {
    // A duplicate of stdin is handed over, so gzclose closes the duplicate and leaves stdin open.
    if (location == "-") return InputBytes(OpenDescriptor(DuplicateDescriptor(fileno(stdin)), "standard input"), "standard input");
    const std::string name = shownAs.empty() ? location : shownAs;
    if (IsAddress(location)) {
        std::FILE* fetched = FetchToTemporaryFile(location, limits);
        // The duplicate keeps the fetched file open after fclose releases the FILE.
        const int descriptor = DuplicateDescriptor(fileno(fetched));
        std::fclose(fetched);
        return InputBytes(OpenDescriptor(descriptor, name), name);
    }
    return InputBytes(OpenDescriptor(OpenToRead(location), name), name);
}

InputBytes::InputBytes(InputBytes&& other) noexcept : file_(other.file_), name_(std::move(other.name_)) {
    // A moved-from object holds no file, so only one destructor calls gzclose.
    other.file_ = nullptr;
}

InputBytes::~InputBytes() {
    if (file_) gzclose(file_);
}

size_t InputBytes::Read(char* buffer, size_t size) {
    // gzread takes an unsigned count and returns an int, so each call is capped at 1 GiB.
    const int got = gzread(file_, buffer, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
    int code = Z_OK;
    const char* message = gzerror(file_, &code);
    // A compressed stream cut short reads as its end with Z_BUF_ERROR.
    if (got < 0 || (code != Z_OK && code != Z_STREAM_END))
        throw InputError("cannot read " + name_ + ": " + (code == Z_BUF_ERROR ? "the compressed data end too soon" : message));
    return static_cast<size_t>(got);
}

std::string InputBytes::ReadAll(size_t limit) {
    std::string content;
    char buffer[64 * 1024];
    while (const size_t got = Read(buffer, sizeof buffer)) {
        // The limit is checked before appending, so content never exceeds it; the loop ends when
        // Read returns 0.
        if (content.size() + got > limit)
            throw InputError(name_ + " is larger than the limit of " + std::to_string(limit) + " bytes");
        content.append(buffer, got);
    }
    return content;
}

}  // namespace schedule
