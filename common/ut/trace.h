// Trace flags and the trace output entry points every module calls.
#pragma once
#include <cstdarg>
#include <cstdio>
#include "common/ut/hvtypes.h"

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

// The one trace call form: TRACE(TR_FLAG, "format", args...). Needs the file's static trSrcFile.
#define TRACE(flag, ...) \
    do { if (Trace[flag]) trPrintf(trSrcFile, __LINE__, __VA_ARGS__); } while (0)
#define TRACE_NLS(flag, ...) \
    do { if (Trace[flag]) trNlsPrintf(trSrcFile, __LINE__, __VA_ARGS__); } while (0)
