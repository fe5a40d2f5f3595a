// The hvkc program: start-up, the command loop, the dispatcher and the clean-up.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "client/clc/hvcmain.h"
#include "client/clc/clcback.h"
#include "client/clc/clccmds.h"
#include "client/clc/clcstats.h"
#include "client/comclc/cledit.h"
#include "client/clc/clcdelete.h"
#include "client/clc/clccancel.h"
#include "client/clc/clcmacro.h"
#include "client/clc/clcparse.h"
#include "client/clc/clcsched.h"
#include "client/clc/clcquery.h"
#include "client/clc/clcrest.h"
#include "common/ba/hllist.h"
#include "client/clc/clclogin.h"
#include "client/clc/clcutil.h"
#include "client/clc/clcwait.h"
#include "client/clc/hvkccb.h"
#include "common/com/hvcore.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/filem/fmprescan.h"
#include "common/hlp/help.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/opt/opterror.h"
#include "common/opt/optobj.h"
#include "common/opt/optsrc.h"
#include "common/opt/opttable.h"
#include "common/opt/optutil.h"
#include "common/unx/psident.h"
#include "common/unx/psproc.h"
#include "common/unx/psterm.h"
#include "common/ut/hvrc.h"
#include "common/ut/hvwipe.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

// Carries the client from start-up to exit around the one control block hvkcCb. hvcInit builds the
// core, messages, options and session and parses the first command into the block; hvcLoop then
// dispatches it through DoFunc and parses the next one while a loop or macro is active. Scheduled
// commands take the same path through schCallBack. Signals only set a flag, which the loops test
// between commands, and the fatal paths that follow the setting of the clean-up hook leave through
// HvcNormalCleanUp.
static const char trSrcFile[] = "hvcmain.cpp";

// Filled by optProcessOptions and read by processOptionsFile for its report. Created in hvcInit
// before any options file is read, and freed by HvcNormalCleanUp.
static optError *gOptError = nullptr;

// Options that must be known before the options files are read.
static clPreScanRow_t clcLocalOptions[] = {
    {"OPTFILE", nullptr, 7},
    {"USELARGEBUFFERS", nullptr, 6},
    {"LARGECOMMBUFFERS", nullptr, 8},
    {"TRACEMAX", nullptr, 6},
    {"TRACEFILE", nullptr, 7},
    {nullptr, nullptr, 0},
};
// Indexes into clcLocalOptions: the names must stay in the order of its rows, or hvcInit reads
// another option's value.
enum { LOC_OPTFILE, LOC_USELARGE, LOC_LARGECOMM, LOC_TRACEMAX, LOC_TRACEFILE };

// The signal handler only records the signal: the teardown runs where the program tests it.
static void clcSignal(int sig)
{
    // Only the number is stored, since little else may be done inside a handler. clcCheckInterrupt
    // acts on it later, so a long-running loop has to call that function to be interruptible.
    clcInterrupted = sig;
}

Sess_o *GetSessionAddress()
{
    return hvkcCb.session;
}

// For start-up only: the memset drops the session, operand and macro pointers without freeing
// them. Fields not set below start as 0 or null, which the clean-up reads as nothing to free.
void InitHvkcCB(hvkcCB *cb)
{
    memset(cb, 0, sizeof(*cb));
    cb->verbose = 1;
    cb->printInCleanUp = clUtCanPrintInCleanUp();
    cb->preservePath = 1;
    cb->inputStream = stdin;
    cb->accessLetter = 'g';
    cb->sleepCallback = clcSleepCallbackFunc;
    cb->sleepCallbackData = cb;
    cb->stdoutRedirected = clUtIsStdoutRedirected();
    clUtGetScreenSize(&cb->screenRows, &cb->screenCols);
}

// Uses plain printf and exit because hvcInit calls it before nlinit has loaded the messages, and
// in part before the clean-up hook is set.
void OutOfMemory(int line)
{
    printf("CRITICAL ERROR: unable to allocate memory for HOLV initialization.\n");
    printf("                file (%s), line (%d)\n", "hvc", line);
    hvkFreeMemoryList();
    exit(CLC_EXIT_FAILED);
}

static void freeOperands(hvkcCB *cb)
{
    if (cb->operands != nullptr)
        HV_FREE(cb->operands);
    cb->operands = nullptr;
    cb->operandCount = 0;
    cb->operandCapacity = 0;
}

static void closeMacros(hvkcCB *cb)
{
    // macroDepth is the number of open files, so the newest sits one below it: depth 2 closes
    // entry 1, then entry 0.
    while (cb->macroDepth > 0) {
        fclose(cb->macroFiles[--cb->macroDepth]);
        cb->macroFiles[cb->macroDepth] = nullptr;
    }
    // The input stream may be one of the macro files just closed, so it must not be left pointing
    // there.
    cb->inputStream = stdin;
}

void LoopCleanUp()
{
    hvkcCB *cb = &hvkcCb;
    Sess_o *sess = cb->session;
    if (sess != nullptr) {
        const char *node = sess->sessGetString(sess, SATTR_NODENAME);
        // A null value leaves the access attribute as the last command set it; the same holds for
        // the owner below.
        if (node != nullptr)
            sess->sessSetString(sess, SATTR_ACCESSNODE, node);
        const char *owner = sess->sessGetString(sess, SATTR_OWNER);
        if (owner != nullptr)
            sess->sessSetString(sess, SATTR_ACCESSOWNER, owner);
    }
    cb->description[0] = '\0';
    cb->scrollPromptOff = 0;
    // Clears up to the capacity, not just the count, so no pointer of an earlier, longer command
    // remains. The array itself is kept for the next parse and freed by freeOperands at the end.
    for (int32 i = 0; cb->operands != nullptr && i < cb->operandCapacity; i++)
        cb->operands[i] = nullptr;
    if (Trace[TR_INSTR])
        trInstrReset();
}

// The order matters: the session is closed, then terminated, then deleted, and the options it was
// created from go after it. Tracing, messages and the core are shut down last, so the earlier
// steps can still use them.
void HvcNormalCleanUp(hvkcCB *cb)
{
    if (cb->cleanedUp)
        return;
    // No signal interrupts the teardown.
    clUtCleanUp();
    Sess_o *sess = cb->session;
    // A session that was created but never signed on has nothing to close and is only terminated
    // and deleted.
    if (sess != nullptr && sess->sessIsSignedOn(sess))
        sess->sessClose(sess);
    EndEditor((editor_t **)&cb->editor);
    clcSchedCleanUp(cb);
    closeMacros(cb);
    if (sess != nullptr) {
        sess->sessTerminate(sess);
        delete_SessionObject(sess);
        cb->session = nullptr;
    }
    freeOperands(cb);
    clPreScanFree(clcLocalOptions);
    psCleanUpatExit();
    if (gOptError != nullptr) {
        delete_optError(gOptError);
        gOptError = nullptr;
    }
    if (optionObjectP != nullptr)
        delete_optionObject(optionObjectP);
    optionObjectP = nullptr;
    fflush(stdout);
    fflush(stderr);
    trClose();
    nlterm();
    hvCoreCleanUp();
    cb->cleanedUp = 1;
}

// The interrupt's teardown: message 11159 (the session is severed), then the normal clean-up;
// the state file then exits CLC_EXIT_FAILED.
static void interruptCleanUp(hvkcCB *cb)
{
    if (cb->cleanedUp)
        return;
    // HvcNormalCleanUp calls clUtCleanUp again, so that function must bear being called twice.
    clUtCleanUp();
    // An interrupt before nlinit has succeeded finds messagesReady 0 and ends without text,
    // because the catalogue cannot supply it.
    if (cb->messagesReady && cb->printInCleanUp) {
        fflush(stdout);
        nlfprintf(stderr, 11159);
        TRACE(TR_GENERAL, "CleanUp: Process Interrupted!!  Severing connection. (break) \n");
    }
    HvcNormalCleanUp(cb);
}

// Processes an options file of kind; on failure with OPTFILE given the default file is tried
// once. Failure is reported and ends the process.
static void processOptionsFile(int kind, const char *optFile)
{
    // optProcessOptions gets a writable copy with its size, not the caller's string. An empty name
    // stands for the default file, which is why the retry below empties it.
    char name[OPT_ERR_FILE_SIZE];
    snprintf(name, sizeof(name), "%s", optFile != nullptr ? optFile : "");
    RetCode rc = optionObjectP->optProcessOptions(optionObjectP, kind, name, sizeof(name),
                                                  OPT_SRC_NONE, gOptError);
    // The system options file is processed with a null optFile, so its failure is never retried.
    // On a retry the second result replaces the first, and a good default file lets start-up go
    // on.
    if (rc != 0 && optFile != nullptr && optFile[0] != '\0') {
        nlfprintf(stderr, 1838, optFile);
        nlfprintf(stderr, 1841);
        fputs("\n\n", stderr);
        name[0] = '\0';
        rc = optionObjectP->optProcessOptions(optionObjectP, kind, name, sizeof(name),
                                              OPT_SRC_NONE, gOptError);
    }
    if (rc != 0) {
        // The code recorded in the error object goes first; the function's own result serves only
        // when that is 0.
        ReportOptionError(gOptError->rc != 0 ? gOptError->rc : rc, gOptError->lineNumber,
                          gOptError->keyword, gOptError->statement, gOptError->fileName);
        clcCleanUpAndExit(CLC_EXIT_FAILED);
    }
}

// The steps depend on one another: options supply the language for the messages, the messages must
// be ready for error reports, and the session is built from the finished options. Most failures do
// not return but end the process; a return of 0 means the session and the first command are ready.
int hvcInit(int argc, char **argv)
{
    hvkcCB *cb = &hvkcCb;
    if (hvCoreInit() == RC_NO_MEMORY)
        OutOfMemory(__LINE__);
    nlsGlobalObject_t *nls = getNlsGlobalObjectHandle();
    if (nls == nullptr || nls->nlsInfo == nullptr)
        OutOfMemory(__LINE__);
    gOptError = new_optError();
    if (gOptError == nullptr)
        OutOfMemory(__LINE__);
    if (new_TraceObject() == RC_NO_MEMORY)
        OutOfMemory(__LINE__);
    trSetFileAccess(psTraceFileAccess());
    if (clUtPreInitialize(argc, argv, clcSignal) == RC_NO_MEMORY)
        OutOfMemory(__LINE__);
    InitHvkcCB(cb);
    // Until this call clcCleanUpAndExit and clcCheckInterrupt would exit without any teardown, so
    // it comes before the first use of either.
    clcSetCleanUp(HvcNormalCleanUp, interruptCleanUp);
    clcInstallHook();

    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    if (obj == nullptr)
        OutOfMemory(__LINE__);
    optionObjectP = obj;
    clientOptions *o = obj->optGetOptionP(obj);
    obj->optEnvVarInit(obj);

    // Language and error log name come from the options, so the option object and its environment
    // pass must precede this.
    if (nlinit(o->language, 10, o->errorlogname, nullptr, sizeof(o->language)) != 0) {
        clcCleanUpAndExit(CLC_EXIT_NO_CATALOGUE);
    }
    cb->messagesReady = 1;
    trReset();

    // First pass over the command line: it only collects the values of clcLocalOptions. The
    // command itself is parsed by the second pass, after the user options file.
    clcParseCmdLine(argc, argv, clcLocalOptions);
    // TOGGLE_NEITHER means that no usable value was given. LARGECOMMBUFFERS is looked at second
    // and wins: with USELARGEBUFFERS yes and LARGECOMMBUFFERS no the result is no, while an
    // unusable LARGECOMMBUFFERS value leaves the yes in place.
    int largeBuffers = TOGGLE_NEITHER;
    if (clcLocalOptions[LOC_USELARGE].value != nullptr)
        largeBuffers = utilParseToggle(clcLocalOptions[LOC_USELARGE].value, 1, 0);
    if (clcLocalOptions[LOC_LARGECOMM].value != nullptr) {
        int v = utilParseToggle(clcLocalOptions[LOC_LARGECOMM].value, 1, 0);
        if (v != TOGGLE_NEITHER)
            largeBuffers = v;
    }
    if (clcLocalOptions[LOC_TRACEMAX].value != nullptr &&
        obj->optValidateOption(obj, clcLocalOptions[LOC_TRACEMAX].value, (char *)"TRACEMAX", 0, 1,
                               OPT_SRC_CMDLINE) != 0)
        trReset();
    if (clcLocalOptions[LOC_TRACEFILE].value != nullptr) {
        if (obj->optValidateOption(obj, clcLocalOptions[LOC_TRACEFILE].value, (char *)"TRACEFILE",
                                   0, 1, OPT_SRC_CMDLINE) != 0)
            trReset();
        snprintf(o->traceFileName, sizeof(o->traceFileName), "%s",
                 clcLocalOptions[LOC_TRACEFILE].value);
    }

    const char *optFile = clcLocalOptions[LOC_OPTFILE].value;
    if (optFile != nullptr)
        snprintf(o->optfile, sizeof(o->optfile), "%s", optFile);
    processOptionsFile(OPT_PROC_USER, optFile);
    // Applied after the user options file, so the command line overrides that file's setting.
    if (largeBuffers != TOGGLE_NEITHER)
        o->largecommbuffers = largeBuffers ? bTrue : bFalse;

    cb->messagesReady = 1;
    nlprintf(11000, 3, 1, 0, 6, " ");
    fflush(stdout);
    StartEditor((editor_t **)&cb->editor, clUtUseFget());
    if (clUtPostInitialize() != 0) {
        clcCleanUpAndExit(CLC_EXIT_FAILED);
    }
    // Second pass, without the table: it puts the command and its operands into the control block.
    // A nonzero result becomes the exit code.
    int r = clcParseCmdLine(argc, argv, nullptr);
    if (r != 0) {
        clUtExitingNotification();
        clcCleanUpAndExit(r);
    }
    // Has to follow the parse, which sets commandId. For SCHEDULE this step is left out, so a
    // hangup keeps whatever action was already in force.
    if (cb->commandId != CMD_SCHEDULE)
        psSigInstall(SIGHUP, clcSignal, nullptr);
    // The system options file comes last and its PASSWORD replaces a -password= given on the
    // command line; the user is told, or a typed password would seem to be refused.
    uint8 pwSource = 0;
    char cmdPassword[sizeof o->curVerifier];
    // Source and value are taken before the system file is read, because reading it may change
    // both. If the command line gave one password and the file holds another, the comparison below
    // differs and message 1287 appears; equal values stay silent.
    optGetSourceEntry(obj, OPT_PASSWORD, &pwSource);
    memcpy(cmdPassword, o->curVerifier, sizeof cmdPassword);
    processOptionsFile(OPT_PROC_SYSTEM, nullptr);
    // Every options file is read: the error log now has its name and retention.
    clcLogValues(o);
    if ((pwSource & OPT_SRC_CMDLINE) != 0 && strcmp(cmdPassword, o->curVerifier) != 0)
        nlfprintf(stderr, 1287);
    hvWipe(cmdPassword, sizeof cmdPassword);
    if (obj->optCheckUser(obj) != RC_OPT_USER_ALLOWED) {
        nlfprintf(stderr, 1216);
        clcCleanUpAndExit(CLC_EXIT_FAILED);
    }
    cb->session = new_SessionObject(o);
    if (cb->session == nullptr) {
        nlfprintf(stderr, 1030);
        clcCleanUpAndExit(CLC_EXIT_NO_CATALOGUE);
    }
    char owner[CLC_NAME_SIZE] = "";
    // For root, or when no owner can be found, the session gets an empty owner name.
    if (psGetOwner(owner, sizeof(owner)) != 0 || strcmp(owner, "root") == 0)
        owner[0] = '\0';
    cb->session->sessSetString(cb->session, SATTR_OWNER, owner);
    return 0;
}

// Expects commandId and the operands to be parsed already. The caller must run LoopCleanUp before
// the next parse, since nothing of the command is cleared here.
int DoFunc(hvkcCB *cb)
{
    int rc = 0;
    if (Trace[TR_INSTR_CLIENT])
        trPrintInstr(0);
    if (Trace[TR_INSTR_CLIENT_DETAIL])
        trPrintInstrDetail(0);
    // The counters and the start time are reset for each command, so the statistics shown at the
    // end cover this command alone.
    ClearStats();
    clcSchedLogLine(cb, 11432);
    GetTod(&hvkcStatVar.startTime);
    cb->inDispatch = 1;
    switch (cb->commandId) {
    case CMD_INCREMENTAL:
        rc = HvcIncrBack(cb->session);
        break;
    case CMD_SELECTIVE:
        rc = HvcSelBack(cb->session);
        break;
    case CMD_ARCHIVE:
        rc = HvcArchive(cb->session);
        break;
    case CMD_RESTORE:
        // TODATE limits the directory listings the restore makes as well.
        if (cb->toDateGiven)
            hlSettoDate(&cb->toDate);
        rc = HvcRestore(cb->session);
        // Done even when no TODATE was given, so a limit can never reach the listings of a later
        // command in the same loop.
        hlResettoDate();
        break;
    case CMD_RETRIEVE:
        rc = HvcRetrieve(cb->session);
        break;
    case CMD_MACRO:
        // Lines of a macro are run by the callers: hvcLoop and schCallBack go on parsing while
        // macroDepth is above 0.
        rc = HvcMacro();
        break;
    case CMD_CANCEL:
        rc = HvcCancelTop();
        break;
    case CMD_RESTART:
        rc = HvcRestartTop();
        break;
    case CMD_DELETE:
        rc = HvcDeleteTop();
        break;
    case CMD_HELP: {
        // Static because hlpSetUi is given its address, which must stay valid after this block
        // ends.
        static const hlpUi_t helpUi = {CheckResp, clcGetScreenSize, ClearScrn};
        hlpSetUi(&helpUi);
        rc = Help(HLP_KIND_CLIENT);
        break;
    }
    case CMD_QUERY:
        rc = HvcQueryTop();
        break;
    case CMD_LOOP:
        // Only raises the flag; hvcLoop sees it after the return and starts reading further
        // commands.
        cb->loopFlag = 1;
        break;
    case CMD_SET:
        rc = HvcSetTop();
        break;
    case CMD_ESCAPE:
        nlprintf(11325);
        // Only answer 1 ends the loop; any other leaves loopFlag as it was. Message 11326 follows
        // in both cases.
        if (CheckResp(11325) == 1)
            cb->loopFlag = 0;
        nlprintf(11326);
        break;
    case CMD_QUIT:
        cb->loopFlag = 0;
        break;
    default:
        break;
    }
    clcSchedLogLine(cb, 11433);
    clcSchedLogLine(cb, 11434);
    // The statistics are shown whatever rc is, so a command that failed midway still reports what
    // it had done.
    switch (cb->commandId) {
    case CMD_INCREMENTAL: case CMD_SELECTIVE: case CMD_ARCHIVE:
        DispInsertStats(hvkcStatVar, cb->session, cb->commandId);
        break;
    case CMD_RESTORE: case CMD_RETRIEVE:
        DispRestoreStats(hvkcStatVar, cb->session, cb->commandId);
        break;
    default:
        break;
    }
    clcSchedLogLine(cb, 11435);
    cb->inDispatch = 0;
    // Narrowed to 16 signed bits, the width schCallBack returns: 101 stays 101, 65535 becomes -1.
    return (int)(int16)rc;
}

int16 schCallBack(char *commandText, void *data)
{
    hvkcCB *cb = data != nullptr ? static_cast<hvkcCB *>(data) : &hvkcCb;
    if (Trace[TR_GENERAL])
        trPrintf("hvc", __LINE__, "Arrived at hvc callback, cmd = %s\n", commandText);
    int rc;
    // The first pass parses the scheduled text. If it opened a macro, further passes run its lines
    // until the depth is back to 0 or one of them gives a nonzero result, which is then returned.
    do {
        rc = clcParseCmdLine(0, &commandText, nullptr);
        if (rc == 0) {
            Sess_o *sess = cb->session;
            const char *node = sess->sessGetString(sess, SATTR_NODENAME);
            // A FROMNODE given with the command is kept; only an empty one is filled with the
            // session's own node.
            if (cb->fromNode[0] == '\0' && node != nullptr)
                snprintf(cb->fromNode, sizeof(cb->fromNode), "%s", node);
            rc = DoFunc(cb);
        }
        LoopCleanUp();
        clcCheckInterrupt();
    } while (rc == 0 && cb->macroDepth > 0);
    return (int16)rc;
}

// The first command was parsed by hvcInit, so each round begins with the dispatch and ends with
// the parse of the next one.
int hvcLoop(int argc, char **argv)
{
    hvkcCB *cb = &hvkcCb;
    int rc = 0;
    for (;;) {
        clcCheckInterrupt();
        clientOptions *o = cb->session->sessGetOptions(cb->session);
        if (cb->fromNode[0] == '\0' && o != nullptr)
            snprintf(cb->fromNode, sizeof(cb->fromNode), "%s", o->nodeName);
        if (Trace[TR_GENERAL]) {
            trPrintf(trSrcFile, __LINE__, "\nCommand line operands are:\n");
            // Operands that clcOperandIsSecret picks out are masked, so they do not reach the
            // trace file.
            for (int32 i = 0; i < cb->operandCount; i++)
                trPrintf(trSrcFile, __LINE__, "\toperand[%d] is '%s'\n", (int)i,
                         clcOperandIsSecret(cb, i) ? "****" : cb->operands[i]);
        }
        if (o != nullptr && o->tcpdebug)
            nlprintf(11290);
        if (cb->commandId == CMD_SCHEDULE) {
            rc = HvcSchedule(cb, schCallBack);
        } else {
            rc = DoFunc(cb);
        }
        clcCheckInterrupt();
        if (Trace[TR_INSTR_CLIENT])
            trPrintInstr(5);
        if (Trace[TR_INSTR_CLIENT_DETAIL] && cb->commandId != CMD_LOOP &&
            cb->commandId != CMD_QUIT && cb->commandId != CMD_SCHEDULE)
            trPrintInstrDetail(19);
        // Tested after the command has run, as LOOP, QUIT and MACRO change these fields. A single
        // command falls through and its result is returned; after a loop only the last command's
        // result counts, so leaving with QUIT gives 0.
        if (cb->loopFlag || cb->macroDepth > 0) {
            LoopCleanUp();
            // A line that fails to parse is dropped and the next one read, without ending the
            // loop. The interrupt test in between lets a signal stop the client here.
            while (clcParseCmdLine(argc, argv, nullptr) != 0)
                clcCheckInterrupt();
            continue;
        }
        clUtExitingNotification();
        HvcNormalCleanUp(cb);
        return rc;
    }
}

int hvcmain(int argc, char **argv)
{
    int rc = hvcInit(argc, argv);
    if (rc != 0)
        return rc;
    return hvcLoop(argc, argv);
}
