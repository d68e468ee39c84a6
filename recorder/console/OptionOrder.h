// The console recorder's options, read with CLI11:
//   --mrl URL --file PATH [--profile NAME] [--title TEXT] [--channel TEXT]
//   [--start WHEN] [--stop WHEN | --duration SPAN] [--port N] [--profiles FILE]
//   --list-profiles, --version, -h/--help
// Texts arrive in UTF-8 and stay so. Every option with a value also takes it
// joined, "--title=VALUE", which is then a text whatever it looks like.
#pragma once

#include <string>
#include <vector>

#include "recorder/console/ConsoleOrder.h"

// Raises BadOrder, naming the option at fault.
ConsoleOrder ReadOptionOrder(const std::vector<std::string>& arguments, vcl::TDateTime now);

// The short usage --help prints, in UTF-8, narrower than 80 columns.
const char* OptionUsage();
