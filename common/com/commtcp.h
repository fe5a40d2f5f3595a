// The TCP/IP communication method: connection state and the routines commLoad installs.
#pragma once
#include <csignal>
#include "common/com/commobj.h"
#include "common/com/commsock.h"

struct SslSocketObj;

enum {
    TCP_DEFAULT_RECV_LIMIT = 1049600,  // largest piece asked of one receive (1 MB + 1 KB)
    TCP_DEFAULT_POLL_USEC  = 500,      // time-out of one readiness wait
    TCP_CONNECT_WAIT       = 75,       // seconds a non-blocking connect may take
    TCP_ZERO_READ_WAIT     = 10,       // seconds a receive of nothing is retried
    TCP_LISTEN_QUEUE       = 16,
    TCP_DEFAULT_CLIENT_PORT = 1501,    // its bind failing for any reason falls back to any port
    TCP_DEFAULT_BUFFSIZE   = 31744,    // send buffer when the block names no size
    TCP_RECV_BUFSIZE       = 65536,    // reads shorter than this are served from one receive
    TCP_AWAKE_WAIT_USEC    = 50,       // a receive polls this long before it blocks
    TCP_DUMP_LIMIT         = 192,      // COMMDETAIL dumps longer data as its two ends of
    TCP_DUMP_PART          = 96        //   this many bytes
};

// Connection state, at the start of the communication object's method-private area.
struct tcpConn_t {
    int32 sock;                        // -1 once closed; meaningful only while created is set
    uint8 *sendBuf;                    // sendBufSize bytes, owned by the connection
    uint8 *writePos;
    volatile sig_atomic_t created;
    volatile sig_atomic_t shutDown;    // reads and flushes give -58 (TcpAbort, psTcpShutDown)
    volatile sig_atomic_t quiet;       // no close-time traces
    volatile sig_atomic_t connected;
    int32 pollSec;
    int32 pollUsec;
    uint32 recvLimit;
    uint8 port[2];                     // listened on, or the peer's (SetTwo)
    SslSocketObj *ssl;                 // never set: no SSL kit on this platform
    uint32 sendBufSize;                // the size sendBuf was allocated with
    // Bytes received ahead of the reads that ask for them: a verb's header, its body and the
    // next verbs arrive in one receive. recvBuf (TCP_RECV_BUFSIZE bytes) is made at the first
    // short read; recvPos..recvHave is what it still holds.
    uint8 *recvBuf;
    uint32 recvPos, recvHave;
    uint8 lastWaitLong;                // the last receive waited past the awake poll
    psSocketFuncs_t sockFuncs;
};
static_assert(sizeof(tcpConn_t) <= COMM_PRIV_SIZE, "TCP/IP state fits the method-private area");

inline tcpConn_t *tcpConnOf(commObj *obj)
{
    return reinterpret_cast<tcpConn_t *>(obj->priv);
}

// Results: 0, -50 connection failed or lost, -53 server address unknown, -58 the connection
// was shut down, 101 the user quit the wait for the server, 102 no memory.
RetCode TcpInit(commObj *obj);
RetCode TcpOpen(commObj *obj);
RetCode TcpRead(commObj *obj, uint8 *buffer, uint32 length);
int32   TcpReadAvailable(commObj *obj, uint8 *buffer, uint32 length, RetCode *rc);
// What the receive buffer holds, topped up first with what the socket already has (a receive
// that never waits): the next reads take it without waiting.
int32   TcpHeld(commObj *obj, uint8 *copy, uint32 length);
int32   TcpQueued(commObj *obj);
RetCode TcpWrite(commObj *obj, const uint8 *buffer, uint32 length);
RetCode TcpFlush(commObj *obj);
RetCode TcpClose(commObj *obj);
void    TcpAbort(commObj *obj);
RetCode TcpEnd(commObj *obj);
int32   TcpGetLastError(commObj *obj);
RetCode TcpInitInbound(commObj *obj);
RetCode TcpAcceptInbound(commObj *listenObj, commObj *newObj, int nonBlocking);
RetCode TcpTerminateInbound(commObj *obj);
// Selectors: 1 the client address, 2 the port field as decimal, 3 the peer's address.
int     TcpGetValue(commObj *obj, uint8 selector, char *out);
// A dotted number or a host name into *addr: 0, or -1.
int     GetHostnameOrNumber(commObj *obj, const char *name, uint32 *addr);

// Releases what a connection holds (socket, send buffer). The descriptor is closed only when
// this connection made it: a cleared state's 0 is not a socket of ours.
void tcpRelease(commObj *obj);
// The same, quietly, for a connection about to be made again over one never closed.
void tcpReleaseLeftover(commObj *obj);
// The send buffer of a new connection: size bytes (the default for 0); 0 or 102.
RetCode tcpAllocSendBuffer(tcpConn_t *conn, uint32 size);
// The receive limit and poll time of the test flags (MAXTCPRECVSIZE, POLLDELAYTIME).
void tcpSetLimits(tcpConn_t *conn);
// Data of a read, a write or a flush into the trace (COMMDETAIL, COMMFULL).
void tcpDump(const char *srcFile, unsigned line, const char *what, const uint8 *data, uint32 length);
