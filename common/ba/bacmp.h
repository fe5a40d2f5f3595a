// The comparisons of one local name with the server's (incremental), with a date (incremental by date) or alone (selective, archive), and the queueing they share.
#pragma once
#include "common/ut/hvrc.h"
#include "common/ut/hvtypes.h"
#include "common/ut/dates.h"
#include "common/fio/fioattr.h"
#include "common/fio/fiohandle.h"
#include "common/fio/fiodir.h"

struct BackupObj;
struct backupSpec_t;
struct fileSpec_t;

// What the walk advances after a comparison.
enum { CMP_ADV_SERVER = 0, CMP_ADV_BOTH = 1, CMP_ADV_LOCAL = 2 };
// Kinds the walk compares.
enum { CMP_KIND_DIR = 1, CMP_KIND_FILE = 2 };

// The comparison the merge of one directory runs for each entry. The three routines below take
// the same arguments so that the merge picks one per directory; each ignores what it does not
// use (the server's side, the date). CompareIncr has no date: the merge wraps it.
typedef int (*baCompare_t)(BackupObj *ba, backupSpec_t *spec, const char *lName, Attrib *lAttr,
                           const char *sName, Attrib *sAttr, int caseFlag, int kind,
                           const nfDate *date, int *advance);

int CompareIncr(BackupObj *ba, backupSpec_t *spec, const char *lName, Attrib *lAttr,
                const char *sName, Attrib *sAttr, int caseFlag, int kind, int *advance);
int ComparePartIncr(BackupObj *ba, backupSpec_t *spec, const char *lName, Attrib *lAttr,
                    const char *unused1, Attrib *unused2, int caseFlag, int kind,
                    const nfDate *lastIncr, int *advance);
int CompareSel(BackupObj *ba, backupSpec_t *spec, const char *lName, Attrib *lAttr,
               const char *unused1, Attrib *unused2, int caseFlag, int kind, const nfDate *unused3,
               int *advance);
// 1 when name matches the backup object's pattern (no pattern matches everything).
int IsMatch(BackupObj *ba, const char *name, int caseFlag);
// 0 queued, RC_MORE_DATA, or the transaction list's code.
int BackupObjToServer(BackupObj *ba, fileSpec_t *fileSpec, int unused, Attrib *attrib);
// Walk-callback form (data is the backup object): expire one object, or a directory with the
// server's files in it.
int baDeleteObjOnServer(void *ba, uint32 fsID, const char *fs, const char *hl, const char *ll,
                        Attrib *attrib);
int DeleteDirOnServer(void *ba, uint32 fsID, const char *fs, const char *hl, const char *ll,
                      Attrib *attrib);
// The server's active files of one directory, newest answer first, entries in pool.
RetCode GetServerDirList(BackupObj *ba, int32 pool, fileSpec_t *dir, dirEntry_t **list);
