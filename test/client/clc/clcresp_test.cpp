// Answers to hvkc's prompts: the catalogue's answer lists, wrong answers, end of input, the mount prompt.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "client/clc/clcutil.h"
#include "client/clc/clcwait.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"

static const char trSrcFile[] = "clcresp_test.cpp";

namespace {

std::string gShown;
void capture(const char *text)
{
    gShown += text;
}

class ClcResp : public ::testing::Test {
protected:
    int savedStdin = -1;
    char path[128] = "";

    void SetUp() override
    {
        nlOutputRoutine_t routines[NL_SEVERITIES];
        for (auto &r : routines)
            r = capture;
        ASSERT_NE(nullptr, newNlsGlobalObject(routines));
        char repo[NL_REPOSITORY_NAME_SIZE] = "";
        ASSERT_EQ(0, nlinit(repo, 10, nullptr, HV_TEST_CATALOG_DIR));
        gShown.clear();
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
    // Standard input reads text from here on.
    void input(const std::string &text)
    {
        if (path[0] != '\0')
            unlink(path);
        snprintf(path, sizeof(path), "%s/clcresp-XXXXXX", getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ((ssize_t)text.size(), write(fd, text.data(), text.size()));
        lseek(fd, 0, SEEK_SET);
        dup2(fd, 0);
        close(fd);
        clearerr(stdin);
    }
};

TEST_F(ClcResp, YesNoAnswersAndEndOfInput)
{
    input("x\ny\n");
    EXPECT_EQ(1, CheckResp(11166));
    EXPECT_NE(std::string::npos, gShown.find("VEQ1165E")) << gShown;
    EXPECT_NE(std::string::npos, gShown.find("Y, N")) << gShown;
    input("  N\n");
    EXPECT_EQ(2, CheckResp(11166));
    // End of input is the prompt's negative answer, never a loop.
    input("");
    EXPECT_EQ(2, CheckResp(11166));
    input("q");
    EXPECT_EQ(0, PromptYN());
    // The Escape confirmation: end of input leaves LOOP (its first answer).
    input("");
    EXPECT_EQ(1, CheckResp(11325));
}

TEST_F(ClcResp, MountPromptRefusesAnswersItDoesNotOffer)
{
    input("3\n4\n9\n1\n");
    EXPECT_EQ(908, ciDoMountPrompt("/fs/a", "VOL1", "TAPE", 0, 0));
    input("3\n");
    EXPECT_EQ(910, ciDoMountPrompt("/fs/a", "VOL1", "TAPE", 1, 0));
    input("4\n");
    EXPECT_EQ(911, ciDoMountPrompt("/fs/a", "VOL1", "TAPE", 0, 1));
    input("6\n");
    EXPECT_EQ(101, ciDoMountPrompt("/fs/a", "VOL1", "TAPE", 1, 1));
    input("");
    EXPECT_EQ(101, ciDoMountPrompt("/fs/a", "VOL1", "TAPE", 1, 1));
    (void)trSrcFile;
}

}  // namespace
