// Prints the tracking heap's cost per call next to the system allocator's, for mixed sizes and for growth by realloc.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>
#include "common/mem/hvkemi.h"

static const char trSrcFile[] = "hvkem_bench.cpp";

struct Allocator {
    const char *name;
    void *(*get)(int32);
    void *(*grow)(void *, int32);
    void (*release)(void *);
};

static void *HeapGet(int32 n) { return HV_MALLOC(n); }
static void *HeapGrow(void *p, int32 n) { return HV_REALLOC(p, n); }
static void HeapRelease(void *p) { HV_FREE(p); }
static void *SysGet(int32 n) { return malloc((size_t)n); }
static void *SysGrow(void *p, int32 n) { return realloc(p, (size_t)n); }
static void SysRelease(void *p) { free(p); }

static double NsPerCall(std::chrono::steady_clock::time_point start, long calls)
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / (double)calls;
}

// Random sizes mostly small, as names, list nodes and verb pieces are; a few large.
static void Mixed(const Allocator &a, long rounds)
{
    std::mt19937 rng(7);
    std::vector<void *> live(4096, nullptr);
    auto start = std::chrono::steady_clock::now();
    long calls = 0;
    for (long r = 0; r < rounds; r++) {
        size_t i = rng() % live.size();
        if (live[i]) {
            a.release(live[i]);
            live[i] = nullptr;
        } else {
            int k = (int)(rng() % 100);
            int32 n = k < 70 ? 8 + (int32)(rng() % 120) : k < 97 ? 128 + (int32)(rng() % 4000) : 70000 + (int32)(rng() % 50000);
            live[i] = a.get(n);
        }
        calls++;
    }
    double ns = NsPerCall(start, calls);
    for (void *p : live)
        if (p) a.release(p);
    printf("%-8s mixed alloc/free      %8.1f ns per call\n", a.name, ns);
}

// A buffer grown a little at a time, as line and token buffers are.
static void Growth(const Allocator &a, int buffers)
{
    auto start = std::chrono::steady_clock::now();
    long calls = 0;
    for (int b = 0; b < buffers; b++) {
        void *p = a.get(16);
        for (int32 n = 32; n <= 16384; n += 48, calls++) p = a.grow(p, n);
        a.release(p);
    }
    printf("%-8s realloc growth        %8.1f ns per call\n", a.name, NsPerCall(start, calls));
}

int main()
{
    Allocator heap = { "hvkem", HeapGet, HeapGrow, HeapRelease };
    Allocator sys = { "malloc", SysGet, SysGrow, SysRelease };
    for (const Allocator *a : { &heap, &sys }) {
        Mixed(*a, 4000000);
        Growth(*a, 2000);
    }
    HvkPoolCheck();
    printf("hvkem    after the runs: %u segments (at most %u), %u direct blocks (at most %u)\n", SegCount, MaxSegments,
           DirBlockCount, MaxDirBlocks);
    return 0;
}
