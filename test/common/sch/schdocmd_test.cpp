// Running one schedule over a scripted server: retries of client actions, Command results, start notices, result reports.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "common/com/commobj.h"
#include "common/com/sessobj.h"
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/sch/schobj.h"
#include "common/ut/hvrc.h"
#include "common/ut/timer.h"
#include "common/ut/trace.h"
#include "test/tools/srvclient/clientopts.h"

namespace {

struct Verb {
    uint8 code;
    uint16 success;
    uint32 result;
};

// The server's side and the scheduler's callbacks, recorded.
struct Script {
    std::vector<Verb> sent;
    std::vector<uint8> startAnswers;     // ConfirmResp answers to start notices; then 1
    std::vector<uint8> resultAnswers;    // ... to result reports; then 1
    uint8 lastCode = 0;
    std::vector<int16> callbackResults;  // then 0
    std::vector<std::string> lines;      // the command lines the callback got
    std::vector<double> sleeps;          // seconds of each sleep
    bool inSleep = false;
};
Script gs;
int64 fakeNow = 1000;

void fakeClock(timeValue *now)
{
    // Every look at the clock is half a minute later: sleeps end at once.
    fakeNow += 30;
    now->sec = fakeNow;
    now->usec = 0;
}

uint8 next(std::vector<uint8> &answers)
{
    if (answers.empty())
        return 1;
    uint8 a = answers.front();
    answers.erase(answers.begin());
    return a;
}

RetCode fakeSend(Sess_o *, uint8 *verb)
{
    Verb v{verb[2], 0, 0};
    if (v.code == 35) {
        v.success = (uint16)(verb[19] << 8 | verb[20]);
        v.result = (uint32)verb[21] << 24 | (uint32)verb[22] << 16 | (uint32)verb[23] << 8 | verb[24];
    }
    if (v.code != 24)
        gs.sent.push_back(v);
    gs.lastCode = v.code;
    return 0;
}

RetCode fakeRecv(Sess_o *, uint8 *buffer, uint32 capacity)
{
    if (capacity < 5)
        return RC_COMM_FAILED;
    if (gs.lastCode == 24) {
        const uint8 ping[4] = {0, 4, 24, 0xA5};
        memcpy(buffer, ping, sizeof ping);
        return 0;
    }
    uint8 answer = gs.lastCode == 34 ? next(gs.startAnswers) : next(gs.resultAnswers);
    const uint8 v[5] = {0, 5, 10, 0xA5, answer};
    memcpy(buffer, v, sizeof v);
    return 0;
}

hvBool_t signedOn(Sess_o *) { return bTrue; }
RetCode quiet(Sess_o *) { return 0; }

int16 command(char *line, void *)
{
    gs.lines.push_back(line);
    if (gs.callbackResults.empty())
        return 0;
    int16 r = gs.callbackResults.front();
    gs.callbackResults.erase(gs.callbackResults.begin());
    return r;
}

RetCode sleepSeen(int phase, hvTimer_t *timer, void *)
{
    if (phase == SLEEP_PHASE_START)
        gs.inSleep = true;
    if (phase == SLEEP_PHASE_WAIT && gs.inSleep && timer != nullptr) {
        gs.sleeps.push_back(timer->interval);
        gs.inSleep = false;
    }
    return RC_MORE_DATA;
}

class SchedRun : public ::testing::Test {
protected:
    optionObject *opt = nullptr;
    Sess_o *sess = nullptr;
    SchedObj *obj = nullptr;

    void SetUp() override
    {
        // A scheduled run has nobody to ask: the host a test program with no terminal gives.
        tcli::installNoPromptHost();
        memset(Trace, 0, sizeof(Trace));
        gs = Script{};
        if (getNlsGlobalObjectHandle() == nullptr) {
            ASSERT_NE(nullptr, newNlsGlobalObject(nullptr));
        }
        initGlobalTerminateTable();
        opt = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, opt);
        optionObjectP = opt;
        sess = new_SessionObject(opt->values);
        ASSERT_NE(nullptr, sess);
        sess->sessSendVerb = fakeSend;
        sess->sessRecvVerb = fakeRecv;
        sess->sessFlushVerb = quiet;
        sess->sessIsSignedOn = signedOn;
        sess->sessClose = quiet;
        sess->sessTerminate = quiet;
        sess->sessSetString(sess, SATTR_NODENAME, "NODE1");
        obj = new_SchedObj(sess, command, nullptr, sleepSeen, nullptr);
        ASSERT_NE(nullptr, obj);
        hvClockSource = fakeClock;
    }
    void TearDown() override
    {
        hvClockSource = hvMonotonicClock;
        delete_SchedObj(obj);
        delete_SessionObject(sess);
        delete_optionObject(opt);
        optionObjectP = nullptr;
        commGlobalTerminate();
    }
    void schedule(const char *action, const char *options, const char *objects, int16 retries,
                  int16 retryPeriod)
    {
        schedCmd_t *c = &obj->priv->cmd;
        memset(c, 0, sizeof(*c));
        strcpy(c->name, "NIGHTLY");
        c->nameLen = 7;
        strcpy(c->action, action);
        strcpy(c->options, options);
        strcpy(c->objects, objects);
        obj->priv->retryCount = retries;
        obj->priv->retryPeriod = retryPeriod;
    }
    std::string codes()
    {
        std::string s;
        for (const Verb &v : gs.sent)
            s += std::to_string(v.code) + " ";
        return s;
    }
};

TEST_F(SchedRun, FailingClientActionIsTriedRetriesPlusOneTimesThenReported)
{
    schedule("Selective", "-subdir=yes", "/home", 2, 3);
    gs.callbackResults = {8, 8, 8};
    EXPECT_EQ(1u, DoCommand(obj->priv));
    EXPECT_EQ(3u, gs.lines.size());
    EXPECT_EQ("Selective -subdir=yes /home", gs.lines[0]);
    EXPECT_EQ((std::vector<double>{180, 180}), gs.sleeps);
    EXPECT_EQ("34 34 34 35 ", codes()) << "a start notice before every attempt";
    EXPECT_EQ(0, gs.sent.back().success);
    EXPECT_EQ(8u, gs.sent.back().result);
}

TEST_F(SchedRun, ResultFourEndsRetriesAndSuccessAfterOneFailure)
{
    schedule("Incremental", "", "/home", 2, 1);
    gs.callbackResults = {4};
    EXPECT_EQ(1u, DoCommand(obj->priv));
    EXPECT_EQ(1u, gs.lines.size());
    EXPECT_EQ(4u, gs.sent.back().result);

    gs = Script{};
    gs.callbackResults = {12, 0};
    EXPECT_EQ(1u, DoCommand(obj->priv));
    EXPECT_EQ(2u, gs.lines.size());
    EXPECT_EQ(1u, gs.sleeps.size());
    EXPECT_EQ(1, gs.sent.back().success);
    EXPECT_EQ(0u, gs.sent.back().result);
}

TEST_F(SchedRun, CommandActionReportsTheCommandsOwnOutcome)
{
    struct Case {
        const char *objects;
        const char *sent;
        uint16 success;
        uint32 result;
    } cases[] = {
        {"true", "34 35 ", 1, 0},
        // A failed command is a failed schedule, never a success.
        {"exit 3", "34 35 ", 0, 3},
        {"kill -TERM $$", "34 35 ", 0, 128 + 15},
        // Nothing to run: no start notice, result 1.
        {"   ", "35 ", 0, 1},
    };
    for (const Case &c : cases) {
        gs = Script{};
        schedule("Command", "", c.objects, 0, 1);
        EXPECT_EQ(1u, DoCommand(obj->priv)) << c.objects;
        EXPECT_EQ(c.sent, codes()) << c.objects;
        EXPECT_EQ(c.success, gs.sent.back().success) << c.objects;
        EXPECT_EQ(c.result, gs.sent.back().result) << c.objects;
        EXPECT_TRUE(gs.lines.empty()) << "the Command action does not go through the callback";
    }
}

TEST_F(SchedRun, OptionsThatAreNoOptionsAreReportedAsFourWithoutRunning)
{
    schedule("Archive", "subdir=yes", "/home", 2, 1);
    EXPECT_EQ(1u, DoCommand(obj->priv));
    EXPECT_TRUE(gs.lines.empty());
    EXPECT_EQ("35 ", codes());
    EXPECT_EQ(4u, gs.sent.back().result);
}

TEST_F(SchedRun, RefusedStartNoticeRunsAndReportsNothing)
{
    schedule("Selective", "", "/home", 2, 1);
    gs.startAnswers = {2};
    EXPECT_EQ(1u, DoCommand(obj->priv));
    EXPECT_TRUE(gs.lines.empty());
    EXPECT_EQ("34 ", codes());

    gs = Script{};
    schedule("Command", "", "true", 2, 1);
    gs.startAnswers = {0};
    EXPECT_EQ(1u, DoCommand(obj->priv));
    EXPECT_EQ("34 ", codes());
}

TEST_F(SchedRun, RefusedReportsAreRetriedWithGrowingWaits)
{
    schedule("Incremental", "", "/home", 0, 2);
    gs.resultAnswers = {2, 2, 2};
    EXPECT_EQ(1u, DoCommand(obj->priv));
    EXPECT_EQ("34 35 35 35 35 ", codes());
    EXPECT_EQ((std::vector<double>{120, 240, 480}), gs.sleeps);

    // A retry period of 0 from the server still waits a minute between reports.
    gs = Script{};
    schedule("Incremental", "", "/home", 0, 0);
    gs.resultAnswers = {2};
    EXPECT_EQ(1u, DoCommand(obj->priv));
    EXPECT_EQ((std::vector<double>{60}), gs.sleeps);
}

}  // namespace
