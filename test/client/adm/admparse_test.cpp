// Keyword matching over the option table at and below each minimum, the string parser's quotes and comments, tokens, macro parameters and the redirection cut.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "client/adm/admloop.h"
#include "client/adm/admopts.h"
#include "common/opt/optobj.h"
#include "common/opt/opttable.h"
#include "test/client/adm/admfixture.h"

namespace {

class AdmParseTest : public AdmTest {};

TEST_F(AdmParseTest, OptionTableAtAndBelowItsMinimums)
{
    for (int i = 0; i < admOptionCount; i++) {
        const admOption_t &o = admOptions[i];
        char keyword[256];
        admWord(o.keywordMsg, keyword, sizeof(keyword));
        ASSERT_NE('\0', keyword[0]) << o.keywordMsg;
        std::string value = o.needsValue ? "=v" : "";
        std::string at = std::string(keyword, (size_t)o.minimum);
        EXPECT_TRUE(ValidateParam((at + value).c_str(), keyword, o.minimum, o.needsValue,
                                  o.maxValue))
            << keyword;
        // The first row it matches is its own (the table's order keeps them apart).
        int row = admMatchOption((at + value).c_str());
        EXPECT_EQ(o.id, admOptions[row].id) << at;
        std::string lower = at;
        for (char &c : lower)
            c = (char)tolower(c);
        EXPECT_EQ(o.id, admOptions[admMatchOption((lower + value).c_str())].id) << lower;
        EXPECT_TRUE(ValidateParam((std::string(keyword) + value).c_str(), keyword, o.minimum,
                                  o.needsValue, o.maxValue));
        if (o.minimum > 1) {
            std::string below(keyword, (size_t)o.minimum - 1);
            EXPECT_FALSE(ValidateParam((below + value).c_str(), keyword, o.minimum,
                                       o.needsValue, o.maxValue))
                << below;
        }
        EXPECT_FALSE(ValidateParam((std::string(keyword) + "X" + value).c_str(), keyword,
                                   o.minimum, o.needsValue, o.maxValue));
    }
    // Values: required where the row wants one, bounded by its maximum.
    EXPECT_EQ(-1, admMatchOption("ID"));
    EXPECT_EQ(-1, admMatchOption("id="));
    EXPECT_EQ(ADMOPT_ID, admOptions[admMatchOption(("id=" + std::string(32, 'a')).c_str())].id);
    EXPECT_EQ(-1, admMatchOption(("id=" + std::string(33, 'a')).c_str()));
    EXPECT_EQ(ADMOPT_OUTFILE, admOptions[admMatchOption("outfile=x")].id);
    EXPECT_EQ(ADMOPT_REDIRECT, admOptions[admMatchOption("outfile")].id);
    EXPECT_EQ(ADMOPT_ITEMCOMMIT, admOptions[admMatchOption("i")].id);
    EXPECT_EQ(-1, admMatchOption("language=en"));
    EXPECT_FALSE(ValidateParam(std::string(1000, 'A').c_str(), "AAAA", 1, 0, 0));
}

TEST_F(AdmParseTest, ParseStringQuotesAndComments)
{
    char out[64];
    EXPECT_EQ(5, ParseString(out, "a 'b'"));
    EXPECT_EQ(-1, ParseString(out, "a 'b"));
    EXPECT_EQ(7, ParseString(out, "a/*x*/b"));
    EXPECT_STREQ("a/*x*/b", out);
    adm.macrolevel = 1;
    EXPECT_EQ(2, ParseString(out, "a/*x*/b"));
    EXPECT_STREQ("ab", out);
    EXPECT_EQ(-2, ParseString(out, "a /* open"));
    EXPECT_EQ(9, ParseString(out, "'/*x*/' b"));
    adm.macrolevel = 0;
    char up[] = "query 'mixed Case' node";
    UpperCase(up);
    EXPECT_STREQ("QUERY 'mixed Case' NODE", up);
}

TEST_F(AdmParseTest, TokensAndMacroParameters)
{
    char t[16];
    EXPECT_STREQ("two", GetAToken(t, "one  two three", 2, sizeof(t)));
    EXPECT_STREQ("'a b'", GetAToken(t, "x 'a b' y", 2, sizeof(t)));
    EXPECT_STREQ("", GetAToken(t, "x 'a b y", 2, sizeof(t)));
    EXPECT_STREQ("", GetAToken(t, "x", 2, sizeof(t)));
    EXPECT_STREQ("", GetAToken(t, "x", 0, sizeof(t)));
    EXPECT_STREQ("abc", GetAToken(t, "abcdef", 1, 4));
    char out[ADM_FULLCMD_SIZE + 1];
    EXPECT_EQ(0, admSubstitute("register node %1 %2 %3 '%1'", "macro m.mac N1 P1", out,
                               sizeof(out)));
    EXPECT_STREQ("register node N1 P1  '%1'", out);
    std::string big(1400, 'x');
    EXPECT_EQ(ADM_RC_PARAMS,
              admSubstitute("%1 %1", ("macro m " + big).c_str(), out, sizeof(out)));
}

TEST_F(AdmParseTest, RedirectionClauseIsCut)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"query node > out.txt", "query node"},
        {"query node >> out.txt", "query node"},
        {"query node \\> out.txt", "query node  > out.txt"},
        {"query node>x", "query node>x"},
    };
    for (const Case &c : cases) {
        char cmd[128];
        snprintf(cmd, sizeof(cmd), "%s", c.in);
        admCutRedirection(cmd);
        EXPECT_STREQ(c.out, cmd) << c.in;
    }
}

// The command line over an option object of the test, its output caught.
class AdmCommandLineTest : public AdmTest {
protected:
    void SetUp() override
    {
        AdmTest::SetUp();
        optionObjectP = new_optionObject(ctCLAdmin, nullptr);
        ASSERT_NE(nullptr, optionObjectP);
    }
    void TearDown() override
    {
        delete_optionObject(optionObjectP);
        optionObjectP = nullptr;
        AdmTest::TearDown();
    }
    int parse(std::vector<std::string> args, std::string *printed = nullptr)
    {
        args.insert(args.begin(), "hvkadmc");
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = 0;
        std::string out = admPrinted([&] { rc = admParseCommandLine((int)args.size(), argv.data()); });
        if (printed != nullptr)
            *printed = out;
        return rc;
    }
};

TEST_F(AdmCommandLineTest, CommandAssemblyAndItsLimits)
{
    std::string out;
    // After the first command word every argument is part of the command, options included.
    EXPECT_EQ(0, parse({"-id=admin", "-pa=secret", "q", "-comma", "node"}));
    EXPECT_STREQ("q -comma node", adm.fullcmd);
    EXPECT_EQ(0, adm.commadelim);
    EXPECT_EQ(ADM_MODE_BATCH, adm.mode);
    EXPECT_STREQ("ADMIN", optionObjectP->values->nodeName);
    EXPECT_STREQ("SECRET", optionObjectP->values->curVerifier);

    struct Case {
        const char *what;
        std::vector<std::string> args;
        int rc;
        const char *msg;
    } cases[] = {
        {"an argument of 1000 characters", {"-id=a", "-pa=b", std::string(1000, 'x')}, 0, nullptr},
        {"an argument of 1001 characters", {"-id=a", "-pa=b", std::string(1001, 'x')}, 8, "VEQ8016E"},
        // Counted as the length so far, the argument and 2.
        {"a command counted at 1500",
         {"-id=a", "-pa=b", std::string(998, 'x'), std::string(500, 'y')}, 0, nullptr},
        {"a command counted at 1501",
         {"-id=a", "-pa=b", std::string(998, 'x'), std::string(501, 'y')}, 8, "VEQ8028E"},
        {"a command in console mode", {"-id=a", "-pa=b", "-console", "q", "node"}, 10, "VEQ8018E"},
        {"a command in mount mode", {"-id=a", "-pa=b", "-mountmode", "q"}, 10, "VEQ8036E"},
        {"a command without the password", {"-id=a", "q", "node"}, 11, "VEQ8019E"},
        {"a client option with a slash", {"/traceflags=general"}, 9, "VEQ8017E"},
        {"LANGUAGE", {"-langu=en_US"}, 9, "VEQ8017E"},
        {"an unknown option", {"-nosuchoption"}, 9, "VEQ8017E"},
    };
    for (const Case &c : cases) {
        admInitSettings();
        optionObjectP->values->nodeName[0] = '\0';
        optionObjectP->values->curVerifier[0] = '\0';
        EXPECT_EQ(c.rc, parse(c.args, &out)) << c.what << "\n" << out;
        if (c.msg != nullptr)
            EXPECT_NE(std::string::npos, out.find(c.msg)) << c.what << "\n" << out;
        else
            EXPECT_EQ("", out) << c.what;
    }
}

// A password the options refuse is never echoed: the messages mask its value.
TEST_F(AdmCommandLineTest, RefusedPasswordsAreMasked)
{
    const std::string secret(300, 'S');
    for (const std::string &arg : {"-password=" + secret, "-pa=" + secret, std::string(1001, 'S').replace(0, 4, "-pa=")}) {
        std::string out;
        admInitSettings();
        EXPECT_NE(0, parse({"-id=a", arg}, &out)) << out;
        EXPECT_NE(std::string::npos, out.find("****")) << out;
        EXPECT_EQ(std::string::npos, out.find("SSSS")) << out;
    }
}

}  // namespace
