// Return-code messages: every mapped number resolves in the built catalogue, the result's form, and the call without set-up or catalogue.
#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "api/apiint.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "test/api/apifixture.h"

namespace {

class RcMsg : public apitest::ApiDir {};

TEST_F(RcMsg, EveryCodeOfTheTableResolvesInTheCatalogue)
{
    ASSERT_EQ(0, hvkSetUp(0, nullptr));
    uint32 count = 0;
    const int16 *codes = apiRcTableCodes(&count);
    // 277 codes and code 0.
    EXPECT_EQ(278u, count);
    std::set<int16> seen;
    for (uint32 i = 0; i < count; i++) {
        const int16 rc = codes[i];
        SCOPED_TRACE(rc);
        EXPECT_TRUE(seen.insert(rc).second) << "listed twice";
        const uint32 msgNum = apiRcToMsgNum(rc);
        char text[1032] = "";
        nlapimsg(msgNum, text, sizeof(text));
        char id[16];
        // A five-digit number is shown with its last four digits.
        snprintf(id, sizeof(id), "VEQ%04u", msgNum % 10000);
        EXPECT_EQ(0, strncmp(text, id, strlen(id))) << "message " << msgNum << ": '" << text << "'";
        char msg[HVK_RC_MSG_SIZE];
        EXPECT_EQ(0, hvkRCMsg(1, rc, msg));
        EXPECT_GT(strlen(msg), 18u) << msg;
        EXPECT_LT(strlen(msg), (size_t)HVK_RC_MSG_SIZE);
    }
}

TEST_F(RcMsg, TheResultReadsIdCodeAndText)
{
    ASSERT_EQ(0, hvkSetUp(0, nullptr));
    char msg[HVK_RC_MSG_SIZE];
    ASSERT_EQ(0, hvkRCMsg(1, 2041, msg));
    EXPECT_EQ(0, strncmp(msg, "VEQ0238E (RC2041) ", 18)) << msg;
    char text[1032];
    nlapimsg(238, text, sizeof(text));
    EXPECT_STREQ(text + 8, msg + 17);
    ASSERT_EQ(0, hvkRCMsg(1, 10, msg));
    EXPECT_EQ(0, strncmp(msg, "VEQ1310", 7));
    EXPECT_EQ(0, strncmp(msg + 9, "(RC10)  ", 8)) << msg;
    ASSERT_EQ(0, hvkRCMsg(1, -452, msg));
    EXPECT_EQ(0, strncmp(msg, "VEQ1475", 7));
    EXPECT_EQ(0, strncmp(msg + 9, "(RC-452)", 8)) << msg;
    ASSERT_EQ(0, hvkRCMsg(1, 2120, msg));
    EXPECT_EQ(0, strncmp(msg, "VEQ4999W (RC2120) ", 18)) << msg;
    // A code of five characters runs into the blank after the id, as it always has.
    ASSERT_EQ(0, hvkRCMsg(1, -2041, msg));
    EXPECT_EQ(0, strncmp(msg, "VEQ0322E (RC-2041)", 18)) << msg;
    EXPECT_NE(' ', msg[18]) << msg;
    ASSERT_EQ(0, hvkRCMsg(1, 0, msg));
    EXPECT_EQ(0, strncmp(msg, "VEQ0302I (RC0)   ", 17)) << msg;
    std::string unknown, unmapped;
    ASSERT_EQ(0, hvkRCMsg(1, 2021, msg));
    unmapped = msg + 17;
    ASSERT_EQ(0, hvkRCMsg(1, 9999, msg));
    EXPECT_EQ(0, strncmp(msg, "VEQ0322E (RC9999) ", 18)) << msg;
    unknown = msg + 18;
    EXPECT_EQ(unmapped, " " + unknown);
    EXPECT_EQ(2002, hvkRCMsg(1, 0, nullptr));
}

// A code that several calls return reads true for each of them: the situations it covers, as
// words of its text.
TEST_F(RcMsg, ATextCoversEveryPlaceThatReturnsItsCode)
{
    ASSERT_EQ(0, hvkSetUp(0, nullptr));
    const struct {
        int16 rc;
        std::vector<std::string> words;
    } cases[] = {
        // hvkChangePW, hvkDeleteFS (not authorised) and the active-backup query with an owner.
        {2300, {"password", "file space", "owner", "active backup"}},
        // hvkEndTxn: a commit the server refused, or the caller's own abort.
        {2302, {"transaction was aborted", "reason", "own abort"}},
        // The agent found where it is looked for, but not installed set-uid root.
        {138, {"trusted agent", "root", "set-user-id"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rc);
        char msg[HVK_RC_MSG_SIZE];
        ASSERT_EQ(0, hvkRCMsg(1, c.rc, msg));
        for (const std::string &w : c.words)
            EXPECT_NE(std::string(msg).find(w), std::string::npos) << w << " in: " << msg;
    }
}

TEST_F(RcMsg, WithoutSetUpItSetsUpForTheCallOnly)
{
    char msg[HVK_RC_MSG_SIZE];
    ASSERT_EQ(0, hvkRCMsg(0, 2014, msg));
    EXPECT_EQ(0, strncmp(msg, "VEQ0221E (RC2014) ", 18)) << msg;
    EXPECT_EQ(nullptr, optionObjectP);
    ASSERT_EQ(0, hvkRCMsg(0, 137, msg));
    EXPECT_EQ(0, strncmp(msg, "VEQ1025", 7)) << msg;
    EXPECT_EQ(nullptr, optionObjectP);
}

TEST_F(RcMsg, WithoutACatalogueItReports610)
{
    std::string cmd = "rm -rf '" + dir + "/en_US'";
    ASSERT_EQ(0, system(cmd.c_str()));
    unsetenv("NLSPATH");
    char msg[HVK_RC_MSG_SIZE];
    EXPECT_EQ(610, hvkRCMsg(0, 2041, msg));
    EXPECT_STREQ("rc = 2041, hvkRCMsg error rc = 610 Unable to open message text file", msg);
    EXPECT_EQ(nullptr, optionObjectP);
}

TEST(RcText, ItoAAndTheSwap)
{
    char out[16];
    for (int v : {0, 7, 10, -1, -452, 2041, 32767, -32768}) {
        ItoA((int16)v, out);
        EXPECT_EQ(std::to_string(v), std::string(out));
    }
    char text[32] = "VEQ0001E xyz";
    SwapMsgNumWithRC(5, text);
    EXPECT_STREQ("(RC5)    xyz", text);
}

}  // namespace
