// Socket layer of the TCP/IP method over the Linux socket calls: the raw functions, the byte movers of an SSL kit, what a socket error means.
#include "common/unx/pssock.h"
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

// ---- The system's raw functions ---------------------------------------------------------

static void toSockaddr(struct sockaddr_in *sa, uint32 addr, uint16 port)
{
    memset(sa, 0, sizeof(*sa));
    sa->sin_family = AF_INET;
    sa->sin_port = htons(port);
    sa->sin_addr.s_addr = addr;
}

// Only an IPv4 peer can be told as address and port; anything else reads as zeros.
static void fromSockaddr(const struct sockaddr_storage *ss, uint32 *addr, uint16 *port)
{
    uint32 a = 0;
    uint16 p = 0;
    if (ss->ss_family == AF_INET) {
        const struct sockaddr_in *sa = reinterpret_cast<const struct sockaddr_in *>(ss);
        a = sa->sin_addr.s_addr;
        p = ntohs(sa->sin_port);
    }
    if (addr)
        *addr = a;
    if (port)
        *port = p;
}

static int sysSocket()
{
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

static int sysBind(int fd, uint32 addr, uint16 port)
{
    struct sockaddr_in sa;
    toSockaddr(&sa, addr, port);
    return ::bind(fd, reinterpret_cast<struct sockaddr *>(&sa), sizeof(sa));
}

static int sysListen(int fd, int backlog)
{
    return ::listen(fd, backlog);
}

static int sysConnect(int fd, uint32 addr, uint16 port)
{
    struct sockaddr_in sa;
    toSockaddr(&sa, addr, port);
    return ::connect(fd, reinterpret_cast<struct sockaddr *>(&sa), sizeof(sa));
}

static int sysAccept(int fd, uint32 *peerAddr, uint16 *peerPort)
{
    struct sockaddr_storage ss;
    socklen_t len = sizeof(ss);
    memset(&ss, 0, sizeof(ss));
    int nfd = ::accept4(fd, reinterpret_cast<struct sockaddr *>(&ss), &len, SOCK_CLOEXEC);
    if (nfd >= 0)
        fromSockaddr(&ss, peerAddr, peerPort);
    return nfd;
}

static long sysRecv(int fd, void *buffer, size_t length, int flags)
{
    return (long)::recv(fd, buffer, length, flags);
}

// A peer that has gone away must give an error return, not a SIGPIPE that ends the process.
static long sysSend(int fd, const void *buffer, size_t length, int flags)
{
    return (long)::send(fd, buffer, length, flags | MSG_NOSIGNAL);
}

static int sysClose(int fd)
{
    return ::close(fd);
}

static int sysShutdown(int fd)
{
    return ::shutdown(fd, SHUT_RDWR);
}

static int sysSetsockopt(int fd, int option, int value)
{
    int level = SOL_SOCKET, name;
    switch (option) {
    case PS_SO_DEBUG:    name = SO_DEBUG; break;
    case PS_SO_SNDBUF:   name = SO_SNDBUF; break;
    case PS_SO_RCVBUF:   name = SO_RCVBUF; break;
    case PS_TCP_NODELAY: level = IPPROTO_TCP; name = TCP_NODELAY; break;
    default:
        errno = EINVAL;
        return -1;
    }
    return ::setsockopt(fd, level, name, &value, sizeof(value));
}

static int sysGetsockerror(int fd, int *error)
{
    int value = 0;
    socklen_t len = sizeof(value);
    int rc = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &value, &len);
    if (rc == 0 && error)
        *error = value;
    return rc;
}

static int sysGetpeername(int fd, uint32 *addr, uint16 *port)
{
    struct sockaddr_storage ss;
    socklen_t len = sizeof(ss);
    memset(&ss, 0, sizeof(ss));
    int rc = ::getpeername(fd, reinterpret_cast<struct sockaddr *>(&ss), &len);
    if (rc == 0)
        fromSockaddr(&ss, addr, port);
    return rc;
}

static int sysGetsockname(int fd, uint32 *addr, uint16 *port)
{
    struct sockaddr_storage ss;
    socklen_t len = sizeof(ss);
    memset(&ss, 0, sizeof(ss));
    int rc = ::getsockname(fd, reinterpret_cast<struct sockaddr *>(&ss), &len);
    if (rc == 0)
        fromSockaddr(&ss, addr, port);
    return rc;
}

static int sysIoctl(int fd, int request, int *argument)
{
    if (request == PS_FIONBIO)
        return ::ioctl(fd, FIONBIO, argument);
    if (request == PS_FIONREAD)
        return ::ioctl(fd, FIONREAD, argument);
    errno = EINVAL;
    return -1;
}

// poll() on the one descriptor: a descriptor number above 1023 is as good as any other.
static int sysPoll(int fd, int mode, int32 seconds, int32 microseconds)
{
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    struct pollfd p;
    p.fd = fd;
    p.events = (short)(mode == PS_WAIT_READ ? POLLIN : POLLOUT);
    p.revents = 0;
    struct timespec ts;
    if (seconds < 0)
        seconds = 0;
    if (microseconds < 0)
        microseconds = 0;
    ts.tv_sec = seconds + microseconds / 1000000;
    ts.tv_nsec = (long)(microseconds % 1000000) * 1000;
    int rc = ::ppoll(&p, 1, &ts, nullptr);
    if (rc <= 0)
        return rc;
    if (p.revents & POLLNVAL) {
        errno = EBADF;
        return -1;
    }
    // As select() does, an error or a hang-up counts as ready: the next call reports it.
    return (p.revents & (p.events | POLLERR | POLLHUP)) ? 1 : 0;
}

static int sysInetAddr(const char *text, uint32 *addr)
{
    struct in_addr a;
    if (text == nullptr || inet_pton(AF_INET, text, &a) != 1)
        return -1;
    *addr = a.s_addr;
    return 0;
}

static void sysInetNtoa(uint32 addr, char *out)
{
    struct in_addr a;
    a.s_addr = addr;
    if (inet_ntop(AF_INET, &a, out, PS_ADDR_TEXT_SIZE) == nullptr)
        out[0] = '\0';
}

static int sysGethostbyname(const char *name, uint32 *addr)
{
    if (name == nullptr || *name == '\0')
        return -1;
    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo *res = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &res) != 0 || res == nullptr)
        return -1;
    int rc = -1;
    for (struct addrinfo *ai = res; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addrlen >= sizeof(struct sockaddr_in)) {
            *addr = reinterpret_cast<struct sockaddr_in *>(ai->ai_addr)->sin_addr.s_addr;
            rc = 0;
            break;
        }
    }
    freeaddrinfo(res);
    return rc;
}

static const psRawSocketFuncs_t systemFuncs = {
    sysSocket, sysBind, sysListen, sysConnect, sysAccept, sysRecv, sysSend, sysClose,
    sysShutdown, sysSetsockopt, sysGetsockerror, sysGetpeername, sysGetsockname, sysIoctl,
    sysPoll, sysInetAddr, sysInetNtoa, sysGethostbyname,
};

// The table later loads copy: the system's unless a test or provider put another in place.
static psRawSocketFuncs_t currentFuncs = systemFuncs;

const psRawSocketFuncs_t *psSystemSocketFuncs()
{
    return &systemFuncs;
}

void psSetRawSocketFuncs(const psRawSocketFuncs_t *raw)
{
    currentFuncs = raw ? *raw : systemFuncs;
}

const psRawSocketFuncs_t *psCurrentSocketFuncs()
{
    return &currentFuncs;
}

// The system's errno of the last failed socket call.
int32 psSocketErrno()
{
    return errno;
}

int psUseNonBlockingSockets()
{
    return 0;
}

int psRecvNoWaitFlag()
{
    return MSG_DONTWAIT;
}

long SslSendCallback(int socket, const void *buffer, size_t length, int flags)
{
    return (long)::send(socket, buffer, length, flags | MSG_NOSIGNAL);
}

long SslRecvCallback(int socket, void *buffer, size_t length, int flags)
{
    return (long)::recv(socket, buffer, length, flags);
}

uint16 pshtons(uint16 port)
{
    return htons(port);
}

hvBool_t psSockErrInterrupted(int32 error)
{
    return error == EINTR;
}

hvBool_t psSockErrWouldBlock(int32 error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

hvBool_t psSockErrInProgress(int32 error)
{
    return error == EINPROGRESS || error == EALREADY || error == EAGAIN || error == EINTR;
}

hvBool_t psSockErrAddrInUse(int32 error)
{
    return error == EADDRINUSE;
}

hvBool_t psSockErrAcceptHopeless(int32 error)
{
    return error == EBADF || error == ENOTSOCK || error == EINVAL || error == EFAULT ||
           error == EOPNOTSUPP;
}
