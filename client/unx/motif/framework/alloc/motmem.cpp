// The GUI's allocation layer and the global operators new and delete of every GUI program.
#include "client/unx/motif/framework/alloc/motmem.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Checking is off: only the maxima change; the counters stay 0 and the watch list empty.
std::size_t single_max_bytes = 0;
std::size_t total_max_bytes = 0;
int used_bytes = 0;
int used_counter = 0;
int serial_number_counter = 0;

// One zero-filled block of bytes, or null. malloc(0) may give null, so ask for one byte.
void *zeroBlock(std::size_t bytes)
{
    // The size is known only to the caller: a null result passes through unreported, and each
    // layer above decides whether to return it or throw.
    void *block = std::malloc(bytes ? bytes : 1);
    if (block)
        std::memset(block, 0, bytes ? bytes : 1);
    return block;
}

// The gate that MemAlloc and the operators new go through. A maximum of 0 means no limit, and a
// request equal to the maximum still passes: with a maximum of 1000, 1000 bytes are served and
// 1001 give a message and null.
void *limitedBlock(std::size_t bytes)
{
    if (single_max_bytes != 0 && bytes > single_max_bytes) {
        std::fputs("MemAlloc: Allocation of maximum-size\n", stderr);
        return nullptr;
    }
    return zeroBlock(bytes);
}

// Plain new must not return null, since its callers do not test for it, so a refusal becomes
// std::bad_alloc. A standard container that asks for more than the single maximum therefore throws
// as well.
void *throwingBlock(std::size_t bytes)
{
    void *block = limitedBlock(bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}
}  // namespace

void *MemAlloc(unsigned int count, int size, const char *, const char *, const char *)
{
    // Tested before the cast below, because a negative int turned into size_t becomes a huge
    // number. A zero count or size is accepted and yields a one-byte block.
    if (size < 0)
        return nullptr;
    // Both factors fit 32 bits, so their product cannot wrap in 64.
    std::size_t bytes = std::size_t(count) * std::size_t(size);
    return limitedBlock(bytes);
}

// Goes straight to zeroBlock, so the single maximum does not apply to this call.
void *MemAllocSimple(unsigned int size)
{
    return zeroBlock(size);
}

// A null block makes this a fresh allocation. On success only the returned pointer may be used,
// because realloc may have moved the block.
void *MemRealloc(void *block, unsigned int size, const char *)
{
    if (single_max_bytes != 0 && size > single_max_bytes) {
        std::fputs("MemRealloc: allocation over maximum size\n", stderr);
        return nullptr;
    }
    // With size 0, realloc may free the block and return null, which would look like a failure;
    // asking for one byte keeps the result a live block.
    return std::realloc(block, size ? size : 1);
}

void MemFree(void *block, const char *)
{
    if (block)
        std::free(block);
}

// Clears the caller's pointer after freeing, so a second call with the same place does nothing.
void MemFreeZero(void **place, const char *)
{
    if (!place)
        return;
    if (*place)
        std::free(*place);
    *place = nullptr;
}

// The caller owns the copy. The terminator counts towards the limit: "abc" takes 4 bytes, so a
// single maximum of 3 refuses it and the result is null.
char *MemStrdup(const char *text, const char *tag1, const char *tag2)
{
    if (!text)
        return nullptr;
    std::size_t n = std::strlen(text) + 1;
    // MemAlloc takes an unsigned int count, so an oversized length is turned away before the cast
    // could shorten it.
    if (n > INT32_MAX)
        return nullptr;
    char *copy = static_cast<char *>(MemAlloc(unsigned(n), 1, tag1, tag2, nullptr));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

char *NewString(const char *text, const char *tag)
{
    // The zero-filled byte is already a terminated empty string, and the caller frees it like any
    // other copy.
    if (!text)
        return static_cast<char *>(MemAlloc(1, 1, "char", "NewString", tag));
    return MemStrdup(text, "char", "NewString");
}

// Zero or a negative value removes the limit. Blocks already handed out are not affected; the
// maximum is read at the next request.
void MemSetSingleMaximum(int bytes)
{
    single_max_bytes = bytes > 0 ? std::size_t(bytes) : 0;
}

void MemSetTotalMaximum(int bytes)
{
    total_max_bytes = bytes > 0 ? std::size_t(bytes) : 0;
}

void MemCheckForDelete(void *, const char *) {}
void MemPrintAll() { std::fputs("MemPrintAll: memory check disabled\n", stderr); }
void MemStatisticByProcedure(char *) { std::fputs("MemAlloc: memory-check disabled\n", stderr); }
void MemStatisticByName(char *) { std::fputs("MemAlloc: memory-check disabled\n", stderr); }
void MemStatisticBySelection(char *, char *, int, int, int, int)
{
    std::fputs("MemAlloc: memory-check disabled\n", stderr);
}
int MemWatchPointSet(void *, char *, char *, int, int, int, int)
{
    std::fputs("MemAlloc: memory-check disabled\n", stderr);
    return -1;
}
// The watch-point list is always empty.
int MemWatchPointDelete(int) { return 0; }
int MemCheckIfInvalid(void *) { return -1; }
int MemCheckIfInvalidOffset(void *, unsigned long) { return -1; }
int MemCheckIfInvalidAddress(void *, void *) { return -1; }
void *MemGetMemoryForAddress(void *) { return nullptr; }
int MemGetMemoryInformation(void *, int *, int *, int *, char *, char *, char *, int *) { return 0; }
int MemPrintInformation(void *) { return 0; }
void MemMemoryConsumption(int *bytes, int *count, int *serial)
{
    if (bytes)
        *bytes = used_bytes;
    if (count)
        *count = used_counter;
    if (serial)
        *serial = serial_number_counter;
}
void MemEntireTest() {}

// Replaces the operator for the whole program, so objects lie in zero-filled memory before their
// constructors run.
void *operator new(std::size_t size) { return throwingBlock(size); }
void *operator new[](std::size_t size) { return throwingBlock(size); }
// This form and the tagged ones below return null when refused. The new-expression then skips the
// constructor, so the caller has to test the pointer before using it.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return limitedBlock(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return limitedBlock(size); }
void *operator new(std::size_t size, const char *, const char *, const char *) noexcept
{
    return limitedBlock(size);
}
void *operator new[](std::size_t size, const char *, const char *, const char *) noexcept
{
    return limitedBlock(size);
}
void *operator new[](std::size_t size, int) noexcept { return limitedBlock(size); }

// Every delete form ends in free because every new form gets its block from malloc. A block from a
// tagged new can therefore be released with a plain delete, and null is accepted.
void operator delete(void *block) noexcept { std::free(block); }
void operator delete[](void *block) noexcept { std::free(block); }
void operator delete(void *block, std::size_t) noexcept { std::free(block); }
void operator delete[](void *block, std::size_t) noexcept { std::free(block); }
void operator delete(void *block, const std::nothrow_t &) noexcept { std::free(block); }
void operator delete[](void *block, const std::nothrow_t &) noexcept { std::free(block); }
void operator delete(void *block, const char *, const char *, const char *) noexcept { std::free(block); }
void operator delete[](void *block, const char *, const char *, const char *) noexcept { std::free(block); }
void operator delete[](void *block, int) noexcept { std::free(block); }
