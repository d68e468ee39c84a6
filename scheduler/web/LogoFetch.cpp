/*
 * Downloads each logo the store has not tried yet into a file named by its store id. It checks the
 * file's first bytes for a known image type and records in the store whether the logo was kept or
 * refused. The database mutex is held only around each store call, never during a download, so a
 * slow server does not hold the database.
 */
#include "scheduler/web/LogoFetch.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "scheduler/readers/RemoteFetch.h"
#include "scheduler/store/LogoStore.h"

namespace schedule::web {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Reads at most 16 bytes; a shorter file gives fewer, so `ImageTypeOf` sees only bytes that exist.
std::string FirstBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string head(16, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(file.gcount()));
    return head;
}

// Fetches one logo into `path`; answers its image type, or raises InputError.
std::string FetchLogo(const std::string& address, const std::string& path, const FetchLimits& limits) {
    {
        // The inner block closes the file before its head is read back, so all written bytes are
        // in the file by then.
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
        if (!file) throw InputError("cannot write " + path);
        FetchInto(file.get(), address, limits);
    }
    const std::string type = ImageTypeOf(FirstBytes(path));
    if (type.empty()) throw InputError(address + ": not a PNG, JPEG, GIF or WebP image");
    return type;
}

}  // namespace

// An empty answer means the type is unknown. WebP needs at least 12 bytes, with its tag at offset
// 8.
std::string ImageTypeOf(std::string_view head) {
    if (StartsWith(head, "\x89PNG\r\n\x1a\n")) return "image/png";
    if (StartsWith(head, "\xFF\xD8\xFF")) return "image/jpeg";
    if (StartsWith(head, "GIF87a") || StartsWith(head, "GIF89a")) return "image/gif";
    if (StartsWith(head, "RIFF") && head.size() >= 12 && head.substr(8, 4) == "WEBP") return "image/webp";
    return {};
}

std::string LogoFile(const std::string& folder, int64_t id) {
    // Example: folder "/logos" and id 42 give "/logos/42.logo".
    return (std::filesystem::path(folder) / (std::to_string(id) + ".logo")).string();
}

void FetchNewLogos(SQLite::Database& database, std::mutex& databaseMutex, const std::string& folder,
                   const FetchLimits& limits) {
    std::vector<std::string> addresses;
    {
        const std::lock_guard lock(databaseMutex);
        addresses = LogosNotTried(database);
    }
    // The limits are copied so the caller's `MaxBytes` stays unchanged; a logo is never allowed
    // more than `kLargestLogo`.
    FetchLimits logoLimits = limits;
    logoLimits.MaxBytes = std::min(logoLimits.MaxBytes, kLargestLogo);
    for (const std::string& address : addresses) {
        // Stop is checked only between logos; a fetch already under way is not interrupted here.
        if (limits.Stop.stop_requested()) return;
        int64_t id = 0;
        {
            const std::lock_guard lock(databaseMutex);
            id = NoteLogoTried(database, address, Now());
        }
        const std::string path = LogoFile(folder, id);
        try {
            const std::string type = FetchLogo(address, path, logoLimits);
            const std::lock_guard lock(databaseMutex);
            NoteLogoKept(database, id, type);
        } catch (const InputError& error) {
            // The partial or invalid file is removed before the refusal and its reason are noted.
            // Only `InputError` is caught; any other exception leaves `FetchNewLogos`.
            std::filesystem::remove(path);
            const std::lock_guard lock(databaseMutex);
            NoteLogoRefused(database, id, error.what());
        }
    }
}

}  // namespace schedule::web
