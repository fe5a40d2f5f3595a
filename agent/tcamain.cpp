// hvktca, the set-uid trusted communication agent: start-up checks, adopting the client's session, the request loop and the orphan check.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "agent/tcawatch.h"
#include "agent/tcawork.h"
#include "common/com/hvcore.h"
#include "common/com/loginhook.h"
#include "common/mem/hvkem.h"
#include "common/nls/veqnls.h"
#include "common/opt/optdflt.h"
#include "common/opt/optobj.h"
#include "common/unx/psfile.h"
#include "common/unx/psident.h"
#include "common/unx/psproc.h"
#include "common/unx/pstca.h"
#include "common/unx/psuser.h"
#include "common/ut/hvhost.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "tcamain.cpp";

// Build-time constants: a set-uid program takes no directory and no timing from its caller.
#ifndef TCA_PASSWORD_DIR
#define TCA_PASSWORD_DIR "/etc/holv/"
#endif
#ifndef TCA_CHECK_SECONDS
#define TCA_CHECK_SECONDS 60
#endif

static TcaAgent agent;

// The agent serves no login: a request for one is a failure, never "done, no password".
static uint32 tcaLoginCallback(uint16, loginStruct_t *)
{
    return RC_AUTH_FAILURE;
}

static bool traceAgent()
{
    return Trace[TR_TRUSTED] || Trace[TR_GENERAL];
}

static void refuse()
{
    fprintf(stderr, "TCA: Version %d, Release %d, Level %d.%d %s\n", 3, 1, 0, 6, " ");
    fprintf(stderr, "     This program is not for general use.  It is used only\n");
    fprintf(stderr, "     by the Oskavo Hollvault product.\n");
    exit(-1);
}

// A decimal argument, all digits, within range.
static bool decimal(const char *text, uint64 max, uint64 *out)
{
    if (text == nullptr || text[0] == '\0' || strlen(text) > 19)
        return false;
    uint64 v = 0;
    for (const char *p = text; *p != '\0'; p++) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + (uint64)(*p - '0');
    }
    if (v > max)
        return false;
    *out = v;
    return true;
}

// Locale variables name a directory of the catalogue: only plain locale names stay.
static void plainLocaleOnly()
{
    static const char *const names[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    for (const char *n : names) {
        const char *v = getenv(n);
        if (v != nullptr && !tcaLocaleOk(v, strlen(v) + 1))
            unsetenv(n);
    }
    unsetenv("NLSPATH");
}

// The user's error log when the segment could not be taken: nothing of a refused segment is
// read, so its name comes from the environment the user started the client with, as the
// user's own client finds its log (the agent writes it with the user's rights only).
static void refusalLogName(char *out, size_t size)
{
    const char *file = OPT_ERRORLOG_FILE;
    const char *dir = getenv("HVK_LOG");
    if (dir == nullptr || dir[0] == '\0') {
        dir = getenv("HVKI_LOG");
        file = OPT_API_ERRORLOG_FILE;
    }
    if (dir == nullptr || dir[0] == '\0') {
        dir = ".";
        file = OPT_ERRORLOG_FILE;
    }
    size_t len = strlen(dir);
    const char *slash = len > 0 && dir[len - 1] == '/' ? "" : "/";
    if ((size_t)snprintf(out, size, "%s%s%s", dir, slash, file) >= size)
        out[0] = '\0';
}

// The agent logs as the API does: no console, the client's log (null: the default name),
// never pruned here. Non-zero when the messages cannot be opened.
static int openAgentLog(const char *log, const char *dir)
{
    nlOptionValues_t values;
    memset(&values, 0, sizeof(values));
    values.clientType = NL_CLIENT_API;
    values.errorLogRetention = NL_NO_PRUNING;
    nlSetOptionValues(&values);
    static char repository[NL_REPOSITORY_NAME_SIZE];
    return nlinit(repository, 10, log, dir);
}

// A segment the agent will not serve: one line on standard error and the same in the user's
// error log, saying what was refused and why. The exit code stays the one of a refused segment.
static int refuseSegment(const char *why)
{
    fprintf(stderr, "TCA: the session was refused: %s.\n", why);
    fflush(stderr);
    char name[TCA_ERRORLOG_SIZE];
    refusalLogName(name, sizeof(name));
    char dir[PATH_MAX] = "";
    // Only with the user's own rights: a log the user names is never written as root.
    if (name[0] != '\0' && psGetEuid() == psGetRealUid() && psGetProgramDir(dir, sizeof(dir)) == 0) {
        openAgentLog(name, dir);
        trLogPrintf(trSrcFile, __LINE__, TR_TRUSTED, "TCA: the session was refused: %s.\n", why);
    }
    return TCA_EXIT_PEER;
}

// The client's trace file, by its descriptor; 0 means no trace.
static void adoptTrace(const TcaObj *area)
{
    int32 fd = area->traceFd;
    uint8 flags[TCA_TRACE_FLAGS];
    memcpy(flags, area->traceFlags, sizeof(flags));
    if (fd <= 0)
        return;
    // The descriptor's open file is the client's too: "a" would set O_APPEND on it, and every
    // positioned write of a wrapping trace, the client's included, would then land at its end.
    TcaTraceCopy copy;
    memcpy(&copy, (const void *)&area->trace, sizeof(copy));
    FILE *stream = fdopen(fd, copy.wrapping ? "r+" : "a");
    if (stream == nullptr)
        return;
    setvbuf(stream, nullptr, _IOLBF, 0);
    if (!copy.wrapping)
        trSet(stream);
    else if (trAdoptWrapFile(stream, copy.maxLen, copy.wrapPos) != 0) {
        fclose(stream);
        return;
    }
    for (uint32 i = 0; i < TCA_TRACE_FLAGS && i < TR_NUM_FLAGS; i++)
        Trace[i] = flags[i] ? 1 : 0;
    trStartTracing();
}

int main(int argc, char **argv)
{
    // No user interface to keep alive; every login request refused.
    static const hvHost_t host = {nullptr, tcaLoginCallback, nullptr, nullptr, nullptr};
    hvSetHost(&host);
    if (hvCoreInit() != 0 || new_TraceObject() != 0)
        return TCA_EXIT_NO_MESSAGES;
    if (psGetEuid() != 0)
        return TCA_EXIT_NOT_ROOT;
    if (argc != 4 || strcmp(argv[2], TCA_START_MARKER) != 0)
        refuse();
    argv[2] = nullptr;

    // Down to the real user's rights at once; root's only around the password file. A refusal
    // below writes the user's error log: never with root's rights.
    char *programArgv[] = {argv[0], nullptr};
    psInitialization(programArgv);
    uint64 shmId = 0, scbOffset = 0;
    if (!decimal(argv[1], INT32_MAX, &shmId) || !decimal(argv[3], UINT32_MAX, &scbOffset))
        return refuseSegment("the segment id or the control block offset is not a decimal number");
    int32 parent = psGetParentPid();
    tcaWatchInit(parent, TCA_CHECK_SECONDS, nullptr);
    if (tcaAgentAttach(&agent, (int32)shmId, scbOffset, psGetRealUid(), parent) != 0)
        return refuseSegment(agent.attachWhy);
    TcaObj *area = tcaAgentArea(&agent);

    int32 traceFd = area->traceFd;
    psCloseDescriptorsFrom3(traceFd > 2 ? traceFd : -1);

    if (area->debugPause) {
        fprintf(stderr, "+++ Debug Delay in PID %d +++\n", (int)psGetProcessId());
        psPause();
        fprintf(stderr, "now continuing... \n");
    }
    adoptTrace(area);

    char dir[PATH_MAX] = "";
    if (psGetProgramDir(dir, sizeof(dir)) != 0)
        return TCA_EXIT_PEER;
    // The system options beside the agent, root's, name the server the stored password may be
    // shown to; the client's own options never do.
    char sysFile[PATH_MAX + 16];
    snprintf(sysFile, sizeof(sysFile), "%shvk.sys", dir);
    FILE *sysOptions = tcaOpenTrustedFile(sysFile);
    RetCode made = tcaAgentSession(&agent, TCA_PASSWORD_DIR, sysOptions, sysFile);
    if (sysOptions != nullptr)
        fclose(sysOptions);
    if (made != 0) {
        area->result = RC_NO_MEMORY;
        return RC_NO_MEMORY;
    }
    // The agent acts on the password directory as root: root's alone, or it is not used.
    tcaAgentCheckPasswordDir(&agent, 0);

    plainLocaleOnly();
    // The client's LANGUAGE names the catalogue's directory: taken only as a plain locale name.
    char language[TCA_LANGUAGE_SIZE];
    memcpy(language, area->language, sizeof(language));
    if (tcaLocaleOk(language, sizeof(language)) && getenv("LC_ALL") == nullptr)
        setenv("LC_MESSAGES", language, 1);
    char errorLog[TCA_ERRORLOG_SIZE];
    memcpy(errorLog, area->errorLog, sizeof(errorLog));
    if (!tcaTextOk(errorLog, sizeof(errorLog)))
        errorLog[0] = '\0';
    if (openAgentLog(errorLog[0] != '\0' ? errorLog : nullptr, dir) != 0) {
        if (traceAgent())
            trPrintf(trSrcFile, __LINE__, "TCA: NLS initialization failed, terminating.\n");
        area->result = TCA_EXIT_NO_MESSAGES;
        return TCA_EXIT_NO_MESSAGES;
    }
    pkInstallSignalHandler(SIGALRM, tcaCheckForClient);

    if (pkSemSetVal(agent.semId, 1, 1) != PS_SEM_OK) {
        if (traceAgent())
            trPrintf(trSrcFile, __LINE__, "TCA: Error setting semaphore, errno = %d.\n", errno);
        area->result = TCA_RC_SEMINIT;
        return TCA_RC_SEMINIT;
    }
    if (traceAgent())
        trPrintf(trSrcFile, __LINE__, "TCA: Version %d, Release %d, Level %d.%d %s\n", 3, 1, 0, 6, " ");
    area->result = 0;
    if (trGetWrapPos() != 0)
        area->trace.wrapPos = trGetWrapPos();
    tcaWakeUpClient(agent.semId);

    int done = 0;
    while (!done) {
        tcaWaitForClient(agent.semId);
        uint32 id = area->requestId;
        trSetWrapPos(area->trace.wrapPos);
        RetCode rc = tcaAgentServe(&agent, id, &done);
        area->result = rc;
        if (trGetWrapPos() != 0)
            area->trace.wrapPos = trGetWrapPos();
        tcaWakeUpClient(agent.semId);
    }
    tcaAgentWipeSecrets();
    return 0;
}
