#include <windows.h>

#include "platform/DynamicLibrary.h"

namespace platform {

namespace {

std::string FullPath(const std::string& path) {
    DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return {};
    std::string full(size, '\0');
    DWORD length = GetFullPathNameA(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return {};
    full.resize(length);
    return full;
}

}  // namespace

LibraryHandle LoadDynamicLibrary(const std::string& fileName) {
    if (fileName.find_first_of("\\/") == std::string::npos)
        return reinterpret_cast<LibraryHandle>(LoadLibraryA(fileName.c_str()));
    // A plain load would look for the DLLs this one imports from the program's
    // folder on; today's libvlc.dll needs the libvlccore.dll beside it. The
    // altered search starts in the library's own folder and wants a full path.
    const std::string full = FullPath(fileName);
    if (full.empty()) return nullptr;
    return reinterpret_cast<LibraryHandle>(LoadLibraryExA(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

LibraryEntry FindLibraryEntry(LibraryHandle library, const char* name) {
    return reinterpret_cast<LibraryEntry>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace platform
