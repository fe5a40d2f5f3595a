// The socket transport of a session.
#include <poll.h>
#include "server/transport.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

[[maybe_unused]] static const char trSrcFile[] = "transport.cpp";

namespace srv {

// After an answer the client's next verb often follows within microseconds (the next query
// of a directory walk). A receive that blocks gives up the processor, and on a loaded machine
// the session then waits its turn for one again: for a short while the socket is polled
// without blocking instead. -1 (errno EAGAIN) when nothing came.
ssize_t SocketTransport::awaitAwake(uint8_t *p, size_t n)
{
    struct timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        ssize_t r = sysRecv(fd_, p, n, MSG_DONTWAIT);
        if (r >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return r;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (elapsedNs(start, now) >= kAwakeWaitNs)
            return -1;
    }
}

long SocketTransport::elapsedNs(const struct timespec &from, const struct timespec &to)
{
    return (to.tv_sec - from.tv_sec) * 1000000000L + (to.tv_nsec - from.tv_nsec);
}

// Verbs are read from a buffer: one receive takes whatever the client has sent (many small
// verbs of a backup at once) instead of two per verb.
bool SocketTransport::fill()
{
    ssize_t r = receive(in_.data(), in_.size());
    if (r <= 0)
        return false;
    inPos_ = 0;
    inEnd_ = static_cast<size_t>(r);
    return true;
}

ssize_t SocketTransport::receive(uint8_t *p, size_t n)
{
    if (fd_ < 0)
        return -1;
    // What was read since the last wait got no answer: acknowledge it at once, not after the
    // delayed-ACK timer, or a client whose small last verb waits behind its unacknowledged
    // data (Nagle) would wait up to 40 ms at every commit. An answer sent carried the
    // acknowledgement already. The setting does not stick, so it is made before the receive.
    const bool answered = sentSinceFill_;
    if (!sentSinceFill_) {
        int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
    }
    sentSinceFill_ = false;
    for (;;) {
        // The time-out stays on the socket while the session keeps it armed: no call per read.
        if (idleMs_ != socketIdleMs_) {
            struct timeval tv = {idleMs_ / 1000, (idleMs_ % 1000) * 1000};
            setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            socketIdleMs_ = idleMs_;
        }
        // Polling pays only while the client's verbs come quickly: after a wait that outlasted
        // it (a client busy with its own work, or one the loaded machine does not run) it
        // would only take the processor from the client, so the receive blocks at once until
        // a wait is short again.
        struct timespec start, now;
        if (answered)
            clock_gettime(CLOCK_MONOTONIC, &start);
        ssize_t r = answered && !lastWaitLong_ ? awaitAwake(p, n) : -1;
        if (r < 0)
            r = sysRecv(fd_, p, n, 0);
        if (answered) {
            clock_gettime(CLOCK_MONOTONIC, &now);
            lastWaitLong_ = elapsedNs(start, now) >= kAwakeWaitNs;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && idleMs_ > 0) {
            idleMs_ = 0;
            if (idleHook_)
                idleHook_();
            continue;
        }
        return r;
    }
}

bool SocketTransport::readFull(uint8_t *p, size_t n)
{
    if (failed_)
        return false;
    size_t done = 0;
    while (done < n) {
        if (inPos_ == inEnd_) {
            // The answers go out before a wait for more: the peer may wait for them. Verbs
            // that came with the last ones are read first, and their answers go out together.
            if (!out_.empty() && !flush())
                return false;
            // A large rest (the data of a large verb) goes straight to its place, not
            // through the input buffer.
            if (n - done >= in_.size()) {
                ssize_t r = receive(p + done, n - done);
                if (r <= 0)
                    return false;
                done += static_cast<size_t>(r);
                continue;
            }
            if (!fill())
                return false;
        }
        size_t take = std::min(n - done, inEnd_ - inPos_);
        memcpy(p + done, in_.data() + inPos_, take);
        inPos_ += take;
        done += take;
    }
    return true;
}

// What is queued and then p (when n > 0) go out in as few calls as the socket takes.
bool SocketTransport::sendAll(const uint8_t *p, size_t n)
{
    size_t queued = out_.size(), done = 0;
    while (done < queued + n) {
        if (fd_ < 0 || failed_) {
            failed_ = true;
            break;
        }
        struct iovec io[2];
        int parts = 0;
        if (done < queued)
            io[parts++] = {out_.data() + done, queued - done};
        size_t inP = done > queued ? done - queued : 0;
        if (inP < n)
            io[parts++] = {const_cast<uint8_t *>(p) + inP, n - inP};
        struct msghdr m = {};
        m.msg_iov = io;
        m.msg_iovlen = static_cast<size_t>(parts);
        ssize_t r = sendmsg(fd_, &m, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            failed_ = true;
            break;
        }
        sentSinceFill_ = true;
        done += static_cast<size_t>(r);
    }
    out_.clear();
    return !failed_;
}

void SocketTransport::write(const uint8_t *p, size_t n)
{
    // A large piece (restore data) goes out at once behind what is queued instead of being
    // copied into the queue first; small verbs gather until the flush.
    if (n >= kDirectWrite) {
        sendAll(p, n);
        return;
    }
    out_.insert(out_.end(), p, p + n);
}

bool SocketTransport::flush() { return sendAll(nullptr, 0); }

bool SocketTransport::readable()
{
    if (fd_ < 0)
        return false;
    struct pollfd p = {fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

void SocketTransport::close()
{
    if (fd_ >= 0) {
        flush();
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace srv
