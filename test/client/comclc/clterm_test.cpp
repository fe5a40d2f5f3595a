// The shared terminal services: screen size by what standard output is, and the password and new-password prompts on a terminal of their own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "client/comclc/clnewpw.h"
#include "client/comclc/clterm.h"
#include "common/ut/hvrc.h"

namespace {

// Standard output on fd for the length of one call; gtest writes nothing meanwhile.
struct StdoutOn {
    explicit StdoutOn(int fd)
    {
        fflush(stdout);
        saved = dup(1);
        dup2(fd, 1);
    }
    ~StdoutOn()
    {
        dup2(saved, 1);
        close(saved);
    }
    int saved;
};

struct SizeCase {
    const char *what;
    int kind;             // 0 a file, 1 a pipe, 2 a terminal of rows x cols
    unsigned short rows, cols;
    int wantRows, wantCols;
};

TEST(ClTermScreenSize, ByWhatStandardOutputIs)
{
    const SizeCase cases[] = {
        {"a file", 0, 0, 0, 23, 1024},
        {"a pipe", 1, 0, 0, 23, 1024},
        {"a terminal of 40 x 100", 2, 40, 100, 39, 99},
        {"a terminal that does not know its size", 2, 0, 0, 23, 79},
        {"a terminal of one row and column", 2, 1, 1, 1, 1},
    };
    for (const SizeCase &c : cases) {
        int fd = -1, other = -1;
        if (c.kind == 0) {
            char name[] = "/tmp/clterm-XXXXXX";
            fd = mkstemp(name);
            unlink(name);
        } else if (c.kind == 1) {
            int p[2];
            ASSERT_EQ(pipe(p), 0);
            fd = p[1];
            other = p[0];
        } else {
            struct winsize ws = {c.rows, c.cols, 0, 0};
            ASSERT_EQ(openpty(&other, &fd, nullptr, nullptr, &ws), 0);
        }
        ASSERT_GE(fd, 0) << c.what;
        int32 rows = -1, cols = -1;
        int redirected;
        {
            StdoutOn on(fd);
            clUtGetScreenSize(&rows, &cols);
            redirected = clUtIsStdoutRedirected();
        }
        close(fd);
        if (other >= 0)
            close(other);
        EXPECT_EQ(rows, c.wantRows) << c.what;
        EXPECT_EQ(cols, c.wantCols) << c.what;
        EXPECT_EQ(redirected, c.kind != 2 ? 1 : 0) << c.what;
    }
}

// Runs what in a child whose controlling terminal is a new pseudo-terminal, with input typed
// there in advance; the child's result line comes back through a pipe.
std::string onTerminal(const std::string &input, std::string (*what)())
{
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return "openpty failed";
    int p[2];
    if (pipe(p) != 0)
        return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(master);
        close(p[0]);
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        std::string r = what();
        (void)!write(p[1], r.data(), r.size());
        _exit(0);
    }
    close(slave);
    close(p[1]);
    // Canonical input is kept until the child reads it; turning echo off does not drop it.
    (void)!write(master, input.data(), input.size());
    std::string got;
    char buf[256];
    ssize_t n;
    while ((n = read(p[0], buf, sizeof(buf))) > 0)
        got.append(buf, (size_t)n);
    close(p[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    return got;
}

std::string newPassword()
{
    char pw[65];
    uint32 rc = GetNewPassword(pw, sizeof(pw), 11345);
    return std::to_string(rc) + ":" + pw;
}

std::string readPassword()
{
    char pw[9], next[9];
    int rc = clUtReadPassword(pw, sizeof(pw));
    int rc2 = clUtReadPassword(next, sizeof(next));
    return std::to_string(rc) + ":" + pw + " " + std::to_string(rc2) + ":" + next;
}

std::string withoutTerminal()
{
    char pw[65] = "", current[65] = "", fresh[65] = "";
    int r = clUtReadPassword(pw, sizeof(pw));
    uint32 g = GetNewPassword(fresh, sizeof(fresh), 11345);
    // No program hook: the current password cannot be asked for either.
    uint32 d = DoNewPassword("NODE", current, fresh, sizeof(fresh));
    return std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(d);
}

TEST(ClTermPassword, NewPasswordAskedUntilBothAreEqualAndNotEmpty)
{
    struct {
        const char *input;
        const char *want;
    } cases[] = {
        {"secret\nsecret\n", "0:SECRET"},
        {"one\ntwo\nnew1\nnew1\n", "0:NEW1"},
        {"\n\nnew2\nnew2\n", "0:NEW2"},
        {"abc\n\004", "173:"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(onTerminal(c.input, newPassword), c.want) << c.input;
}

TEST(ClTermPassword, ReadCutsToItsBufferAndDropsTheRestOfTheLine)
{
    EXPECT_EQ(onTerminal("abcdefghijkl\nxy\n", readPassword), "0:ABCDEFGH 0:XY");
}

TEST(ClTermPassword, WithoutATerminal)
{
    // setsid without a terminal: /dev/tty cannot be opened.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        setsid();
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        std::string r = withoutTerminal();
        (void)!write(p[1], r.data(), r.size());
        _exit(0);
    }
    close(p[1]);
    char buf[64] = "";
    ssize_t n = read(p[0], buf, sizeof(buf) - 1);
    close(p[0]);
    waitpid(pid, nullptr, 0);
    ASSERT_GT(n, 0);
    EXPECT_STREQ(buf, "-1 173 173");
}

}  // namespace
