/*
 * Checks the profile list. TVMOProfil holds a profile's text fields and builds its stream-output
 * chain and its written line. TVMOListeProfils reads profiles from text or a file, finds one by
 * name with DefaultSoutChain as the fallback, and writes them back. Reading is lenient and records
 * whether the text was fully understood. Save writes only when the text was fully understood, the
 * file still holds what was read, and the written form differs from it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "recorder/uVelmoraProfils.h"
#include "tests/unit/FileSizeLimit.h"
#include "vcl/rtl/SysUtils.h"

namespace {

using namespace std::string_literals;

// The sample "Copie TS" profile in the written form.
const char kWrittenLine[] =
    "<profil nom=\"Copie TS\" enc=\"ts\" vcodec=\"\" acodec=\"\" adeb=\"\" vdeb=\"\" acan=\"\" zoom=\"1\" "
    "st=\"\" fps=\"\" exfic=\"\" expar=\"\"></profil>\r\n";

// A text in UTF-16 after its byte-order mark.
std::string Utf16(std::u16string_view text, bool littleEndian) {
    // The byte-order mark comes first; each UTF-16 unit is then split into its two bytes, low byte
    // first for little-endian.
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

// Sets each listed field through a pointer to member and leaves the rest at their defaults, so a
// case names only what matters.
TVMOProfil Profile(std::initializer_list<std::pair<std::string TVMOProfil::*, const char*>> fields) {
    TVMOProfil p;
    for (auto& [field, value] : fields) p.*field = value;
    return p;
}

TEST(SoutChain, TableOfProfiles) {
    using P = TVMOProfil;
    struct Case {
        TVMOProfil profile;
        const char* chain;
    } cases[] = {
        {Profile({{&P::enc, "TS"}, {&P::zoom, "1"}}), R"(sout=#duplicate{dst=std{access=file,mux=ts,dst="%FICHIER%"}})"},
        {Profile({{&P::enc, "PS"}, {&P::vcodec, "mp2v"}, {&P::vdeb, "4000"}, {&P::fps, "-1"}, {&P::zoom, "1"},
                  {&P::acodec, "mpga"}, {&P::adeb, "192"}, {&P::acan, "2"}}),
         R"(sout=#transcode{vcodec=mp2v,vb=4000,acodec=mpga,ab=192,channels=2}:duplicate{dst=std{access=file,mux=ps,dst="%FICHIER%"}})"},
        {Profile({{&P::enc, "ts"}, {&P::vcodec, "mp4v"}, {&P::vdeb, "1024"}, {&P::fps, "25"}, {&P::zoom, "0.5"},
                  {&P::st, "dvbs"}}),
         R"(sout=#transcode{vcodec=mp4v,vb=1024,fps=25,scale=0.5,scodec=dvbs}:duplicate{dst=std{access=file,mux=ts,dst="%FICHIER%"}})"},
        {Profile({{&P::enc, "avi"}, {&P::fps, "25"}, {&P::zoom, "1"}, {&P::acodec, "mp3"}, {&P::adeb, "128"},
                  {&P::acan, "2"}, {&P::st, "yes"}}),
         R"(sout=#transcode{acodec=mp3,ab=128,channels=2,soverlay}:duplicate{dst=std{access=file,mux=avi,dst="%FICHIER%"}})"},
        {Profile({{&P::enc, "ps"}}), R"(sout=#transcode{scale=}:duplicate{dst=std{access=file,mux=ps,dst="%FICHIER%"}})"},
        // No frame rate without a video codec; "-1" and empty give none; other text is copied.
        {Profile({{&P::enc, "ts"}, {&P::zoom, "1"}, {&P::vcodec, "h264"}, {&P::fps, ""}}),
         R"(sout=#transcode{vcodec=h264,vb=}:duplicate{dst=std{access=file,mux=ts,dst="%FICHIER%"}})"},
        {Profile({{&P::enc, "ts"}, {&P::zoom, "1.0"}, {&P::vcodec, "h264"}, {&P::vdeb, "800"}, {&P::fps, "abc"}}),
         R"(sout=#transcode{vcodec=h264,vb=800,fps=abc,scale=1.0}:duplicate{dst=std{access=file,mux=ts,dst="%FICHIER%"}})"},
        {Profile({{&P::enc, "ts"}, {&P::zoom, "1"}, {&P::st, "DVBS"}}),
         R"(sout=#transcode{soverlay}:duplicate{dst=std{access=file,mux=ts,dst="%FICHIER%"}})"},
        {Profile({{&P::enc, "MP\xC9G"}, {&P::zoom, "1"}}),
         "sout=#duplicate{dst=std{access=file,mux=mp\xE9g,dst=\"%FICHIER%\"}}"},
    };
    // enc is lowercased into mux, with byte 0xC9 becoming 0xE9. A transcode step appears once
    // anything beyond the mux is set, including a zoom other than exactly "1": empty gives scale=
    // and "1.0" gives scale=1.0. vb follows vcodec even when empty. fps needs a video codec and is
    // dropped at -1 or empty. Here st gives scodec with a video codec and soverlay without one.
    for (const Case& c : cases) EXPECT_EQ(c.profile.BuildSoutChain(), c.chain);
}

TEST(ProfileLookup, ExactNameFirstMatchOrDefaultChain) {
    TVMOListeProfils list;
    list.LoadFromText(
        R"(<profil nom="TNT" enc="ts" zoom="1"/><profil nom="tnt" enc="avi" zoom="1"/>)"
        R"(<profil enc="mp4" zoom="1"/><profil nom="tnt" enc="ps" zoom="1"/>)");
    ASSERT_EQ(list.Profils.size(), 4u);
    // Names match exactly and the first match wins, so "tnt" finds index 1, not 3. "Tnt" finds
    // none, and GetSoutChain falls back to the default chain with mux=PS. An empty name finds the
    // profile that has no nom.
    EXPECT_EQ(list.FindProfil("tnt"), list.Profils[1].get());
    EXPECT_EQ(list.FindProfil(""), list.Profils[2].get());
    EXPECT_EQ(list.FindProfil("Tnt"), nullptr);
    EXPECT_EQ(list.GetSoutChain("Tnt"), R"(sout=#duplicate{dst=std{access=file,mux=PS,dst="%FICHIER%"}})");
    EXPECT_EQ(list.GetSoutChain(""), R"(sout=#duplicate{dst=std{access=file,mux=mp4,dst="%FICHIER%"}})");

    TVMOListeProfils empty;
    empty.LoadFromText("");
    EXPECT_TRUE(empty.Profils.empty());
    // Empty text gives no profiles and the default chain itself.
    EXPECT_EQ(empty.GetSoutChain(""), TVMOListeProfils::DefaultSoutChain);
}

TEST(ProfileReading, FindsProfilesLeniently) {
    TVMOListeProfils list;
    list.LoadFromText(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<!DOCTYPE x [ <!ENTITY e \"<profil nom='no'/>\"> ]>\n"
        "<!-- <profil nom=\"comment\"/> -->"
        "<Profil nom=\"case\"/><profils><profil nom='inner' enc=\"ts\"zoom='2'><![CDATA[<profil nom=\"cdata\"/>]]>"
        "</profil></profils>"
        "<profil nom=\"a&lt;&gt;&amp;&apos;&#65;&#x42;&unknown;&\" acodec=\"x\ty\r\nz\" nom=\"second\">"
        "<profil nom=\"\xE9t\xE9\"/>"
        "<profil nom=\"cut short\"");
    std::vector<std::string> names;
    for (auto& p : list.Profils) names.push_back(p->nom);
    // The reader skips the declaration, the DOCTYPE with its entity, the comment, the CDATA and
    // the wrongly cased Profil, and looks through the profils wrapper. It reads either kind of
    // quote and attributes with no space between them. Named and numeric references are resolved,
    // while an unknown one or a bare & is kept. A second nom is ignored, and a profile cut off at
    // the end is still taken.
    EXPECT_EQ(names, (std::vector<std::string>{"inner", "a<>&'AB&unknown;&", "\xE9t\xE9", "cut short"}));
    EXPECT_EQ(list.Profils[0]->enc, "ts");
    EXPECT_EQ(list.Profils[0]->zoom, "2");
    // Tab, CR and LF inside a value each become a space, so CR LF gives two spaces.
    EXPECT_EQ(list.Profils[1]->acodec, "x y  z");
    EXPECT_EQ(list.Profils[1]->vcodec, "");
}

TEST(ProfileReading, ConvertsFromUtf8OnlyWhenDeclared) {
    struct Case {
        const char* declaration;
        const char* expected;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "\xE9\x80\xBF"},
        {"<?xml version=\"1.0\"?>", "\xE9\x80\xBF"},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "\xC3\xA9\xE2\x82\xAC\xE4\xB8\x80"},
        {"", "\xC3\xA9\xE2\x82\xAC\xE4\xB8\x80"},
    };
    // A declaration without an encoding, or one naming UTF-8, makes the reader convert: the three
    // UTF-8 characters become three single bytes. A windows-1252 declaration, or no declaration at
    // all, keeps the eight bytes as they are.
    for (const Case& c : cases) {
        TVMOListeProfils list;
        list.LoadFromText(std::string(c.declaration) + "<profil nom=\"\xC3\xA9\xE2\x82\xAC\xE4\xB8\x80\"/>");
        ASSERT_EQ(list.Profils.size(), 1u) << c.declaration;
        EXPECT_EQ(list.Profils[0]->nom, c.expected) << c.declaration;
    }
    TVMOListeProfils references;
    references.LoadFromText("<?xml version=\"1.0\"?><profil nom=\"&#233;&#8364;&#19968;\"/>");
    // Numeric references give the same three bytes as the converted UTF-8 text.
    EXPECT_EQ(references.Profils[0]->nom, "\xE9\x80\xBF");
}

TEST(ProfileWriting, WrittenFormAndQuotes) {
    TVMOProfil p = Profile({{&TVMOProfil::nom, "TNT HD"},
                            {&TVMOProfil::enc, "ts"},
                            {&TVMOProfil::zoom, "1"},
                            {&TVMOProfil::st, "dvbs"},
                            {&TVMOProfil::fps, "25"},
                            {&TVMOProfil::exfic, "say \"hi\""},
                            {&TVMOProfil::expar, "R&D"}});
    // All twelve fields are written in a fixed order, even when empty. A quote becomes &quot;, but
    // & is written as it is.
    EXPECT_EQ(p.ToXmlLine(),
              "<profil nom=\"TNT HD\" enc=\"ts\" vcodec=\"\" acodec=\"\" adeb=\"\" vdeb=\"\" acan=\"\" zoom=\"1\" "
              "st=\"dvbs\" fps=\"25\" exfic=\"say &quot;hi&quot;\" expar=\"R&D\"></profil>");

    TVMOListeProfils list;
    EXPECT_EQ(list.WrittenForm(), "");
    list.Profils.push_back(std::make_unique<TVMOProfil>(p));
    list.Profils.push_back(std::make_unique<TVMOProfil>());
    std::string written = list.WrittenForm();
    EXPECT_EQ(written.substr(written.size() - 12), "></profil>\r\n");
    // An empty list writes nothing. Each profile line ends with CR LF, so two profiles give two
    // line feeds.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2);
}

TEST(ProfileWriting, EveryValueReadsBackAsWritten) {
    const char* values[] = {"", "plain", "a\"b", "&quot;", "&amp;", "R&D", "&#65;", "tab\there", "cr\rlf\n",
                            "'single'", "<angle>", "\xE9\xFF"};
    // Each value goes into nom and acan and, where allowed, exfic. Rereading the written form must
    // give the same values and the same written form again.
    for (const char* value : values) {
        TVMOListeProfils list;
        auto p = std::make_unique<TVMOProfil>();
        // Reading turns a "&quot;" left in the free-text fields into a quote, so such text never stands there.
        const bool freeText = std::string(value).find("&quot;") == std::string::npos;
        p->nom = value;
        p->exfic = freeText ? value : "";
        p->acan = value;
        list.Profils.push_back(std::move(p));
        TVMOListeProfils reread;
        reread.LoadFromText(list.WrittenForm());
        ASSERT_EQ(reread.Profils.size(), 1u) << value;
        EXPECT_EQ(reread.Profils[0]->nom, value);
        EXPECT_EQ(reread.Profils[0]->exfic, freeText ? value : "");
        EXPECT_EQ(reread.Profils[0]->acan, value);
        EXPECT_EQ(reread.WrittenForm(), list.WrittenForm());
    }
}

TEST(ProfileReading, QuotEntityLeftAfterResolvingBecomesAQuoteInFreeTextOnly) {
    TVMOListeProfils list;
    // &amp;quot; resolves to the text &quot;, which stays in nom but becomes a quote in exfic. In
    // the single-quoted expar, &quot; is already a quote.
    list.LoadFromText("<profil nom=\"&amp;quot;\" exfic=\"&amp;quot;x\" expar='a&quot;b'/>");
    EXPECT_EQ(list.Profils[0]->nom, "&quot;");
    EXPECT_EQ(list.Profils[0]->exfic, "\"x");
    EXPECT_EQ(list.Profils[0]->expar, "a\"b");
}

TEST(ProfileReading, FullyUnderstoodOnlyWithNothingButDeclarationRootAndProfiles) {
    struct Case {
        std::string text;
        bool understood;
    } cases[] = {
        {"", true},
        {kWrittenLine, true},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profils>\n"
         "  <profil nom=\"A\" enc='ts'/>\n  <profil nom=\"B\"></profil>\n</profils>\n",
         true},
        // A comment is a person's note: the written form would lose it.
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- nos profils -->\n<profils>\n"
         "  <profil nom=\"A\" enc='ts'/>\n</profils>\n",
         false},
        {"<profil nom=\"A\"/><!-- <profil nom=\"B\"/> -->\r\n", false},
        {"<?xml version=\"1.0\"?><profil nom=\"\xE2\x82\xAC\" exfic=\"&amp;quot;\"/>", true},
        {"<profil nom=\"&#8364;&lt;\"/>", true},
        // A character that Windows-1252 lacks would come back as another.
        {"<?xml version=\"1.0\"?><profil nom=\"\xE4\xB8\x80\"/>", false},
        {"<?xml version=\"1.0\"?><profil nom=\"\xE9t\xE9\"/>", false},
        {"<profil nom=\"&#19968;\"/>", false},
        // What the reader passes over, or cannot have read whole.
        {"\x93\x11 random \xFF bytes", false},
        {"\xEF\xBB\xBF<profil nom=\"A\"/>", false},
        {"<profil nom=\"A\" extra=\"1\"/>", false},
        {"<profil nom=\"A\" nom=\"B\"/>", false},
        {"<Profil nom=\"A\"/>", false},
        {"<profil nom=\"A\">texte</profil>", false},
        {"<profil nom=\"A\"/>texte", false},
        {"<profils version=\"2\"><profil nom=\"A\"/></profils>", false},
        {"<profils><groupe><profil nom=\"A\"/></groupe></profils>", false},
        {"<profils><profil nom=\"A\"/>", false},
        {"<profils></profils><profil nom=\"A\"/>", false},
        {"<profil nom=\"A\"/><profils></profils>", false},
        {"<profils/>", false},
        {"<!DOCTYPE profils><profil nom=\"A\"/>", false},
        {"<![CDATA[x]]><profil nom=\"A\"/>", false},
        {"<?style x?><profil nom=\"A\"/>", false},
        {"<profil nom=\"A\"/><?xml version=\"1.0\"?>", false},
        {"<profil nom=\"cut short\"", false},
        {"<profil nom=\"A\"/><!-- cut short", false},
        {Utf16(u"<profil nom=\"A\"></profil>\r\n", true), false},
    };
    // FullyUnderstood is true only when the written form can stand for the text: a declaration, a
    // bare profils root holding profiles, and profile elements with known, single attributes and
    // no content. It is false for anything the reader passes over or would change. That covers
    // comments, other markup, text, a byte-order mark, a cut-off end, UTF-16, and bytes that are
    // not valid UTF-8 where UTF-8 is read.
    for (const Case& c : cases) {
        TVMOListeProfils list;
        list.LoadFromText(c.text);
        EXPECT_EQ(list.FullyUnderstood(), c.understood) << testing::PrintToString(c.text);
    }
}

TEST(ProfileReading, UnicodeTextWithItsByteOrderMarkIsReadLikeUtf8) {
    const std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<profils>"
                                u"<profil nom=\"T\u00E9l\u00E9 \u20AC\" enc=\"TS\" zoom=\"1\"/></profils>";
    for (bool littleEndian : {true, false}) {
        TVMOListeProfils list;
        // Either byte order is read as UTF-8 would be, so the name comes out in single bytes.
        // GetSoutChain then finds it by that byte string, with enc TS lowercased.
        list.LoadFromText(Utf16(text, littleEndian));
        ASSERT_EQ(list.Profils.size(), 1u) << littleEndian;
        EXPECT_EQ(list.Profils[0]->nom, "T\xE9l\xE9 \x80");
        EXPECT_EQ(list.GetSoutChain("T\xE9l\xE9 \x80"), R"(sout=#duplicate{dst=std{access=file,mux=ts,dst="%FICHIER%"}})");
    }
}

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder joins the run's random seed and the test name, so runs and tests do not meet.
        // It is emptied before use and removed after.
        folder = std::filesystem::temp_directory_path() /
                 ("velmora-profils-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        path = (folder / "profils.xml").string();
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
    }
    // Binary mode keeps bytes such as CR LF exactly as written and read.
    void Write(const std::string& content) { std::ofstream(path, std::ios::binary) << content; }
    std::string Read() {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path folder;
    std::string path;
};

TEST_F(ProfileFile, SaveWritesBackTheWrittenForm) {
    Write("<?xml version=\"1.0\"?>\n<profils>\n  <profil nom=\"A\" enc=\"TS\" zoom=\"1\"/>\n</profils>\n");
    TVMOListeProfils list;
    list.LoadFromFile(path);
    EXPECT_EQ(list.FileName, path);
    // Save replaces the file with the written form, one line per profile, and leaves no other file
    // in the folder.
    EXPECT_TRUE(list.Save());
    EXPECT_EQ(Read(),
              "<profil nom=\"A\" enc=\"TS\" vcodec=\"\" acodec=\"\" adeb=\"\" vdeb=\"\" acan=\"\" zoom=\"1\" st=\"\" "
              "fps=\"\" exfic=\"\" expar=\"\"></profil>\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no temporary file left";
}

TEST_F(ProfileFile, FileChangedByAnotherProgramIsNotOverwritten) {
    Write("<profil nom=\"A\"/>");
    TVMOListeProfils list;
    list.LoadFromFile(path);
    Write("<profil nom=\"B\"/>");
    // The file no longer holds what was loaded, so Save returns false and keeps the other
    // program's text.
    EXPECT_FALSE(list.Save());
    EXPECT_EQ(Read(), "<profil nom=\"B\"/>");
}

TEST_F(ProfileFile, UnreadableFileIsNeverReplaced) {
    TVMOListeProfils list;
    list.LoadFromFile((folder / "missing.xml").string());
    EXPECT_TRUE(list.Profils.empty());
    EXPECT_EQ(list.GetSoutChain(""), TVMOListeProfils::DefaultSoutChain);
    // A list loaded from a missing file, or never loaded, has nothing to save to: Save returns
    // false and makes no file.
    EXPECT_FALSE(list.Save());
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.xml"));

    TVMOListeProfils never;
    EXPECT_FALSE(never.Save());
}

TEST_F(ProfileFile, FailedWriteRaisesAndLeavesTheOldFileWhole) {
    Write("<profil nom=\"A\"/>");
    TVMOListeProfils list;
    list.LoadFromFile(path);
    {
        // FileSizeLimit(8) stops writes past 8 bytes while it lives. Save must throw EFCreateError
        // and leave the original 17 bytes and no extra file.
        FileSizeLimit limit(8);
        ASSERT_TRUE(limit.Set());
        EXPECT_THROW(list.Save(), vcl::EFCreateError);
    }
    EXPECT_EQ(Read(), "<profil nom=\"A\"/>");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(ProfileFile, AFileNotFullyUnderstoodStaysByteForByte) {
    const std::string contents[] = {
        Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><profil nom=\"Copie TS\" enc=\"ts\"/>", true),
        "\x00\x9F\x13 random bytes \xC3",
        "<profils><groupe nom=\"TNT\"><profil nom=\"A\"/></groupe></profils>",
    };
    for (const std::string& content : contents) {
        Write(content);
        TVMOListeProfils list;
        list.LoadFromFile(path);
        // Save returns false for each content, and the file stays byte for byte with nothing
        // beside it.
        EXPECT_FALSE(list.Save()) << testing::PrintToString(content);
        EXPECT_EQ(Read(), content);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    }
}

// Writing the same bytes again would give the file a new inode, time stamp
// and owner, and fail in a folder the program may not write to.
TEST_F(ProfileFile, TheWrittenFormAlreadyInTheFileIsNotWrittenAgain) {
    Write(kWrittenLine);
    const auto longAgo = std::filesystem::last_write_time(path) - std::chrono::hours(24);
    std::filesystem::last_write_time(path, longAgo);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    TVMOListeProfils list;
    list.LoadFromFile(path);
    ASSERT_EQ(list.WrittenForm(), kWrittenLine);

    // The file already holds the written form, so Save writes nothing: the inode and the time
    // stamp set a day back both stay.
    EXPECT_FALSE(list.Save());

    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(std::filesystem::last_write_time(path), longAgo);
}

TEST_F(ProfileFile, SaveToFileIntoAMissingFolderRaises) {
    TVMOListeProfils list;
    try {
        list.SaveToFile((folder / "none" / "profils.xml").string());
        FAIL() << "no error";
    } catch (const vcl::EFCreateError& error) {
        // rfind(..., 0) matches only at position 0, so this checks that the message starts with
        // the creation-error text.
        EXPECT_EQ(error.Message().rfind("Impossible de cr\xE9" "er le fichier ", 0), 0u);
    }
}

}  // namespace
