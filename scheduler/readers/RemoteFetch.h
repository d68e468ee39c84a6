// Fetching an http(s) address with libcurl, within a time-out and a size limit.
#pragma once

#include <cstdio>
#include <string>

#include "scheduler/readers/InputBytes.h"

namespace schedule {

// Writes the body of the address into `file`, from where it stands, and flushes it.
// Raises InputError with the reason: no answer, an HTTP error, the time-out, the limit,
// a stop asked.
void FetchInto(std::FILE* file, const std::string& address, const FetchLimits& limits);

// The body of the address in an unnamed temporary file, read from its start. Raises as FetchInto.
std::FILE* FetchToTemporaryFile(const std::string& address, const FetchLimits& limits);

}  // namespace schedule
