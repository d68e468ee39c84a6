// The command line as text: loading it and every typed read of every name it holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "recorder/uVMOConfig.h"
#include "vcl/rtl/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TVMOConfig config;
    config.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    // These names are read whether or not the text holds them, so the reads also run on missing
    // names.
    std::vector<std::string> names = {"ENR_START", "ENR_STOP", "ENR_FILENAME", "ENR_MRL", "ENR_PORT", "ENR_MODE"};
    // The text before each line's first '=' becomes a name; a line without '=' gives the whole
    // line.
    for (const std::string& line : config.Lines()) names.push_back(line.substr(0, line.find('=')));
    for (const std::string& name : names) {
        config.ReadString(name, "d");
        config.ReadInteger(name, 7);
        // Only EConvertError is expected here; any other exception escapes and fails the run.
        try {
            config.ReadHexString(name, "d");
        } catch (const vcl::EConvertError&) {
        }
        try {
            config.ReadDateTime(name, 0);
        } catch (const vcl::EConvertError&) {
        }
    }
    return 0;
}
