// The call-sequence table through call sequences: each step checks and, when the call may run, commits, as every checked call does.
#include <gtest/gtest.h>
#include <vector>
#include "api/apiint.h"
#include "test/api/apifixture.h"

namespace {

struct Step {
    int16 event;
    int16 rc;
};

struct Sequence {
    const char *what;
    uint16 start;
    std::vector<Step> steps;
    uint16 end;
};

// A call whose own work succeeds: check, then commit.
int16 call(Anchor *anchor, int16 event)
{
    int16 rc = anRunStateMachine(anchor, event);
    return rc != 0 ? rc : anFinishStateMachine(anchor);
}

const Sequence sequences[] = {
    {"send right after BeginTxn without a class", 9, {{3, 0}, {20, 2041}}, 11},
    {"BindMC then BeginTxn then send", 9, {{4, 0}, {3, 0}, {20, 0}}, 8},
    {"BindMC inside the transaction allows the send", 9, {{3, 0}, {4, 0}, {20, 0}}, 8},
    {"abort vote inside an object returns to 9", 9, {{4, 0}, {3, 0}, {20, 0}, {24, 0}}, 9},
    {"commit vote inside an object is out of sequence", 9, {{4, 0}, {3, 0}, {20, 0}, {12, 2041}}, 8},
    {"a whole object, then commit keeps the class", 9,
     {{4, 0}, {3, 0}, {20, 0}, {19, 0}, {19, 0}, {11, 0}, {12, 0}}, 10},
    {"BindMC in 10 and 12 keeps the state", 9, {{4, 0}, {4, 0}, {3, 0}, {4, 0}}, 12},
    {"GetNextQObj without a query", 9, {{14, 2041}}, 9},
    {"a query without a class", 9, {{2, 0}, {14, 0}, {14, 0}, {10, 0}}, 9},
    {"a query with a class returns to 10", 9, {{4, 0}, {2, 0}, {14, 0}, {10, 0}}, 10},
    {"a restore object by object", 9, {{1, 0}, {15, 0}, {13, 0}, {9, 0}, {15, 0}, {8, 0}}, 9},
    {"a restore with a class returns to 10", 9, {{4, 0}, {1, 0}, {15, 0}, {13, 0}, {8, 0}}, 10},
    {"state 9 accepts ChangePW", 9, {{5, 0}}, 9},
    {"state 13 accepts ChangePW and goes to 9", 13, {{5, 0}}, 9},
    {"state 13 refuses BeginTxn", 13, {{3, 2041}}, 13},
    {"commit and abort of an empty transaction", 9, {{3, 0}, {12, 0}, {3, 0}, {24, 0}}, 9},
    {"no nested transaction", 9, {{3, 0}, {3, 2041}}, 11},
    {"events 17 and 23 stand in the table", 9, {{17, 0}, {23, 0}, {4, 0}, {17, 0}}, 10},
    {"events 16 and 27 do not", 9, {{16, 2041}, {27, 2041}}, 9},
    {"the small calls of an idle session", 10, {{26, 0}, {28, 0}, {29, 0}, {30, 0}, {31, 0}}, 10},
    {"file-space calls only outside a transaction", 9, {{18, 0}, {22, 0}, {6, 0}, {3, 0}, {18, 2041}}, 11},
    {"delete inside a transaction", 9, {{3, 0}, {7, 0}, {4, 0}, {7, 0}, {25, 0}}, 12},
    {"a state without rows", 1, {{21, 2041}}, 1},
};

class CallSequence : public apitest::ApiDir {
protected:
    Anchor *anchor = nullptr;

    void SetUp() override
    {
        apitest::ApiDir::SetUp();
        ASSERT_EQ(0, hvkSetUp(0, nullptr));
        ASSERT_EQ(0, anCreateAnchor(&anchor));
    }
};

TEST_F(CallSequence, SequencesEndInTheirStates)
{
    for (const Sequence &s : sequences) {
        SCOPED_TRACE(s.what);
        anchor->sessBlk->curState = s.start;
        anchor->sessBlk->pendState = 0;
        for (const Step &st : s.steps)
            EXPECT_EQ(st.rc, call(anchor, st.event)) << "event " << st.event;
        EXPECT_EQ(s.end, anchor->sessBlk->curState);
    }
}

TEST_F(CallSequence, AFailedCallLeavesTheStateAndTheNextCheckOverwritesItsPending)
{
    // hvkBindMC passes the check, then fails on the record's version.
    ApiObjName name{};
    snprintf(name.fs, sizeof(name.fs), "/fs");
    snprintf(name.ll, sizeof(name.ll), "/f");
    name.objType = HVK_OBJ_FILE;
    ApiMcBindKey key{};
    key.version = 7;
    EXPECT_EQ(2065, hvkBindMC(1, &name, HVK_SEND_BACKUP, &key));
    EXPECT_EQ(9, anchor->sessBlk->curState);
    EXPECT_EQ(10, anchor->sessBlk->pendState);
    // The next call is checked against the old state: 9 takes BeginTxn to 11, not 12.
    EXPECT_EQ(0, call(anchor, 3));
    EXPECT_EQ(11, anchor->sessBlk->curState);
    EXPECT_EQ(2041, call(anchor, 20));
    EXPECT_EQ(115, anFinishStateMachine(anchor));
}

TEST_F(CallSequence, TerminateIsAcceptedInEveryStateAndTheHandleIsGoneAfterwards)
{
    for (uint16 state = 2; state <= 13; state++) {
        SCOPED_TRACE(state);
        if (anchor == nullptr) {
            ASSERT_EQ(0, anCreateAnchor(&anchor));
        }
        anchor->sessBlk->curState = state;
        ASSERT_EQ(0, hvkTerminate(1));
        EXPECT_EQ(nullptr, globalAnchor);
        anchor = nullptr;
        ApiSessInfo info{};
        info.version = 1;
        EXPECT_EQ(2014, hvkQuerySessInfo(1, &info));
        EXPECT_EQ(2014, hvkTrace(1, "gone"));
        EXPECT_EQ(0, hvkTerminate(7));  // no session at all
    }
    // A new handle starts afresh: number 1, state 9.
    ASSERT_EQ(0, anCreateAnchor(&anchor));
    EXPECT_EQ(1u, anchor->handle);
    EXPECT_EQ(9, anchor->sessBlk->curState);
}

TEST_F(CallSequence, LookupOnlyCallsWorkInEveryState)
{
    ApiSessInfo info{};
    for (uint16 state = 2; state <= 13; state++) {
        SCOPED_TRACE(state);
        anchor->sessBlk->curState = state;
        EXPECT_EQ(0, hvkTrace(1, "state"));
        EXPECT_EQ(0, hvkTrace(1, ""));
        info.version = 1;
        // Found and looked at (no session object here), never refused by the sequence.
        EXPECT_EQ(2006, hvkQuerySessInfo(1, &info));
        info.version = 2;
        EXPECT_EQ(2065, hvkQuerySessInfo(1, &info));
        EXPECT_EQ(state, anchor->sessBlk->curState);
    }
}

TEST_F(CallSequence, HandlesAreOneAtATime)
{
    Anchor *second = nullptr;
    EXPECT_EQ(2041, anCreateAnchor(&second));
    EXPECT_EQ(2014, anFindAnchor(2, &second));
    anchor->magic = 0x12345678;
    EXPECT_EQ(2014, anFindAnchor(1, &second));
    anchor->magic = AN_MAGIC;
    EXPECT_EQ(109, anRunStateMachine(nullptr, 3));
    EXPECT_EQ(109, anFinishStateMachine(nullptr));
    // The set-up cannot be cleaned up or repeated under a live handle.
    EXPECT_EQ(2041, hvkCleanUp(0));
    EXPECT_EQ(2041, hvkSetUp(0, nullptr));
    EXPECT_EQ(0, anDeleteAnchor(1));
    EXPECT_EQ(0, hvkCleanUp(0));
    EXPECT_EQ(0, hvkTerminate(1));  // no session at all
    ASSERT_EQ(0, hvkSetUp(0, nullptr));
    ASSERT_EQ(0, anCreateAnchor(&anchor));
    EXPECT_EQ(2014, hvkTerminate(2));
    EXPECT_EQ(0, hvkTerminate(1));
}

}  // namespace
