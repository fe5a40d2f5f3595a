// Error numbers to return codes, by name, and the report of an unexpected one.
#include <gtest/gtest.h>
#include <cerrno>
#include "common/unx/pserrno.h"
#include "common/ut/hvrc.h"
#include "test/common/unx/unx_testutil.h"

TEST(TransErrno, MapsByName)
{
    struct Case {
        int err;
        RetCode rc;
    } cases[] = {
        {ENOENT, RC_FILE_NOT_FOUND},  {EACCES, RC_ACCESS_DENIED},    {EPERM, RC_ACCESS_DENIED},
        {EBUSY, RC_ACCESS_DENIED},    {ENOTDIR, RC_ACCESS_DENIED},   {EISDIR, RC_ACCESS_DENIED},
        {ETXTBSY, RC_ACCESS_DENIED},  {EROFS, RC_ACCESS_DENIED},     {EDEADLK, RC_ACCESS_DENIED},
        {ECONNREFUSED, RC_ACCESS_DENIED}, {E2BIG, RC_NO_MEMORY},     {ENOMEM, RC_NO_MEMORY},
        {ENOBUFS, RC_NO_MEMORY},      {ENOSR, RC_NO_MEMORY},         {EXFULL, RC_NO_MEMORY},
        {EEXIST, RC_FILE_EXISTS},     {ENOSPC, RC_NO_SPACE},         {EDQUOT, RC_NO_SPACE},
        {EAGAIN, RC_WOULD_BLOCK},     {ELOOP, RC_TOO_MANY_LINKS},    {ENAMETOOLONG, RC_NAME_TOO_LONG},
        {ESTALE, RC_STALE_HANDLE},    {EIO, RC_IO_ERROR},            {ETIMEDOUT, RC_IO_ERROR},
        {ECONNRESET, RC_IO_ERROR},    {ENETUNREACH, RC_IO_ERROR},    {EHOSTUNREACH, RC_IO_ERROR},
        {EHOSTDOWN, RC_IO_ERROR},     {EREMOTEIO, RC_IO_ERROR},      {EMFILE, RC_IO_ERROR},
        {ENFILE, RC_IO_ERROR},        {ENODATA, RC_IO_ERROR},        {EPROTO, RC_IO_ERROR},
        {EFBIG, RC_FILE_TOO_BIG},     {EINVAL, RC_UNKNOWN_ERROR},    {EBADF, RC_UNKNOWN_ERROR},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.rc, TransErrno(c.err, "x")) << c.err;
}

TEST(TransErrno, UnexpectedValuesAreReported)
{
    TraceCapture trace({TR_ERROR});
    EXPECT_EQ(RC_UNKNOWN_ERROR, TransErrno(0, "GetFSInfo:statvfs"));
    EXPECT_EQ(RC_UNKNOWN_ERROR, TransErrno(200, "lstat"));
    EXPECT_EQ(RC_FILE_NOT_FOUND, TransErrno(ENOENT, "stat"));
    std::string text = trace.text();
    EXPECT_NE(std::string::npos, text.find("TransErrno: Unexpected error from GetFSInfo:statvfs, errno = 0"));
    EXPECT_NE(std::string::npos, text.find("TransErrno: Unexpected error from lstat, errno = 200"));
    EXPECT_EQ(std::string::npos, text.find("Unexpected error from stat,"));
    EXPECT_NE(std::string::npos, text.find("TransErrno: Received error from stat, errno = 2, rc = 104"));
}
