// The destination record's path choice and the path entry's text rules.
#include "client/comgui/restore/dcgrestdst.h"
#include <cstring>
#include "common/nls/nlsinfo.h"
#include "common/unx/psfile.h"

int cgDestPathButton(const DcgRestoreDestOptions *o)
{
    if (o->subtreePath == 1)
        return RESTDEST_BTN_SUBTREE;
    if (o->noBase == 1)
        return RESTDEST_BTN_NOBASE;
    if (o->choice3 == 1)
        return RESTDEST_BTN_NONE;
    return RESTDEST_BTN_COMPLETE;
}

void cgDestSetPathButton(DcgRestoreDestOptions *o, int button)
{
    o->completePath = o->subtreePath = o->noBase = o->choice3 = 0;
    switch (button) {
    case RESTDEST_BTN_SUBTREE: o->subtreePath = 1; break;
    case RESTDEST_BTN_NOBASE: o->noBase = 1; break;
    case RESTDEST_BTN_NONE: o->choice3 = 1; break;
    default: o->completePath = 1; break;
    }
}

int cgDestPreservePath(const DcgRestoreDestOptions *o, bool oneDirectorySelected)
{
    if (o->completePath == 1)
        return 2;
    if (o->subtreePath == 1)
        return 1;
    if (o->noBase == 1)
        return oneDirectorySelected ? 3 : 1;
    return 0;
}

namespace {
// Copies at most size - 1 bytes of src, never ending inside a character.
void boundedCopy(char *out, size_t size, const char *src)
{
    size_t n = 0;
    const char *p = src;
    while (*p) {
        const char *next = nls.CharAdv ? nls.CharAdv(p) : p + 1;
        if (next == p)
            next = p + 1;
        size_t step = static_cast<size_t>(next - p);
        if (n + step > size - 1)
            break;
        n += step;
        p = next;
    }
    memcpy(out, src, n);
    out[n] = '\0';
}
}  // namespace

void cgDestPathShown(const char *destPath, char *out, size_t size)
{
    if (size < 2) {
        if (size)
            out[0] = '\0';
        return;
    }
    if (destPath && destPath[0]) {
        boundedCopy(out, size, destPath);
    } else {
        char cwd[RESTDEST_PATH_SIZE];
        if (psGetCwd(cwd, sizeof cwd) != 0 || !cwd[0])
            strcpy(cwd, "/");
        boundedCopy(out, size, cwd);
    }
    size_t len = strlen(out);
    // Without room for the "/" the text stays as it is rather than naming another directory.
    if (len && out[len - 1] != '/' && len + 1 < size) {
        out[len] = '/';
        out[len + 1] = '\0';
    }
}

void cgDestPathTyped(const char *text, DcgRestoreDestOptions *o)
{
    char buf[RESTDEST_PATH_SIZE];
    boundedCopy(buf, sizeof buf, text ? text : "");
    size_t len = strlen(buf);
    if (len > 1 && buf[len - 1] == '/')
        buf[len - 1] = '\0';
    if (!buf[0])
        strcpy(buf, "/");
    memcpy(o->destPath, buf, strlen(buf) + 1);
}

unsigned cgDestPathCheck(const char *text)
{
    if (!text || !text[0])
        return 0;
    if (text[0] != '/')
        return RESTDEST_MSG_NOT_FULL;
    char walk[RESTDEST_PATH_SIZE];
    boundedCopy(walk, sizeof walk, text);
    // Up from the path to the first part that is there: the restore makes what is below it, which
    // it can only when that part is a directory. "/" is always there.
    for (;;) {
        size_t len = strlen(walk);
        while (len > 1 && walk[len - 1] == '/')
            walk[--len] = '\0';
        psStat_t st;
        if (psStat(walk, 1, &st) == 0)
            return (st.mode & PS_IFMT) == PS_IFDIR ? 0 : RESTDEST_MSG_NOT_DIR;
        char *slash = strrchr(walk, '/');
        if (!slash || strcmp(walk, "/") == 0)
            return 0;
        slash[slash == walk ? 1 : 0] = '\0';
    }
}
