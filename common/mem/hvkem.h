// The tracking heap: every allocation and release names the caller's source file and line.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

// Largest request served from a segment; anything larger becomes a direct block.
#define HV_SEG_SIZE 65384

// Every address handed out is a multiple of 16. Callers must pass only addresses
// this heap handed out: without MEMORY or ERROR tracing the check reads the bytes
// in front of the pointer. hvkRealloc(p, 0) releases p and returns NULL.
void *hvkMalloc(int32 size, const char *file, unsigned line);
void *hvkCalloc(int32 count, int32 size, const char *file, unsigned line);
void *hvkRealloc(void *ptr, int32 size, const char *file, unsigned line);
char *hvkStrdup(const char *str, const char *file, unsigned line);
void  hvkFree(void *ptr, const char *file, unsigned line);
void  hvkCheckMemory();
void  hvkSetNoMemHandler(int (*routine)());
void  hvkSetAbortHandler(void (*routine)());
void  hvkFreeMemoryList();
void  hvkInitMemStatics();
void  hvkInitMemCheck(int level);
void *hvkNativeMalloc(size_t size);
void  hvkNativeFree(void *ptr);

// Misuse and damage reports: how many the heap has logged since the process
// started, and the text of the last one ("" when none). Never reset.
uint32      hvkReportCount();
const char *hvkLastReport();

// Call-site forms; each source file defines its static trSrcFile.
#define HV_MALLOC(n)       hvkMalloc((n), trSrcFile, __LINE__)
#define HV_CALLOC(c, n)    hvkCalloc((c), (n), trSrcFile, __LINE__)
#define HV_REALLOC(p, n)   hvkRealloc((p), (n), trSrcFile, __LINE__)
#define HV_STRDUP(s)       hvkStrdup((s), trSrcFile, __LINE__)
#define HV_FREE(p)         hvkFree((p), trSrcFile, __LINE__)
