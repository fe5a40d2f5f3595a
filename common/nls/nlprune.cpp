// The pruning pass shared by the error log and the schedule log: read in pieces, kept by date, the rest saved or dropped.
#include "common/nls/nlprune.h"
#include <cstdio>
#include <cstring>
#include "common/unx/psfile.h"
#include "common/ut/switchp.h"

namespace {

// Reads a descriptor in pieces as fgets does: up to and including a newline, at most
// NL_PRUNE_PIECE - 1 bytes.
struct pieceReader {
    int fd;
    char buf[8192];
    uint32 len;
    uint32 pos;
};

// 1 with a piece in out, 0 at the end, -1 on a read error.
int nextPiece(pieceReader *r, char *out)
{
    size_t n = 0;
    while (n < NL_PRUNE_PIECE - 1) {
        if (r->pos == r->len) {
            uint32 got = 0;
            if (psRead(r->fd, r->buf, sizeof r->buf, &got) != 0)
                return -1;
            if (got == 0)
                break;
            r->len = got;
            r->pos = 0;
        }
        char c = r->buf[r->pos++];
        out[n++] = c;
        if (c == '\n')
            break;
    }
    out[n] = '\0';
    return n > 0 ? 1 : 0;
}

int writeAll(int fd, const char *text)
{
    uint32 len = (uint32)strlen(text), done = 0;
    return psWrite(fd, text, len, &done);
}

} // namespace

int nlPruneDate(const char *piece, const nfDate *today, nfDate *date)
{
    char text[NL_PRUNE_DATE_FIELD + 1];
    if (strlen(piece) < NL_PRUNE_DATE_FIELD) {
        snprintf(text, sizeof text, "NotADate");
    } else {
        memcpy(text, piece, NL_PRUNE_DATE_FIELD);
        text[NL_PRUNE_DATE_FIELD] = '\0';
    }
    *date = *today;
    return dateParse(text, date) == 0 ? 1 : 0;
}

void nlPruneDirOf(const char *path, char *dir, size_t size)
{
    const char *slash = strrchr(path, '/');
    size_t len = slash != nullptr ? (size_t)(slash - path) + 1 : 0;
    if (len >= size)
        len = 0;
    memcpy(dir, path, len);
    dir[len] = '\0';
}

int nlPruneCopy(int logFd, int keepFd, int saveFd, unsigned retentionDays, unsigned long *processed,
                unsigned long *pruned)
{
    nfDate today;
    dateLocal(&today);
    static pieceReader reader;      // large buffer; one pruner runs at a time
    reader.fd = logFd;
    reader.len = reader.pos = 0;
    char piece[NL_PRUNE_PIECE];
    bool recentSeen = false;
    int r;
    *processed = *pruned = 0;
    while ((r = nextPiece(&reader, piece)) > 0) {
        (*processed)++;
        nfDate date;
        bool keep;
        if (nlPruneDate(piece, &today, &date)) {
            keep = dateSub(&today, &date) < retentionDays;
            if (keep)
                recentSeen = true;
        } else {
            keep = recentSeen;
        }
        if (keep) {
            if (writeAll(keepFd, piece) != 0)
                return -1;
        } else {
            (*pruned)++;
            if (saveFd >= 0 && writeAll(saveFd, piece) != 0)
                return -1;
        }
        SwitchProcess(0);
    }
    return r < 0 ? -1 : 0;
}
