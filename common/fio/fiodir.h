// Directory entry lists with bound attributes, the case-sensitivity switch of their order, and making the directories of local paths.
#pragma once
#include "common/fio/fiohandle.h"

struct PolicyObject;

// Binding functions with a meaning of their own here; the rest go to the binding unchanged.
enum { FIO_FUNC_ARCHIVE = 3, FIO_FUNC_UNBOUND = 10 };
// Answers of fioCheckDirExclude.
enum { FIO_DIR_EXCLUDED = 0, FIO_DIR_INCLUDED = 3 };
// Modes of fioSetCompare.
enum { FIO_CMP_CASE = 1, FIO_CMP_NOCASE = 2 };
// Paths of this many bytes or more are refused (RC_PATH_TOO_LONG); errorPath buffers hold it.
#define FIO_MAX_PATH 1024

// The lists of a directory (dirScan 1) or of the one object dirSpec names (0): plain
// subdirectories (bound as directories) into *dirList, everything else but mount points (bound
// as files) into *objList; either may be null, and both may be the same place. Entries whose
// attributes could not be read stay listed with DIRENT_UNREADABLE; directories that an
// exclude-directory statement matches are left out. Entries live in dirPool / objPool.
// 0, RC_NO_MEMORY (the lists keep what was appended), or the scan's error.
RetCode fioGetDirEntries2(PolicyObject *policy, int32 dirPool, int32 objPool, fileSpec_t *dirSpec,
                          dirEntry_t **dirList, dirEntry_t **objList, int function, int dirScan,
                          int sortObjs, int sortDirs, int32 callerWord);
// FIO_DIR_EXCLUDED when an exclude-directory statement matches path, else FIO_DIR_INCLUDED.
int fioCheckDirExclude(PolicyObject *policy, const char *path, uint8 fsKind);
// Appends a pool copy of length bytes of entry to the list (head and tail: the list's ends).
RetCode InsertNodeInList(int32 pool, dirEntry_t **head, dirEntry_t **tail, const dirEntry_t *entry,
                         uint32 length);
// Orders two entries by name, with or without case as set.
int CmpDirEntNode(const void *a, const void *b);
// FIO_CMP_CASE or FIO_CMP_NOCASE; other values change nothing. Returns the previous mode.
int fioSetCompare(int mode);
int GetCaseSensitiveState();
void SetCaseSensitiveState(int state);

// Makes every missing directory of spec's file space and path, top down, never through a
// symbolic link below the file space. errorPath (FIO_MAX_PATH bytes, or null) names the path
// that failed. 0, RC_PATH_TOO_LONG, RC_PATH_INVALID, RC_NOT_A_DIRECTORY, RC_MKDIR_DENIED, or
// another code of the walk or the creation.
RetCode fioMkDirPath(fileSpec_t *spec, char *errorPath);
// Makes a plain path and its missing parents: 0 (also when it is a directory already), -1 for
// a null, empty or too long path or one with no parent to make, or the last creation's code.
int fioBuildPath(const char *path);
// When the object does not exist yet, makes its directory path (for a directory object the
// object itself too): fioMkDirPath's result, else the access check's.
RetCode fioMkRestorePath(fileSpec_t *spec, const Attrib *attrib);
// 1 when the directory holds a plain subdirectory (anyEntry 1: any entry), else 0.
int fioDoSubdirsExist(fileSpec_t *dirSpec, int anyEntry);
void setMntPntFlag(int flag);
