// Statistics printers: the compression saving, the elapsed-time form and which lines print.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "client/clc/clcstats.h"
#include "client/clc/hvkccb.h"

TEST(ClcStats, CompressionSaving)
{
    struct { uint64 before, after; uint32 want; } cases[] = {
        {0, 0, 0},            // nothing read
        {0, 500, 0},
        {1000, 1000, 0},      // nothing compressed
        {1000, 1, 99},        // shrinks to almost nothing: 99, never 100
        {1000, 0, 99},
        {1000, 250, 75},
        {1000, 2000, 0},      // grew: no saving, never a wrapped value
    };
    for (const auto &c : cases)
        EXPECT_EQ(clcCompressionSaving(c.before, c.after), c.want) << c.before << " " << c.after;
}

TEST(ClcStats, ElapsedTimeForm)
{
    char out[32];
    clcFormatElapsed(3725.9 * 1000000.0, ':', out, sizeof(out));
    EXPECT_STREQ(out, "01:02:05");
    clcFormatElapsed(0, '.', out, sizeof(out));
    EXPECT_STREQ(out, "00.00.00");
}

static std::string captureStdout(void (*fn)())
{
    fflush(stdout);
    char path[] = "/tmp/clcstatsXXXXXX";
    int fd = mkstemp(path);
    FILE *saved = fdopen(dup(fileno(stdout)), "w");
    dup2(fd, fileno(stdout));
    fn();
    fflush(stdout);
    dup2(fileno(saved), fileno(stdout));
    fclose(saved);
    std::string text;
    char buf[4096];
    ssize_t n;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, buf, sizeof(buf))) > 0)
        text.append(buf, (size_t)n);
    close(fd);
    unlink(path);
    return text;
}

TEST(ClcStats, NothingPrintedWithoutWork)
{
    ClearStats();
    std::string out = captureStdout([] {
        DispInsertStats(hvkcStatVar, nullptr, CMD_INCREMENTAL);
        DispRestoreStats(hvkcStatVar, nullptr, CMD_RESTORE);
    });
    EXPECT_EQ(out, "");
}
