// serve fetches the channels' logos once, in the background, into its own folder: http(s)
// only, within a size limit, kept only when the bytes are a raster image, under a name serve
// chooses (the logo's id), so that the page loads nothing from another host.
#pragma once

#include <SQLiteCpp/Database.h>

#include <mutex>
#include <string>
#include <string_view>

#include "scheduler/readers/InputBytes.h"

namespace schedule::web {

// The image type the first bytes show (PNG, JPEG, GIF, WebP); empty for anything else,
// SVG among them, which may carry scripts.
std::string ImageTypeOf(std::string_view head);

// A logo is small: larger bodies are refused.
constexpr int64_t kLargestLogo = 512 << 10;

// Fetches each logo not tried yet into `folder`, named by its id, holding the database
// (under its mutex) only to note what it does, never during a transfer.
void FetchNewLogos(SQLite::Database& database, std::mutex& databaseMutex, const std::string& folder,
                   const FetchLimits& limits);

// The file of a logo kept in `folder`.
std::string LogoFile(const std::string& folder, int64_t id);

}  // namespace schedule::web
