// The recorder's option lines in the form today's libvlc takes them as options
// of a media item.
#pragma once

#include <string>
#include <vector>

// One media option per line, in order, each with a leading ":". An engine
// setting "conf::NAME=VALUE" becomes ":NAME=VALUE": today's engine configures
// an existing instance only through the options of what it plays. When the
// lines ask for "sout-file-append", the file outputs of the stream-output chain
// get "{append}": the stream output no longer sees the item's options.
std::vector<std::string> ModernMediaOptions(const std::vector<std::string>& optionLines);
