// The byte ranges of a request for a file (Range: bytes=...), made absolute and kept
// inside the file, or refused when one of them lies outside it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace schedule::web {

// A range as the header gives it: (first, last), -1 for a side left out ("500-", "-500").
using AskedRange = std::pair<ssize_t, ssize_t>;

// More ranges than this in one request are refused: players ask for one.
inline constexpr size_t kMostRanges = 16;

// The ranges as (first, last) byte positions inside a file of `size` bytes, the last one
// cut at the file's end, in order, those that overlap or touch merged; nothing when a range starts past the end, ends before it
// starts, or asks for an empty suffix, or when there are too many.
std::optional<std::vector<AskedRange>> SatisfiableRanges(const std::vector<AskedRange>& asked, uint64_t size);

}  // namespace schedule::web
