// Option defaults: creation and re-defaulting, the environment directories, read-time defaults, privilege.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "common/mem/hvkem.h"
#include "common/opt/optdflt.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "heapcount.h"
#include "optguards.h"

// Follows the defaults through the stages of an option object's life: creation, the directories
// taken from the environment, the defaults set when options are read, and the reset before an
// options file. The guards set up the environment, the privilege state and the host name, so they
// have to be in place before the call that looks at them. Names start out bare or empty, and
// optEnvVarInit puts the directories in front. Expectations differ between the API client, which
// has its own variables and log name, and the backup client.
static const char trSrcFile[] = "optdflt_test.cpp";

namespace {

// One environment and the names it should lead to. The inputs are plain pointers so that null, the
// variable not set, can be told from an empty value.
struct EnvCase {
    const char *dir;      // HVK_DIR, null = unset
    const char *log;      // HVK_LOG
    std::string hvDir, language, hvLog, errorLog;
};

TEST(OptEnvironment, DirectoriesAndDerivedNames)
{
    std::string tooLong(2000, 'd');
    // The first character makes it an absolute path, so its length of 2000 is what rules it out.
    tooLong[0] = '/';
    // Fits the directory field, but the message file name built from it would not fit its own.
    std::string nearlyTooLong = "/" + std::string(1014, 'd');
    // One trailing slash is removed, so "/Opt/Mixed//" keeps one and the joined names show two.
    // The log directory comes from HVK_LOG, else from HVK_DIR, else it stays empty and the error
    // log is a bare name. An empty variable counts as unset. A directory that is too long is
    // dropped whole: the 1015 characters of the last case plus 13 for the slash and hvcameng.txt
    // make 1028, and the log directory does not use it either.
    const EnvCase cases[] = {
        {nullptr, nullptr, "/usr/holv", "/usr/holv/hvcameng.txt", "", "hvkerror.log"},
        {"/opt/x/", nullptr, "/opt/x", "/opt/x/hvcameng.txt", "/opt/x", "/opt/x/hvkerror.log"},
        {"/opt/x", "/var/log/", "/opt/x", "/opt/x/hvcameng.txt", "/var/log", "/var/log/hvkerror.log"},
        {nullptr, "/var/log", "/usr/holv", "/usr/holv/hvcameng.txt", "/var/log", "/var/log/hvkerror.log"},
        {"", "", "/usr/holv", "/usr/holv/hvcameng.txt", "", "hvkerror.log"},
        {"/Opt/Mixed//", nullptr, "/Opt/Mixed/", "/Opt/Mixed//hvcameng.txt", "/Opt/Mixed/",
         "/Opt/Mixed//hvkerror.log"},
        {tooLong.c_str(), nullptr, "/usr/holv", "/usr/holv/hvcameng.txt", "", "hvkerror.log"},
        {nearlyTooLong.c_str(), nullptr, "/usr/holv", "/usr/holv/hvcameng.txt", "", "hvkerror.log"},
    };
    for (const EnvCase &c : cases) {
        // Cut to 40 characters so that the 2000-character path does not flood the failure message.
        SCOPED_TRACE(std::string(c.dir ? c.dir : "(unset)").substr(0, 40) + " / " +
                     (c.log ? c.log : "(unset)"));
        // Made anew for each case, so a variable set by one case does not carry over into the
        // next; the null cases rely on the variables being unset at this point.
        EnvGuard env;
        PlatformGuard plat(false);
        if (c.dir)
            env.set("HVK_DIR", c.dir);
        if (c.log)
            env.set("HVK_LOG", c.log);
        env.set("HVK_CONFIG", "/home/u/my.opt");
        optionObject *obj = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(obj, nullptr);
        // Called through the object's own function pointer here and directly in the tests below.
        ASSERT_EQ(obj->optEnvVarInit(obj), 0u);
        clientOptions *v = obj->values;
        EXPECT_EQ(v->hv_dir, c.hvDir);
        EXPECT_EQ(v->language, c.language);
        EXPECT_EQ(v->hv_log, c.hvLog);
        EXPECT_EQ(v->errorlogname, c.errorLog);
        EXPECT_STREQ(v->hv_config, "");   // the user file is found by its reader
        delete_optionObject(obj);
    }
}

TEST(OptEnvironment, ApiTakesItsFieldsThenItsOwnVariables)
{
    EnvGuard env;
    PlatformGuard plat(false);
    // The API client must not pick this up; it reads the HVKI_ variables.
    env.set("HVK_DIR", "/not/for/the/api");
    env.set("HVKI_DIR", "/api/d/");
    env.set("HVKI_CONFIG", "/api/c.opt");
    optionObject *obj = new_optionObject(ctCLAPI, nullptr);
    ASSERT_NE(obj, nullptr);
    ASSERT_EQ(optEnvVarInit(obj), 0u);
    clientOptions *v = obj->values;
    EXPECT_STREQ(v->hv_dir, "/api/d");
    EXPECT_STREQ(v->hv_config, "/api/c.opt");
    // HVKI_LOG is not set, so the log directory falls back to HVKI_DIR with its trailing slash
    // removed.
    EXPECT_STREQ(v->hv_log, "/api/d");
    EXPECT_STREQ(v->errorlogname, "/api/d/hvierror.log");
    delete_optionObject(obj);

    // What the calling program put in the record beforehand wins.
    obj = new_optionObject(ctCLAPI, nullptr);
    ASSERT_NE(obj, nullptr);
    v = obj->values;
    // The fields must be filled after creation, which sets the defaults, and before the
    // environment step, which looks only for what is still missing.
    strcpy(v->hv_dir, "/mine");
    strcpy(v->hv_config, "/mine/app.opt");
    strcpy(v->hv_log, "/mine/logs/");
    // This entry point has to respect the preset fields too. HVKI_DIR and HVKI_CONFIG are still
    // set from above and must lose to them.
    ASSERT_EQ(optNwEnvVarInit(obj, nullptr), 0u);
    EXPECT_STREQ(v->hv_dir, "/mine");
    EXPECT_STREQ(v->language, "/mine/hvcameng.txt");
    EXPECT_STREQ(v->hv_config, "/mine/app.opt");
    // The slash at the end of the preset log directory is not doubled in the joined name.
    EXPECT_STREQ(v->errorlogname, "/mine/logs/hvierror.log");
    delete_optionObject(obj);
}

// A set-uid process never lets the environment pick its directories or its error log.
TEST(OptEnvironment, PrivilegedProcessIgnoresTheEnvironment)
{
    EnvGuard env;
    // True makes the process count as privileged for the code under test.
    PlatformGuard plat(true);
    env.set("HVK_DIR", "/home/evil");
    env.set("HVK_LOG", "/home/evil/log");
    env.set("HVKI_DIR", "/home/evil");
    env.set("HVKI_CONFIG", "/home/evil/c.opt");
    env.set("HVKI_LOG", "/home/evil/log");
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    ASSERT_EQ(optEnvVarInit(obj), 0u);
    clientOptions *v = obj->values;
    EXPECT_STREQ(v->hv_dir, "/usr/holv");
    EXPECT_STREQ(v->language, "/usr/holv/hvcameng.txt");
    // Not the current directory either: that is the user's choice too.
    EXPECT_STREQ(v->hv_log, "/usr/holv");
    EXPECT_STREQ(v->errorlogname, "/usr/holv/hvkerror.log");

    // ERRORLOGNAME only from the system options file or the server.
    EXPECT_EQ(optTestValidate(obj, "ERRORLOGNAME /home/evil/err.log", 1, OPT_SRC_CMDLINE), 0u);
    // The path from the command line is passed over and the earlier name stays, although the
    // statement returned 0.
    EXPECT_STREQ(v->errorlogname, "/usr/holv/hvkerror.log");
    EXPECT_EQ(obj->priv->sourceTable[OPT_ERRORLOGNAME], OPT_SRC_CMDLINE);   // accepted, not taken
    // From here on statements count as coming from the system options file, which may set the
    // name.
    ASSERT_EQ(obj->optSetValidMode(obj, VALID_SYSTEM), 0u);
    EXPECT_EQ(optTestValidate(obj, "ERRORLOGNAME /var/adm/err.log"), 0u);
    EXPECT_STREQ(v->errorlogname, "/var/adm/err.log");
    char fromServer[] = "ERRORLOGNAME /var/adm/srv.log";
    // The server is the other permitted source, and its path replaces the one from the system
    // file.
    EXPECT_EQ(obj->optValidateAnyOptionStr(obj, fromServer, 1, OPT_SRC_SERVER_FORCE), 0u);
    EXPECT_STREQ(v->errorlogname, "/var/adm/srv.log");
    delete_optionObject(obj);

    obj = new_optionObject(ctCLAPI, nullptr);
    ASSERT_NE(obj, nullptr);
    strcpy(obj->values->hv_dir, "/prog/own");   // the calling program's own choice stays
    ASSERT_EQ(optEnvVarInit(obj), 0u);
    EXPECT_STREQ(obj->values->hv_dir, "/prog/own");
    // HVKI_CONFIG is set, but a privileged process leaves the field empty.
    EXPECT_STREQ(obj->values->hv_config, "");
    EXPECT_STREQ(obj->values->errorlogname, "/prog/own/hvierror.log");
    delete_optionObject(obj);
}

TEST(OptDefaults, AfterCreation)
{
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    clientOptions *v = obj->values;
    // The values record points back to its owner, so code that has only the record can reach the
    // object.
    EXPECT_EQ(v->optObjP, obj);
    // Still a bare file name, because the directory is added by optEnvVarInit. The node name below
    // is empty until the read-time defaults are set.
    EXPECT_STREQ(v->language, "hvcameng.txt");
    EXPECT_STREQ(v->shmqueuename, "\\QUEUES\\HOLV\\HVKSERV");
    EXPECT_STREQ(v->schedlogname, "hvksched.log");
    EXPECT_STREQ(v->nodeName, "");
    EXPECT_STREQ(v->errorlogname, "");
    EXPECT_EQ(v->schedLogDisposition, 'D');
    EXPECT_EQ(v->errorLogDisposition, 'D');
    // Compared byte by byte, so the order in the field does not depend on the byte order of the
    // machine.
    EXPECT_EQ(v->ipxSocket[0], 0x85);
    EXPECT_EQ(v->ipxSocket[1], 0x22);
    EXPECT_EQ(v->passwordaccess, 0);
    EXPECT_EQ(v->tcpport, 1500);
    EXPECT_EQ(v->verbose, 4);
    EXPECT_EQ(v->revokeremoteaccess, 0xFFFF);
    EXPECT_EQ(v->errorlogretention, 10000);
    EXPECT_EQ(v->txnbytelimit, 2072576);
    EXPECT_EQ(v->matchallchar, '*');
    EXPECT_EQ(v->fileInExList, nullptr);
    EXPECT_EQ(v->domainList, nullptr);
    EXPECT_EQ(v->FSTypes[0], nullptr);
    delete_optionObject(obj);

    // The space-management client generates its password.
    obj = new_optionObject(ctCLSpaceMGT, nullptr);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->values->passwordaccess, 1);
    delete_optionObject(obj);

    // A null object gives 109 from each of these functions.
    EXPECT_EQ(optSetOptionDefaults(nullptr, 1), 109u);
    EXPECT_EQ(optSetReadTimeDefaults(nullptr), 109u);
    EXPECT_EQ(optEnvVarInit(nullptr), 109u);
    // Zeroed, so its values pointer is null; that must be refused with 109 as well.
    optionObject bare = {};
    EXPECT_EQ(optEnvVarInitialize(&bare, nullptr), 109u);
}

TEST(OptDefaults, BuildFullName)
{
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    // Small on purpose: 15 characters and the terminator are the most it can hold.
    char out[16];
    EXPECT_EQ(optBuildFullName(obj, "/d", "f.txt", "/", out, sizeof out), 0u);
    EXPECT_STREQ(out, "/d/f.txt");
    // With an empty directory the separator is left out, otherwise the name would turn into an
    // absolute path.
    EXPECT_EQ(optBuildFullName(obj, "", "f.txt", "/", out, sizeof out), 0u);
    EXPECT_STREQ(out, "f.txt");
    // The separator is the caller's choice; an empty one joins the two parts directly.
    EXPECT_EQ(optBuildFullName(obj, "/d", "f", "", out, sizeof out), 0u);
    EXPECT_STREQ(out, "/df");
    EXPECT_EQ(optBuildFullName(obj, "/dir", "file.txt12", "/", out, sizeof out), 0u);   // 15 + NUL
    EXPECT_STREQ(out, "/dir/file.txt12");
    // One character more makes 16 plus the terminator, 17 bytes for a buffer of 16. The output is
    // emptied, so no shortened name is left for a caller to use.
    EXPECT_EQ(optBuildFullName(obj, "/dir", "file.txt123", "/", out, sizeof out), RC_NAME_TOO_LONG);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(optBuildFullName(nullptr, "/d", "f", "/", out, sizeof out), 109u);
    delete_optionObject(obj);
}

// Re-defaulting before an options file keeps the formats and the environment's names, resets
// the rest, and frees the lists it empties.
TEST(OptDefaults, RedefaultingKeepsFormatsAndFreesLists)
{
    EnvGuard env;
    NlsGuard nlsBack;
    env.set("HVK_DIR", "/opt/x");
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    ASSERT_EQ(optEnvVarInit(obj), 0u);
    // Counted after the environment step, so the difference later comes from the statements and
    // the list built below.
    uint32 before = HeapBusyBlocks();
    clientOptions *v = obj->values;
    // A mix of number, text, list and side-effect options. COMMMETHOD SLIP and the empty
    // PRESCHEDULECMD are here for tcpOverSLIP and blockCmd, which must be 0 after the reset.
    for (const char *s : {"DATEFORMAT 3", "TIMEFORMAT 2", "NUMBERFORMAT 5", "TRACEMAX 10",
                          "TCPPORT 1600", "USERS alice", "GROUPS staff", "FSTYPES nfs xfs",
                          "INCLEXCL /etc/ie", "DIRMC class", "ERRORLOGRETENTION 7,S",
                          "COMMMETHOD SLIP", "PRESCHEDULECMD ''"})
        ASSERT_EQ(optTestValidate(obj, s), 0u) << s;
    // Builds the domain list by hand, adding at the head, so the order becomes /c, /b, /a. Each
    // entry is one block with the name behind the structure, taken from the tracked heap so that
    // the reset can free it and the count sees it.
    for (const char *name : {"/a", "/b", "/c"}) {
        auto *e = (FSnameEntry_t *)HV_CALLOC(1, sizeof(FSnameEntry_t) + strlen(name) + 1);
        strcpy(e->name, name);
        e->nextP = v->domainList;
        v->domainList = e;
    }
    // Points at /b, inside the list. The reset must clear this pointer along with the list, or it
    // would refer to freed memory.
    obj->priv->LastNotAllLocal = v->domainList->nextP;
    obj->priv->localFSAdded = 1;
    strcpy(v->traceFileName, "/tmp/cmdline.trace");
    v->virtualMachine = 1;
    // Makes sure that something was allocated; otherwise the equal count after the reset would
    // prove nothing.
    ASSERT_GT(HeapBusyBlocks(), before);

    // The 0 marks a reset of an object in use, as opposed to creation.
    ASSERT_EQ(obj->optSetOptionDefaults(obj, 0), 0u);
    EXPECT_EQ(HeapBusyBlocks(), before);
    EXPECT_EQ(v->dateformat, 3);
    EXPECT_EQ(v->timeformat, 2);
    EXPECT_EQ(v->numberformat, 5);
    EXPECT_EQ(v->tracemax, 0);
    EXPECT_EQ(v->tcpport, 1500);
    EXPECT_EQ(v->errorlogretention, 10000);
    EXPECT_EQ(v->errorLogDisposition, 'D');
    EXPECT_EQ(v->users, nullptr);
    EXPECT_EQ(v->FSTypes[0], nullptr);
    EXPECT_EQ(v->domainList, nullptr);
    EXPECT_EQ(obj->priv->LastNotAllLocal, nullptr);
    EXPECT_EQ(obj->priv->localFSAdded, 0);
    EXPECT_EQ(v->virtualMachine, 0);
    EXPECT_EQ(v->tcpOverSLIP, 0);
    EXPECT_EQ(v->blockCmd, 0);
    // Names derived from the environment survive, so optEnvVarInit need not run again after a
    // reset.
    EXPECT_STREQ(v->hv_dir, "/opt/x");
    EXPECT_STREQ(v->language, "/opt/x/hvcameng.txt");
    EXPECT_STREQ(v->errorlogname, "/opt/x/hvkerror.log");
    // The trace file name was set ahead of the options file and has to outlast the reset.
    EXPECT_STREQ(v->traceFileName, "/tmp/cmdline.trace");
    EXPECT_EQ(v->optObjP, obj);
    delete_optionObject(obj);
}

TEST(OptDefaults, ReadTimeDefaults)
{
    {
        PlatformGuard plat(false, "myhost.example");
        optionObject *obj = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(obj, nullptr);
        clientOptions *v = obj->values;
        // Wrong values are planted first, so the checks show that the call writes these fields and
        // does not merely find them correct.
        strcpy(v->schedlogname, "/elsewhere");
        strcpy(v->netbiosname, "X");
        strcpy(gStrOSAnyMatch, "x");
        ASSERT_EQ(optSetReadTimeDefaults(obj), 0u);
        // The host name becomes the node name in capitals.
        EXPECT_STREQ(v->nodeName, "MYHOST.EXAMPLE");
        EXPECT_STREQ(v->schedlogname, "hvksched.log");
        EXPECT_STREQ(v->netbiosname, "HOLV");
        // The match strings are globals, not part of the object, and are set by the same call.
        EXPECT_STREQ(gStrOSAnyMatch, "*");
        EXPECT_STREQ(gStrOSExactMatch, "?");
        const optSpecialChars_t &sc = obj->priv->specialChars;
        EXPECT_EQ(sc.anychars, '*');
        EXPECT_EQ(sc.onechar, '?');
        EXPECT_EQ(sc.dirsep, '/');
        delete_optionObject(obj);

        // The administrative client keeps an empty node name.
        obj = new_optionObject(ctCLAdmin, nullptr);
        ASSERT_NE(obj, nullptr);
        ASSERT_EQ(optSetReadTimeDefaults(obj), 0u);
        EXPECT_STREQ(obj->values->nodeName, "");
        delete_optionObject(obj);
    }
    {
        // 64 characters is the longest node name allowed. The string is declared before the guard,
        // so it outlives the guard that was given its characters.
        std::string longest(64, 'h');
        PlatformGuard plat(false, longest.c_str());
        optionObject *obj = new_optionObject(ctGUIBackup, nullptr);
        ASSERT_NE(obj, nullptr);
        ASSERT_EQ(optSetReadTimeDefaults(obj), 0u);
        EXPECT_EQ(std::string(obj->values->nodeName), std::string(64, 'H'));
        delete_optionObject(obj);
    }
    {
        PlatformGuard plat(false, nullptr);   // no host name to be had
        optionObject *obj = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(obj, nullptr);
        // A missing host name is not an error; the call succeeds and the node name stays empty.
        ASSERT_EQ(optSetReadTimeDefaults(obj), 0u);
        EXPECT_STREQ(obj->values->nodeName, "");
        delete_optionObject(obj);
    }
}

}  // namespace
