// XMLTV guides as bytes, read as a stream in small chunks: never a crash, and what is
// handed on keeps the reader's bounds (texts, names, a stop after its start).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "scheduler/readers/XmltvReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t at = 0;
    // The chunk size comes from the input too, so that cuts fall everywhere.
    const size_t chunk = size > 0 ? 1 + data[0] % 61 : 1;
    auto read = [&](char* buffer, size_t room) {
        const size_t count = std::min({room, chunk, size - at});
        std::memcpy(buffer, data + at, count);
        at += count;
        return count;
    };
    auto onChannel = [](const schedule::GuideChannel& channel) {
        if (channel.Id.empty() || channel.DisplayNames.size() > schedule::kMostDisplayNames) std::abort();
        for (const std::string& name : channel.DisplayNames)
            if (name.empty() || name.size() > schedule::kLongestText) std::abort();
    };
    auto onProgramme = [](const schedule::Programme& programme) {
        if (programme.ChannelId.empty() || programme.Title.empty()) std::abort();
        if (programme.Stop && *programme.Stop <= programme.Start) std::abort();
        for (const std::string* text : {&programme.Title, &programme.SubTitle, &programme.Description})
            if (text->size() > schedule::kLongestText) std::abort();
    };
    try {
        schedule::ReadXmltv(read, "fuzz", onChannel, onProgramme);
    } catch (const schedule::GuideReadError&) {
    }
    return 0;
}
