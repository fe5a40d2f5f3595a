// hvkc's reports of a session re-open: the countdown on a terminal only, one line per attempt elsewhere and in the schedule log, the interrupt.
#include <gtest/gtest.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include "client/clc/clcreopen.h"
#include "client/clc/hvkccb.h"
#include "common/ba/baobj.h"
#include "common/com/reopen.h"
#include "common/nls/veqnls.h"
#include "test/client/clc/clcfixture.h"

namespace {

class ReopenReport : public ClcPromptTest {
protected:
    char logPath[128] = "";

    void SetUp() override
    {
        ClcPromptTest::SetUp();
        clcInterrupted = 0;
    }
    void TearDown() override
    {
        clcInterrupted = 0;
        getNlsGlobalObjectHandle()->schedLogMode = 0;
        nlSetOptionValues(nullptr);
        if (logPath[0] != '\0')
            unlink(logPath);
        ClcPromptTest::TearDown();
    }
    // The scheduler's log from here on, in a temporary file.
    void scheduleMode()
    {
        clcTempName(logPath, sizeof logPath, "clcsched");
        int fd = mkstemp(logPath);
        ASSERT_GE(fd, 0);
        close(fd);
        nlOptionValues_t v = {};
        snprintf(v.schedLogName, sizeof v.schedLogName, "%s", logPath);
        v.dateFormat = v.timeFormat = 1;
        nlSetOptionValues(&v);
        getNlsGlobalObjectHandle()->schedLogMode = 1;
    }
    std::string schedLog() const
    {
        std::ifstream in(logPath, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // A re-open that waits three seconds before each of two attempts and then succeeds: all it
    // showed (messages and what went to standard output directly).
    std::string twoAttempts()
    {
        std::string out = clcPrinted([] {
            EXPECT_EQ(BA_NOTIFY_GO_ON, clcReopenReport(REOPEN_PHASE_START, nullptr));
            for (const char *attempt : {"1", "2"}) {
                for (const char *left : {"00:00:03", "00:00:02", "00:00:01"})
                    EXPECT_EQ(BA_NOTIFY_GO_ON, clcReopenReport(REOPEN_PHASE_WAIT, left));
                EXPECT_EQ(BA_NOTIFY_GO_ON, clcReopenReport(REOPEN_PHASE_ATTEMPT, attempt));
            }
            EXPECT_EQ(BA_NOTIFY_GO_ON, clcReopenReport(REOPEN_PHASE_DONE, nullptr));
        });
        return shown + out;
    }
    static size_t count(const std::string &text, const std::string &what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            n++;
        return n;
    }
};

TEST_F(ReopenReport, CountdownOnlyOnATerminalAndOneLinePerAttemptElsewhere)
{
    struct Case {
        int redirected;
        int scheduled;
        size_t countdownShown;   // "Waiting" lines on standard output
        size_t attemptsShown;    // attempt lines on standard output
    };
    static const Case cases[] = {{0, 0, 6, 0}, {1, 0, 0, 2}, {0, 1, 6, 0}, {1, 1, 0, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "redirected " << c.redirected << ", scheduled " << c.scheduled);
        shown.clear();
        hvkcCb.stdoutRedirected = c.redirected;
        if (c.scheduled)
            scheduleMode();
        std::string out = twoAttempts();
        EXPECT_EQ(c.countdownShown, count(out, "Waiting 00:00:0"));
        EXPECT_EQ(c.attemptsShown, count(out, "(attempt "));
        if (c.attemptsShown > 0) {
            EXPECT_NE(std::string::npos, out.find("with the server (attempt 1)\n"));
            EXPECT_NE(std::string::npos, out.find("with the server (attempt 2)\n"));
        }
        if (c.scheduled) {
            // The schedule log never takes the countdown, only one line per attempt.
            std::string log = schedLog();
            EXPECT_EQ(0u, count(log, "Waiting")) << log;
            EXPECT_EQ(2u, count(log, "(attempt ")) << log;
            EXPECT_NE(std::string::npos, log.find("(attempt 2)\n")) << log;
            getNlsGlobalObjectHandle()->schedLogMode = 0;
            nlSetOptionValues(nullptr);
            unlink(logPath);
            logPath[0] = '\0';
        }
    }
}

TEST_F(ReopenReport, AnInterruptStopsTheWaitAndTheAttempt)
{
    for (int redirected : {0, 1}) {
        SCOPED_TRACE(redirected);
        hvkcCb.stdoutRedirected = redirected;
        clcInterrupted = 0;
        clcPrinted([] {
            EXPECT_EQ(BA_NOTIFY_GO_ON, clcReopenReport(REOPEN_PHASE_START, nullptr));
            EXPECT_EQ(BA_NOTIFY_GO_ON, clcReopenReport(REOPEN_PHASE_WAIT, "00:00:05"));
            clcInterrupted = SIGINT;
            EXPECT_EQ(BA_NOTIFY_STOP, clcReopenReport(REOPEN_PHASE_WAIT, "00:00:04"));
            EXPECT_EQ(BA_NOTIFY_STOP, clcReopenReport(REOPEN_PHASE_ATTEMPT, "1"));
            EXPECT_EQ(BA_NOTIFY_STOP, clcReopenReport(REOPEN_PHASE_START, nullptr));
            // What follows the stop is only reported.
            EXPECT_EQ(BA_NOTIFY_GO_ON, clcReopenReport(REOPEN_PHASE_GAVE_UP, nullptr));
        });
    }
}

}  // namespace
