// Verb framing: the two header forms and the session's send, receive and flush of whole verbs.
#pragma once
#include "common/com/sessobj.h"
#include "common/unx/psfield.h"

// Short header: u16 total length, u8 code (never 8), u8 magic. Extended header: u16 0, u8 8,
// u8 magic, u32 code, u32 total length. Totals include the header.
enum : uint32 {
    VB_SHORT_HDR = 4,
    VB_EXT_HDR = 12,
    VB_MAGIC = 0xA5,
    VB_EXT_MARKER = 8,
    VB_SHORT_MAX = 0xFFFF,
    VB_DATA_MAX = 32768,               // largest short Data verb the client builds
    VB_EXT_DATA_MAX = 1048576          // largest ExtendedData verb the client builds
};
// Feedback phases.
enum { SESS_FB_DONE = 0, SESS_FB_SEND = 1, SESS_FB_RECV = 2 };

// Header fields of a verb whose header bytes (4, or 12 when extended) are present.
inline hvBool_t vbIsExtended(const uint8 *verb)
{
    return verb[2] == VB_EXT_MARKER;
}
inline uint32 vbHeaderSize(const uint8 *verb)
{
    return vbIsExtended(verb) ? VB_EXT_HDR : VB_SHORT_HDR;
}
inline uint32 vbCode(const uint8 *verb)
{
    return vbIsExtended(verb) ? GetFour(verb + 4) : verb[2];
}
inline uint32 vbLength(const uint8 *verb)
{
    return vbIsExtended(verb) ? GetFour(verb + 8) : GetTwo(verb);
}

// Writes the whole verb (length from its own header); output may stay buffered. 0, 136 when the
// state forbids traffic or the header is not a verb's, else the communication code (session
// closed, error flag set).
RetCode sessSendVerb(Sess_o *sess, uint8 *verb);
// Reads exactly one verb into buffer (capacity bytes): at most three reads. 136 for a bad magic
// byte or a declared length below the header or above capacity (session closed, error flag set).
// The buffer is only written, never read back: it may lie in memory another process can write.
RetCode sessRecvVerb(Sess_o *sess, uint8 *buffer, uint32 capacity);
RetCode sessFlushVerb(Sess_o *sess);
void sessSetFeedBackRtn(Sess_o *sess, sessFeedBackRtn_t routine, void *argument);
void SessSetVBXlate(Sess_o *sess, sessVerbName_t routine);
