// The scheduler's folders each have one job and use only the folders below them, so
// that a face (the command line, the page) or the runner can change without the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

TEST(Layers, EachFolderOfTheSchedulerIncludesOnlyFoldersBelowIt) {
    // From the bottom up.
    const std::vector<std::string> layers = {"messages", "readers", "store", "planning", "usecases", "texts", "runner", "web",
                                             "commands"};
    const auto rank = [&layers](const std::string& folder) {
        return std::find(layers.begin(), layers.end(), folder) - layers.begin();
    };
    const std::filesystem::path root = std::filesystem::path(VELMORA_SOURCE_DIR) / "scheduler";
    const std::regex include(R"re(#include "scheduler/([a-z]+)/([A-Za-z]+\.h)")re");
    std::vector<std::string> upward;
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || (entry.path().extension() != ".cpp" && entry.path().extension() != ".h"))
            continue;
        const std::string folder = entry.path().parent_path().filename().string();
        if (entry.path().parent_path() == root) continue;  // the program itself, above everything
        EXPECT_LT(rank(folder), static_cast<ptrdiff_t>(layers.size())) << "a folder of no layer: " << entry.path();
        ++files;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::smatch match;
            if (std::regex_search(line, match, include) && rank(match[1]) > rank(folder))
                upward.push_back(folder + "/" + entry.path().filename().string() + " -> " + match[1].str() + "/" +
                                 match[2].str());
        }
    }
    EXPECT_GT(files, 50u) << "the scheduler's sources were not found under " << root;
    EXPECT_EQ(upward, std::vector<std::string>{});
}
