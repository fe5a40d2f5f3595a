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
#include "test/client/clc/clcfixture.h"

static const char trSrcFile[] = "clcresp_test.cpp";

namespace {

class ClcResp : public ClcPromptTest {};

TEST_F(ClcResp, YesNoAnswersAndEndOfInput)
{
    input("x\ny\n");
    EXPECT_EQ(1, CheckResp(11166));
    EXPECT_NE(std::string::npos, shown.find("VEQ1165E")) << shown;
    EXPECT_NE(std::string::npos, shown.find("Y, N")) << shown;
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
