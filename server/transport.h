// The byte channel a session runs over.
#pragma once
#include <cstddef>
#include <cstdint>
#include <sys/socket.h>
#include <sys/types.h>
#include <ctime>
#include <functional>

#include "server/wire.h"

namespace srv {

class Transport {
public:
    virtual ~Transport() = default;
    // Reads exactly n bytes; false at end of file or on an error. Pending output is
    // flushed before the read waits, since the peer may wait for it before it sends more.
    virtual bool readFull(uint8_t *p, size_t n) = 0;
    // Queues bytes; they go out at flush() or before the next read.
    virtual void write(const uint8_t *p, size_t n) = 0;
    virtual bool flush() = 0;
    virtual void close() = 0;
    // True when bytes from the peer wait to be read (never blocks).
    virtual bool readable() { return false; }
    // While armed (ms > 0), a read that waits ms milliseconds for the peer runs the idle hook
    // once, then waits on; any read disarms it after that.
    virtual void setIdleHook(std::function<void()> hook) { (void)hook; }
    virtual void armIdle(int ms) { (void)ms; }
};

class SocketTransport : public Transport {
public:
    explicit SocketTransport(int fd) : fd_(fd) {}
    ~SocketTransport() override { close(); }
    bool readFull(uint8_t *p, size_t n) override;
    void write(const uint8_t *p, size_t n) override;
    bool flush() override;
    void close() override;
    bool readable() override;
    void setIdleHook(std::function<void()> hook) override { idleHook_ = std::move(hook); }
    void armIdle(int ms) override { idleMs_ = ms; }

protected:
    // The system's receive; a test counts or delays receives by overriding it.
    virtual ssize_t sysRecv(int fd, void *p, size_t n, int flags) { return ::recv(fd, p, n, flags); }

private:
    // Receives into the input buffer whatever has arrived (at least one byte).
    bool fill();
    // One receive of at most n bytes into p (the quick acknowledgement first); -1 on an error.
    ssize_t receive(uint8_t *p, size_t n);
    ssize_t awaitAwake(uint8_t *p, size_t n);
    static long elapsedNs(const struct timespec &from, const struct timespec &to);
    static constexpr long kAwakeWaitNs = 50000;
    bool sendAll(const uint8_t *p, size_t n);
    static constexpr size_t kDirectWrite = 16 * 1024;
    int fd_;
    bool failed_ = false;  // a send failed: the connection is gone
    bool sentSinceFill_ = false;  // bytes went out since the last receive
    bool lastWaitLong_ = false;   // the last wait for a verb after an answer outlasted the poll
    Bytes out_;
    Bytes in_ = Bytes(256 * 1024);
    size_t inPos_ = 0, inEnd_ = 0;
    std::function<void()> idleHook_;
    int idleMs_ = 0;       // wanted receive time-out (0: none)
    int socketIdleMs_ = 0;  // the one set on the socket
};

}  // namespace srv
