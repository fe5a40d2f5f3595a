// A compressor for tests that fails (other than by finishing its stream) after a number of data calls.
#pragma once
#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"

namespace {

// The compressor's own data call, and one that fails once failAfterCalls calls went.
RetCode (*realCompress)(Compression *, const uint8 *, uint32, uint8 *, uint32, uint32 *, int *);
int failAfterCalls;
RetCode failingCompress(Compression *c, const uint8 *in, uint32 inLen, uint8 *out, uint32 outLen,
                        uint32 *produced, int *status)
{
    if (--failAfterCalls < 0)
        return RC_CM_BAD_STATE;
    return realCompress(c, in, inLen, out, outLen, produced, status);
}
[[maybe_unused]] Compression *failingCompression()
{
    Compression *c = cmNewCompression();
    if (c != nullptr) {
        realCompress = c->cmCompressData;
        c->cmCompressData = failingCompress;
    }
    return c;
}

} // namespace
