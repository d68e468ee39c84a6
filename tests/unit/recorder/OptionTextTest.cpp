#include <gtest/gtest.h>

#include "recorder/OptionText.h"
#include "recorder/uVelmoraProfils.h"

namespace {

const char kFixed[] =
    "\rsout-file-append\rfile-caching=500\rhttp-caching=5000\rmms-caching=5000\rrtsp-caching=2000"
    "\rsout-twolame-mode=0\rno-demuxdump-append";

TEST(OptionText, DefaultChainWithoutFileOrPort) {
    EXPECT_EQ(ComposeOptionText(TVMOListeProfils::DefaultSoutChain, "", 0),
              std::string("sout=#duplicate{dst=std{access=file,mux=PS,dst=\"\"}}") + kFixed);
}

TEST(OptionText, PortLinesAndPlaceholders) {
    struct Case {
        const char* chain;
        const char* file;
        int32_t port;
        std::string expected;
    } cases[] = {
        {"a=%FICHIER%", "C:\\rec.ts", 554, std::string("a=C:\\rec.ts") + kFixed + "\rrtp-client-port=554"},
        {"a=%FICHIER%", "x", -5, std::string("a=x") + kFixed + "\rrtp-client-port=-5"},
        {"%FICHIER%|%FICHIER%|%fichier%", "f", 0, std::string("f|f|%fichier%") + kFixed},
        {"a=%FICHIER%", "%FICHIER%", 0, std::string("a=%FICHIER%") + kFixed},
    };
    for (const Case& c : cases) EXPECT_EQ(ComposeOptionText(c.chain, c.file, c.port), c.expected);
}

TEST(OptionText, CrSeparatedWithNothingAfterTheLastLine) {
    std::string text = ComposeOptionText(TVMOListeProfils::DefaultSoutChain, "out.mpg", 0);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(text.back(), '\r');
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 7);
}

}  // namespace
