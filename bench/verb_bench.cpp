// Prints verb throughput and Ping round trips of the session's send path over loopback TCP, beside plain write/read.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "common/com/commobj.h"
#include "common/com/commtcp.h"
#include "common/com/sessobj.h"
#include "common/com/sessstate.h"
#include "common/com/sessverb.h"
#include "common/cu/cuverbs.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"

// Moves the same verbs over two loopback connections, one driven by a session object and one by
// bare socket calls, and prints the difference as the session's cost. Both connections end in a
// sink thread that discards verb bodies and answers a Ping, and that answer closes each timed
// span. main sets up listener, session and plain socket in a fixed order, hands a Client for each
// side to the same timing functions, and keeps the best of several runs. Both connections have to
// end before the sinks can be joined.
static const char trSrcFile[] = "verb_bench.cpp";

namespace {

const uint64 totalBytes = 1ull << 30;
const int reps = 3;            // best of, for each throughput figure
const int pings = 20000;
// The first two bytes are the total length, high byte first: 4 is the header alone, so no body
// follows.
const uint8 pingVerb[VB_SHORT_HDR] = {0x00, 0x04, VB_Ping, VB_MAGIC};

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// send may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a closed peer into an error return instead of a SIGPIPE that would end the process.
bool sendAll(int fd, const uint8 *p, size_t n)
{
    while (n > 0) {
        ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= (size_t)w;
    }
    return true;
}

// Succeeds only with exactly n bytes. An end of the connection before that, where recv returns 0,
// counts as failure.
bool recvAll(int fd, uint8 *p, size_t n)
{
    while (n > 0) {
        ssize_t r = recv(fd, p, n, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= (size_t)r;
    }
    return true;
}

// The server end: reads whatever arrives in large pieces and walks it by declared lengths,
// answering each Ping with a Ping, until the connection ends or a header is not a verb's.
void sink(int fd)
{
    std::vector<uint8> buf(1u << 20);
    uint8 hdr[VB_EXT_HDR];
    // have, need, hdr and bodyLeft outlive a single recv, because TCP keeps no verb boundaries. If
    // a piece ends after 3 bytes of a 4-byte header, have stays 3 and the next piece supplies the
    // one byte missing.
    uint32 have = 0, need = VB_SHORT_HDR;
    uint64 bodyLeft = 0;
    for (;;) {
        ssize_t got = recv(fd, buf.data(), buf.size(), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const uint8 *p = buf.data(), *end = p + got;
        while (p < end) {
            // Body bytes are stepped over without a copy, which keeps the sink's own work small
            // beside the transfer.
            if (bodyLeft > 0) {
                uint64 skip = std::min<uint64>(bodyLeft, (uint64)(end - p));
                p += skip;
                bodyLeft -= skip;
                continue;
            }
            uint32 take = std::min<uint32>(need - have, (uint32)(end - p));
            memcpy(hdr + have, p, take);
            have += take;
            p += take;
            if (have < need)
                continue;
            // The magic byte sits at offset 3 in both header forms, so it can be checked before
            // the form is known. It is checked again once an extended header is complete.
            if (hdr[3] != VB_MAGIC) {
                fprintf(stderr, "sink: bad magic byte %02x\n", hdr[3]);
                close(fd);
                return;
            }
            // Every header is first read as a short one. When the marker shows the extended form,
            // need goes up while have stays, so the next turn appends only the remaining bytes to
            // hdr.
            if (need == VB_SHORT_HDR && vbIsExtended(hdr)) {
                need = VB_EXT_HDR;
                continue;
            }
            uint32 length = vbLength(hdr);
            // Without this check the unsigned subtraction below would wrap: a length of 2 with
            // need 4 would give 4294967294 bytes to skip.
            if (length < need) {
                fprintf(stderr, "sink: verb length %u below its header\n", length);
                close(fd);
                return;
            }
            bodyLeft = length - need;
            if (vbCode(hdr) == VB_Ping && !sendAll(fd, pingVerb, sizeof(pingVerb)))
                break;
            // Back to the start state for the next header, which may already lie in the same
            // piece.
            have = 0;
            need = VB_SHORT_HDR;
        }
    }
    close(fd);
}

// A verb of the given code and total length, short or extended header, body filled.
std::vector<uint8> makeVerb(uint32 code, uint32 length, bool extended)
{
    // length counts the header, so it must be at least the size of the chosen form. The filler
    // 0x5A remains wherever the header does not overwrite it.
    std::vector<uint8> v(length, 0x5A);
    if (extended) {
        // The extended form leaves the short length field 0 and carries code and length as
        // four-byte values at offsets 4 and 8. The short form has 16 bits for the length and 8 for
        // the code.
        SetTwo(v.data(), 0);
        v[2] = VB_EXT_MARKER;
        v[3] = VB_MAGIC;
        SetFour(v.data() + 4, code);
        SetFour(v.data() + 8, length);
    } else {
        SetTwo(v.data(), (uint16)length);
        v[2] = (uint8)code;
        v[3] = VB_MAGIC;
    }
    return v;
}

// The two ways of driving a connection: the session's send path and plain socket calls.
struct Client {
    virtual ~Client() = default;
    virtual bool send(const uint8 *verb, uint32 length) = 0;
    virtual bool pingRoundTrip() = 0;
};

struct SessionClient : Client {
    Sess_o *sess;
    explicit SessionClient(Sess_o *s) : sess(s) {}
    // The length parameter goes unused, since sessSendVerb is given only the verb, whose header
    // states its length.
    bool send(const uint8 *verb, uint32) override { return sess->sessSendVerb(sess, (uint8 *)verb) == 0; }
    bool pingRoundTrip() override
    {
        uint8 verb[VB_SHORT_HDR];
        // pingVerb is constant and sessSendVerb takes a writable pointer, so a local copy is sent.
        memcpy(verb, pingVerb, sizeof(verb));
        // The read flushes what is buffered first, as before any answer the client waits for.
        if (sess->sessSendVerb(sess, verb) != 0)
            return false;
        uint8 *buf = sess->sessGetBufferP(sess);
        return sess->sessRecvVerb(sess, buf, sessGetBufferSize(sess)) == 0 && vbCode(buf) == VB_Ping;
    }
};

struct PlainClient : Client {
    int fd;
    explicit PlainClient(int f) : fd(f) {}
    bool send(const uint8 *verb, uint32 length) override { return sendAll(fd, verb, length); }
    // The sink's answer is a bare Ping header, so reading exactly that many bytes leaves nothing
    // behind for the next round trip.
    bool pingRoundTrip() override
    {
        uint8 in[VB_SHORT_HDR];
        return sendAll(fd, pingVerb, sizeof(pingVerb)) && recvAll(fd, in, sizeof(in)) &&
               in[2] == VB_Ping;
    }
};

// Seconds to move totalBytes as verbs of this shape, up to the sink's answer to a Ping behind
// them (so that everything has arrived, not merely been queued); negative on failure.
double bulk(Client &c, const std::vector<uint8> &verb)
{
    // The division rounds down, so the bytes sent may fall short of totalBytes by less than one
    // verb.
    const uint64 count = totalBytes / verb.size();
    auto t0 = std::chrono::steady_clock::now();
    for (uint64 i = 0; i < count; i++)
        if (!c.send(verb.data(), (uint32)verb.size()))
            return -1;
    // TCP delivers in order and the sink works through its input in order, so the answer cannot
    // come before the sink has consumed the verbs sent ahead of the Ping.
    if (!c.pingRoundTrip())
        return -1;
    return seconds(t0);
}

double roundTrips(Client &c)
{
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < pings; i++)
        if (!c.pingRoundTrip())
            return -1;
    return seconds(t0);
}

int listener(uint16 *port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in sa is still 0 here, which lets the system pick a free one. getsockname below
    // reads it back for the clients.
    if (fd < 0 || bind(fd, (struct sockaddr *)&sa, sizeof(sa)) != 0 || listen(fd, 4) != 0)
        return -1;
    socklen_t len = sizeof(sa);
    getsockname(fd, (struct sockaddr *)&sa, &len);
    *port = ntohs(sa.sin_port);
    return fd;
}

int plainConnect(uint16 port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    if (fd >= 0 && connect(fd, (struct sockaddr *)&sa, sizeof(sa)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

double mibPerSec(double sec)
{
    return (double)totalBytes / (1024.0 * 1024.0) / sec;
}

void row(const char *what, double plainSec, double sessSec)
{
    // Cost compares times, not rates: 0.50 s plain and 0.55 s through the session print 2048.0 and
    // 1861.8 MiB/s and a cost of +10.0%.
    printf("%-34s plain %8.1f MiB/s   session %8.1f MiB/s   cost %+6.1f%%\n", what,
           mibPerSec(plainSec), mibPerSec(sessSec), (sessSec / plainSec - 1.0) * 100.0);
}

} // namespace

int main()
{
    initGlobalTerminateTable();
    uint16 port = 0;
    int lfd = listener(&port);
    if (lfd < 0) {
        perror("listen");
        return 1;
    }

    // The session: the TCP/IP method with the client's default send buffer and system windows.
    std::unique_ptr<clientOptions> opts(new clientOptions());
    snprintf(opts->tcpserveraddress, sizeof(opts->tcpserveraddress), "127.0.0.1");
    opts->tcpport = port;
    opts->tcpbuffsize = TCP_DEFAULT_BUFFSIZE;
    opts->tcpwindowsize = 0;
    opts->commmethod = COMM_TCPIP;
    Sess_o *sess = new_SessionObject(opts.get());
    if (sess == nullptr) {
        fprintf(stderr, "new_SessionObject failed\n");
        return 1;
    }
    sess->sessFillSCBstartUp(sess, "127.0.0.1", port, "NODE", COMM_TCPIP, 0, "");
    if (sess->sessInit(sess) != 0 || sess->sessOpen(sess) != 0) {
        fprintf(stderr, "session open failed\n");
        return 1;
    }
    // One thread makes both connections and accepts them. That works because the system completes
    // a connect from the listen queue before accept is called. Accepting the session's connection
    // before the plain one is opened also keeps the two peers from being mixed up.
    int sessPeer = accept(lfd, nullptr, nullptr);
    int plainFd = plainConnect(port);
    int plainPeer = plainFd >= 0 ? accept(lfd, nullptr, nullptr) : -1;
    if (sessPeer < 0 || plainPeer < 0) {
        perror("connect");
        return 1;
    }
    close(lfd);
    // No path from here returns before the joins below. Destroying a std::thread that is still
    // joinable would terminate the program.
    std::thread sessSink(sink, sessPeer), plainSink(sink, plainPeer);

    SessionClient sc(sess);
    PlainClient pc(plainFd);
    const std::vector<uint8> data = makeVerb(VB_Data, VB_DATA_MAX, false);
    const std::vector<uint8> ext = makeVerb(VB_ExtendedData, VB_EXT_DATA_MAX, true);

    printf("1 GiB over loopback TCP, best of %d; session send buffer %u bytes\n", reps,
           (unsigned)TCP_DEFAULT_BUFFSIZE);
    int rc = 0;
    struct Shape {
        const char *name;
        const std::vector<uint8> *verb;
    } shapes[] = {{"Data verbs (32 KB, short header)", &data},
                  {"ExtendedData verbs (1 MB, 12-byte)", &ext}};
    for (const Shape &s : shapes) {
        // The start values lie far above any real run, so the first result replaces them. A
        // negative failure mark would also win the min, but rc is then set and the loop ends
        // before row prints it.
        double bp = 1e9, bs = 1e9;
        for (int r = 0; r < reps && rc == 0; r++) {
            double p = bulk(pc, *s.verb), q = bulk(sc, *s.verb);
            if (p < 0 || q < 0)
                rc = 1;
            bp = std::min(bp, p);
            bs = std::min(bs, q);
        }
        if (rc != 0)
            break;
        row(s.name, bp, bs);
    }
    if (rc == 0) {
        double p = 1e9, q = 1e9;
        for (int r = 0; r < reps && rc == 0; r++) {
            // Plain and session runs alternate, so a slow spell of the machine tends to touch both
            // sides and not just one.
            double a = roundTrips(pc), b = roundTrips(sc);
            if (a < 0 || b < 0)
                rc = 1;
            p = std::min(p, a);
            q = std::min(q, b);
        }
        if (rc == 0) {
            printf("%-34s plain %8.0f /s      session %8.0f /s      cost %+6.1f%%\n",
                   "Ping round trips", pings / p, pings / q, (q / p - 1.0) * 100.0);
        }
    }
    if (rc != 0)
        fprintf(stderr, "a transfer failed\n");

    // SignOff and close end the session's sink; shutting the plain socket ends the other.
    sess->sessClose(sess);
    // The shutdown makes recv in the plain sink return 0, which ends its loop. Without it and
    // sessClose above, the joins would wait for threads still blocked in recv.
    shutdown(plainFd, SHUT_RDWR);
    close(plainFd);
    sessSink.join();
    plainSink.join();
    delete_SessionObject(sess);
    commGlobalTerminate();
    return rc;
}
