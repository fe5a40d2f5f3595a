// Object data reader: an object's Data and ExtendedData payloads, plain or LZW-expanded, into a sink, for the engine and the API alike.
#pragma once
#include "common/ut/hvtypes.h"

struct Expansion;

// Width the expander is started with: 16 reads every stream a writer makes.
enum { OD_EXPAND_BITS = 16 };
// What a stopped reader goes on with (odReadResume).
enum { OD_WAIT_NONE = 0, OD_WAIT_VERB = 1, OD_WAIT_OUTPUT = 2 };

// One object's data as its data verbs bring them. The first payload byte of the object's first
// verb is the compression indicator (0 plain, any other value an LZW stream follows); every
// byte after it goes to the sink, as it came or through the expander, whose output collects in
// the reader's buffer until it is full or the stream ends. A sink may stop the reader (the
// API's buffer is full): what it did not take waits, and odReadResume hands it on. Bytes that
// wait in a verb are read from the verb again, so its buffer stays untouched until then.
typedef struct odReader_t {
    // Takes up to len bytes of the object's data; *taken says how many. 0 goes on (every byte
    // taken); any other code stops the reader with that code, the bytes from *taken on waiting.
    RetCode (*sink)(struct odReader_t *r, const uint8 *bytes, uint32 len, uint32 *taken);
    // Asked before the expander goes on after the sink took a piece of its output (null: there
    // is always room): 0 to go on, else the reader stops with that code and resumes there.
    RetCode (*noRoom)(struct odReader_t *r);
    // One step of the expander into the reader's buffer (odExpandStep by default; a caller may
    // wrap it, to time it or to fail it).
    RetCode (*expand)(struct odReader_t *r, const uint8 *in, uint32 len, uint32 *produced,
                      int *status);
    void *ctx;                         // the caller's, for its methods
    int traceFlag;                     // the trace class of the caller's path
    // A compressed object whose stream does not begin as an LZW stream is read as plain when
    // this is set, as long as the expander took nothing; else that is the expander's failure.
    int plainOnBadMagic;
    Expansion *ex;                     // owned; made for the first compressed object
    uint8 *out;                        // owned: the expander's output area
    uint32 outSize;
    uint32 outHeld;                    // bytes the expander holds in out
    int expandStatus;                  // the expander's status after its last step
    // The object in hand (odReadReset clears these).
    hvBool_t begun;                    // the indicator was read
    hvBool_t compressed;
    hvBool_t fed;                      // the expander took input
    hvBool_t ending;                   // odReadEnd drains the expander
    hvBool_t ended;                    // the stream is complete and all of it was handed on
    hvBool_t expandFailed;             // the last failure was the expander's own
    int waiting;                       // OD_WAIT_*
    const uint8 *left;                 // OD_WAIT_VERB: the verb's bytes not yet taken
    uint32 leftLen;
    uint32 outFrom;                    // OD_WAIT_OUTPUT: the first byte of out not yet taken
} odReader_t;

// A reader whose expander writes into a buffer of outSize bytes (made with the expander, when
// a compressed object first needs it). Null without memory.
odReader_t *new_odReader(uint32 outSize, int traceFlag);
void delete_odReader(odReader_t *r);
// Makes the expander and its buffer now, where a failure must come early: 0 or RC_NO_MEMORY.
RetCode odReadPrepare(odReader_t *r);
// Frees the expander and its buffer; the next compressed object makes them again.
void odReadRelease(odReader_t *r);
// Ready for the next object: nothing begun, nothing waiting.
void odReadReset(odReader_t *r);

// Takes the indicator from the object's first verb when it was not taken yet (an empty payload
// holds none): *payload and *len move past it, and a compressed object's expander is started.
// 0, or RC_NO_MEMORY or the expander's start failure (the object cannot be read).
RetCode odReadBegin(odReader_t *r, const uint8 **payload, uint32 *len);
// The payload of one data verb (the indicator first in the object's first). 0 when all of it
// went (expanded output may still collect in the buffer), the sink's or noRoom's code (the
// reader waits), RC_FINISHED for bytes behind the end of the stream, or the expander's
// failure (expandFailed set): RC_CM_BAD_MAGIC, RC_CM_BITS_TOO_BIG, RC_CM_BAD_STATE.
RetCode odReadVerb(odReader_t *r, const uint8 *payload, uint32 len);
// Bytes that come without an indicator (a range of an object): to the sink as they are, and
// the object counts as begun. 0 or the sink's code (the reader waits).
RetCode odReadPlain(odReader_t *r, const uint8 *bytes, uint32 len);
// The object's end: drains the expander of a compressed object. 0 when the stream is complete
// and all of it went to the sink; else as odReadVerb.
RetCode odReadEnd(odReader_t *r);
// Goes on where the sink or noRoom stopped the reader: 0 when the verb (or, at the end, the
// stream) is all out; else as odReadVerb.
RetCode odReadResume(odReader_t *r);
inline bool odReadWaiting(const odReader_t *r)
{
    return r->waiting != OD_WAIT_NONE;
}

// The expander's own step over the reader's buffer, behind the bytes it holds.
RetCode odExpandStep(odReader_t *r, const uint8 *in, uint32 len, uint32 *produced, int *status);
