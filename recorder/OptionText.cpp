/*
 * Builds the recorder's option lines: the profile's chain with the file name put in, then the
 * fixed caching and output options, then the RTP port.
 */
#include "recorder/OptionText.h"

#include "vcl/rtl/SysUtils.h"

std::vector<std::string> ComposeOptionText(const std::string& soutChain, const std::string& fileName, int32_t rtpPort) {
    static const char* const kFixedOptions[] = {"sout-file-append",  "file-caching=500",    "http-caching=5000",
                                                "mms-caching=5000",  "rtsp-caching=2000",   "sout-twolame-mode=0",
                                                "no-demuxdump-append"};
    std::vector<std::string> lines{vcl::StringReplaceAll(soutChain, "%FICHIER%", fileName)};
    lines.insert(lines.end(), std::begin(kFixedOptions), std::end(kFixedOptions));
    // A port of 0 adds no line; any other value, negative ones included, is written as is.
    if (rtpPort != 0) lines.push_back("rtp-client-port=" + std::to_string(rtpPort));
    return lines;
}
