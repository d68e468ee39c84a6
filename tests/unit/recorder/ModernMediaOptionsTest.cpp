/*
 * Checks ModernMediaOptions, which turns the recorder's option lines into libvlc media options.
 * Each line gets a leading colon, a conf:: prefix is dropped and the text is converted to UTF-8.
 * The append flag is written into each file access of a sout chain, and quoted values gain
 * backslash escapes per level of braces.
 */
#include <gtest/gtest.h>

#include "recorder/engine/ModernMediaOptions.h"

namespace {

// Only the exact lowercase conf:: prefix is stripped; the rest of the line, later equals signs
// included, passes through, and the order is kept.
TEST(ModernMediaOptionsTest, EveryLineBecomesAMediaOptionInOrder) {
    EXPECT_EQ(ModernMediaOptions({"file-caching=500", "conf::a=5", "conf::b=texte=x", "conf::blank", "Conf::c=1",
                                  "sout=#duplicate{dst=std{access=file,mux=ts,dst=\"f.ts\"}}"}),
              (std::vector<std::string>{":file-caching=500", ":a=5", ":b=texte=x", ":blank", ":Conf::c=1",
                                        ":sout=#duplicate{dst=std{access=file,mux=ts,dst=\"f.ts\"}}"}));
}

// Append is written in only when the sout-file-append line is present, and that line stays too. An
// existing access option follows append, and non-file outputs are untouched.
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
        // Without the flag line, the chain passes through with only the colon added.
        EXPECT_EQ(ModernMediaOptions({c.chain}), (std::vector<std::string>{std::string(":") + c.chain})) << c.chain;
    }
}

// Today's engine reads every text as UTF-8; the recorder's lines are Windows-1252.
TEST(ModernMediaOptionsTest, LinesReachTheEngineInUtf8) {
    EXPECT_EQ(ModernMediaOptions({"sout=#std{access=file,mux=ts,dst=\"\xE9mission \x80.ts\"}", "conf::titre=\xE9t\xE9",
                                  "meta-title=Journal t\xE9l\xE9vis\xE9"}),
              (std::vector<std::string>{":sout=#std{access=file,mux=ts,dst=\"\xC3\xA9mission \xE2\x82\xAC.ts\"}",
                                        ":titre=\xC3\xA9t\xC3\xA9", ":meta-title=Journal t\xC3\xA9l\xC3\xA9vis\xC3\xA9"}));
}

// The engine reads the chain once per level of braces and each reading takes a
// backslash before a backslash or a quote for an escape.
TEST(ModernMediaOptionsTest, QuotedValuesAreEscapedOncePerLevelOfBraces) {
    // Each backslash is doubled once per enclosing level, so a\b two levels deep gains four
    // backslashes, and apostrophes count as quotes and are escaped too. Unquoted values and an
    // unclosed quote are left as they are.
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        {R"(sout=#std{access=file,mux=ts,dst="\\srv\x.ts"})", R"(:sout=#std{access=file,mux=ts,dst="\\\\srv\\x.ts"})"},
        {R"(sout=#duplicate{dst=std{access=file,mux=ts,dst="C:\L'\'\"}})",
         R"(:sout=#duplicate{dst=std{access=file,mux=ts,dst="C:\\\\L\\\'\\\\\\\'\\\\"}})"},
        {R"(sout=#transcode{acodec=mpga}:duplicate{dst=std{access=file,mux=ts,dst="a\b"}})",
         R"(:sout=#transcode{acodec=mpga}:duplicate{dst=std{access=file,mux=ts,dst="a\\\\b"}})"},
        {R"(sout=#std{access=file,mux=ts,dst=C:\x.ts})", R"(:sout=#std{access=file,mux=ts,dst=C:\x.ts})"},
        {R"(sout=#std{dst="a\b)", R"(:sout=#std{dst="a\b)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ModernMediaOptions({c.line}), std::vector<std::string>{c.expected}) << c.line;
}

}  // namespace
