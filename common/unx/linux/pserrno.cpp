// System error numbers to client return codes, by error name.
#include "common/unx/pserrno.h"
#include <cerrno>
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Turns system error numbers into client return codes and reports them. TransErrno is the entry
// point: it maps the number through mapErrno, then logs and traces the outcome.
static const char trSrcFile[] = "pserrno.cpp";

// Cases go by name because the numbers differ between platforms. Several errors share one code, so
// the original errno cannot be recovered from the result. On Linux EWOULDBLOCK equals EAGAIN and
// is covered by that case; adding it would be a duplicate label.
static RetCode mapErrno(int e)
{
    switch (e) {
    case E2BIG: case ENOMEM: case EXFULL: case ENOSR: case ENOBUFS:
        return RC_NO_MEMORY;
    case ENOENT:
        return RC_FILE_NOT_FOUND;
    case EPERM: case EACCES: case EBUSY: case ENOTDIR: case EISDIR: case ETXTBSY: case EROFS:
    case EDEADLK: case ECONNREFUSED:
        return RC_ACCESS_DENIED;
    case EEXIST:
        return RC_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT:            // the user's quota is this user's full disk
        return RC_NO_SPACE;
    case EAGAIN:
        return RC_WOULD_BLOCK;
    case ELOOP:
        return RC_TOO_MANY_LINKS;
    case ENAMETOOLONG:
        return RC_NAME_TOO_LONG;
    case ESTALE:
        return RC_STALE_HANDLE;
    case EIO: case ENFILE: case EMFILE: case ENODATA: case ETIME: case ENOLINK: case ECOMM:
    case EPROTO: case ENETDOWN: case ENETUNREACH: case ENETRESET: case ECONNABORTED:
    case ECONNRESET: case EREMOTEIO: case ETIMEDOUT: case EHOSTDOWN: case EHOSTUNREACH:
        return RC_IO_ERROR;
    case EFBIG:
        return RC_FILE_TOO_BIG;
    default:
        return RC_UNKNOWN_ERROR;
    }
}

// The error is passed by value, so the logging here cannot disturb it. An unmapped number, such as
// EINVAL or 0, is logged whatever the trace flags say; the second message appears only with one of
// the two flags on.
RetCode TransErrno(int errnoValue, const char *where)
{
    const char *op = where ? where : "";
    RetCode rc = mapErrno(errnoValue);
    if (rc == RC_UNKNOWN_ERROR)
        trLogPrintf(trSrcFile, __LINE__, TR_ERROR,
                    "TransErrno: Unexpected error from %s, errno = %d\n", op, errnoValue);
    if (Trace[TR_FILEOPS] || Trace[TR_ERROR])
        trPrintf(trSrcFile, __LINE__, "TransErrno: Received error from %s, errno = %d, rc = %d\n",
                 op, errnoValue, (int)rc);
    return rc;
}
