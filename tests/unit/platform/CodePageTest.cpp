/*
 * Tests the conversions between UTF-16, UTF-8 and Windows-1252. Utf16ToUtf8 reads bytes that open
 * with a little- or big-endian byte order mark, and yields nullopt for a text without one, even
 * one behind a UTF-8 mark. Utf8ToWindows1252 puts a default marker byte, or the one it is given,
 * in place of what it cannot convert. Utf8OrWindows1252ToUtf8 keeps well-formed UTF-8 and reads
 * the other bytes as Windows-1252, and IsUtf8 decides what counts as well formed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/CodePage.h"

namespace {

using namespace std::string_literals;

TEST(CodePage, Utf16WithItsByteOrderMarkBecomesUtf8) {
    // bytes is built from ""s literals so that the zero bytes inside the UTF-16 survive; a char
    // pointer would end at the first one.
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

TEST(CodePage, Utf8ToWindows1252MarksWhatItCannotConvert) {
    EXPECT_EQ(platform::Utf8ToWindows1252("t\xC3\xA9l\xC3\xA9 \xE2\x82\xAC"), "t\xE9l\xE9 \x80");
    EXPECT_EQ(platform::Utf8ToWindows1252("\xE2\x98\x83" "a\xE9" "b"), "\xBF" "a\xBF" "b");
    // A lead byte with no continuation cannot be converted, so the caller's marker, '?' here,
    // takes its place.
    EXPECT_EQ(platform::Utf8ToWindows1252("\xC3", '?'), "?");
}

}  // namespace

namespace {

TEST(CodePage, AUtf8TextInAWindows1252MessageComesOutWhole) {
    struct Case {
        const char* text;
        const char* utf8;
    } cases[] = {
        {"TVP \xC5\x81\xC3\xB3" "d\xC5\xBA \xF0\x9F\x93\xBA", "TVP \xC5\x81\xC3\xB3" "d\xC5\xBA \xF0\x9F\x93\xBA"},
        {"Impossible de cr\xE9" "er le fichier /t/\xC5\x81\xC3\xB3" "d\xC5\xBA.ts",
         "Impossible de cr\xC3\xA9" "er le fichier /t/\xC5\x81\xC3\xB3" "d\xC5\xBA.ts"},
        {"caract\xE8re \x80 \xAB x \xBB", "caract\xC3\xA8re \xE2\x82\xAC \xC2\xAB x \xC2\xBB"},
        // Neither an overlong form, a surrogate nor a sequence cut short is UTF-8.
        {"\xC0\x80", "\xC3\x80\xE2\x82\xAC"},
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"\xC3", "\xC3\x83"},
        {"", ""},
    };
    // Well-formed sequences come out unchanged even next to Windows-1252 bytes. Each byte that
    // does not begin one, including overlong, surrogate and cut-short forms, is mapped as a
    // Windows-1252 character.
    for (const Case& c : cases) EXPECT_EQ(platform::Utf8OrWindows1252ToUtf8(c.text), c.utf8) << c.text;
}

TEST(CodePage, OnlyWellFormedShortestSequencesAreUtf8) {
    struct Case {
        const char* text;
        bool utf8;
    } cases[] = {
        {"", true},
        {"TVP \xC5\x81\xC3\xB3" "d\xC5\xBA \xF0\x9F\x93\xBA", true},
        {"\xC5\x81\xE9", false},        // a Windows-1252 letter after a UTF-8 one
        {"\xC0\xAF", false},             // an overlong "/"
        {"\xED\xA0\x80", false},         // a surrogate
        {"\xF4\x90\x80\x80", false},     // beyond U+10FFFF
        {"\xE2\x98", false},             // cut short
    };
    // IsUtf8 judges the whole text: one stray byte after valid sequences makes it false, and the
    // empty text counts as UTF-8.
    for (const Case& c : cases) EXPECT_EQ(platform::IsUtf8(c.text), c.utf8) << c.text;
}

}  // namespace
