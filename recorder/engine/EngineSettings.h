// Engine settings: the option lines that begin "conf::", applied to the
// engine instance before the target is handed over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct EngineSetting {
    std::string Name;  // with its "conf::" prefix
    // The value as an integer when its text converts as a whole, else as text.
    std::optional<int32_t> Integer;
    std::string Text;
};

// The settings among the option lines, in their order. The value is the text
// between the first and the second "="; -123456 stays text.
std::vector<EngineSetting> CollectEngineSettings(const std::vector<std::string>& optionLines);
