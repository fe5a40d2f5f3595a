// The server's own log on standard error, and the verb log that tests read.
#pragma once
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "server/wire.h"

namespace srv {

// One line on standard error with a time stamp; safe from any thread.
void srvLog(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// One line per verb: session, direction, code, name, wire length, first bytes in hex.
// Verbs that carry a password or a key are logged by their header only.
class VerbLog {
public:
    explicit VerbLog(const std::string &path);
    ~VerbLog();
    VerbLog(const VerbLog &) = delete;
    VerbLog &operator=(const VerbLog &) = delete;
    bool ok() const { return f_ != nullptr; }
    void verb(int64_t session, bool received, uint32_t code, const uint8_t *wire,
              size_t wireLength);
    void note(int64_t session, const std::string &text);

private:
    std::mutex mu_;
    FILE *f_ = nullptr;
};

}  // namespace srv
