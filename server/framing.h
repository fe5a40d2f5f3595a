// Verb framing: the short and extended headers and the length limits the server enforces.
#pragma once
#include <cstddef>
#include <cstdint>

#include "server/verbcodes.h"
#include "server/wire.h"

namespace srv {

inline constexpr uint8_t kVerbMagic = 0xA5;
inline constexpr size_t kShortHeader = 4;
inline constexpr size_t kExtendedHeader = 12;
// The client's verb buffer: 32 KB plus 8, or 1 MB plus 8 with large buffers.
inline constexpr size_t kSmallVerbLimit = 32776;
inline constexpr size_t kLargeVerbLimit = 1048584;

enum class FrameError {
    none,
    badMagic,     // byte 3 is not 0xA5
    tooShort,     // declared length below the header
    tooLong,      // declared length above the limit of the session
};
const char *frameErrorText(FrameError e);

struct FrameHeader {
    uint32_t code = 0;
    size_t length = 0;      // total, header included
    size_t headerSize = 0;  // 4 or 12
};

// One received verb. `image` holds it in the short-header layout whatever form it came
// in: 4 header bytes, then the body, so fixed-part offsets are those of the layouts.
struct Verb {
    uint32_t code = 0;
    size_t wireLength = 0;
    size_t headerSize = 0;
    Bytes image;
    size_t bodyLength() const { return image.size() - kShortHeader; }
};
// Builds the short-layout image of a whole verb as received (header included).
Verb verbFromWire(const uint8_t *p, size_t n, const FrameHeader &h);

// Checks the first 4 bytes; when they announce the extended form, `needMore` is set and
// the caller reads 8 more bytes and calls parseExtended with all 12.
FrameError parseShortHeader(const uint8_t *h4, size_t limit, FrameHeader &out, bool &needMore);
FrameError parseExtended(const uint8_t *h12, size_t limit, FrameHeader &out);

// Splits an in-memory byte stream into verbs: the framing reader without a socket.
class StreamFramer {
public:
    StreamFramer(const uint8_t *data, size_t length, size_t limit)
        : data_(data), length_(length), limit_(limit) {}
    // 1 = a whole verb in `verb`; 0 = the stream ended (possibly inside a verb);
    // -1 = a framing error, in `error`.
    int next(Verb &verb, FrameError &error);

private:
    const uint8_t *data_;
    size_t length_;
    size_t limit_;
    size_t pos_ = 0;
};

}  // namespace srv
