// Path shortening, file-system name comparison, network-share names and byte/UCS-2 widening.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

// Cuts trailing white space in place; returns s.
char *strStripTrailingSpaces(char *s);
// src (null: empty) into dst of size bytes (size >= 1), cut to size - 1 bytes, terminated.
void  strCopyTrunc(char *dst, size_t size, const char *src);
// File-space names are case-sensitive here: the NLS StrCmp.
int   strStrCmpFS(const char *a, const char *b);
// The first n bytes of a (all of a when shorter) against the whole of b.
int   strStrnCmpFS(const char *a, const char *b, size_t n);
// What to print after a file-space name: "" for the path "/" under a file space that is empty or
// begins with "/", else path.
const char *strCheckRoot(const char *path, const char *fsName);
// A path longer than width bytes keeps its first directory and as many trailing components as fit
// width, with "..." between; it is changed in place only when that makes it shorter. Returns path.
char *strCompressPathName(char *path, unsigned short width);
// server (lower-cased) up to the first "/", then share (lower-cased) up to the next "/" or the end;
// *rest gets the position after what was read. 0, or RC_NAME_TOO_LONG when a part does not fit
// (it is cut, and *rest still follows the whole part).
RetCode parseUncName(const char *text, char *server, size_t serverSize, char *share, size_t shareSize,
                     const char **rest);
// Each byte of in (up to its NUL or inLen bytes) as the unit 0x00, byte; whole units only, at most
// outSize bytes; no terminator.
int strLocalToUcs(const char *in, uint32 inLen, uint8 *out, uint32 outSize, uint32 *outLen);
// The second byte of each unit of in (inLen bytes); at most outSize - 1 bytes, then a NUL.
int strUcsToLocal(const uint8 *in, uint32 inLen, char *out, uint32 outSize, uint32 *outLen);
