// Object data stream throughput: a file streamed out and back in, beside a plain read/write copy of the same file.
// usage: fio_bench [MB] [directory]   (1024 MB in $TMPDIR or /tmp by default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <string>
#include <unistd.h>
#include <vector>
#include "common/filem/fmspec.h"
#include "common/fio/fiostrm.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"

// Times three passes over one generated file: a plain read/write copy, a streaming through fioRead
// into a second file, and a fioWrite of that stream into a restored file. main sets up a private
// directory, the option object and the source's attributes, then runs the passes in that order,
// since each round's restore reads the stream file the same round has just written. The passes
// move CHUNK bytes at a time, so the gap to the plain copy is the cost of the fio calls. The
// report is printed only after the restored file has matched the source.
static const char trSrcFile[] = "fio_bench.cpp";

// The payload of one verb: what the sender offers fioRead and the receiver hands to fioWrite.
enum { CHUNK = 32768 };

static double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor seconds of this process, user and system: steadier than the clock on a busy machine.
static double cpu()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    // Whole seconds and microseconds are added for both parts: 2 s and 500000 us of user time
    // count as 2.5.
    return (double)ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + (double)ru.ru_stime.tv_sec +
           ru.ru_stime.tv_usec / 1e6;
}

struct Timing {
    // The start values are larger than any real run, so the first measurement replaces them.
    double wall = 1e30, cpu = 1e30;
    // The two minima are kept apart: the best clock time and the best processor time may come from
    // different rounds.
    void keepBest(double w, double c)
    {
        wall = std::min(wall, w);
        cpu = std::min(cpu, c);
    }
};

// Runs one phase and keeps its best wall and processor times.
template <typename F>
static void timed(Timing *t, F phase)
{
    double w0 = now(), c0 = cpu();
    phase();
    t->keepBest(now() - w0, cpu() - c0);
}

// Does not return, so callers go on after it without a further check.
static void die(const char *what, const std::string &name)
{
    fprintf(stderr, "fio_bench: %s %s\n", what, name.c_str());
    exit(1);
}

// Cuts the path at its last slash, which stays with the name: "/tmp/d/src" becomes "/", "/tmp/d"
// and "/src". The path must contain a slash. The caller frees the result with fmDeleteFileSpec.
static fileSpec_t *specFor(const std::string &full)
{
    size_t slash = full.rfind('/');
    return fmNewFileSpec("/", full.substr(0, slash).c_str(), full.substr(slash).c_str());
}

static void makeFile(const std::string &name, uint64 bytes)
{
    int fd = open(name.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    if (fd < 0)
        die("cannot create", name);
    std::vector<uint64> buf(CHUNK / 8);
    // The start value is fixed, so each run writes the same bytes. It must not be zero: shifts and
    // xors would then give zero for ever.
    uint64 x = 88172645463325252ull;
    for (uint64 done = 0; done < bytes; done += CHUNK) {
        // The buffer is refilled for each piece and x carries over, so the file does not repeat
        // one block.
        for (uint64 &w : buf) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            w = x;
        }
        // Trims the last piece: 40000 bytes go out as 32768 and 7232.
        size_t n = (size_t)std::min<uint64>(CHUNK, bytes - done);
        if (write(fd, buf.data(), n) != (ssize_t)n)
            die("cannot write", name);
    }
    close(fd);
}

static void plainCopy(const std::string &from, const std::string &to)
{
    int in = open(from.c_str(), O_RDONLY);
    int out = open(to.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    if (in < 0 || out < 0)
        die("cannot open", from + " or " + to);
    std::vector<char> buf(CHUNK);
    ssize_t n;
    while ((n = read(in, buf.data(), buf.size())) > 0)
        if (write(out, buf.data(), (size_t)n) != n)
            die("cannot write", to);
    close(in);
    close(out);
}

static void streamOut(const std::string &from, const std::string &stream)
{
    fileSpec_t *spec = specFor(from);
    fioHandle_t *h = nullptr;
    if (fioOpen(spec, nullptr, FH_MODE_READ, 0, &h) != RC_OK)
        die("cannot open", from);
    int out = open(stream.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    if (out < 0)
        die("cannot create", stream);
    std::vector<char> buf(CHUNK);
    uint32 n;
    RetCode rc;
    // fioRead sets n to the length of this piece, and only pieces returned with RC_OK are written.
    // The end of the object is RC_FINISHED, not a zero length.
    while ((rc = fioRead(h, buf.data(), CHUNK, &n)) == RC_OK)
        if (write(out, buf.data(), n) != (ssize_t)n)
            die("cannot write", stream);
    // Any other code that ended the loop is a failure, and fioClose is then not reached.
    if (rc != RC_FINISHED || fioClose(h) != RC_OK)
        die("streaming failed for", from);
    close(out);
    fmDeleteFileSpec(spec);
}

static void streamIn(const std::string &stream, const std::string &to, const Attrib &rec)
{
    fileSpec_t *spec = specFor(to);
    fioHandle_t *h = nullptr;
    if (fioOpen(spec, &rec, FH_MODE_REPLACE, 0, &h) != RC_OK)
        die("cannot open", to);
    int in = open(stream.c_str(), O_RDONLY);
    if (in < 0)
        die("cannot open", stream);
    std::vector<char> buf(CHUNK);
    ssize_t n;
    uint32 used;
    // n lies between 1 and CHUNK inside the loop, so the cast to uint32 loses nothing.
    while ((n = read(in, buf.data(), buf.size())) > 0)
        if (fioWrite(h, buf.data(), (uint32)n, &used) != RC_OK)
            die("restoring failed for", to);
    if (fioClose(h) != RC_OK)
        die("closing failed for", to);
    close(in);
    fmDeleteFileSpec(spec);
}

static bool sameBytes(const std::string &a, const std::string &b)
{
    int fa = open(a.c_str(), O_RDONLY), fb = open(b.c_str(), O_RDONLY);
    std::vector<char> x(CHUNK), y(CHUNK);
    bool same = fa >= 0 && fb >= 0;
    while (same) {
        ssize_t n = read(fa, x.data(), CHUNK), m = read(fb, y.data(), CHUNK);
        // The lengths are compared first, so memcmp sees only bytes that both reads delivered. A
        // longer second file shows up as n = 0 against m > 0 and gives false; two ends together
        // compare zero bytes and keep true.
        same = n == m && n >= 0 && memcmp(x.data(), y.data(), (size_t)std::max<ssize_t>(n, 0)) == 0;
        if (n <= 0)
            break;
    }
    if (fa >= 0)
        close(fa);
    if (fb >= 0)
        close(fb);
    return same;
}

int main(int argc, char **argv)
{
    // Text that is not a number gives 0 and is turned down below, like an explicit 0.
    uint64 mb = argc > 1 ? strtoull(argv[1], nullptr, 10) : 1024;
    // Files of 2 GiB and more are not streamed at all.
    if (mb == 0 || mb >= 2048) {
        fprintf(stderr, "fio_bench: the size must be 1 to 2047 MB\n");
        return 2;
    }
    const char *tmp = argc > 2 ? argv[2] : getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/fio_bench.XXXXXX";
    // mkdtemp replaces the six X characters in the string itself, so dir then holds the real name.
    if (mkdtemp(dir.data()) == nullptr)
        die("cannot make a directory like", dir);
    char real[4096];
    if (realpath(dir.c_str(), real) != nullptr)
        dir = real;
    // Set before the first fm or fio call and deleted after the last one.
    optionObjectP = new_optionObject(0, nullptr);

    const uint64 bytes = mb << 20;
    const std::string src = dir + "/src", copy = dir + "/copy", stream = dir + "/stream",
                      back = dir + "/back";
    makeFile(src, bytes);
    fileSpec_t *spec = specFor(src);
    Attrib rec;
    // Needs the finished source file. The record is read once, outside the timing, and serves all
    // three restores.
    if (fioGetAttrib(spec, &rec, 1) != RC_OK)
        die("cannot read the attributes of", src);
    fmDeleteFileSpec(spec);

    // Three times each, interleaved, so that the page cache treats all alike; the best run counts.
    Timing plain, out, in;
    for (int round = 0; round < 3; round++) {
        timed(&plain, [&] { plainCopy(src, copy); });
        timed(&out, [&] { streamOut(src, stream); });
        timed(&in, [&] { streamIn(stream, back, rec); });
    }
    if (!sameBytes(src, back))
        die("the restored file differs from", src);
    // Rates count a million bytes as one MB, while the size argument counts 1048576: 1024 on the
    // command line is about 1073.7 here.
    const double m = (double)bytes / 1e6;
    printf("fio_bench: %llu MB in %d-byte pieces (best of 3; time over the plain copy by clock and "
           "by processor time)\n",
           (unsigned long long)mb, CHUNK);
    printf("  plain read/write copy   %8.1f MB/s\n", m / plain.wall);
    // The percentages are extra time over the plain copy: 1.2 s against 1.0 s prints +20.0%.
    printf("  stream out (fioRead)    %8.1f MB/s   %+6.1f%% clock   %+6.1f%% cpu\n", m / out.wall,
           (out.wall / plain.wall - 1) * 100, (out.cpu / plain.cpu - 1) * 100);
    printf("  stream in  (fioWrite)   %8.1f MB/s   %+6.1f%% clock   %+6.1f%% cpu\n", m / in.wall,
           (in.wall / plain.wall - 1) * 100, (in.cpu / plain.cpu - 1) * 100);

    for (const std::string &f : {src, copy, stream, back})
        unlink(f.c_str());
    // rmdir removes only an empty directory, so the four files go first.
    rmdir(dir.c_str());
    delete_optionObject(optionObjectP);
    return 0;
}
