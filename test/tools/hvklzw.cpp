// hvklzw: compresses or expands standard input through the LZW stream objects, in chunks.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/ut/cmcompr.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "hvklzw.cpp";

namespace {

const long maxChunk = 1L << 20;

// Exit statuses: a stream or I/O failure, and a command line that makes no sense.
enum { EXIT_DATA = 1, EXIT_USAGE = 2 };

void usage(const char *why)
{
    fprintf(stderr, "hvklzw: %s\n"
            "usage: hvklzw -c [-b BITS] [-s CHUNK]   compress standard input\n"
            "       hvklzw -d [-b BITS] [-s CHUNK]   expand standard input\n"
            "  BITS   widest code, 9..16 (default 12 to compress, 16 to expand; the\n"
            "         compressor stops at 12, the expander refuses wider streams)\n"
            "  CHUNK  bytes of each input and output buffer handed to the stream object,\n"
            "         1..1048576 (default 65536; the compressor's output buffer is at\n"
            "         least %u bytes)\n",
            why, (unsigned)cmMinCompressOut);
    exit(EXIT_USAGE);
}

// A whole decimal number within lo..hi, or a usage error.
long number(const char *text, const char *what, long lo, long hi)
{
    char *end = nullptr;
    errno = 0;
    long v = strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) {
        char why[128];
        snprintf(why, sizeof why, "%s must be a number from %ld to %ld, not \"%s\"", what, lo, hi, text);
        usage(why);
    }
    return v;
}

[[noreturn]] void fail(const char *fmt, const char *arg)
{
    fprintf(stderr, "hvklzw: ");
    fprintf(stderr, fmt, arg);
    fputc('\n', stderr);
    exit(EXIT_DATA);
}

const char *streamError(RetCode rc)
{
    switch (rc) {
    case RC_CM_BAD_MAGIC:    return "not an LZW stream (bad magic or width byte)";
    case RC_CM_BITS_TOO_BIG: return "stream is wider than the widest code allowed (-b)";
    case RC_CM_BAD_STATE:    return "corrupt or truncated stream";
    case RC_NO_MEMORY:       return "out of memory";
    case RC_INVALID_PARM:    return "output buffer refused by the stream object";
    default:                 return "unexpected return code from the stream object";
    }
}

// Fills the buffer from standard input; short only at the end of the input.
uint32 readChunk(uint8 *buf, uint32 size)
{
    size_t n = fread(buf, 1, size, stdin);
    if (n < size && ferror(stdin))
        fail("cannot read standard input: %s", strerror(errno));
    return (uint32)n;
}

void writeOut(const uint8 *buf, uint32 n)
{
    if (n && fwrite(buf, 1, n, stdout) != n)
        fail("cannot write standard output: %s", strerror(errno));
}

using DataCall = RetCode (*)(void *obj, const uint8 *in, uint32 inLen, uint8 *out, uint32 outLen,
                             uint32 *produced, int *status);

RetCode compressCall(void *obj, const uint8 *in, uint32 inLen, uint8 *out, uint32 outLen,
                     uint32 *produced, int *status)
{
    Compression *c = (Compression *)obj;
    return c->cmCompressData(c, in, inLen, out, outLen, produced, status);
}

RetCode expandCall(void *obj, const uint8 *in, uint32 inLen, uint8 *out, uint32 outLen,
                   uint32 *produced, int *status)
{
    Expansion *e = (Expansion *)obj;
    return e->cmExpandData(e, in, inLen, out, outLen, produced, status);
}

// Drives one stream through the resumable protocol. The input buffer is refilled only when
// the object asks for input: until then it may still read from it. After status 2 the
// output buffer goes back unchanged, since the object fills it on; after status 3 its
// bytes are written and it counts as empty.
void pump(void *obj, DataCall call, uint32 inSize, uint32 outSize)
{
    std::vector<uint8> in(inSize), out(outSize);
    uint32 inLen = readChunk(in.data(), inSize);
    bool ended = inLen == 0;
    for (;;) {
        uint32 produced = 0;
        int status = 0;
        RetCode rc = call(obj, inLen ? in.data() : nullptr, inLen, out.data(), outSize, &produced, &status);
        if (rc != RC_OK && rc != RC_FINISHED)
            fail("%s", streamError(rc));
        if (status == CM_STATUS_DONE)
            break;
        if (produced > outSize)
            fail("%s", "stream object reported more output than its buffer holds");
        if (status == CM_STATUS_OUTPUT) {
            writeOut(out.data(), produced);
        } else if (status == CM_STATUS_NEED_INPUT) {
            // An object that wants more after it was told of the end would loop for ever.
            if (ended)
                fail("%s", "stream object asked for input after the end of the input");
            inLen = readChunk(in.data(), inSize);
            ended = inLen == 0;
        } else {
            fail("%s", "stream object returned an unknown status");
        }
    }
    if (fflush(stdout) != 0)
        fail("cannot write standard output: %s", strerror(errno));
}

} // namespace

int main(int argc, char **argv)
{
    int mode = 0;
    long bits = 0, chunk = 65536;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (strcmp(a, "-c") == 0 || strcmp(a, "-d") == 0) {
            if (mode)
                usage("give one of -c and -d");
            mode = a[1];
        } else if (strcmp(a, "-b") == 0 || strcmp(a, "-s") == 0) {
            if (i + 1 >= argc) {
                char why[64];
                snprintf(why, sizeof why, "%s needs a value", a);
                usage(why);
            }
            if (a[1] == 'b')
                bits = number(argv[++i], "BITS", 9, 16);
            else
                chunk = number(argv[++i], "CHUNK", 1, maxChunk);
        } else {
            char why[160];
            snprintf(why, sizeof why, "unknown argument \"%.100s\"", a);
            usage(why);
        }
    }
    if (!mode)
        usage("give one of -c and -d");

    const uint32 inSize = (uint32)chunk;
    if (mode == 'c') {
        Compression *c = cmNewCompression();
        if (c == nullptr)
            fail("%s", streamError(RC_NO_MEMORY));
        RetCode rc = c->cmInitCompress(c, bits ? (int)bits : 12);
        if (rc != RC_OK)
            fail("%s", streamError(rc));
        const uint32 outSize = inSize < cmMinCompressOut ? cmMinCompressOut : inSize;
        pump(c, compressCall, inSize, outSize);
        cmDeleteCompression(c);
    } else {
        Expansion *e = cmNewExpansion();
        if (e == nullptr)
            fail("%s", streamError(RC_NO_MEMORY));
        RetCode rc = e->cmInitExpand(e, bits ? (int)bits : 16);
        if (rc != RC_OK)
            fail("%s", streamError(rc));
        pump(e, expandCall, inSize, inSize);
        cmDeleteExpansion(e);
    }
    return 0;
}
