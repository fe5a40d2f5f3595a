// Times of restored directories, put back once the run has written everything into them.
#pragma once
#include "common/ut/hvtypes.h"

struct fileSpec_t;
struct Attrib;

// Remembers the stored times of a directory just restored. Writing into it later changes its
// modification time, so the run puts the times back at its end (rcApplyDirTimes).
void rcRememberDirTimes(fileSpec_t *dir, const Attrib *attrib);
// Puts back every remembered directory's times, deepest paths first, and forgets them.
void rcApplyDirTimes();
// Forgets them without applying (a run that starts afresh).
void rcForgetDirTimes();
