// The recorder's option lines in the form today's libvlc takes them as options
// of a media item.
#pragma once

#include <string>
#include <vector>

// One media option per line, in order, each with a leading ":" and in UTF-8:
// the lines come in the programs' code page, today's engine reads every text
// as UTF-8. An engine setting "conf::NAME=VALUE" becomes ":NAME=VALUE": today's
// engine configures an existing instance only through the options of what it
// plays. When the lines ask for "sout-file-append", the file outputs of the
// stream-output chain get "{append}": the stream output no longer sees the
// item's options. The chain's quoted values are escaped for the engine's
// readings of them, so that a file name reaches the output unchanged.
std::vector<std::string> ModernMediaOptions(const std::vector<std::string>& optionLines);
