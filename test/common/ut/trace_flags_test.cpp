// Trace flags by name: aggregates, ALL, minus, unknown names, test flags and the listings.
#include <cerrno>
#include <climits>
#include <set>
#include "test/common/ut/trace_testutil.h"

namespace {

// Gathers the index of every nonzero entry of the global Trace array. Comparing whole sets makes a
// test fail on a flag that is on by mistake as well as on a missing one.
std::set<int> flagsOn()
{
    std::set<int> on;
    for (int i = 0; i < TR_NUM_FLAGS; i++)
        if (Trace[i])
            on.insert(i);
    return on;
}

// The complement of the given set over 0 to TR_NUM_FLAGS - 1. A flag added to the range later is
// therefore expected to be on in ALL and SERVICE until it is listed as an exception.
std::set<int> allBut(std::set<int> except)
{
    std::set<int> on;
    for (int i = 0; i < TR_NUM_FLAGS; i++)
        if (!except.count(i))
            on.insert(i);
    return on;
}

}  // namespace

using TraceFlags = TraceTest;

TEST_F(TraceFlags, NamesResolveLikeTheModel)
{
    // Every case runs on a fresh object, so the first enable adds TIMESTAMP and PREFIX.
    const std::set<int> instr = {TR_INSTR, TR_INSTR_CLIENT, TR_INSTR_VERBOSE, TR_INSTR_CLIENT_DETAIL};
    std::set<int> service = allBut({TR_INSTR, TR_INSTR_CLIENT, TR_INSTR_VERBOSE,
                                    TR_INSTR_CLIENT_DETAIL, TR_NLS, TR_COMMDETAIL, TR_COMMFULL,
                                    TR_DIRDETAIL, TR_MEMORY, TR_MEMDETAIL});
    std::set<int> develop = service;
    // DEVELOP has to end without TIMESTAMP even though the first enable on a fresh object adds it,
    // so the list's effect must win over that default.
    develop.erase(TR_TIMESTAMP);
    // Each case gives the list, the return code, the exact flags left on and the answer of
    // trIsCommTracingEnabled. With "COMMFULL BOGUS GENERAL" the unknown name ends the work:
    // COMMFULL stays on, GENERAL is not reached. "ALL -SERVICE" is not a plain set difference:
    // TIMESTAMP and PREFIX stay, while NLS goes although it is not in the SERVICE set. COMMFULL
    // without COMM still counts as communication tracing.
    struct Case {
        const char *list;
        int rc;
        std::set<int> on;
        hvBool_t comm;
    } cases[] = {
        {"comm", 0, {TR_COMM, TR_TIMESTAMP, TR_PREFIX}, bTrue},
        {"COMM -COMM", 0, {TR_TIMESTAMP, TR_PREFIX}, bFalse},
        {"  GENERAL   txn ", 0, {TR_GENERAL, TR_TXN, TR_TIMESTAMP, TR_PREFIX}, bFalse},
        {"ALL", 0, allBut(instr), bTrue},
        {"SERVICE", 0, service, bTrue},
        {"DEVELOP", 0, develop, bTrue},
        {"ALL -SERVICE", 0, {TR_TIMESTAMP, TR_PREFIX}, bFalse},
        {"ALLPROC", 0, {TR_INCR, TR_TXN, TR_POLICY, TR_DIROPS, TR_FILEOPS, TR_FIOATTRIBS,
                        TR_SESSION, TR_VERBINFO, TR_SESSVERB, TR_VERBADMIN, TR_TIMESTAMP, TR_PREFIX},
         bFalse},
        {"PERFORM ALLCOMM", 0, {TR_CONFIG, TR_STATS, TR_INSTR_CLIENT_DETAIL, TR_COMM, TR_TIMESTAMP,
                                TR_PREFIX}, bTrue},
        {"INSTR_CLIENT ALL", 0, allBut(instr), bTrue},
        {"COMMFULL BOGUS GENERAL", -1, {TR_COMMFULL, TR_TIMESTAMP, TR_PREFIX}, bTrue},
        {"-", -1, {TR_TIMESTAMP, TR_PREFIX}, bFalse},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        // Deleting the object also clears the flags, so nothing from the previous case, or from
        // SetUp's object, reaches this one.
        delete_TraceObject();
        ASSERT_EQ(new_TraceObject(), 0u);
        EXPECT_EQ(trEnable(c.list), c.rc);
        EXPECT_EQ(flagsOn(), c.on);
        EXPECT_EQ(trIsCommTracingEnabled(), c.comm);
        // Holds for the failing lists too: a bad name does not switch tracing off.
        EXPECT_TRUE(trGetTraceState());
    }
}

TEST_F(TraceFlags, FirstEnableOnlyOnceAndErrnoKept)
{
    EXPECT_EQ(trEnable("GENERAL"), 0);
    // SetUp has zeroed Trace, so these two flags can come from nothing but this first enable.
    EXPECT_TRUE(Trace[TR_TIMESTAMP] && Trace[TR_PREFIX]);
    EXPECT_EQ(trEnable("-TIMESTAMP"), 0);
    // A known value is planted so that a change made on the failing path would show.
    errno = EBADF;
    EXPECT_EQ(trEnable("COMM NOSUCHFLAG"), -1);
    EXPECT_EQ(errno, EBADF);
    // TIMESTAMP was taken off by the second call, and the third must not bring the defaults back.
    EXPECT_FALSE(Trace[TR_TIMESTAMP]);
    EXPECT_TRUE(Trace[TR_PREFIX] && Trace[TR_COMM] && Trace[TR_GENERAL]);
}

TEST_F(TraceFlags, SequenceNumberCountsEveryChange)
{
    // An enable, a test flag list and a reset each count as one change, which gives the 3 expected
    // below.
    uint16 seq = trGetSeqNum();
    trEnable("GENERAL");
    trProcTestFlags("NODATA");
    trReset();
    // seq + 3 is computed as int, so the cast is needed for the wrap: from 65534 the counter
    // reaches 1, not 65537.
    EXPECT_EQ(trGetSeqNum(), (uint16)(seq + 3));
    // The highest uint16 value; one more change must wrap to 0.
    trSetSeqNum(65535);
    trEnable("GENERAL");
    EXPECT_EQ(trGetSeqNum(), 0);
}

TEST_F(TraceFlags, ResetKeepsOnlyTimestampAndPrefix)
{
    // INSTR is named separately because ALL leaves the instrumentation flags off.
    trEnable("ALL PID TIMESTAMP PREFIX INSTR");
    trReset();
    EXPECT_EQ(flagsOn(), (std::set<int>{TR_TIMESTAMP, TR_PREFIX}));
    EXPECT_EQ(trGet(), stderr);
    EXPECT_STREQ(trGetTraceFileName(), "");
    trInstrDetailReset();
    // TearDown calls trClose and delete_TraceObject again afterwards, so both must cope with an
    // object that is already gone.
    delete_TraceObject();
    EXPECT_TRUE(flagsOn().empty());
    EXPECT_EQ(getGlobalTraceObject(), nullptr);
    EXPECT_FALSE(isTraceInitialized());
}

TEST_F(TraceFlags, TestFlagsWithValues)
{
    // SetUp clears Trace but not trTestVec, which is global, so this test clears it here and again
    // at its end.
    memset(trTestVec, 0, sizeof(trTestVec));
    // A literal: the list must not be changed in place.
    EXPECT_EQ(trProcTestFlags("polldelaytime:250 NODATA"), 0);
    EXPECT_EQ(trTestVec[TF_POLLDELAYTIME].set, 1);
    EXPECT_EQ(trTestVec[TF_POLLDELAYTIME].value, 250);
    EXPECT_EQ(trTestVec[TF_NODATA].set, 1);
    // A flag given without a value has value 0; the set member is what tells it from a flag not
    // given.
    EXPECT_EQ(trTestVec[TF_NODATA].value, 0);
    EXPECT_EQ(trTestVec[TF_ENDTXN].set, 0);

    // Later lists add to what is set; a non-number counts as 0, an overflow is held at the limit.
    EXPECT_EQ(trProcTestFlags("RETURNRC:abc CONFIRMINIT:99999999999 ENDTXN:-4"), 0);
    EXPECT_EQ(trTestVec[TF_POLLDELAYTIME].value, 250);
    EXPECT_EQ(trTestVec[TF_RETURNRC].set, 1);
    EXPECT_EQ(trTestVec[TF_RETURNRC].value, 0);
    // 99999999999 is above INT32_MAX, 2147483647.
    EXPECT_EQ(trTestVec[TF_CONFIRMINIT].value, INT32_MAX);
    EXPECT_EQ(trTestVec[TF_ENDTXN].value, -4);

    uint16 seq = trGetSeqNum();
    testing::internal::CaptureStderr();
    EXPECT_EQ(trProcTestFlags("DISABLENQR NOSUCH:3 ANSIDISPLAY"), -1);
    std::string err = testing::internal::GetCapturedStderr();
    // The message carries the name without its ":3" part.
    EXPECT_EQ(err, "Trace flag: 'NOSUCH' not a valid trace flag\n");
    EXPECT_EQ(trTestVec[TF_DISABLENQR].set, 1);
    EXPECT_EQ(trTestVec[TF_ANSIDISPLAY].set, 0);
    // The failed list does not count as a change, although DISABLENQR before the bad name was set.
    EXPECT_EQ(trGetSeqNum(), seq);

    // The aggregate works in lower case too and hands its value to every entry.
    EXPECT_EQ(trProcTestFlags("all:7"), 0);
    for (int i = 0; i < TF_NUM_FLAGS; i++) {
        EXPECT_EQ(trTestVec[i].set, 1) << i;
        EXPECT_EQ(trTestVec[i].value, 7) << i;
    }
    memset(trTestVec, 0, sizeof(trTestVec));
}

TEST_F(TraceFlags, NamesByNumberAndTheEnabledListing)
{
    EXPECT_STREQ(trFlagName(TR_DFS), "DFS");
    EXPECT_STREQ(trFlagName(TR_95REGISTRY), "95REGISTRY");
    EXPECT_STREQ(trFlagName(58), "UNKNOWN");
    EXPECT_STREQ(trFlagName(12), "UNKNOWN");

    trEnable("COMM TXN");
    testing::internal::CaptureStdout();
    EXPECT_EQ(trStatus(0x100 | 101), 0);
    std::string on = testing::internal::GetCapturedStdout();
    // Matching the four lines as one text also checks that they are in alphabetical order with
    // nothing between them. PREFIX and TIMESTAMP come from the first enable.
    EXPECT_NE(on.find("          COMM\n          PREFIX\n          TIMESTAMP\n          TXN\n"),
              std::string::npos) << on;

    testing::internal::CaptureStdout();
    trStatus(102);
    std::string off = testing::internal::GetCapturedStdout();
    // Entries without a name stand directly before ADMIN instead of being sorted among the names.
    EXPECT_NE(off.find("          UNKNOWN\n          UNKNOWN\n          ADMIN\n"), std::string::npos);
    // The blanks in front and the newline behind keep longer names such as COMMDETAIL from
    // matching.
    EXPECT_EQ(off.find("          COMM\n"), std::string::npos);

    // No listing where trace output could not go either.
    trBegin("STDOUT");
    trSetNoStdout();
    testing::internal::CaptureStdout();
    trStatus(101);
    trStatus(103);
    trQuery();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
