// The shared area between the client and its status program hvkstat: layout and semaphore protocol.
#pragma once
#include <cstddef>
#include <sys/sem.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include "common/ut/hvtypes.h"

// Protocol, over a set of two semaphores:
//   semaphore 0 is the client's: 1 while a request is served, 0 when the answer is ready;
//   semaphore 1 is hvkstat's: 1 while it has nothing to do, 0 when a request waits.
// Start: the client sets 0 = 1 and 1 = 0 and starts "hvkstat <shared-memory id>"; hvkstat
// attaches, stores result 0, sets 1 = 1 and then 0 = 0 (ready). Request: the client writes kind
// and path, sets 0 = 1 and then 1 = 0, and waits for 0 to reach 0; hvkstat performs the call,
// stores errno, result and record, sets 1 = 1 and then 0 = 0, and waits again.
enum {
    HVK_STAT_KIND_STATFS   = 0,   // both statvfs here
    HVK_STAT_KIND_STATVFS  = 1,
    HVK_STAT_KIND_STAT     = 2,
    HVK_STAT_KIND_LSTAT    = 3,
    HVK_STAT_KIND_FULLSTAT = 4    // no such call here: always fails
};

enum { HVK_STAT_RECORD_SIZE = 156, HVK_STAT_PATH_SIZE = 1024, HVK_STAT_AREA_SIZE = 1212 };

// Words in the machine's byte order: both ends are the same program build.
typedef struct hvkStatArea_t {
    int32 semId;
    int32 kind;
    int32 extra;
    int32 callErrno;
    int32 result;                    // 0, or -1 (also when hvkstat could not start)
    struct sembuf clientWait;        // semaphore 0 reaching 0
    struct sembuf statWait;          // semaphore 1 reaching 0
    uint8 record[HVK_STAT_RECORD_SIZE];   // struct statvfs or struct stat
    char path[HVK_STAT_PATH_SIZE];   // NUL-terminated
} hvkStatArea_t;

static_assert(sizeof(struct sembuf) == 6, "semaphore operation of 6 bytes");
static_assert(offsetof(hvkStatArea_t, clientWait) == 20, "area layout");
static_assert(offsetof(hvkStatArea_t, record) == 32, "area layout");
static_assert(offsetof(hvkStatArea_t, path) == 188, "area layout");
static_assert(sizeof(hvkStatArea_t) == HVK_STAT_AREA_SIZE, "area layout");
static_assert(sizeof(struct stat) <= HVK_STAT_RECORD_SIZE, "stat record fits the area");
static_assert(sizeof(struct statvfs) <= HVK_STAT_RECORD_SIZE, "statvfs record fits the area");

// semctl's fourth argument.
union hvkSemun {
    int val;
    struct semid_ds *buf;
    unsigned short *array;
};

inline int hvkSemSet(int semId, int num, int value)
{
    union hvkSemun arg;
    arg.val = value;
    return semctl(semId, num, SETVAL, arg);
}
