// Trace destinations: trBegin, trMaxLen, trClose, trReset and the wrapping trace file.
#include <cstdlib>
#include <cstring>
#include "common/nls/nlmsg.h"
#include "common/nls/nlsinfo.h"
#include "common/unx/psfile.h"
#include "common/ut/dates.h"
#include "common/ut/vequtil.h"
#include "common/ut/switchp.h"
#include "common/ut/trace.h"
#include "common/ut/trint.h"

static const char trSrcFile[] = "trfile.cpp";

// Wrapping file layout: a 35-byte header, then text. After a wrap, writing restarts at 36.
static const char trMagic[] = "HOLV trace";
enum {
    TR_MAGIC_LEN = 10,
    TR_OFFSET_AT = 12, TR_OFFSET_LEN = 12,
    TR_MAX_AT = 24, TR_MAX_LEN = 10,
    TR_HEADER_LEN = 35,
    TR_WRAP_START = 36,
    TR_END_ROOM = 17,            // kept free after each text for the end marker
    TR_SMALLEST_STORED_MAX = 10240
};
static const char trEndMarker[] = "\nend of data\n\n";
static const char trCloseMarker[] = "end of data - close\n\n";
#define TR_DEST_TEXT_MAX 1023

// ---------------------------------------------------------------- opening a user's file

static hvBool_t notPrivileged()
{
    return bFalse;
}

static const trFileAccess_t trDefaultAccess = {notPrivileged, nullptr};
static trFileAccess_t trAccess = trDefaultAccess;

void trSetFileAccess(const trFileAccess_t *access)
{
    trAccess = access ? *access : trDefaultAccess;
    if (!trAccess.isPrivileged)
        trAccess.isPrivileged = notPrivileged;
}

// Trace files are private to their user (0600 at creation; an existing file keeps its mode).
// A privileged process opens with the real user's rights and never through a symbolic link;
// without an opener for that it opens nothing.
static int openTraceFd(const char *name, int readWrite)
{
    int fd = -1;
    if (trAccess.isPrivileged()) {
        if (!trAccess.openAsRealUser)
            return -1;
        return psOpenPrivate(name, readWrite, 1, trAccess.openAsRealUser, &fd) == 0 ? fd : -1;
    }
    return psOpenPrivate(name, readWrite, 0, nullptr, &fd) == 0 ? fd : -1;
}

// ---------------------------------------------------------------- the wrapping file

static int pwriteAll(int fd, const char *data, size_t n, int64 at)
{
    return psWriteAt(fd, data, n, at) == 0 ? 0 : -1;
}

static int writeNewHeader(int fd, uint32 maxLen)
{
    char header[TR_HEADER_LEN + 1];
    snprintf(header, sizeof(header), "HOLV trace  35          %-10lu\n", (unsigned long)maxLen);
    return pwriteAll(fd, header, TR_HEADER_LEN, 0);
}

static int startAnew(int fd, uint32 maxLen, uint32 *start)
{
    if (psTruncate(fd, 0) != 0 || writeNewHeader(fd, maxLen) != 0)
        return -1;
    *start = TR_HEADER_LEN;
    return 0;
}

static unsigned long headerNumber(const char *field, size_t len)
{
    char text[16];
    memcpy(text, field, len);
    text[len] = '\0';
    return strtoul(text, nullptr, 10);
}

// Decides where writing starts in a wrapping file. A file of ours (with the magic) continues at
// its stored offset unless its maximum is larger than ours, too small or it is longer than ours;
// then it starts anew. A non-empty file without the magic is refused (-1) unless
// all its contents are known to be ours (`mayRewrite`).
static int prepareWrapFile(int fd, uint32 maxLen, hvBool_t mayRewrite, uint32 *start)
{
    psStat_t st;
    if (psFStat(fd, &st) != 0)
        return -1;
    if (st.size == 0)
        return startAnew(fd, maxLen, start);
    char header[TR_HEADER_LEN];
    size_t got = 0;
    if (psReadAt(fd, header, sizeof(header), 0, &got) != 0)
        return -1;
    if (got < TR_MAGIC_LEN || memcmp(header, trMagic, TR_MAGIC_LEN) != 0) {
        if (mayRewrite)
            return startAnew(fd, maxLen, start);
        return -1;
    }
    if (got < TR_HEADER_LEN)
        return startAnew(fd, maxLen, start);
    unsigned long storedMax = headerNumber(header + TR_MAX_AT, TR_MAX_LEN);
    unsigned long offset = headerNumber(header + TR_OFFSET_AT, TR_OFFSET_LEN);
    if (storedMax > maxLen || storedMax < TR_SMALLEST_STORED_MAX || st.size > maxLen ||
        offset > st.size)
        return startAnew(fd, maxLen, start);
    char field[TR_MAX_LEN + 2];
    snprintf(field, sizeof(field), "%-10lu\n", (unsigned long)maxLen);
    if (pwriteAll(fd, field, TR_MAX_LEN + 1, TR_MAX_AT) != 0)
        return -1;
    *start = offset < TR_HEADER_LEN ? (uint32)TR_HEADER_LEN : (uint32)offset;
    return 0;
}

// Blanks from `from` up to the maximum, one SwitchProcess per byte as for any long job.
static int fillBlanks(int fd, uint32 from, uint32 maxLen)
{
    char blanks[4096];
    memset(blanks, ' ', sizeof(blanks));
    while (from < maxLen) {
        uint32 n = maxLen - from < sizeof(blanks) ? maxLen - from : (uint32)sizeof(blanks);
        for (uint32 i = 0; i < n; i++)
            SwitchProcess(0);
        if (pwriteAll(fd, blanks, n, from) != 0)
            return -1;
        from += n;
    }
    return 0;
}

int trWrapWrite(traceObj *t, const char *text, size_t n, hvBool_t closing)
{
    int fd = fileno(t->stream);
    if (fd < 0)
        return -1;
    uint32 maxLen = t->maxLen;
    size_t reserve = closing ? 0 : TR_END_ROOM;
    // A text that cannot fit even after a wrap is cut: the file never grows past its maximum.
    size_t room = maxLen > TR_WRAP_START + reserve ? maxLen - TR_WRAP_START - reserve : 0;
    if (n > room)
        n = room;
    uint32 p = t->wrapPos;
    if ((uint64)p + n + reserve > maxLen) {
        if (p < maxLen && fillBlanks(fd, p, maxLen) != 0)
            return -1;
        p = TR_WRAP_START;   // byte 35 keeps what it held
    }
    // The offset names the byte after the last text; the close marker is not text, the next
    // run writes over it.
    uint32 next = closing ? p : p + (uint32)n;
    char field[TR_OFFSET_LEN + 1];
    snprintf(field, sizeof(field), "%-12lu", (unsigned long)next);
    if (pwriteAll(fd, field, TR_OFFSET_LEN, TR_OFFSET_AT) != 0)
        return -1;
    if (closing) {
        if (pwriteAll(fd, text, n, p) != 0)
            return -1;
    } else {
        char piece[TR_PREFIX_SIZE + TR_PREFIX_SIZE + TR_TEXT_SIZE + sizeof(trEndMarker)];
        if (n + sizeof(trEndMarker) <= sizeof(piece)) {
            memcpy(piece, text, n);
            memcpy(piece + n, trEndMarker, sizeof(trEndMarker) - 1);
            if (pwriteAll(fd, piece, n + sizeof(trEndMarker) - 1, p) != 0)
                return -1;
        } else if (pwriteAll(fd, text, n, p) != 0 ||
                   pwriteAll(fd, trEndMarker, sizeof(trEndMarker) - 1, p + n) != 0) {
            return -1;
        }
    }
    t->wrapPos = next;
    return 0;
}

// ---------------------------------------------------------------- destinations

static void closeFileStream(traceObj *t)
{
    FILE *stream = t->stream;
    t->stream = nullptr;
    t->wrapping = 0;
    if (trIsFileStream(stream))
        fclose(stream);
}

static void storeName(traceObj *t, const char *name)
{
    snprintf(t->fileName, sizeof(t->fileName), "%s", name);
}

// Opens a trace file as the destination (steps common to trBegin and trMaxLen). 0, or -1 when
// it could not be opened: then message 1826 is shown and the trace is reset.
static int openTraceFile(traceObj *t, const char *name, hvBool_t mayRewrite)
{
    int fd = -1;
    FILE *stream = nullptr;
    uint32 start = 0;
    hvBool_t fromEmpty = bFalse;
    closeFileStream(t);
    // A longer name would have to be cut, and the trace would go to a different file.
    if (strlen(name) < TR_FILE_NAME_SIZE) {
        if (!t->maxSet) {
            fd = openTraceFd(name, 0);
            psStat_t st;
            if (fd >= 0 && psFStat(fd, &st) == 0) {
                fromEmpty = st.size == 0 ? bTrue : bFalse;
                stream = fdopen(fd, "a");
            }
        } else {
            fd = openTraceFd(name, 1);
            if (fd >= 0 && prepareWrapFile(fd, t->maxLen, mayRewrite, &start) == 0)
                stream = fdopen(fd, "r+");
        }
    }
    if (!stream) {
        if (fd >= 0)
            psClose(fd);
        nlprintf(1826, name);
        trReset();
        return -1;
    }
    t->stream = stream;
    t->wrapping = t->maxSet ? 1 : 0;
    t->wrapPos = start;
    t->plainFromEmpty = fromEmpty;
    storeName(t, name);
    if (t->wrapping) {
        t->tracingActive = 1;
        Trace[TR_TIMESTAMP] = Trace[TR_PREFIX] = 1;
    }
    trNlsPrintf(trSrcFile, __LINE__, 11288, name);
    if (t->wrapping)
        trNlsPrintf(trSrcFile, __LINE__, 11339, (unsigned)(t->maxLen / 1024));
    nfDate now;
    char dateText[DATE_TEXT_SIZE], timeText[DATE_TEXT_SIZE];
    dateLocal(&now);
    dateFmt(&now, dateText, timeText);
    trNlsPrintf(trSrcFile, __LINE__, 11289, dateText, timeText);
    return 0;
}

// The last steps of every successful trBegin. The name is kept only while the destination is
// still the one just chosen (a failed write in between has reset the trace).
static void beginDone(traceObj *t, const char *name, hvBool_t toFile)
{
    t->tracingActive = 1;
    if (!toFile || trIsFileStream(t->stream))
        storeName(t, name);
    trNlsPrintf(trSrcFile, __LINE__, 21335, 3, 1, 0, 6, " ");
}

int trBegin(const char *text)
{
    trErrnoKeep keep;
    traceObj *t = getGlobalTraceObject();
    if (!t)
        return 0;
    if (!text)
        text = "";
    size_t len = strlen(text);
    if (len > TR_DEST_TEXT_MAX) {
        nlprintf(1824);
        return -1;
    }
    char work[TR_DEST_TEXT_MAX + 1];
    char name[TR_DEST_TEXT_MAX + 1];
    memcpy(work, text, len + 1);
    char *cursor = work;
    name[0] = '\0';
    GetQuotedToken(&cursor, name, sizeof(name));

    if (nls.StriCmp(name, "CONSOLE") == 0) {
        name[0] = '\0';
        if (t->consoleCallback)
            t->consoleActive = t->consoleCallback(trConsInit, nullptr, t->consoleData) == 0 ? 1 : 0;
    }
    hvBool_t toFile = bFalse;
    if (strcmp(name, "STDOUT") == 0) {
        closeFileStream(t);
        t->stream = stdout;
        trNlsPrintf(trSrcFile, __LINE__, 11287);
    } else if (name[0] == '\0') {
        closeFileStream(t);
        t->stream = stderr;
        trNlsPrintf(trSrcFile, __LINE__, 11286);
    } else if (openTraceFile(t, name, bFalse) != 0) {
        return 0;
    } else {
        toFile = bTrue;
    }
    beginDone(t, name, toFile);
    return 0;
}

int trMaxLen(uint32 bytes)
{
    trErrnoKeep keep;
    traceObj *t = getGlobalTraceObject();
    if (!t || bytes == 0 || t->maxSet)
        return 0;
    t->maxLen = bytes;
    t->maxSet = 1;
    if (!trIsFileStream(t->stream) || t->fileName[0] == '\0' || t->wrapping)
        return 0;
    // Reopen the plain trace file so that it wraps. What it holds may be rewritten only when it
    // was empty when this process opened it.
    char name[TR_FILE_NAME_SIZE];
    snprintf(name, sizeof(name), "%s", t->fileName);
    if (openTraceFile(t, name, t->plainFromEmpty ? bTrue : bFalse) != 0)
        return 0;
    beginDone(t, name, bTrue);
    return 0;
}

int trAdoptWrapFile(FILE *stream, uint32 maxLen, uint32 wrapPos)
{
    traceObj *t = getGlobalTraceObject();
    if (!t || stream == nullptr || maxLen <= TR_WRAP_START + TR_END_ROOM || wrapPos < TR_HEADER_LEN ||
        wrapPos > maxLen)
        return -1;
    t->stream = stream;
    t->wrapping = 1;
    t->maxLen = maxLen;
    t->maxSet = 1;
    t->wrapPos = wrapPos;
    return 0;
}

uint32 trGetWrapPos()
{
    traceObj *t = getGlobalTraceObject();
    return t && t->wrapping ? t->wrapPos : 0;
}

void trSetWrapPos(uint32 pos)
{
    traceObj *t = getGlobalTraceObject();
    if (t && t->wrapping && pos >= TR_HEADER_LEN && pos <= t->maxLen)
        t->wrapPos = pos;
}

void trReset()
{
    trResetFlags();
    traceObj *t = getGlobalTraceObject();
    if (!t)
        return;
    t->stream = stderr;
    t->fileName[0] = '\0';
    t->wrapping = 0;
    t->maxLen = 0;
    t->maxSet = 0;
    t->wrapPos = 0;
    t->plainFromEmpty = 0;
    t->seqNum++;
}

void trClose()
{
    trErrnoKeep keep;
    traceObj *t = getGlobalTraceObject();
    if (!t)
        return;
    FILE *stream = t->stream;
    char name[TR_FILE_NAME_SIZE];
    snprintf(name, sizeof(name), "%s", t->fileName);
    hvBool_t failed = bFalse;
    // The close marker goes in before the reset forgets where the text ends.
    if (trIsFileStream(stream) && t->wrapping)
        failed = trWrapWrite(t, trCloseMarker, sizeof(trCloseMarker) - 1, bTrue) != 0 ? bTrue : bFalse;
    trReset();
    if (t->consoleCallback) {
        char none[1] = "";
        t->consoleCallback(trConsEnd, none, t->consoleData);
    }
    t->consoleActive = 0;
    if (trIsFileStream(stream)) {
        if (fclose(stream) != 0)
            failed = bTrue;
        if (failed)
            nlprintf(1825, name);
    }
}
