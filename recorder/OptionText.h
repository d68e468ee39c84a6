// The option lines handed to the recorder: one engine option each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The stream-output chain with every "%FICHIER%" replaced by the file name,
// then the fixed options, then the RTP client port when it is not 0.
std::vector<std::string> ComposeOptionText(const std::string& soutChain, const std::string& fileName, int32_t rtpPort);
