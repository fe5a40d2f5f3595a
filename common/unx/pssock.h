// Socket layer of the TCP/IP method: the raw socket functions over descriptors, the SSL byte movers, socket errors.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

// IPv4 addresses travel as the 4 bytes of the address in network order (an in_addr's word);
// ports in host order. Only IPv4: the wire and the option blocks carry dotted IPv4 text.
#define PS_INADDR_ANY 0u
#define PS_ADDR_TEXT_SIZE 16           // "255.255.255.255" and its NUL

// Readiness modes of psIsSocketReady and of the poll entries.
enum { PS_WAIT_WRITE = 1, PS_WAIT_READ = 2 };
// Socket options of the setsockopt entries.
enum { PS_SO_DEBUG = 1, PS_SO_SNDBUF = 2, PS_SO_RCVBUF = 3, PS_TCP_NODELAY = 4 };
// Requests of the ioctl entries: non-blocking on or off; the bytes received and not yet read.
enum { PS_FIONBIO = 1, PS_FIONREAD = 2 };

// The system's socket functions, over descriptors. Each returns -1 with errno set on failure,
// as the system call does. Tests and other providers put their own table in place with
// psSetRawSocketFuncs; a connection copies the table in force when it is loaded.
struct psRawSocketFuncs_t {
    int  (*socket)();                                          // a new IPv4 stream socket
    int  (*bind)(int fd, uint32 addr, uint16 port);
    int  (*listen)(int fd, int backlog);
    int  (*connect)(int fd, uint32 addr, uint16 port);
    int  (*accept)(int fd, uint32 *peerAddr, uint16 *peerPort); // the new descriptor
    long (*recv)(int fd, void *buffer, size_t length, int flags);
    long (*send)(int fd, const void *buffer, size_t length, int flags); // never raises SIGPIPE
    int  (*close)(int fd);
    int  (*shutdown)(int fd);                                  // both directions
    int  (*setsockopt)(int fd, int option, int value);         // option: PS_SO_*
    int  (*getsockerror)(int fd, int *error);                  // the pending SO_ERROR
    int  (*getpeername)(int fd, uint32 *addr, uint16 *port);
    int  (*getsockname)(int fd, uint32 *addr, uint16 *port);
    int  (*ioctl)(int fd, int request, int *argument);         // request: PS_FIONBIO, PS_FIONREAD
    // Waits up to the time for the descriptor to be ready (mode PS_WAIT_*): 1 ready, 0 time
    // out, -1 error. Any descriptor number works.
    int  (*poll)(int fd, int mode, int32 seconds, int32 microseconds);
    // A dotted IPv4 number: 0 and the address, or -1 when text is not one.
    int  (*inet_addr)(const char *text, uint32 *addr);
    // The dotted form of addr into out (PS_ADDR_TEXT_SIZE bytes).
    void (*inet_ntoa)(uint32 addr, char *out);
    // The first IPv4 address of a host name: 0, or -1 when the name is unknown.
    int  (*gethostbyname)(const char *name, uint32 *addr);
};

// The system's own raw functions.
const psRawSocketFuncs_t *psSystemSocketFuncs();
// The raw table later loads copy; null puts the system's back. The table is copied.
void psSetRawSocketFuncs(const psRawSocketFuncs_t *raw);

// The table later loads copy (the one in force).
const psRawSocketFuncs_t *psCurrentSocketFuncs();
// The system's errno of the last failed socket call, to be kept as a connection's last error.
int32 psSocketErrno();
// Whether this platform switches sockets to non-blocking mode: never.
int psUseNonBlockingSockets();
// The receive flag of a call that returns at once (would-block error) when nothing has come.
int psRecvNoWaitFlag();

// The plain byte movers an SSL kit is given.
long SslSendCallback(int socket, const void *buffer, size_t length, int flags);
long SslRecvCallback(int socket, void *buffer, size_t length, int flags);
uint16 pshtons(uint16 port);

// What a saved socket error means to the method (errno is known only here).
hvBool_t psSockErrInterrupted(int32 error);
hvBool_t psSockErrWouldBlock(int32 error);
hvBool_t psSockErrInProgress(int32 error);   // a connect still under way
hvBool_t psSockErrAddrInUse(int32 error);
// An accept error that no retry can clear (a bad or closed listening socket).
hvBool_t psSockErrAcceptHopeless(int32 error);
