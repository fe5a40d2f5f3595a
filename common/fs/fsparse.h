// Splitting a path into its file space and the rest: against the local mount points, and against the server's file spaces of a node.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

struct volSpec_t;
struct CorrSTable;
struct Sess_o;

// Splits a local path at the longest local, network or removable mount point that begins it on a
// delimiter boundary: the mount point into fsOut (not written when none matches), the rest into
// restOut, and the file space into volSpec (when given). 0, RC_NAME_TOO_LONG when an output does
// not fit (both are then empty), RC_NO_MEMORY.
RetCode psParseLocalFS(const char *path, char *fsOut, size_t fsOutSize, char *restOut,
                       size_t restOutSize, volSpec_t *volSpec);
// Splits a path that names stored objects: "{fs}rest" or "{fs}:rest" as written (the "}" is
// replaced by NUL in path), else the longest file space of node in corrTable (null: none) that
// begins path and is followed by the end, the delimiter or '*'. fsShown is fsOut, or empty when
// that is the delimiter alone. 0; -1 for a missing "}"; RC_NAME_TOO_LONG when an output does
// not fit; RC_NO_MEMORY.
int psParseServerFS(volSpec_t *volSpec, Sess_o *sess, CorrSTable *corrTable, const char *node,
                    char *path, char *fsOut, size_t fsOutSize, char *fsShown, size_t fsShownSize,
                    char *restOut, size_t restOutSize);
