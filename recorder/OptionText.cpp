#include "recorder/OptionText.h"

#include "vcl/rtl/SysUtils.h"

std::string ComposeOptionText(const std::string& soutChain, const std::string& fileName, int32_t rtpPort) {
    static const char* const kFixedOptions[] = {"sout-file-append",  "file-caching=500",    "http-caching=5000",
                                                "mms-caching=5000",  "rtsp-caching=2000",   "sout-twolame-mode=0",
                                                "no-demuxdump-append"};
    std::string text = vcl::StringReplaceAll(soutChain, "%FICHIER%", fileName);
    for (const char* option : kFixedOptions) text += std::string("\r") + option;
    if (rtpPort != 0) text += "\rrtp-client-port=" + std::to_string(rtpPort);
    return text;
}
