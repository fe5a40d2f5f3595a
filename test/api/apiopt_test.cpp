// The options string with the API-only options, the token cutter, the masked error text, the order of the option sources and the option queries.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "api/apiint.h"
#include "common/opt/opterror.h"
#include "common/opt/optobj.h"
#include "test/api/apifixture.h"

namespace {

class ApiOptions : public apitest::ApiDir {
protected:
    optionObject *obj = nullptr;
    clientOptions *o = nullptr;

    void SetUp() override
    {
        apitest::ApiDir::SetUp();
        ASSERT_EQ(0, hvkSetUp(0, nullptr));
        obj = optionObjectP;
        o = obj->optGetOptionP(obj);
    }
};

struct OptCase {
    const char *options;
    int16 rc;
    const char *fromnode;    // expected value, or null for "not checked"
    const char *fromowner;
    int32 fastquery;         // -1: not checked
    int32 wildcard;
    const char *servername;
    const char *errKeyword;  // the keyword of the error, on failure
};

const std::string n63(63, 'n');
const std::string n64(64, 'n');
const std::string s63 = "-FROMNODE=" + n63;
const std::string s64 = "-FROMNODE=" + n64;

const OptCase optCases[] = {
    {"-FROMNODE=NodeA -FASTQUERYBACKUP=yes", 0, "NodeA", nullptr, 1, -1, nullptr, nullptr},
    {"-FASTQUERYBACKUP=NO -ALLOWWILDCARDCH=YES", 0, nullptr, nullptr, 2, 1, nullptr, nullptr},
    {"-ALLOWWILDCARDCH=no", 0, nullptr, nullptr, -1, 2, nullptr, nullptr},
    {"-FASTQUERYBACKUP=Yes", 400, nullptr, nullptr, 0, -1, nullptr, "FASTQUERYBACKUP"},
    {"-ALLOWWILDCARDCH", 400, nullptr, nullptr, -1, 0, nullptr, "ALLOWWILDCARDCH"},
    {"-FROMNODE", 400, "", nullptr, -1, -1, nullptr, "FROMNODE"},
    {"-FROMNODE=", 400, "", nullptr, -1, -1, nullptr, "FROMNODE"},
    {s64.c_str(), 400, "", nullptr, -1, -1, nullptr, "FROMNODE"},
    {s63.c_str(), 0, n63.c_str(), nullptr, -1, -1, nullptr, nullptr},
    {"-fromowner=bob", 0, nullptr, "bob", -1, -1, nullptr, nullptr},
    {"-FROMOWNER='a b'", 0, nullptr, "a b", -1, -1, nullptr, nullptr},
    {"  -FROMOWNER=\"c  d\"   -FROMNODE=x ", 0, "x", "c  d", -1, -1, nullptr, nullptr},
    // The first character is taken for the dash whatever it is.
    {"xSERVERNAME=TEST2", 0, nullptr, nullptr, -1, -1, "TEST2", nullptr},
    {"FROMNODE=x", 400, "", nullptr, -1, -1, nullptr, "ROMNODE"},
    {"-FROMNODE='open", 177, "", nullptr, -1, -1, nullptr, nullptr},
    {"", 0, "", "", 0, 0, nullptr, nullptr},
    {"   ", 0, "", "", 0, 0, nullptr, nullptr},
};

TEST_F(ApiOptions, OptionsStringTable)
{
    for (const OptCase &c : optCases) {
        SCOPED_TRACE(c.options);
        o->fromnode[0] = '\0';
        o->fromowner[0] = '\0';
        o->fastquerybackup = 0;
        o->allowwildcardch = 0;
        optError *err = new_optError();
        ASSERT_NE(nullptr, err);
        EXPECT_EQ(c.rc, ParseOptString(obj, c.options, err));
        if (c.fromnode != nullptr) {
            EXPECT_STREQ(c.fromnode, o->fromnode);
        }
        if (c.fromowner != nullptr) {
            EXPECT_STREQ(c.fromowner, o->fromowner);
        }
        if (c.fastquery >= 0) {
            EXPECT_EQ(c.fastquery, o->fastquerybackup);
        }
        if (c.wildcard >= 0) {
            EXPECT_EQ(c.wildcard, o->allowwildcardch);
        }
        if (c.servername != nullptr) {
            EXPECT_STREQ(c.servername, o->servername);
        }
        if (c.errKeyword != nullptr) {
            EXPECT_STREQ(c.errKeyword, err->keyword);
            EXPECT_EQ(1u, err->lineNumber);
            EXPECT_STREQ(c.options, err->statement);
        }
        delete_optError(err);
    }
}

TEST_F(ApiOptions, TheErrorTextIsCutAndCarriesNoPassword)
{
    std::string longOpts = "-PASSWORD=sekrit1 -pass='two words' PASSWORD=sekrit3 -BOGUS=1 " +
                           std::string(3000, 'z');
    optError *err = new_optError();
    ASSERT_NE(nullptr, err);
    EXPECT_EQ(400, ParseOptString(obj, longOpts.c_str(), err));
    std::string text = err->statement;
    EXPECT_EQ(1023u, text.size());
    EXPECT_EQ(std::string::npos, text.find("sekrit"));
    EXPECT_EQ(std::string::npos, text.find("two"));
    EXPECT_EQ(0u, text.find("-PASSWORD=******* -pass=*********** PASSWORD=******* -BOGUS=1 zz"));
    ApiReportOptionError(400, err);
    std::string log = errorLog();
    EXPECT_NE(std::string::npos, log.find("VEQ1036E"));
    EXPECT_EQ(std::string::npos, log.find("sekrit"));
}

TEST_F(ApiOptions, ARefusedPasswordValueReachesNoLog)
{
    const std::string secret = "Sesame" + std::string(70, 's');
    const std::string opts = "-PASSWORD=" + secret;
    EXPECT_NE(0, SetAPIConfigOptions(obj, nullptr, opts.c_str()));
    EXPECT_EQ(std::string::npos, errorLog().find("Sesame")) << errorLog();
    EXPECT_NE(std::string::npos, errorLog().find("VEQ1036E"));
}

TEST_F(ApiOptions, AnOptionsFileLineThatSetsThePasswordIsMaskedInTheLog)
{
    char name[] = "/x";
    optError *err = new_optError();
    ASSERT_NE(nullptr, err);
    optErrorSetStatementInfo(err, "PASSWORD", "PASSWORD  lettuce leaf", 3);
    optErrorSetFileName(err, name);
    ApiReportOptionError(412, err);
    std::string log = errorLog();
    EXPECT_NE(std::string::npos, log.find("VEQ1040E"));
    EXPECT_EQ(std::string::npos, log.find("lettuce"));
}

TEST(ApiTokens, FullTokensKeepTheirQuotes)
{
    struct {
        const char *in;
        const char *token;
        const char *rest;
        int16 rc;
    } cases[] = {
        {"  -a=1 -b", "-a=1", " -b", 0},
        {"-a='x y' z", "-a='x y'", " z", 0},
        {"\"q r\"s", "\"q r\"", "s", 0},
        {"-a='open end", "-a='open end", "", 177},
        {"   ", "", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        std::string buf(c.in);
        std::string token(buf.size() + 1, '#');
        char *cursor = buf.data();
        EXPECT_EQ(c.rc, GetFullToken(&cursor, token.data()));
        EXPECT_STREQ(c.token, token.c_str());
        EXPECT_STREQ(c.rest, cursor);
    }
}

class ApiSources : public apitest::ApiDir {};

TEST_F(ApiSources, AMissingSystemFileGives2230AndBothMessages)
{
    ASSERT_EQ(0, remove((dir + "/hvk.sys").c_str()));
    EXPECT_EQ(2230, hvkSetUp(0, nullptr));
    EXPECT_EQ(nullptr, optionObjectP);
    std::string log = errorLog();
    EXPECT_NE(std::string::npos, log.find("VEQ1035E")) << log;
    EXPECT_NE(std::string::npos, log.find("VEQ0263E")) << log;
}

TEST_F(ApiSources, QueryCliOptionsReadsTheFilesAndLeavesNothingSetUp)
{
    writeSystemFile("SERVERNAME OTHER\nTCPSERVERADDRESS 10.1.2.3\nTCPPORT 1600\nNODENAME NODEX\n"
                    "SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.9\nTCPPORT 1700\nNODENAME node9\n"
                    "PASSWORDACCESS generate\n");
    std::ofstream(dir + "/user.opt") << "SERVERNAME TEST\nCOMPRESSALWAYS no\n";
    setenv("HVKI_CONFIG", (dir + "/user.opt").c_str(), 1);
    ApiOptStruct opts;
    memset(&opts, 0x55, sizeof(opts));
    EXPECT_EQ(0, hvkQueryCliOptions(&opts));
    EXPECT_EQ(nullptr, optionObjectP);
    EXPECT_STREQ(dir.c_str(), opts.hvkiDir);
    EXPECT_STREQ((dir + "/user.opt").c_str(), opts.hvkiConfig);
    EXPECT_STREQ("TEST", opts.serverName);
    EXPECT_EQ(1, opts.commMethod);
    EXPECT_STREQ("127.0.0.9", opts.serverAddress);
    EXPECT_STREQ("NODE9", opts.nodeName);
    EXPECT_EQ(0u, opts.compressAlways);
    EXPECT_EQ(1u, opts.passwordAccess);
    // A named configuration file that is missing is an error.
    setenv("HVKI_CONFIG", (dir + "/none.opt").c_str(), 1);
    EXPECT_EQ(406, hvkQueryCliOptions(&opts));
    EXPECT_EQ(nullptr, optionObjectP);
}

TEST_F(ApiSources, AfterSetUpQueryCliOptionsKeepsTheSetUp)
{
    ASSERT_EQ(0, hvkSetUp(0, nullptr));
    ApiOptStruct opts{};
    EXPECT_EQ(0, hvkQueryCliOptions(&opts));
    EXPECT_NE(nullptr, optionObjectP);
    EXPECT_STREQ("NODE1", opts.nodeName);
    EXPECT_EQ(0, hvkCleanUp(0));
    EXPECT_EQ(nullptr, optionObjectP);
}

// Without hvkSetUp, hvkInit reads its configuration file twice (once in its own set-up, once
// for the session); after hvkSetUp once. The sign-on then fails: nothing listens on the port.
TEST_F(ApiSources, WithoutSetUpTheSourcesAreProcessedTwice)
{
    writeSystemFile("SERVERNAME TEST\nTCPSERVERADDRESS 127.0.0.1\nTCPPORT 1001\nNODENAME NODE1\n"
                    "PASSWORDACCESS prompt\nCOMMRESTARTDURATION 0\n");
    std::string cfg = dir + "/cfg.opt";
    std::string trace = dir + "/trace.txt";
    std::ofstream(dir + "/user.opt") << "TRACEFLAGS CONFIG\nTRACEFILE " << trace << "\n";
    setenv("HVKI_CONFIG", (dir + "/user.opt").c_str(), 1);
    std::ofstream(cfg) << "SERVERNAME TEST\n";
    auto opens = [&]() {
        std::string t = apitest::readFile(trace);
        size_t n = 0;
        for (size_t at = t.find(cfg); at != std::string::npos; at = t.find(cfg, at + 1))
            n += t.compare(at + cfg.size(), 2, "' ") == 0;
        return n;
    };
    uint32 handle = 99;
    int16 rc = hvkInit(&handle, nullptr, nullptr, nullptr, "pw", nullptr, cfg.c_str(), nullptr);
    EXPECT_NE(0, rc);
    EXPECT_EQ(0u, handle);
    EXPECT_EQ(nullptr, optionObjectP);
    size_t implicit = opens();
    ASSERT_EQ(0, remove(trace.c_str()));
    ASSERT_EQ(0, hvkSetUp(0, nullptr));
    EXPECT_NE(0, hvkInit(&handle, nullptr, nullptr, nullptr, "pw", nullptr, cfg.c_str(), nullptr));
    EXPECT_NE(nullptr, optionObjectP);
    EXPECT_EQ(nullptr, globalAnchor);
    EXPECT_EQ(0, hvkCleanUp(0));
    size_t explicitSetUp = opens();
    EXPECT_EQ(2 * explicitSetUp, implicit);
    EXPECT_GE(explicitSetUp, 1u);
}

}  // namespace

namespace {

// After hvkSetUp the option object outlives the sessions: the environment is read once.
TEST_F(ApiSources, AfterSetUpTheEnvironmentIsNotReadAgain)
{
    ASSERT_EQ(0, hvkSetUp(0, nullptr));
    setenv("HVKI_DIR", "/nonexistent/elsewhere", 1);
    ApiOptStruct opts{};
    ASSERT_EQ(0, hvkQueryCliOptions(&opts));
    EXPECT_STREQ(dir.c_str(), opts.hvkiDir);
    EXPECT_EQ(0, hvkCleanUp(0));
    // Without the set-up the call reads it, and the directory it names has no catalogue.
    EXPECT_EQ(610, hvkQueryCliOptions(&opts));
}

}  // namespace

namespace {

TEST_F(ApiSources, TheEnvironmentRecordReplacesTheVariables)
{
    static ApiEnvSetUp env;
    memset(&env, 0, sizeof(env));
    memset(env.hvkiDir, 'd', 1100);
    EXPECT_EQ(109, hvkSetUp(0, &env));
    EXPECT_EQ(nullptr, optionObjectP);
    memset(&env, 0, sizeof(env));
    snprintf(env.hvkiDir, sizeof(env.hvkiDir), "%s", dir.c_str());
    setenv("HVKI_DIR", "/nonexistent/elsewhere", 1);
    ASSERT_EQ(0, hvkSetUp(1, &env));
    ApiOptStruct opts{};
    ASSERT_EQ(0, hvkQueryCliOptions(&opts));
    EXPECT_STREQ(dir.c_str(), opts.hvkiDir);
    EXPECT_EQ(0, hvkCleanUp(1));
}

}  // namespace
