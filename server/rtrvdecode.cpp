// Decodes stored API payloads for range retrieves with the client library's own LZW expander.
#include "server/rtrvdecode.h"

#include <mutex>

#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"

// Turns a stored payload back into plain object bytes in two stages. The first byte selects how
// the rest becomes a stream, either copied as it is or run through the expander. That stream is a
// version byte followed by blocks, whose headers are dropped and whose bodies are joined in order.
// The expander stage runs under one process-wide lock; the block walk works on local data and the
// caller's buffers without it.
[[maybe_unused]] static const char trSrcFile[] = "rtrvdecode.cpp";

namespace srv {

namespace {

// The expander allocates from the client library's heap, which is not made for threads: one
// session expands at a time.
std::mutex expanderLock;

constexpr uint8_t kPlain = 0;
constexpr uint8_t kLzw = 2;
constexpr uint8_t kStreamVersion = 2;
constexpr size_t kBlockHeader = 9;

// Offers the whole input first, then calls with null and length zero until the expander reports
// RC_FINISHED. Output is appended in pieces of at most 64 KiB, so out can hold a partial stream
// when this returns false.
bool expand(const uint8_t *in, size_t n, Bytes &out, std::string &why)
{
    std::lock_guard<std::mutex> hold(expanderLock);
    Expansion *e = cmNewExpansion();
    if (e == nullptr || e->cmInitExpand(e, 16) != 0) {
        cmDeleteExpansion(e);
        why = "no memory for the expander";
        return false;
    }
    Bytes buf(1 << 16);
    bool fed = false, ok = true;
    for (;;) {
        uint32_t produced = 0;
        int status = 0;
        const bool last = fed;
        RetCode rc = e->cmExpandData(e, last ? nullptr : in, last ? 0 : static_cast<uint32_t>(n),
                                     buf.data(), static_cast<uint32_t>(buf.size()), &produced,
                                     &status);
        if (rc != 0 && rc != RC_FINISHED) {
            why = "LZW stream refused (" + std::to_string(rc) + ")";
            ok = false;
            break;
        }
        if (status == CM_STATUS_OUTPUT || rc == RC_FINISHED) {
            out.insert(out.end(), buf.begin(), buf.begin() + produced);
            if (rc == RC_FINISHED)
                break;
            // Waiting output is drained before the end of input is signalled, so fed stays
            // unchanged here.
            continue;
        }
        // All input taken: the next call ends the stream.
        fed = true;
    }
    cmDeleteExpansion(e);
    return ok;
}

}  // namespace

bool decodeStoredPayload(const Bytes &payload, Bytes &content, std::string &why)
{
    content.clear();
    if (payload.empty())
        return true;
    Bytes stream;
    if (payload[0] == kPlain) {
        stream.assign(payload.begin() + 1, payload.end());
    } else if (payload[0] == kLzw) {
        if (!expand(payload.data() + 1, payload.size() - 1, stream, why))
            return false;
    } else {
        why = "unknown compression byte " + std::to_string(payload[0]);
        return false;
    }
    if (stream.empty())
        return true;
    if (stream[0] != kStreamVersion) {
        why = "object data stream of version " + std::to_string(stream[0]);
        return false;
    }
    size_t at = 1;
    while (at < stream.size()) {
        if (stream.size() - at < kBlockHeader) {
            why = "block header cut off";
            return false;
        }
        // The header's first byte is skipped and the length follows, high half first. With a
        // header at 1 and a length of 5, the body is bytes 10 to 14 and the next header starts at
        // 15.
        uint64_t len = static_cast<uint64_t>(getU32(&stream[at + 1])) << 32 | getU32(&stream[at + 5]);
        at += kBlockHeader;
        // All ones: the block runs to the end of the stream.
        uint64_t left = stream.size() - at;
        // Comparing len with what is left, instead of adding it to at, cannot wrap around for a
        // huge length.
        if (len == ~static_cast<uint64_t>(0)) {
            len = left;
        } else if (len > left) {
            why = "block cut off";
            return false;
        }
        content.insert(content.end(), stream.begin() + static_cast<long>(at),
                       stream.begin() + static_cast<long>(at + len));
        at += static_cast<size_t>(len);
    }
    return true;
}

}  // namespace srv
