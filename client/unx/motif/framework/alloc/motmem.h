// The GUI's allocation layer: zero-filled blocks with an optional size limit, and the tag triples.
#pragma once
#include <cstddef>
#include <new>

// Blocks come from malloc and are always filled with zero bytes; tags are accepted and ignored.
// A count times size that overflows, a negative size or one above the single maximum gives null.
void *MemAlloc(unsigned int count, int size, const char *tag1, const char *tag2, const char *tag3);
void *MemAllocSimple(unsigned int size);
// Refused above the single maximum (null, the block stays valid); the new part is not cleared.
void *MemRealloc(void *block, unsigned int size, const char *tag);
void  MemFree(void *block, const char *tag);
void  MemFreeZero(void **place, const char *tag);
char *MemStrdup(const char *text, const char *tag1, const char *tag2);
// A null text gives a fresh one-byte empty string.
char *NewString(const char *text, const char *tag);
void  MemSetSingleMaximum(int bytes);
void  MemSetTotalMaximum(int bytes);

// The switched-off memory checker: fixed answers.
void  MemCheckForDelete(void *block, const char *tag);
void  MemPrintAll();
void  MemStatisticByProcedure(char *name);
void  MemStatisticByName(char *name);
void  MemStatisticBySelection(char *name, char *type, int a, int b, int c, int d);
int   MemWatchPointSet(void *block, char *name, char *type, int a, int b, int c, int d);
int   MemWatchPointDelete(int id);
int   MemCheckIfInvalid(void *block);
int   MemCheckIfInvalidOffset(void *block, unsigned long offset);
int   MemCheckIfInvalidAddress(void *block, void *address);
void *MemGetMemoryForAddress(void *address);
int   MemGetMemoryInformation(void *block, int *size, int *serial, int *line, char *tag1,
                              char *tag2, char *tag3, int *flags);
int   MemPrintInformation(void *block);
void  MemMemoryConsumption(int *bytes, int *count, int *serial);
void  MemEntireTest();

// The tagged forms may return null (never throw); the plain forms throw std::bad_alloc.
void *operator new(std::size_t size, const char *owner, const char *type, const char *purpose) noexcept;
void *operator new[](std::size_t size, const char *owner, const char *type, const char *purpose) noexcept;
void *operator new[](std::size_t size, int) noexcept;
// Called only when a constructor of a tagged new throws.
void operator delete(void *block, const char *, const char *, const char *) noexcept;
void operator delete[](void *block, const char *, const char *, const char *) noexcept;
void operator delete[](void *block, int) noexcept;
