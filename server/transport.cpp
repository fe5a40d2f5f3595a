// The socket transport of a session.
#include <poll.h>
#include "server/transport.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

[[maybe_unused]] static const char trSrcFile[] = "transport.cpp";

namespace srv {

// Verbs are read from a buffer: one receive takes whatever the client has sent (many small
// verbs of a backup at once) instead of two per verb.
bool SocketTransport::fill()
{
    if (fd_ < 0)
        return false;
    // Acknowledge at once, not after the delayed-ACK timer: a client whose small last verb
    // waits behind its unacknowledged data (Nagle) would otherwise wait up to 40 ms at every
    // commit. The setting does not stick, so it is made before every receive.
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
    for (;;) {
        ssize_t r = recv(fd_, in_.data(), in_.size(), 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        inPos_ = 0;
        inEnd_ = static_cast<size_t>(r);
        return true;
    }
}

bool SocketTransport::readFull(uint8_t *p, size_t n)
{
    if (!out_.empty() && !flush())
        return false;
    size_t done = 0;
    while (done < n) {
        if (inPos_ == inEnd_ && !fill())
            return false;
        size_t take = std::min(n - done, inEnd_ - inPos_);
        memcpy(p + done, in_.data() + inPos_, take);
        inPos_ += take;
        done += take;
    }
    return true;
}

void SocketTransport::write(const uint8_t *p, size_t n) { out_.insert(out_.end(), p, p + n); }

bool SocketTransport::flush()
{
    size_t done = 0;
    while (done < out_.size()) {
        if (fd_ < 0)
            return false;
        ssize_t r = send(fd_, out_.data() + done, out_.size() - done, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            out_.clear();
            return false;
        }
        done += static_cast<size_t>(r);
    }
    out_.clear();
    return true;
}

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
