// Option sources: user and system options files, server stanzas, the include/exclude file, the user check.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include "common/mem/hvkem.h"
#include "common/opt/optie.h"
#include "common/opt/optobj.h"
#include "common/opt/optsrc.h"
#include "common/ut/hvrc.h"
#include "common/ut/matchx.h"
#include "heapcount.h"
#include "optguards.h"

// Checks where option values come from and which source wins. Most tests write options files into
// a temporary directory, have them read through optProcessOptions and compare the values record
// and the error record with what is expected. The user file is read before the system file,
// because a server name found in the first selects the stanza of the second. The last test
// replaces the user and group functions and checks who may run a client. Files, environment,
// platform hooks and the object are set up again for each fixture test, so that no result depends
// on an earlier one.
static const char trSrcFile[] = "optsrc_test.cpp";

namespace {

// Copies the names in list order, so that a whole list can be compared at once; a null head gives
// an empty vector.
std::vector<std::string> names(const FSnameEntry_t *head)
{
    std::vector<std::string> out;
    for (; head != nullptr; head = head->nextP)
        out.push_back(head->name);
    return out;
}

// "mode func pattern class line source" of each statement, in list order.
std::vector<std::string> statements(optionObject *obj)
{
    std::vector<std::string> out;
    for (OptInclExcl_t *e = obj->values->fileInExList; e != nullptr; e = e->nextP) {
        char buf[1200];
        snprintf(buf, sizeof buf, "%d %d %s %s %d %d", (int)e->mode, (int)e->func, e->rawForm,
                 e->mcInfo.mcName ? e->mcInfo.mcName : "-", (int)e->lineNumber, (int)e->source);
        out.push_back(buf);
    }
    return out;
}

// Each test has its own directory, an unprivileged platform, a made-up list of file systems, one
// error record and one object. Cases that must not see earlier values call makeObject, which
// replaces the object.
class OptSources : public ::testing::Test {
protected:
    EnvGuard env;
    PlatformGuard platform{false, "testhost"};
    std::string dir;
    optionObject *obj = nullptr;
    optError *err = nullptr;
    std::string used;                // the file name the last process() call ended with
    // Static because the platform hook is a plain function without access to the fixture. SetUp
    // assigns it anew, so a list changed by one test does not reach the next.
    static inline std::vector<std::string> fsList;

    static char **fakeFSList(uint32)
    {
        // The one entry more than there are names stays null and ends the array. The array and
        // each name are separate heap blocks that pass to the caller.
        char **a = (char **)HV_CALLOC(fsList.size() + 1, sizeof(char *));
        for (size_t i = 0; i < fsList.size(); i++)
            a[i] = HV_STRDUP(fsList[i].c_str());
        return a;
    }

    void SetUp() override
    {
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvoptsrc.XXXXXX";
        // mkdtemp replaces the X characters in the string itself, so pattern holds the real
        // directory name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Both variables lead to the temporary directory, which is how the system options file
        // written there is found.
        env.set("HVK_DIR", dir);
        env.set("HVKI_DIR", dir);
        fsList = {"/", "/tmp", "/home", "/vrm"};
        optFsPlatform_t p = {fakeFSList, nullptr, nullptr};
        optSetFsPlatform(&p);
        err = new_optError();
        ASSERT_NE(err, nullptr);
        // Comes last, so that the object is initialized with the environment and platform hooks
        // set above.
        makeObject(ctCLBackup);
    }
    void TearDown() override
    {
        // A test may already have deleted the object and set obj to null.
        if (obj != nullptr)
            delete_optionObject(obj);
        delete_optError(err);
        optSetFsPlatform(nullptr);
        std::filesystem::remove_all(dir);
    }
    void makeObject(int32 type)
    {
        if (obj != nullptr)
            delete_optionObject(obj);
        // Nothing stored in the old object carries over: values, lists and the server chosen
        // earlier are gone, and the environment is read again.
        obj = new_optionObject(type, nullptr);
        ASSERT_NE(obj, nullptr);
        ASSERT_EQ(obj->optEnvVarInit(obj), 0u);
    }
    std::string write(const std::string &name, const std::string &content)
    {
        std::string path = dir + "/" + name;
        FILE *f = fopen(path.c_str(), "w");
        // An ASSERT macro cannot be used here, because it returns without a value and this
        // function returns a string.
        EXPECT_NE(f, nullptr);
        if (f != nullptr) {
            fputs(content.c_str(), f);
            fclose(f);
        }
        return path;
    }
    RetCode process(int kind, const std::string &file = "")
    {
        // The buffer goes in with a file name, or empty for the default, and comes back with the
        // name that was really used. That is why it has full size and is not a constant.
        char text[OPT_FILE_NAME_SIZE];
        snprintf(text, sizeof text, "%s", file.c_str());
        // Without the reset, the keyword, line or file name of an earlier failure could pass for
        // this call's result.
        optErrorReset(err);
        RetCode rc = obj->optProcessOptions(obj, kind, text, sizeof text, OPT_SRC_FILE, err);
        used = text;
        // Two rules hold for every call, good or bad: the error record carries the returned code,
        // and the object's current source is back to none.
        EXPECT_EQ(err->rc, rc);
        EXPECT_EQ(obj->priv->source, OPT_SRC_NONE);
        return rc;
    }
    // The user options file (through HVK_CONFIG) and then the system options file.
    RetCode readBoth(const std::string &user, const std::string &sys)
    {
        env.set("HVK_CONFIG", write("hvk.opt", user));
        env.set("HVKI_CONFIG", dir + "/hvk.opt");
        write("hvk.sys", sys);
        // The order matters: a SERVERNAME in the user file must be stored before the system file
        // is searched for its stanza. If the user file fails, the system file is not read at all.
        RetCode rc = process(OPT_PROC_USER);
        if (rc != RC_OK)
            return rc;
        return process(OPT_PROC_SYSTEM);
    }
};

// Mixes forms the reader has to accept: an indented comment, an empty line, the abbreviation
// DEFAULTS, mixed case, carriage returns and a tab as indent. Each stanza has its own address,
// which shows which one was taken.
const char kThreeStanzas[] =
    "* the administrator's file\n"
    "   *an indented comment\n"
    "\n"
    "DEFAULTS SRV1\n"
    "SERVERNAME srv1\n"
    "   COMMMETHOD TCPIP\n"
    "   TCPSERVERADDRESS host1\n"
    "   TCPPORT 1501\n"
    "SErvername SRV2\r\n"
    "   TCPSERVERADDRESS host2\r\n"
    "   TCPPORT 1502\n"
    "\t PASSWORDACCESS GENERATE\n"
    "SERVERNAME srv3\n"
    "   TCPSERVERADDRESS host3\n";

TEST_F(OptSources, UsersChoiceSelectsItsStanza)
{
    // The user's srv2 becomes SRV2 and matches the heading "SErvername SRV2" in spite of its case
    // and carriage return. Its port 1502 is stored, while 1501 from the first stanza and host3
    // from the third are passed over.
    ASSERT_EQ(readBoth("servername srv2\nREPLACE all\nDOMAIN /home\n", kThreeStanzas), 0u)
        << err->keyword << " line " << err->lineNumber << " " << err->fileName;
    clientOptions *v = obj->values;
    EXPECT_EQ(used, dir + "/hvk.sys");
    EXPECT_STREQ(v->servername, "SRV2");
    EXPECT_STREQ(v->tcpserveraddress, "HOST2");
    EXPECT_EQ(v->tcpport, 1502);
    EXPECT_EQ(v->passwordaccess, 1);
    EXPECT_EQ(v->replace, 4);
    // DEFAULTS SRV1 is recorded even though the user chose another server. With no MIGRATESERVER
    // given, the migration server follows this default and not the user's choice.
    EXPECT_STREQ(v->defaultserver, "SRV1");
    EXPECT_STREQ(v->migrateserver, "SRV1");
    EXPECT_EQ(obj->priv->sourceTable[OPT_TCPPORT], OPT_SRC_FILE);
    // The user's domain is explicit: no local file system is added.
    EXPECT_EQ(names(v->domainList), (std::vector<std::string>{"/home"}));
    uint32 mode = 0;
    // The system file may hold options such as TCPPORT that a user file may not, so the valid mode
    // has to be back at VALID_USER once the reading is over.
    obj->optGetValidMode(obj, &mode);
    EXPECT_EQ(mode, VALID_USER);
}

TEST_F(OptSources, ServerChoiceWithoutAUserChoice)
{
    const std::string stanzas =
        "SERVERNAME SRV1\n TCPSERVERADDRESS h1\n"
        "SERVERNAME SRV2\n TCPSERVERADDRESS h2\n"
        "SERVERNAME SRV3\n TCPSERVERADDRESS h3\n";
    // A user's SERVERNAME beats DEFAULTSERVER. For the backup client BACKUPSERVER beats
    // ARCHIVESERVER, and without any choice the first stanza is taken; the space management client
    // passes over BACKUPSERVER. The migration server comes from MIGRATESERVER, else from
    // DEFAULTSERVER, else it is the first stanza, so with BACKUPSERVER SRV3 alone the server is
    // SRV3 but the migration server stays SRV1.
    struct Case {
        int32 client;
        std::string user;
        std::string global;
        const char *server;
        const char *address;
        const char *migrate;
    } cases[] = {
        {ctCLBackup, "", "", "SRV1", "H1", "SRV1"},
        {ctCLBackup, "", "DEFAULTSERVER srv2\n", "SRV2", "H2", "SRV2"},
        {ctCLBackup, "", "BACKUPSERVER SRV3\n", "SRV3", "H3", "SRV1"},
        {ctCLBackup, "", "ARCHIVESERVER SRV2\n", "SRV2", "H2", "SRV1"},
        {ctCLBackup, "", "BACKUPSERVER SRV3\nARCHIVESERVER SRV2\n", "SRV3", "H3", "SRV1"},
        {ctCLBackup, "", "MIGRATESERVER SRV3\nDEFAULTSERVER SRV2\n", "SRV2", "H2", "SRV3"},
        {ctCLBackup, "SERVERNAME srv1\n", "DEFAULTSERVER SRV2\n", "SRV1", "H1", "SRV2"},
        {ctCLSpaceMGT, "", "BACKUPSERVER SRV3\n", "SRV1", "H1", "SRV1"},
    };
    for (const Case &c : cases) {
        // A servername left over from the case before would count as the user's choice and hide
        // the rule under test.
        makeObject(c.client);
        ASSERT_EQ(readBoth(c.user, c.global + stanzas), 0u) << c.global << err->keyword;
        EXPECT_STREQ(obj->values->servername, c.server) << c.global;
        EXPECT_STREQ(obj->values->tcpserveraddress, c.address) << c.global;
        EXPECT_STREQ(obj->values->migrateserver, c.migrate) << c.global;
    }
}

TEST_F(OptSources, FailuresNameKeywordLineStatementAndFile)
{
    const std::string longValue = "DOMAIN /" + std::string(1100, 'd');
    // A failure tied to a statement gives its keyword, its line and its text. A missing stanza or
    // address belongs to no line, so the line is 0, the statement empty and the keyword the server
    // name in capitals. The address under SERVERNAME b does not help stanza a. An over-long server
    // name is an error even in a heading that is only passed on the way to the wanted one.
    struct Case {
        std::string user;
        std::string sys;
        RetCode rc;
        const char *keyword;
        uint32 line;
        std::string statement;
    } cases[] = {
        {"", "TCPPORT 1500\nSERVERNAME a\n TCPSERVERADDRESS h\n", RC_OPT_NOT_GLOBAL, "TCPPORT", 1,
         "TCPPORT 1500"},
        {"", "* c\nCHECKTHR 0\nSERVERNAME a\n TCPSERVERADDRESS h\n", RC_OPT_ERROR, "CHECKTHR", 2,
         "CHECKTHR 0"},
        {"", "SERVERNAME a\n TCPPORT 1500\nSERVERNAME b\n TCPSERVERADDRESS h\n",
         RC_OPT_NO_SERVER_ADDR, "A", 0, ""},
        {"SERVERNAME nosuch\n", "SERVERNAME a\n TCPSERVERADDRESS h\n", RC_OPT_NO_STANZA, "NOSUCH",
         0, ""},
        {"", "", RC_OPT_NO_STANZA, "", 0, ""},
        {"", "SERVERNAME " + std::string(65, 's') + "\n TCPSERVERADDRESS h\n", RC_OPT_ERROR,
         "SERVERNAME", 1, "SERVERNAME " + std::string(65, 's')},
        {"SERVERNAME b\n", "SERVERNAME a\nSERVERNAME " + std::string(65, 's') + "\n", RC_OPT_ERROR,
         "SERVERNAME", 2, "SERVERNAME " + std::string(65, 's')},
        // Lines are counted from the top of the file also inside the stanza.
        {"", "* c\nSERVERNAME a\n TCPSERVERADDRESS h\n# comment\n", RC_INVALID_PARM, "#", 4,
         "# comment"},
        {"", "SERVERNAME a\n TCPSERVERADDRESS h\n TCPPORT 99\n", RC_OPT_ERROR, "TCPPORT", 3,
         " TCPPORT 99"},
        // An over-long line is refused whole: its tail is not read as a statement.
        {"", "SERVERNAME a\n TCPSERVERADDRESS h\n" + longValue + " TCPPORT 1\n TCPPORT 1501\n",
         RC_OPT_ERROR, "DOMAIN", 3, longValue.substr(0, 1023)},
        {"", "SERVERNAME a\n TCPSERVERADDRESS h\n OPTFILE /x\n", RC_OPT_OPTFILE, "OPTFILE", 3,
         " OPTFILE /x"},
    };
    for (const Case &c : cases) {
        makeObject(ctCLBackup);
        EXPECT_EQ(readBoth(c.user, c.sys), c.rc) << c.sys;
        EXPECT_STREQ(err->keyword, c.keyword) << c.sys;
        EXPECT_EQ(err->lineNumber, c.line) << c.sys;
        // The text is kept as written, with its leading blank. Of the over-long line, 1108
        // characters of DOMAIN plus 10 of TCPPORT, just the first 1023 are kept.
        EXPECT_EQ(std::string(err->statement), c.statement) << c.sys;
        // The system file is named even where the wanted server came from the user file.
        EXPECT_EQ(std::string(err->fileName), dir + "/hvk.sys") << c.sys;
    }
    // What was stored before the failing line stays.
    makeObject(ctCLBackup);
    EXPECT_EQ(readBoth("", "SERVERNAME a\n TCPPORT 1600\n bad\n TCPPORT 1700\n"), RC_INVALID_PARM);
    EXPECT_EQ(obj->values->tcpport, 1600);

    std::filesystem::remove(dir + "/hvk.sys");
    EXPECT_EQ(process(OPT_PROC_SYSTEM), RC_OPT_FILE_OPEN);
    EXPECT_EQ(std::string(err->fileName), dir + "/hvk.sys");
    // 9 is none of the kinds of processing, so the call is refused.
    EXPECT_EQ(process(9), RC_INVALID_PARM);
    // A valid buffer, so that the null error record is the only reason for the refusal.
    char text[8] = "";
    EXPECT_EQ(obj->optProcessOptions(obj, OPT_PROC_USER, text, sizeof text, 1, nullptr),
              RC_INVALID_PARM);
}

TEST_F(OptSources, UserOptionsFile)
{
    // Taken once, as this test keeps a single object. The values therefore carry over from one
    // read to the next, and the later checks depend on that.
    clientOptions *v = obj->values;
    // Missing, and no HVK_CONFIG: no error, the defaults stay.
    EXPECT_EQ(process(OPT_PROC_USER, dir + "/none.opt"), 0u);
    // The file name is recorded even when the missing file is no error, so a caller can tell where
    // it was looked for.
    EXPECT_EQ(std::string(err->fileName), dir + "/none.opt");
    EXPECT_EQ(v->replace, 1);
    // The file HVK_CONFIG names must exist.
    env.set("HVK_CONFIG", dir + "/missing.opt");
    EXPECT_EQ(process(OPT_PROC_USER), RC_OPT_FILE_OPEN);
    EXPECT_EQ(used, dir + "/missing.opt");
    EXPECT_EQ(std::string(err->fileName), dir + "/missing.opt");
    // The same name was accepted as missing above. With HVK_CONFIG set, a user file that is not
    // there becomes an error, even when the caller names the file.
    EXPECT_EQ(process(OPT_PROC_USER, dir + "/none.opt"), RC_OPT_FILE_OPEN);
    // A directory opens but cannot be read as lines.
    env.set("HVK_CONFIG", dir);
    EXPECT_EQ(process(OPT_PROC_USER), RC_OPT_FILE_OPEN);
    EXPECT_EQ(std::string(err->fileName), dir);

    // Found through HVK_CONFIG; the first bad line stops the reading.
    std::string name = write("user.opt", "REPLACE all\n  \n* fine\n# not a comment\nSUBDIR yes\n");
    env.set("HVK_CONFIG", name);
    EXPECT_EQ(process(OPT_PROC_USER), RC_INVALID_PARM);
    EXPECT_EQ(used, name);
    EXPECT_STREQ(err->keyword, "#");
    EXPECT_EQ(err->lineNumber, 4u);
    EXPECT_STREQ(err->statement, "# not a comment");
    EXPECT_EQ(std::string(err->fileName), name);
    EXPECT_EQ(v->replace, 4);
    EXPECT_EQ(v->subdir, 2);
    // Options of the system options file are refused here.
    write("user.opt", "subdir yes\ntcpport 1500\n");
    EXPECT_EQ(process(OPT_PROC_USER), RC_OPT_ERROR);
    EXPECT_STREQ(err->keyword, "TCPPORT");
    EXPECT_EQ(err->lineNumber, 2u);
    // The line before the refused one had already taken effect: "yes" is stored as 1.
    EXPECT_EQ(v->subdir, 1);
    EXPECT_EQ(v->replace, 1);   // re-defaulted before the file was read

    // An update file overrides without re-defaulting; its absence is always an error.
    write("user.opt", "REPLACE all\n");
    EXPECT_EQ(process(OPT_PROC_USER), 0u);
    // Reading the user file set the defaults again, so the 1 from the previous read is gone.
    EXPECT_EQ(v->subdir, 2);
    std::string update = write("update.opt", "SUBDIR yes\n");
    EXPECT_EQ(process(OPT_PROC_UPDATE, update), 0u);
    // The 4 from the user file survives: an update changes just the options it names.
    EXPECT_EQ(v->replace, 4);
    EXPECT_EQ(v->subdir, 1);
    // Unset first, so that the error below comes from the kind of processing and not from
    // HVK_CONFIG being set.
    env.unset("HVK_CONFIG");
    EXPECT_EQ(process(OPT_PROC_UPDATE, dir + "/none.opt"), RC_OPT_FILE_OPEN);
}

TEST_F(OptSources, IncludeExcludeFile)
{
    std::string ie = write("ie.lst",
                           "* statements of the include/exclude file\n"
                           "EXCLUDE /tmp/*\n"
                           "INCLUDE /tmp/keep mc1\n"
                           "EXCLUDE.DIR /home/tmp\n");
    // INCLEXCL stands between other statements of the stanza on purpose: the order of the lists
    // then shows how the statements of both files are combined.
    const std::string sys = "SERVERNAME A\n TCPSERVERADDRESS h\n EXCLUDE /a/*\n INCLEXCL " + ie +
                            "\n EXCLUDE.DIR /proj/tmp\n";
    ASSERT_EQ(readBoth("", sys), 0u) << err->keyword << err->lineNumber << err->fileName;
    // The statement read last is tried first; lines of INCLUDE statements are kept.
    EXPECT_EQ(statements(obj), (std::vector<std::string>{"1 1 /tmp/keep MC1 3 1",
                                                         "2 1 /tmp/* - 0 1", "2 1 /a/* - 0 1"}));
    mxSpecialChars_t set;
    ASSERT_EQ(mxSetSpecialChars(MX_SET_UNIX, &set), 0u);
    OptDirExcl_t *d = obj->values->dirExList;
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->nextP, nullptr);
    // The patterns are tested by what they match, so the check does not depend on the form in
    // which they are stored.
    EXPECT_EQ(mxMatch(d->pattern, "/proj/tmp", &set), 1);
    EXPECT_EQ(mxMatch(d->nextP->pattern, "/home/tmp", &set), 1);
    EXPECT_EQ(obj->priv->hitInclExcl, 1);
    uint32 mode = 0;
    obj->optGetValidMode(obj, &mode);
    EXPECT_EQ(mode, VALID_USER);

    // The same statements through a combined options file.
    makeObject(ctCLAPI);
    std::string combined = write("all.opt", "TCPSERVERADDRESS h\nINCLEXCL " + ie + "\n");
    EXPECT_EQ(process(OPT_PROC_COMBINED, combined), 0u);
    // The file holds three statements besides its comment, but EXCLUDE.DIR is not part of this
    // list, which leaves two.
    EXPECT_EQ(statements(obj).size(), 2u);

    // Inside the include/exclude file, lines are counted from its own top. If the file cannot be
    // opened, the line is that of INCLEXCL in the system file, here 2, while the file name is
    // still that of the include/exclude file.
    struct Case {
        std::string ieText;
        bool exists;             // false: there is no include/exclude file
        RetCode rc;
        const char *keyword;
        uint32 line;
    } cases[] = {
        {"", false, RC_OPT_IEFILE_OPEN, "INCLEXCL", 2},
        {"EXCLUDE /x\nTCPPORT 1500\n", true, RC_OPT_ERROR, "TCPPORT", 2},
        {"EXCLUDE /x\nINCLUDE '/open\n", true, RC_OPT_QUOTE, "INCLUDE", 2},
        {"EXCLUDE /" + std::string(1100, 'x') + "\n", true, RC_OPT_ERROR, "EXCLUDE", 1},
    };
    for (const Case &c : cases) {
        makeObject(ctCLBackup);
        // Removed for every case, so that the one without a file does not find the text written
        // earlier.
        std::filesystem::remove(ie);
        if (c.exists)
            write("ie.lst", c.ieText);
        EXPECT_EQ(readBoth("", "SERVERNAME A\n INCLEXCL " + ie + "\n TCPSERVERADDRESS h\n"), c.rc)
            << c.ieText;
        EXPECT_STREQ(err->keyword, c.keyword);
        EXPECT_EQ(err->lineNumber, c.line);
        EXPECT_EQ(std::string(err->fileName), ie);
        obj->optGetValidMode(obj, &mode);
        // The mode has to be restored after a failure inside the nested file too, or the next file
        // would be read under the wrong rules.
        EXPECT_EQ(mode, VALID_USER);
    }
}

TEST_F(OptSources, StanzaReadForAFewOptionsOnly)
{
    // An include/exclude file that does not exist and an unknown keyword: neither is looked at
    // when only the server's address and port are asked for.
    const std::string sys = "DEFAULTSERVER B\n"
                            "SERVERNAME A\n TCPSERVERADDRESS ha\n"
                            "SERVERNAME b\n INCLEXCL " + dir + "/none.lst\n TCPSERVERADDRESS hb\n"
                            " NOSUCHOPTION x\n TCPPORT 1502\n PASSWORDACCESS generate\n";
    // Other statements in the stanza are passed over without being checked, but DEFAULTSERVER
    // still helps to choose the stanza.
    const uint16 ids[] = {OPT_TCPSERVERADDRESS, OPT_TCPPORT};
    // With no server given, DEFAULTSERVER B selects the stanza headed "b" and port 1502. Stanza A
    // has no port, so the default 1500 stays. If the address is missing, the port 1501 read before
    // that was noticed is kept. TCPPORT ahead of the first stanza is refused even though it is one
    // of the wanted options, and nothing is stored.
    struct Case {
        const char *server;
        std::string text;
        RetCode rc;
        const char *chosen, *address;
        int32 port;
    } cases[] = {
        {"A", sys, 0, "A", "HA", 1500},
        {"", sys, 0, "B", "HB", 1502},
        {"C", sys, RC_OPT_NO_STANZA, "C", "", 1500},
        {"A", "SERVERNAME A\n TCPPORT 1501\n", RC_OPT_NO_SERVER_ADDR, "A", "", 1501},
        {"A", "TCPPORT 1501\nSERVERNAME A\n TCPSERVERADDRESS h\n", RC_OPT_NOT_GLOBAL, "A", "", 1500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        makeObject(ctCLBackup);
        // Puts the server straight into the record, as if the user file had chosen it; an empty
        // name leaves the choice to the file.
        snprintf(obj->values->servername, sizeof(obj->values->servername), "%s", c.server);
        std::string path = write("trusted.sys", c.text);
        // The function takes an open stream; the path goes along as a name, and the caller keeps
        // the stream.
        FILE *f = fopen(path.c_str(), "r");
        ASSERT_NE(f, nullptr);
        optErrorReset(err);
        EXPECT_EQ(optReadStanzaOptions(obj, f, path.c_str(), ids, 2, err), c.rc);
        EXPECT_EQ(err->rc, c.rc);
        EXPECT_STREQ(obj->values->servername, c.chosen);
        EXPECT_STREQ(obj->values->tcpserveraddress, c.address);
        EXPECT_EQ(obj->values->tcpport, c.port);
        // Stanza B asks for GENERATE, which a full read stores as 1. It stays 0 because
        // PASSWORDACCESS is not in ids.
        EXPECT_EQ(obj->values->passwordaccess, 0) << "not asked for";
        EXPECT_EQ(obj->values->fileInExList, nullptr);
        uint32 mode = 0;
        obj->optGetValidMode(obj, &mode);
        EXPECT_EQ(mode, VALID_USER);
        // The file is the caller's: still open.
        EXPECT_EQ(fseek(f, 0, SEEK_SET), 0);
        fclose(f);
    }
}

TEST_F(OptSources, DomainWithTheLocalFileSystems)
{
    const std::string stanza = "SERVERNAME A\n TCPSERVERADDRESS h\n";
    // Of the four file systems in the made-up list, /tmp and /vrm are left out. Names given in
    // DOMAIN come first and the local ones follow, wherever ALL-LOCAL stands: "ALL-LOCAL /extra"
    // gives /extra, /, /home. For the backup clients no DOMAIN at all means the local ones, while
    // an explicit list without an ALL- word gets none added. The administrative and API clients
    // get an empty list.
    struct Case {
        int32 client;
        std::string user;
        std::string sys;
        std::vector<std::string> domain;
    } cases[] = {
        {ctCLBackup, "", "", {"/", "/home"}},
        {ctCLBackup, "", " DOMAIN ALL-LOCAL /extra\n", {"/extra", "/", "/home"}},
        {ctCLBackup, "DOMAIN /u1\n", " DOMAIN all-local\n", {"/u1", "/", "/home"}},
        {ctCLBackup, "", " DOMAIN /home /extra\n", {"/home", "/extra"}},
        {ctCLBackup, "", " DOMAIN ALL-LOFS\n", {"/", "/home"}},
        {ctGUIBackup, "", " DOMAIN /extra ALL-LOCAL\n", {"/extra", "/", "/home"}},
        {ctCLAdmin, "", "", {}},
        {ctCLAPI, "", "", {}},
    };
    for (const Case &c : cases) {
        makeObject(c.client);
        ASSERT_EQ(readBoth(c.user, stanza + c.sys), 0u) << c.sys << err->keyword;
        EXPECT_EQ(names(obj->values->domainList), c.domain) << c.sys;
    }
    // Read again (the API re-reads): the local ones are not doubled.
    makeObject(ctCLBackup);
    ASSERT_EQ(readBoth("", stanza + " DOMAIN ALL-LOCAL /extra\n"), 0u);
    // LastNotAllLocal marks the last name that was given explicitly; the entries behind it are the
    // local file systems added by the reader.
    DomainEntry_t *explicitEnd = obj->priv->LastNotAllLocal;
    ASSERT_NE(explicitEnd, nullptr);
    EXPECT_STREQ(explicitEnd->name, "/extra");
    EXPECT_EQ(obj->priv->localFSAdded, 1);
    // /home is gone from this list and /data is new, so the next read shows both what is kept and
    // what is added.
    fsList = {"/", "/data"};
    // Just the system file is read again. The user file would set the defaults first and with them
    // discard the domain list under test.
    EXPECT_EQ(process(OPT_PROC_SYSTEM), 0u);
    // /extra and / are not entered a second time, /home stays although it is no longer reported,
    // and /data is added at the end.
    EXPECT_EQ(names(obj->values->domainList),
              (std::vector<std::string>{"/extra", "/", "/home", "/data"}));
}

TEST_F(OptSources, ReadingLeavesNothingBehind)
{
    std::string ie = write("ie.lst", "EXCLUDE /tmp/*\nINCLUDE /tmp/keep mc1\nEXCLUDE.FS /mnt\n");
    const std::string sys = "SERVERNAME A\n TCPSERVERADDRESS h\n INCLEXCL " + ie +
                            "\n DOMAIN ALL-LOCAL /x\n USERS a b\n";
    // The fixture's object goes before the count is taken, so that the comparison spans the whole
    // life of the new one. obj must become null, or makeObject would delete it again.
    delete_optionObject(obj);
    obj = nullptr;
    uint32 before = HeapBusyBlocks();
    makeObject(ctCLBackup);
    ASSERT_EQ(readBoth("DOMAIN /u\n", sys), 0u);
    // The second read replaces lists and texts stored by the first; whatever it dropped without
    // freeing would show in the count.
    ASSERT_EQ(readBoth("DOMAIN /u\n", sys), 0u);
    // A failing read frees its reader too.
    EXPECT_EQ(readBoth("", sys + " bad\n"), RC_INVALID_PARM);
    delete_optionObject(obj);
    // Keeps TearDown from deleting the object a second time.
    obj = nullptr;
    EXPECT_EQ(HeapBusyBlocks(), before);
}

TEST_F(OptSources, PrivilegedProcessIgnoresTheUsersChoiceOfFiles)
{
    // The privileged reader uses these fixed paths, so files that really exist there would change
    // the results.
    if (access("/usr/holv/hvk.sys", F_OK) == 0 || access("/usr/holv/hvk.opt", F_OK) == 0)
        GTEST_SKIP() << "this machine has an installed client";
    // Overrides the fixture's unprivileged platform until the end of this test.
    PlatformGuard privileged(true);
    env.set("HVK_CONFIG", write("hvk.opt", "SERVERNAME mine\n"));
    std::string own = write("hvk.sys", "SERVERNAME MINE\n TCPSERVERADDRESS h\n USERS me\n");
    // The object from SetUp was initialized as unprivileged. A new one is needed to pick up the
    // privileged setting, after which HVK_DIR no longer decides hv_dir.
    makeObject(ctCLBackup);
    EXPECT_STREQ(obj->values->hv_dir, "/usr/holv");
    // HVK_CONFIG is not taken: the default user file is missing, which is no error.
    EXPECT_EQ(process(OPT_PROC_USER), 0u);
    EXPECT_EQ(used, "/usr/holv/hvk.opt");
    EXPECT_STREQ(obj->values->servername, "");
    // Neither is a system file named by the caller.
    EXPECT_EQ(process(OPT_PROC_SYSTEM, own), RC_OPT_FILE_OPEN);
    // The caller's name was replaced by the fixed path in the buffer, and the error names that
    // path as well.
    EXPECT_EQ(used, "/usr/holv/hvk.sys");
    EXPECT_EQ(std::string(err->fileName), "/usr/holv/hvk.sys");
    // USERS in the caller's file would have filled this; null shows that the file was not read.
    EXPECT_EQ(obj->values->users, nullptr);
    // A user-named options file is still read.
    EXPECT_EQ(process(OPT_PROC_USER, dir + "/hvk.opt"), 0u);
    // Naming a user options file outright works even here; what is ignored is HVK_CONFIG and a
    // system file chosen by the caller.
    EXPECT_STREQ(obj->values->servername, "MINE");
}

// A process whose real user is not its effective one reads what the user names as that user.
TEST_F(OptSources, UserNamedFilesOpenWithTheRealUsersRights)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs the super-user to play a set-user-id process";
    // mkdtemp creates the directory for its owner alone. Without search permission for others even
    // open.opt could not be opened, and the test would fail for the wrong reason.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    std::string secret = write("secret.opt", "REPLACE all\n");
    std::string open = write("open.opt", "REPLACE all\n");
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    ASSERT_EQ(chmod(open.c_str(), 0644), 0);
    // fork copies output that is still buffered; flushing first keeps the child from having a
    // second copy of it.
    fflush(nullptr);
    // The change of user ids stays in the child. A failed expectation there would not reach the
    // parent's test result, so each step has its own exit code from 10 to 14.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Real user nobody, effective and saved user root: the shape of a set-uid program.
        if (setresuid(65534, 0, 0) != 0)
            _exit(10);
        char name[OPT_FILE_NAME_SIZE];
        snprintf(name, sizeof name, "%s", secret.c_str());
        // Effective root could read this file with mode 0600, so a null result proves that the
        // rights of user 65534 were used.
        FILE *f = obj->optOpenUserOptionFile(obj, name, sizeof name, "r");
        if (f != nullptr)
            _exit(11);
        // Root must be effective again after a failed open as well as after a successful one,
        // which the last exit code checks.
        if (geteuid() != 0)
            _exit(12);
        snprintf(name, sizeof name, "%s", open.c_str());
        f = obj->optOpenUserOptionFile(obj, name, sizeof name, "r");
        // A file that others may read has to open, so the refusal above was a matter of rights and
        // not a general failure.
        if (f == nullptr)
            _exit(13);
        fclose(f);
        _exit(geteuid() == 0 ? 0 : 14);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Separates a child ended by a signal from one that reported a code; the code is meaningful
    // only after a normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---------------------------------------------------------------------------------------------

struct FakeUser {
    // All members are static because optUserPlatform_t takes plain function pointers. The test
    // changes uid and gids before each check.
    static inline uint32 uid = 1000;
    static inline std::map<uint32, std::string> users = {{0, "root"}, {1000, "alice"},
                                                         {1001, "carol"}};
    static inline std::map<uint32, std::string> groups = {{100, "users"}, {2000, "proj"}};
    static inline std::vector<uint32> gids = {100};

    static uint32 getRealUid() { return uid; }
    static void name(const std::map<uint32, std::string> &m, uint32 id, char *buf, size_t size)
    {
        auto it = m.find(id);
        // An id without a name is given as its number in text: group 3000 becomes "3000", which is
        // what lets "GROUPS proj 3000" match it.
        snprintf(buf, size, "%s", it != m.end() ? it->second.c_str() : std::to_string(id).c_str());
    }
    static void getUserName(uint32 id, char *buf, size_t size) { name(users, id, buf, size); }
    static void getGroupName(uint32 id, char *buf, size_t size) { name(groups, id, buf, size); }
    // Returns the count and hands over a newly allocated array on each call; the one entry extra
    // keeps the allocation from having length 0.
    static int getGroups(uint32 **out)
    {
        *out = (uint32 *)HV_CALLOC(gids.size() + 1, sizeof(uint32));
        for (size_t i = 0; i < gids.size(); i++)
            (*out)[i] = gids[i];
        return (int)gids.size();
    }
};

TEST(OptCheckUser, UsersAndGroups)
{
    optUserPlatform_t p = {FakeUser::getRealUid, FakeUser::getUserName, FakeUser::getGroupName,
                           FakeUser::getGroups, nullptr};
    optSetUserPlatform(&p);
    // Names must match whole and in the same case: neither "alic" nor "Alice" admits alice.
    // Several USERS statements add up, so carol passes through the second. A match in either list
    // is enough: alice is not in "USERS bob" but gets in through group proj. With no statement at
    // all, everyone is allowed.
    struct Case {
        int32 client;
        uint32 uid;
        std::vector<uint32> gids;
        std::vector<std::string> statements;
        RetCode rc;
    } cases[] = {
        {ctCLBackup, 1000, {100}, {}, RC_OPT_USER_ALLOWED},
        {ctCLBackup, 1000, {100}, {"USERS alice bob"}, RC_OPT_USER_ALLOWED},
        {ctCLBackup, 1000, {100}, {"USERS bob"}, RC_OPT_USER_DENIED},
        {ctCLBackup, 1000, {100}, {"USERS alic bob"}, RC_OPT_USER_DENIED},
        {ctCLBackup, 1000, {100}, {"USERS Alice"}, RC_OPT_USER_DENIED},
        {ctCLBackup, 1001, {100}, {"USERS alice bob", "USERS carol"}, RC_OPT_USER_ALLOWED},
        {ctCLBackup, 1000, {100, 2000}, {"USERS bob", "GROUPS proj"}, RC_OPT_USER_ALLOWED},
        {ctCLBackup, 1000, {100, 3000}, {"GROUPS proj 3000"}, RC_OPT_USER_ALLOWED},
        {ctCLBackup, 1000, {100}, {"GROUPS proj"}, RC_OPT_USER_DENIED},
        // The super-user, and clients that are not listed, always pass.
        {ctCLBackup, 0, {0}, {"USERS bob"}, RC_OPT_USER_ALLOWED},
        {ctCLAdmin, 1000, {100}, {"USERS bob"}, RC_OPT_USER_ALLOWED},
        {ctCLAPI, 1000, {100}, {"USERS bob"}, RC_OPT_USER_ALLOWED},
        {ctDIAgent, 1000, {100}, {"USERS bob"}, RC_OPT_USER_DENIED},
    };
    for (const Case &c : cases) {
        optionObject *obj = new_optionObject(c.client, nullptr);
        ASSERT_NE(obj, nullptr);
        // USERS and GROUPS are rows of the backup clients: set them as such.
        optSetClientType(obj, ctCLBackup);
        for (const std::string &s : c.statements)
            ASSERT_EQ(optTestValidate(obj, s), 0u) << s;
        // Back to the client type under test, since the check itself depends on it: ctCLAdmin
        // passes where ctDIAgent is denied with the same USERS list.
        optSetClientType(obj, c.client);
        FakeUser::uid = c.uid;
        FakeUser::gids = c.gids;
        EXPECT_EQ(obj->optCheckUser(obj), c.rc) << c.client << " " << c.uid;
        delete_optionObject(obj);
    }
    EXPECT_EQ(optCheckUser(nullptr), RC_INVALID_PARM);
    // Takes the made-up functions out again, so that tests running later in the same process do
    // not see these users.
    optSetUserPlatform(nullptr);
}

}  // namespace
