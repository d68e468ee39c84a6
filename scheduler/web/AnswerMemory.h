// What serve's allocator keeps between answers. glibc gives threads arenas of their own
// (up to eight per core) and keeps in each the peak it reached; once a large block has been
// freed it also serves blocks up to 32 MiB from the arenas instead of mapping them apart.
// Left so, a server's memory follows the largest answers it ever gave, one arena at a time.
// serve therefore shares a few arenas, maps large blocks apart always (given back when
// freed), and gives the free pages of the arenas back after a large answer.
#pragma once

#include <cstddef>

namespace schedule::web {

// An answer from this size on is large (a week of guide, not a day's): the pages it freed
// are given back at once.
constexpr size_t kLargeAnswerBytes = 1 << 20;

// Sets the process's allocator as above, with `arenas` arenas (the threads that run at once).
// Raises std::runtime_error when the allocator refuses a setting.
void KeepAnswerMemoryBounded(int arenas);

// Gives the free pages of every arena back to the system after an answer of `bytes`, when large.
void GiveBackAfterAnswer(size_t bytes);

}  // namespace schedule::web
