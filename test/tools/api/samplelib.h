/* What the API sample programs share: a failed call's message, and the password read from a
 * file or a stream rather than taken from the command line, where every user could see it. */
#ifndef SAMPLELIB_H
#define SAMPLELIB_H
#include <stddef.h>
#include <stdio.h>
#include "api/hvkapi.h"

/* 0 for rc 0; otherwise writes "PROGRAM: CALL: message" (or "CALL: message" for a null
 * program) to standard error and returns 1. */
int sampleReport(const char *program, const char *call, int16_t rc);
/* The first line of the stream, without its line end, into buf: 1 when it is not empty. */
int sampleReadLine(FILE *f, char *buf, size_t size);
/* The first line of the file, as sampleReadLine: 0 when the file cannot be read. */
int sampleReadPassword(const char *file, char *buf, size_t size);
/* The object name of file space, path and name (names[0] to names[2]) and type into name: 1
 * when each fits its field, else 0. */
int sampleObjName(ApiObjName *name, const char *const names[3], uint8_t type);
#endif
