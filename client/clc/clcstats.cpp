// End-of-command statistics: the record, the backup and restore printers, sent as events while connected.
#include "client/clc/clcstats.h"

#include <cstdio>
#include <cstring>

#include "client/clc/hvkccb.h"
#include "common/com/sessobj.h"
#include "common/com/sessstate.h"
#include "common/com/sessverb.h"
#include "common/com/signon.h"
#include "common/cu/cuevent.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/pkint64.h"
#include "common/ut/numfmt.h"
#include "common/ut/trace.h"

// Prints the closing statistics of a command and, while the session is connected, sends the same
// lines to the server as events. The two printers take the record by value, stamp the end time
// into their copy, and pass each formatted figure through statLine; commonTail and elapsedLine
// hold the lines both share. The end must be stamped before those two run, because they use the
// elapsed time.
static const char trSrcFile[] = "clcstats.cpp";

hvkcStat_t hvkcStatVar;

enum { STAT_TEXT = 64 };

void ClearStats()
{
    memset(&hvkcStatVar, 0, sizeof(hvkcStatVar));
}

// With 1000 bytes in and 300 out, p is 30 and the result 70. Output that rounds to 0 percent
// counts as 1, so the result stays at 99 or below, and output as large as the input or larger
// gives 0 instead of wrapping below zero.
uint32 clcCompressionSaving(uint64 before, uint64 after)
{
    if (before == 0)
        return 0;
    uint32 p = Percent64(after, before);
    if (p == 0)
        p = 1;
    return p >= 100 ? 0 : 100 - p;
}

// For example, 3725900000 microseconds are 3725.9 seconds and give 01:02:05. Hours are not wrapped
// into days, and from 100 on they take more than two digits.
void clcFormatElapsed(double microseconds, char sep, char *out, size_t size)
{
    uint32 h = 0, m = 0, s = 0;
    hvFormatTime(microseconds / 1000000.0, &h, &m, &s);
    snprintf(out, size, "%02lu%c%02lu%c%02lu", (unsigned long)h, sep, (unsigned long)m, sep,
             (unsigned long)s);
}

static uint32 hi32(uint64 v) { return (uint32)(v >> 32); }
static uint32 lo32(uint64 v) { return (uint32)v; }

// The formatter may return a pointer inside the buffer and not at its start. The text is then
// moved to the front, with memmove because source and target overlap, and with one extra byte for
// the terminator.
static void countText(uint32 value, char *out)
{
    char *p = numFormatUint32ToString(value, out, STAT_TEXT, 0);
    if (p != out && p != nullptr)
        memmove(out, p, strlen(p) + 1);
}

static void bytesText(uint64 value, char *out)
{
    char *p = numFormatUint64ToMegKB(hi32(value), lo32(value), out, STAT_TEXT, 8);
    if (p != out && p != nullptr)
        memmove(out, p, strlen(p) + 1);
}

// The transfer time in seconds, cut to whole hundredths.
static void secondsText(double microseconds, char *out)
{
    // 1239999 microseconds become 123 hundredths and print as 1.23; formatting the seconds
    // directly would round them to 1.24.
    double hundredths = (double)(uint64)(microseconds / 10000.0);
    snprintf(out, STAT_TEXT, "%.2f", hundredths / 100.0);
}

// One statistics line: printed, and sent to the server while connected; traced under STATS.
static void statLine(uint8 mode, Sess_o *sess, uint16 msgNum, const char *text)
{
    cuLogEvent(mode, sess, msgNum, text);
    TRACE_NLS(TR_STATS, msgNum, text);
}

// The two rates divide the same byte count by different times, first the transfer time and then
// the elapsed time. One buffer serves all lines, so each must be sent before the next figure is
// formatted.
static void commonTail(uint8 mode, Sess_o *sess, const hvkcStat_t &st)
{
    char text[STAT_TEXT];
    bytesText(st.bytesXferred, text);
    statLine(mode, sess, 14961, text);
    if (Trace[TR_STATS]) {
        char raw[STAT_TEXT];
        snprintf(raw, sizeof(raw), "%llu", (unsigned long long)st.bytesXferred);
        trNlsPrintf(trSrcFile, __LINE__, 14961, raw);
    }
    secondsText(st.xferTime, text);
    statLine(mode, sess, 14963, text);
    numCalcXferRate(hi32(st.bytesXferred), lo32(st.bytesXferred), st.xferTime, text, sizeof(text));
    statLine(mode, sess, 14966, text);
    numCalcXferRate(hi32(st.bytesXferred), lo32(st.bytesXferred), st.elapsedTime, text,
                    sizeof(text));
    statLine(mode, sess, 14967, text);
}

static void elapsedLine(uint8 mode, Sess_o *sess, const hvkcStat_t &st)
{
    char text[STAT_TEXT];
    TRACE(TR_TEST, "the time_sep is '%c'\n", nls.timeSep);
    clcFormatElapsed(st.elapsedTime, nls.timeSep, text, sizeof(text));
    statLine(mode, sess, 14964, text);
}

// Print-and-send while signed on and the server answers a Ping, else print only.
static uint8 statMode(Sess_o *sess, int *connected)
{
    *connected = sess != nullptr && IsConnected(sess) != 0;
    return *connected ? (uint8)(CU_EV_STDOUT | CU_EV_SERVER) : (uint8)CU_EV_STDOUT;
}

// Works on the printer's own copy of the record, so hvkcStatVar keeps its times.
static void stampEnd(hvkcStat_t *st)
{
    GetTod(&st->endTime);
    st->elapsedTime = SubTod(&st->endTime, &st->startTime);
}

void DispInsertStats(hvkcStat_t st, Sess_o *sess, int32 commandId)
{
    // Leaving before statMode means that a command with nothing to report does not contact the
    // server either.
    if (st.inspected == 0)
        return;
    int connected = 0;
    uint8 mode = statMode(sess, &connected);
    stampEnd(&st);
    fputc('\n', stdout);
    char text[STAT_TEXT];
    countText(st.inspected, text);
    statLine(mode, sess, 14952, text);
    countText(st.backedUp, text);
    statLine(mode, sess, commandId == CMD_ARCHIVE ? 14953 : 14954, text);
    countText(st.updated, text);
    statLine(mode, sess, 14958, text);
    countText(st.rebound, text);
    statLine(mode, sess, 14960, text);
    countText(st.deleted, text);
    statLine(mode, sess, 14957, text);
    countText(st.failed, text);
    statLine(mode, sess, 14959, text);
    commonTail(mode, sess, st);
    snprintf(text, sizeof(text), "%u", (unsigned)clcCompressionSaving(st.bytesPreCompress,
                                                                      st.bytesPostCompress));
    statLine(mode, sess, 14968, text);
    elapsedLine(mode, sess, st);
    if (Trace[TR_STATS]) {
        bytesText(st.bytesPreCompress, text);
        trPrintf(trSrcFile, __LINE__, "Total number of bytes pre-compress:  %8s\n", text);
        bytesText(st.bytesPostCompress, text);
        trPrintf(trSrcFile, __LINE__, "Total number of bytes post-compress: %8s\n", text);
        // The average per object is traced only when there is a count to divide by.
        if (st.backedUp != 0) {
            bytesText(st.bytesPreCompress / st.backedUp, text);
            trNlsPrintf(trSrcFile, __LINE__, 14962, text);
        }
    }
    // Comes after the last line so that all of them are covered; sess may be null when not
    // connected.
    if (connected)
        sess->sessFlushVerb(sess);
}

void DispRestoreStats(hvkcStat_t st, Sess_o *sess, int32 commandId)
{
    if (st.restored == 0 && st.failed == 0)
        return;
    int connected = 0;
    uint8 mode = statMode(sess, &connected);
    // Done before the first statistics line, which DispInsertStats does not do.
    if (connected)
        sess->sessFlushEvent(sess);
    stampEnd(&st);
    fputc('\n', stdout);
    char text[STAT_TEXT];
    countText(st.restored, text);
    statLine(mode, sess, commandId == CMD_RESTORE ? 14955 : 14956, text);
    countText(st.failed, text);
    statLine(mode, sess, 14959, text);
    commonTail(mode, sess, st);
    elapsedLine(mode, sess, st);
    if (connected)
        sess->sessFlushVerb(sess);
}
