#include "platform/Registry.h"

namespace platform {

// There is no registry here: every key is missing.
std::optional<std::string> ReadMachineRegistryValue(const std::string&, const std::string&) { return std::nullopt; }

}  // namespace platform
