// Option-error object: where option processing failed (keyword, statement, file, line, code).
#include <cstring>
#include "common/opt/opterror.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlsinfo.h"

// Keeps the record that says where option processing stopped. new_optError allocates it and passes
// it to optErrorReset, which zeroes it and stores the function pointers; the setters then copy
// texts into its fixed arrays. The copies go through boundedCopy and land inside the record, so
// delete_optError has a single block to free.
static const char trSrcFile[] = "opterror.cpp";

optError *new_optError()
{
    optError *err = (optError *)HV_MALLOC(sizeof(optError));
    if (err != nullptr)
        optErrorReset(err);
    return err;
}

void delete_optError(optError *err)
{
    if (err != nullptr)
        HV_FREE(err);
}

void optErrorReset(optError *err)
{
    if (err == nullptr)
        return;
    memset(err, 0, sizeof(*err));
    // The pointers are set after the memset, which would otherwise wipe them.
    err->new_optError = new_optError;
    err->delete_optError = delete_optError;
    err->optErrorReset = optErrorReset;
    err->optErrorLog = optErrorLog;
}

void optErrorLog(optError *) {}

// Copies at most size - 1 bytes, never splitting a multibyte character, and terminates.
static void boundedCopy(char *dst, size_t size, const char *src)
{
    if (src == nullptr) {
        dst[0] = '\0';
        return;
    }
    size_t used = 0;
    const char *p = src;
    while (*p != '\0') {
        int n = nls.CharSize(p);
        // A size below 1 counts as one byte, or the loop would never advance.
        if (n < 1)
            n = 1;
        // One byte stays free for the terminator. With size 1024, 1022 bytes used and a two-byte
        // character next, 1024 exceeds 1023, so the copy ends at 1022 bytes.
        if (used + (size_t)n > size - 1)
            break;
        memcpy(dst + used, p, (size_t)n);
        used += (size_t)n;
        p += n;
    }
    dst[used] = '\0';
}

void optErrorSetKeyword(optError *err, const char *keyword)
{
    if (err != nullptr)
        boundedCopy(err->keyword, sizeof(err->keyword), keyword);
}

void optErrorSetStatement(optError *err, const char *statement)
{
    if (err != nullptr)
        boundedCopy(err->statement, sizeof(err->statement), statement);
}

void optErrorSetFileName(optError *err, const char *fileName)
{
    if (err != nullptr)
        boundedCopy(err->fileName, sizeof(err->fileName), fileName);
}

void optErrorSetStatementInfo(optError *err, const char *keyword, const char *statement,
                              uint32 lineNumber)
{
    if (err == nullptr)
        return;
    optErrorSetKeyword(err, keyword);
    optErrorSetStatement(err, statement);
    err->lineNumber = lineNumber;
}
