// Platform hooks that other platforms fill and this one leaves inert: system drive, backup mutexes, special files.
#pragma once
#include "common/ut/hvtypes.h"

struct fileSpec_t;

int  psPrepareSystemDriveForBackup();
void psbmMutexInit();
void psbmMutexDestroy();
// Platform access check on a name: 0 (allowed) here.
int  psGetFileAccess(const char *name);
// Platform file location hook: 0 here.
int  pkLocateFile(const char *name);

// No object needs special-file handling on this platform: psIsSpecialFile is always 0 and the
// functions below are never reached in practice. They move nothing and say so.
int   psIsSpecialFile(const struct fileSpec_t *spec, int mode, int *kind);
// A new handle (HV_FREE through psSpecialClose); opens nothing. Null without memory.
void *psSpecialOpen(const struct fileSpec_t *spec, int mode);
// *done = 0; RC_UNKNOWN_ERROR, since nothing can be transferred.
RetCode psSpecialRead(void *handle, void *buffer, uint32 length, uint32 *done);
RetCode psSpecialWrite(void *handle, const void *buffer, uint32 length, uint32 *done);
// Frees the handle kept at *handle and clears it.
void  psSpecialClose(void **handle);
