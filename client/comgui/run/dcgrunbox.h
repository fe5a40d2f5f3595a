// The boxes a function's run shows: one by message number, the box of a return code, and the outcome box of a finished run.
#pragma once
#include "common/ut/hvrc.h"

// Box msgno of kind (1 error, 3 information, 4 question) titled by message title (0: the
// application's title): the user's answer, 0 without prompts.
int dcgBox(unsigned short msgno, int kind, unsigned short title = 0);
// The error box of a return code, through the code's message map.
void dcgErrorBox(int rc, unsigned short title = 0);

// One function's outcome boxes; engineError 0 lets that code take its error box as any other.
struct DcgRunBoxes {
    unsigned short done = 0;
    unsigned short stopped = 0;
    unsigned short noMemory = 0;
    unsigned short engineError = 0;
    // The function's own title (its window's), so that the box says which function ended.
    unsigned short title = 0;
};

// The box of a finished run's code: done (information) for 0, stopped for the user's quit, no
// memory, the engine's failure, else the code's error box. What the run does next is the caller's.
void dcgRunOutcomeBox(int rc, const DcgRunBoxes &boxes);
