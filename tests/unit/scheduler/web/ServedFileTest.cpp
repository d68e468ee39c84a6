// A download serves the file the recording wrote, and nothing put at its name since.
#include <gtest/gtest.h>

#include <filesystem>

#include "scheduler/web/RequestBody.h"
#include "scheduler/web/ServedFile.h"
#include "tests/unit/FileIdentityAt.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule::web;
namespace fs = std::filesystem;

namespace {

std::string Content(const ServedFile& file) {
    std::string content;
    EXPECT_TRUE(file.Send(0, file.Size(), [&](const char* data, size_t size) {
        content.append(data, size);
        return true;
    }));
    return content;
}

// The status a refusal gives, 0 when the file is served.
int RefusalOf(const std::string& path, const std::optional<FileIdentity>& recorded) {
    try {
        ServedFile::Open(path, recorded);
        return 0;
    } catch (const RequestError& refusal) {
        return refusal.Status;
    }
}

TEST(ServedFile, TheFileTheRecordingWroteIsServed) {
    TemporaryFolder folder;
    const std::string file = folder.Write("rec.ts", "recorded");
    EXPECT_EQ(Content(ServedFile::Open(file, IdentityAt(file))), "recorded");
}

TEST(ServedFile, AFilePutAtItsNameSinceIsRefusedEvenOneOfTheOwner) {
    TemporaryFolder folder;
    const std::string file = folder.Write("rec.ts", "recorded");
    const FileIdentity recorded = IdentityAt(file);
    fs::rename(folder.Write("other.ts", "the owner's other file"), file);
    EXPECT_EQ(RefusalOf(file, recorded), 410);
}

TEST(ServedFile, NoLinkNorAnythingButAPlainFileIsServed) {
    TemporaryFolder folder;
    const std::string target = folder.Write("target.ts", "elsewhere");
    fs::create_symlink(target, folder / "link.ts");
    fs::create_directory(folder / "folder.ts");
    const struct {
        std::string Name;
        std::optional<FileIdentity> Recorded;
    } cases[] = {
        {"link.ts", IdentityAt(target)}, {"link.ts", std::nullopt},  {"folder.ts", std::nullopt},
        {"missing.ts", std::nullopt},    {"missing.ts", IdentityAt(target)},
    };
    for (const auto& [name, recorded] : cases) EXPECT_EQ(RefusalOf(folder / name, recorded), 404) << name;
}

// A recording made before identities were kept: a plain file of the owner at its name, as before.
TEST(ServedFile, ARecordingWithoutAKeptIdentityIsServedThePlainFileAtItsName) {
    TemporaryFolder folder;
    EXPECT_EQ(Content(ServedFile::Open(folder.Write("rec.ts", "recorded before"), std::nullopt)), "recorded before");
}

}  // namespace
