// Verb header parsing with the server's length limits, and a framer over memory.
#include "server/framing.h"

// Turns raw bytes into verbs, checking the magic byte and the declared length before a verb is
// copied. StreamFramer::next runs parseShortHeader, then parseExtended when the short header asks
// for it, and finally verbFromWire. Both wire forms end up in the same image layout, so body
// offsets do not depend on how a verb arrived.
[[maybe_unused]] static const char trSrcFile[] = "framing.cpp";

namespace srv {

const char *frameErrorText(FrameError e)
{
    switch (e) {
    case FrameError::none: return "no error";
    case FrameError::badMagic: return "bad magic byte";
    case FrameError::tooShort: return "length below the header";
    case FrameError::tooLong: return "length above the limit";
    }
    return "?";
}

FrameError parseShortHeader(const uint8_t *h4, size_t limit, FrameHeader &out, bool &needMore)
{
    needMore = false;
    if (h4[3] != kVerbMagic)
        return FrameError::badMagic;
    // The length in bytes 0-1 is not looked at and `out` stays untouched: in this form the code
    // and length sit in bytes 4-11.
    if (h4[2] == vExtendedMark) {
        needMore = true;
        return FrameError::none;
    }
    out.code = h4[2];
    out.length = getU16(h4);
    out.headerSize = kShortHeader;
    // This lower bound also keeps StreamFramer::next moving, since a length of 0 would leave pos_
    // where it is.
    if (out.length < kShortHeader)
        return FrameError::tooShort;
    if (out.length > limit)
        return FrameError::tooLong;
    return FrameError::none;
}

FrameError parseExtended(const uint8_t *h12, size_t limit, FrameHeader &out)
{
    if (h12[3] != kVerbMagic)
        return FrameError::badMagic;
    out.code = getU32(h12 + 4);
    out.length = getU32(h12 + 8);
    out.headerSize = kExtendedHeader;
    if (out.length < kExtendedHeader)
        return FrameError::tooShort;
    if (out.length > limit)
        return FrameError::tooLong;
    return FrameError::none;
}

Verb verbFromWire(const uint8_t *p, size_t n, const FrameHeader &h)
{
    Verb v;
    v.code = h.code;
    v.wireLength = h.length;
    v.headerSize = h.headerSize;
    v.image.assign(kShortHeader, 0);
    if (n > h.headerSize)
        v.image.insert(v.image.end(), p + h.headerSize, p + n);
    // Short-form header fields, so a logged image reads like the wire.
    putU16(&v.image[0], static_cast<uint16_t>(v.image.size() > 0xFFFF ? 0 : v.image.size()));
    // A code such as 300 does not fit in this byte, so the mark stands here and v.code holds the
    // real value.
    v.image[2] = static_cast<uint8_t>(h.code <= 255 ? h.code : vExtendedMark);
    v.image[3] = kVerbMagic;
    return v;
}

int StreamFramer::next(Verb &verb, FrameError &error)
{
    error = FrameError::none;
    if (length_ - pos_ < kShortHeader)
        return 0;
    const uint8_t *p = data_ + pos_;
    FrameHeader h;
    bool more = false;
    error = parseShortHeader(p, limit_, h, more);
    if (error != FrameError::none)
        return -1;
    if (more) {
        if (length_ - pos_ < kExtendedHeader)
            return 0;
        error = parseExtended(p, limit_, h);
        if (error != FrameError::none)
            return -1;
    }
    // pos_ has not moved yet, so a cut-off verb gives 0 again on a further call.
    if (length_ - pos_ < h.length)
        return 0;
    verb = verbFromWire(p, h.length, h);
    pos_ += h.length;
    return 1;
}

}  // namespace srv
