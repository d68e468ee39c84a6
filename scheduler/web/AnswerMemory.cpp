#include "scheduler/web/AnswerMemory.h"

#include <malloc.h>

#include <stdexcept>
#include <string>

namespace schedule::web {

#if defined(__SANITIZE_ADDRESS__)

// AddressSanitizer's allocator stands in for glibc's and takes none of these settings.
void KeepAnswerMemoryBounded(int) {}

#else

namespace {

// Blocks from this size on are mapped apart, and given back as soon as they are freed.
constexpr int kMappedApartBytes = 256 << 10;

void Set(int option, int value, const char* name) {
    if (mallopt(option, value) != 1)
        throw std::runtime_error(std::string("the allocator refused ") + name + " = " + std::to_string(value));
}

}  // namespace

void KeepAnswerMemoryBounded(int arenas) {
    Set(M_ARENA_MAX, arenas, "M_ARENA_MAX");
    // Fixed values: glibc then no longer raises the mapping threshold as large blocks are freed.
    Set(M_MMAP_THRESHOLD, kMappedApartBytes, "M_MMAP_THRESHOLD");
    Set(M_TRIM_THRESHOLD, kMappedApartBytes, "M_TRIM_THRESHOLD");
}

#endif

void GiveBackAfterAnswer(size_t bytes) {
    if (bytes >= kLargeAnswerBytes) malloc_trim(0);
}

}  // namespace schedule::web
