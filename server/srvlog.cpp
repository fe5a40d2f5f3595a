// Server log lines and the verb log.
#include "server/srvlog.h"

#include <sys/time.h>

#include <cstdarg>
#include <ctime>

#include "server/verbcodes.h"

// Writes server messages to standard error and a trace of verbs to a file opened for appending.
// Both kinds of line are formatted as far as possible before a lock is taken, so threads wait for
// each other just while a line goes out. Lines are flushed at once, so a reader sees them as soon
// as the call returns.
[[maybe_unused]] static const char trSrcFile[] = "srvlog.cpp";

namespace srv {

namespace {
std::mutex logMu;

std::string stamp()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm t;
    localtime_r(&tv.tv_sec, &t);
    char b[40];
    // The division brings microseconds down to 0 to 999: 45678 prints as .045.
    snprintf(b, sizeof b, "%02d:%02d:%02d.%03ld", t.tm_hour, t.tm_min, t.tm_sec,
             static_cast<long>(tv.tv_usec / 1000));
    return b;
}

// Sign-on challenges, administrator and node passwords.
bool secretVerb(uint32_t code)
{
    return code == vSignOnAuth || code == vSignOnAsAdmin || code == vVerUpd || code == vOpenReg ||
           code == vAdmCmd;
}
}  // namespace

void srvLog(const char *fmt, ...)
{
    char line[2048];
    va_list ap;
    va_start(ap, fmt);
    // A message longer than 2047 characters is cut, not written past the buffer.
    vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    std::lock_guard<std::mutex> g(logMu);
    fprintf(stderr, "hvkserv %s %s\n", stamp().c_str(), line);
    fflush(stderr);
}

VerbLog::VerbLog(const std::string &path) { f_ = fopen(path.c_str(), "a"); }

VerbLog::~VerbLog()
{
    if (f_)
        fclose(f_);
}

void VerbLog::verb(int64_t session, bool received, uint32_t code, const uint8_t *wire,
                   size_t wireLength)
{
    if (!f_)
        return;
    // The length is tested first, so wire[2] is read only when it exists.
    size_t header = wireLength >= 12 && wire[2] == 8 ? 12 : 4;
    size_t shown = secretVerb(code) ? header : 32;
    std::string hex = hexBytes(wire, wireLength, shown);
    std::lock_guard<std::mutex> g(mu_);
    fprintf(f_, "session=%lld %s code=%u name=%s len=%zu bytes=%s\n",
            static_cast<long long>(session), received ? "recv" : "send", code, verbName(code),
            wireLength, hex.c_str());
    fflush(f_);
}

void VerbLog::note(int64_t session, const std::string &text)
{
    if (!f_)
        return;
    std::lock_guard<std::mutex> g(mu_);
    fprintf(f_, "session=%lld note %s\n", static_cast<long long>(session), text.c_str());
    fflush(f_);
}

}  // namespace srv
