// The command-line parser of hvkc: command and subcommand words, operand limits, options, quoting, the joined line.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "client/clc/clcparse.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvcmain.h"
#include "client/clc/hvkccb.h"
#include "common/mem/hvkem.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "clcparse_test.cpp";

namespace {

class ClcParse : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitHvkcCB(&hvkcCb);
        optionObjectP = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, optionObjectP);
    }
    void TearDown() override
    {
        if (hvkcCb.operands != nullptr)
            HV_FREE(hvkcCb.operands);
        hvkcCb.operands = nullptr;
        delete_optionObject(optionObjectP);
        optionObjectP = nullptr;
    }
    // Parses text as the first command of the process.
    int parse(const std::string &text)
    {
        hvkcCb.loopFlag = 0;
        hvkcCb.macroDepth = 0;
        snprintf(hvkcCb.commandLine, sizeof(hvkcCb.commandLine), "%s", text.c_str());
        char prog[] = "hvkc";
        char *argv[] = {prog, nullptr};
        return clcParseCmdLine(1, argv, nullptr);
    }
    std::vector<std::string> operands()
    {
        std::vector<std::string> out;
        for (int32 i = 0; i < hvkcCb.operandCount; i++)
            out.push_back(hvkcCb.operands[i]);
        return out;
    }
};

struct ParseCase {
    std::string line;
    int result;
    int32 command;
    int32 sub;
};

TEST_F(ClcParse, CommandWordsOptionsAndLimits)
{
    const std::string n64(64, 'N'), n65(65, 'N');
    std::string ops20, ops21;
    for (int i = 0; i < 20; i++)
        ops20 += " /f" + std::to_string(i);
    ops21 = ops20 + " /f20";
    const ParseCase cases[] = {
        {"q ba /x", 0, CMD_QUERY, QRY_BACKUP},
        {"Q BA /x", 0, CMD_QUERY, QRY_BACKUP},
        {"q ses", 0, CMD_QUERY, QRY_SESSION},
        {"res /a", 0, CMD_RESTORE, 0},
        {"REST /a", 0, CMD_RESTORE, 0},
        {"resta restore", 0, CMD_RESTART, SUB_RESTORE},
        {"re /a", -1, CMD_LOOP, 0},              // not a command: LOOP, which takes no operand
        {"", 0, CMD_LOOP, 0},                    // no command at all: the default command
        {"i", 0, CMD_INCREMENTAL, 0},
        {"\x1b", 0, CMD_ESCAPE, 0},
        {"q", -1, CMD_QUERY, 0},
        {"q -subdir=yes", -1, CMD_QUERY, 0},
        {"q nosuch", -1, CMD_QUERY, 0},
        {"q access -subdir=yes", 400, CMD_QUERY, QRY_ACCESS},
        {"q access /x", -1, CMD_QUERY, QRY_ACCESS},
        {"q ses /x /y", -1, CMD_QUERY, QRY_SESSION},
        {"sel /a -latest", -1, CMD_SELECTIVE, 0},
        {"sel /a -nosuchoption", 400, CMD_SELECTIVE, 0},
        {"sel /a -language=en", 400, CMD_SELECTIVE, 0},
        {"restore /a -pick -latest", 1, CMD_RESTORE, 0},
        {"restore /a -dirsonly -filesonly", 1, CMD_RESTORE, 0},
        {"restore /a /b /c", -1, CMD_RESTORE, 0},
        {"restore /a -pp=nob", 400, CMD_RESTORE, 0},
        {"restore /a -fromnode=" + n64, 0, CMD_RESTORE, 0},
        {"restore /a -fromnode=" + n65, -1, CMD_RESTORE, 0},
        {"restore /a -fromnode=", -1, CMD_RESTORE, 0},
        {"restore /a -fromdate=notadate", -1, CMD_RESTORE, 0},
        {"incr" + ops20, 0, CMD_INCREMENTAL, 0},
        {"incr" + ops21, -1, CMD_INCREMENTAL, 0},
        {"set access a b c d e", 0, CMD_SET, SET_ACCESS},
        {"set access a b c d e f", -1, CMD_SET, SET_ACCESS},
        {"set password a b c", 0, CMD_SET, SET_PASSWORD},
        {"set password a b c d", -1, CMD_SET, SET_PASSWORD},
        {"help x", -1, CMD_HELP, 0},
        {"macro a b", -1, CMD_MACRO, 0},
        {"sel \"/a b", 177, CMD_SELECTIVE, 0},
        {"sel -description=\"open", 177, CMD_SELECTIVE, 0},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.result, parse(c.line));
        EXPECT_EQ(c.command, hvkcCb.commandId);
        if (c.sub != 0) {
            EXPECT_EQ(c.sub, hvkcCb.subCommandId);
        }
    }
}

TEST_F(ClcParse, PreservePathWords)
{
    const struct { const char *value; int result; uint16 pp; } cases[] = {
        {"sub", 0, 1}, {"PARTIAL", 0, 1}, {"complete", 0, 2}, {"all", 0, 2}, {"none", 0, 0},
        {"flat", 0, 0}, {"nobase", 0, 3}, {"nob", 400, 1}, {"xyz", 400, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.result, parse(std::string("restore /a -pp=") + c.value));
        EXPECT_EQ(c.pp, hvkcCb.preservePath);
    }
    EXPECT_EQ(0, parse("restore /a -preservepath=nobase"));
    EXPECT_EQ(3, hvkcCb.preservePath);
}

TEST_F(ClcParse, OperandsAreUnquotedInPlaceAndFlagsSet)
{
    ASSERT_EQ(0, parse("retrieve /r -description=\"two words\""));
    EXPECT_STREQ("two words", hvkcCb.description);
    EXPECT_EQ((std::vector<std::string>{"/r"}), operands());
    ASSERT_EQ(0, parse("restore \"/a b/c d\" '/x' -inactive -fromowner=joe"));
    EXPECT_EQ((std::vector<std::string>{"/a b/c d", "/x"}), operands());
    EXPECT_EQ(1, hvkcCb.inactive);
    EXPECT_STREQ("joe", hvkcCb.fromOwner);
    // Every parse starts from fresh per-command fields.
    ASSERT_EQ(0, parse("restore /y"));
    EXPECT_EQ(0, hvkcCb.inactive);
    EXPECT_STREQ("", hvkcCb.fromOwner);
    EXPECT_EQ((std::vector<std::string>{"/y"}), operands());
    ASSERT_EQ(0, parse("q ba /z"));
    EXPECT_EQ((std::vector<std::string>{"ba", "/z"}), operands());
}

TEST_F(ClcParse, OrdinaryOptionsReachTheOptionValues)
{
    ASSERT_EQ(0, parse("q ses -tcpport=2345"));
    EXPECT_EQ(2345, optionObjectP->values->tcpport);
    EXPECT_EQ(400, parse("q ses -tcpport=12"));
}

TEST(ClcRemake, JoinsQuotesAndHidesThePassword)
{
    char a0[] = "hvkc", a1[] = "q", a2[] = "a b", a3[] = "-descr=x y", a4[] = "-pass=abc",
         a5[] = "-passw";
    char *argv[] = {a0, a1, a2, a3, a4, a5, nullptr};
    char text[CLC_LINE_SIZE] = "";
    EXPECT_EQ(0, remakeCmdLineChecked(6, text, argv));
    EXPECT_STREQ("q \"a b\" -descr=\"x y\" -pass=abc -passw ", text);
    EXPECT_STREQ("-pass=", argv[4]);
    EXPECT_EQ(0, memcmp(a4, "-pass=\0\0\0", sizeof(a4)));
    EXPECT_STREQ("-descr=x y", argv[3]);

    // SET PASSWORD's operands are passwords too, however the command is abbreviated; the
    // options beside them stay, and another SET keeps its operands.
    char s1[] = "set", s2[] = "pas", s3[] = "OldPw", s4[] = "-quiet", s5[] = "NewPw";
    char *setArgv[] = {a0, s1, s2, s3, s4, s5, nullptr};
    char text3[CLC_LINE_SIZE] = "";
    EXPECT_EQ(0, remakeCmdLineChecked(6, text3, setArgv));
    EXPECT_STREQ("set pas OldPw -quiet NewPw ", text3);
    EXPECT_EQ(0, memcmp(s3, "\0\0\0\0\0", sizeof(s3)));
    EXPECT_EQ(0, memcmp(s5, "\0\0\0\0\0", sizeof(s5)));
    EXPECT_STREQ("-quiet", s4);
    char t1[] = "set", t2[] = "access", t3[] = "backup";
    char *accessArgv[] = {a0, t1, t2, t3, nullptr};
    char text4[CLC_LINE_SIZE] = "";
    EXPECT_EQ(0, remakeCmdLineChecked(4, text4, accessArgv));
    EXPECT_STREQ("backup", t3);

    std::string big(CLC_LINE_SIZE, 'x');
    char *longArgv[] = {a0, &big[0], nullptr};
    char text2[CLC_LINE_SIZE] = "";
    EXPECT_EQ(1, remakeCmdLineChecked(2, text2, longArgv));
}

TEST(ClcUtil, NumbersAndErrorMessages)
{
    int v = -1;
    EXPECT_EQ(0, Num2Int("12", &v));
    EXPECT_EQ(12, v);
    EXPECT_EQ(1, Num2Int("1x", &v));
    EXPECT_EQ(1, Num2Int("-3", &v));
    EXPECT_EQ(1, Num2Int("", &v));
    EXPECT_EQ(1, Num2Int("99999999999", &v));

    const struct { int32 rc; unsigned msg; int byte; } cases[] = {
        {0, 0, 0}, {121, 0, 0}, {144, 0, 0}, {159, 0, 0}, {137, 1025, 0}, {-416, 1457, 0},
        {-415, 1458, 0}, {16, 1316, 0}, {53, 1353, 0}, {115, 14015, 1}, {300, 14014, 1},
        {256, 14014, 0}, {500, 1029, 0}, {-50, 1017, 0},
        // Each refusal of a server's name by its own reason; a full server store by its own.
        {RC_UNSAFE_SERVER_NAME, 14038, 0}, {RC_UNUSABLE_SERVER_NAME, 14039, 0},
        {RC_SERVER_COPY_DAMAGED, 14040, 0},
        {RC_NOT_A_DIRECTORY, 14029, 0}, {RC_PATH_TOO_LONG, 14031, 0}, {11, 1311, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rc);
        int withByte = -1, nameOnly = -1;
        EXPECT_EQ(c.msg, clcErrorMessage(c.rc, &withByte, &nameOnly));
        if (c.msg != 0) {
            EXPECT_EQ(c.byte, withByte);
        }
    }
    (void)trSrcFile;
}

}  // namespace
