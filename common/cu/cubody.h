// Body conventions shared by the verb builders and parsers: text items, object names, sends, answer streams.
#pragma once
#include <cstddef>
#include "common/cu/cuverbio.h"
#include "common/ut/hvtypes.h"

struct Sess_o;

// What an outgoing text item goes through, in this order: upper case, pattern wildcards, then the
// conversion (the session's code set, or the object-name one). Archive descriptions and the
// paths of access rules take no conversion flag.
enum {
    CU_TEXT_UPPER = 0x01,
    CU_TEXT_PATTERN = 0x02,
    CU_TEXT_CONVERT = 0x04,            // Cvt2ServerCS with the session's code set
    CU_TEXT_OBJNAME = 0x08             // CvtObjName2ServerCS
};
// Object type that always adjusts (access rules).
enum { CU_ADJUST_ALWAYS = 0x10000 };

// Appends text (null: empty) as an item with its pair at pairAt, transformed by flags; codeSet is
// the session's (attribute 10). The item's bytes in the verb, or null (writer failed).
uint8 *cuPutText(cuVerbWriter *w, uint32 pairAt, const char *text, uint32 flags, uint8 codeSet);
// An owner pattern: absent or empty goes as "*", i.e. the single byte 0x18.
uint8 *cuPutOwnerPattern(cuVerbWriter *w, uint32 pairAt, const char *owner, uint8 codeSet);

// The delimiter rule's adjust: 1 when slashHack is on and the object type is 1, 2 or 255 (or
// CU_ADJUST_ALWAYS), else 0.
uint32 cuDelimAdjust(uint32 objType);
// Inserts, deletes, updates, rebinds: path hl and name ll (which starts with the delimiter when
// adjust is 1) go out as one run of bytes; the delimiter counts as the last byte of the
// high-level name. Object-name conversion. 0, or RC_INVALID_PARM (no room, or a name without
// its delimiter while adjusting).
RetCode cuPutObjName(cuVerbWriter *w, uint32 hlPairAt, uint32 llPairAt, const char *hl,
                     const char *ll, uint32 adjust);
// Queries: high- and low-level patterns, wildcards encoded. When adjusting and ll does not start
// with delim, delim is inserted after hl and belongs to hl.
RetCode cuPutObjPattern(cuVerbWriter *w, uint32 hlPairAt, uint32 llPairAt, const char *hl,
                        const char *ll, uint32 adjust, char delim);
// Answers: the path is the high-level item less its last adjust bytes, the name starts adjust
// bytes before the low-level item (the delimiter comes back to its front). Both as text, names
// converted back. RC_PROTOCOL_ERROR when an item leaves the verb, the high-level length or the
// low-level offset is below adjust, or a result does not fit its buffer; RC_UNUSABLE_SERVER_NAME
// when either item holds a NUL (path and name then show it as \x00).
RetCode cuGetObjName(cuVerbReader *r, uint32 hlPairAt, uint32 llPairAt, uint32 adjust,
                     char *path, size_t pathSize, char *name, size_t nameSize);

// Sends a built verb; a failure is logged with failMsg (the builder's message, taking the code).
RetCode cuSendVerb(Sess_o *sess, uint8 *verb, unsigned failMsg);
// The session's verb buffer as a writer.
void cuWriterOnSession(cuVerbWriter *w, Sess_o *sess, uint32 dataStart);

// Receives one verb into the session's buffer and opens a reader on it: 0, the receive's
// failure, or RC_PROTOCOL_ERROR for bytes that are no short-header verb (answers read with it
// take their fields at the short-header offsets).
RetCode cuRecvShort(Sess_o *sess, cuVerbReader *r);

// One step of a query answer stream, received into the session's buffer and classified:
// 0 the verb has the expected code (r is set on it); RC_FINISHED (121) the server's EndTxn with
// vote commit; the server's reason byte for an EndTxn with vote abort (2: nothing matched; an
// abort without a reason reads as 136); RC_PROTOCOL_ERROR any other verb or a malformed one;
// or the receive's failure. *code gets the code received (0 when none).
RetCode cuRecvAnswer(Sess_o *sess, uint32 expected, cuVerbReader *r, uint32 *code);
