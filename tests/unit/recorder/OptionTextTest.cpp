/*
 * Checks ComposeOptionText. It puts the file name in place of each %FICHIER% in a chain and
 * returns that chain as the first of its option lines, followed by seven fixed options and, for a
 * non-zero port, an rtp-client-port line. Expected() builds that shared list.
 */
#include <gtest/gtest.h>

#include "recorder/OptionText.h"
#include "recorder/uVelmoraProfils.h"

namespace {

using Lines = std::vector<std::string>;

// The chain, the fixed options, then what follows them.
Lines Expected(const std::string& chain, const Lines& after = {}) {
    Lines lines{chain,           "sout-file-append",    "file-caching=500",   "http-caching=5000",
                "mms-caching=5000", "rtsp-caching=2000", "sout-twolame-mode=0", "no-demuxdump-append"};
    lines.insert(lines.end(), after.begin(), after.end());
    return lines;
}

TEST(OptionText, DefaultChainWithoutFileOrPort) {
    EXPECT_EQ(ComposeOptionText(TVMOListeProfils::DefaultSoutChain, "", 0),
              Expected("sout=#duplicate{dst=std{access=file,mux=PS,dst=\"\"}}"));
}

// Only the uppercase %FICHIER% is replaced, at every occurrence. A negative port still adds a line
// while 0 adds none. A file name that is itself %FICHIER% is inserted once and not expanded again.
TEST(OptionText, PortLinesAndPlaceholders) {
    struct Case {
        const char* chain;
        const char* file;
        int32_t port;
        Lines expected;
    } cases[] = {
        {"a=%FICHIER%", "C:\\rec.ts", 554, Expected("a=C:\\rec.ts", {"rtp-client-port=554"})},
        {"a=%FICHIER%", "x", -5, Expected("a=x", {"rtp-client-port=-5"})},
        {"%FICHIER%|%FICHIER%|%fichier%", "f", 0, Expected("f|f|%fichier%")},
        {"a=%FICHIER%", "%FICHIER%", 0, Expected("a=%FICHIER%")},
    };
    for (const Case& c : cases) EXPECT_EQ(ComposeOptionText(c.chain, c.file, c.port), c.expected);
}

TEST(OptionText, OneOptionPerLineWithoutBreaks) {
    const Lines lines = ComposeOptionText(TVMOListeProfils::DefaultSoutChain, "out.mpg", 0);
    EXPECT_EQ(lines.size(), 8u);
    for (const std::string& line : lines) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
}

}  // namespace
