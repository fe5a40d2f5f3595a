// RESTORE's choice of a restartable restore: quit, numbers outside the list asked again, the entry chosen.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "client/clc/clcrest.h"
#include "client/clc/hvkccb.h"
#include "common/ba/restobj.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "test/client/clc/clcfixture.h"

namespace {

// Runs ChooseRestartSession on a list of three restartable entries, feeding answers through
// standard input and checking the return code, the entry handed out and the messages gathered in
// shown. SetUp builds the list once and every row of the table uses it, so a choice must leave the
// entries and their order unchanged.
class ChooseRestart : public ClcPromptTest {
protected:
    RestartList_t *list = nullptr;

    void SetUp() override
    {
        ClcPromptTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so the derived one has to
        // stop by itself.
        if (HasFatalFailure())
            return;
        hvkcCb.stdoutRedirected = 1;
        list = new_RestartList();
        ASSERT_NE(nullptr, list);
        for (const char *source : {"/home/a/*", "/home/b/*", "/home/c/*"})
            ASSERT_NE(nullptr, add(source));
    }
    void TearDown() override
    {
        delete_RestartList(list);
        ClcPromptTest::TearDown();
    }
    RestartEntry_t *add(const char *source)
    {
        nqrOptions_t record{};
        uint8 block[64] = {1, 2, 1};
        size_t n = strlen(source) + 1;
        block[3] = (uint8)(n >> 8);
        block[4] = (uint8)n;
        memcpy(block + 5, source, n);
        block[5 + n] = block[6 + n] = 0;
        return list->AddRestartItem(list, &record, block, (uint32)(7 + n), "NODE1", "ann");
    }
};

TEST_F(ChooseRestart, AnswersAndPositions)
{
    // Positions start at 1, so with three entries 0 and 4 are each refused before 1 picks the
    // first.
    struct {
        const char *answers;
        int result;
        const char *chosen;   // source of the entry chosen
        int refusals;         // times message 1511 is shown
    } cases[] = {
        {"q\n", 101, nullptr, 0},
        {"2\n", 0, "/home/b/*", 0},
        {"3\n", 0, "/home/c/*", 0},
        {"0\n4\n1\n", 0, "/home/a/*", 2},
        {"", 101, nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answers);
        shown.clear();
        input(c.answers);
        RestartEntry_t *e = nullptr;
        EXPECT_EQ(c.result, ChooseRestartSession(list, &e, 0));
        if (c.chosen != nullptr) {
            ASSERT_NE(nullptr, e);
            EXPECT_STREQ(c.chosen, e->source);
        }
        int refusals = 0;
        for (size_t p = 0; (p = shown.find("VEQ1511I", p)) != std::string::npos; p++)
            refusals++;
        EXPECT_EQ(c.refusals, refusals) << shown;
        if (c.result == 101) {
            EXPECT_NE(std::string::npos, shown.find("VEQ1074I")) << shown;
        }
    }
}

}  // namespace
