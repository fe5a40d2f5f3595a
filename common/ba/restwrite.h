// Writing restored files: the per-object restore state, the data-verb writer, objects without data, the front-end questions of a restore (file exists, access denied, disk full, session re-open) and the directory test of the list builder.
#pragma once
#include "common/ba/restobj.h"
#include "common/fio/fioattr.h"
#include "common/ut/hvtypes.h"
#include "common/ut/timer.h"

struct fileSpec_t;
struct fioHandle_t;
struct Sess_o;

// A destination name the server chose that would leave the destination (a "." or ".."
// component, a delimiter inside a name): refused with message 22247 and RN_FAILED where it is
// found; the restore loops count the code among those already reported.
#define RC_REST_UNSAFE_NAME RC_UNSAFE_SERVER_NAME

// Restored files are written without a name in their own directory and get the destination's
// name once complete (through a temporary name renamed over it when an old object is to be
// replaced), so that an interrupted restore never leaves a truncated file in place of an old
// one, nor anything else. Where the file system makes no unnamed files, they are written under
// a temporary name and renamed likewise. Such names are this prefix, the process id and a '.'
// and a random part; the next restore into the directory removes those of processes that no
// longer run.
#define REST_TEMP_PREFIX ".hvkrst."

typedef struct RestData_t {
    uint32 verbCode;
    uint8 *verbBuf;                // the session's verb buffer
    uint32 verbLen;                // total length, header included
    hvBool_t extended;
    uint32 hdrLen;                 // 12 extended, else 4
    uint32 expandedLen;            // bytes the expander handed back in its last call
    timeValue recvEnd;
    timeValue recvStart;
    uint8 skipFirstByte;           // the first data byte of an object is its compression flag
    uint8 *dataP;
    int expandState;
    uint32 bytesWritten;
    hvBool_t compressed;
    char path[1024];
    char name[257];
    char fullName[1283];
    Attrib attrib;                 // of the object being restored, from its insert verb
    fioHandle_t *handle;           // the open output, or null
    Attrib parentAttrib;           // the destination directory's, before the object was made
    fileSpec_t *parentSpec;
    fileSpec_t *destSpec;
    hvBool_t firstDataPending;
    hvBool_t inProgress;
    uint32 restartSkipping;
    uint32 restartItemFound;
    hvBool_t skipped;
    double xferTime;
    char lastObjName[1284];
    // The object named by lastObjName has had its outcome in this run (restored, failed or
    // skipped): a restart from it must not offer it again.
    hvBool_t lastObjDone;
    hvBool_t failed;
    uint32 noQuery;
    uint32 linkGroupFlag;
    fileSpec_t *linkTargetSpec;
    // The object's entry in its hard-link group (null when it has none): marked once its file
    // is in place, so that later names link to a file this restore has written.
    struct restEntry_t *linkEntry;
    uint32 flush;                  // only drain the expander at the end of the object
    // The temporary file being written (null when none) and how it is put in place.
    fileSpec_t *tempSpec;
    uint32 tempNoReplace;          // opened for a new file: an object appearing meanwhile stays
    uint32 tempWritten;            // bytes of the object went into the temporary file
    // The open output is a file without a name (no tempSpec then): it gets the destination's
    // name when it is complete, and a file given up leaves nothing behind.
    uint32 unnamed;
    // The caller found the destination's name free just before the open: a new file's open
    // does not look again (one open only; an object appearing meanwhile still stays).
    uint32 nameFree;
} RestData_t;

void rcSetupRestData(RestoreObj *obj, restSpec_t *spec, RestData_t *rd);
// Writes the data verb in the buffer; opens the output on the object's first data verb. 0, or
// RR_SKIPPED, RR_ABANDON, RR_RETRY, RR_CANCEL or a failure; on every non-zero result the object
// is no longer in progress and its temporary file is gone.
RetCode rcWriteFile(RestoreObj *obj, restSpec_t *spec, RestData_t *rd);
// Opens the output in the mode the replace mode selects (directories are made at once).
RetCode rcOpenForRestore(RestoreObj *obj, restSpec_t *spec, RestData_t *rd);
// An object without data (empty file, directory, special file): RR_CONTINUE or the failure.
RetCode rcCreateZeroLengthFile(RestoreObj *obj, restSpec_t *spec, RestData_t *rd);
// Closes the output and puts the completed file in place of the destination: 0, or the code
// of the step that failed (the temporary file is then removed and the destination untouched).
// Only for an object whose data arrived whole (EndObjData status 0, or an object without data);
// any other end goes to rcAbandonFile. Either of the two ends every object that was opened.
RetCode rcCloseFileHandle(RestData_t *rd);
// Closes the output without putting it in place and removes the temporary file: the
// destination keeps what it had. Every path that gives an object up calls this, never
// fioDelete of the destination.
void rcAbandonFile(RestData_t *rd);
void rcSetOverWrite(restSpec_t *spec);
RetCode rcHandleFileExistsCallBack(RestoreObj *obj, restSpec_t *spec, RestData_t *rd);
RetCode rcHandleAccessCallBack(RestoreObj *obj, restSpec_t *spec, RestData_t *rd);
RetCode rcHandleDiskFullCallBack(RestoreObj *obj, restSpec_t *spec, RestData_t *rd);
// The session re-open's callback; data is the restore object.
uint32 rcHandleReopenCallBack(Sess_o *sess, uint8 phase, void *data, char *text);
int rcIsDirectoryNeeded(restSpec_t *spec, fileSpec_t *dest, fileSpec_t *object, const char *path,
                        const char *name);

// A specification of a fresh temporary name beside dest (null without memory).
fileSpec_t *rcNewTempSpec(fileSpec_t *dest);
// Removes, once per directory and run, the temporary files dead restores left beside dest.
void rcSweepStaleTemps(RestoreObj *obj, fileSpec_t *dest);

// Puts the access and modification times of attrib on the object spec names (never through a
// symbolic link below the file space). A failure is only traced (message 21909).
void FIOChgUtime(fileSpec_t *spec, const Attrib *attrib);

// 1 when the destination spec names stays inside its file space: no "." or ".." component in
// the file space or path, a name that is empty or the delimiter and one component. 0 otherwise.
int rcIsSafeDestName(const fileSpec_t *spec);
// The same test on a path and a name as the server sent them (lengths counted, so that a NUL
// inside either is refused too).
int rcIsSafeServerName(const char *path, uint32 pathLen, const char *name, uint32 nameLen,
                       char delimiter);
// Refuses an unsafe destination: message 22247 and RN_FAILED with RC_REST_UNSAFE_NAME. Returns
// 0 for a safe name, RC_REST_UNSAFE_NAME, or the front end's reply when it is not RR_CONTINUE.
RetCode rcCheckDestName(RestoreObj *obj, fileSpec_t *spec);
