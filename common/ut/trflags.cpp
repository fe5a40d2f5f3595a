// Trace flags by name: the class, aggregate and test-flag tables, trEnable, trProcTestFlags, listings.
#include <climits>
#include <cstdlib>
#include <cstring>
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/vequtil.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"
#include "common/ut/trint.h"

static const char trSrcFile[] = "trflags.cpp";

uint8 Trace[TR_NUM_FLAGS];
trTestFlag_t trTestVec[TF_NUM_FLAGS];

// One row of the class table (with the communication mark) or of the test-flag table.
typedef struct trNameRow_t {
    const char *name;
    int32 number;
    int32 comm;
} trNameRow_t;

// Numbers 0, 1 and 12 are reserved for flags this system does not have, and 58 has no name:
// they have no rows, so no name reaches them and FindClassByCode calls them UNKNOWN.
static const trNameRow_t ClassTable[] = {
    {"ERROR", TR_ERROR, 0},           {"ADMIN", TR_ADMIN, 0},
    {"COMM", TR_COMM, 1},             {"COMMDETAIL", TR_COMMDETAIL, 1},
    {"COMMFULL", TR_COMMFULL, 1},     {"CONFIG", TR_CONFIG, 0},
    {"DIROPS", TR_DIROPS, 0},         {"FILEOPS", TR_FILEOPS, 0},
    {"GENERAL", TR_GENERAL, 0},       {"INCR", TR_INCR, 0},
    {"LINK", TR_LINK, 0},             {"MEMORY", TR_MEMORY, 0},
    {"SESSION", TR_SESSION, 0},       {"TXN", TR_TXN, 0},
    {"NLS", TR_NLS, 0},               {"COMPRESS", TR_COMPRESS, 0},
    {"FS", TR_FS, 0},                 {"ENTER", TR_ENTER, 0},
    {"MESSAGES", TR_MESSAGES, 0},     {"FILELISTS", TR_FILELISTS, 0},
    {"TRUSTED", TR_TRUSTED, 0},       {"MEMDETAIL", TR_MEMDETAIL, 0},
    {"AUDIT", TR_AUDIT, 0},           {"SMSDEBUG", TR_SMSDEBUG, 0},
    {"POLICY", TR_POLICY, 0},         {"INSTR", TR_INSTR, 0},
    {"API", TR_API, 0},               {"INSTR_CLIENT", TR_INSTR_CLIENT, 0},
    {"INSTR_VERBOSE", TR_INSTR_VERBOSE, 0},
    {"INSTR_CLIENT_DETAIL", TR_INSTR_CLIENT_DETAIL, 0},
    {"VERBADMIN", TR_VERBADMIN, 0},   {"VERBINFO", TR_VERBINFO, 0},
    {"TIMESTAMP", TR_TIMESTAMP, 0},   {"PREFIX", TR_PREFIX, 0},
    {"SESSVERB", TR_SESSVERB, 0},     {"FIOATTRIBS", TR_FIOATTRIBS, 0},
    {"WINUAETRAP", TR_WINUAETRAP, 0}, {"EXIT", TR_EXIT, 0},
    {"SM", TR_SM, 0},                 {"SMVERBOSE", TR_SMVERBOSE, 0},
    {"NTREGISTRY", TR_NTREGISTRY, 0}, {"DIRDETAIL", TR_DIRDETAIL, 0},
    {"PID", TR_PID, 0},               {"INSTR_API", TR_INSTR_API, 0},
    {"FSPS", TR_FSPS, 0},             {"TEST", TR_TEST, 0},
    {"STATS", TR_STATS, 0},           {"CONFIRM", TR_CONFIRM, 0},
    {"EVENT", TR_EVENT, 0},           {"SMLOG", TR_SMLOG, 0},
    {"DMI", TR_DMI, 0},               {"THREAD", TR_THREAD, 0},
    {"95REGISTRY", TR_95REGISTRY, 0}, {"EVENTLOG", TR_EVENTLOG, 0},
    {"TID", TR_TID, 0},               {"DFS", TR_DFS, 0},
    {nullptr, 0, 0}
};

typedef struct trAggrRow_t {
    const char *name;
    const char *members;
} trAggrRow_t;

// Members may name flags, other aggregates, ALL or minus-prefixed names; the table has no cycles.
static const trAggrRow_t AggrTable[] = {
    {"ALLCOMM", "COMM"},
    {"ALLSESS", "SESSION VERBINFO SESSVERB VERBADMIN"},
    {"ALLFILE", "DIROPS FILEOPS FIOATTRIBS"},
    {"ALLBACK", "INCR TXN POLICY"},
    {"ALLPROC", "ALLBACK ALLFILE ALLSESS"},
    {"NETWARE", "SMSDEBUG"},
    {"SERVICE", "ALL -NLS -COMMDETAIL -COMMFULL -DIRDETAIL -MEMORY -MEMDETAIL"},
    {"DEVELOP", "SERVICE -TIMESTAMP"},
    {"OPTIONS", "CONFIG"},
    {"PERFORM", "CONFIG STATS INSTR_CLIENT_DETAIL"},
    {nullptr, nullptr}
};

static const trNameRow_t TestClassTable[] = {
    {"NONE", TF_NONE, 0},                     {"NODATA", TF_NODATA, 0},
    {"BUMPDAYS", TF_BUMPDAYS, 0},             {"HVTASTOP", TF_HVTASTOP, 0},
    {"CLIENTSTOP", TF_CLIENTSTOP, 0},         {"RC2FILE", TF_RC2FILE, 0},
    {"ENDTXN", TF_ENDTXN, 0},                 {"NODETACH", TF_NODETACH, 0},
    {"RETURNRC", TF_RETURNRC, 0},             {"DISABLENQR", TF_DISABLENQR, 0},
    {"CONFIRMBYTES", TF_CONFIRMBYTES, 0},     {"CONFIRMREADS", TF_CONFIRMREADS, 0},
    {"CONFIRMINIT", TF_CONFIRMINIT, 0},       {"NOREADBUFF", TF_NOREADBUFF, 0},
    {"PERFORMANCE", TF_PERFORMANCE, 0},       {"RANDOM", TF_RANDOM, 0},
    {"WEBEVENTLOG", TF_WEBEVENTLOG, 0},       {"CONFIRMOBJTIME", TF_CONFIRMOBJTIME, 0},
    {"CONFIRMTXNTIME", TF_CONFIRMTXNTIME, 0}, {"CONTINUERESTORE", TF_CONTINUERESTORE, 0},
    {"NOSIGMASK", TF_NOSIGMASK, 0},           {"DISPLAYNATIVECP", TF_DISPLAYNATIVECP, 0},
    {"DISABLENONBLOCKING", TF_DISABLENONBLOCKING, 0},
    {"POLLDELAYTIME", TF_POLLDELAYTIME, 0},   {"USESPX", TF_USESPX, 0},
    {"ALLOWNETBIOS", TF_ALLOWNETBIOS, 0},     {"ALLOWNAMEDPIPES", TF_ALLOWNAMEDPIPES, 0},
    {"MAXTCPRECVSIZE", TF_MAXTCPRECVSIZE, 0}, {"AGENTTIMEOUT", TF_AGENTTIMEOUT, 0},
    {"USEOEMCODEPAGE", TF_USEOEMCODEPAGE, 0}, {"EXCLUDENETWORKFS", TF_EXCLUDENETWORKFS, 0},
    {"EXCLUDEREMOVABLEFS", TF_EXCLUDEREMOVABLEFS, 0},
    {"CADTCPPORT", TF_CADTCPPORT, 0},         {"ASCIIOBJNAMES", TF_ASCIIOBJNAMES, 0},
    {"EBCDICOBJNAMES", TF_EBCDICOBJNAMES, 0}, {"SENDVERBSIZE", TF_SENDVERBSIZE, 0},
    {"IGNORESOCKETS", TF_IGNORESOCKETS, 0},   {"DIAGENTTCPPORT", TF_DIAGENTTCPPORT, 0},
    {"INSTALLCONSOLE", TF_INSTALLCONSOLE, 0}, {"OEMNLSREPOS", TF_OEMNLSREPOS, 0},
    {"ANSINLSREPOS", TF_ANSINLSREPOS, 0},     {"OEMLOGMSGS", TF_OEMLOGMSGS, 0},
    {"ANSILOGMSGS", TF_ANSILOGMSGS, 0},       {"OEMDISPLAY", TF_OEMDISPLAY, 0},
    {"ANSIDISPLAY", TF_ANSIDISPLAY, 0},
    {nullptr, 0, 0}
};

static int FindSimple(const char *name, const trNameRow_t *table)
{
    for (int i = 0; table[i].name; i++)
        if (strcmp(table[i].name, name) == 0)
            return i;
    return -1;
}

static int FindAggregate(const char *name, const trAggrRow_t *table)
{
    for (int i = 0; table[i].name; i++)
        if (strcmp(table[i].name, name) == 0)
            return i;
    return -1;
}

static const char *FindClassByCode(int number, const trNameRow_t *table)
{
    for (int i = 0; table[i].name; i++)
        if (table[i].number == number)
            return table[i].name;
    return "UNKNOWN";
}

const char *trFlagName(int flag)
{
    return FindClassByCode(flag, ClassTable);
}

// A writable copy of a list and room for its longest token (as long as the whole list). Small
// lists stay on the stack.
struct trListWork {
    char small[2 * 256];
    char *copy;
    char *token;
    size_t tokenSize;
    char *heap;
    explicit trListWork(const char *list)
    {
        size_t len = strlen(list);
        heap = nullptr;
        tokenSize = 0;
        copy = small;
        if (len >= sizeof(small) / 2) {
            if (len > (size_t)INT32_MAX / 2 - 2 ||
                !(heap = (char *)HV_MALLOC((int32)(2 * (len + 1))))) {
                copy = token = nullptr;
                return;
            }
            copy = heap;
        }
        memcpy(copy, list, len + 1);
        token = copy + len + 1;
        tokenSize = len + 1;
    }
    ~trListWork()
    {
        if (heap)
            HV_FREE(heap);
    }
    hvBool_t ok() const { return copy != nullptr; }
};

// Applies one list of names with the value `on` (1 set, 0 clear); a minus turns a name off.
static int ResolveName(const char *text, int on)
{
    trListWork work(text);
    if (!work.ok())
        return -1;
    char *cursor = work.copy;
    for (;;) {
        GetToken(&cursor, work.token, work.tokenSize);
        if (work.token[0] == '\0')
            return 0;
        nls.StrUpper(work.token);
        const char *name = work.token;
        int value = on;
        if (*name == '-') {
            name++;
            value = 0;
        }
        if (strcmp(name, "ALL") == 0) {
            for (int i = 0; i < TR_NUM_FLAGS; i++)
                if (i != TR_TIMESTAMP && i != TR_PREFIX)
                    Trace[i] = (uint8)value;
            // ALL means every diagnostic, not the instrumentation reports.
            Trace[TR_INSTR] = Trace[TR_INSTR_CLIENT] = 0;
            Trace[TR_INSTR_VERBOSE] = Trace[TR_INSTR_CLIENT_DETAIL] = 0;
            continue;
        }
        int aggr = FindAggregate(name, AggrTable);
        if (aggr >= 0) {
            if (ResolveName(AggrTable[aggr].members, value) != 0)
                return -1;
            continue;
        }
        int row = FindSimple(name, ClassTable);
        if (row < 0) {
            nlprintf(1823, name);
            return -1;
        }
        Trace[ClassTable[row].number] = (uint8)value;
    }
}

int trEnable(const char *list)
{
    trErrnoKeep keep;
    traceObj *t = getGlobalTraceObject();
    if (t && t->firstEnablePending) {
        Trace[TR_TIMESTAMP] = Trace[TR_PREFIX] = 1;
        t->firstEnablePending = 0;
    }
    int rc = ResolveName(list ? list : "", 1);
    if (t) {
        int32 comm = 0;
        for (int i = 0; ClassTable[i].name; i++)
            if (ClassTable[i].comm && Trace[ClassTable[i].number])
                comm = 1;
        t->commTracing = comm;
        t->seqNum++;
        t->tracingActive = 1;
    }
    return rc;
}

hvBool_t trIsCommTracingEnabled()
{
    traceObj *t = getGlobalTraceObject();
    return t && t->commTracing ? bTrue : bFalse;
}

// A non-number counts as 0; a number beyond 32 bits is held at the nearest limit.
static int32 testValue(const char *text)
{
    long v = strtol(text, nullptr, 10);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return (int32)v;
}

int trProcTestFlags(const char *list)
{
    trErrnoKeep keep;
    // Cleared once per process; later lists add to what is set.
    static hvBool_t vecCleared = bFalse;
    if (!vecCleared) {
        memset(trTestVec, 0, sizeof(trTestVec));
        vecCleared = bTrue;
    }
    // The caller's list may be read-only: work on a copy.
    trListWork work(list ? list : "");
    if (!work.ok())
        return -1;
    nls.StrUpper(work.copy);
    char *cursor = work.copy;
    for (;;) {
        GetToken(&cursor, work.token, work.tokenSize);
        if (work.token[0] == '\0')
            break;
        int32 value = 0;
        char *colon = strchr(work.token, ':');
        if (colon) {
            *colon = '\0';
            value = testValue(colon + 1);
        }
        if (strcmp(work.token, "ALL") == 0) {
            for (int i = 0; i < TF_NUM_FLAGS; i++) {
                trTestVec[i].set = 1;
                trTestVec[i].value = value;
            }
            continue;
        }
        int row = FindSimple(work.token, TestClassTable);
        if (row < 0) {
            fprintf(stderr, "Trace flag: '%s' not a valid trace flag\n", work.token);
            return -1;
        }
        trTestVec[TestClassTable[row].number].set = 1;
        trTestVec[TestClassTable[row].number].value = value;
    }
    traceObj *t = getGlobalTraceObject();
    if (t)
        t->seqNum++;
    return 0;
}

void trResetFlags()
{
    for (int i = 0; i < TR_NUM_FLAGS; i++) {
        if (i != TR_TIMESTAMP && i != TR_PREFIX)
            Trace[i] = 0;
        SwitchProcess(0);
    }
}

int trStatus(int kind)
{
    trErrnoKeep keep;
    if (!trCanOutPut())
        return 0;
    switch (kind & 0xff) {
    case 101:
    case 102: {
        uint8 want = (kind & 0xff) == 101 ? 1 : 0;
        if (want)
            nlfprintf(stdout, 11230);
        else
            nlfprintf(stdout, 11231);
        for (int i = 0; i < TR_NUM_FLAGS; i++)
            if ((Trace[i] != 0) == (want != 0))
                fprintf(stdout, "          %s\n", trFlagName(i));
        break;
    }
    case 103:
        nlfprintf(stdout, 11232);
        for (int i = 0; i < TR_NUM_FLAGS; i++) {
            if (Trace[i])
                nlfprintf(stdout, 11233, trFlagName(i));
            else
                nlfprintf(stdout, 11234, trFlagName(i));
            fputs(i % 2 == 0 ? "        " : "\n", stdout);
        }
        fputs("\n", stdout);
        break;
    default:
        break;
    }
    fflush(stdout);
    return 0;
}

int trQuery()
{
    trErrnoKeep keep;
    traceObj *t = getGlobalTraceObject();
    if (!t || !trCanOutPut())
        return 0;
    char text[TR_TEXT_SIZE];
    text[0] = '\0';
    nlsnprintf(text, sizeof(text), 11284);
    trOutTS(text, strlen(text));

    size_t len = 0;
    for (int i = 0; i < TR_NUM_FLAGS; i++) {
        if (!Trace[i])
            continue;
        int n = snprintf(text + len, sizeof(text) - len, len == 0 ? "\n  %s" : ", %s", trFlagName(i));
        if (n > 0)
            len += (size_t)n < sizeof(text) - len ? (size_t)n : sizeof(text) - len - 1;
    }
    if (len == 0) {
        text[0] = '\0';
        nlsnprintf(text, sizeof(text), 11285);
        trOutRaw(text, strlen(text));
        return 0;
    }
    snprintf(text + len, sizeof(text) - len, "\n\n");
    trOutRaw(text, strlen(text));

    text[0] = '\0';
    if (t->stream == stderr)
        nlsnprintf(text, sizeof(text), 11286);
    else if (t->stream == stdout)
        nlsnprintf(text, sizeof(text), 11287);
    else
        nlsnprintf(text, sizeof(text), 11288, t->fileName);
    trOutRaw(text, strlen(text));
    return 0;
}
