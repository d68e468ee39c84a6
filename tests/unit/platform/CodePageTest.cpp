#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/CodePage.h"

namespace {

using namespace std::string_literals;

TEST(CodePage, Utf16WithItsByteOrderMarkBecomesUtf8) {
    struct Case {
        std::string bytes;
        std::optional<std::string> utf8;
    } cases[] = {
        {"\xFF\xFE" "A\0\xE9\0\xAC\x20"s, "A\xC3\xA9\xE2\x82\xAC"},
        {"\xFE\xFF\0A\0\xE9\x20\xAC"s, "A\xC3\xA9\xE2\x82\xAC"},
        // A pair of surrogates is one character; a lone one, or a lone last byte, stands for none.
        {"\xFF\xFE\x34\xD8\x1E\xDD"s, "\xF0\x9D\x84\x9E"},
        {"\xFF\xFE\x1E\xDD" "A\0"s, "\xEF\xBF\xBD" "A"},
        {"\xFF\xFE" "A\0B"s, "A\xEF\xBF\xBD"},
        {"\xFF\xFE"s, ""},
        {"<profil/>", std::nullopt},
        {"\xEF\xBB\xBF<profil/>", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::Utf16ToUtf8(c.bytes), c.utf8) << testing::PrintToString(c.bytes);
}

}  // namespace
