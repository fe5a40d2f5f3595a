// The GUI's start-up sequence, its command-line parser and its clean-up.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "client/comgui/hub/dcgappinit.h"
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/shared/dcghelp.h"
#include "client/comgui/shared/dcgrcmap.h"
#include "client/comgui/shared/dcgsecret.h"
#include "client/comgui/hub/dcgtrace.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/shared/dunxtext.h"
#include "client/comgui/hub/guiseams.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/nls/veqnls.h"
#include "common/opt/opterror.h"
#include "common/opt/optobj.h"
#include "common/opt/opttable.h"
#include "common/unx/psident.h"
#include "common/unx/psproc.h"
#include "common/ut/hvrc.h"
#include "common/ut/hvwipe.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

// Brings the GUI up and takes it down again. cgInitializeApplication makes the objects held in
// gSoup, lets cgInitializeOptions gather the options, then creates the session and checks it.
// Failures in the option stage go through cgAbend or processFile to cgExitApplication, which
// cleans up before it ends the process. The hooks, the exit routine and the remembered options
// file are state of the whole process, so hooks and routine have to be set before start-up begins.
static const char trSrcFile[] = "dcgappinit.cpp";

namespace {
DcgMessageHook_t infoHook = nullptr;
DcgMessageHook_t alertHook = nullptr;
void (*exitRoutine)(int) = nullptr;
int is_Opt_File_Specified = 0;
std::string User_Opt_File_Path;

// Does nothing while there is no cursor object, so it can be called at any stage of start-up or
// clean-up.
void cursor(hvBool_t on)
{
    if (DCursor *c = guiCursor())
        c->ciSpinCursor(on);
}

int alert(unsigned short msgno, int kind)
{
    GuiPrompts *p = guiPrompts();
    return p ? p->alertNLS(msgno, kind, nullptr) : 0;
}

// Unlike exit, an installed routine may return. That is why code after cgExitApplication still has
// its return statements.
void endProcess(int code)
{
    if (exitRoutine)
        exitRoutine(code);
    else
        exit(code);
}

// Processes one options file; a failure is reported and ends the process.
void processFile(int kind, const char *name)
{
    // The option layer gets this writable copy and its size, not the caller's string. A null name
    // becomes an empty one, and a name that does not fit is cut.
    char file[OPT_ERR_FILE_SIZE];
    snprintf(file, sizeof file, "%s", name ? name : "");
    optError *err = new_optError();
    if (!err)
        DcgAppInitAndCleanup::cgAbend(RC_NO_MEMORY);
    RetCode rc = optionObjectP->optProcessOptions(optionObjectP, kind, file, sizeof file, 1, err);
    if (rc != 0) {
        // File name and code are filled in only where the option layer left them empty: the report
        // picks its message by err->rc, and the process ends with that same code.
        if (!err->fileName[0])
            optErrorSetFileName(err, file);
        if (!err->rc)
            err->rc = rc;
        DcgAppInitAndCleanup::cgReportOptionError(err);
        // Read before the error object is deleted, because the exit code is still needed
        // afterwards.
        uint32 code = err->rc;
        delete_optError(err);
        DcgAppInitAndCleanup::cgExitApplication(int(code));
        return;
    }
    delete_optError(err);
}
}  // namespace

void DcgAppInitAndCleanup::cgSetMessageHooks(DcgMessageHook_t info, DcgMessageHook_t alert)
{
    // cgInitializeApplication copies these pointers into the message layer's table, so hooks set
    // after it has run do not reach that table.
    infoHook = info;
    alertHook = alert;
}

void DcgAppInitAndCleanup::cgSetExitRoutine(void (*routine)(int)) { exitRoutine = routine; }
const char *DcgAppInitAndCleanup::cgOptFilePath() { return User_Opt_File_Path.c_str(); }
int DcgAppInitAndCleanup::cgOptFileSpecified() { return is_Opt_File_Specified; }

void DcgAppInitAndCleanup::cgForgetOptFile()
{
    is_Opt_File_Specified = 0;
    User_Opt_File_Path.clear();
}

// Returns 2 for a nonzero answer and 1 for zero. Without prompts nobody can be asked; the answer
// then counts as 1 and the result is 2.
int DcgAppInitAndCleanup::cgNoMemAlertHandler()
{
    GuiPrompts *p = guiPrompts();
    int first = p ? p->alertString("Memory is running low (allocation failure).  Do you wish to abort the program?", 4,
                                   nullptr)
                  : 1;
    return first ? 2 : 1;
}

void DcgAppInitAndCleanup::cgNoMemAbortHandler() { cgExitApplication(RC_NO_MEMORY); }

uint32 DpsAppInitAndCleanup::ciPreInitialize()
{
    GuiWindows *w = guiWindows();
    if (w && !gSoup.help)
        gSoup.help = w->createHelp("%s/hvkhelp.txt", "%s/hvkgetst.txt");
    return 0;
}

uint32 DpsAppInitAndCleanup::ciPostInitialize()
{
    if (DcgHelp *h = guiHelp())
        h->cgReInitialize();
    return 0;
}

namespace {
// TRACEFILE and TRACEFLAGS of the command line: taken first, so that the trace shows every argument.
bool isTraceOption(const std::string &keyword)
{
    // Both words begin with the six letters TRACEF, so seven is the shortest length that tells
    // TRACEFI from TRACEFL.
    return Abbrev(keyword.c_str(), "TRACEFILE", 7) || Abbrev(keyword.c_str(), "TRACEFLAGS", 7);
}

// The option layer reuses the keyword's buffer for the value's tokens: it must hold
// OPT_KEYWORD_BUF_SIZE bytes.
RetCode validate(const std::string &keyword, std::string &value)
{
    // A keyword that would not fit with its terminator is refused, not cut, since a shortened
    // keyword could pass for another option.
    if (!optionObjectP || keyword.size() >= OPT_KEYWORD_BUF_SIZE)
        return RC_OPT_ERROR;
    char buffer[OPT_KEYWORD_BUF_SIZE];
    snprintf(buffer, sizeof buffer, "%s", keyword.c_str());
    RetCode rc = optionObjectP->optValidateOption(optionObjectP, value.data(), buffer, 0, 1, OPT_SRC_CMDLINE);
    hvWipe(buffer, sizeof buffer);
    return rc;
}
}  // namespace

// Goes over the arguments twice. The first pass applies the trace options and marks the accepted
// ones in taken; the second traces every argument it reaches and validates those not marked. A
// trace option refused in the first pass stays unmarked, so the second pass validates it again and
// reports the refusal. The first argument refused there ends the parse.
uint32 DcgAppInitAndCleanup::cgParseCommandLine(int argc, char **argv)
{
    std::vector<bool> taken(size_t(argc > 0 ? argc : 0), false);
    for (int i = 1; i < argc && optionObjectP; i++) {
        std::string arg = argv[i] ? argv[i] : "";
        // Any argument may be a password: no copy goes back to the heap unwiped.
        DcgWipeOnExit wipeArg(arg);
        if (arg.size() < 2 || arg[0] != '-')
            continue;
        size_t eq = arg.find('=');
        // For "-TRACEFILE=x" eq is 10, so nine characters from position 1 give "TRACEFILE".
        // Without "=" everything after the dash is the keyword.
        std::string keyword = arg.substr(1, eq == std::string::npos ? std::string::npos : eq - 1);
        StrUpper(keyword.data());
        if (!isTraceOption(keyword))
            continue;
        std::string value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
        DcgWipeOnExit wipeValue(value);
        RetCode rc = validate(keyword, value);
        if (rc == 0 || rc == RC_OPT_NODENAME_HOST)
            taken[size_t(i)] = true;
    }
    for (int i = 1; i < argc; i++) {
        // Any length: the argument is read whole, not through a fixed buffer.
        std::string arg = argv[i] ? argv[i] : "";
        // Only the first "=" separates: "-KEY=a=b" gives the name "-KEY" and the value "a=b".
        size_t eq = arg.find('=');
        std::string name = eq == std::string::npos ? arg : arg.substr(0, eq);
        std::string value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
        DcgWipeOnExit wipeArg(arg), wipeValue(value);
        StrUpper(name.data());
        bool isPassword = name.size() > 1 && Abbrev(name.c_str() + 1, "PASSWORD", 3) != 0;
        if (Trace[TR_GENERAL]) {
            // A password is never traced.
            if (value.empty())
                trPrintf(trSrcFile, __LINE__, "Argument %d is: '%s'\n", i, name.c_str());
            else
                trPrintf(trSrcFile, __LINE__, "Argument %d is: '%s'   value: %s\n", i, name.c_str(),
                         isPassword ? "****" : value.c_str());
        }
        if (arg.empty() || arg[0] != '-') {
            nlfprintf(stderr, 11314, arg.c_str());
            return RC_OPT_ERROR;
        }
        std::string keyword = name.substr(1);
        // NOTRACE is handled here and never reaches the option layer. Arguments before it have
        // already been traced.
        if (Abbrev(keyword.c_str(), "NOTRACE", 3)) {
            trReset();
            continue;
        }
        // The value was copied out above, so blanking argv does not disturb the validation below.
        // It happens before that validation, so a refused password is blanked too.
        if (isPassword && !value.empty()) {
            // The process's argument list must not show it.
            char *v = argv[i] + eq + 1;
            hvWipe(v, strlen(v));
        }
        if (taken[size_t(i)])
            continue;
        RetCode rc = validate(keyword, value);
        // This code is not a failure. The path is only remembered, and cgInitializeOptions
        // processes the file once the whole command line has been parsed; a later OPTFILE replaces
        // an earlier one.
        if (rc == RC_OPT_OPTFILE) {
            is_Opt_File_Specified = 1;
            User_Opt_File_Path = value;
            continue;
        }
        if (rc == 0 || rc == RC_OPT_NODENAME_HOST)
            continue;
        // A refused password is shown masked, as the trace shows it.
        std::string shown = isPassword && !value.empty() ? arg.substr(0, eq + 1) + "****" : arg;
        DcgWipeOnExit wipeShown(shown);
        nlfprintf(stderr, 11314, shown.c_str());
        return rc;
    }
    return 0;
}

// Files that could not be opened have no statement or line to point at, so they get a plain box
// with the file name. Other errors open the preferences dialog with file, keyword, statement and
// line. The busy cursor goes off first, as the user has to answer.
uint32 DcgAppInitAndCleanup::cgReportOptionError(optError *error)
{
    cursor(0);
    GuiPrompts *p = guiPrompts();
    if (!error || !p)
        return 0;
    int msgno = DpsRCMap::ciMap(int(error->rc));
    char message[NL_MSGTEXT_SIZE];
    if (error->rc == RC_OPT_FILE_OPEN || error->rc == RC_OPT_IEFILE_OPEN) {
        nlsprintf(message, unsigned(msgno), error->fileName);
        p->alertString(message, 1, nullptr);
        return 0;
    }
    nlsprintf(message, unsigned(msgno), error->keyword);
    char line[16];
    snprintf(line, sizeof line, "%u", error->lineNumber);
    p->doPreferencesError(error->fileName, error->keyword, error->statement, message, line);
    return 0;
}

uint32 DcgAppInitAndCleanup::cgAbend(uint32 rc)
{
    // These three codes concern the message catalogue itself, which the box would need for its
    // text, so the process ends without one.
    if (rc != RC_NO_MSG_CATALOG && rc != RC_MSG_CATALOG_DAMAGED && rc != RC_MSG_MISSING)
        alert(uint16(DpsRCMap::ciMap(int(rc))), 1);
    cgExitApplication(int(rc));
    return rc;
}

uint32 DcgAppInitAndCleanup::cgPrepareToExitApplication()
{
    if (DcgHelp *h = guiHelp())
        h->cgQuitHelp();
    if (DcgAppState *state = guiAppState()) {
        // The session is closed and terminated before its object is deleted, and the state's
        // pointer is cleared so that nothing reaches the freed session through it.
        if (Sess_o *s = state->cgGetCurrentSession()) {
            s->sessClose(s);
            s->sessTerminate(s);
            delete_SessionObject(s);
            state->cgSetCurrentSession(nullptr);
        }
    }
    psCleanUpatExit();
    // The callback carries a pointer to the trace controller, so it is removed before that
    // controller is deleted below.
    trInstallConsoleCallback(nullptr, nullptr);
    delete_TraceObject();
    delete guiAppState();
    gSoup.appState = nullptr;
    delete guiCursor();
    gSoup.cursor = nullptr;
    delete guiTraceController();
    gSoup.trace = nullptr;
    return 0;
}

void DcgAppInitAndCleanup::cgExitApplication(int code)
{
    cgPrepareToExitApplication();
    endProcess(code);
}

// The order matters: the environment comes first, then tracing, then the message catalogue, so
// that an error in an options file can already be traced and shown. The user's file, the command
// line, a file named there and the system file follow in that order, and the user check sees the
// result of them all.
uint32 DcgAppInitAndCleanup::cgInitializeOptions(int clientType, char *optionFile, int argc, char **argv)
{
    optionObjectP = new_optionObject(clientType, nullptr);
    if (!optionObjectP)
        return cgAbend(RC_NO_MEMORY);
    clientOptions *o = optionObjectP->optGetOptionP(optionObjectP);
    RetCode rc = optionObjectP->optEnvVarInit(optionObjectP);
    if (rc != 0)
        return cgAbend(rc);
    rc = new_TraceObject();
    if (rc != 0)
        return cgAbend(rc);
    DcgTraceController *trace = new DcgTraceController(nullptr);
    gSoup.trace = trace;
    trInstallConsoleCallback(DcgTraceController::cgTraceCallbackInterface, trace);
    trReset();
    if (nlinit(o->language, 10, o->errorlogname, nullptr, sizeof o->language) != 0)
        return cgAbend(RC_NO_MSG_CATALOG);

    processFile(OPT_PROC_USER, optionFile && optionFile[0] ? optionFile : "");
    hvGetSystemInfo();
    // Opened a second time because the options file just read may have changed o->language.
    if (nlinit(o->language, 30, nullptr, nullptr, sizeof o->language) != 0)
        return cgAbend(RC_NO_MSG_CATALOG);
    rc = cgParseCommandLine(argc, argv);
    if (rc != 0)
        return cgAbend(rc);
    // The named file is processed in addition to the user file read before the command line, not
    // in place of it.
    if (is_Opt_File_Specified) {
        snprintf(o->optfile, sizeof o->optfile, "%s", User_Opt_File_Path.c_str());
        processFile(OPT_PROC_USER, User_Opt_File_Path.c_str());
    }
    processFile(OPT_PROC_SYSTEM, "");
    rc = optionObjectP->optCheckUser(optionObjectP);
    // The check reports success with a code of its own, not with 0. Any other result ends the
    // process as RC_OPT_USER_DENIED, whatever the check returned.
    if (rc != RC_OPT_USER_ALLOWED)
        return cgAbend(RC_OPT_USER_DENIED);
    return 0;
}

uint32 DcgAppInitAndCleanup::cgInitializeApplication(int argc, char **argv, char *optionFile)
{
    nlsGlobalObject_t *nls = getNlsGlobalObjectHandle();
    gSoup.appState = new DcgAppState();
    gSoup.cursor = new DCursor();
    hvkSetNoMemHandler(cgNoMemAlertHandler);
    hvkSetAbortHandler(cgNoMemAbortHandler);
    if (nls)
        for (int s = 0; s < NL_SEVERITIES; s++)
            nls->outputRoutines[s] = s <= 3 ? infoHook : alertHook;

    GuiWindows *windows = guiWindows();
    // Null when there is no window layer, hence the test before each use. The box is closed by
    // hand before the normal return, while the cursor is still busy.
    std::unique_ptr<GuiStartupBox> box(windows ? windows->createStartupBox() : nullptr);
    if (GuiApp *app = guiApp())
        app->switchProcess();
    if (box)
        box->ciChangeMsgLine("Starting Up...");
    psInitialization(argv);
    cursor(1);
    DpsAppInitAndCleanup::ciPreInitialize();
    if (box)
        box->ciChangeMsgLine("Reading Options...");
    cursor(1);
    cgInitializeOptions(ctGUIBackup, optionFile, argc, argv);
    clientOptions *o = optionObjectP->optGetOptionP(optionObjectP);
    // The GUI shows its messages in boxes whatever QUIET or VERBOSE say.
    o->verbose = 4;
    DpsAppInitAndCleanup::ciPostInitialize();
    if (box)
        box->ciChangeMsgLine(std::string(dUnxTextGet(15123)).c_str());
    cursor(1);

    Sess_o *session = new_SessionObject(o);
    if (!session) {
        cursor(0);
        alert(1030, 1);
        cgExitApplication(-1);
        return RC_NO_MEMORY;
    }
    session->sessSetUint8(session, SATTR_SESSIONTYPE, 4);
    char owner[256] = "";
    psGetOwner(owner, sizeof owner);
    // Root gets an empty owner name; any other user keeps the name psGetOwner gave.
    if (strcmp(owner, "root") == 0)
        owner[0] = '\0';
    session->sessSetString(session, SATTR_OWNER, owner);
    guiAppState()->cgSetCurrentSession(session);
    // A failed check does not end the process: the message is shown, the session stays the current
    // one and the code goes back to the caller.
    RetCode rc = CheckSession(session, 1);
    if (rc != 0)
        alert(uint16(DpsRCMap::ciMap(int(rc))), 1);
    // The names are read back from the session, so the user starts out on the session's own data
    // and the comparison in cgGetDeleteState matches.
    guiAppState()->cgSetFromNodeOwner(session->sessGetString(session, SATTR_NODENAME),
                                       session->sessGetString(session, SATTR_OWNER));
    box.reset();
    cursor(0);
    return rc;
}
