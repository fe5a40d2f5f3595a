// Operand parsing: command operands to file specifications (backup, restore and query, destination), path canonicalisation and the path component iterator.
#pragma once
#include "common/ut/hvtypes.h"

struct fileSpec_t;
struct CorrSTable;
struct Sess_o;

// Longest operand (and completed path) the parsers take, in bytes; the buffers hold one more.
enum { FM_OPERAND_MAX = 1023, FM_PATH_SIZE = 1024, FM_CWD_SIZE = 1025 };
// Room for the fsFullName output of parseRestOperand.
enum { FM_FSNAME_SIZE = 1025 };

// The three operand parsers return a new file specification (fmDeleteFileSpec frees it) or
// null for every failure: no memory, no working directory, a wildcard where none is allowed,
// an unclosed brace, an operand (or the path it completes to) longer than FM_OPERAND_MAX.
// They report nothing themselves, except that a too-long operand is refused with message 1954
// on standard error, as only the parser knows that reason; fmParseLastRc says why the last
// parse failed, so a caller can leave out its own message for that case.

// Backup and archive operand: relative operands are completed with the working directory, the
// path is canonicalised, the file space is the longest local mount point that begins it;
// wildcards only in the file name; an operand ending with "/" gets the name "/*".
fileSpec_t *parseBackOperand(const char *operand);
// The same, without the second parse for NDS names and without copying the local flag.
fileSpec_t *parseBackOperandforDFS(const char *operand);
// Restore, retrieve and query operand of node nodeName: "{fs}rest" names the file space as
// written, else the longest file space of the node in serverTable (switched to nodeName and
// reloaded) that begins the path; wildcards anywhere but in the file space. fsFullName (null,
// or FM_FSNAME_SIZE bytes) gets the file space as the server knows it. The file specification's
// fsID is the table's id of that file space, 0 when not found or when the rest is empty.
fileSpec_t *parseRestOperand(const char *operand, const char *nodeName, char *fsFullName,
                             CorrSTable *serverTable, Sess_o *sess);
// Destination of a restore or retrieve: no wildcards at all; destFlag 1; an operand ending
// with "/" gets the name "/" (a directory to restore into).
fileSpec_t *parseDestOperand(const char *operand);

// Why the last operand parse of this process returned null (0 after a success):
// RC_PATH_TOO_LONG, RC_NO_MEMORY, RC_INVALID_PARM (wildcard or unclosed brace), or the
// working directory's or path parser's code.
RetCode fmParseLastRc();

// Canonicalises path in place, lexically: repeated delimiters and "." go, ".." removes the
// component before it (never above the root); a leading double delimiter and a trailing
// delimiter are kept. "/usr/./bin/../lib" -> "/usr/lib", "/a/.." -> "/", "/a//b/" -> "/a/b/".
void DoCanon(char *path, char delimiter);

// State of one path iteration, owned by the caller.
typedef struct parsePathState_t {
    char path[FM_PATH_SIZE];       // copy of the path
    char component[FM_PATH_SIZE + 1];
    char *cursor;                  // into path; null when nothing is left
    char delimiter;                // the path's first character
    uint32 tooLong;                // 1 when the path given did not fit: nothing is returned
} parsePathState_t;

// With path not null: starts an iteration over it (its first character is the delimiter) and
// returns null; a path of FM_PATH_SIZE bytes or more leaves nothing to return and sets tooLong.
// With null: the next component preceded by the delimiter ("/usr", then "/lib" for
// "/usr/lib"), in state's buffer; null at the end.
char *parsePath(parsePathState_t *state, const char *path);
