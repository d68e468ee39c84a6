#include <gtest/gtest.h>

#include "recorder/ModernMediaOptions.h"

namespace {

TEST(ModernMediaOptionsTest, EveryLineBecomesAMediaOptionInOrder) {
    EXPECT_EQ(ModernMediaOptions({"file-caching=500", "conf::a=5", "conf::b=texte=x", "conf::blank", "Conf::c=1",
                                  "sout=#duplicate{dst=std{access=file,mux=ts,dst=\"f.ts\"}}"}),
              (std::vector<std::string>{":file-caching=500", ":a=5", ":b=texte=x", ":blank", ":Conf::c=1",
                                        ":sout=#duplicate{dst=std{access=file,mux=ts,dst=\"f.ts\"}}"}));
}

TEST(ModernMediaOptionsTest, AppendingIsWrittenIntoEveryFileOutputOfTheChain) {
    struct Case {
        const char* chain;
        const char* expected;
    } cases[] = {
        {"sout=#duplicate{dst=std{access=file,mux=ts,dst=\"f.ts\"}}",
         ":sout=#duplicate{dst=std{access=file{append},mux=ts,dst=\"f.ts\"}}"},
        {"sout=#std{mux=ps,access=file}", ":sout=#std{mux=ps,access=file{append}}"},
        {"sout=#std{access=file{no-overwrite},mux=ts}", ":sout=#std{access=file{append,no-overwrite},mux=ts}"},
        {"sout=#duplicate{dst=std{access=file,dst=a},dst=std{access=http,dst=b},dst=std{access=file,dst=c}}",
         ":sout=#duplicate{dst=std{access=file{append},dst=a},dst=std{access=http,dst=b},"
         "dst=std{access=file{append},dst=c}}"},
        {"sout=#std{access=udp,dst=239.0.0.1}", ":sout=#std{access=udp,dst=239.0.0.1}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModernMediaOptions({c.chain, "sout-file-append"}),
                  (std::vector<std::string>{c.expected, ":sout-file-append"}))
            << c.chain;
        EXPECT_EQ(ModernMediaOptions({c.chain}), (std::vector<std::string>{std::string(":") + c.chain})) << c.chain;
    }
}

}  // namespace
