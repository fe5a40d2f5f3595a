// hvkdes: enciphers or deciphers standard input with the DES cipher object, or derives a key.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/ut/descrypt.h"
#include "common/ut/deskeys.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "hvkdes.cpp";

namespace {

// Exit statuses: a failure on the data, and a command line that makes no sense.
enum { EXIT_DATA = 1, EXIT_USAGE = 2 };

// A multiple of the block length, so every buffer but the last holds whole blocks.
const uint32 bufSize = 64 * 1024;
static_assert(bufSize % desBlockLen == 0);

void usage(const char *why)
{
    fprintf(stderr, "hvkdes: %s\n"
            "usage: hvkdes -e|-d -k KEYHEX [-i IVHEX]   encipher or decipher standard input\n"
            "       hvkdes -p PASSWORD                  print the key derived from PASSWORD\n"
            "  KEYHEX, IVHEX  8 bytes as 16 hexadecimal digits; the vector defaults to the\n"
            "                 one the client and the server chain from\n"
            "  The output is as long as the input: a last partial block is XORed with the\n"
            "  encipherment of the cipher block before it.\n",
            why);
    exit(EXIT_USAGE);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly 16 hexadecimal digits into 8 bytes, or a usage error naming the option.
void parseHex8(const char *text, const char *what, uint8 *out)
{
    bool ok = strlen(text) == 2 * desKeyLen;
    for (uint32 i = 0; ok && i < desKeyLen; i++) {
        const int hi = hexDigit(text[2 * i]), lo = hexDigit(text[2 * i + 1]);
        ok = hi >= 0 && lo >= 0;
        if (ok)
            out[i] = (uint8)(hi << 4 | lo);
    }
    if (!ok) {
        char why[96];
        snprintf(why, sizeof why, "%s must be 16 hexadecimal digits", what);
        usage(why);
    }
}

[[noreturn]] void fail(const char *what)
{
    fprintf(stderr, "hvkdes: %s\n", what);
    exit(EXIT_DATA);
}

uint32 readChunk(uint8 *buf, uint32 size)
{
    size_t n = fread(buf, 1, size, stdin);
    if (n < size && ferror(stdin)) {
        fprintf(stderr, "hvkdes: cannot read standard input: %s\n", strerror(errno));
        exit(EXIT_DATA);
    }
    return (uint32)n;
}

void writeOut(const uint8 *buf, uint32 n)
{
    if (n && fwrite(buf, 1, n, stdout) != n) {
        fprintf(stderr, "hvkdes: cannot write standard output: %s\n", strerror(errno));
        exit(EXIT_DATA);
    }
}

// CBC runs across buffers: each full buffer is whole blocks and passes its last cipher
// block on as the next vector, so only the true end of the input meets the tail rule.
void cipherStream(CryptObj *obj, int mode, const uint8 *key, uint8 *chain)
{
    std::vector<uint8> buf(bufSize);
    for (;;) {
        const uint32 n = readChunk(buf.data(), bufSize);
        uint8 lastIn[desBlockLen];
        if (n == bufSize)
            memcpy(lastIn, buf.data() + n - desBlockLen, desBlockLen);
        obj->desCipherData(obj, mode, key, chain, buf.data(), n);
        writeOut(buf.data(), n);
        if (n < bufSize)
            break;
        // The next vector is the last cipher block: the output's when enciphering, the
        // input's when deciphering.
        memcpy(chain, mode == DES_DECIPHER ? lastIn : buf.data() + n - desBlockLen, desBlockLen);
    }
    explicit_bzero(buf.data(), buf.size());
    if (fflush(stdout) != 0) {
        fprintf(stderr, "hvkdes: cannot write standard output: %s\n", strerror(errno));
        exit(EXIT_DATA);
    }
}

} // namespace

int main(int argc, char **argv)
{
    int mode = -1;
    const char *keyText = nullptr, *ivText = nullptr, *password = nullptr;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (strcmp(a, "-e") == 0 || strcmp(a, "-d") == 0) {
            if (mode >= 0)
                usage("give one of -e and -d");
            mode = a[1] == 'e' ? DES_ENCIPHER : DES_DECIPHER;
        } else if (strcmp(a, "-k") == 0 || strcmp(a, "-i") == 0 || strcmp(a, "-p") == 0) {
            if (i + 1 >= argc) {
                char why[64];
                snprintf(why, sizeof why, "%s needs a value", a);
                usage(why);
            }
            const char **slot = a[1] == 'k' ? &keyText : a[1] == 'i' ? &ivText : &password;
            if (*slot) {
                char why[64];
                snprintf(why, sizeof why, "%s given twice", a);
                usage(why);
            }
            *slot = argv[++i];
        } else {
            char why[160];
            snprintf(why, sizeof why, "unknown argument \"%.100s\"", a);
            usage(why);
        }
    }

    CryptObj *obj = nullptr;
    uint8 key[desKeyLen], chain[desBlockLen];
    if (password) {
        if (mode >= 0 || keyText || ivText)
            usage("-p takes no other option");
        obj = new_CryptObj();
        if (obj == nullptr)
            fail("out of memory");
        RetCode rc = obj->desUtEncKey(obj, password, (uint32)strlen(password), key);
        if (rc == RC_INVALID_PARM)
            fail("the password must not be empty");
        if (rc != RC_OK)
            fail("no key derived from the password");
        for (uint8 b : key)
            printf("%02X", b);
        printf("\n");
        if (fflush(stdout) != 0)
            fail("cannot write standard output");
    } else {
        if (mode < 0)
            usage("give one of -e, -d and -p");
        if (keyText == nullptr)
            usage("-k KEYHEX is needed");
        parseHex8(keyText, "KEYHEX", key);
        if (ivText)
            parseHex8(ivText, "IVHEX", chain);
        else
            memcpy(chain, desFixedIV, desBlockLen);
        obj = new_CryptObj();
        if (obj == nullptr)
            fail("out of memory");
        cipherStream(obj, mode, key, chain);
    }
    explicit_bzero(key, sizeof key);
    explicit_bzero(chain, sizeof chain);
    delete_CryptObj(obj);
    return 0;
}
