// The restore notify callback of hvkc: prompt answers to engine replies, what counts as failed, which answers send an event, the every-50 notice.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "client/clc/clcrprog.h"
#include "client/clc/clcstats.h"
#include "client/clc/hvkccb.h"
#include "common/ba/restobj.h"
#include "common/fio/fioattr.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "test/client/clc/clcfixture.h"

namespace {

// Sends RestNotifyFunc one notification at a time and checks its reply, the counters and the text
// shown. SetUp clears the statistics, which are global and outlive a fixture, fills in one file's
// data and sends RN_START before any test runs. Most tests then go through notify, while status
// and data carry over from one notification to the next within a test.
class RestNotify : public ClcPromptTest {
protected:
    restoreStatus status{};
    rCallBackData data{};
    Attrib attrib{};

    void SetUp() override
    {
        ClcPromptTest::SetUp();
        if (HasFatalFailure())
            return;
        hvkcCb.stdoutRedirected = 1;
        hvkcCb.commandId = CMD_RESTORE;
        ClearStats();
        cgInitRestoreStatus(&status);
        attrib.objType = OBJ_KIND_FILE;
        attrib.size = 10;
        data.destFs = "/";
        data.destPath = "/tmp/out";
        data.destName = "/f.txt";
        data.path = "/tmp/src";
        data.name = "/f.txt";
        data.attrib = &attrib;
        data.replaceShown = RM_REPLACE_PROMPT;
        ASSERT_EQ(RR_CONTINUE, RestNotifyFunc(RN_START, &data, &status, 0, 0, 0, 0));
    }
    void TearDown() override
    {
        cgTermRestoreStatus(&status);
        ClcPromptTest::TearDown();
    }
    // Events are written to standard output by the event formatter itself, not through the
    // message routines: the reply of one notification and what reached standard output.
    int notify(int id, int code = 0)
    {
        int reply = 0;
        // Messages reach shown while the callback runs and the captured output is appended after
        // it returns, so shown holds both but not in the order they were produced.
        shown += clcPrinted([&] { reply = RestNotifyFunc(id, &data, &status, code, 0, 0, 0); });
        return reply;
    }
};

// One notification and the input waiting for it. The loop zeroes the counter before each row, so
// failed is what this row alone adds.
struct PromptCase {
    int id;
    uint32 skipAccessDenied;
    const char *answers;
    int reply;
    uint32 failed;       // objects counted as failed
    const char *event;   // the event's shown id, or null when none may be sent
};

// A full disk counts as a failure even when the answer is retry, denied access only when the
// object is given up: "1" gives 1 for RN_DISK_FULL but 0 for RN_ACCESS_DENIED. With
// skipAccessDenied set, empty input gives RR_ABANDON instead of RR_CANCEL.
TEST_F(RestNotify, PromptAnswersBecomeReplies)
{
    // 11422 and 11420 list their stop answer as "6", as the choice text 11410 shows it. An
    // answer the list lacks is asked again; the end of input is a stop, never a replace.
    static const PromptCase cases[] = {
        {RN_FILE_EXISTS, 0, "1\n", RR_REPLACE, 0, nullptr},
        {RN_FILE_EXISTS, 0, "2\n", RR_REPLACE_ALL, 0, nullptr},
        {RN_FILE_EXISTS, 0, "3\n", RR_SKIP, 0, nullptr},
        {RN_FILE_EXISTS, 0, "4\n", RR_SKIP_ALL, 0, nullptr},
        {RN_FILE_EXISTS, 0, "6\n", RR_CANCEL, 0, nullptr},
        {RN_FILE_EXISTS, 0, "5\nx\n3\n", RR_SKIP, 0, nullptr},
        {RN_FILE_EXISTS, 0, "", RR_CANCEL, 0, nullptr},
        {RN_DISK_FULL, 0, "1\n", RR_RETRY, 1, nullptr},
        {RN_DISK_FULL, 0, "2\n", RR_ABANDON, 1, "VEQ4009E"},
        {RN_DISK_FULL, 0, "6\n", RR_CANCEL, 1, "VEQ4009E"},
        {RN_DISK_FULL, 0, "", RR_CANCEL, 1, "VEQ4009E"},
        {RN_ACCESS_DENIED, 0, "1\n", RR_RETRY, 0, nullptr},
        {RN_ACCESS_DENIED, 0, "2\n", RR_REPLACE_ALL, 0, nullptr},
        {RN_ACCESS_DENIED, 0, "3\n", RR_ABANDON, 1, "VEQ4007E"},
        {RN_ACCESS_DENIED, 0, "4\n", RR_SKIP_ALL, 1, "VEQ4007E"},
        {RN_ACCESS_DENIED, 0, "6\n", RR_CANCEL, 1, "VEQ4007E"},
        {RN_ACCESS_DENIED, 0, "", RR_CANCEL, 1, "VEQ4007E"},
        {RN_ACCESS_DENIED, 1, "", RR_ABANDON, 1, "VEQ4007E"},
        {RN_RESTART_NOT_POSSIBLE, 0, "1\n", RR_RETRY, 0, nullptr},
        {RN_RESTART_NOT_POSSIBLE, 0, "2\n", RR_CANCEL, 0, nullptr},
        {RN_RESTART_NOT_POSSIBLE, 0, "", RR_CANCEL, 0, nullptr},
    };
    // The callback must not remember an "all" answer: after "2" has returned RR_REPLACE_ALL, the
    // next row still has its "3" read and gets RR_SKIP.
    for (const PromptCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " answers '" + c.answers + "'");
        shown.clear();
        hvkcStatVar.failed = 0;
        data.skipAccessDenied = c.skipAccessDenied;
        input(c.answers);
        EXPECT_EQ(c.reply, notify(c.id));
        EXPECT_EQ(c.failed, hvkcStatVar.failed);
        if (c.event != nullptr)
            EXPECT_NE(std::string::npos, shown.find(c.event)) << shown;
        else
            EXPECT_EQ(std::string::npos, shown.find("VEQ40")) << shown;
    }
}

TEST_F(RestNotify, NoPromptUnlessReplaceAsks)
{
    // One line serves all three modes. A prompt would take it as "replace", so RR_SKIP and the
    // line still waiting in stdin show that none was made.
    input("1\n");
    for (uint8 mode : {(uint8)RM_REPLACE_NO, (uint8)0, (uint8)RM_REPLACE_YES}) {
        shown.clear();
        data.replaceShown = mode;
        EXPECT_EQ(RR_SKIP, notify(RN_FILE_EXISTS));
        EXPECT_NE(std::string::npos, shown.find("/tmp/out/f.txt exists and is not replaced"))
            << shown;
    }
    // The answer was never read.
    char line[8] = "";
    ASSERT_NE(nullptr, fgets(line, sizeof(line), stdin));
    EXPECT_STREQ("1\n", line);
}

TEST_F(RestNotify, FailuresCountedExceptSkips)
{
    // The code passed along decides: RN_FAILED with RR_SKIPPED leaves the count at 0, with 106 it
    // adds one. Unavailable data and an exceeded size bring it to 3, in the global counter and in
    // status alike.
    EXPECT_EQ(RR_CONTINUE, notify(RN_FAILED, RR_SKIPPED));
    EXPECT_EQ(0u, hvkcStatVar.failed);
    EXPECT_NE(std::string::npos, shown.find("was skipped")) << shown;
    EXPECT_EQ(RR_CONTINUE, notify(RN_FAILED, 106));
    EXPECT_EQ(RR_CONTINUE, notify(RN_DATA_UNAVAILABLE, 14));
    EXPECT_EQ(RR_CONTINUE, notify(RN_SIZE_EXCEEDED));
    EXPECT_EQ(3u, hvkcStatVar.failed);
    EXPECT_EQ(3u, status.failed);
    EXPECT_NE(std::string::npos, shown.find("VEQ4035E")) << shown;
    EXPECT_NE(std::string::npos, shown.find("VEQ4026E")) << shown;
}

TEST_F(RestNotify, EveryFiftiethRestoredIsAnnouncedEvenWhenQuiet)
{
    status.displayLevel = 0;
    // 120 calls make notices due at 50 and 100. Staying below 150 matters, because the search for
    // "50 objects" would also match inside "150 objects".
    for (int i = 0; i < 120; i++)
        ASSERT_EQ(RR_CONTINUE, notify(RN_RESTORED));
    EXPECT_EQ(120u, hvkcStatVar.restored);
    size_t first = shown.find("50 objects restored so far");
    EXPECT_NE(std::string::npos, first) << shown;
    EXPECT_NE(std::string::npos, shown.find("100 objects restored so far")) << shown;
    EXPECT_EQ(std::string::npos, shown.find("[Done]")) << shown;
}

// Only the first report, whose last argument is 1, reaches the totals: after the second, with 2,
// they are still 1000 and 2500.0, not 1500 and 2600.0. The calls bypass notify because it passes
// zeros for these arguments.
TEST_F(RestNotify, TransferReportsAddUp)
{
    EXPECT_EQ(RR_CONTINUE, RestNotifyFunc(RN_WAKEUP, &data, &status, 0, 1000, 2500.0, 1));
    EXPECT_EQ(RR_CONTINUE, RestNotifyFunc(RN_WAKEUP, &data, &status, 0, 500, 100.0, 2));
    EXPECT_EQ(1000u, hvkcStatVar.bytesXferred);
    EXPECT_DOUBLE_EQ(2500.0, hvkcStatVar.xferTime);
}

}  // namespace
