// Test fixture of the tracking heap: captures its texts, saves and restores trace flags and hooks.
#pragma once
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>
#include "common/mem/hvkemi.h"
#include "common/ut/trace.h"

struct HeapTexts {
    std::vector<std::string> printed;
    std::vector<std::string> logged;
};
inline HeapTexts *gHeapTexts;
inline void (*gHeapPrintHook)(const char *text);

inline void CapturePrint(const char *text)
{
    gHeapTexts->printed.push_back(text);
    if (gHeapPrintHook) gHeapPrintHook(text);
}
inline void CaptureLog(const char *text) { gHeapTexts->logged.push_back(text); }

// printf into a string, for the texts the heap is expected to print.
inline std::string Fmt(const char *fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

class HeapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HvkReady();
        savedOut = hvkOut;
        savedSys = hvkSys;
        memcpy(savedTrace, Trace, sizeof savedTrace);
        Trace[TR_MEMORY] = Trace[TR_ERROR] = Trace[TR_MEMDETAIL] = 0;
        gHeapTexts = &texts;
        gHeapPrintHook = nullptr;
        hvkOut = { CapturePrint, CaptureLog };
        reports = hvkReportCount();
    }
    void TearDown() override
    {
        memcpy(Trace, savedTrace, sizeof savedTrace);
        hvkOut = savedOut;
        hvkSys = savedSys;
        hvkSetNoMemHandler(nullptr);
        hvkSetAbortHandler(nullptr);
        gHeapPrintHook = nullptr;
        gHeapTexts = nullptr;
    }
    // Reports logged since the last call.
    uint32 NewReports()
    {
        uint32 n = hvkReportCount() - reports;
        reports = hvkReportCount();
        return n;
    }
    // A pool check that finds nothing wrong logs nothing.
    void ExpectSoundHeap()
    {
        NewReports();
        HvkPoolCheck();
        EXPECT_EQ(NewReports(), 0u) << "last report: " << hvkLastReport();
    }
    bool Printed(const std::string &text) const
    {
        for (const std::string &t : texts.printed)
            if (t == text) return true;
        return false;
    }

    HeapTexts texts;
    HvkOut_t savedOut;
    HvkSysAlloc_t savedSys;
    uint8 savedTrace[TR_NUM_FLAGS];
    uint32 reports = 0;
};

// Runs body in a child process on an empty heap, for tests that need to know
// where blocks lie; the parent's heap is never touched. The child's failures
// come back on its stderr.
template <class Body>
void RunOnFreshHeap(Body body)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        hvkFreeMemoryList();
        body();
    }
    int failed = 0;
    for (int i = 0; i < results.size(); i++) {
        const ::testing::TestPartResult &r = results.GetTestPartResult(i);
        if (!r.failed()) continue;
        failed = 1;
        fprintf(stderr, "%s:%d: %s\n", r.file_name() ? r.file_name() : "?", r.line_number(), r.message());
    }
    fflush(stdout);
    fflush(stderr);
    _exit(failed);
}
template <class Body>
void OnFreshHeap(Body body)
{
    EXPECT_EXIT(RunOnFreshHeap(body), ::testing::ExitedWithCode(0), "");
}

inline CBlkHead *Hdr(void *p) { return BLK_OF(p); }
inline CBlkHead *After(void *p) { return BLK_NEXT(BLK_OF(p), -(int64)BLK_OF(p)->bSize); }
