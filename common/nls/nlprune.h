// The pass that both log pruners make: dated pieces of a log kept by their age, the rest saved or dropped.
#pragma once
#include <cstddef>
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"

// A log is read in pieces of at most this many bytes (less one), each up to and including a
// newline; a dated piece starts with a date of this many characters.
enum { NL_PRUNE_PIECE = 512, NL_PRUNE_DATE_FIELD = 10 };

// Copies the log at logFd, from its current position, piece by piece: a piece that starts with
// a date less than retentionDays old goes to keepFd, and so does an undated piece after such a
// dated one; every other piece goes to saveFd (-1: dropped). SwitchProcess runs after each
// piece. *processed and *pruned count the pieces. 0, or -1 at the first read or write error.
int nlPruneCopy(int logFd, int keepFd, int saveFd, unsigned retentionDays, unsigned long *processed,
                unsigned long *pruned);
// The directory part of path with its "/" into dir ("" when it has none or dir is too small).
void nlPruneDirOf(const char *path, char *dir, size_t size);
// 1 when piece starts with a date (then in *date; today fills what the text leaves out), else 0.
int nlPruneDate(const char *piece, const nfDate *today, nfDate *date);
