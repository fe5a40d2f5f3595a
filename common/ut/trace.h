// Trace flags and the trace output entry points every module calls.
#pragma once
#include <cstdarg>
#include <cstdio>
#include "common/ut/hvtypes.h"
#include "common/ut/timer.h"

// Flag numbers: the index of a flag's byte in Trace[].
enum {
    TR_ADMIN = 2, TR_API = 3, TR_AUDIT = 4, TR_COMM = 5, TR_COMMDETAIL = 6, TR_COMMFULL = 7,
    TR_COMPRESS = 8, TR_CONFIG = 9, TR_DIRDETAIL = 10, TR_DIROPS = 11, TR_ENTER = 13,
    TR_ERROR = 14, TR_EXIT = 15, TR_FILELISTS = 16, TR_FILEOPS = 17, TR_FIOATTRIBS = 18,
    TR_FS = 19, TR_GENERAL = 20, TR_INCR = 21, TR_INSTR = 22, TR_INSTR_CLIENT = 23,
    TR_INSTR_VERBOSE = 24, TR_INSTR_CLIENT_DETAIL = 25, TR_LINK = 26, TR_MEMDETAIL = 27,
    TR_MEMORY = 28, TR_MESSAGES = 29, TR_NLS = 30, TR_NTREGISTRY = 31, TR_PID = 32,
    TR_POLICY = 33, TR_PREFIX = 34, TR_SESSION = 35, TR_SESSVERB = 36, TR_SM = 37,
    TR_SMSDEBUG = 38, TR_SMVERBOSE = 39, TR_TIMESTAMP = 40, TR_TRUSTED = 41, TR_TXN = 42,
    TR_VERBADMIN = 43, TR_VERBINFO = 44, TR_WINUAETRAP = 45, TR_INSTR_API = 46, TR_FSPS = 47,
    TR_TEST = 48, TR_STATS = 49, TR_CONFIRM = 50, TR_EVENT = 51, TR_SMLOG = 52, TR_DMI = 53,
    TR_THREAD = 54, TR_95REGISTRY = 55, TR_EVENTLOG = 56, TR_TID = 57, TR_DFS = 59,
    TR_NUM_FLAGS = 60
};

// One byte per flag, 1 = on; tested directly by the code that writes a trace line.
extern uint8 Trace[TR_NUM_FLAGS];

int trPrintf(const char *srcFile, unsigned line, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
int trNlsPrintf(const char *srcFile, unsigned line, unsigned msgNum, ...);
int trTracePoint(const char *srcFile, unsigned line, int flag, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));
int trNlsTracePoint(const char *srcFile, unsigned line, int flag, unsigned msgNum, ...);
int trPrint(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
int trLogPrintf(const char *srcFile, unsigned line, int flag, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));
int trNlsLogPrintf(const char *srcFile, unsigned line, int flag, unsigned msgNum, ...);
int trNlsvLogPrintf(const char *srcFile, unsigned line, int flag, unsigned msgNum, va_list args);

// Test flags: an entry per test number, read directly by the code whose behaviour they change.
enum {
    TF_NONE = 0, TF_NODATA = 1, TF_BUMPDAYS = 2, TF_HVTASTOP = 3, TF_CLIENTSTOP = 4, TF_RC2FILE = 5,
    TF_ENDTXN = 6, TF_NODETACH = 7, TF_RETURNRC = 8, TF_DISABLENQR = 9, TF_CONFIRMBYTES = 10,
    TF_CONFIRMREADS = 11, TF_CONFIRMINIT = 12, TF_CONFIRMOBJTIME = 13, TF_CONFIRMTXNTIME = 14,
    TF_NOREADBUFF = 15, TF_PERFORMANCE = 16, TF_RANDOM = 17, TF_CONTINUERESTORE = 18,
    TF_NOSIGMASK = 19, TF_WEBEVENTLOG = 20, TF_DISPLAYNATIVECP = 21, TF_DISABLENONBLOCKING = 22,
    TF_POLLDELAYTIME = 23, TF_USESPX = 24, TF_ALLOWNETBIOS = 25, TF_ALLOWNAMEDPIPES = 26,
    TF_MAXTCPRECVSIZE = 27, TF_AGENTTIMEOUT = 28, TF_USEOEMCODEPAGE = 29, TF_EXCLUDENETWORKFS = 30,
    TF_EXCLUDEREMOVABLEFS = 31, TF_CADTCPPORT = 32, TF_ASCIIOBJNAMES = 33, TF_EBCDICOBJNAMES = 34,
    TF_SENDVERBSIZE = 35, TF_IGNORESOCKETS = 37, TF_DIAGENTTCPPORT = 38, TF_INSTALLCONSOLE = 39,
    TF_OEMNLSREPOS = 40, TF_ANSINLSREPOS = 41, TF_OEMLOGMSGS = 42, TF_ANSILOGMSGS = 43,
    TF_OEMDISPLAY = 44, TF_ANSIDISPLAY = 45,
    TF_NUM_FLAGS = 46
};

typedef struct trTestFlag_t {
    uint8 set;
    int32 value;
} trTestFlag_t;

extern trTestFlag_t trTestVec[TF_NUM_FLAGS];

// What the console callback is told: may it take output (answer 0 = yes), a piece of text, the end.
typedef enum { trConsInit = 0, trConsText = 1, trConsEnd = 2 } trConsoleMsg_t;
typedef int (*trConsoleCallback_t)(trConsoleMsg_t kind, char *text, void *data);

// The trace file name field holds 83 characters and the NUL; a longer name is refused, not cut.
#define TR_FILE_NAME_SIZE 84
// Room for one formatted trace text; longer texts are cut.
#define TR_TEXT_SIZE 3588

// The one trace object of the process. It holds pointers, so it never crosses a process boundary.
typedef struct traceObj {
    FILE *stream;                   // stderr (default), stdout or the open trace file
    FILE *errRoute;                 // also gets catalogue messages below 10000 (trRouteErrToFile)
    int32 timeBaseNotSet;           // the next time line starts the clock
    int32 commTracing;              // an enabled flag carries the communication mark
    int32 wrapping;                 // the trace file wraps at maxLen
    int32 firstEnablePending;       // the first trEnable also turns TIMESTAMP and PREFIX on
    int32 screenOutputAllowed;      // text may go to stdout / stderr
    char fileName[TR_FILE_NAME_SIZE];
    timeValue timeBase;             // origin of the time lines and the client instrumentation
    double prevElapsed;             // microseconds at the previous time line
    int32 prevDetailSample;         // last detailed-instrumentation code (0: only Entry so far)
    uint32 maxLen;                  // maximum length of a wrapping trace file
    int32 maxSet;                   // maxLen is set only once (until trReset)
    uint16 seqNum;                  // counts changes of the trace settings
    int32 tracingActive;            // output is written only while set
    int32 consoleActive;            // output goes to the console callback
    trConsoleCallback_t consoleCallback;
    void *consoleData;
    // Kept by the output side only.
    uint32 wrapPos;                 // wrapping file: the byte after the last text written
    int32 plainFromEmpty;           // plain trace file that was empty when opened (all ours)
} traceObj;

// 0, or RC_NO_MEMORY. Does nothing when the object exists.
RetCode new_TraceObject();
// Turns every flag off, frees the object (an open trace file is not closed: trClose does that).
void delete_TraceObject();
traceObj *getGlobalTraceObject();
hvBool_t isTraceInitialized();

// Flags by name: a blank-separated list (the option layer has turned commas into blanks) of
// classes, aggregates, ALL, each maybe with a leading minus, in any case. 0, or -1 when a name is
// unknown (message 1823; earlier names stay applied).
int trEnable(const char *list);
// Test flags: NAME or NAME:value, or ALL[:value]. 0, or -1 for an unknown name.
int trProcTestFlags(const char *list);
hvBool_t trIsCommTracingEnabled();
// Every flag off but TIMESTAMP and PREFIX; output back to stderr, no file name, no wrapping, no
// maximum. The stream that was open is not closed.
void trReset();
// Flag listing on stdout: kind 101 enabled, 102 disabled, 103 all (low byte). Returns 0.
int trStatus(int kind);
// The enabled flags and the destination, into the trace. Returns 0.
int trQuery();
uint16 trGetSeqNum();
void trSetSeqNum(uint16 seq);
void trSetNoStdout();
void trInstrReset();
void trInstrDetailReset();
// Name of a flag number, "UNKNOWN" when it has none.
const char *trFlagName(int flag);

// Destination: CONSOLE, STDOUT, an empty text (stderr) or a file name, quoted when it holds
// blanks. 0 (also when the file cannot be opened: message 1826, trace reset to stderr), or -1
// when the text is longer than 1023 characters (message 1824).
int trBegin(const char *text);
// Maximum length of a wrapping trace file; only the first positive value counts. An open trace
// file is reopened so that it wraps (a plain file that held text before this process opened it
// is refused then, message 1826). Returns 0.
int trMaxLen(uint32 bytes);
// Ends tracing: a wrapping file gets its close marker; the file is closed; the trace is reset.
void trClose();
void trInstallConsoleCallback(trConsoleCallback_t callback, void *data);
void trRouteErrToFile(FILE *stream);
// The stream itself. A stream set here is written plainly; a wrapping trace file must be written
// only through the trace functions.
void trSet(FILE *stream);
FILE *trGet();
// A wrapping trace file that another process opened and writes in turn with this one (the agent
// and its client): stream is this process's stream on the shared descriptor, opened for update;
// writing wraps at maxLen and goes on at wrapPos. 0, or -1 (nothing changed) when maxLen or
// wrapPos cannot be a wrapping file's.
int trAdoptWrapFile(FILE *stream, uint32 maxLen, uint32 wrapPos);
// Where the next text of a wrapping file goes: the two processes hand it over at each turn.
// 0 when the trace does not wrap; the set is ignored unless the trace wraps and pos is inside.
uint32 trGetWrapPos();
void trSetWrapPos(uint32 pos);
const char *trGetTraceFileName();
void trStartTracing();
void trStopTracing();
hvBool_t trGetTraceState();

// How a trace file named by a user is opened. A privileged process (set-uid, or root acting for a
// user) must open it with the real user's rights and never through a symbolic link; the platform
// layer installs the real test and opener. The defaults say "not privileged" and open directly.
typedef struct trFileAccess_t {
    hvBool_t (*isPrivileged)();
    // open(2) with the real user's identity: a descriptor, or -1 with errno set.
    int (*openAsRealUser)(const char *name, int flags, unsigned mode);
} trFileAccess_t;
// Null restores the defaults. The table is copied.
void trSetFileAccess(const trFileAccess_t *access);

// Buffer dump through PrintStr: mode 0 EBCDIC text, 1 text, 2 hex, 3 hex in groups of four, 4 text
// or hex. Returns the length of the dump written, 0 when nothing was written.
int trPrintStr(const void *buffer, int32 length, int mode);
// Verb-logging hooks of the verb receivers; they do nothing.
void trLogVerb(const char *srcFile, unsigned line, int flag, const void *verb);
void trPrintVerb();

// Instrumentation samples; callers call them only when INSTR_CLIENT, INSTR_CLIENT_DETAIL or
// INSTR_API is on.
enum {
    TRI_ENTRY = 0, TRI_BEFORE_SEND = 1, TRI_AFTER_SEND = 2, TRI_BEFORE_RECV = 3,
    TRI_AFTER_RECV = 4, TRI_EXIT = 5
};
void trPrintInstr(unsigned code);
void trPrintInstrDetail(unsigned code);
void trPrintInstrAPI(unsigned code);

// The one trace call form: TRACE(TR_FLAG, "format", args...). Needs the file's static trSrcFile.
#define TRACE(flag, ...) \
    do { if (Trace[flag]) trPrintf(trSrcFile, __LINE__, __VA_ARGS__); } while (0)
#define TRACE_NLS(flag, ...) \
    do { if (Trace[flag]) trNlsPrintf(trSrcFile, __LINE__, __VA_ARGS__); } while (0)
