// The method loader and the process-wide set-up and clean-up of the TCP/IP layer.
#include "common/com/commload.h"
#include <cstring>
#include "common/com/commopts.h"
#include "common/com/commssl.h"
#include "common/com/commtcp.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Binds the generic communication object to the TCP/IP routines and keeps the process-wide state
// behind them. commLoad fills an object's method table, then uses the end-routine table to tell
// whether this is the method's first load and init must run. psTcpInit and psTcpEnd link and
// release the private data, including the SSL object.
static const char trSrcFile[] = "commload.cpp";

tcpGlobalData_t tcpGlobalData;
static tcpPrivGlobalData_t tcpPrivGlobalData;
static hvBool_t tcpInitDone = bFalse;

RetCode psTcpInit(tcpGlobalData_t *global, uint32 method)
{
    TRACE(TR_ENTER, "psTcpInit: Entry, method %d.\n", (int)method);
    // Cleared once per process; clearing again on a later call would lose the SSL pointer kept
    // there.
    if (!tcpInitDone) {
        memset(&tcpPrivGlobalData, 0, sizeof(tcpPrivGlobalData));
        tcpInitDone = bTrue;
    }
    global->priv = &tcpPrivGlobalData;
    if (method == COMM_TCPIP_SSL) {
        global->priv->sslGlobal = new_SslGlobalObj();
        if (global->priv->sslGlobal == nullptr)
            return RC_COMM_FAILED;
    }
    TRACE(TR_COMM, "psTcpInit: function pointers loaded!\n");
    return 0;
}

RetCode psTcpEnd(tcpGlobalData_t *global)
{
    // Null means psTcpInit has not linked the private data, so there is nothing to release.
    if (global->priv == nullptr)
        return 0;
    global->priv->reserved2 = 0;
    if (global->priv->sslGlobal != nullptr) {
        delete_SslGlobalObj();
        // Set to null so that a second call does not delete the object again.
        global->priv->sslGlobal = nullptr;
    }
    return 0;
}

RetCode commLoad(commObj *obj, uint32 method)
{
    commMethods_t &m = obj->meth;
    if (method != COMM_TCPIP) {
        // No other transport on this platform, methods 12 and 13 included.
        memset(&m, 0, sizeof(m));
        return RC_NO_COMM_METHOD;
    }
    m.init = TcpInit;
    m.open = TcpOpen;
    m.read = TcpRead;
    m.readAvailable = TcpReadAvailable;
    m.write = TcpWrite;
    m.flush = TcpFlush;
    m.close = TcpClose;
    m.abort = TcpAbort;
    m.end = TcpEnd;
    m.initInbound = TcpInitInbound;
    m.acceptInbound = TcpAcceptInbound;
    m.terminateInbound = TcpTerminateInbound;
    m.getValue = TcpGetValue;
    m.loadCommObjOptions = TcpLoadCommObjOptions;
    m.setCommObjOption = TcpSetCommObjOption;
    m.getCommObjOption = TcpGetCommObjOption;
    m.getLastError = TcpGetLastError;
    m.held = TcpHeld;
    m.queued = TcpQueued;
    // The method number and meth.end must both be in place before the call below, which reads
    // them. A second object with method 1 finds the entry taken, gets 0 back and skips init.
    obj->method = method;
    if (commInstallTermFunction(obj) == 1)
        return obj->func.commInit ? obj->func.commInit(obj) : commInit(obj);
    return 0;
}
