// The socket table of one TCP/IP connection: the psTcp wrappers over its raw functions, its last error, readiness and shut-down.
#pragma once
#include <cstddef>
#include "common/unx/pssock.h"

struct commObj;

// The wrappers the TCP/IP method calls, each over the communication object's socket and the
// raw table of its connection; results as the raw functions'.
struct psTcpWrappers_t {
    int  (*psTcpSocket)(commObj *obj);                   // the new descriptor; caller stores it
    int  (*psTcpBind)(commObj *obj, uint32 addr, uint16 port);
    int  (*psTcpListen)(commObj *obj, int backlog);
    int  (*psTcpConnect)(commObj *obj, uint32 addr, uint16 port);
    int  (*psTcpAccept)(commObj *listenObj, commObj *newObj, uint32 *peerAddr, uint16 *peerPort);
    long (*psTcpRecv)(commObj *obj, void *buffer, size_t length, int flags);
    long (*psTcpSend)(commObj *obj, const void *buffer, size_t length, int flags);
    int  (*psTcpSelect)(commObj *obj, int mode, int32 seconds, int32 microseconds);
    int  (*psTcpClosesocket)(commObj *obj);
    int  (*psTcpSetsockopt)(commObj *obj, int option, int value);
    int  (*psTcpGetsockerror)(commObj *obj, int *error);
    int  (*psTcpGetpeername)(commObj *obj, uint32 *addr, uint16 *port);
    int  (*psTcpGetsockname)(commObj *obj, uint32 *addr, uint16 *port);
    int  (*psTcpIoctl)(commObj *obj, int request, int *argument);
    int  (*psTcpGethostbyname)(commObj *obj, const char *name, uint32 *addr);
};

// Socket function table of one connection (inside its method-private area).
struct psSocketFuncs_t {
    uint32 loaded;                     // 1 once filled
    psRawSocketFuncs_t raw;
    psTcpWrappers_t tcp;
};

// Fills the object's socket function table and sets its loaded flag; 0.
int psLoadSocketFunctions(commObj *obj);

// Keeps errno as the object's last socket error and returns it.
int32 psGetTcpErrno(commObj *obj);
int32 psTcpGetLastError(commObj *obj);
// The object's socket non-blocking: the ioctl's result.
int psTcpSetNonBlocking(commObj *obj);
// 1 when the socket is readable (PS_WAIT_READ) or writable (other modes) within the time,
// 0 on time-out or error.
int psIsSocketReady(commObj *obj, int mode, int32 seconds, int32 microseconds);
// Shuts both directions down and marks the connection: its reads and flushes then give -58.
// Safe to call from a signal handler.
int psTcpShutDown(commObj *obj);
