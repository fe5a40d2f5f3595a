// The calls up into the program through the host record: the quiet defaults, a registered host, and its removal.
#include <gtest/gtest.h>
#include <vector>
#include "common/com/loginhook.h"
#include "common/ut/hvhost.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"

namespace {

std::vector<int> gSwitches;
std::vector<uint16> gRequests;

void recordSwitch(int flag)
{
    gSwitches.push_back(flag);
}

uint32 answerSeven(uint16 request, loginStruct_t *)
{
    gRequests.push_back(request);
    return 7;
}

class HostRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        hvSetHost(nullptr);
        gSwitches.clear();
        gRequests.clear();
    }
    void TearDown() override { hvSetHost(nullptr); }
};

TEST_F(HostRecord, WithoutAHostEveryRequestGetsTheAnswerOfNobodyToAsk)
{
    const struct {
        uint16 request;
        uint32 answer;
    } cases[] = {
        {LOGIN_REQ_LOGIN, 0},
        {LOGIN_REQ_EXPIRED, LOGIN_CANCELLED},
        {LOGIN_REQ_PASSWORD, RC_AUTH_FAILURE},
        {LOGIN_REQ_CHANGE, LOGIN_CANCELLED},
        {LOGIN_REQ_REGISTER, LOGIN_CANCELLED},
        {LOGIN_REQ_STATUS, 0},
        {LOGIN_REQ_SUCCESS, 0},
        {LOGIN_REQ_CONNINFO, 0},
        {99, 0},
    };
    for (const auto &c : cases) {
        loginStruct_t login{};
        EXPECT_EQ(c.answer, gsLoginCallback(c.request, &login)) << c.request;
    }
}

TEST_F(HostRecord, ARegisteredHostIsCalledAndARemovedOneNoLonger)
{
    hvHost_t host = {recordSwitch, answerSeven, nullptr, nullptr, nullptr};
    hvSetHost(&host);
    // The record is copied: what the caller does with its own afterwards changes nothing.
    host.loginCallback = nullptr;
    loginStruct_t login{};
    EXPECT_EQ(7u, gsLoginCallback(LOGIN_REQ_EXPIRED, &login));
    loginReportStatus(LOGIN_SC_CHANGED, nullptr, nullptr);
    SwitchProcess(0);
    SwitchProcess(1);
    EXPECT_EQ((std::vector<uint16>{LOGIN_REQ_EXPIRED, LOGIN_REQ_STATUS}), gRequests);
    EXPECT_EQ((std::vector<int>{0, 1}), gSwitches);

    hvSetHost(nullptr);
    EXPECT_EQ(LOGIN_CANCELLED, gsLoginCallback(LOGIN_REQ_EXPIRED, &login));
    SwitchProcess(0);
    EXPECT_EQ(2u, gRequests.size());
    EXPECT_EQ(2u, gSwitches.size());
}

TEST_F(HostRecord, AHostWithoutALoginSlotKeepsTheDefaultAnswers)
{
    const hvHost_t host = {recordSwitch, nullptr, nullptr, nullptr, nullptr};
    hvSetHost(&host);
    loginStruct_t login{};
    EXPECT_EQ((uint32)RC_AUTH_FAILURE, gsLoginCallback(LOGIN_REQ_PASSWORD, &login));
    SwitchProcess(0);
    EXPECT_EQ(1u, gSwitches.size());
}

}  // namespace
