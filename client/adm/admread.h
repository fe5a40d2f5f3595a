// The answer reader: the bytes of an administrator command's answer stream, across its verbs.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;

// One answer's reader. The stream's records may be split across verbs at any byte; the reader
// keeps its place in the current verb between calls.
struct admReader_t {
    // The next verb's stream bytes (cuGetAdmCmdResp); tests put their own in place.
    RetCode (*nextVerb)(admReader_t *r, const uint8 **data, uint32 *length);
    // What a failed receive does before its code goes up (null: nothing). The client's slot
    // reports it and starts a new session, or ends the program outside interactive mode.
    int (*onFailure)(admReader_t *r, int code);
    Sess_o *sess;
    const uint8 *pos;
    uint32 left;
    // Set once the answer stopped before its end record: what is left of it must never be read
    // as the next command's answer.
    int broken;
};

// A reader over sess with the client's verb routine and failure handling.
void admReaderInit(admReader_t *r, Sess_o *sess);
// Copies the next count bytes into dst (null: they are dropped): 0, the code of a failed
// receive (after onFailure), or -1 when the session could not be started again.
int GetResponseBytes(admReader_t *r, void *dst, uint32 count);
