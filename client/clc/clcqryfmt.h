// The line formats of the QUERY lists and the size column of objects stored through the client API.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

struct Attrib;
struct ServerAttrib;
struct fileSpec_t;

// Room for one list line: file space, path and name at their longest, and the columns.
enum { CLC_QRY_LINE_SIZE = 4096 };
// Room of the size column text: 17 characters and the NUL.
enum { CLC_SIZE_TEXT_SIZE = 18 };
// Attribute origin of an object stored through the client API.
enum { CLC_ORIGIN_API = 2 };

// Each line format writes at most size bytes and a NUL (the ScaleFileSize forms
// CLC_QRY_LINE_SIZE bytes).
// The file-space text in front of path: empty for the root file space when the path begins
// with the delimiter.
const char *clcShownFs(const fileSpec_t *spec, const char *path);
// The size column of an object stored through the client API: "API", the size scaled to 11
// digits and its unit letter (T, G, M, K, B), or UNKNOWN for the all-ones sizes.
void clcApiSizeText(uint64 size, char out[CLC_SIZE_TEXT_SIZE]);
void clcBackLine(char *line, size_t size, const char *sizeText, const char *dateText,
                 const char *timeText, const char *mcName, char state, const char *fs,
                 const char *path, const char *name);
void clcArchLine(char *line, size_t size, const char *sizeText, const char *dateText,
                 const char *timeText, const char *fs, const char *path, const char *name,
                 const char *expiration, const char *description);
void clcFsLine(char *line, size_t size, int number, const char *dateText, const char *timeText,
               const char *type, const char *name);
// number < 0: the QUERY ACCESS form without the rule number.
void clcAccessLine(char *line, size_t size, int number, const char *typeWord, const char *node,
                   const char *user, const char *name);
// The lines of an object stored through the client API (attrOrigin 2).
void ScaleFileSizeBa(Attrib attributes, ServerAttrib serverAttributes, char *dateText,
                     char *timeText, char *line, fileSpec_t *spec, char *path, char *name,
                     char *managementClass);
void ScaleFileSizeAr(Attrib attributes, ServerAttrib serverAttributes, char *dateText,
                     char *timeText, char *line, fileSpec_t *spec, char *path, char *name,
                     char *expirationText, char *description);
