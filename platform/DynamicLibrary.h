// Libraries loaded at run time by name, and their entry points.
#pragma once

#include <string>

namespace platform {

using LibraryHandle = void*;
using LibraryEntry = void (*)();

// Null when the library cannot be loaded. A bare file name is looked for
// along the system's standard search for libraries. On Windows a library named
// with its folder has the libraries it imports looked for in that folder first.
LibraryHandle LoadDynamicLibrary(const std::string& fileName);
// Null when the library does not export the name.
LibraryEntry FindLibraryEntry(LibraryHandle library, const char* name);

}  // namespace platform
