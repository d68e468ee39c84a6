#include <windows.h>

#include "platform/Registry.h"
#include "platform/win32/ScopedWin.h"

namespace platform {

std::optional<std::string> ReadMachineRegistryValue(const std::string& keyPath, const std::string& valueName) {
    // Reading only: a user without administrator rights may not open the
    // machine's keys for writing.
    HKEY opened;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    const win32::ScopedRegistryKey key(opened);
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), valueName.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::string data(size, '\0');
    // The size is known; a value changed in between keeps what could be read.
    RegQueryValueExA(key.get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
    return data;
}

}  // namespace platform
