// File descriptors that zlib reads a guide or a list from, the same on every system.
#pragma once

#include <string>

namespace schedule {

// The file at `path` opened to read, not handed to the programs this one starts; -1 with
// errno set when it cannot be.
int OpenToRead(const std::string& path);
// Another descriptor of what `descriptor` reads; -1 with errno set when none is left.
int DuplicateDescriptor(int descriptor);
void CloseDescriptor(int descriptor);

}  // namespace schedule
