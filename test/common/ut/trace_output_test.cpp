// Trace output: line prefix forms, trace points, cut texts, the console callback and buffer dumps.
#include <cctype>
#include <cerrno>
#include <unistd.h>
#include <vector>
#include "common/nls/veqnls.h"
#include "test/common/ut/trace_testutil.h"

class TraceOutput : public TraceTest {
protected:
    std::string file;
    size_t mark = 0;

    // A plain trace file; what the trace writes from here on is read back by written().
    void SetUp() override
    {
        TraceTest::SetUp();
        file = path("out.trc");
        ASSERT_EQ(trBegin(file.c_str()), 0);
        memset(Trace, 0, sizeof(Trace));
        mark = slurp(file).size();
    }

    std::string written()
    {
        std::string all = slurp(file);
        std::string fresh = all.substr(mark);
        mark = all.size();
        return fresh;
    }
};

TEST_F(TraceOutput, PrefixForms)
{
    char pid[32];
    snprintf(pid, sizeof(pid), "[%.6u] ", (unsigned)getpid());
    struct Case {
        std::vector<int> flags;
        std::string expected;
    } cases[] = {
        {{}, "hello 7\n"},
        {{TR_PREFIX}, "abc.cpp   (  42): hello 7\n"},
        {{TR_PID}, std::string(pid) + ": hello 7\n"},
        {{TR_TID}, "[0] : hello 7\n"},
        {{TR_PID, TR_TID, TR_PREFIX}, std::string(pid) + "[0] : abc.cpp   (  42): hello 7\n"},
    };
    for (const Case &c : cases) {
        memset(Trace, 0, sizeof(Trace));
        for (int f : c.flags)
            Trace[f] = 1;
        EXPECT_EQ(trPrintf("abc.cpp", 42, "hello %d\n", 7), 8);
        EXPECT_EQ(written(), c.expected);
    }

    // A long source name is not cut; a null one or line 0 leaves the source prefix out.
    memset(Trace, 0, sizeof(Trace));
    Trace[TR_PREFIX] = 1;
    trPrintf("averylongname.cpp", 12345, "x\n");
    EXPECT_EQ(written(), "averylongname.cpp(12345): x\n");
    trTracePoint(nullptr, 10, TR_PREFIX, "y\n");
    trTracePoint("abc.cpp", 0, TR_PREFIX, "z\n");
    EXPECT_EQ(written(), "y\nz\n");

    // The time stamp: date, time with four-digit milliseconds, then the separator.
    memset(Trace, 0, sizeof(Trace));
    Trace[TR_TIMESTAMP] = Trace[TR_PID] = Trace[TR_PREFIX] = 1;
    trPrintf("abc.cpp", 42, "stamped\n");
    std::string line = written();
    std::string tail = std::string(pid) + ": abc.cpp   (  42): stamped\n";
    ASSERT_GT(line.size(), tail.size() + 8) << line;
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
    std::string stamp = line.substr(0, line.size() - tail.size());
    size_t dot = stamp.size() - 6;
    EXPECT_EQ(stamp[dot], '.') << line;
    for (size_t i = dot + 1; i < dot + 5; i++)
        EXPECT_TRUE(isdigit((unsigned char)stamp[i])) << line;
    EXPECT_EQ(stamp.back(), ' ');
    EXPECT_NE(stamp.find(' '), dot - 1) << "date and time are both there: " << line;
    EXPECT_EQ(stamp.find('\n'), std::string::npos);

    // trPrint never has a prefix.
    trPrint("bare %s\n", "text");
    EXPECT_EQ(written(), "bare text\n");
}

TEST_F(TraceOutput, TracePointsAndPermission)
{
    EXPECT_EQ(trTracePoint("a.cpp", 1, TR_GENERAL, "off\n"), 0);
    EXPECT_EQ(trTracePoint("a.cpp", 1, TR_NUM_FLAGS + 5, "out of range\n"), 0);
    Trace[TR_GENERAL] = 1;
    EXPECT_EQ(trTracePoint("a.cpp", 1, TR_GENERAL | 0x8000, "on\n"), 3);
    EXPECT_EQ(written(), "on\n");

    // Nothing while tracing is stopped, or through the TRACE form while its flag is off.
    trStopTracing();
    EXPECT_EQ(trPrintf("a.cpp", 1, "stopped\n"), 0);
    trStartTracing();
    static const char trSrcFile[] = "a.cpp";
    Trace[TR_GENERAL] = 0;
    TRACE(TR_GENERAL, "flag off %d\n", 1);
    Trace[TR_GENERAL] = 1;
    TRACE(TR_GENERAL, "flag on %d\n", 2);
    EXPECT_EQ(written(), "flag on 2\n");

    // trLogPrintf traces under ERROR whatever its own flag.
    memset(Trace, 0, sizeof(Trace));
    EXPECT_EQ(trLogPrintf("a.cpp", 3, TR_TXN, "not traced\n"), (int)strlen("not traced\n"));
    Trace[TR_ERROR] = 1;
    trLogPrintf("a.cpp", 3, TR_TXN, "logged %u\n", 5u);
    EXPECT_EQ(written(), "logged 5\n");
    trStopTracing();
    EXPECT_EQ(trLogPrintf("a.cpp", 3, TR_TXN, "quiet\n"), 0);
    EXPECT_EQ(written(), "");

    // With no object nothing is written and nothing breaks.
    trClose();
    delete_TraceObject();
    EXPECT_EQ(trPrintf("a.cpp", 1, "gone\n"), 0);
    EXPECT_EQ(trNlsLogPrintf("a.cpp", 1, TR_ERROR, 10000), 0);
    EXPECT_EQ(trBegin(file.c_str()), 0);
    ASSERT_EQ(new_TraceObject(), 0u);
}

TEST_F(TraceOutput, LongTextIsCutAndErrnoIsKept)
{
    std::string big(5000, 'q');
    errno = ENOSPC;
    int n = trPrintf("a.cpp", 1, "%s", big.c_str());
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(n, TR_TEXT_SIZE - 1);
    EXPECT_EQ(written(), std::string(TR_TEXT_SIZE - 1, 'q'));

    errno = EINTR;
    trPrint("%s", big.c_str());
    trTracePoint("a.cpp", 1, TR_GENERAL, "x\n");
    trClose();
    EXPECT_EQ(errno, EINTR);
}

namespace {
timeValue fakeNow;
void fakeClock(timeValue *now)
{
    *now = fakeNow;
}
}  // namespace

TEST_F(TraceOutput, TimeLinesBeforeEveryLine)
{
    hvClockSource_t saved = hvClockSource;
    hvClockSource = fakeClock;
    fakeNow = {700, 250000};
    Trace[TR_INSTR] = 1;
    trPrintf("a.cpp", 1, "one\n");
    fakeNow = {701, 750000};
    trPrintf("a.cpp", 1, "two\n");
    fakeNow = {702, 0};
    trPrintf("a.cpp", 1, "three\n");
    // After a reset of the time base the clock starts again from 0.
    trInstrReset();
    trPrintf("a.cpp", 1, "four\n");
    hvClockSource = saved;
    EXPECT_EQ(written(), "Time:     0.000 sec  Diff:       0.0 msec,\none\n"
                         "Time:     1.500 sec  Diff:    1500.0 msec,\ntwo\n"
                         "Time:     1.750 sec  Diff:     250.0 msec,\nthree\n"
                         "Time:     0.000 sec  Diff:       0.0 msec,\nfour\n");
}

namespace {
struct Call {
    trConsoleMsg_t kind;
    std::string text;
};
std::vector<Call> calls;
int answerInit = 0;
int answerStamp = 0;

int console(trConsoleMsg_t kind, char *text, void *data)
{
    EXPECT_EQ(data, &calls);
    calls.push_back({kind, text ? text : "(null)"});
    if (kind == trConsInit)
        return answerInit;
    if (kind == trConsText && calls.size() >= 1 && text && text[0] == '[')
        return answerStamp;
    return 0;
}
}  // namespace

TEST_F(TraceOutput, ConsoleCallbackKinds)
{
    calls.clear();
    answerInit = 1;   // the console refuses: output stays where it is going
    trInstallConsoleCallback(console, &calls);
    ASSERT_EQ(trBegin("Console"), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, trConsInit);
    EXPECT_EQ(calls[0].text, "(null)");
    EXPECT_EQ(trGet(), stderr);

    answerInit = 0;
    ASSERT_EQ(trBegin("CONSOLE"), 0);
    calls.clear();
    memset(Trace, 0, sizeof(Trace));
    trPrintf("c.cpp", 9, "plain\n");
    Trace[TR_TID] = 1;
    trPrintf("c.cpp", 9, "stamped\n");
    answerStamp = 1;   // the console cannot take more: the text is not sent
    trPrintf("c.cpp", 9, "dropped\n");
    answerStamp = 0;
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].text, "plain\n");
    EXPECT_EQ(calls[1].text, "[0] : ");
    EXPECT_EQ(calls[2].text, "stamped\n");
    EXPECT_EQ(calls[3].text, "[0] : ");
    for (const Call &c : calls)
        EXPECT_EQ(c.kind, trConsText);

    // A file chosen while the console is active still sends output to the console.
    std::string other = path("beside.trc");
    ASSERT_EQ(trBegin(other.c_str()), 0);
    calls.clear();
    trPrint("to console\n");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "to console\n");
    EXPECT_EQ(slurp(other).find("to console"), std::string::npos);

    calls.clear();
    trClose();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, trConsEnd);
    std::string after = path("after.trc");
    ASSERT_EQ(trBegin(after.c_str()), 0);
    size_t before = calls.size();
    trPrint("after close\n");
    EXPECT_EQ(calls.size(), before);
    EXPECT_NE(slurp(after).find("after close\n"), std::string::npos);
}

TEST_F(TraceOutput, BufferDumps)
{
    const unsigned char bytes[] = {'A', 'B', 0x00, 0xff, 'z'};
    EXPECT_EQ(trPrintStr(bytes, 5, 2), 10);
    EXPECT_EQ(written(), "414200FF7A");
    EXPECT_EQ(trPrintStr(bytes, 5, 1), 5);
    EXPECT_EQ(written(), "AB..z");
    EXPECT_EQ(trPrintStr(bytes, 0, 2), 0);
    EXPECT_EQ(trPrintStr(nullptr, 5, 2), 0);
    EXPECT_EQ(written(), "");

    // A dump into a wrapping file keeps the file's bound.
    std::string w = path("dump.trc");
    trMaxLen(20000);
    ASSERT_EQ(trBegin(w.c_str()), 0);
    std::vector<unsigned char> large(16000, 0xab);
    trPrintStr(large.data(), (int32)large.size(), 3);
    trPrintStr(large.data(), (int32)large.size(), 3);
    EXPECT_LE(slurp(w).size(), 20000u);
}

TEST_F(TraceOutput, CatalogueLogFormsRouteLowNumbers)
{
    // A message below 10000 is traced as text, never as a format, and the error route receives
    // exactly the traced text.
    ASSERT_NE(newNlsGlobalObject(nullptr), nullptr);
    char repository[NL_REPOSITORY_NAME_SIZE];
    if (nlinit(repository, 10, nullptr, HV_TEST_CATALOG_DIR) != 0) {
        destroyNlsGlobalObject();
        GTEST_SKIP() << "no message catalogue";
    }
    std::string route = path("route.txt");
    FILE *r = fopen(route.c_str(), "w");
    ASSERT_NE(r, nullptr);
    trRouteErrToFile(r);
    Trace[TR_ERROR] = 1;
    trNlsLogPrintf("a.cpp", 5, TR_GENERAL, 1826, "%s%n%s");
    trRouteErrToFile(nullptr);
    fclose(r);
    std::string traced = written();
    std::string routed = slurp(route);
    nlterm();
    destroyNlsGlobalObject();
    EXPECT_NE(traced.find("'%s%n%s'"), std::string::npos) << traced;
    EXPECT_EQ(traced, routed);
}
