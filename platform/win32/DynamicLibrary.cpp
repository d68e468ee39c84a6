#include <windows.h>

#include "platform/DynamicLibrary.h"

namespace platform {

LibraryHandle LoadDynamicLibrary(const std::string& fileName) {
    return reinterpret_cast<LibraryHandle>(LoadLibraryA(fileName.c_str()));
}

LibraryEntry FindLibraryEntry(LibraryHandle library, const char* name) {
    return reinterpret_cast<LibraryEntry>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace platform
