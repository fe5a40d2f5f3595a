// The TCP/IP method's inbound side and connection values: listen, accept the server, addresses.
#include "common/com/commtcp.h"
#include <cctype>
#include <cstdio>
#include <cstring>
#include "common/nls/nllog.h"
#include "common/nls/nlmsg.h"
#include "common/unx/psfield.h"
#include "common/unx/psproc.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"
#include "common/ut/timer.h"
#include "common/ut/trace.h"

// Sets up a listening TCP socket, waits on it for the server to connect, and reports a
// connection's addresses and port as text. TcpInitInbound must succeed first: it leaves the
// descriptor, the created flag and the bound port in the listener's tcpConn_t, and
// TcpAcceptInbound reads that state to fill the tcpConn_t of a second object. Errors are read
// through psGetTcpErrno straight after the failing call, before any output or close can change
// them. Once the listener's socket exists, a failed bind or listen closes it again before
// returning.
static const char trSrcFile[] = "commtcpin.cpp";

static commTcpInfo_t *tcpInfoOf(commObj *obj)
{
    commInfo *info = commGetCommInfo(obj);
    return info ? &info->tcp : nullptr;
}

// Shared ending of both bind failures. The error number comes in as an argument because the
// callers print before they get here, and TcpClose may change it too.
static RetCode bindFailed(commObj *obj, int32 err)
{
    trLogPrintf(trSrcFile, __LINE__, TR_COMM, "TcpInitInbound(): bind(): errno = %d\n", (int)err);
    TcpClose(obj);
    return RC_COMM_FAILED;
}

// Returns 0 with the object listening, or RC_COMM_FAILED. The wanted port is only a preference: a
// caller must take the real one from the port field, since the bind may have fallen back to
// another.
RetCode TcpInitInbound(commObj *obj)
{
    tcpConn_t *c = tcpConnOf(obj);
    commTcpInfo_t *info = tcpInfoOf(obj);
    if (info == nullptr)
        return RC_COMM_FAILED;
    // This must come before the fields below are overwritten; otherwise a socket or buffer left
    // from an earlier use could no longer be released.
    tcpReleaseLeftover(obj);
    c->quiet = 0;
    c->shutDown = 0;
    c->connected = 0;
    c->ssl = nullptr;
    psLoadSocketFunctions(obj);

    int fd = c->sockFuncs.tcp.psTcpSocket(obj);
    if (fd < 0) {
        int32 err = psGetTcpErrno(obj);
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "Error creating TCP/IP acceptor socket, errno = %d\n", (int)err);
        fputs("Error creating TCP/IP acceptor socket\n", stdout);
        return RC_COMM_FAILED;
    }
    c->sock = fd;
    // Set only once sock holds a real descriptor, because the release code closes the descriptor
    // on the strength of this flag.
    c->created = 1;
    c->sendBuf = nullptr;   // a listener sends nothing
    c->writePos = nullptr;
    c->sendBufSize = 0;

    uint16 port = (uint16)(info->clientPort & 0xFFFF);
    if (c->sockFuncs.tcp.psTcpBind(obj, PS_INADDR_ANY, port) != 0) {
        int32 err = psGetTcpErrno(obj);
        // Only a port other than 1501 that fails for a reason other than being in use ends here.
        // For example, 1600 refused for lack of permission stops the listener, while 1600 in use,
        // or 1501 failing with whatever error, goes on to the second bind.
        if (port != TCP_DEFAULT_CLIENT_PORT && !psSockErrAddrInUse(err)) {
            fprintf(stderr, "TCP/IP Acceptor was unable to bind port %hd ", (short)port);
            fputs("to the master socket.\n", stderr);
            return bindFailed(obj, err);
        }
        trLogPrintf(trSrcFile, __LINE__, TR_COMM,
                    "Re-trying bind with any port after finding default port number in-use.\n");
        // Port 0 lets the system pick a free port.
        if (c->sockFuncs.tcp.psTcpBind(obj, PS_INADDR_ANY, 0) != 0) {
            err = psGetTcpErrno(obj);
            fputs("TCP/IP Acceptor was unable to obtain a port \n", stderr);
            return bindFailed(obj, err);
        }
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "Obtained new port number on which to listen.\n");
    }

    if (c->sockFuncs.tcp.psTcpListen(obj, TCP_LISTEN_QUEUE) != 0) {
        int32 err = psGetTcpErrno(obj);
        fputs("Error establishing queue length for TCP/IP acceptor socket.\n", stdout);
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "TcpInitInbound(): listen(): errno = %d\n", (int)err);
        TcpClose(obj);
        return RC_COMM_FAILED;
    }

    uint32 addr = 0;
    uint16 bound = 0;
    // The system may have chosen the port, so it is asked for the one really bound; TcpGetValue
    // later reports this field under selector 2. A failure here is only logged and the listener
    // stays up.
    if (c->sockFuncs.tcp.psTcpGetsockname(obj, &addr, &bound) == 0) {
        SetTwo(c->port, bound);
        TRACE(TR_COMM, "TCP Driver Ready for connections on Port %hd \n", (short)bound);
    } else {
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "TcpInitInbound(): getsockname(): errno=%d",
                    (int)psGetTcpErrno(obj));
    }
    return 0;
}

// While the wait goes on, Q asks whether to stop it and a second Q stops it.
static hvBool_t userQuitsWait()
{
    char key = 0;
    if (!psKeyhit(&key) || toupper((unsigned char)key) != 'Q')
        return bFalse;
    nlprintf(11350);
    // The question may not end in a newline, so it is pushed out before the program waits for the
    // answer.
    fflush(stdout);
    key = (char)psGetkey();
    if (toupper((unsigned char)key) == 'Q')
        return bTrue;
    nlprintf(11338);
    return bFalse;
}

// Waits until a connection arrives, the user quits or the listener proves unusable. A connection
// that comes in belongs to newObj, and listenObj goes on listening. After RC_USER_QUIT the
// listener is closed and needs TcpInitInbound before it can accept again.
RetCode TcpAcceptInbound(commObj *listenObj, commObj *newObj, int nonBlocking)
{
    tcpConn_t *lc = tcpConnOf(listenObj);
    tcpConn_t *nc = tcpConnOf(newObj);
    tcpReleaseLeftover(newObj);
    nc->quiet = 0;
    nc->shutDown = 0;
    nc->created = 0;
    nc->connected = 0;
    nc->sock = -1;
    nc->ssl = nullptr;
    tcpSetLimits(nc);
    psLoadSocketFunctions(newObj);
    // Tested after newObj has been reset, so on this failure newObj already reads as not created,
    // with sock at -1, and closing it touches no descriptor.
    if (!lc->created || !lc->sockFuncs.loaded)
        return RC_COMM_FAILED;
    if (nonBlocking == 1 && !trTestVec[TF_DISABLENONBLOCKING].set) {
        int nb = psTcpSetNonBlocking(listenObj);
        if (nb != 0) {
            trLogPrintf(trSrcFile, __LINE__, TR_COMM, "Error setting socket to be nonblocking: rc %ld\n", (long)nb);
            TcpAbort(listenObj);
            return RC_COMM_FAILED;
        }
    }

    uint32 peerAddr = 0;
    uint16 peerPort = 0;
    int fd = -1;
    while (fd < 0) {
        fd = lc->sockFuncs.tcp.psTcpAccept(listenObj, newObj, &peerAddr, &peerPort);
        if (fd >= 0)
            break;
        int32 err = psGetTcpErrno(listenObj);
        // A would-block error means that nobody has connected yet. The inner loop then alternates
        // a short readiness wait with a look at the keyboard, and leaves with a descriptor, a quit
        // or a different error, which the code below judges.
        if (psSockErrWouldBlock(err)) {
            hvTimer_t keyTimer = {};
            hvStartTimer(&keyTimer, 1);
            while (fd < 0) {
                if (psIsSocketReady(listenObj, PS_WAIT_READ, nc->pollSec, nc->pollUsec)) {
                    fd = lc->sockFuncs.tcp.psTcpAccept(listenObj, newObj, &peerAddr, &peerPort);
                    if (fd >= 0)
                        break;
                    // Even after a ready report the accept can find nothing, for instance when the
                    // peer has already given up, so would-block keeps the loop going.
                    err = psGetTcpErrno(listenObj);
                    if (!psSockErrWouldBlock(err))
                        break;
                }
                SwitchProcess(0);
                timerSleep(1);
                // The order matters: the keyboard is not looked at until the timer has popped.
                if (hvHasTimerPopped(&keyTimer) && userQuitsWait()) {
                    TcpClose(listenObj);
                    return RC_USER_QUIT;
                }
            }
            if (fd >= 0)
                break;
        }
        // An interrupted accept is no failure and is repeated at once, without a log entry or a
        // pause.
        if (err == 0 || psSockErrInterrupted(err))
            continue;
        char text[128];
        snprintf(text, sizeof(text), "TCP/IP received rc %d trying to accept connection from server.\n", (int)err);
        LogMsg(text);
        // A listener that is gone stays gone: retrying would only fill the error log.
        if (psSockErrAcceptHopeless(err))
            return RC_COMM_FAILED;
        // Slows the retries, so that an error that persists does not spin and flood the log.
        timerSleep(1);
    }

    // Ownership of the descriptor passes to newObj here, which is why the TcpClose below is enough
    // to give it back when no send buffer can be had.
    nc->sock = fd;
    nc->created = 1;
    nc->connected = 1;
    // The accepted connection sends through a buffer of the listener's size.
    commTcpInfo_t *linfo = tcpInfoOf(listenObj);
    // A size of 0, also used when the listener has no info block, selects the default of 31744
    // bytes.
    RetCode rc = tcpAllocSendBuffer(nc, linfo ? linfo->buffSize : 0);
    if (rc != 0) {
        nc->quiet = 1;
        TcpClose(newObj);
        return rc;
    }
    SetTwo(nc->port, peerPort);
    TRACE_NLS(TR_COMM, 22010, fd, (uint32)peerPort);
    return 0;
}

RetCode TcpTerminateInbound(commObj *obj)
{
    TcpClose(obj);
    return 0;
}

// Returns 1 for a known selector, even when the value could not be found and out is an empty
// string, and 0 for an unknown one, with out untouched. The caller's field must hold 65 bytes for
// selector 1 and 32 for selector 2.
int TcpGetValue(commObj *obj, uint8 selector, char *out)
{
    tcpConn_t *c = tcpConnOf(obj);
    if (!c->sockFuncs.loaded)
        psLoadSocketFunctions(obj);
    switch (selector) {
    case 1: {
        commTcpInfo_t *info = tcpInfoOf(obj);
        out[0] = '\0';
        if (info == nullptr)
            return 1;
        // At most 64 characters: the caller's field holds 65 bytes with the NUL.
        char name[sizeof(info->clientAddress)];
        size_t n = strnlen(info->clientAddress, sizeof(info->clientAddress) - 1);
        memcpy(name, info->clientAddress, n);
        name[n] = '\0';
        uint32 addr = 0;
        // An empty name or a dotted number is copied as it stands, with its NUL. Something like
        // "myhost" is looked up first and returned as the dotted form of its address.
        if (n == 0 || c->sockFuncs.raw.inet_addr(name, &addr) == 0) {
            memcpy(out, name, n + 1);
        } else if (c->sockFuncs.tcp.psTcpGethostbyname(obj, name, &addr) == 0) {
            c->sockFuncs.raw.inet_ntoa(addr, out);
        } else {
            TRACE(TR_COMM, "TcpCSPmtGetClientAddress: Unable to resolve client address.\n");
            out[0] = '\0';
        }
        return 1;
    }
    case 2:
        memset(out, 0, 32);
        snprintf(out, 32, "%u", (unsigned)GetTwo(c->port));
        return 1;
    case 3: {
        uint32 addr = 0;
        uint16 port = 0;
        out[0] = '\0';
        // An object with no socket has no peer, so the created test keeps the lookup away from a
        // stale descriptor.
        if (c->created && c->sockFuncs.tcp.psTcpGetpeername(obj, &addr, &port) == 0)
            c->sockFuncs.raw.inet_ntoa(addr, out);
        return 1;
    }
    default:
        return 0;
    }
}
