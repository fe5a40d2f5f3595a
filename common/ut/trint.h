// What the trace modules share among themselves: the writers, the output test and the errno guard.
#pragma once
#include <cerrno>
#include <cstddef>
#include "common/ut/trace.h"

// Room for the line prefix (time stamp, process id, thread, separator) and the source prefix.
#define TR_PREFIX_SIZE 256

// Output is possible: tracing is active and the text would not land on a screen it may not reach.
hvBool_t trCanOutPut();
// The raw writer: console callback, stdout/stderr, or the trace file (wrapping when set). text
// is NUL-terminated at text[n].
void trOutRaw(const char *text, size_t n);
// The time-stamped writer: the time stamp, process id and thread parts, then text, as one piece.
void trOutTS(const char *text, size_t n);
// "%-10s(%4u): " into out (TR_PREFIX_SIZE bytes); 0 when PREFIX is off or there is no source.
size_t trSourcePrefix(char *out, const char *srcFile, unsigned line);
// The flag side of trReset: every flag off but TIMESTAMP and PREFIX.
void trResetFlags();
// A stream that is neither stdout nor stderr (nor absent).
hvBool_t trIsFileStream(const FILE *stream);
// Writes n bytes of a wrapping trace file at its current position, wrapping first when they
// would not fit; closing writes the close marker instead of the end marker. 0, or -1 when
// the write failed.
int trWrapWrite(traceObj *t, const char *text, size_t n, hvBool_t closing);
// A failed write to the trace file: close it, reset the trace, tell the user (message 1830).
void trWriteFailed(traceObj *t);

// Keeps the caller's errno across a trace call, so that tracing never disturbs error handling.
struct trErrnoKeep {
    int saved;
    trErrnoKeep() : saved(errno) {}
    ~trErrnoKeep() { errno = saved; }
};
