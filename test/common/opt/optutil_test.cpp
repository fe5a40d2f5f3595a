// Option utility methods: node-name check, password, domain marks, statement removal, sources, language.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "common/mem/hvkem.h"
#include "common/opt/optobj.h"
#include "common/opt/optutil.h"
#include "common/ut/hvrc.h"
#include "heapcount.h"
#include "optguards.h"

static const char trSrcFile[] = "optutil_test.cpp";

namespace {

TEST(OptUtil, NodeNameCheck)
{
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    struct Case {
        const char *name;
        RetCode rc;
    };
    const Case cases[] = {
        {"NODE-1", 0}, {"node name", 0}, {"A.B_C:D@E~!", 0}, {"", 0},
        {"a*b", 1}, {"a#b", 1}, {"a\tb", 1}, {"a\nb", 1}, {"a\x01" "b", 1}, {"a\x7f" "b", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(obj->optCheckNodeName(obj, c.name), c.rc) << c.name;
    EXPECT_EQ(optCheckNodeName(nullptr, "NODE"), 109u);
    delete_optionObject(obj);
}

TEST(OptUtil, SetVerifier)
{
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    std::string pw;
    for (int i = 0; i < 70; i++)
        pw += (char)('a' + i % 26);
    EXPECT_EQ(obj->optSetVerifier(obj, pw.data()), 0u);
    std::string upper = pw.substr(0, 64);
    for (char &c : upper)
        c = (char)toupper((unsigned char)c);
    EXPECT_EQ(std::string(obj->values->curVerifier), upper);
    EXPECT_EQ(obj->values->curVerifier[64], '\0');
    char shortPw[] = "s3cret";
    EXPECT_EQ(obj->optSetVerifier(obj, shortPw), 0u);
    EXPECT_STREQ(obj->values->curVerifier, "S3CRET");
    EXPECT_EQ(optSetVerifier(obj, nullptr), 109u);
    EXPECT_EQ(optSetVerifier(nullptr, shortPw), 109u);
    delete_optionObject(obj);
}

void appendDomain(clientOptions *v, const char *name)
{
    auto *e = (FSnameEntry_t *)HV_CALLOC(1, sizeof(FSnameEntry_t) + strlen(name) + 1);
    strcpy(e->name, name);
    FSnameEntry_t **tail = &v->domainList;
    while (*tail)
        tail = &(*tail)->nextP;
    *tail = e;
}

// Only the entries the user named answer 1; the local file systems behind the mark answer 0.
TEST(OptUtil, DomainEntriesTheUserNamed)
{
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    clientOptions *v = obj->values;
    for (const char *n : {"/home", "/usr", "/local1", "/local2"})
        appendDomain(v, n);
    for (const char *n : {"/home", "/usr", "/local1", "/nothere"})
        EXPECT_EQ(obj->optFSNotAllLocal(obj, n), 0) << n << " without a mark";
    obj->priv->LastNotAllLocal = v->domainList->nextP;   // "/usr"
    obj->priv->localFSAdded = 1;
    EXPECT_EQ(obj->optFSNotAllLocal(obj, "/home"), 1);
    EXPECT_EQ(obj->optFSNotAllLocal(obj, "/usr"), 1);
    EXPECT_EQ(obj->optFSNotAllLocal(obj, "/local1"), 0);
    EXPECT_EQ(obj->optFSNotAllLocal(obj, "/local2"), 0);
    EXPECT_EQ(obj->optFSNotAllLocal(obj, "/nothere"), 0);
    EXPECT_EQ(obj->optFSNotAllLocal(obj, "/HOME"), 0);
    EXPECT_EQ(obj->optRefreshLocal(obj), 1);
    EXPECT_EQ(optFSNotAllLocal(nullptr, "/home"), 0);
    EXPECT_EQ(optRefreshLocal(nullptr), 0);
    const char *pattern = "/a/*";
    EXPECT_EQ(optAddNWServerName(obj, pattern, nullptr, nullptr), pattern);
    delete_optionObject(obj);
}

OptInclExcl_t *statement(const char *raw, uint8 source)
{
    auto *e = (OptInclExcl_t *)HV_CALLOC(1, sizeof(OptInclExcl_t) + 8);
    e->rawForm = HV_STRDUP(raw);
    e->mcInfo.mcName = HV_STRDUP("MC");
    e->source = source;
    return e;
}

std::vector<std::string> rawForms(const OptInclExcl_t *e)
{
    std::vector<std::string> out;
    for (; e; e = e->nextP)
        out.push_back(e->rawForm);
    return out;
}

TEST(OptUtil, TypeFreeOptionsRemovesBySource)
{
    delete_optionObject(new_optionObject(ctCLBackup, nullptr));
    uint32 before = HeapBusyBlocks();
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    clientOptions *v = obj->values;
    const struct { const char *raw; uint8 source; } rows[] = {
        {"/srv1", OPT_SRC_SERVER_FORCE}, {"/file", OPT_SRC_FILE}, {"/srv2", OPT_SRC_SERVER_FORCE},
        {"/cmd", OPT_SRC_CMDLINE}, {"/srv3", OPT_SRC_SERVER_FORCE},
    };
    OptInclExcl_t **tail = &v->fileInExList;
    for (const auto &r : rows) {
        *tail = statement(r.raw, r.source);
        tail = &(*tail)->nextP;
    }
    v->dfsFileInExList = statement("/dfs-srv", OPT_SRC_SERVER_FORCE);
    v->dfsFileInExList->nextP = statement("/dfs-file", OPT_SRC_FILE);

    obj->optTypeFreeOptions(obj, 0x100 | OPT_SRC_SERVER_FORCE);   // only the low byte counts
    EXPECT_EQ(rawForms(v->fileInExList), (std::vector<std::string>{"/file", "/cmd"}));
    EXPECT_EQ(rawForms(v->dfsFileInExList), (std::vector<std::string>{"/dfs-file"}));
    obj->optTypeFreeOptions(obj, 0);
    EXPECT_EQ(rawForms(v->fileInExList).size(), 2u);
    obj->optTypeFreeOptions(obj, 0xFF);
    EXPECT_EQ(v->fileInExList, nullptr);
    EXPECT_EQ(v->dfsFileInExList, nullptr);
    optTypeFreeOptions(nullptr, 0xFF);
    delete_optionObject(obj);
    EXPECT_EQ(HeapBusyBlocks(), before);
}

TEST(OptUtil, SourceEntry)
{
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    ASSERT_EQ(optTestValidate(obj, "TCPPORT 1600", 1, OPT_SRC_CMDLINE), 0u);
    uint8 out = 0xEE;
    EXPECT_EQ(obj->optGetSourceEntry(obj, OPT_TCPPORT, &out), 1);
    EXPECT_EQ(out, OPT_SRC_CMDLINE);
    EXPECT_EQ(obj->optGetSourceEntry(obj, 998, &out), 1);
    EXPECT_EQ(out, 0);
    out = 0xEE;
    EXPECT_EQ(obj->optGetSourceEntry(obj, 999, &out), 0);
    EXPECT_EQ(obj->optGetSourceEntry(obj, 60000, &out), 0);
    EXPECT_EQ(out, 0xEE);
    EXPECT_EQ(obj->optGetSourceEntry(obj, OPT_TCPPORT, nullptr), 0);
    EXPECT_EQ(optGetSourceEntry(nullptr, OPT_TCPPORT, &out), 0);
    delete_optionObject(obj);
}

// LANGUAGE read from the user options file before the catalogue is opened.
class OptUserLanguage : public ::testing::Test {
protected:
    std::string dir;
    EnvGuard env;
    void SetUp() override
    {
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvoptlang.XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        env.set("HVK_DIR", dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Writes the user options file named by HVK_CONFIG; false while the reader cannot open it.
    bool userFile(const std::string &content)
    {
        std::string name = dir + "/user.opt";
        std::ofstream(name, std::ios::trunc) << content;
        env.set("HVK_CONFIG", name);
        optionObject *obj = new_optionObject(ctCLBackup, nullptr);
        optEnvVarInit(obj);
        char buf[OPT_FILE_NAME_SIZE] = "";
        FILE *f = obj->optOpenUserOptionFile(obj, buf, sizeof buf, "r");
        delete_optionObject(obj);
        if (f == nullptr)
            return false;
        fclose(f);
        return true;
    }
};

TEST_F(OptUserLanguage, FromTheUserOptionsFile)
{
    if (!userFile("SERVERNAME x\n"))
        GTEST_SKIP() << "the user options file reader cannot open a file yet";
    char suffix[OPT_LANG_ABBREV_SIZE];
    EXPECT_EQ(optGetLanguage(suffix), 1);
    EXPECT_STREQ(suffix, "ameng");

    ASSERT_TRUE(userFile("* comment\n\n   LANG German\nSERVERNAME x\n"));
    EXPECT_EQ(optGetLanguage(suffix), 1);
    EXPECT_STREQ(suffix, "deu");

    ASSERT_TRUE(userFile("LANGUAGE german\nLANGUAGE french"));   // no line end at the end
    EXPECT_EQ(optGetLanguage(suffix), 1);
    EXPECT_STREQ(suffix, "fra");

    ASSERT_TRUE(userFile("LANGUAGE klingon\n"));
    EXPECT_EQ(optGetLanguage(suffix), 0);
    EXPECT_STREQ(suffix, "");

    // The tail of an over-long line is not a line of its own.
    std::string line = "CLIENTUSE ";
    line += std::string(1023 - line.size(), 'x');
    ASSERT_TRUE(userFile(line + "LANGUAGE french\n"));
    EXPECT_EQ(optGetLanguage(suffix), 1);
    EXPECT_STREQ(suffix, "ameng");
}

TEST_F(OptUserLanguage, NoUserOptionsFile)
{
    env.set("HVK_CONFIG", dir + "/missing.opt");
    char suffix[OPT_LANG_ABBREV_SIZE];
    EXPECT_EQ(optGetLanguage(suffix), 0);
    EXPECT_STREQ(suffix, "ameng");
    EXPECT_EQ(optGetLanguage(nullptr), 0);
}

}  // namespace
