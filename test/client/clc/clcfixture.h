// Helpers of hvkc's tests: a prompt fixture (messages caught, standard input read from a text)
// and the standard output of a call caught.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"

// A temporary file's name pattern for mkstemp under TMPDIR (or /tmp).
inline void clcTempName(char *path, size_t size, const char *stem)
{
    const char *dir = getenv("TMPDIR");
    snprintf(path, size, "%s/%s-XXXXXX", dir != nullptr ? dir : "/tmp", stem);
}

// What fn writes to standard output while it runs, caught in a temporary file.
template <typename F>
std::string clcPrinted(F fn)
{
    fflush(stdout);
    char path[128];
    clcTempName(path, sizeof(path), "clcout");
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    int saved = dup(1);
    dup2(fd, 1);
    fn();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string out;
    char buf[4096];
    lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = read(fd, buf, sizeof(buf))) > 0)
        out.append(buf, (size_t)n);
    close(fd);
    unlink(path);
    return out;
}

class ClcPromptTest : public ::testing::Test {
protected:
    // Every message text shown since SetUp (or since the test cleared it).
    static std::string shown;

    void SetUp() override
    {
        nlOutputRoutine_t routines[NL_SEVERITIES];
        for (auto &r : routines)
            r = capture;
        ASSERT_NE(nullptr, newNlsGlobalObject(routines));
        char repo[NL_REPOSITORY_NAME_SIZE] = "";
        ASSERT_EQ(0, nlinit(repo, 10, nullptr, HV_TEST_CATALOG_DIR));
        shown.clear();
        savedStdin = dup(0);
        ASSERT_GE(savedStdin, 0);
    }
    void TearDown() override
    {
        dup2(savedStdin, 0);
        close(savedStdin);
        clearerr(stdin);
        if (path[0] != '\0')
            unlink(path);
        nlterm();
        destroyNlsGlobalObject();
    }
    // Standard input reads text from here on (a temporary file, removed at the end).
    void input(const std::string &text)
    {
        if (path[0] != '\0')
            unlink(path);
        clcTempName(path, sizeof(path), "clcprompt");
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ((ssize_t)text.size(), write(fd, text.data(), text.size()));
        lseek(fd, 0, SEEK_SET);
        dup2(fd, 0);
        close(fd);
        clearerr(stdin);
    }

private:
    int savedStdin = -1;
    char path[128] = "";
    static void capture(const char *text) { shown += text; }
};

inline std::string ClcPromptTest::shown;
