// The agent's checks on the segment, the semaphores and the texts a user hands it.
#include "common/tca/tcaproto.h"
#include <cstring>

uint32 tcaCheckPeer(const TcaIpcFacts &segment, const TcaIpcFacts &semaphores, uint32 realUid,
                    int32 parentPid, uint64 need)
{
    const bool ok = segment.creatorUid == realUid && segment.ownerUid == realUid &&
                    semaphores.creatorUid == realUid && semaphores.ownerUid == realUid &&
                    (segment.mode & 0777) == 0600 && (semaphores.mode & 0777) == 0600 &&
                    parentPid > 1 && segment.creatorPid == parentPid && segment.size >= need;
    return ok ? 0 : (uint32)TCA_EXIT_PEER;
}

bool tcaSpanInside(uint64 offset, uint64 length, uint64 size)
{
    return offset <= size && length <= size - offset;
}

bool tcaTextOk(const char *text, size_t width)
{
    return text != nullptr && width > 0 && memchr(text, '\0', width) != nullptr;
}

bool tcaServerNameOk(const char *name, size_t width)
{
    if (!tcaTextOk(name, width))
        return false;
    const size_t len = strlen(name);
    if (len == 0 || len > 64 || strstr(name, "..") != nullptr || strcmp(name, ".") == 0)
        return false;
    for (size_t i = 0; i < len; i++) {
        const unsigned char c = (unsigned char)name[i];
        if (c <= ' ' || c >= 0x7F || c == '/')
            return false;
    }
    return true;
}

bool tcaLocaleOk(const char *name, size_t width)
{
    if (!tcaTextOk(name, width))
        return false;
    const size_t len = strlen(name);
    if (len == 0 || len > 63 || strstr(name, "..") != nullptr)
        return false;
    for (size_t i = 0; i < len; i++) {
        const char c = name[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-' || c == '@';
        if (!plain)
            return false;
    }
    return true;
}
