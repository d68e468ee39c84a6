// What the console shows of a recording: the window's details as text.
#pragma once

#include <cstdint>
#include <string>

struct ConsoleStatus {
    std::string Channel, Title, Start, Stop;  // the programs' texts, as the window's labels
    uint64_t GaugeWidth = 0;                   // 0 to 200 over the planned duration
    std::string SizeLabel;
};

// "[#####.....]  42 %": the gauge as a bar of `cells` characters and a percentage.
std::string ProgressBar(uint64_t gaugeWidth, int cells);

// The block shown in a terminal, in UTF-8, one line per detail.
std::string StatusBlock(const ConsoleStatus& status);
constexpr int kStatusBlockLines = 5;
// Moves the cursor back over a block shown before, and clears it.
std::string RewindStatusBlock();

// One plain line per tick, for output that is not a terminal.
std::string StatusLine(const std::string& clock, const ConsoleStatus& status);
