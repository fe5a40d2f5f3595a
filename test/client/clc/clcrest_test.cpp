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

namespace {

std::string gShown;
void capture(const char *text)
{
    gShown += text;
}

class ChooseRestart : public ::testing::Test {
protected:
    int savedStdin = -1;
    char path[128] = "";
    RestartList_t *list = nullptr;

    void SetUp() override
    {
        nlOutputRoutine_t routines[NL_SEVERITIES];
        for (auto &r : routines)
            r = capture;
        ASSERT_NE(nullptr, newNlsGlobalObject(routines));
        char repo[NL_REPOSITORY_NAME_SIZE] = "";
        ASSERT_EQ(0, nlinit(repo, 10, nullptr, HV_TEST_CATALOG_DIR));
        gShown.clear();
        savedStdin = dup(0);
        ASSERT_GE(savedStdin, 0);
        hvkcCb.stdoutRedirected = 1;
        list = new_RestartList();
        ASSERT_NE(nullptr, list);
        for (const char *source : {"/home/a/*", "/home/b/*", "/home/c/*"})
            ASSERT_NE(nullptr, add(source));
    }
    void TearDown() override
    {
        delete_RestartList(list);
        dup2(savedStdin, 0);
        close(savedStdin);
        clearerr(stdin);
        if (path[0] != '\0')
            unlink(path);
        nlterm();
        destroyNlsGlobalObject();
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
    void input(const std::string &text)
    {
        if (path[0] != '\0')
            unlink(path);
        snprintf(path, sizeof(path), "%s/clcrest-XXXXXX", getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ((ssize_t)text.size(), write(fd, text.data(), text.size()));
        lseek(fd, 0, SEEK_SET);
        dup2(fd, 0);
        close(fd);
        clearerr(stdin);
    }
};

TEST_F(ChooseRestart, AnswersAndPositions)
{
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
        gShown.clear();
        input(c.answers);
        RestartEntry_t *e = nullptr;
        EXPECT_EQ(c.result, ChooseRestartSession(list, &e, 0));
        if (c.chosen != nullptr) {
            ASSERT_NE(nullptr, e);
            EXPECT_STREQ(c.chosen, e->source);
        }
        int refusals = 0;
        for (size_t p = 0; (p = gShown.find("VEQ1511I", p)) != std::string::npos; p++)
            refusals++;
        EXPECT_EQ(c.refusals, refusals) << gShown;
        if (c.result == 101) {
            EXPECT_NE(std::string::npos, gShown.find("VEQ1074I")) << gShown;
        }
    }
}

}  // namespace
