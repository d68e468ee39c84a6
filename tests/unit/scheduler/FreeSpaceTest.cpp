/*
 * Checks how free disk space is shown and warned about: ByteSizeText writes a byte count,
 * BelowMinimum and LowSpaceWarning compare a known free space with the minimum kept, and
 * FreeSpaceAt measures the disk holding a path.
 */
#include <gtest/gtest.h>

#include "BuiltTexts.h"
#include "scheduler/runner/FreeSpace.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;

// Sizes are divided by 1024 while a larger unit fits; under ten one decimal stays unless the value
// is whole, so 1536 gives "1.5 KiB" while 10340 bytes, about 10.1 KiB, gives "10 KiB".
TEST(FreeSpace, SizesInPowersOf1024WithOneDecimalUnderTen) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0 B"},          {1023, "1023 B"},       {1024, "1 KiB"},
        {1536, "1.5 KiB"},   {10 * 1024 + 100, "10 KiB"}, {512ULL << 20, "512 MiB"},
        {1ULL << 30, "1 GiB"}, {(3ULL << 30) / 2, "1.5 GiB"}, {5ULL << 40, "5 TiB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(ByteSizeText(bytes), text) << bytes;
}

// The comparison is strict and an unknown space never warns; a warning that does not apply renders
// as an empty text.
TEST(FreeSpace, AWarningOnlyWhenTheSpaceIsKnownAndUnderTheMinimum) {
    EXPECT_TRUE(BelowMinimum(1, 2));
    EXPECT_FALSE(BelowMinimum(2, 2));
    EXPECT_FALSE(BelowMinimum(std::nullopt, 2));
    const int64_t gib = int64_t{1} << 30;
    EXPECT_EQ(EnglishTexts().Render(LowSpaceWarning(512ULL << 20, gib, "/v")),
              "only 512 MiB free in /v at the start, less than the 1 GiB kept (config min-free-space)");
    EXPECT_EQ(EnglishTexts().Render(LowSpaceWarning(1ULL << 30, gib, "/v")), "") << "exactly the minimum is enough";
    EXPECT_EQ(EnglishTexts().Render(LowSpaceWarning(std::nullopt, gib, "/v")), "") << "nothing known, nothing claimed";
    EXPECT_EQ(EnglishTexts().Render(LowSpaceWarning(0, 0, "/v")), "") << "a minimum of 0 keeps nothing";
}

// A path not created yet is measured at its nearest existing parent, so both calls read the same
// disk.
TEST(FreeSpace, AFolderNotMadeYetHasTheSpaceOfItsNearestParent) {
    TemporaryFolder folder;
    const std::optional<uint64_t> parent = FreeSpaceAt(folder.Path());
    ASSERT_TRUE(parent);
    const std::optional<uint64_t> deeper = FreeSpaceAt(folder / "not/made/yet");
    ASSERT_TRUE(deeper);
    // The same disk; other writers may change it a little between the two calls.
    EXPECT_NEAR(static_cast<double>(*deeper), static_cast<double>(*parent), 64.0 * 1024 * 1024);
}
