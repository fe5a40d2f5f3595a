// Trace output: the line prefix, the raw and time-stamped writers, and the trace and log printers.
#include <climits>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include "common/mem/hvkem.h"
#include "common/nls/nllog.h"
#include "common/nls/nlmsg.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/dates.h"
#include "common/ut/hvrc.h"
#include "common/ut/vequtil.h"
#include "common/ut/timer.h"
#include "common/ut/trace.h"
#include "common/ut/trint.h"

static const char trSrcFile[] = "troutput.cpp";

// A prefix, a source prefix and a cut text fit here together.
#define TR_LINE_SIZE (TR_PREFIX_SIZE + TR_TEXT_SIZE)

hvBool_t trCanOutPut()
{
    traceObj *t = getGlobalTraceObject();
    if (!t || !t->tracingActive)
        return bFalse;
    if (!t->screenOutputAllowed && !t->consoleActive &&
        (t->stream == stdout || t->stream == stderr))
        return bFalse;
    return bTrue;
}

static hvBool_t flagOn(int flag)
{
    flag &= 0x7fff;   // bit 15 is a caller's mark, not part of the number
    return flag < TR_NUM_FLAGS && Trace[flag] ? bTrue : bFalse;
}

void trWriteFailed(traceObj *t)
{
    char name[TR_FILE_NAME_SIZE];
    snprintf(name, sizeof(name), "%s", t->fileName);
    FILE *stream = t->stream;
    t->stream = nullptr;
    t->wrapping = 0;
    if (trIsFileStream(stream))
        fclose(stream);
    trReset();
    nlprintf(1830, name);
}

void trOutRaw(const char *text, size_t n)
{
    traceObj *t = getGlobalTraceObject();
    if (!t)
        return;
    if (t->consoleActive) {
        if (t->consoleCallback)
            t->consoleCallback(trConsText, (char *)text, t->consoleData);
        return;
    }
    FILE *stream = t->stream;
    if (!stream)
        return;
    if (stream == stdout || stream == stderr) {
        if (t->screenOutputAllowed) {
            fwrite(text, 1, n, stream);
            fflush(stream);
        }
        return;
    }
    if (t->wrapping) {
        if (trWrapWrite(t, text, n, bFalse) != 0)
            trWriteFailed(t);
        return;
    }
    size_t put = fwrite(text, 1, n, stream);
    if (fflush(stream) != 0 || put != n)
        trWriteFailed(t);
}

// Length of a vsnprintf result held in a buffer of `size` bytes.
static size_t heldLength(int n, size_t size)
{
    if (n <= 0)
        return 0;
    return (size_t)n < size ? (size_t)n : size - 1;
}

// The date and time texts of one second, made again only when the second or the user's formats
// change: a busy trace writes many lines a second.
typedef struct stampTexts {
    time_t sec;
    char dateFormat[NLS_FMT_LEN];
    char timeFormat[NLS_FMT_LEN];
    char dateText[DATE_TEXT_SIZE];
    char timeText[DATE_TEXT_SIZE];
} stampTexts;

static const stampTexts *secondTexts(time_t sec)
{
    static stampTexts last = {(time_t)-1, "", "", "", ""};
    if (last.sec == sec && memcmp(last.dateFormat, nls.dateFormat, NLS_FMT_LEN) == 0 &&
        memcmp(last.timeFormat, nls.timeFormat, NLS_FMT_LEN) == 0)
        return &last;
    struct tm tmv;
    localtime_r(&sec, &tmv);
    nfDate now;
    dateConvert(&tmv, &now);
    dateFmt(&now, last.dateText, last.timeText);
    memcpy(last.dateFormat, nls.dateFormat, NLS_FMT_LEN);
    memcpy(last.timeFormat, nls.timeFormat, NLS_FMT_LEN);
    last.sec = sec;
    return &last;
}

// Time stamp, process id and thread parts with their ": " separator into out (TR_PREFIX_SIZE
// bytes); 0 when none is on.
static size_t lineStamp(char *out)
{
    char stamp[64] = "", pid[24] = "", tid[8] = "";
    if (Trace[TR_TIMESTAMP]) {
        // One clock reading gives both the second and its milliseconds.
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        const stampTexts *texts = secondTexts(ts.tv_sec);
        snprintf(stamp, sizeof(stamp), "%s %s.%04lu ", texts->dateText, texts->timeText,
                 (unsigned long)(ts.tv_nsec / 1000000));
    }
    if (Trace[TR_PID])
        snprintf(pid, sizeof(pid), "[%.6u] ", (unsigned)getpid());
    if (Trace[TR_TID])
        snprintf(tid, sizeof(tid), "[%u] ", 0u);   // one thread per program
    hvBool_t any = stamp[0] || pid[0] || tid[0] ? bTrue : bFalse;
    int n = snprintf(out, TR_PREFIX_SIZE, "%s%s%s%s", stamp, pid, tid, any ? ": " : "");
    return heldLength(n, TR_PREFIX_SIZE);
}

size_t trSourcePrefix(char *out, const char *srcFile, unsigned line)
{
    out[0] = '\0';
    if (!Trace[TR_PREFIX] || !srcFile || line == 0)
        return 0;
    int n = snprintf(out, TR_PREFIX_SIZE, "%-10s(%4u): ", srcFile, line);
    if (n <= 0)
        return 0;
    return (size_t)n < TR_PREFIX_SIZE ? (size_t)n : TR_PREFIX_SIZE - 1;
}

void trOutTS(const char *text, size_t n)
{
    traceObj *t = getGlobalTraceObject();
    if (!t)
        return;
    char stamp[TR_PREFIX_SIZE];
    size_t sl = lineStamp(stamp);
    if (t->consoleActive) {
        if (!t->consoleCallback)
            return;
        if (sl == 0 || t->consoleCallback(trConsText, stamp, t->consoleData) == 0)
            t->consoleCallback(trConsText, (char *)text, t->consoleData);
        return;
    }
    if (sl == 0) {
        trOutRaw(text, n);
        return;
    }
    // One piece, so that a wrapping file never splits a line from its prefix.
    char local[TR_PREFIX_SIZE + TR_LINE_SIZE];
    char *line = local;
    if (sl + n + 1 > sizeof(local)) {
        if (sl + n + 1 > (size_t)INT32_MAX || !(line = (char *)HV_MALLOC((int32)(sl + n + 1))))
            return;
    }
    memcpy(line, stamp, sl);
    memcpy(line + sl, text, n);
    line[sl + n] = '\0';
    trOutRaw(line, sl + n);
    if (line != local)
        HV_FREE(line);
}

// The INSTR time line before a trace line: seconds since the time base, milliseconds since the
// previous time line.
static void timeLine(traceObj *t, hvBool_t catalogue)
{
    timeValue now;
    GetTod(&now);
    double elapsed = 0.0, diff = 0.0;
    if (t->timeBaseNotSet) {
        t->timeBase = now;
        t->timeBaseNotSet = 0;
        t->prevElapsed = 0.0;
    } else {
        elapsed = SubTod(&now, &t->timeBase);
        diff = elapsed - t->prevElapsed;
        t->prevElapsed = elapsed;
    }
    char text[TR_TEXT_SIZE];
    text[0] = '\0';
    if (catalogue)
        nlsnprintf(text, sizeof(text), 20279, elapsed / 1000000.0, diff / 1000.0);
    else
        snprintf(text, sizeof(text), "Time: %9.3lf sec  Diff: %9.1lf msec,\n",
                 elapsed / 1000000.0, diff / 1000.0);
    trOutRaw(text, strlen(text));
}

static int vtrace(const char *srcFile, unsigned line, const char *fmt, va_list args)
{
    traceObj *t = getGlobalTraceObject();
    if (Trace[TR_INSTR])
        timeLine(t, bFalse);
    char buf[TR_LINE_SIZE];
    size_t pl = trSourcePrefix(buf, srcFile, line);
    size_t tl = heldLength(vsnprintf(buf + pl, TR_TEXT_SIZE, fmt, args), TR_TEXT_SIZE);
    buf[pl + tl] = '\0';
    trOutTS(buf, pl + tl);
    return (int)tl;
}

static int vtraceNls(const char *srcFile, unsigned line, unsigned msgNum, va_list args)
{
    traceObj *t = getGlobalTraceObject();
    if (Trace[TR_INSTR])
        timeLine(t, bTrue);
    char buf[TR_LINE_SIZE];
    size_t pl = trSourcePrefix(buf, srcFile, line);
    buf[pl] = '\0';
    if (nlvsnprintf(buf + pl, TR_TEXT_SIZE, msgNum, args) <= 0)
        return 0;
    size_t tl = strnlen(buf + pl, TR_TEXT_SIZE - 1);
    buf[pl + tl] = '\0';
    trOutTS(buf, pl + tl);
    return (int)tl;
}

int trPrintf(const char *srcFile, unsigned line, const char *fmt, ...)
{
    trErrnoKeep keep;
    if (!trCanOutPut())
        return 0;
    va_list args;
    va_start(args, fmt);
    int n = vtrace(srcFile, line, fmt, args);
    va_end(args);
    return n;
}

int trNlsPrintf(const char *srcFile, unsigned line, unsigned msgNum, ...)
{
    trErrnoKeep keep;
    if (!trCanOutPut())
        return 0;
    va_list args;
    va_start(args, msgNum);
    int n = vtraceNls(srcFile, line, msgNum, args);
    va_end(args);
    return n;
}

int trTracePoint(const char *srcFile, unsigned line, int flag, const char *fmt, ...)
{
    trErrnoKeep keep;
    if (!flagOn(flag) || !trCanOutPut())
        return 0;
    va_list args;
    va_start(args, fmt);
    int n = vtrace(srcFile, line, fmt, args);
    va_end(args);
    return n;
}

int trNlsTracePoint(const char *srcFile, unsigned line, int flag, unsigned msgNum, ...)
{
    trErrnoKeep keep;
    if (!flagOn(flag) || !trCanOutPut())
        return 0;
    va_list args;
    va_start(args, msgNum);
    int n = vtraceNls(srcFile, line, msgNum, args);
    va_end(args);
    return n;
}

int trPrint(const char *fmt, ...)
{
    trErrnoKeep keep;
    if (!trCanOutPut())
        return 0;
    char buf[TR_TEXT_SIZE];
    va_list args;
    va_start(args, fmt);
    size_t n = heldLength(vsnprintf(buf, sizeof(buf), fmt, args), sizeof(buf));
    va_end(args);
    buf[n] = '\0';
    trOutRaw(buf, n);
    return (int)n;
}

int trLogPrintf(const char *srcFile, unsigned line, int flag, const char *fmt, ...)
{
    trErrnoKeep keep;
    if (!getGlobalTraceObject())
        return 0;
    char buf[TR_LINE_SIZE];
    size_t pl = trSourcePrefix(buf, srcFile, line);
    va_list args;
    va_start(args, fmt);
    size_t tl = heldLength(vsnprintf(buf + pl, TR_TEXT_SIZE, fmt, args), TR_TEXT_SIZE);
    va_end(args);
    buf[pl + tl] = '\0';
    LogMsg(buf);
    if (!trCanOutPut())
        return 0;
    if (Trace[TR_ERROR] || flagOn(flag))
        trOutTS(buf, pl + tl);
    return (int)(pl + tl);
}

// The error log answers these when it could not be written.
static hvBool_t logFailed(int rc)
{
    return rc == (int)RC_ERRLOG_OPEN || rc == (int)RC_ERRLOG_WRITE || rc == (int)RC_ERRLOG_NO_NAME;
}

// Source prefix and message into one buffer, written to the error log, traced when ERROR or the
// flag is on, and sent to the error route for messages below 10000 when `route` is set.
static int nlsLogAndTrace(const char *srcFile, unsigned line, int flag, unsigned msgNum,
                          va_list args, hvBool_t route)
{
    traceObj *t = getGlobalTraceObject();
    char buf[TR_LINE_SIZE];
    size_t pl = trSourcePrefix(buf, srcFile, line);
    buf[pl] = '\0';
    nlvsnprintf(buf + pl, TR_TEXT_SIZE, msgNum, args);
    size_t tl = strnlen(buf + pl, TR_TEXT_SIZE - 1);
    buf[pl + tl] = '\0';
    int logRc = LogMsg(buf);
    if (route && msgNum < 10000 && t->errRoute && tl > 0) {
        fputs(buf + pl, t->errRoute);
        fflush(t->errRoute);
    }
    if (!trCanOutPut())
        return 0;
    if (tl > 0 && (Trace[TR_ERROR] || flagOn(flag)))
        trOutTS(buf, pl + tl);
    if (logFailed(logRc))
        return -logRc;
    return (int)(pl + tl);
}

int trNlsLogPrintf(const char *srcFile, unsigned line, int flag, unsigned msgNum, ...)
{
    trErrnoKeep keep;
    traceObj *t = getGlobalTraceObject();
    if (!t)
        return 0;
    va_list args;
    va_start(args, msgNum);
    int n;
    if (msgNum < 10000) {
        // Trace and error route only: the low numbers are the ones the user sees anyway.
        char text[TR_TEXT_SIZE];
        text[0] = '\0';
        n = nlvsnprintf(text, sizeof(text), msgNum, args);
        text[TR_TEXT_SIZE - 1] = '\0';
        if (text[0] && (Trace[TR_ERROR] || flagOn(flag)))
            trPrintf(srcFile, line, "%s", text);
        if (text[0] && t->errRoute) {
            fputs(text, t->errRoute);
            fflush(t->errRoute);
        }
    } else {
        n = nlsLogAndTrace(srcFile, line, flag, msgNum, args, bFalse);
    }
    va_end(args);
    return n;
}

int trNlsvLogPrintf(const char *srcFile, unsigned line, int flag, unsigned msgNum, va_list args)
{
    trErrnoKeep keep;
    if (!getGlobalTraceObject())
        return 0;
    va_list copy;
    va_copy(copy, args);
    int n = nlsLogAndTrace(srcFile, line, flag, msgNum, copy, bTrue);
    va_end(copy);
    return n;
}

int trPrintStr(const void *buffer, int32 length, int mode)
{
    trErrnoKeep keep;
    if (!buffer || length <= 0 || !trCanOutPut())
        return 0;
    // Every mode writes at most three characters per byte (hex with group blanks and newlines).
    if ((int64)length * 3 + 16 > INT32_MAX)
        return 0;
    int32 room = length * 3 + 16;
    char *dump = (char *)HV_MALLOC(room);
    if (!dump)
        return 0;
    // The dump is made in memory and written as one text, so that the console gets text and a
    // wrapping file keeps its bound whatever the dump's real size.
    FILE *mem = fmemopen(dump, (size_t)room, "w");
    long n = 0;
    if (mem) {
        PrintStr(mem, (const char *)buffer, length, mode);
        fflush(mem);
        n = ftell(mem);
        fclose(mem);
    }
    if (n < 0)
        n = 0;
    if (n >= room)
        n = room - 1;
    dump[n] = '\0';
    if (n > 0)
        trOutRaw(dump, (size_t)n);
    HV_FREE(dump);
    return (int)n;
}

void trLogVerb(const char *, unsigned, int, const void *)
{
}

void trPrintVerb()
{
}
