// Where guides and channel lists come from: a file, standard input ("-") or an
// http(s) address, each of them plain or gzip-compressed (told by its first bytes).
#pragma once

#include <zlib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <stdexcept>
#include <string>

namespace schedule {

// A source that cannot be opened, fetched or decompressed; the message says which and why.
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct FetchLimits {
    std::chrono::seconds Timeout{600};           // for the whole transfer
    std::chrono::seconds ConnectTimeout{30};
    int64_t MaxBytes = int64_t{4} << 30;         // as sent, before decompression
    std::stop_token Stop;                         // a stop asked ends a transfer under way
};

// True for "http://..." and "https://...".
bool IsAddress(const std::string& location);

// The bytes of a source as a stream, decompressed. An address is fetched whole into an
// unnamed temporary file first, so that a failed transfer leaves nothing half-read.
class InputBytes {
public:
    // Messages name the source `shownAs` when given: an upload is read from a temporary
    // file but known by the name of the file sent.
    static InputBytes Open(const std::string& location, const FetchLimits& limits, const std::string& shownAs = {});
    InputBytes(InputBytes&& other) noexcept;
    InputBytes& operator=(InputBytes&&) = delete;
    ~InputBytes();

    // Up to `size` bytes; 0 at the end. Raises InputError for damaged compressed data.
    size_t Read(char* buffer, size_t size);
    // Everything left, refused beyond `limit` bytes.
    std::string ReadAll(size_t limit);

    const std::string& Name() const { return name_; }

private:
    InputBytes(gzFile file, std::string name) : file_(file), name_(std::move(name)) {}
    gzFile file_;
    std::string name_;
};

}  // namespace schedule
