// The help viewer: the generated help file, its path rules, paging and the menu, and damaged files that must not be trusted.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "common/hlp/help.h"
#include "common/mem/hvkem.h"

static const char trSrcFile[] = "help_test.cpp";

namespace {

// A help file built in memory: topics of blocks, then bytes patched to damage it.
struct HelpImage {
    struct Block {
        std::vector<std::string> lines;
    };
    struct Topic {
        std::string title;
        std::vector<Block> blocks;
    };
    uint16 width = 10;
    std::vector<Topic> topics;
    std::vector<uint8> bytes;
    // Offsets of records, for the corruptions.
    size_t linkAt(int i) const { return 6 + (size_t)(i - 1) * 6; }
    size_t contentsAt(int i) const { return 6 + (topics.size()) * 6 + (size_t)i * 60; }

    static void put16(std::vector<uint8> &b, size_t at, uint32 v)
    {
        b[at] = (uint8)(v >> 8);
        b[at + 1] = (uint8)v;
    }
    static void put32(std::vector<uint8> &b, size_t at, uint32 v)
    {
        for (int i = 0; i < 4; i++)
            b[at + i] = (uint8)(v >> (24 - 8 * i));
    }

    void build()
    {
        // contents: 0 root, then per topic: menu entry, its blocks.
        struct C {
            uint16 type, next;
            uint32 offset, lines;
            std::string title;
        };
        std::vector<C> contents{{0, 0, 0, 0, "root"}};
        std::vector<std::pair<uint16, uint16>> links;
        std::vector<std::pair<size_t, const Block *>> blocks;
        for (const Topic &t : topics) {
            uint16 menu = (uint16)contents.size();
            contents.push_back({1, 0, 0, 0, t.title});
            uint16 first = (uint16)contents.size();
            for (size_t k = 0; k < t.blocks.size(); k++) {
                uint16 idx = (uint16)contents.size();
                uint16 next = k + 1 < t.blocks.size() ? (uint16)(idx + 1) : 0;
                contents.push_back({2, next, 0, (uint32)t.blocks[k].lines.size(), t.title});
                blocks.push_back({idx, &t.blocks[k]});
            }
            links.push_back({menu, first});
        }
        size_t head = 6 + links.size() * 6 + contents.size() * 60;
        std::string body;
        // Blocks are stored in reverse order: a text is found through its offsets, not its place.
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
            contents[it->first].offset = (uint32)(head + body.size());
            for (const std::string &l : it->second->lines)
                body += (l + std::string(width, ' ')).substr(0, width);
        }
        bytes.assign(head, 0);
        put16(bytes, 0, (uint32)links.size() + 1);
        put16(bytes, 2, (uint32)contents.size());
        put16(bytes, 4, width);
        for (size_t i = 0; i < links.size(); i++) {
            put16(bytes, 6 + i * 6 + 2, links[i].first);
            put16(bytes, 6 + i * 6 + 4, links[i].second);
        }
        for (size_t i = 0; i < contents.size(); i++) {
            size_t at = 6 + links.size() * 6 + i * 60;
            put16(bytes, at, contents[i].type);
            put16(bytes, at + 2, contents[i].next);
            put32(bytes, at + 4, contents[i].offset);
            put32(bytes, at + 8, contents[i].lines);
            memcpy(&bytes[at + 12], contents[i].title.data(), std::min<size_t>(48, contents[i].title.size()));
        }
        bytes.insert(bytes.end(), body.begin(), body.end());
    }
};

HelpImage sample()
{
    HelpImage h;
    h.topics = {
        {"First", {{{"one a", "one b"}}}},
        {"Spread", {{{"s1", "s2"}}, {{"s3"}}, {{"s4", "s5", "s6"}}}},
        {"Third", {{{"three"}}}},
    };
    h.build();
    return h;
}

std::vector<std::string> gAnswersLog;
std::vector<int> gAnswers;
size_t gNextAnswer = 0;
int scriptedResp(unsigned msg)
{
    gAnswersLog.push_back(std::to_string(msg));
    return gNextAnswer < gAnswers.size() ? gAnswers[gNextAnswer++] : 1;
}
int32 gRows = 23;
void scriptedScreen(int32 *rows, int32 *cols)
{
    *rows = gRows;
    *cols = 79;
}
void noClear() {}

class HelpTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvhlp.XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        hlpUnload();
        static const hlpUi_t ui = {scriptedResp, scriptedScreen, noClear};
        hlpSetUi(&ui);
        gAnswersLog.clear();
        gAnswers.clear();
        gNextAnswer = 0;
        gRows = 23;
        setenv("HVK_DIR", dir.c_str(), 1);
        unsetenv("LANG");
    }
    void TearDown() override
    {
        hlpUnload();
        hlpSetUi(nullptr);
        std::filesystem::remove_all(dir);
        unsetenv("HVK_DIR");
    }
    std::string install(const std::vector<uint8> &bytes, const std::string &lang = "en_US")
    {
        std::filesystem::create_directories(dir + "/" + lang);
        std::string path = dir + "/" + lang + "/hvkc.hlp";
        std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
        return path;
    }
    // Runs f with standard output going to a file; returns what it printed.
    template <class F> std::string captured(F f)
    {
        std::string path = dir + "/stdout.txt";
        fflush(stdout);
        int saved = dup(1);
        FILE *o = fopen(path.c_str(), "w");
        dup2(fileno(o), 1);
        f();
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
        fclose(o);
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

std::string textOf(uint16 entry, int width)
{
    char *t = GetHelpText(entry);
    if (t == nullptr)
        return "<null>";
    std::string s;
    for (uint32 i = 0; i < HelpTextLines; i++) {
        std::string line(t + (size_t)i * width, (size_t)width);
        s += line.substr(0, line.find_last_not_of(' ') + 1) + "|";
    }
    HV_FREE(t);
    return s;
}

TEST_F(HelpTest, TopicOverThreeBlocksIsOneText)
{
    HelpImage h = sample();
    install(h.bytes);
    ASSERT_EQ(0, InitHelp(HLP_KIND_CLIENT));
    EXPECT_EQ(3, HelpIndexCount);
    EXPECT_EQ(10, HelpLineWidth);
    EXPECT_EQ("one a|one b|", textOf(HelpIndex[0], 10));
    EXPECT_EQ("s1|s2|s3|s4|s5|s6|", textOf(HelpIndex[1], 10));
    EXPECT_EQ(6u, HelpTextLines);
    EXPECT_EQ("three|", textOf(HelpIndex[2], 10));
    EXPECT_EQ(HLP_NO_ITEM, get_menu_item((uint16)(HelpIndex[2] + 1)));
    EXPECT_EQ(-1, GetLinkIndex(0));
}

// Every damage of the tables is refused when the file is loaded (message 1111).
TEST_F(HelpTest, DamagedTablesAreRefused)
{
    HelpImage base = sample();
    struct Case {
        const char *what;
        void (*damage)(HelpImage &);
    } cases[] = {
        {"no link entries", [](HelpImage &h) { HelpImage::put16(h.bytes, 0, 0); }},
        {"line width 0", [](HelpImage &h) { HelpImage::put16(h.bytes, 4, 0); }},
        {"line width absurd", [](HelpImage &h) { HelpImage::put16(h.bytes, 4, 60000); }},
        {"more link entries than the file holds", [](HelpImage &h) { HelpImage::put16(h.bytes, 0, 65535); }},
        {"more contents than the file holds", [](HelpImage &h) { HelpImage::put16(h.bytes, 2, 65535); }},
        {"link to a menu entry past B", [](HelpImage &h) { HelpImage::put16(h.bytes, h.linkAt(1) + 2, 999); }},
        {"link to a first block past B", [](HelpImage &h) { HelpImage::put16(h.bytes, h.linkAt(2) + 4, 65535); }},
        {"next block past B", [](HelpImage &h) { HelpImage::put16(h.bytes, h.contentsAt(3) + 2, 200); }},
        {"file cut in the contents", [](HelpImage &h) { h.bytes.resize(h.contentsAt(4) + 30); }},
        {"file cut in the header", [](HelpImage &h) { h.bytes.resize(4); }},
        {"empty file", [](HelpImage &h) { h.bytes.clear(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HelpImage h = base;
        c.damage(h);
        install(h.bytes);
        hlpUnload();
        EXPECT_EQ(-1, InitHelp(HLP_KIND_CLIENT));
        EXPECT_EQ(nullptr, HelpContents);
        EXPECT_EQ(nullptr, helpfile);
        EXPECT_EQ(-1, Help(HLP_KIND_CLIENT));
    }
}

// Damaged text blocks: the file loads, the one topic is refused (message 1097), nothing is read
// past the file and no chain runs for ever.
TEST_F(HelpTest, DamagedBlocksAreRefused)
{
    HelpImage base = sample();
    // Contents of "Spread": menu 3, blocks 4, 5, 6.
    struct Case {
        const char *what;
        void (*damage)(HelpImage &);
    } cases[] = {
        {"offset past the end", [](HelpImage &h) { HelpImage::put32(h.bytes, h.contentsAt(5) + 4, 1u << 30); }},
        {"lines past the end", [](HelpImage &h) { HelpImage::put32(h.bytes, h.contentsAt(6) + 8, 1000); }},
        {"offset and lines overflowing 32 bits", [](HelpImage &h) {
             HelpImage::put32(h.bytes, h.contentsAt(6) + 4, 0xFFFFFFF0u);
             HelpImage::put32(h.bytes, h.contentsAt(6) + 8, 0xFFFFFFFFu);
         }},
        {"chain loops back", [](HelpImage &h) { HelpImage::put16(h.bytes, h.contentsAt(6) + 2, 4); }},
        {"block continues with itself", [](HelpImage &h) { HelpImage::put16(h.bytes, h.contentsAt(5) + 2, 5); }},
        {"file cut inside the text", [](HelpImage &h) { h.bytes.resize(h.bytes.size() - 25); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HelpImage h = base;
        c.damage(h);
        install(h.bytes);
        hlpUnload();
        ASSERT_EQ(0, InitHelp(HLP_KIND_CLIENT));
        EXPECT_EQ("<null>", textOf(HelpIndex[1], 10));
        // The menu answer for topic 1 ends help quietly after message 1097.
        gAnswers = {-1};
        gNextAnswer = 0;
        EXPECT_EQ(0, Help(HLP_KIND_CLIENT));
    }
}

TEST_F(HelpTest, PagingRepeatsTheLastLine)
{
    HelpImage h;
    h.width = 8;
    HelpImage::Topic t{"Long", {}};
    for (int b = 0; b < 3; b++) {
        HelpImage::Block blk;
        for (int i = 0; i < 15; i++)
            blk.lines.push_back("L" + std::to_string(b * 15 + i));
        t.blocks.push_back(blk);
    }
    h.topics = {t};
    h.build();
    install(h.bytes);
    ASSERT_EQ(0, InitHelp(HLP_KIND_CLIENT));
    char *text = GetHelpText(HelpIndex[0]);
    ASSERT_NE(nullptr, text);
    ASSERT_EQ(45u, HelpTextLines);
    gAnswers = {1, 1, 1};
    std::string out = captured([&] { DispHelpText(text, 23); });
    HV_FREE(text);
    // Pages of 21 lines: L0-L20, L20-L40, L40-L44.
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < out.size()) {
        size_t nl = out.find('\n', at);
        std::string l = out.substr(at, nl - at);
        if (!l.empty() && l[0] == 'L')
            lines.push_back(l.substr(0, l.find(' ')));
        at = nl + 1;
    }
    std::vector<std::string> expect;
    for (int i = 0; i <= 20; i++) expect.push_back("L" + std::to_string(i));
    for (int i = 20; i <= 40; i++) expect.push_back("L" + std::to_string(i));
    for (int i = 40; i <= 44; i++) expect.push_back("L" + std::to_string(i));
    EXPECT_EQ(expect, lines);
    EXPECT_EQ((std::vector<std::string>{"11163", "11163", "11164"}), gAnswersLog);

    // Answer 2 at the first page ends the text there.
    gAnswersLog.clear();
    gAnswers = {2};
    gNextAnswer = 0;
    text = GetHelpText(HelpIndex[0]);
    out = captured([&] { DispHelpText(text, 23); });
    HV_FREE(text);
    EXPECT_EQ((std::vector<std::string>{"11163"}), gAnswersLog);
    EXPECT_EQ(std::string::npos, out.find("L21"));
}

TEST_F(HelpTest, MenuPagesAndLoadsOnce)
{
    HelpImage h;
    for (int i = 0; i < 12; i++)
        h.topics.push_back({"Topic " + std::to_string(i), {{{"text " + std::to_string(i)}}}});
    h.build();
    std::string path = install(h.bytes);
    gRows = 10;    // menu pages of 5
    // Previous from the first page goes to the last (top 7), then quit.
    gAnswers = {3, 1};
    std::string out = captured([] { EXPECT_EQ(0, Help(HLP_KIND_CLIENT)); });
    EXPECT_NE(std::string::npos, out.find("             0 - Topic 0\n"));
    EXPECT_NE(std::string::npos, out.find("             7 - Topic 7\n"));
    EXPECT_NE(std::string::npos, out.find("            11 - Topic 11\n"));
    // Next from the last page wraps to the first; a number shows its text; then quit.
    std::filesystem::remove(path);      // loaded once: the second HELP does not read it again
    gAnswers = {2, 2, 2, -11, 1, 1};
    gNextAnswer = 0;
    out = captured([] { EXPECT_EQ(0, Help(HLP_KIND_CLIENT)); });
    EXPECT_NE(std::string::npos, out.find("text 11"));
    // A screen below 6 rows has no room for the menu.
    gRows = 5;
    gAnswers.clear();
    EXPECT_EQ(0, Help(HLP_KIND_CLIENT));
}

TEST_F(HelpTest, PathByLanguageWithEnglishFallback)
{
    char path[4096];
    hlpHelpPath(HLP_KIND_CLIENT, path, sizeof path);
    EXPECT_EQ(dir + "/en_US/hvkc.hlp", std::string(path));
    setenv("LANG", "de_DE.ISO8859-1", 1);
    install(sample().bytes, "de_DE");
    hlpHelpPath(HLP_KIND_CLIENT, path, sizeof path);
    EXPECT_EQ(dir + "/de_DE/hvkc.hlp", std::string(path));
    setenv("LANG", "fr_FR.UTF-8", 1);
    hlpHelpPath(HLP_KIND_CLIENT, path, sizeof path);
    EXPECT_EQ(dir + "/en_US/hvkc.hlp", std::string(path));
    // A language that would leave the directory is not used as a path part.
    setenv("LANG", "../../etc", 1);
    hlpHelpPath(HLP_KIND_CLIENT, path, sizeof path);
    EXPECT_EQ(dir + "/en_US/hvkc.hlp", std::string(path));
    unsetenv("HVK_DIR");
    unsetenv("LANG");
    hlpHelpPath(HLP_KIND_GUI, path, sizeof path);
    EXPECT_EQ("/usr/holv/en_US/hvkig.hlp", std::string(path));
}

// "C", "POSIX" and "C.<codeset>" are no languages: the English help is theirs even where a
// "C" directory holds a help file (no warning about them: e2e-setup/help_without_language).
TEST_F(HelpTest, LocaleWithoutLanguageIsEnglish)
{
    install(sample().bytes, "C");
    install(sample().bytes, "POSIX");
    for (const char *lang : {"C", "POSIX", "C.UTF-8"}) {
        setenv("LANG", lang, 1);
        char path[4096];
        hlpHelpPath(HLP_KIND_CLIENT, path, sizeof path);
        EXPECT_EQ(dir + "/en_US/hvkc.hlp", std::string(path)) << lang;
    }
}

// The help file the build makes: every topic loads and reads, commands and options are there.
TEST_F(HelpTest, GeneratedHelpFile)
{
    setenv("HVK_DIR", HV_TEST_CATALOG_DIR, 1);
    ASSERT_EQ(0, InitHelp(HLP_KIND_CLIENT));
    ASSERT_GT(HelpIndexCount, 30);
    std::string titles, all;
    for (int i = 0; i < HelpIndexCount; i++) {
        titles += std::string(HelpContents[HelpIndex[i]].title,
                              strnlen(HelpContents[HelpIndex[i]].title, HLP_TITLE_SIZE)) + "\n";
        char *t = GetHelpText(HelpIndex[i]);
        ASSERT_NE(nullptr, t) << i;
        all += std::string(t, (size_t)HelpTextLines * HelpLineWidth);
        HV_FREE(t);
    }
    for (const char *cmd : {"ARCHIVE", "INCREMENTAL", "SELECTIVE", "RESTORE", "RETRIEVE", "QUERY BACKUP",
                            "QUERY SCHEDULE", "DELETE ARCHIVE", "SET PASSWORD", "SCHEDULE", "LOOP",
                            "MACRO", "HELP", "QUIT"})
        EXPECT_NE(std::string::npos, titles.find(cmd)) << cmd;
    for (const char *opt : {"SCHEDLOGRETENTION", "EDITOR", "TCPSERVERADDRESS", "SUBDIR", "REPLACE"})
        EXPECT_NE(std::string::npos, all.find(std::string(opt) + " (shortest form")) << opt;
}

} // namespace
