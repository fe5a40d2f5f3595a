// Prints trace lines per second into a wrapping trace file beside fprintf of the same texts to a plain file, in one run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "common/ut/trace.h"

// Writes the same million lines through fprintf and through the trace macros and compares the
// elapsed times. Each run gets its own file in a fresh temporary directory and returns seconds, or
// a negative value when it could not start. main makes the runs one after another, takes the
// unflushed fprintf run as the base for the ratios and removes the directory at the end.
static const char trSrcFile[] = "trace_bench.cpp";

namespace {

const int lines = 1000000;
// Well below the volume written (about 60 MB), so the file wraps a dozen times.
const uint32 wrapMax = 4u << 20;

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One trace run of all lines into file; maxLen 0 writes a plain trace file.
double traceRun(const std::string &file, uint32 maxLen, bool prefixes)
{
    if (new_TraceObject() != 0)
        return -1;
    trReset();
    if (trBegin(file.c_str()) != 0)
        return -1;
    if (maxLen)
        trMaxLen(maxLen);
    // Trace is a global table of switches, so it is cleared first and only the classes this run
    // needs are turned on.
    memset(Trace, 0, sizeof(Trace));
    Trace[TR_GENERAL] = 1;
    Trace[TR_TIMESTAMP] = Trace[TR_PREFIX] = prefixes ? 1 : 0;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < lines; i++)
        TRACE(TR_GENERAL, "bench line %7d: object /home/user/some/file.txt sent, rc %d\n", i, 0);
    double s = seconds(t0);
    trClose();
    delete_TraceObject();
    return s;
}

double fprintfRun(const std::string &file, bool flushEach)
{
    FILE *f = fopen(file.c_str(), "w");
    if (f == nullptr)
        return -1;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < lines; i++) {
        fprintf(f, "bench line %7d: object /home/user/some/file.txt sent, rc %d\n", i, 0);
        if (flushEach)
            fflush(f);
    }
    // Closing inside the timed span charges the run for the lines still held in the stdio buffer.
    fclose(f);
    return seconds(t0);
}

void show(const char *what, double s, double base)
{
    if (s < 0) {
        printf("%-44s failed\n", what);
        return;
    }
    // With a base of 0.20 s, a run of 0.50 s prints 2000000 lines/s and 2.50x fprintf.
    printf("%-44s %10.0f lines/s  %6.2fx fprintf\n", what, lines / s, s / base);
}

} // namespace

int main()
{
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/trbench.XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so pattern holds the real directory
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        perror("mkdtemp");
        return 1;
    }
    const std::string dir = pattern;

    double plain = fprintfRun(dir + "/plain.txt", false);
    double plainFlush = fprintfRun(dir + "/plainflush.txt", true);
    double wrap = traceRun(dir + "/wrap.trc", wrapMax, false);
    double wrapPrefixed = traceRun(dir + "/wrapp.trc", wrapMax, true);
    double unwrapped = traceRun(dir + "/flat.trc", 0, false);
    // The size has to be read before remove_all deletes the file.
    uintmax_t wrapSize = std::filesystem::file_size(dir + "/wrap.trc");

    printf("%d lines, wrapping trace file at %u bytes (now %ju bytes)\n", lines, wrapMax, wrapSize);
    show("fprintf to a plain file", plain, plain);
    show("fprintf + fflush per line", plainFlush, plain);
    show("trace, plain trace file", unwrapped, plain);
    show("trace, wrapping trace file", wrap, plain);
    show("trace, wrapping, time stamp and prefix", wrapPrefixed, plain);
    if (wrap > 0 && unwrapped > 0)
        printf("wrapping costs %.2fx the plain trace file\n", wrap / unwrapped);

    std::filesystem::remove_all(dir);
    return 0;
}
