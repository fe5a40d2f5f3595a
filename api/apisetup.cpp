// The library's process-wide set-up and clean-up: hvkSetUp, hvkCleanUp, ApiSetUp, ApiCleanUp and the signal mask of an agent session.
#include <cstdio>
#include <cstring>
#include "api/apiint.h"
#include "common/com/hvcore.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/nls/nllog.h"
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/unx/psident.h"
#include "common/unx/psproc.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Builds and takes down the services that a process needs around its sessions: core, anchor mutex,
// trace, options, platform layer and message log. ApiSetUp builds them in that order; ApiCleanUp
// ends one session, takes the services down, or does both. Two globals steer this: a non-null
// optionObjectP means that the services stand, and globalSetup means that they outlive the
// sessions. Once the core is up, a failure before optionObjectP is set is undone by undoCore, and
// a later one by ApiCleanUp.
static const char trSrcFile[] = "apisetup.cpp";

// Set to 1 by hvkSetUp and back to 0 by hvkCleanUp. While it is 1, ApiCleanUp can end a session
// but leaves the services standing for the next one.
uint32 globalSetup = 0;

// The one-element argument vector of a caller that passed none: the platform layer keeps the
// pointer, so it must outlive the call.
static char apiArgv0[OPT_DIR_SIZE];
static char *apiArgv[2] = {apiArgv0, nullptr};

static void logMsgHook(const char *text)
{
    LogMsg(text);
}

void apiRouteMessagesToLog()
{
    nlsGlobalObject_t *nlsObj = getNlsGlobalObjectHandle();
    if (nlsObj == nullptr)
        return;
    // Every severity gets the same hook, because the library runs inside its caller's process and
    // must not write to that program's output.
    for (int i = 0; i < NL_SEVERITIES; i++)
        nlsObj->outputRoutines[i] = logMsgHook;
}

void apiMessageValues()
{
    clientOptions *o = optionObjectP != nullptr ? optionObjectP->optGetOptionP(optionObjectP)
                                                : nullptr;
    if (o == nullptr)
        return;
    nlOptionValues_t v;
    // Cleared first, so that a field not set below holds zero and not stack bytes.
    memset(&v, 0, sizeof(v));
    v.clientType = NL_CLIENT_API;
    v.errorLogRetention = o->errorlogretention;
    v.errorLogSaveMode = (char)(o->errorLogDisposition == OPT_DISP_SAVE ? 'S' : 'D');
    snprintf(v.schedLogName, sizeof(v.schedLogName), "%s", o->schedlogname);
    v.dateFormat = o->dateformat;
    v.timeFormat = o->timeformat;
    nlSetOptionValues(&v);
}

// Copies a caller's text only when it fits whole: a cut directory would name another place.
static bool copyWhole(char *dst, size_t size, const char *src)
{
    // strnlen returns size when no NUL lies within size bytes. With size 4, "abc" gives 3 and is
    // copied with its NUL as 4 bytes; "abcd" gives 4 and is refused, with dst left as it was.
    size_t n = strnlen(src, size);
    if (n >= size)
        return false;
    memcpy(dst, src, n + 1);
    return true;
}

// What ApiSetUp built before the option object existed, torn down again.
static void undoCore()
{
    // Runs against the order of ApiSetUp, with the core last. ApiCleanUp also ends with this
    // function, once the option object is gone.
    delete_TraceObject();
    anMutexDestroy();
    hvCoreCleanUp();
}

int16 ApiSetUp(uint32 mtFlag, const ApiEnvSetUp *env, const char *configFile,
               const char *options)
{
    // With mtFlag 1, a call that finds the services standing succeeds and ignores its other
    // arguments. hvkSetUp does not get here in that state, since it refuses a non-null
    // optionObjectP itself.
    if (mtFlag == 1 && optionObjectP != nullptr)
        return 0;
    RetCode rc = hvCoreInit();
    if (rc != 0)
        return (int16)rc;
    apiInstallHost();
    anMutexInit();
    if (getNlsGlobalObjectHandle() == nullptr || new_TraceObject() != 0) {
        undoCore();
        return (int16)RC_NO_MEMORY;
    }
    trReset();
    trSetNoStdout();
    trSetFileAccess(psTraceFileAccess());
    optionObject *obj = new_optionObject(ctCLAPI, nullptr);
    if (obj == nullptr) {
        undoCore();
        return (int16)RC_NO_MEMORY;
    }
    // From this assignment on, failures go through ApiCleanUp. Before it, ApiCleanUp would see a
    // null optionObjectP, return at once and leave the core, mutex and trace behind.
    optionObjectP = obj;
    clientOptions *o = obj->optGetOptionP(obj);
    if (env != nullptr) {
        // An empty text leaves the option's value alone. The chain stops at the first text that
        // does not fit; earlier ones may be copied by then, which does not matter because
        // ApiCleanUp deletes the whole option object.
        bool fits = (env->hvkiDir[0] == '\0' || copyWhole(o->hv_dir, sizeof(o->hv_dir), env->hvkiDir)) &&
                    (env->hvkiConfig[0] == '\0' ||
                     copyWhole(o->hv_config, sizeof(o->hv_config), env->hvkiConfig)) &&
                    (env->hvkiLog[0] == '\0' || copyWhole(o->hv_log, sizeof(o->hv_log), env->hvkiLog));
        if (!fits) {
            TRACE(TR_API, "ApiSetUp: a directory or file name of the environment record is longer than %u bytes.\n",
                  (unsigned)(OPT_DIR_SIZE - 1));
            ApiCleanUp(nullptr, (int16)RC_INVALID_PARM);
            return (int16)RC_INVALID_PARM;
        }
    }
    obj->optEnvVarInit(obj);

    gosSystemInfo_t *sys = hvGetSystemInfo();
    char **argv = env != nullptr && env->argv != nullptr ? env->argv : nullptr;
    // Without a caller's vector, the hv_dir option takes the place of the program name. It is
    // copied after optEnvVarInit, so that it holds the value in force.
    if (argv == nullptr) {
        snprintf(apiArgv0, sizeof(apiArgv0), "%s", o->hv_dir);
        argv = apiArgv;
    }
    if (sys != nullptr)
        sys->argv = argv;
    psInitialization(argv);

    apiRouteMessagesToLog();
    int nrc = nlinit(o->language, 10, o->errorlogname, o->hv_dir, sizeof(o->language));
    if (nrc != 0) {
        ApiCleanUp(nullptr, (int16)nrc);
        return (int16)nrc;
    }
    // The error log takes the defaults until the option files have been read, so that their
    // own errors are logged too; then the values the files set.
    apiMessageValues();
    int16 orc = SetAPIConfigOptions(obj, configFile, options);
    if (orc != 0) {
        ApiCleanUp(nullptr, orc);
        return orc;
    }
    // nlinit was given the log name as it stood before the option files were read. They may have
    // changed it, so the log is named again before the other values are set a second time.
    nlResetErrorLogName(o->errorlogname);
    apiMessageValues();
    // The entry line is written here at the end too, since the trace object did not yet exist when
    // the function was entered.
    if (Trace[TR_API]) {
        TRACE(TR_API, "ApiSetUp entered mtFlag is %d \n", (int)mtFlag);
        TRACE(TR_API, "hvkiDir is    >%s< \n", o->hv_dir);
        TRACE(TR_API, "hvkiConfig is >%s< \n", o->hv_config);
        TRACE(TR_API, "hvkiLog is    >%s< \n", o->hv_log);
        if (env != nullptr && env->argv != nullptr && env->argv[0] != nullptr)
            TRACE(TR_API, "argv[0] is >%s< \n", env->argv[0]);
        TRACE(TR_API, "ApiSetUp : completed successfully\n");
    }
    return 0;
}

static void traceCleanUpReason(int16 rc)
{
    if (rc == 0 || !Trace[TR_API])
        return;
    TRACE(TR_API, "ApiCleanUp was called because of rc = %d \n", (int)rc);
    // Going through uint16 stops sign extension: a code of 40000 is held in an int16 as -25536,
    // and without the inner cast it would become 4294941760 and match no case.
    switch ((uint32)(uint16)rc) {
    case RC_SIGNON_PSWD_EXPIRED:
        TRACE(TR_API, "Passwood expired issue changepassword command.\n");
        break;
    case API_RC_PSWD_TOO_LONG:
        TRACE(TR_API, "Password length is too long.\n");
        break;
    case RC_NO_MEMORY:
        TRACE(TR_API, "Not enough memory on system\n");
        break;
    case RC_AUTH_FAILURE:
        TRACE(TR_API, "Authentication failure - you have entered an incorrect password\n");
        break;
    case API_RC_OWNER_WITH_GENERATE:
    case API_RC_NODE_WITH_GENERATE:
        TRACE(TR_API, "User has Passwordaccess=generate, but appl supplied node or owner.\n");
        break;
    default:
        break;
    }
}

// With a handle it closes, terminates and forgets that session first; with null or a handle of 0
// it goes straight to the services. An error while finding or deleting the anchor returns early,
// with the services still standing. The rc argument is the reason for the call and is merely
// traced; it does not become the result.
int16 ApiCleanUp(uint32 *handle, int16 rc)
{
    if (optionObjectP == nullptr)
        return 0;
    traceCleanUpReason(rc);
    if (handle != nullptr && *handle != 0) {
        TRACE(TR_API, "ApiCleanUp : handle is = %d \n", (int)*handle);
        Anchor *anchor = nullptr;
        int16 frc = anFindAnchor(*handle, &anchor);
        if (frc != 0)
            return frc;
        ApiSessBlock *blk = anchor->sessBlk;
        Sess_o *sess = blk != nullptr ? blk->sess : nullptr;
        if (sess != nullptr) {
            // Read before sessTerminate, after which the session must not be asked any more. The
            // saved mask lies in the session block, so it is restored before anDeleteAnchor.
            uint32 agent = sess->sessGetBool(sess, SATTR_AGENTNEEDED);
            if (sess->sessIsSignedOn(sess))
                sess->sessClose(sess);
            sess->sessTerminate(sess);
            if (agent)
                ApiRestoreSigMask(&blk->sigMask);
        }
        frc = anDeleteAnchor(*handle);
        if (frc != 0)
            return frc;
        *handle = 0;
    }
    if (globalSetup)
        return 0;
    TRACE(TR_API, "ApiCleanUp : Final exit \n");
    if (Trace[TR_INSTR_API])
        trPrintInstrAPI(11);
    // The platform layer's records live in the heap that the core clean-up frees: they go
    // first, and nothing here may build them anew.
    psCleanUpatExit();
    psUnInitialization();
    trClose();
    nlterm();
    nlSetOptionValues(nullptr);
    // The option object goes before undoCore frees the core's heap. Setting the pointer to null
    // makes a repeated ApiCleanUp return 0 at once and lets hvkSetUp succeed again.
    optionObjectP->delete_optionObject(optionObjectP);
    optionObjectP = nullptr;
    undoCore();
    return 0;
}

extern "C" int16_t hvkSetUp(uint32_t mtFlag, ApiEnvSetUp *envSetUp)
{
    psIsEntryAllowed(0);
    // Testing optionObjectP as well catches services that an ApiSetUp call built without hvkSetUp.
    if (globalSetup || optionObjectP != nullptr)
        return (int16)RC_API_OUT_OF_SEQ;
    int16 rc = ApiSetUp(mtFlag, envSetUp, nullptr, nullptr);
    if (rc != 0)
        return rc;
    globalSetup = 1;
    TRACE(TR_API, "hvkSetup : completed successfully\n");
    return 0;
}

extern "C" int16_t hvkCleanUp(uint32_t mtFlag)
{
    (void)mtFlag;
    psIsEntryAllowed(0);
    // An existing anchor means an open handle, whose session still uses the services.
    if (globalAnchor != nullptr)
        return (int16)RC_API_OUT_OF_SEQ;
    TRACE(TR_API, "hvkCleanUp entered. \n");
    // Must be cleared before the call below, which would otherwise stop at its globalSetup test
    // and keep everything.
    globalSetup = 0;
    ApiCleanUp(nullptr, 0);
    return 0;
}

// Pairs with ApiRestoreSigMask, which ApiCleanUp runs on the session block's sigMask after ending
// a session that needed an agent. In both, a failure is traced and not reported to the caller.
void ApiUnblockSigChild(psSigMask_t *saved)
{
    if (psUnblockSigChild(saved) != 0)
        TRACE(TR_API, "ApiUnblockSigChild: the signal mask could not be changed.\n");
}

void ApiRestoreSigMask(const psSigMask_t *saved)
{
    if (psRestoreSigMask(saved) != 0)
        TRACE(TR_API, "ApiRestoreSigMask: the signal mask could not be restored.\n");
}
