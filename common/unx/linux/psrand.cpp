// Random bytes through getrandom(2), waiting for the pool once at boot if need be.
#include "common/unx/psrand.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "psrand.cpp";

RetCode psGetRandomBytes(uint8 *buf, size_t len)
{
    size_t done = 0;
    while (done < len) {
        ssize_t n = getrandom(buf + done, len - done, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            TRACE(TR_GENERAL, "psGetRandomBytes: getrandom failed, errno %d\n", errno);
            memset(buf, 0, len);
            return RC_UNKNOWN_ERROR;
        }
        done += (size_t)n;
    }
    return RC_OK;
}
