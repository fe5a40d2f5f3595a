// The agent's checks on the segment, the semaphores and the texts a user hands it.
#include "common/tca/tcaproto.h"
#include <cstdio>
#include <cstring>

// The first fact of one object that the agent does not accept, or null.
static bool ownFacts(const TcaIpcFacts &f, const char *what, uint32 realUid, char *why,
                     size_t whySize)
{
    const char *fault = nullptr;
    uint32 shown = 0;
    // The creator is compared as well as the owner because IPC_SET can give an object a new owner
    // but leaves its creator as it was. When both differ, only the creator is reported.
    if (f.creatorUid != realUid) {
        fault = "was made by user";
        shown = f.creatorUid;
    } else if (f.ownerUid != realUid) {
        fault = "belongs to user";
        shown = f.ownerUid;
    }
    if (fault != nullptr) {
        if (why != nullptr)
            snprintf(why, whySize, "the %s %s %u, not by or to user %u who started the agent",
                     what, fault, (unsigned)shown, (unsigned)realUid);
        return false;
    }
    // The mask drops status bits kept in the same word, such as the mark of a segment due for
    // removal: 01600 & 0777 is 0600 and passes, while 0640 is refused.
    if ((f.mode & 0777) != 0600) {
        if (why != nullptr)
            snprintf(why, whySize, "the %s has mode %04o, not 0600: other users may use it", what,
                     (unsigned)(f.mode & 0777));
        return false;
    }
    return true;
}

uint32 tcaCheckPeerWhy(const TcaIpcFacts &segment, const TcaIpcFacts &semaphores, uint32 realUid,
                       int32 parentPid, uint64 need, char *why, size_t whySize)
{
    // Emptied first, so an accepted pair leaves an empty text rather than whatever the caller's
    // buffer held.
    if (why != nullptr && whySize > 0)
        why[0] = '\0';
    // The segment is judged first and || stops at its failure, so the semaphore set's text cannot
    // overwrite the first reason.
    if (!ownFacts(segment, "shared memory segment", realUid, why, whySize) ||
        !ownFacts(semaphores, "semaphore set", realUid, why, whySize))
        return TCA_EXIT_PEER;
    // A process whose parent has ended is usually handed to process 1, so a parent id of 1 or less
    // cannot be the client that made the segment.
    if (parentPid <= 1 || segment.creatorPid != parentPid) {
        if (why != nullptr)
            snprintf(why, whySize,
                     "the shared memory segment was made by process %d, not by the agent's "
                     "parent %d",
                     (int)segment.creatorPid, (int)parentPid);
        return TCA_EXIT_PEER;
    }
    if (segment.size < need) {
        if (why != nullptr)
            snprintf(why, whySize, "the shared memory segment holds %llu bytes, too few for a session",
                     (unsigned long long)segment.size);
        return TCA_EXIT_PEER;
    }
    return 0;
}

uint32 tcaCheckPeer(const TcaIpcFacts &segment, const TcaIpcFacts &semaphores, uint32 realUid,
                    int32 parentPid, uint64 need)
{
    return tcaCheckPeerWhy(segment, semaphores, realUid, parentPid, need, nullptr, 0);
}

bool tcaSpanInside(uint64 offset, uint64 length, uint64 size)
{
    // Testing offset first keeps size - offset from wrapping, where offset + length could. With
    // size 100 and offset 90, length 10 passes and 11 fails; offset 100 passes only with length 0.
    return offset <= size && length <= size - offset;
}

bool tcaTextOk(const char *text, size_t width)
{
    // The search stops at width bytes, so a field without a NUL is refused without reading past
    // it.
    return text != nullptr && width > 0 && memchr(text, '\0', width) != nullptr;
}

bool tcaServerNameOk(const char *name, size_t width)
{
    // Must precede strlen, which would run beyond a field that has no NUL.
    if (!tcaTextOk(name, width))
        return false;
    const size_t len = strlen(name);
    // The ".." test matches anywhere, so "a..b" is refused too; a lone "." needs its own
    // comparison.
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
        // A list of accepted characters, so '/', blanks and non-ASCII bytes fail by matching
        // nothing: "en_US.UTF-8" passes, "en/US" does not.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-' || c == '@';
        if (!plain)
            return false;
    }
    return true;
}
