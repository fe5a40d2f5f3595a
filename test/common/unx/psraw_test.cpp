// Key sequences through the terminal tables (fed through a pipe), the table order, the choice by TERM, and the cursor moves.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include "common/unx/psraw.h"

namespace {

struct Pipe {
    int rd = -1, wr = -1;
    Pipe()
    {
        int fds[2];
        EXPECT_EQ(0, pipe(fds));
        rd = fds[0];
        wr = fds[1];
    }
    ~Pipe()
    {
        if (rd >= 0)
            close(rd);
        if (wr >= 0)
            close(wr);
    }
    void put(const std::string &s) { ASSERT_EQ((ssize_t)s.size(), write(wr, s.data(), s.size())); }
};

struct Remapped {
    int key;
    int seq;
    int control;
    std::string out;     // what went to the terminal (the bell)
    int left;            // bytes still waiting afterwards
};

// Feeds bytes through a pipe: the first is the key psGetch read, the rest wait on the stream.
Remapped remap(const char *term, const std::string &bytes)
{
    Pipe p;
    p.put(bytes);
    // Nothing more will come: a half sequence ends instead of waiting for the next key.
    close(p.wr);
    p.wr = -1;
    psRawTerm_t *t = nullptr;
    EXPECT_EQ(0, psRawFromFd(p.rd, &t));
    int key = psGetch(t);
    Remapped r{key, 0, 0, "", 0};
    char *buf = nullptr;
    size_t len = 0;
    FILE *out = open_memstream(&buf, &len);
    psRemapControlCharDesc(psTermDescFor(term), &r.key, p.rd, out, &r.seq, &r.control);
    fclose(out);
    r.out.assign(buf, len);
    free(buf);
    r.left = psRemainingBytes(p.rd);
    psCleanUp(&t);
    return r;
}

TEST(PsRaw, KeySequencesByTerminal)
{
    struct Case {
        const char *term;
        std::string bytes;
        int key;
        int seq;
    } cases[] = {
        {"xterm", "\x1b[A", PS_KEY_UP, 1},
        {"xterm", "\x1b[B", PS_KEY_DOWN, 1},
        // The first row of a sequence wins: Right arrow, never Ctrl right.
        {"xterm", "\x1b[C", PS_KEY_RIGHT, 1},
        {"xterm", "\x1b[D", PS_KEY_LEFT, 1},
        {"xterm", "\x1b[2~", PS_KEY_INSERT, 1},
        {"xterm", "\x1b[11~", PS_KEY_F1, 1},
        {"xterm", "\x1b[13~", PS_KEY_F3, 1},
        {"xterm", std::string("\x1b[\0", 3), PS_KEY_HOME, 1},
        {"xterm", "\x7f", PS_KEY_DELETE, 1},
        {"xterm", "\x09", PS_KEY_TAB_RIGHT, 1},
        {"xterm", "\x0d", PS_KEY_ENTER, 1},
        {"xterm", "\x0a", PS_KEY_ENTER, 1},
        {"xterm", "\x03", PS_KEY_CTRL_C, 1},
        {"xterm", "\x08", PS_KEY_BACKSPACE, 1},
        // Printable bytes stay text even where they equal a key code.
        {"xterm", "A", 'A', 0},
        {"xterm", "Z", 'Z', 0},
        {"vt100", "\x1bOP", PS_KEY_F1, 1},
        {"vt100", "\x1bOR", PS_KEY_F3, 1},
        {"vt100", "\x1b[H", PS_KEY_HOME, 1},
        {"qorterm", "\x1b[146q", PS_KEY_END, 1},
        {"qorterm", "\x1b[Z", PS_KEY_TAB_LEFT, 1},
        {"qorterm", "\x1b[P", PS_KEY_DELETE, 1},
        {"dtterm", std::string("\0", 1), PS_KEY_HOME, 1},
        {"dtterm", "\x1b[3~", PS_KEY_DELETE, 1},
        {"iris-ansi", "\x1b[159q", PS_KEY_CTRL_LEFT, 1},
        {"iris-ansi", "\x7f", PS_KEY_DELETE, 1},
        {"ansi-term", "\x1b[F", PS_KEY_END, 1},
        {"ansi-term", "\x1b[L", PS_KEY_INSERT, 1},
        {"ansi-term", "\x1b[A", PS_KEY_UP, 1},
        {"ansi-term", "\x1b[Z", PS_KEY_TAB_LEFT, 1},
        {"link220", "\x1b[5~", PS_KEY_END, 1},
        {"link220", "\x1b[4~", PS_KEY_DELETE, 1},
        // Unknown sequences ring the bell.
        {"vt100", "\x1b[Z", PS_KEY_BEEP, 1},
        {"xterm", "\x1b[H", PS_KEY_BEEP, 1},
        {"dtterm", "\x1b[Z", PS_KEY_BEEP, 1},
        // Another TERM, or none, reads like xterm.
        {"wyse60", "\x1b[C", PS_KEY_RIGHT, 1},
        {nullptr, "\x1b[A", PS_KEY_UP, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.term ? c.term : "(unset)") + " bytes of length " +
                     std::to_string(c.bytes.size()));
        Remapped r = remap(c.term, c.bytes);
        EXPECT_EQ(c.key, r.key);
        EXPECT_EQ(c.seq, r.seq);
        EXPECT_EQ(c.seq, r.control);
        EXPECT_EQ(c.key == PS_KEY_BEEP ? std::string("\a") : std::string(), r.out);
        EXPECT_EQ(0, r.left);
    }
}

TEST(PsRaw, UnknownSequenceDropsTypedAhead)
{
    Remapped r = remap("xterm", "\x1b[Hmore typed");
    EXPECT_EQ(PS_KEY_BEEP, r.key);
    EXPECT_EQ(0, r.left);
}

TEST(PsRaw, LoneEscapeAndSplitSequence)
{
    // Nothing follows: a key of its own.
    Remapped lone = remap("xterm", "\x1b");
    EXPECT_EQ(PS_KEY_ESC, lone.key);
    EXPECT_EQ(0, lone.seq);

    // The rest arrives a little later, as over a remote terminal: still one key.
    Pipe p;
    p.put("\x1b");
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        p.put("[A");
    });
    psRawTerm_t *t = nullptr;
    ASSERT_EQ(0, psRawFromFd(p.rd, &t));
    int key = psGetch(t), seq = 0, control = 0;
    psRemapControlCharDesc(psTermDescFor("xterm"), &key, p.rd, nullptr, &seq, &control);
    late.join();
    EXPECT_EQ(PS_KEY_UP, key);
    psCleanUp(&t);
}

TEST(PsRaw, TablesAreSortedBySequence)
{
    for (const char *term : {"xterm", "qorterm", "dtterm", "iris-ansi", "ansi-term", "vt100",
                             "link220"}) {
        const psTermDesc_t *d = psTermDescFor(term);
        ASSERT_STREQ(term, d->term);
        for (int i = 1; i < d->count; i++)
            EXPECT_LE(memcmp(d->rows[i - 1].seq, d->rows[i].seq, 7), 0) << term << " row " << i;
    }
    EXPECT_EQ(25, psTermDescFor("xterm")->count);
    EXPECT_EQ(25, psTermDescFor("qorterm")->count);
    EXPECT_EQ(25, psTermDescFor("dtterm")->count);
    EXPECT_EQ(25, psTermDescFor("iris-ansi")->count);
    EXPECT_EQ(23, psTermDescFor("ansi-term")->count);
    EXPECT_EQ(18, psTermDescFor("vt100")->count);
    EXPECT_EQ(24, psTermDescFor("link220")->count);
}

TEST(PsRaw, SetupTermChoosesOnce)
{
    psSetTermDesc(nullptr);
    setenv("TERM", "vt100", 1);
    EXPECT_STREQ("vt100", SetupTerm()->term);
    setenv("TERM", "dtterm", 1);
    EXPECT_STREQ("vt100", SetupTerm()->term);
    psSetTermDesc(nullptr);
    unsetenv("TERM");
    EXPECT_STREQ("xterm", SetupTerm()->term);
    psSetTermDesc(nullptr);
}

TEST(PsRaw, MoveFwdWrapsUnderThePrompt)
{
    char *buf = nullptr;
    size_t len = 0;
    FILE *out = open_memstream(&buf, &len);
    int column = 8, row = 0;
    MoveFwd(out, 'a', &column, 10, 3, &row, 3);
    EXPECT_EQ(9, column);
    MoveFwd(out, 'b', &column, 10, 3, &row, 3);
    EXPECT_EQ(10, column);
    MoveFwd(out, 'c', &column, 10, 3, &row, 3);   // the last column: the terminal wraps
    EXPECT_EQ(3, column);
    EXPECT_EQ(1, row);
    fclose(out);
    EXPECT_EQ(std::string("abc   "), std::string(buf, len));
    free(buf);
}

TEST(PsRaw, StdinFromAFileMeansPlainLines)
{
    char name[] = "/tmp/hvraw.XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    int saved = dup(0);
    dup2(fd, 0);
    psRawTerm_t *t = nullptr;
    EXPECT_EQ(PS_RAW_STDIN_IS_FILE, psInitialize(&t));
    EXPECT_EQ(nullptr, t);
    dup2(saved, 0);
    close(saved);
    close(fd);
    unlink(name);
}

} // namespace
