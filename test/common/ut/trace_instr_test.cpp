// The instrumentation reports, timed by a fake clock so that every figure is known.
#include "test/common/ut/trace_testutil.h"

namespace {

// The time handed out by fakeClock; it moves only when at() is called, so a report's figures do
// not depend on how fast the test runs.
timeValue fakeNow;

void fakeClock(timeValue *now)
{
    *now = fakeNow;
}

// Sets the clock to base + the given microseconds.
void at(int64 usec)
{
    // The base of 5000 seconds shows that reports count from Entry and not from clock zero. For
    // example at(1250000) gives 5001 s and 250000 usec.
    fakeNow.sec = 5000 + usec / 1000000;
    fakeNow.usec = usec % 1000000;
}

// The texts here are compared byte for byte, so a change of a blank or newline in a report has to
// be made here as well.
const std::string rule = "\n------------------------------------------------------------------\n";
const std::string heading = "\nTimes (sec) and difference from previous time (msec):\n"
                            "Sample                   Current   Difference  Updated Section  Updated Time\n";
const std::string table = "\nSection      Total Time(sec)  Average Time(msec)  Frequency used\n";

}  // namespace

// Sends the reports to a private file under the fake clock. The tests set a time with at(), call a
// report function and compare what written() returns.
class TraceInstr : public TraceTest {
protected:
    std::string file;
    // Length of the file already handed out by written(), or present when SetUp ended.
    size_t mark = 0;
    hvClockSource_t savedClock = nullptr;

    void SetUp() override
    {
        TraceTest::SetUp();
        // Must be read before the next line replaces it, since TearDown puts this value back for
        // other tests.
        savedClock = hvClockSource;
        hvClockSource = fakeClock;
        at(0);
        file = path("instr.trc");
        ASSERT_EQ(trBegin(file.c_str()), 0);
        // Cleared after trBegin so that no prefix or time flag adds to the report lines.
        memset(Trace, 0, sizeof(Trace));
        Trace[TR_INSTR_VERBOSE] = 1;
        // Taken last, so whatever trBegin put in the file is left out of the comparisons.
        mark = slurp(file).size();
    }

    void TearDown() override
    {
        hvClockSource = savedClock;
        TraceTest::TearDown();
    }

    std::string written()
    {
        // Reads the whole file again and returns the part beyond mark. This needs the trace to
        // have passed its lines on to the file by the time a report call returns.
        std::string all = slurp(file);
        std::string fresh = all.substr(mark);
        mark = all.size();
        return fresh;
    }
};

// An interval is charged to the section that ends at the reported point. Client gets 0 to 1.0 s
// and 3.5 to 4.0 s, so 1.500 s in 2 uses with an average of 750.0 msec. With 0.250, 0.250 and
// 2.000 for the other sections this adds up to the 4.000 s elapsed.
TEST_F(TraceInstr, ClientReport)
{
    trPrintInstr(TRI_ENTRY);
    EXPECT_EQ(written(), heading + rule + "Entry\n");
    at(1000000);
    trPrintInstr(TRI_BEFORE_SEND);
    at(1250000);
    trPrintInstr(TRI_AFTER_SEND);
    at(1500000);
    trPrintInstr(TRI_BEFORE_RECV);
    at(3500000);
    trPrintInstr(TRI_AFTER_RECV);
    EXPECT_EQ(written(),
              "Before Network Send :     1.000      1000.0    Client               1.000\n"
              "After Network Send  :     1.250       250.0    Network Send         0.250\n"
              "Before Network Recv :     1.500       250.0    Server               0.250\n"
              "After Network Recv  :     3.500      2000.0    Network Recv         2.000\n");
    // A state that is not known gives a message and adds no use to a section: Client still ends
    // with 2.
    trPrintInstr(9);
    EXPECT_EQ(written(), "wrong state: 9 for trace INSTR_CLIENT\n");
    at(4000000);
    trPrintInstr(TRI_EXIT);
    EXPECT_EQ(written(),
              "Exit                :     4.000       500.0    Client               1.500\n" + rule +
              "\n\nFinal Instrumentation statistics\n\nElapsed time:     4.000 sec\n" + table + rule +
              "Client              1.500          750.0               2\n"
              "Server              0.250          250.0               1\n"
              "Network Send        0.250          250.0               1\n"
              "Network Recv        2.000         2000.0               1\n" + rule);

    // Without INSTR_VERBOSE only the final report is written; a new Entry clears the totals.
    Trace[TR_INSTR_VERBOSE] = 0;
    // Starting at 10 s shows that Entry sets a new time base: the elapsed time below is 0.100, not
    // 10.100.
    at(10000000);
    trPrintInstr(TRI_ENTRY);
    at(10100000);
    trPrintInstr(TRI_EXIT);
    std::string second = written();
    // The report opens with the rule, so neither the heading nor the Entry and Exit lines were
    // written.
    EXPECT_EQ(second.substr(0, rule.size()), rule);
    EXPECT_NE(second.find("Elapsed time:     0.100 sec\n"), std::string::npos);
    EXPECT_NE(second.find("Client              0.100          100.0               1\n"),
              std::string::npos) << second;
    // A section that was not used still has its row, and its average is 0.0 although the count to
    // divide by is 0.
    EXPECT_NE(second.find("Server              0.000            0.0               0\n"),
              std::string::npos) << second;
}

TEST_F(TraceInstr, ApiReport)
{
    trPrintInstrAPI(0);
    EXPECT_EQ(written(), heading + rule + "Enter hvkInit\n");
    at(100000);
    trPrintInstrAPI(1);
    EXPECT_EQ(written(), "Start txn          :     0.100       100.0    In transaction       0.100\n");
    // 12 is refused while 11, used below, is the Terminate state, so this checks the upper edge.
    trPrintInstrAPI(12);
    EXPECT_EQ(written(), "wrong state: 12 for trace INSTR_API\n");
    at(300000);
    trPrintInstrAPI(11);
    std::string report = written();
    const std::string last = "Terminate          :     0.300       200.0    In session           0.200\n";
    // Checks that the closing rule follows the last sample line directly.
    EXPECT_EQ(report.substr(0, last.size() + rule.size()), last + rule);
    EXPECT_NE(report.find("Elapsed time:     0.300 sec\n"), std::string::npos);
    // Three rows in one search text also fix their order.
    EXPECT_NE(report.find("In session          0.200          200.0               1\n"
                          "In transaction      0.100          100.0               1\n"
                          "In send object      0.000            0.0               0\n"),
              std::string::npos) << report;
    // The rule right after this row shows that it is the last one in the table.
    EXPECT_NE(report.find("In get object       0.000            0.0               0\n" + rule),
              std::string::npos) << report;
}

TEST_F(TraceInstr, DetailedReport)
{
    trPrintInstrDetail(0);
    EXPECT_EQ(written(), heading + rule + "Entry\n");
    // Before the first activity the time goes to Client Setup.
    at(1000000);
    trPrintInstrDetail(1);
    at(3000000);
    trPrintInstrDetail(2);
    at(3200000);
    // Setup is over once an activity has begun, so the 0.2 s between two activities goes to
    // Transaction.
    trPrintInstrDetail(9);
    at(3700000);
    trPrintInstrDetail(10);
    EXPECT_EQ(written(),
              "Before Process Dirs       1.000      1000.0    Client Setup         1.000\n"
              "After Process Dirs        3.000      2000.0    Process Dirs         2.000\n"
              "Before File I/O           3.200       200.0    Transaction          0.200\n"
              "After File I/O            3.700       500.0    File I/O             0.500\n");
    trPrintInstrDetail(20);
    EXPECT_EQ(written(), "wrong state: 20 for trace INSTR_CLIENT_DETAIL\n");
    // Exit charges the clean-up from the moment the last activity handed back.
    at(4000000);
    // From 3.7 s to 4.0 s is 300 msec, charged to Client Cleanup and not to Transaction. The
    // sections 1.0, 2.0, 0.2, 0.5 and 0.3 add up to 4.000 s.
    trPrintInstrDetail(19);
    std::string report = written();
    const std::string last = "Exit                      4.000       300.0    Client Cleanup       0.300\n";
    EXPECT_EQ(report.substr(0, last.size()), last);
    EXPECT_NE(report.find("\n\nFinal Detailed Instrumentation statistics\n\nElapsed time:     4.000 sec\n" +
                          table + rule +
                          "Client Setup        1.000         1000.0              1\n"
                          "Process Dirs        2.000         2000.0              1\n"),
              std::string::npos) << report;
    EXPECT_NE(report.find("Transaction         0.200          200.0              1\n"), std::string::npos);
    EXPECT_NE(report.find("Client Cleanup      0.300          300.0              1\n" + rule),
              std::string::npos) << report;
    // The run of blanks matters: Client Setup and Client Cleanup have a single blank after Client
    // and do not match.
    EXPECT_EQ(report.find("Client          "), std::string::npos) << "row 0 is not reported";
}

TEST_F(TraceInstr, NothingWhenOutputIsNotPossible)
{
    trStopTracing();
    trPrintInstr(TRI_ENTRY);
    trPrintInstrAPI(0);
    trPrintInstrDetail(0);
    // Even the wrong state message must stay out of the file while tracing is stopped.
    trPrintInstr(77);
    trStartTracing();
    EXPECT_EQ(written(), "");
}
