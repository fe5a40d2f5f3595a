// The TCP/IP method's outbound connection: open, buffered write and flush, exact reads, close.
#include "common/com/commtcp.h"
#include <cstring>
#include "common/com/commload.h"
#include "common/mem/hvkem.h"
#include "common/ut/hvrc.h"
#include "common/ut/switchp.h"
#include "common/ut/timer.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "commtcp.cpp";

static commTcpInfo_t *tcpInfoOf(commObj *obj)
{
    commInfo *info = commGetCommInfo(obj);
    return info ? &info->tcp : nullptr;
}

void tcpSetLimits(tcpConn_t *c)
{
    const trTestFlag_t &mx = trTestVec[TF_MAXTCPRECVSIZE];
    // A limit of 0 would read nothing for ever.
    c->recvLimit = (mx.set && mx.value > 0) ? (uint32)mx.value : (uint32)TCP_DEFAULT_RECV_LIMIT;
    const trTestFlag_t &pd = trTestVec[TF_POLLDELAYTIME];
    if (!pd.set || pd.value < 0) {
        c->pollSec = 0;
        c->pollUsec = TCP_DEFAULT_POLL_USEC;
    } else if (pd.value < 1000) {
        c->pollSec = 0;
        c->pollUsec = pd.value;
    } else {
        c->pollSec = pd.value / 1000;
        c->pollUsec = pd.value % 1000;
    }
}

void tcpDump(const char *srcFile, unsigned line, const char *what, const uint8 *data, uint32 length)
{
    if ((!Trace[TR_COMMDETAIL] && !Trace[TR_COMMFULL]) || length == 0)
        return;
    if (Trace[TR_COMMDETAIL] && length > TCP_DUMP_LIMIT) {
        trPrintf(srcFile, line, "%s: %u bytes, the first and the last %d:\n", what, length, TCP_DUMP_PART);
        trPrintStr(data, TCP_DUMP_PART, 1);
        trPrintf(srcFile, line, "...\n");
        trPrintStr(data + length - TCP_DUMP_PART, TCP_DUMP_PART, 1);
    } else {
        trPrintf(srcFile, line, "%s: %u bytes:\n", what, length);
        trPrintStr(data, (int32)length, 1);
    }
}

void tcpRelease(commObj *obj)
{
    tcpConn_t *c = tcpConnOf(obj);
    if (c->created && c->sock >= 0) {
        c->sockFuncs.tcp.psTcpClosesocket(obj);
        if (!c->quiet)
            TRACE_NLS(TR_COMM, 20610, (int)c->sock);
    }
    c->sock = -1;
    c->created = 0;
    c->connected = 0;
    if (c->sendBuf != nullptr)
        HV_FREE(c->sendBuf);
    c->sendBuf = nullptr;
    c->writePos = nullptr;
    c->sendBufSize = 0;
    if (c->recvBuf != nullptr)
        HV_FREE(c->recvBuf);
    c->recvBuf = nullptr;
    c->recvPos = c->recvHave = 0;
}

void tcpReleaseLeftover(commObj *obj)
{
    tcpConn_t *c = tcpConnOf(obj);
    if (c->created || c->sendBuf != nullptr || c->recvBuf != nullptr) {
        c->quiet = 1;
        tcpRelease(obj);
    }
}

RetCode tcpAllocSendBuffer(tcpConn_t *c, uint32 size)
{
    if (size == 0)
        size = TCP_DEFAULT_BUFFSIZE;   // an empty buffer could never take a byte
    if (size > 0x7FFFFFF0u)
        size = 0x7FFFFFF0u;
    c->sendBuf = static_cast<uint8 *>(HV_MALLOC((int32)size));
    if (c->sendBuf == nullptr) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_COMM, 20583, size);
        return RC_NO_MEMORY;
    }
    c->sendBufSize = size;
    c->writePos = c->sendBuf;
    return 0;
}

RetCode TcpInit(commObj *obj)
{
    tcpGlobalData.initResult = 0;
    RetCode rc = psTcpInit(&tcpGlobalData, obj->method);
    obj->lastSockErr = (int32)tcpGlobalData.initResult;
    return rc;
}

// Waits for a connect under way: 0 once the socket tells it is connected, else its error
// (the last socket error is then set).
static hvBool_t tcpAwaitConnect(commObj *obj)
{
    tcpConn_t *c = tcpConnOf(obj);
    hvTimer_t timer = {};
    hvStartTimer(&timer, TCP_CONNECT_WAIT);
    for (;;) {
        if (psIsSocketReady(obj, PS_WAIT_WRITE, c->pollSec, c->pollUsec)) {
            // Writable says only that the attempt ended; the socket's error says how.
            int err = 0;
            if (c->sockFuncs.tcp.psTcpGetsockerror(obj, &err) != 0)
                err = psGetTcpErrno(obj);
            if (err == 0)
                return bTrue;
            obj->lastSockErr = err;
            return bFalse;
        }
        if (hvHasTimerPopped(&timer))
            return bFalse;
        SwitchProcess(0);
    }
}

RetCode TcpOpen(commObj *obj)
{
    tcpConn_t *c = tcpConnOf(obj);
    commTcpInfo_t *info = tcpInfoOf(obj);
    if (info == nullptr)
        return RC_COMM_FAILED;
    tcpReleaseLeftover(obj);
    c->quiet = 0;
    c->shutDown = 0;
    c->created = 0;
    c->connected = 0;
    c->sock = -1;
    c->ssl = nullptr;
    tcpSetLimits(c);
    psLoadSocketFunctions(obj);

    RetCode rc = tcpAllocSendBuffer(c, info->buffSize);
    if (rc != 0)
        return rc;

    int fd = c->sockFuncs.tcp.psTcpSocket(obj);
    if (fd < 0) {
        int32 err = psGetTcpErrno(obj);
        trNlsLogPrintf(trSrcFile, __LINE__, TR_COMM, 20584, err);
        tcpRelease(obj);
        return RC_COMM_FAILED;
    }
    c->sock = fd;
    c->created = 1;
    TRACE_NLS(TR_COMM, 20585, fd);

    // None of the socket options stops the open; SO_DEBUG needs privileges on Linux.
    hvBool_t optFailed = bFalse;
    if (info->debug != 0 && c->sockFuncs.tcp.psTcpSetsockopt(obj, PS_SO_DEBUG, (int)info->debug) != 0) {
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "TcpOpen(): setsockopt(SO_DEBUG): errno = %d \n",
                    psGetTcpErrno(obj));
        optFailed = bTrue;
    }
    // A window of 0 means the system's own: setting it would shrink the buffers to nothing.
    if (info->windowSize != 0) {
        if (c->sockFuncs.tcp.psTcpSetsockopt(obj, PS_SO_SNDBUF, (int)info->windowSize) != 0) {
            trLogPrintf(trSrcFile, __LINE__, TR_COMM, "TcpOpen(): setsockopt(SO_SNDBUF): errno = %d \n",
                        psGetTcpErrno(obj));
            optFailed = bTrue;
        }
        if (c->sockFuncs.tcp.psTcpSetsockopt(obj, PS_SO_RCVBUF, (int)info->windowSize) != 0) {
            trLogPrintf(trSrcFile, __LINE__, TR_COMM, "TcpOpen(): setsockopt(SO_RCVBUF): errno = %d \n",
                        psGetTcpErrno(obj));
            optFailed = bTrue;
        }
        TRACE_NLS(TR_COMM, 20586, info->windowSize);
    }
    if (optFailed)
        trLogPrintf(trSrcFile, __LINE__, TR_COMM, "TcpOpen(): setsockopt failed on one or more options\n");

    // The field is a fixed text that need not end in a NUL.
    char host[sizeof(info->serverAddress) + 1];
    size_t hl = strnlen(info->serverAddress, sizeof(info->serverAddress));
    memcpy(host, info->serverAddress, hl);
    host[hl] = '\0';
    uint32 addr = 0;
    if (GetHostnameOrNumber(obj, host, &addr) != 0) {
        trNlsLogPrintf(trSrcFile, __LINE__, TR_COMM, 20587, host);
        TcpAbort(obj);
        return RC_HOST_UNKNOWN;
    }
    uint16 port = (uint16)(info->serverPort & 0xFFFF);

    if (psUseNonBlockingSockets() == 1 && !trTestVec[TF_DISABLENONBLOCKING].set) {
        int nb = psTcpSetNonBlocking(obj);
        if (nb != 0) {
            trLogPrintf(trSrcFile, __LINE__, TR_COMM, "Error setting socket to be nonblocking: rc %ld\n", (long)nb);
            TcpAbort(obj);
            return RC_COMM_FAILED;
        }
    }

    TRACE_NLS(TR_COMM, 20588, host, (uint32)port);
    if (c->sockFuncs.tcp.psTcpConnect(obj, addr, port) != 0) {
        int32 err = psGetTcpErrno(obj);
        // A connect that fails is a failure, whatever errno says; one under way must end in a
        // socket without error.
        if (!psSockErrInProgress(err) || !tcpAwaitConnect(obj)) {
            trNlsLogPrintf(trSrcFile, __LINE__, TR_COMM, 20591, host, (uint32)port,
                           (int)obj->lastSockErr);
            TcpAbort(obj);
            return RC_COMM_FAILED;
        }
    }
    c->connected = 1;
    TRACE_NLS(TR_COMM, 20592, host, (uint32)port, fd);
    return 0;
}

// A receive that blocks gives up the processor, and on a loaded machine the process then
// waits its turn for one again after the data came, often far longer than the data took. An
// answer due within microseconds (the server's to a query sent just before) is awaited
// awake: the socket is polled without blocking for a short while before the receive blocks.
// Only while the waits are short, though: after one that outlasted the poll (a busy server, or
// a machine so loaded that the peer is not running) polling would only take the processor
// from the peer, so the next receive blocks at once, and one that turns out short again brings
// the polling back.
static long recvAwake(commObj *obj, tcpConn_t *c, uint8 *buffer, uint32 length)
{
    timeValue start, now;
    hvMonotonicClock(&start);
    if (!c->lastWaitLong) {
        const int noWait = psRecvNoWaitFlag();
        do {
            long n = c->sockFuncs.tcp.psTcpRecv(obj, buffer, length, noWait);
            if (n >= 0 || !psSockErrWouldBlock(psGetTcpErrno(obj)))
                return n;
            hvMonotonicClock(&now);
        } while (SubTod(&now, &start) < (double)TCP_AWAKE_WAIT_USEC);
    }
    long n = c->sockFuncs.tcp.psTcpRecv(obj, buffer, length, 0);
    hvMonotonicClock(&now);
    c->lastWaitLong = SubTod(&now, &start) >= (double)TCP_AWAKE_WAIT_USEC;
    return n;
}

int32 TcpReadAvailable(commObj *obj, uint8 *buffer, uint32 length, RetCode *rc)
{
    tcpConn_t *c = tcpConnOf(obj);
    *rc = 0;
    if (c->sendBuf != nullptr && c->writePos > c->sendBuf) {
        RetCode frc = TcpFlush(obj);
        if (frc != 0) {
            *rc = frc;
            return -1;
        }
    }
    if (!c->created) {
        TRACE_NLS(TR_COMM, 22002);
        obj->lastSockErr = 0;
        return -1;
    }
    if (c->recvPos < c->recvHave) {
        uint32 n = c->recvHave - c->recvPos;
        if (n > length)
            n = length;
        memcpy(buffer, c->recvBuf + c->recvPos, n);
        c->recvPos += n;
        return (int32)n;
    }
    long n = recvAwake(obj, c, buffer, length);
    if (n < 0)
        psGetTcpErrno(obj);

    // Nothing from a stream that was asked for something: give the peer a while before
    // calling the connection lost. A shut-down of our own needs no such patience.
    if (n == 0 && length > 0 && !c->shutDown) {
        TRACE(TR_COMM, "Attempting to recover from 0 byte read...\n");
        hvTimer_t timer = {};
        hvStartTimer(&timer, TCP_ZERO_READ_WAIT);
        timeValue start, end;
        GetTod(&start);
        do {
            timerSleep(1);
            if (c->shutDown)
                break;
            if (psIsSocketReady(obj, PS_WAIT_READ, c->pollSec, c->pollUsec)) {
                n = c->sockFuncs.tcp.psTcpRecv(obj, buffer, length, 0);
                if (n < 0)
                    psGetTcpErrno(obj);
            }
        } while (n == 0 && !hvHasTimerPopped(&timer));
        GetTod(&end);
        int waited = (int)(SubTod(&end, &start) / 1000000.0);
        if (n == 0) {
            TRACE(TR_COMM, "Unable to recover from 0 byte read; Waited %d seconds for data.\n", waited);
            trNlsLogPrintf(trSrcFile, __LINE__, TR_COMM, 20596, waited);
        } else {
            TRACE(TR_COMM, "Successfully recovered from 0 byte read; Waited %d seconds for data.\n", waited);
        }
    }

    while (n < 0 && psSockErrWouldBlock(obj->lastSockErr)) {
        if (psIsSocketReady(obj, PS_WAIT_READ, c->pollSec, c->pollUsec)) {
            n = c->sockFuncs.tcp.psTcpRecv(obj, buffer, length, 0);
            if (n < 0)
                psGetTcpErrno(obj);
        }
        if (n < 0 && psSockErrWouldBlock(obj->lastSockErr))
            SwitchProcess(0);
    }

    if (n < 0)
        trNlsLogPrintf(trSrcFile, __LINE__, TR_COMM, 22001, (int)obj->lastSockErr);
    else if (n > 0)
        TRACE(TR_COMM, "TcpRead: %ld bytes read.\n", n);
    return (int32)n;
}

int32 TcpHeld(commObj *obj, uint8 *copy, uint32 length)
{
    tcpConn_t *c = tcpConnOf(obj);
    if (!c->created || c->shutDown || c->recvBuf == nullptr)
        return 0;
    if (c->recvPos >= c->recvHave) {
        c->recvPos = 0;
        c->recvHave = 0;
    } else if (c->recvPos > 0 && TCP_RECV_BUFSIZE - c->recvHave < TCP_RECV_BUFSIZE / 4) {
        // Little room behind what is held: move it to the front (it is less than a verb).
        memmove(c->recvBuf, c->recvBuf + c->recvPos, c->recvHave - c->recvPos);
        c->recvHave -= c->recvPos;
        c->recvPos = 0;
    }
    // An end or an error is left for the read that waits to find and report. Only as much is
    // taken from the socket as the copy still lacks: the rest stays where a long read that
    // follows receives it straight into its own buffer (queued counts it).
    uint32 room = TCP_RECV_BUFSIZE - c->recvHave;
    if (room > c->recvLimit)
        room = c->recvLimit;
    uint32 lacking = c->recvHave - c->recvPos < length ? length - (c->recvHave - c->recvPos) : 0;
    if (room > lacking)
        room = lacking;
    if (room > 0) {
        long n = c->sockFuncs.tcp.psTcpRecv(obj, c->recvBuf + c->recvHave, room, psRecvNoWaitFlag());
        if (n > 0)
            c->recvHave += (uint32)n;
    }
    uint32 n = c->recvHave - c->recvPos;
    memcpy(copy, c->recvBuf + c->recvPos, n < length ? n : length);
    return (int32)n;
}

int32 TcpQueued(commObj *obj)
{
    tcpConn_t *c = tcpConnOf(obj);
    if (!c->created || c->shutDown)
        return 0;
    int n = 0;
    if (c->sockFuncs.tcp.psTcpIoctl(obj, PS_FIONREAD, &n) != 0 || n < 0)
        return 0;
    return (int32)n;
}

RetCode TcpRead(commObj *obj, uint8 *buffer, uint32 length)
{
    tcpConn_t *c = tcpConnOf(obj);
    if (!c->created) {
        TRACE_NLS(TR_COMM, 22002);
        return RC_COMM_FAILED;
    }
    uint32 done = 0;
    while (done < length) {
        // Never more than the caller's buffer still holds, nor more than one receive may take.
        // A short read empties what was received ahead first, then receives into that buffer;
        // a long one goes straight into the caller's.
        uint32 want = length - done;
        uint8 *into = buffer + done;
        if (c->recvPos >= c->recvHave && want < TCP_RECV_BUFSIZE) {
            if (c->recvBuf == nullptr)
                c->recvBuf = static_cast<uint8 *>(HV_MALLOC(TCP_RECV_BUFSIZE));
            if (c->recvBuf != nullptr) {
                into = c->recvBuf;
                want = TCP_RECV_BUFSIZE;
            }
        }
        if (want > c->recvLimit)
            want = c->recvLimit;
        RetCode rc = 0;
        int32 n = TcpReadAvailable(obj, into, want, &rc);
        if (rc != 0)
            return rc;
        if (c->shutDown)
            return RC_CONN_SHUTDOWN;
        if (n == 0)
            return RC_COMM_FAILED;
        if (n < 0) {
            if (psSockErrInterrupted(obj->lastSockErr))
                continue;
            return RC_COMM_FAILED;
        }
        if (into == c->recvBuf) {
            c->recvPos = 0;
            c->recvHave = (uint32)n;
        } else {
            done += (uint32)n;
        }
    }
    tcpDump(trSrcFile, __LINE__, "TcpRead", buffer, length);
    return 0;
}

// Sends all of [p, end), waiting while the socket is full.
static RetCode tcpSendAll(commObj *obj, const uint8 *p, const uint8 *end)
{
    tcpConn_t *c = tcpConnOf(obj);
    while (p < end) {
        size_t left = (size_t)(end - p);
        long n = c->sockFuncs.tcp.psTcpSend(obj, p, left, 0);
        if (n < 0)
            psGetTcpErrno(obj);
        while (n < 0 && psSockErrWouldBlock(obj->lastSockErr)) {
            if (psIsSocketReady(obj, PS_WAIT_WRITE, c->pollSec, c->pollUsec)) {
                n = c->sockFuncs.tcp.psTcpSend(obj, p, left, 0);
                if (n < 0)
                    psGetTcpErrno(obj);
            }
            if (n < 0 && psSockErrWouldBlock(obj->lastSockErr))
                SwitchProcess(0);
        }
        if (c->shutDown)
            return RC_CONN_SHUTDOWN;
        if (n > 0) {
            p += n;
            continue;
        }
        if (n < 0 && psSockErrInterrupted(obj->lastSockErr))
            continue;
        trNlsLogPrintf(trSrcFile, __LINE__, TR_COMM, 20601, (int)(n < 0 ? obj->lastSockErr : 0), (int)c->sock);
        return RC_COMM_FAILED;
    }
    return 0;
}

RetCode TcpWrite(commObj *obj, const uint8 *buffer, uint32 length)
{
    tcpConn_t *c = tcpConnOf(obj);
    if (c->sendBuf == nullptr) {
        // Nowhere to put the bytes: the connection was never opened or is closed.
        TRACE_NLS(TR_COMM, 22003);
        return RC_COMM_FAILED;
    }
    uint32 done = 0;
    while (done < length) {
        if (length - done > c->sendBufSize && c->created) {
            // More than a whole buffer (a large data verb): what is held goes first, then the
            // caller's bytes straight from where they are, in sends as large as the socket takes.
            if (TcpFlush(obj) != 0)
                return RC_COMM_FAILED;
            RetCode rc = tcpSendAll(obj, buffer + done, buffer + length);
            if (rc != 0)
                return rc;
            tcpDump(trSrcFile, __LINE__, "TcpWrite", buffer + done, length - done);
            return 0;
        }
        uint8 *end = c->sendBuf + c->sendBufSize;
        if (c->writePos >= end) {
            if (TcpFlush(obj) != 0)
                return RC_COMM_FAILED;
        }
        uint32 room = (uint32)(end - c->writePos);
        uint32 piece = length - done < room ? length - done : room;
        memcpy(c->writePos, buffer + done, piece);
        tcpDump(trSrcFile, __LINE__, "TcpWrite", buffer + done, piece);
        c->writePos += piece;
        done += piece;
    }
    return 0;
}

RetCode TcpFlush(commObj *obj)
{
    tcpConn_t *c = tcpConnOf(obj);
    if (c->sendBuf == nullptr || c->writePos <= c->sendBuf)
        return 0;
    if (!c->created) {
        TRACE_NLS(TR_COMM, 22005);
        return RC_COMM_FAILED;
    }
    RetCode rc = tcpSendAll(obj, c->sendBuf, c->writePos);
    if (rc != 0)
        return rc;
    tcpDump(trSrcFile, __LINE__, "TcpFlush", c->sendBuf, (uint32)(c->writePos - c->sendBuf));
    TRACE_NLS(TR_COMM, 20602, (uint32)(c->writePos - c->sendBuf));
    c->writePos = c->sendBuf;
    return 0;
}

RetCode TcpClose(commObj *obj)
{
    tcpConn_t *c = tcpConnOf(obj);
    if (!c->created && !c->quiet)
        TRACE_NLS(TR_COMM, 20614);
    if (!c->shutDown && c->created)
        TcpFlush(obj);
    tcpRelease(obj);
    return 0;
}

void TcpAbort(commObj *obj)
{
    tcpConn_t *c = tcpConnOf(obj);
    c->shutDown = 1;
    c->quiet = 1;
    TcpClose(obj);
}

RetCode TcpEnd(commObj *obj)
{
    (void)obj;
    return psTcpEnd(&tcpGlobalData);
}

int32 TcpGetLastError(commObj *obj)
{
    return psTcpGetLastError(obj);
}

int GetHostnameOrNumber(commObj *obj, const char *name, uint32 *addr)
{
    tcpConn_t *c = tcpConnOf(obj);
    if (name == nullptr)
        return -1;
    if (c->sockFuncs.raw.inet_addr(name, addr) == 0)
        return 0;
    if (c->sockFuncs.tcp.psTcpGethostbyname(obj, name, addr) == 0)
        return 0;
    TRACE(TR_COMM, "GetHostnameOrNumber(): gethostbyname(): errno = %d.\n", (int)psGetTcpErrno(obj));
    return -1;
}
