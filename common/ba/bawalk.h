// The incremental driver's inventory loading, directory walk, filters, merge and the root and base steps.
#pragma once
#include "common/ut/hvtypes.h"
#include "common/ut/dates.h"
#include "common/fio/fiohandle.h"

struct BackupObj;
struct backupSpec_t;
struct fileSpec_t;
struct Attrib;

// Modes of ProcList and ProcRoot.
enum { BA_MODE_INCR = 0, BA_MODE_BYDATE = 1, BA_MODE_SELECTIVE = 2, BA_MODE_ARCHIVE = 3 };
// Kinds of FillDirTree (the server's object types).
enum { BA_FILL_FILES = 1, BA_FILL_DIRS = 2 };
// A filter drops the entry.
enum { BA_FILTER_DROP = 144 };

typedef int (*baFilter_t)(BackupObj *ba, Attrib *attrib);

RetCode PrepareSystemDrive(backupSpec_t *spec, void *corrEntry, BackupObj *ba);
// The start both incrementals share: a copy of the operand (*copy, the caller's to delete; null
// only with RC_NO_MEMORY), a fresh incremental transaction list and the system drive's
// preparation. 0 or the first failure.
RetCode baBeginIncremental(BackupObj *ba, backupSpec_t *spec, fileSpec_t **copy);
RetCode FillDirTree(BackupObj *ba, int kind, backupSpec_t *spec);
RetCode FillDirTree2(BackupObj *ba, int kind, backupSpec_t *spec);
// FillDirTree(BA_FILL_FILES) in two halves around local work that sends nothing: the query
// goes out (and is flushed) first, its answers are read later, with the same retries.
RetCode baSendFileQuery(BackupObj *ba, backupSpec_t *spec, uint32 *count);
RetCode baReadFileQuery(BackupObj *ba, backupSpec_t *spec, RetCode sent, uint32 *count);
RetCode PrivIncrFileSpace(BackupObj *ba, backupSpec_t *spec, const nfDate *date);
int FilterObjList(BackupObj *ba, dirEntry_t **list, const char *fs, const char *hl,
                  baFilter_t filter);
int DirFilter(BackupObj *ba, Attrib *attrib);
int FileFilter(BackupObj *ba, Attrib *attrib);
RetCode ProcList(BackupObj *ba, backupSpec_t *spec, int kind, dirEntry_t *clientList,
                 const nfDate *date, int mode);
RetCode ProcRoot(BackupObj *ba, fileSpec_t *fileSpec, int32 *processed, const nfDate *date,
                 int mode, const char *descr);
RetCode ProcNDSSchema(BackupObj *ba, fileSpec_t *fileSpec, const nfDate *date, int mode,
                      const char *descr);
// The set-up of one directory's walk: a pool for its directories and one for its files, each with
// its own copy of the operand. 0, or RC_NO_MEMORY with nothing left made.
RetCode baWalkSetUp(const fileSpec_t *operand, int32 *dirPool, int32 *filePool,
                    fileSpec_t **dirCopy, fileSpec_t **fileCopy);
// The selective and archive walk of one directory and, with SUBDIR, those below it.
RetCode PrivSelBack(BackupObj *ba, backupSpec_t *spec);
RetCode ProcBase(BackupObj *ba, backupSpec_t *spec, const nfDate *date, int *result);
// Queues the parents of fileSpec the server does not hold yet (kind TXN_SPARSE_*), with the
// sparse-tree mode on for just that; the fill's own result does not end the operation.
void baFillParents(BackupObj *ba, backupSpec_t *spec, fileSpec_t *fileSpec, int kind,
                   const char *descr);
// Walks each readable subdirectory of dirList below operand through walk, with dirCopy naming
// it (the operand's name pattern kept): 0, RC_PATH_TOO_LONG, or walk's first failure.
typedef RetCode (*baDirWalk_t)(BackupObj *ba, backupSpec_t *spec, const nfDate *date);
RetCode baWalkSubdirs(BackupObj *ba, backupSpec_t *spec, fileSpec_t *operand, fileSpec_t *dirCopy,
                      dirEntry_t *dirList, baDirWalk_t walk, const nfDate *date);
// Raises id 68 for an examined object (its directory alone when name is null) and counts it
// toward the next Ping: 0, the callback's other answer, or the Ping's failure.
int baNotifyExamined(BackupObj *ba, fileSpec_t *where, const Attrib *attrib);
// Raises id 66 (failed, RC_ACCESS_DENIED) for the directory dir's path names, which cannot be
// listed: 0, the callback's other answer, or RC_NO_MEMORY.
int baNotifyDirUnreadable(BackupObj *ba, const fileSpec_t *dir);
