// The byte channel a session runs over: a socket in the server, memory in tests.
#pragma once
#include <cstddef>
#include <cstdint>

#include "server/wire.h"

namespace srv {

class Transport {
public:
    virtual ~Transport() = default;
    // Reads exactly n bytes; false at end of file or on an error. Pending output is
    // flushed first, since the peer waits for it before it sends more.
    virtual bool readFull(uint8_t *p, size_t n) = 0;
    // Queues bytes; they go out at flush() or before the next read.
    virtual void write(const uint8_t *p, size_t n) = 0;
    virtual bool flush() = 0;
    virtual void close() = 0;
};

class SocketTransport : public Transport {
public:
    explicit SocketTransport(int fd) : fd_(fd) {}
    ~SocketTransport() override { close(); }
    bool readFull(uint8_t *p, size_t n) override;
    void write(const uint8_t *p, size_t n) override;
    bool flush() override;
    void close() override;

private:
    int fd_;
    Bytes out_;
};

// Serves a fixed input and collects what the session answers.
class MemoryTransport : public Transport {
public:
    MemoryTransport(const uint8_t *in, size_t n) : in_(in), n_(n) {}
    bool readFull(uint8_t *p, size_t n) override;
    void write(const uint8_t *p, size_t n) override;
    bool flush() override { return true; }
    void close() override { closed_ = true; }
    const Bytes &output() const { return out_; }

private:
    const uint8_t *in_;
    size_t n_;
    size_t pos_ = 0;
    bool closed_ = false;
    Bytes out_;
};

}  // namespace srv
