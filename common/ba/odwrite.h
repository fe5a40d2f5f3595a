// Object data writer: an object's data as Data verbs, plain or LZW-compressed, for the engine and the API alike.
#pragma once
#include "common/ut/hvtypes.h"

struct Sess_o;
struct Compression;

// Header of a data verb whose payload of count bytes stands behind it: an ExtendedData verb
// when headerLen is the extended header's length, else a short Data verb.
void odPutDataHeader(uint8 *verb, uint32 headerLen, uint32 count);
// Header length of the session's data verbs: extended once large buffers are agreed.
uint32 odHeaderLen(Sess_o *sess);

// One object's data. The first payload byte of the object's first verb is the compression
// indicator; the rest is the caller's bytes as they come, plain or through the compressor.
// The verb is built in place in verb (the session's buffer), so a plain sender can read its
// bytes straight into it (odPlainArea) and a compressed one keeps the compressor's output
// there between calls. A writer is used for one mode only.
typedef struct odWriter_t {
    // Sends the verb of total bytes (header included) that stands in verb: 0 or the failure.
    RetCode (*sendVerb)(struct odWriter_t *w, uint32 total);
    // Called before each verb goes (null: nothing): 0 to go on, else that code ends the write.
    // The API answers a due Confirm here.
    RetCode (*beforeSend)(struct odWriter_t *w);
    void *ctx;                         // the caller's, for its methods
    Sess_o *sess;                      // the default sendVerb sends through it
    uint8 *verb;
    uint32 headerLen;
    uint32 room;                       // payload bytes of one verb
    uint8 indicator;                   // the object's first payload byte
    hvBool_t leadPending;              // the indicator is still to go
    hvBool_t sentAny;                  // at least one verb went
    // Compressed: output bigger than the input so far is an error (grewRc) unless always.
    int compressAlways;
    RetCode grewRc;
    hvBool_t grewNoted;
    int traceFlag;                     // the trace class of the caller's path
    Compression *cm;                   // owned; null for plain
    uint8 *out;                        // where the compressor writes next
    uint32 outRoom;
    hvBool_t finished;                 // the compressed stream is complete
    hvBool_t cmFailed;                 // odCompress's failure was the compressor's own
    uint64 bytesIn;                    // bytes taken from the caller
    uint64 bytesOut;                   // payload bytes sent, the indicator included
} odWriter_t;

// A writer over the verb buffer; sendVerb sends through sess. Null without memory.
odWriter_t *new_odWriter(Sess_o *sess, uint8 *verb, uint32 headerLen, uint32 room,
                         uint8 indicator, int traceFlag);
void delete_odWriter(odWriter_t *w);

// Plain: where the next verb's bytes go and how many fit (room less the indicator while it is
// pending). odPlainSend sends the count bytes put there as one verb.
uint8 *odPlainArea(odWriter_t *w, uint32 *fits);
RetCode odPlainSend(odWriter_t *w, uint32 count);

// Compressed: takes the compressor (owned from now on, even on failure) and starts its stream
// of the given width. RC_NO_MEMORY when cm is null or has no memory for its tables.
RetCode odStartLzw(odWriter_t *w, Compression *cm, int bits);
// Feeds len bytes to the compressor and sends every verb it fills; in null ends the stream
// and sends the rest. 0, grewRc by the grew rule, the compressor's failure (cmFailed set;
// never RC_FINISHED), or that of beforeSend or of a verb.
RetCode odCompress(odWriter_t *w, const uint8 *in, uint32 len);
