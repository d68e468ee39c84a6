// The option text handed to the recorder: engine options, one per line, CR-separated.
#pragma once

#include <cstdint>
#include <string>

// The stream-output chain with every "%FICHIER%" replaced by the file name,
// then the fixed options, then the RTP client port when it is not 0.
std::string ComposeOptionText(const std::string& soutChain, const std::string& fileName, int32_t rtpPort);
