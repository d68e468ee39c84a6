// Tuner.m3u texts as Kellomar writes them, for fixtures and expected files.
#pragma once

#include <initializer_list>
#include <string>

struct Entry {
    std::string name = "0,000 - Nouveau";
    std::string vdev = "";
    std::string adev = "";
    std::string caching = "200";
    std::string fps = "0.000000";
    bool config = false;
    bool tuner = false;
    int channel = 0;
    int country = 33;
    int input = 0;
    int videoInput = -1;
    int audioInput = -1;
    int videoOutput = -1;
    int audioOutput = -1;
};

// The 17 lines of one entry, each ended by CR LF.
std::string EntryText(const Entry& entry);
// "#EXTM3U" and the entries.
std::string PlaylistText(std::initializer_list<Entry> entries);
