// Body conventions: outgoing text items, the delimiter rule both ways, sends and answer-stream steps.
#include "common/cu/cubody.h"
#include <cstring>
#include "common/com/sessobj.h"
#include "common/com/sessverb.h"
#include "common/cu/cucvt.h"
#include "common/cu/cuverbs.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

// Builds outgoing verb bodies and takes incoming ones apart, with the session's single buffer as
// the workplace in both directions. A builder opens a writer with cuWriterOnSession, appends text
// items or object names, whose offset and length pairs are set on the way, and hands the finished
// verb to cuSendVerb. On the way back cuRecvAnswer or cuRecvShort fills the same buffer and opens
// a reader, from which cuGetObjName rebuilds path and name. A receive therefore overwrites a verb
// still being built as well as the items of the previous answer, so copy out what must last.
static const char trSrcFile[] = "cubody.cpp";

uint8 *cuPutText(cuVerbWriter *w, uint32 pairAt, const char *text, uint32 flags, uint8 codeSet)
{
    // The text is changed inside the verb after it was appended, so the caller's string stays as
    // it was.
    uint8 *at = cuAppendString(w, pairAt, text);
    if (at == nullptr)
        return nullptr;
    uint32 len = text != nullptr ? (uint32)strlen(text) : 0;
    if (flags & CU_TEXT_UPPER)
        MemUpper(reinterpret_cast<char *>(at), (int)len);
    // Wildcards must be encoded before the code-set conversion. For an EBCDIC server '*' (0x2A)
    // would turn into 0x5C, which EncodePattern no longer recognises, whereas 0x18 and 0x19 pass
    // through Cvt2ServerCS unchanged.
    if (flags & CU_TEXT_PATTERN)
        EncodePattern(at, (int32)len);
    if (flags & CU_TEXT_CONVERT)
        Cvt2ServerCS(codeSet, at, len);
    if (flags & CU_TEXT_OBJNAME)
        CvtObjName2ServerCS(at, len);
    return at;
}

uint8 *cuPutOwnerPattern(cuVerbWriter *w, uint32 pairAt, const char *owner, uint8 codeSet)
{
    if (owner == nullptr || owner[0] == '\0')
        owner = "*";
    return cuPutText(w, pairAt, owner, CU_TEXT_PATTERN | CU_TEXT_CONVERT, codeSet);
}

uint32 cuDelimAdjust(uint32 objType)
{
    if (!slashHack)
        return 0;
    // An adjust of 1 means that one delimiter byte counts with the path instead of the name. The
    // same value has to be used for building and for reading, or names come back with a byte
    // missing or added.
    return (objType == 1 || objType == 2 || objType == 255 || objType == CU_ADJUST_ALWAYS) ? 1 : 0;
}

// With adjust 1, "/home" and "/a.txt" go out as the run "/home/a.txt". The high-level pair covers
// its first 6 bytes, "/home/", and the low-level pair the 5 bytes of "a.txt". No byte moves; just
// the border between the two items does.
RetCode cuPutObjName(cuVerbWriter *w, uint32 hlPairAt, uint32 llPairAt, const char *hl,
                     const char *ll, uint32 adjust)
{
    if (hl == nullptr)
        hl = "";
    if (ll == nullptr)
        ll = "";
    size_t hlLen = strlen(hl), llLen = strlen(ll);
    // The name's first byte is the delimiter that moves to the path's end.
    if (adjust > 1 || llLen < adjust || hlLen + llLen > 0xFFFF) {
        // An error the writer already holds is kept, so the caller sees the first failure.
        if (w->rc == 0)
            w->rc = RC_INVALID_PARM;
        return w->rc;
    }
    uint32 offset = cuDataOffset(w);
    uint8 *run = cuAppend(w, hl, (uint32)hlLen);
    if (run == nullptr || cuAppend(w, ll, (uint32)llLen) == nullptr)
        return w->rc;
    cuPutPair(w, hlPairAt, offset, (uint32)hlLen + adjust);
    cuPutPair(w, llPairAt, offset + (uint32)hlLen + adjust, (uint32)llLen - adjust);
    // Conversion waits until both halves are in place and then covers them in one pass. It swaps
    // byte for byte, so the pairs set above stay right.
    CvtObjName2ServerCS(run, (uint32)(hlLen + llLen));
    return w->rc;
}

RetCode cuPutObjPattern(cuVerbWriter *w, uint32 hlPairAt, uint32 llPairAt, const char *hl,
                        const char *ll, uint32 adjust, char delim)
{
    if (hl == nullptr)
        hl = "";
    if (ll == nullptr)
        ll = "";
    size_t hlLen = strlen(hl), llLen = strlen(ll);
    // The extra 1 reserves room for a delimiter that may be put in between the two halves.
    if (adjust > 1 || hlLen + llLen + 1 > 0xFFFF) {
        if (w->rc == 0)
            w->rc = RC_INVALID_PARM;
        return w->rc;
    }
    uint32 offset = cuDataOffset(w);
    uint8 *run = cuAppend(w, hl, (uint32)hlLen);
    if (run == nullptr)
        return w->rc;
    EncodePattern(run, (int32)hlLen);
    uint32 hlItem = (uint32)hlLen, llShift = 0;
    if (adjust && ll[0] != delim) {
        // The pattern has no delimiter of its own to lend: one is put in for the path.
        if (cuAppend(w, &delim, 1) == nullptr)
            return w->rc;
        hlItem += 1;
    } else if (adjust) {
        hlItem += 1;
        llShift = 1;
    }
    uint8 *llAt = cuAppend(w, ll, (uint32)llLen);
    if (llAt == nullptr)
        return w->rc;
    EncodePattern(llAt, (int32)llLen);
    cuPutPair(w, hlPairAt, offset, hlItem);
    cuPutPair(w, llPairAt, offset + hlItem, (uint32)llLen - llShift);
    // The length is measured from the start of the run to the end of ll, so an inserted delimiter
    // is converted too.
    CvtObjName2ServerCS(run, (uint32)(llAt + llLen - run));
    return w->rc;
}

// bytes as text, each NUL written \x00, cut to fit size.
static void showNul(const uint8 *bytes, uint32 len, char *out, size_t size)
{
    // Keeping o + 5 below size leaves room for a four-byte \x00 and the terminator. With size 8,
    // the bytes 'a', NUL, 'b' give "a\x00" and stop there.
    size_t o = 0;
    for (uint32 i = 0; i < len && o + 5 < size; i++) {
        if (bytes[i] == '\0') {
            memcpy(out + o, "\\x00", 4);
            o += 4;
        } else {
            out[o++] = (char)bytes[i];
        }
    }
    out[o] = '\0';
}

RetCode cuGetObjName(cuVerbReader *r, uint32 hlPairAt, uint32 llPairAt, uint32 adjust,
                     char *path, size_t pathSize, char *name, size_t nameSize)
{
    const uint8 *hl, *ll;
    uint32 hlLen, llLen, hlOff, llOff;
    if (pathSize == 0 || nameSize == 0)
        return RC_PROTOCOL_ERROR;
    path[0] = '\0';
    name[0] = '\0';
    if (cuGetItem(r, hlPairAt, &hl, &hlLen) != 0 || cuGetItem(r, llPairAt, &ll, &llLen) != 0)
        return RC_PROTOCOL_ERROR;
    // The items were checked above; the pairs are read again for the low-level offset, which the
    // delimiter test needs.
    cuGetPair(r, hlPairAt, &hlOff, &hlLen);
    cuGetPair(r, llPairAt, &llOff, &llLen);
    // Taking the delimiter back needs a byte in front of the name and one at the path's end.
    if (hlLen < adjust || llOff < adjust) {
        TRACE(TR_VERBINFO, "cuGetObjName: verb %u: names (%u, %u) and (%u, %u) cannot carry the delimiter.\n",
              r->code, hlOff, hlLen, llOff, llLen);
        r->rc = RC_PROTOCOL_ERROR;
        return RC_PROTOCOL_ERROR;
    }
    // This reverses cuPutObjName: with adjust 1, items of 6 bytes "/home/" and 5 bytes "a.txt"
    // become the path "/home" and the name "/a.txt".
    uint32 pathLen = hlLen - adjust;
    uint32 nameLen = llLen + adjust;
    // Equality is refused as well, because each buffer also has to hold the terminator.
    if (pathLen >= pathSize || nameLen >= nameSize) {
        TRACE(TR_VERBINFO, "cuGetObjName: verb %u: a path of %u or a name of %u bytes is too long.\n",
              r->code, pathLen, nameLen);
        r->rc = RC_PROTOCOL_ERROR;
        return RC_PROTOCOL_ERROR;
    }
    memcpy(path, hl, pathLen);
    path[pathLen] = '\0';
    memcpy(name, ll - adjust, nameLen);
    name[nameLen] = '\0';
    if (memchr(hl, '\0', pathLen) != nullptr || memchr(ll - adjust, '\0', nameLen) != nullptr) {
        // A NUL would cut the name into another object's: shown with \x00 for the refusal.
        showNul(hl, pathLen, path, pathSize);
        showNul(ll - adjust, nameLen, name, nameSize);
        return RC_UNUSABLE_SERVER_NAME;
    }
    CvtObjName2ClientCS(reinterpret_cast<uint8 *>(path), pathLen);
    CvtObjName2ClientCS(reinterpret_cast<uint8 *>(name), nameLen);
    return 0;
}

RetCode cuSendVerb(Sess_o *sess, uint8 *verb, unsigned failMsg)
{
    RetCode rc = sess->sessSendVerb(sess, verb);
    if (rc != 0)
        trNlsLogPrintf(trSrcFile, __LINE__, TR_SESSION, failMsg, (int)rc);
    return rc;
}

void cuWriterOnSession(cuVerbWriter *w, Sess_o *sess, uint32 dataStart)
{
    cuWriterInit(w, sess->sessGetBufferP(sess), sessGetBufferSize(sess), dataStart);
}

// One verb received into the session's buffer with a reader on it (either header).
static RetCode recvOnSession(Sess_o *sess, cuVerbReader *r)
{
    uint8 *buffer = sess->sessGetBufferP(sess);
    uint32 capacity = sessGetBufferSize(sess);
    RetCode rc = sess->sessRecvVerb(sess, buffer, capacity);
    if (rc != 0)
        return rc;
    if (cuReaderInit(r, buffer, capacity) != 0)
        return RC_PROTOCOL_ERROR;
    return 0;
}

RetCode cuRecvShort(Sess_o *sess, cuVerbReader *r)
{
    RetCode rc = recvOnSession(sess, r);
    if (rc != 0)
        return rc;
    // Both header forms pass recvOnSession, but fields read at short-header offsets would be taken
    // from the wrong bytes of a verb with the longer header.
    return r->headerSize == VB_SHORT_HDR ? 0 : (RetCode)RC_PROTOCOL_ERROR;
}

RetCode cuRecvAnswer(Sess_o *sess, uint32 expected, cuVerbReader *r, uint32 *code)
{
    *code = 0;
    RetCode rc = recvOnSession(sess, r);
    if (rc != 0)
        return rc;
    *code = r->code;
    if (r->code == expected)
        return 0;
    if (r->code != VB_EndTxn)
        return RC_PROTOCOL_ERROR;
    // Vote and reason sit at offsets 4 and 5, so the verb must reach at least 6 bytes before they
    // are read.
    if (cuReaderFixed(r, 6) != 0)
        return RC_PROTOCOL_ERROR;
    uint8 vote = cuGetU8(r, 4);
    uint8 reason = cuGetU8(r, 5);
    if (vote == VB_VOTE_COMMIT)
        return RC_FINISHED;
    // An abort that gives no reason must not read as an item delivered.
    return reason != 0 ? (RetCode)reason : (RetCode)RC_PROTOCOL_ERROR;
}
