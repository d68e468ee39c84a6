/*
 * Checks RecorderPlaylistText against exact playlists: #EXTM3U, then the address's later lines,
 * then its first line, each ending in CRLF. Empty lines are dropped, and the case-sensitive texts
 * #EXTVLCOPT:no-video and #EXTVLCOPT:ts-es-id-pid are cut out wherever they stand.
 */
#include <gtest/gtest.h>

#include "recorder/engine/RecorderPlaylist.h"

namespace {

TEST(RecorderPlaylistText, PutsTheAddressAfterItsOptionLines) {
    struct Case {
        const char* address;
        const char* playlist;
    } cases[] = {
        {"A\rB\rC", "#EXTM3U\r\nB\r\nC\r\nA\r\n"},
        {"A\r\nB\nC\r", "#EXTM3U\r\nB\r\nC\r\nA\r\n"},
        {"A\r\r\nB", "#EXTM3U\r\nB\r\nA\r\n"},
        {"\rB", "#EXTM3U\r\nB\r\n"},
        {"A\r#EXTVLCOPT:no-video\r#EXTVLCOPT:ts-es-id-pid", "#EXTM3U\r\nA\r\n"},
        {"A\r#EXTVLCOPT:ts-es-id-pid=1\rx#EXTVLCOPT:no-videoy", "#EXTM3U\r\n=1\r\nxy\r\nA\r\n"},
        {"A\r#extvlcopt:no-video", "#EXTM3U\r\n#extvlcopt:no-video\r\nA\r\n"},
        // One pass each: text that a removal brings together stays.
        {"A\r#EXTVLCOPT:no-#EXTVLCOPT:no-videovideo", "#EXTM3U\r\n#EXTVLCOPT:no-video\r\nA\r\n"},
    };
    // The address is printed on failure so the failing case can be told apart.
    for (const Case& c : cases) EXPECT_EQ(RecorderPlaylistText(c.address), c.playlist) << c.address;
}

}  // namespace
