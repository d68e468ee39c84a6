// A folder of its own for one test, removed with everything in it at the end.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Owns one folder made fresh for a test; copying is deleted, so exactly one object removes it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        // mkdtemp replaces the trailing XXXXXX of the pattern in place and creates the directory,
        // so the same string buffer is both the request and the resulting path.
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-schedule-XXXXXX").string();
        // On failure the errno of the call is kept in the thrown error, so the test stops instead
        // of writing into a folder that does not exist.
        if (!mkdtemp(pattern.data()))
            throw std::filesystem::filesystem_error("mkdtemp", pattern, std::error_code(errno, std::generic_category()));
        path_ = pattern;
    }
    // Removes the folder together with every file written into it.
    ~TemporaryFolder() { std::filesystem::remove_all(path_); }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::string Path() const { return path_.string(); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    // Writes in binary mode so the bytes land exactly as given, replacing any earlier file of that
    // name, and returns the full path for the code under test.
    std::string Write(const std::string& name, const std::string& content) const {
        const std::string file = *this / name;
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::filesystem::path path_;
};
