// Translation of a system error number into a client return code.
#pragma once
#include "common/ut/hvtypes.h"

// The client code for errnoValue: RC_NO_MEMORY, RC_FILE_NOT_FOUND, RC_ACCESS_DENIED,
// RC_FILE_EXISTS, RC_NO_SPACE, RC_WOULD_BLOCK, RC_TOO_MANY_LINKS, RC_NAME_TOO_LONG,
// RC_STALE_HANDLE, RC_IO_ERROR, RC_FILE_TOO_BIG, else RC_UNKNOWN_ERROR (logged with where,
// the failing operation, e.g. "GetFSInfo:statvfs").
RetCode TransErrno(int errnoValue, const char *where);
