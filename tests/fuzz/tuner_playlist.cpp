// "Tuner.m3u" as bytes: reading never goes past a field, and write, read, write
// gives the same bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tuner/PresetList.h"

namespace {

// Memory-backed when available: the writer syncs every file it replaces.
struct ScratchFolder {
    ScratchFolder() {
        char pattern[] = "/dev/shm/velmora-fuzz-m3u-XXXXXX";
        path = std::string(mkdtemp(pattern)) + "/";
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

const std::string& Folder() {
    static const ScratchFolder folder;
    return folder.path;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = Folder() + "input.m3u", first = Folder() + "first.m3u", second = Folder() + "second.m3u";
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    CPresetList read;
    if (!read.Load(input.c_str()) || !read.Save(first.c_str())) std::abort();
    CPresetList reread;
    if (!reread.Load(first.c_str()) || !reread.Save(second.c_str())) std::abort();
    if (ReadBytes(first) != ReadBytes(second)) std::abort();
    return 0;
}
