#include "recorder/engine/EngineSettings.h"

#include "recorder/engine/EngineTypes.h"
#include "recorder/uVelmoraUtils.h"
#include "vcl/rtl/SysUtils.h"

namespace {

// What a value that does not convert would read as; such a value is passed as text.
const int32_t kNoInteger = -123456;

}  // namespace

std::vector<EngineSetting> CollectEngineSettings(const std::vector<std::string>& optionLines) {
    std::vector<EngineSetting> settings;
    for (const std::string& line : optionLines) {
        if (!line.starts_with(kEngineSettingPrefix)) continue;
        EngineSetting setting;
        setting.Name = ExtractField(line, 1, '=');
        setting.Text = ExtractField(line, 2, '=');
        int32_t number = 0;
        if (vcl::TryStrToInt(setting.Text, number) && number != kNoInteger) setting.Integer = number;
        settings.push_back(std::move(setting));
    }
    return settings;
}
