// Values of the machine-wide part of the system's registry.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The raw bytes of a value under HKEY_LOCAL_MACHINE, opened for reading only,
// exactly as many as its stored size counts (a text's terminating NUL
// included); its type is not looked at. None when the key cannot be opened or
// the value's size cannot be asked. Platforms without a registry have none.
std::optional<std::string> ReadMachineRegistryValue(const std::string& keyPath, const std::string& valueName);

}  // namespace platform
