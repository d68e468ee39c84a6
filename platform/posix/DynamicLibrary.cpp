#include <dlfcn.h>

#include "platform/CodePage.h"
#include "platform/DynamicLibrary.h"

namespace platform {

// File names here are UTF-8; the path comes in the programs' code page.
LibraryHandle LoadDynamicLibrary(const std::string& fileName) { return dlopen(AnsiToUtf8(fileName).c_str(), RTLD_NOW); }

LibraryEntry FindLibraryEntry(LibraryHandle library, const char* name) {
    return reinterpret_cast<LibraryEntry>(dlsym(library, name));
}

}  // namespace platform
