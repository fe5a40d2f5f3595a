// The LOOP-mode line editor: key actions on the line, history recall, the 20-line limit and duplicates, keys fed through a pipe.
#include <gtest/gtest.h>
#include <unistd.h>
#include <chrono>
#include <deque>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include "client/comclc/cledit.h"
#include "common/unx/psraw.h"

namespace {

int gKeysFd = -1;

int pipeTerm(editor_t *ed)
{
    return psRawFromFd(gKeysFd, &ed->term);
}
void pipeClose(editor_t *ed)
{
    psCleanUp(&ed->term);
}
void screen(int32 *rows, int32 *cols)
{
    *rows = 23;
    *cols = 79;
}

class Editor : public ::testing::Test {
protected:
    editor_t *ed = nullptr;
    FILE *screenOut = nullptr;

    void SetUp() override
    {
        psSetTermDesc(psTermDescFor("xterm"));
        ASSERT_EQ(0, StartEditor(&ed, 0));
        ed->edOpenTerm = pipeTerm;
        ed->edCloseTerm = pipeClose;
        ed->edScreenSize = screen;
        screenOut = fopen("/dev/null", "w");
        ed->out = screenOut;
    }
    void TearDown() override
    {
        EndEditor(&ed);
        EXPECT_EQ(nullptr, ed);
        fclose(screenOut);
        psSetTermDesc(nullptr);
    }

    // One Edit over the typed bytes; "<null>" when it returned null. Paced, the keys come one
    // at a time as a person types them (several keys discard what was typed ahead); otherwise
    // all at once.
    std::string type(const std::string &keys, int size = 2048, bool closeAfter = true,
                     bool paced = true)
    {
        int fds[2];
        EXPECT_EQ(0, pipe(fds));
        std::thread feeder([&] {
            for (const std::string &k : keystrokes(keys, paced)) {
                while (paced && psRemainingBytes(fds[0]) > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (paced)
                    std::this_thread::sleep_for(std::chrono::milliseconds(8));
                EXPECT_EQ((ssize_t)k.size(), write(fds[1], k.data(), k.size()));
            }
            if (closeAfter)
                close(fds[1]);
        });
        gKeysFd = fds[0];
        std::vector<char> buf((size_t)size);
        char *r = Edit(ed, buf.data(), size, 6);
        feeder.join();
        close(fds[0]);
        if (!closeAfter)
            close(fds[1]);
        return r == nullptr ? "<null>" : std::string(r);
    }

    // An escape sequence is one keystroke; any other byte is one.
    static std::vector<std::string> keystrokes(const std::string &keys, bool paced)
    {
        if (!paced)
            return {keys};
        std::vector<std::string> out;
        for (size_t i = 0; i < keys.size();) {
            size_t n = 1;
            if (keys[i] == 0x1b && i + 1 < keys.size() && keys[i + 1] == '[') {
                n = 2;
                while (i + n < keys.size() && !(keys[i + n] >= 0x40 && keys[i + n] <= 0x7e))
                    n++;
                n++;
            }
            out.push_back(keys.substr(i, n));
            i += n;
        }
        return out;
    }

    std::vector<std::string> history() const
    {
        std::vector<std::string> h;
        for (int i = 0; EditHistoryLine(ed, i) != nullptr; i++)
            h.push_back(EditHistoryLine(ed, i));
        return h;
    }
};

const std::string LEFT = "\x1b[D", RIGHT = "\x1b[C", UP = "\x1b[A", DOWN = "\x1b[B";
const std::string INSERT = "\x1b[2~", F3 = "\x1b[13~";

std::string times(const std::string &s, int n)
{
    std::string r;
    while (n-- > 0)
        r += s;
    return r;
}

TEST_F(Editor, LineOperations)
{
    struct Case {
        const char *what;
        std::string keys;
        std::string line;
    } cases[] = {
        {"plain text", "abc\n", "abc"},
        {"carriage return ends the line", "abc\r", "abc"},
        {"backspace", "abc\b\bX\n", "aX"},
        {"backspace at the start", "\b\bab\n", "ab"},
        {"overwrite keeps the length", "abcdef" + times(LEFT, 3) + "XY\n", "abcXYf"},
        {"insert shifts the rest", "abcdef" + times(LEFT, 3) + INSERT + "XY\n", "abcXYdef"},
        {"insert toggles back", "abcd" + times(LEFT, 2) + INSERT + INSERT + "X\n", "abXd"},
        {"left stops at the start", "ab" + times(LEFT, 5) + "X\n", "Xb"},
        {"right stops at the end", "ab" + times(RIGHT, 3) + "c\n", "abc"},
        {"previous word", "one two three\x0c\x0cX\n", "one Xwo three"},
        {"next word", "one two\x0c\x0c\x12X\n", "one Xwo"},
        {"tab moves five", "abcdefgh\x0c\x0c\tX\n", "abcdeXgh"},
        {"tab stops at the end", "abc\x0c\t\tX\n", "abcX"},
        {"ctrl-d cuts the rest", "abcdef" + times(LEFT, 3) + "\x04\n", "abc"},
        {"delete at the cursor", "abcdef" + times(LEFT, 3) + "\x7f\n", "abcef"},
        {"delete at the end does nothing", "abc\x7f\n", "abc"},
        {"ctrl-c quits", "half typed\x03", "QUIT"},
        {"F3 escapes", "abc" + F3, "\x1b"},
        {"unknown sequence rings the bell and is dropped", "ab\x1b[Hc\n", "abc"},
        {"end of input", "abc", "<null>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.line, type(c.keys));
    }
}

TEST_F(Editor, LoneEscapeEndsTheLine)
{
    EXPECT_EQ("\x1b", type("\x1b", 2048, false));
    EXPECT_TRUE(history().empty());
}

TEST_F(Editor, LineIsBoundedByTheBuffer)
{
    EXPECT_EQ("abcde", type("abcdefg\n", 6));
    EXPECT_EQ("abcde", type("abcde" + times(LEFT, 2) + INSERT + "XY\n", 6));
}

TEST_F(Editor, HistoryRecall)
{
    // Up arrow on an empty history rings the bell and leaves the line.
    EXPECT_EQ("x", type(UP + "x\n"));
    EXPECT_EQ("two", type("two\n"));
    EXPECT_EQ("three", type("three\n"));
    EXPECT_EQ("three", type(UP + UP + DOWN + "\n"));
    EXPECT_EQ((std::vector<std::string>{"x", "two", "three"}), history());
    EXPECT_EQ("x", type(UP + UP + UP + "\n"));
    // Down past the newest shows the empty line being typed.
    EXPECT_EQ("new", type(UP + DOWN + "new\n"));
    // A longer line replaced by a shorter one leaves nothing of the longer behind.
    EXPECT_EQ("a much longer line", type("a much longer line\n"));
    EXPECT_EQ("new", type("junk and more junk" + UP + UP + "\n"));
    // A recalled line can be edited into a new one.
    EXPECT_EQ("newer", type(UP + "er\n"));
    EXPECT_EQ((std::vector<std::string>{"x", "two", "three", "x", "new", "a much longer line",
                                        "new", "newer"}),
              history());
}

TEST_F(Editor, DuplicatesOfTheNewestAreStoredOnce)
{
    type("a\n");
    type("a\n");
    EXPECT_EQ((std::vector<std::string>{"a"}), history());
    type("b\n");
    type("a\n");
    EXPECT_EQ((std::vector<std::string>{"a", "b", "a"}), history());
    // Empty lines and escapes are not stored.
    type("\n");
    type(F3);
    EXPECT_EQ(3, ed->count);
}

TEST_F(Editor, TwentyLinesAtMost)
{
    for (int i = 0; i < 21; i++)
        type("line" + std::to_string(i) + "\n");
    EXPECT_EQ(20, ed->count);
    EXPECT_EQ("line1", history().front());
    // Twenty-one Up arrows reach line1 and then ring: line0 is gone.
    EXPECT_EQ("line1", type(times(UP, 21) + "\n"));
}

// The history against a simple model: newest duplicates dropped, the oldest beyond 20 dropped.
TEST_F(Editor, HistoryMatchesModel)
{
    std::mt19937 rng(17);
    std::deque<std::string> model;
    for (int i = 0; i < 200; i++) {
        std::string line = "c" + std::to_string(rng() % 8);
        EXPECT_EQ(line, type(line + "\n", 2048, true, false));
        if (model.empty() || model.back() != line)
            model.push_back(line);
        if (model.size() > 20)
            model.pop_front();
        ASSERT_EQ(std::vector<std::string>(model.begin(), model.end()), history()) << i;
    }
    // Recall walks the same lines newest first (a recalled line is stored again by the rule).
    for (size_t k = 1; k <= model.size(); k++) {
        std::string expect = model[model.size() - k];
        EXPECT_EQ(expect, type(times(UP, (int)k) + "\n", 2048, true, false));
        if (model.back() != expect)
            model.push_back(expect);
        if (model.size() > 20)
            model.pop_front();
        ASSERT_EQ(std::vector<std::string>(model.begin(), model.end()), history()) << k;
    }
}

TEST_F(Editor, DeleteFirstAndAll)
{
    type("a\n");
    type("b\n");
    type("c\n");
    DeleteFirst(ed);
    EXPECT_EQ((std::vector<std::string>{"b", "c"}), history());
    DeleteLinesInMemory(ed);
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(0, ed->count);
    EXPECT_EQ("x", type(UP + "x\n"));
}

TEST(EditorPlain, ReadsPlainLinesWithTheirNewline)
{
    editor_t *ed = nullptr;
    ASSERT_EQ(0, StartEditor(&ed, 1));
    EXPECT_EQ(1, EditIsPlain(ed));
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    ASSERT_EQ(8, write(fds[1], "one\ntwo\n", 8));
    close(fds[1]);
    int saved = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
    char buf[64];
    clearerr(stdin);
    EXPECT_STREQ("one\n", Edit(ed, buf, sizeof buf, 6));
    EXPECT_STREQ("two\n", Edit(ed, buf, sizeof buf, 6));
    EXPECT_EQ(nullptr, Edit(ed, buf, sizeof buf, 6));
    EXPECT_EQ(nullptr, EditHistoryLine(ed, 0));
    dup2(saved, 0);
    close(saved);
    clearerr(stdin);
    EndEditor(&ed);
}

} // namespace
