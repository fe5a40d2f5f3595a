// Tracking heap (a stand-in over the system allocator until the segment heap is built).
#include "common/mem/hvkem.h"
#include <cstdlib>
#include <cstring>

void *hvkMalloc(int32 size, const char *, unsigned) { return size > 0 ? malloc(size) : nullptr; }
void *hvkCalloc(int32 c, int32 n, const char *, unsigned) { return c > 0 && n > 0 ? calloc(c, n) : nullptr; }
void *hvkRealloc(void *p, int32 n, const char *, unsigned) { if (n <= 0) { free(p); return nullptr; } return realloc(p, n); }
char *hvkStrdup(const char *s, const char *, unsigned) { return s ? strdup(s) : nullptr; }
void  hvkFree(void *p, const char *, unsigned) { free(p); }
void  hvkCheckMemory() {}
void  hvkSetNoMemHandler(int (*)()) {}
void  hvkSetAbortHandler(void (*)()) {}
void  hvkFreeMemoryList() {}
void  hvkInitMemStatics() {}
void  hvkInitMemCheck(int) {}
void *hvkNativeMalloc(size_t n) { return malloc(n); }
void  hvkNativeFree(void *p) { if (p) free(p); }
