// Times of restored directories, put back once the run has written everything into them.
#pragma once
#include "common/ut/hvrc.h"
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

// The directory objects are restored into: its times as they were before the first of them
// went in, put back once, when the run moves on to another directory or ends (both calls
// above put them back first), instead of after every object.
// The parent's attributes: those remembered while its times are still to go back (the
// directory is unchanged but for what the run wrote), else read now. RC_OK or fioGetAttrib's.
RetCode rcReadParentTimes(fileSpec_t *parent, Attrib *attrib);
// The parent's times go back to attrib's later; another directory's still due go back now.
void rcDeferParentTimes(fileSpec_t *parent, const Attrib *attrib);
// Puts back the times still due (before something else is made in a directory).
void rcFlushParentTimes();
// A new name was linked into parent, which puts no times back: when parent's times are due,
// the modification time to put back becomes the link's, as it was when the times went back
// before each link (without the walk that put them back). The times of another directory stay
// due.
void rcParentLinkedInto(fileSpec_t *parent);
