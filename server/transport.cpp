// The socket transport of a session.
#include "server/transport.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

[[maybe_unused]] static const char trSrcFile[] = "transport.cpp";

namespace srv {

bool SocketTransport::readFull(uint8_t *p, size_t n)
{
    if (!out_.empty() && !flush())
        return false;
    size_t done = 0;
    while (done < n) {
        if (fd_ < 0)
            return false;
        ssize_t r = recv(fd_, p + done, n - done, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += static_cast<size_t>(r);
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

void SocketTransport::close()
{
    if (fd_ >= 0) {
        flush();
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace srv
