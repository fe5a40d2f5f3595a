// The socket table of one TCP/IP connection: the psTcp wrappers over the raw functions it copied, its last error, readiness and shut-down.
#include "common/com/commsock.h"
#include "common/com/commtcp.h"
#include "common/ut/trace.h"

// Gives each TCP/IP connection its own table of socket calls. psLoadSocketFunctions copies the
// current raw functions into the connection and points the psTcp entries at the static wrappers,
// which find the connection behind a communication object and pass on its stored descriptor. The
// table must be loaded before an entry is called, and sock must be set before a call that works on
// a socket. Failures come back as the raw result; psGetTcpErrno then saves the error in the
// object.
static const char trSrcFile[] = "commsock.cpp";

// ---- The wrappers -------------------------------------------------------------------------

static psRawSocketFuncs_t &rawOf(commObj *obj)
{
    return tcpConnOf(obj)->sockFuncs.raw;
}

static int wrapSocket(commObj *obj)
{
    // The descriptor is only returned: the caller must store it in sock before the other wrappers
    // can reach the socket.
    return rawOf(obj).socket();
}

static int wrapBind(commObj *obj, uint32 addr, uint16 port)
{
    return rawOf(obj).bind(tcpConnOf(obj)->sock, addr, port);
}

static int wrapListen(commObj *obj, int backlog)
{
    return rawOf(obj).listen(tcpConnOf(obj)->sock, backlog);
}

static int wrapConnect(commObj *obj, uint32 addr, uint16 port)
{
    return rawOf(obj).connect(tcpConnOf(obj)->sock, addr, port);
}

static int wrapAccept(commObj *listenObj, commObj *newObj, uint32 *peerAddr, uint16 *peerPort)
{
    (void)newObj;   // only an SSL listener would wrap the new socket for it
    return rawOf(listenObj).accept(tcpConnOf(listenObj)->sock, peerAddr, peerPort);
}

static long wrapRecv(commObj *obj, void *buffer, size_t length, int flags)
{
    return rawOf(obj).recv(tcpConnOf(obj)->sock, buffer, length, flags);
}

static long wrapSend(commObj *obj, const void *buffer, size_t length, int flags)
{
    return rawOf(obj).send(tcpConnOf(obj)->sock, buffer, length, flags);
}

static int wrapSelect(commObj *obj, int mode, int32 seconds, int32 microseconds)
{
    return rawOf(obj).poll(tcpConnOf(obj)->sock, mode, seconds, microseconds);
}

static int wrapClosesocket(commObj *obj)
{
    // sock keeps its number here; tcpRelease resets it to -1 afterwards, as the system may give
    // the same number to another socket.
    return rawOf(obj).close(tcpConnOf(obj)->sock);
}

static int wrapSetsockopt(commObj *obj, int option, int value)
{
    return rawOf(obj).setsockopt(tcpConnOf(obj)->sock, option, value);
}

static int wrapGetsockerror(commObj *obj, int *error)
{
    return rawOf(obj).getsockerror(tcpConnOf(obj)->sock, error);
}

static int wrapGetpeername(commObj *obj, uint32 *addr, uint16 *port)
{
    return rawOf(obj).getpeername(tcpConnOf(obj)->sock, addr, port);
}

static int wrapGetsockname(commObj *obj, uint32 *addr, uint16 *port)
{
    return rawOf(obj).getsockname(tcpConnOf(obj)->sock, addr, port);
}

static int wrapIoctl(commObj *obj, int request, int *argument)
{
    return rawOf(obj).ioctl(tcpConnOf(obj)->sock, request, argument);
}

static int wrapGethostbyname(commObj *obj, const char *name, uint32 *addr)
{
    // Looked up into a local, so that a failed lookup leaves *addr as it was.
    uint32 a = 0;
    if (rawOf(obj).gethostbyname(name, &a) != 0)
        return -1;
    *addr = a;
    return 0;
}

int psLoadSocketFunctions(commObj *obj)
{
    psSocketFuncs_t &t = tcpConnOf(obj)->sockFuncs;
    // A copy by value: a later change to the current table does not reach a connection already
    // loaded.
    t.raw = *psCurrentSocketFuncs();
    t.tcp.psTcpSocket = wrapSocket;
    t.tcp.psTcpBind = wrapBind;
    t.tcp.psTcpListen = wrapListen;
    t.tcp.psTcpConnect = wrapConnect;
    t.tcp.psTcpAccept = wrapAccept;
    t.tcp.psTcpRecv = wrapRecv;
    t.tcp.psTcpSend = wrapSend;
    t.tcp.psTcpSelect = wrapSelect;
    t.tcp.psTcpClosesocket = wrapClosesocket;
    t.tcp.psTcpSetsockopt = wrapSetsockopt;
    t.tcp.psTcpGetsockerror = wrapGetsockerror;
    t.tcp.psTcpGetpeername = wrapGetpeername;
    t.tcp.psTcpGetsockname = wrapGetsockname;
    t.tcp.psTcpIoctl = wrapIoctl;
    t.tcp.psTcpGethostbyname = wrapGethostbyname;
    t.loaded = 1;
    return 0;
}

// ---- Further operations ----------------------------------------------------------------

int32 psGetTcpErrno(commObj *obj)
{
    // Call this right after the failing call, before another one can overwrite errno.
    obj->lastSockErr = psSocketErrno();
    return obj->lastSockErr;
}

int32 psTcpGetLastError(commObj *obj)
{
    return obj->lastSockErr;
}

int psTcpSetNonBlocking(commObj *obj)
{
    int on = 1;
    int rc = tcpConnOf(obj)->sockFuncs.tcp.psTcpIoctl(obj, PS_FIONBIO, &on);
    if (rc == 0)
        TRACE(TR_COMM, "psTcpSetNonBlocking: successfully set socket to be non-blocking.\n");
    return rc;
}

int psIsSocketReady(commObj *obj, int mode, int32 seconds, int32 microseconds)
{
    int rc = tcpConnOf(obj)->sockFuncs.tcp.psTcpSelect(obj, mode, seconds, microseconds);
    // A time-out (0) and an error (negative) both give 0, so a caller that polls in a loop needs
    // its own limit.
    return rc > 0 ? 1 : 0;
}

int psTcpShutDown(commObj *obj)
{
    tcpConn_t *c = tcpConnOf(obj);
    // Marked before the shutdown, so that a read it wakes sees why it got nothing.
    c->shutDown = 1;
    // Without a usable socket the result is -1, but the mark set above stays until the next
    // TcpOpen clears it.
    if (!c->created || c->sock < 0 || !c->sockFuncs.loaded)
        return -1;
    return c->sockFuncs.raw.shutdown(c->sock);
}
