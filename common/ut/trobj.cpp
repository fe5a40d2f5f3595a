// The process-wide trace object: creation, destruction and its small accessors.
#include <cstring>
#include "common/mem/hvkem.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "common/ut/trint.h"

// Holds the single trace object that the trace modules reach through getGlobalTraceObject. The
// accessors accept being called before creation or after destruction: setters then do nothing and
// getters return a neutral value. The Trace flag array lives outside the object, so it is handled
// separately.
static const char trSrcFile[] = "trobj.cpp";

static traceObj *trObjP = nullptr;

// A repeated call keeps the existing object and its settings. The zeroed memory leaves the stream
// null and tracing inactive.
RetCode new_TraceObject()
{
    if (trObjP)
        return RC_OK;
    traceObj *t = (traceObj *)HV_CALLOC(1, (int32)sizeof(traceObj));
    if (!t)
        return RC_NO_MEMORY;
    // No destination until trReset or trBegin picks one; nothing is written before.
    t->timeBaseNotSet = 1;
    t->firstEnablePending = 1;
    t->screenOutputAllowed = 1;
    trObjP = t;
    return RC_OK;
}

void delete_TraceObject()
{
    memset(Trace, 0, sizeof(Trace));
    if (!trObjP)
        return;
    traceObj *t = trObjP;
    // Cleared before the free, so a lookup from here on finds no object instead of a dying one.
    trObjP = nullptr;
    HV_FREE(t);
}

traceObj *getGlobalTraceObject()
{
    return trObjP;
}

hvBool_t isTraceInitialized()
{
    return trObjP ? bTrue : bFalse;
}

uint16 trGetSeqNum()
{
    return trObjP ? trObjP->seqNum : 0;
}

void trSetSeqNum(uint16 seq)
{
    if (trObjP)
        trObjP->seqNum = seq;
}

void trSetNoStdout()
{
    if (trObjP)
        trObjP->screenOutputAllowed = 0;
}

// The next INSTR time line takes its own moment as the new base and prints zero for both times.
void trInstrReset()
{
    if (trObjP)
        trObjP->timeBaseNotSet = 1;
}

void trInstrDetailReset()
{
    Trace[TR_INSTR_CLIENT_DETAIL] = 0;
}

void trInstallConsoleCallback(trConsoleCallback_t callback, void *data)
{
    if (!trObjP)
        return;
    trObjP->consoleCallback = callback;
    trObjP->consoleData = data;
    // Without a callback, an active console would make trOutRaw drop the text, so output returns
    // to the stream.
    if (!callback)
        trObjP->consoleActive = 0;
}

void trRouteErrToFile(FILE *stream)
{
    if (trObjP)
        trObjP->errRoute = stream;
}

void trSet(FILE *stream)
{
    if (!trObjP)
        return;
    // Wrapping belongs to the file trBegin opened; any other stream is written plainly.
    if (stream != trObjP->stream)
        trObjP->wrapping = 0;
    trObjP->stream = stream;
}

FILE *trGet()
{
    return trObjP ? trObjP->stream : nullptr;
}

const char *trGetTraceFileName()
{
    return trObjP ? trObjP->fileName : "";
}

void trStartTracing()
{
    if (trObjP)
        trObjP->tracingActive = 1;
}

void trStopTracing()
{
    if (trObjP)
        trObjP->tracingActive = 0;
}

hvBool_t trGetTraceState()
{
    return trObjP && trObjP->tracingActive ? bTrue : bFalse;
}

hvBool_t trIsFileStream(const FILE *stream)
{
    return stream && stream != stdout && stream != stderr ? bTrue : bFalse;
}
