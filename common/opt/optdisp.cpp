// Option display for the user: QUERY OPTIONS by sections, one option line, and QUERY INCLEXCL.
#include "common/opt/optdisp.h"
#include <cstring>
#include "common/nls/nlsinfo.h"
#include "common/opt/optutil.h"
#include "common/ut/hvrc.h"
#include "common/ut/matchx.h"
#include "common/ut/numfmt.h"
#include "common/ut/trace.h"

// Prints option values through the trace output, which is the way both displays reach the user.
// Each display checks the object, calls optDisplayBegin, prints, and hands the remembered trace
// state to optDisplayEnd, so the state found at the start decides what happens at the end. QUERY
// OPTIONS carries one display_t through the section functions in a fixed order, and their option
// lines end in optPrintToScreen, which finds the keyword by id. QUERY INCLEXCL walks the two
// statement lists, or compiles a single pattern and shows the result.
static const char trSrcFile[] = "optdisp.cpp";

// Compiled-pattern and pattern-text buffers of the include/exclude display.
#define OPTD_COMPILED_SIZE 1023
// patternText passes this size to mxDisplayPattern whatever buffer it was given, so a buffer
// handed to patternText must hold at least this many bytes.
#define OPTD_PATTERN_TEXT_SIZE 1279

namespace {

// One display run: whether lines take the extended form, and the object shown.
struct display_t {
    // Borrowed, like v below: a display_t lives on the stack of optDisplay and frees nothing, so
    // the option object must outlive the run.
    optionObject *obj;
    clientOptions *v;
    // Set once in optDisplay and left alone afterwards, which gives all lines of one run the same
    // form.
    int extended;

    void line(uint16 id, const char *text) { optPrintToScreen(obj, id, text, extended); }
    void number(uint16 id, uint32 value)
    {
        // The buffer has to live until line() returns, because the formatted text may lie in it. A
        // null from the formatter becomes an empty value, so the option still gets its line.
        char buf[NUM_TEXT_SIZE];
        const char *text = numFormatUint32ToString(value, buf, sizeof(buf), 0);
        line(id, text != nullptr ? text : "");
    }
    // Exactly 1 counts as Yes; a value of 2 shows as No, just like 0.
    void yesNo(uint16 id, int32 value) { line(id, value == 1 ? "Yes" : "No"); }
    void character(uint16 id, char c)
    {
        // The character is wrapped into a string because line() takes text. A '\0' character gives
        // an empty value.
        char text[2] = {c, '\0'};
        line(id, text);
    }
    void heading(const char *text, hvBool_t first)
    {
        // A blank line separates sections in the short form only. The first section has nothing
        // above it to be separated from.
        if (!first && !extended)
            trPrintf(trSrcFile, __LINE__, "\n");
        trPrintf(trSrcFile, __LINE__, "%s", text);
    }
};

// Turns a method number into its display name. Rows with an empty displayName are passed over, so
// a method that has several rows is shown under the first one that carries a name.
const char *commMethodName(int32 method)
{
    const optCommMethodEntry *row = optCommMethodTable;
    for (; row->index != OPT_COMM_END; row++)
        if (row->displayName[0] != '\0' && (int32)row->method == method)
            return row->displayName;
    // The loop ended on the OPT_COMM_END row, so an unknown method gets the displayName of that
    // row. The table must therefore keep its end row, and that row needs a printable name.
    return row->displayName;
}

// The source byte is a set of bits. One bit alone has its own label, while a combination such as
// 0x03 (0x01 and 0x02) falls through to "Multi". Labels are padded to seven characters so that the
// columns after them line up.
const char *sourceLabel(uint8 source)
{
    switch (source) {
    case 0x00: return "Default";
    case 0x01: return "File   ";
    case 0x02: return "Server ";
    case 0x04: return "SrvFrce";
    case 0x08: return "Appl   ";
    case 0x10: return "Editor ";
    case 0x20: return "Upd Usr";
    case 0x40: return "Upd Sys";
    case 0xff: return "Any    ";
    default: return "Multi  ";
    }
}

// Shows the method first and then the options of that method alone. A method without a case below
// prints just its name line, so a new method needs a case here as well as a table row.
void communications(display_t &d)
{
    clientOptions *v = d.v;
    d.heading("##### COMMUNICATIONS OPTIONS #####\n", bTrue);
    d.line(OPT_COMMMETHOD, commMethodName(v->commmethod));
    switch (v->commmethod) {
    case 1:
        d.line(OPT_TCPSERVERADDRESS, v->tcpserveraddress);
        d.number(OPT_TCPPORT, (uint32)v->tcpport);
        d.number(OPT_TCPBUFFSIZE, v->tcpbuffsize);
        d.number(OPT_TCPWINDOWSIZE, (uint32)v->tcpwindowsize);
        d.line(OPT_TCPCLIENTADDRESS, v->tcpclientaddress);
        d.number(OPT_TCPCLIENTPORT, (uint32)v->tcpclientport);
        d.yesNo(OPT_TCPDEBUG, v->tcpdebug);
        d.yesNo(OPT_TCPNODELAY, v->tcpnodelay);
        break;
    case 6:
        d.number(OPT_CPICBUFFERSIZE, (uint32)v->cpicbuffersize);
        d.line(OPT_CPICMODENAME, v->cpicmodename);
        d.line(OPT_PARTNERLUNAME, v->partnerluname);
        d.line(OPT_SYMBOLICDESTINATION, v->symbolicdestination);
        d.line(OPT_TPNAME, v->tpname);
        break;
    case 7:
        d.number(OPT_IPXBUFFERSIZE, v->ipxbuffersize);
        d.line(OPT_IPXSOCKET, v->ipxsocketText);
        d.line(OPT_IPXSERVERADDRESS, v->ipxserveraddress);
        break;
    case 8:
        d.number(OPT_LANADAPTER, (uint32)v->lanadapter);
        d.number(OPT_NETBIOSBUFFERSIZE, (uint32)v->netbiosbuffersize);
        d.line(OPT_NETBIOSNAME, v->netbiosname);
        d.line(OPT_NETBIOSSERVERNAME, v->netbiosservername);
        d.number(OPT_NETBIOSTIMEOUT, (uint32)v->netbiostimeout);
        break;
    case 9:
        d.line(OPT_NAMEDPIPENAME, v->namedpipename);
        break;
    case 11:
        d.number(OPT_SHMPORT, (uint32)v->shmport);
        d.line(OPT_SHMQUEUENAME, v->shmqueuename);
        break;
    default:
        break;
    }
}

void schedule(display_t &d)
{
    clientOptions *v = d.v;
    d.heading("##### SCHEDULE OPTIONS #####\n", bFalse);
    d.line(OPT_POSTNSCHEDULECMD, v->postnschedulecmd);
    d.line(OPT_POSTSCHEDULECMD, v->postschedulecmd);
    d.line(OPT_PRENSCHEDULECMD, v->prenschedulecmd);
    d.line(OPT_PRESCHEDULECMD, v->preschedulecmd);
    d.number(OPT_QUERYSCHEDPERIOD, (uint32)v->queryschedperiod);
    d.number(OPT_RETRYPERIOD, (uint32)v->retryperiod);
    // An unexpected mode shows as question marks instead of being taken for one of the two known
    // ones.
    d.line(OPT_SCHEDMODE, v->schedmode == 1 ? "Polling" : v->schedmode == 2 ? "Prompted" : "???");
    d.line(OPT_SCHEDLOGNAME, v->schedlogname);
    d.number(OPT_SCHEDLOGRETENTION, v->schedlogretention);
    d.number(OPT_SCHEDRUNS, v->schedruns);
}

// Covers both a null pointer and an empty string, so the user sees "None" and not a blank value.
const char *orNone(const char *text)
{
    return text != nullptr && text[0] != '\0' ? text : "None";
}

void general(display_t &d)
{
    clientOptions *v = d.v;
    d.heading("##### GENERAL OPTIONS #####\n", bFalse);
    d.number(OPT_ADMINPROMPTNL, (uint32)v->adminpromptnl);
    d.yesNo(OPT_AFSBACKUPMNTPNT, v->afsbackupmntpnt);
    d.line(OPT_ARCHIVESERVER, v->archiveserver);
    // The management class name can be null here and is then shown as empty, whereas the directory
    // class further down shows "DEFAULT" for a null or empty name.
    d.line(OPT_ARCHMC, v->archMC.mcName != nullptr ? v->archMC.mcName : "");
    d.yesNo(OPT_BACKUPEVENTLOG, v->backupeventlog);
    d.yesNo(OPT_BACKUPREGISTRY, v->backupregistry);
    d.line(OPT_BACKUPSERVER, v->backupserver);
    d.line(OPT_BOOKS, v->books);
    d.number(OPT_CHANGINGRETRIES, (uint32)v->changingretries);
    d.line(OPT_CLIENTUSE, v->clientuse);
    d.yesNo(OPT_COMPRESSALWAYS, v->compressalways);
    d.yesNo(OPT_COMPRESSION, v->compression);
    d.number(OPT_CONFIRMBTWDATAVERB, v->confirmbtwdataverb);
    d.number(OPT_CONFIRMFILESIZE, (uint32)v->confirmfilesize);
    d.number(OPT_COMMRESTARTDURATION, v->commrestartduration);
    d.number(OPT_COMMRESTARTINTERVAL, v->commrestartinterval);
    d.number(OPT_DATEFORMAT, (uint32)v->dateformat);
    d.yesNo(OPT_DFSBACKUPMNTPNT, v->dfsbackupmntpnt);
    // Null is tested before the first character is read; the order of the two conditions matters.
    d.line(OPT_DIRMC, v->dirMC.mcName != nullptr && v->dirMC.mcName[0] != '\0' ? v->dirMC.mcName : "DEFAULT");
    d.yesNo(OPT_DOTDIRCHECK, v->dotdircheck);
    d.line(OPT_HVKCDEFAULTCOMMAND, v->hvkcdefaultcommand);
    d.yesNo(OPT_EDITOR, v->editor);
    d.number(OPT_ENDTXNWAIT, (uint32)v->endtxnwait);
    d.line(OPT_ERRORLOGNAME, v->errorlogname);
    d.number(OPT_ERRORLOGRETENTION, v->errorlogretention);
    d.yesNo(OPT_EVENTLOGGING, v->eventlogging);
    d.yesNo(OPT_FILTERFS, v->filterfs);
    d.yesNo(OPT_FOLLOWSYMBOLIC, v->followsymbolic);
    d.line(OPT_GROUPS, orNone(v->groups));
    d.line(OPT_INCLEXCL, orNone(v->inclexcl));
    d.line(OPT_LANGUAGE, v->language);
    d.line(OPT_MACHINENAME, v->nodeName);
    d.character(OPT_MATCHALLCHAR, v->matchallchar);
    d.character(OPT_MATCHONECHAR, v->matchonechar);
    d.number(OPT_NUMBERFORMAT, (uint32)v->numberformat);
    d.yesNo(OPT_NWIGNORECOMPRESSBIT, v->nwignorecompressbit);
    d.line(OPT_NWWAITONERROR, v->nwwaitonerror == 1 ? "YES" : "NO");
    d.line(OPT_OPTIONFORMAT, v->optionformat == 0 ? "Standard" : v->optionformat == 1 ? "Short" : "Unknown");
    const char *access = v->passwordaccess == 0   ? "Prompt"
                         : v->passwordaccess == 1 ? "Generate"
                         : v->passwordaccess == 2 ? "Store"
                                                  : "Unknown";
    d.line(OPT_PASSWORDACCESS, access);
    const char *replace = v->replace == 1   ? "Prompt"
                          : v->replace == 2 ? "Yes"
                          : v->replace == 3 ? "No"
                          : v->replace == 4 ? "All"
                                            : "Unknown";
    d.line(OPT_REPLACE, replace);
    d.number(OPT_SCROLLLINES, (uint32)v->scrolllines);
    d.yesNo(OPT_SCROLLPROMPT, v->scrollprompt);
    d.line(OPT_SERVERNAME, v->servername);
    // The keyword id and the field have different names: the line for OPT_SLOWINCREMENTAL takes
    // its value from memoryefficientbackup.
    d.yesNo(OPT_SLOWINCREMENTAL, v->memoryefficientbackup);
    d.yesNo(OPT_SUBDIR, v->subdir);
    d.number(OPT_TIMEFORMAT, (uint32)v->timeformat);
    d.yesNo(OPT_TAPEPROMPT, v->tapeprompt);
    d.number(OPT_TRACEMAX, (uint32)v->tracemax);
    d.number(OPT_TXNBYTELIMIT, (uint32)v->txnbytelimit);
    d.line(OPT_USERS, orNone(v->users));
    // Only the value 4 is reported as Verbose; any other value reads as Quiet.
    d.line(OPT_VERBOSE, v->verbose == 4 ? "Verbose" : "Quiet");
    d.yesNo(OPT_VIRTUALROOTUSER, v->virtualrootuser);
    // hv_dir is printed directly, not through line(), so it has neither an option id nor a source
    // and looks the same in both forms. The blank line follows the same rule as in heading().
    if (!d.extended)
        trPrintf(trSrcFile, __LINE__, "\n");
    trPrintf(trSrcFile, __LINE__, "%20s %s\n", "hv_dir", v->hv_dir);
}

// An empty list drops the whole section, heading included, while domains() below prints its
// heading in any case.
void fileSpaces(display_t &d)
{
    if (d.v->fileSpaceList == nullptr)
        return;
    d.heading("##### FILE SPACE OPTIONS #####\n", bFalse);
    trPrintf(trSrcFile, __LINE__, "%20s\n", "FileSpaceList");
    for (FSnameEntry_t *e = d.v->fileSpaceList; e != nullptr; e = e->nextP)
        trPrintf(trSrcFile, __LINE__, "          %s \n", e->name);
}

void domains(display_t &d)
{
    d.heading("##### DOMAIN OPTIONS #####\n", bFalse);
    // This flag comes from the private block and not from the values record, which is one reason
    // why complete() insists on priv.
    trPrintf(trSrcFile, __LINE__, "%20s %s\n", "allLocal", d.obj->priv->gotAllLocal == 1 ? "Yes" : "No");
    if (d.v->domainList == nullptr)
        return;
    trPrintf(trSrcFile, __LINE__, "%20s\n", "DomainList");
    for (DomainEntry_t *e = d.v->domainList; e != nullptr; e = e->nextP)
        trPrintf(trSrcFile, __LINE__, "             %s \n", e->name);
}

void spaceManagement(display_t &d)
{
    clientOptions *v = d.v;
    d.heading("##### HSM OPTIONS #####\n", bFalse);
    d.number(OPT_CHECKTHRESHOLDS, (uint32)v->checkthresholds);
    d.line(OPT_DEFAULTSERVER, v->defaultserver);
    d.line(OPT_ERRORPROG, v->errorprog);
    d.yesNo(OPT_KERNELMESSAGES, v->kernelmessages);
    d.line(OPT_MAILPROG, v->mailprog);
    d.number(OPT_MAXRECALLDAEMONS, (uint32)v->maxrecalldaemons);
    d.number(OPT_MAXRECONCILEPROC, (uint32)v->maxreconcileproc);
    d.number(OPT_MAXTHRESHOLDPROC, (uint32)v->maxthresholdproc);
    d.number(OPT_MINRECALLDAEMONS, (uint32)v->minrecalldaemons);
    d.number(OPT_MIGFILEEXPIRATION, (uint32)v->migfileexpiration);
    d.line(OPT_MIGRATESERVER, v->migrateserver);
    d.number(OPT_MINMIGFILESIZE, v->minmigfilesize);
    d.yesNo(OPT_OVERLAPRECALL, v->overlaprecall);
    d.number(OPT_RECONCILEINTERVAL, (uint32)v->reconcileinterval);
    d.yesNo(OPT_RESTOREMIGSTATE, v->restoremigstate);
}

void agents(display_t &d)
{
    d.heading("##### CAD/DIAGENT OPTIONS #####\n", bFalse);
    d.number(OPT_HTTPPORT, (uint32)d.v->httpport);
    d.number(OPT_HTTPSPORT, (uint32)d.v->httpsport);
}

// Each of the four low bits of the mask names one class, starting with ACCESS at bit 0. A mask of
// 5 has bits 0 and 2 set and prints ACCESS and POLICY.
void privilegeClasses(display_t &d)
{
    d.heading("##### PRIVILEGE CLASSES ALLOWED REMOTE CLIENT ACCESS #####\n", bFalse);
    uint16 mask = d.v->revokeremoteaccess;
    if (mask == 0)
        trPrintf(trSrcFile, __LINE__, "   NONE\n");
    // The position in the array is the bit number, so the order must not change, and the loop
    // limit of 4 has to follow the array's length.
    static const char *const names[] = {"   ACCESS\n", "   OWNER\n", "   POLICY\n", "   SYSTEM\n"};
    for (unsigned bit = 0; bit < 4; bit++)
        if (mask & (1u << bit))
            trPrintf(trSrcFile, __LINE__, "%s", names[bit]);
    trPrintf(trSrcFile, __LINE__, "\n");
}

// Both public displays test this before they touch the trace, so the section functions can use
// priv and values without further checks.
hvBool_t complete(const optionObject *obj)
{
    return obj != nullptr && obj->priv != nullptr && obj->values != nullptr;
}

}  // namespace

// Works without an object too: the short form never looks at it, and the extended form then
// reports source 0, "Default". Null value text is printed as empty.
RetCode optPrintToScreen(optionObject *obj, uint16 id, const char *valueText, int extended)
{
    if (valueText == nullptr)
        valueText = "";
    // Stays null when no row has the id; the keyword and the administered flag below both allow
    // for that.
    const optSharedTableEntry *row = nullptr;
    for (uint32 i = 0; i < optSharedOptionTableEntries; i++)
        if (optSharedOptionTable[i].id == id) {
            row = &optSharedOptionTable[i];
            break;
        }
    // The keyword is copied because StrLower changes its argument in place and the shared table
    // must keep its spelling. snprintf cuts an overlong keyword and still terminates it.
    char keyword[OPT_KEYWORD_BUF_SIZE];
    snprintf(keyword, sizeof(keyword), "%s", row != nullptr ? row->keyword : "BOGUS");
    nls.StrLower(keyword);
    if (!extended) {
        trPrintf(trSrcFile, __LINE__, "%20s %s\n", keyword, valueText);
        return RC_OK;
    }
    // Starts at 0 because the result of optGetSourceEntry is not examined; if the lookup writes
    // nothing, the line says "Default".
    uint8 source = 0;
    if (obj != nullptr)
        optGetSourceEntry(obj, id, &source);
    // The longest text is "0x01=" plus a seven-character label, 12 characters and the terminator,
    // which fits into 16.
    char sourceText[16];
    snprintf(sourceText, sizeof(sourceText), "0x%.2x=%s", (unsigned)source, sourceLabel(source));
    hvBool_t administered = row != nullptr && (row->flags & OPT_KW_ADMINISTERED) != 0;
    trPrintf(trSrcFile, __LINE__, "SrvCanOvrRde(%s) Src(%s) %20s %s\n", administered ? "Y" : "N",
             sourceText, keyword, valueText);
    return RC_OK;
}

// Switches the trace on for a display when it was off: the lines go to the trace destination.
// The answer is whether it was on already.
static hvBool_t optDisplayBegin()
{
    // The state must be read before the trace is started, otherwise it would always look as if it
    // had been on.
    hvBool_t wasActive = trGetTraceState();
    if (!wasActive)
        trStartTracing();
    return wasActive;
}

// Takes the answer of optDisplayBegin. A trace that was on before the display stays on, and each
// return after optDisplayBegin has to pass through here first.
static void optDisplayEnd(hvBool_t wasActive, int32 clitype)
{
    // The space-management client leaves the trace on, as its own display expects.
    if (!wasActive && clitype != ctCLSpaceMGT)
        trStopTracing();
}

RetCode optDisplay(optionObject *obj)
{
    if (!complete(obj))
        return RC_INVALID_PARM;
    // Comes after the parameter check, so a rejected call leaves the trace state as it was.
    hvBool_t wasActive = optDisplayBegin();
    int32 clitype = obj->priv->clitype;
    // A trace that was already on asks for the extended form, except for the space-management
    // client, which gets short lines either way.
    display_t d = {obj, obj->values, wasActive && clitype != ctCLSpaceMGT ? 1 : 0};

    communications(d);
    schedule(d);
    general(d);
    fileSpaces(d);
    domains(d);
    spaceManagement(d);
    agents(d);
    privilegeClasses(d);

    // Uses the state from before the display, since by now the trace has been started in any case.
    if (clitype == ctCLSpaceMGT || wasActive)
        trQuery();
    if (obj->priv->environment & ENV_SPACEMGT)
        trNlsPrintf(trSrcFile, __LINE__, 21333, " ");
    // Has to be last, because the lines above are written through the trace.
    optDisplayEnd(wasActive, clitype);
    return RC_OK;
}

// The text of a compiled pattern, or the error text when it cannot be shown.
static const char *patternText(const uint8 *compiled, char *out, const char *error)
{
    if (compiled == nullptr || mxDisplayPattern(compiled, out, OPTD_PATTERN_TEXT_SIZE) != RC_OK)
        return error;
    return out;
}

// Has two separate paths: a given pattern is compiled and shown, and the statement lists are not
// read; without one both lists are printed.
RetCode optDispInclExclList(optionObject *obj, const char *pattern)
{
    if (!complete(obj))
        return RC_INVALID_PARM;
    hvBool_t wasActive = optDisplayBegin();
    char text[OPTD_PATTERN_TEXT_SIZE];
    static const char statementError[] = "error processing include/exclude statement";

    if (pattern != nullptr && pattern[0] != '\0') {
        // Compiled as written: statements keep their case on this platform, so upper-casing the
        // pattern would show a compilation no statement gets.
        mxSpecialChars_t set;
        const optSpecialChars_t *sc = &obj->priv->specialChars;
        // A directory separator of '\0' is taken to mean that the object has no special characters
        // of its own, and the UNIX set is used. Otherwise the object's characters are copied one
        // by one, as the two structures are different types.
        if (sc->dirsep == '\0') {
            mxSetSpecialChars(MX_SET_UNIX, &set);
        } else {
            set.onechar = sc->onechar;
            set.anychars = sc->anychars;
            set.dirsep = sc->dirsep;
            set.drivesep = sc->drivesep;
            set.openclass = sc->openclass;
            set.range = sc->range;
            set.closeclass = sc->closeclass;
            set.literal = sc->literal;
            set.maybedir = sc->maybedir;
            set.sharePrefix[0] = sc->sharePrefix[0];
            set.sharePrefix[1] = sc->sharePrefix[1];
            set.leading_dirsep = sc->leading_dirsep;
        }
        uint8 compiled[OPTD_COMPILED_SIZE];
        uint32 len = 0;
        // Starts as the error text, so a failed compilation and a failed conversion back to text
        // both show it. The call still answers RC_OK.
        const char *shown = statementError;
        if (mxCompile(pattern, compiled, sizeof(compiled), &len, &set, 0) == RC_OK)
            shown = patternText(compiled, text, statementError);
        trPrintf(trSrcFile, __LINE__, "compiled pattern: %s\n", shown);
        // This path returns early and therefore needs its own optDisplayEnd.
        optDisplayEnd(wasActive, obj->priv->clitype);
        return RC_OK;
    }

    clientOptions *v = obj->values;
    trPrintf(trSrcFile, __LINE__, "Mode Function  Pattern (match from top down)\n");
    trPrintf(trSrcFile, __LINE__, "---- --------- -----------------------------\n");
    // An empty list is reported in words; the loop after it then runs zero times.
    if (v->dirExList == nullptr)
        trPrintf(trSrcFile, __LINE__, "No exclude directory statements defined.\n");
    for (OptDirExcl_t *e = v->dirExList; e != nullptr; e = e->nextP)
        trPrintf(trSrcFile, __LINE__, "%s %s %s\n", "Excl", "Directory",
                 patternText(e->pattern, text, "error processing directory exclude statement"));
    if (v->fileInExList == nullptr)
        trPrintf(trSrcFile, __LINE__, "No include/exclude statements defined.\n");
    static const char *const functions[] = {"All      ", "Archive  ", "Backup   ", "HSM      ", "HSM Impl "};
    for (OptInclExcl_t *s = v->fileInExList; s != nullptr; s = s->nextP) {
        const char *mode = s->mode == OPT_IE_INCLUDE ? "Incl" : s->mode == OPT_IE_EXCLUDE ? "Excl" : "????";
        // Function codes start at 1 and the array at 0, so code 3 picks entry 2, "Backup". The
        // range test must come before the index. Names are padded to nine characters to match the
        // heading.
        const char *func = s->func >= 1 && s->func <= 5 ? functions[s->func - 1] : "unknown  ";
        trPrintf(trSrcFile, __LINE__, "%s %s %s\n", mode, func, patternText(s->pattern, text, statementError));
    }
    optDisplayEnd(wasActive, obj->priv->clitype);
    return RC_OK;
}
