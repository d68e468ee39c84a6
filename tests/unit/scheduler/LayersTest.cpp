// The scheduler's folders each have one job and use only the folders below them, so
// that a face (the command line, the page) or the runner can change without the rest.
// What the system offers (processes, signals, descriptors) is reached through the
// platform's headers alone, so that another system is one more folder beside posix.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "scheduler";

// The scheduler's sources below its top folder (the program itself is above everything).
std::vector<std::filesystem::path> SourcesInFolders() {
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kRoot))
        if (entry.is_regular_file() && (entry.path().extension() == ".cpp" || entry.path().extension() == ".h") &&
            entry.path().parent_path() != kRoot)
            sources.push_back(entry.path());
    return sources;
}

// The folder right under scheduler/: a folder's own folders (the platform's posix) are of its layer.
std::string TopFolder(const std::filesystem::path& source) {
    return source.lexically_relative(kRoot).begin()->string();
}

std::vector<std::string> Lines(const std::filesystem::path& source) {
    std::ifstream in(source);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(Layers, EachFolderOfTheSchedulerIncludesOnlyFoldersBelowIt) {
    // From the bottom up.
    const std::vector<std::string> layers = {"messages", "platform", "readers", "store",  "planning",
                                             "usecases", "texts",    "runner",  "media",  "web",    "commands"};
    const auto rank = [&layers](const std::string& folder) {
        return std::find(layers.begin(), layers.end(), folder) - layers.begin();
    };
    const std::regex include(R"re(#include "scheduler/([a-z]+)/([A-Za-z/]+\.h)")re");
    std::vector<std::string> upward;
    const std::vector<std::filesystem::path> sources = SourcesInFolders();
    for (const std::filesystem::path& source : sources) {
        const std::string folder = TopFolder(source);
        EXPECT_LT(rank(folder), static_cast<ptrdiff_t>(layers.size())) << "a folder of no layer: " << source;
        for (const std::string& line : Lines(source)) {
            std::smatch match;
            if (std::regex_search(line, match, include) && rank(match[1]) > rank(folder))
                upward.push_back(folder + "/" + source.filename().string() + " -> " + match[1].str() + "/" +
                                 match[2].str());
        }
    }
    EXPECT_GT(sources.size(), 50u) << "the scheduler's sources were not found under " << kRoot;
    EXPECT_EQ(upward, std::vector<std::string>{});
}

TEST(Layers, OnlyThePlatformsPosixFolderAndThePageReachPosix) {
    // The page's sockets are its HTTP layer, not the runner's platform.
    const std::vector<std::filesystem::path> allowed = {kRoot / "platform" / "posix", kRoot / "web"};
    const std::regex posix(
        R"re(#include\s*<(unistd|fcntl|signal|poll|spawn|termios|pthread|dirent|pwd|grp|dlfcn|netdb|sched|syslog|semaphore|libgen|sys/|netinet/|arpa/)[^>]*>|#include "scheduler/platform/posix/|\bpid_t\b)re");
    std::vector<std::string> reaching;
    size_t checked = 0;
    for (const std::filesystem::path& source : SourcesInFolders()) {
        if (std::any_of(allowed.begin(), allowed.end(),
                        [&source](const auto& folder) { return source.parent_path() == folder; }))
            continue;
        ++checked;
        for (const std::string& line : Lines(source))
            if (std::regex_search(line, posix)) reaching.push_back(source.lexically_relative(kRoot).string() + ": " + line);
    }
    EXPECT_GT(checked, 50u) << "the scheduler's sources were not found under " << kRoot;
    EXPECT_EQ(reaching, std::vector<std::string>{});
}
