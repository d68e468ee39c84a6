#include <dlfcn.h>

#include "platform/DynamicLibrary.h"

namespace platform {

LibraryHandle LoadDynamicLibrary(const std::string& fileName) { return dlopen(fileName.c_str(), RTLD_NOW); }

LibraryEntry FindLibraryEntry(LibraryHandle library, const char* name) {
    return reinterpret_cast<LibraryEntry>(dlsym(library, name));
}

}  // namespace platform
