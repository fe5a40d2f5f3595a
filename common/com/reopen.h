// Re-opening a lost session within COMMRESTARTDURATION, with a callback that reports each phase.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;

// Phases the callback is told of.
enum {
    REOPEN_PHASE_START = 1,            // before anything is tried; answer 140 to go on
    REOPEN_PHASE_WAIT = 2,             // once a second before an attempt, text = time left; 140 goes on
    REOPEN_PHASE_NOTICE = 3,           // re-opened, but the server answered with result 19
    REOPEN_PHASE_DONE = 4,             // re-opened
    REOPEN_PHASE_GAVE_UP = 5,
    REOPEN_PHASE_ATTEMPT = 6           // just before each attempt, text = its number; 140 goes on
};
// Room of the text handed to the callback.
enum { REOPEN_TEXT_SIZE = 64 };

typedef uint32 (*reopenCallback_t)(Sess_o *sess, uint8 phase, void *data, char *text);

// Waits and signs on again for as long as the options allow. 0 only when the session is signed
// on again; 500 when re-opening is off, ran out of time, or the callback stopped it with 0; 69
// when the server answered the new sign-on with result 19 (session closed); the callback's
// other answers; or the positive code of a sign-on the server refused.
RetCode ReopenSess(Sess_o *sess, reopenCallback_t callback, void *data);
