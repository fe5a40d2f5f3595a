// Local file systems: the mount list, file-system kinds and measurements, the walk over candidate file systems.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

// Kinds of file system (masks).
#define FS_KIND_LOCAL 0x001u
#define FS_KIND_NETWORK 0x002u
#define FS_KIND_REMOVABLE 0x004u
#define FS_KIND_OTHER 0x100u
#define FS_KIND_ALL 0xFFFFu

// Field sizes of the records below.
#define FS_MNT_FIELD_SIZE 1023     // mount point, type, options and special of a mount entry
#define FS_MNT_NAME_SIZE 1024      // file-space name of a mount entry
#define FS_INFO_NAME_SIZE 1025     // name of the information record
#define FS_TYPE_TEXT_SIZE 38       // type text of the information record

// Drive kinds of the information record.
#define FS_DRIVE_FIXED 0u
#define FS_DRIVE_REMOTE 2u
#define FS_DRIVE_REMOVABLE 5u

// One entry of the mount list: a line of the mount table, or a virtual mount point. A mount point
// that does not fit its field is left out of the list; longer options or specials are cut.
typedef struct psMntEntry_t {
    char mountPoint[FS_MNT_FIELD_SIZE];
    char type[FS_MNT_FIELD_SIZE];
    char options[FS_MNT_FIELD_SIZE];
    char special[FS_MNT_FIELD_SIZE];
    char name[FS_MNT_NAME_SIZE];   // file-space name: the mount point, or the virtual path
    uint32 isVirtual;              // 1 for a virtual mount point
    uint32 excluded;               // 1 when the file system is no candidate
    uint32 hidden;                 // 1 when a later mount on the same mount point covers it
} psMntEntry_t;

// The state of one walk over the mount list, in the list's pool.
typedef struct fsListState_t {
    uint32 kindMask;
    uint32 nextIndex;
    uint32 numEntries;             // mount-table entries (virtual mount points not counted)
    int32 pool;
    psMntEntry_t **entries;        // null-terminated
} fsListState_t;

// What the engine reads of a file space when it adds or updates one.
typedef struct fsInfo_t {
    char delimiter;                // '/'
    uint16 reserved16;
    uint64 fsCapacity;             // bytes: total blocks x fundamental block size
    uint64 fsOccupancy;            // bytes in use: (total - free) blocks x block size
    double fsGUICapacity;          // kilobytes, for display
    uint32 blockSize;              // fundamental block size
    uint32 fsPercntUsed;
    uint32 hasName;                // 1
    uint32 available;              // 1
    uint32 reserved1;
    uint32 remote;                 // 1 for network and unknown file systems
    uint32 removable;
    char name[FS_INFO_NAME_SIZE];  // the file-space name
    char typeText[FS_TYPE_TEXT_SIZE];
    // Inode and device of the file-space root as two halves each, so that the engine can compare
    // them in full (Linux numbers are 64-bit); the low halves are the traditional fields.
    uint32 inodeHi;
    uint32 inode;
    uint32 deviceHi;
    uint32 device;
    uint32 driveKind;              // FS_DRIVE_*
    uint32 isVirtual;              // set by the list walk
    uint32 walkWord;               // set to 0 by the list walk
    uint32 statWord;               // set to 0 by fioStatFS
} fsInfo_t;

// One record of the default domain's mount list (fsGetMountEntries), in the caller's pool.
typedef struct fsMountEntry_t {
    fsMountEntry_t *next;
    uint64 inode;                  // of the file-space root
    uint64 device;
    uint32 driveKind;
    uint32 isVirtual;              // match the file space by name, not by device
    uint32 remote;
    uint32 walkWord;
    char name[FS_MNT_NAME_SIZE];
} fsMountEntry_t;

// What the type table says of a mount-table type name.
typedef struct psFsTypeFacts_t {
    uint32 kind;                   // FS_KIND_*
    const char *typeText;          // travels to the server as the file-space type
    uint32 remote;
    uint32 removable;
    uint32 driveKind;
    uint32 neverFileSpace;         // pseudo file systems, swap and automounter points
} psFsTypeFacts_t;
void psFsTypeFacts(const char *typeName, psFsTypeFacts_t *out);

// The mount table that is read: null restores /proc/self/mounts (tests give a file of the same
// form). The name is copied; 0 or RC_NAME_TOO_LONG.
RetCode psSetMountTable(const char *path);

// What the options say of the mount list. The option layer installs its answers when it makes
// its object; without them no file system is excluded by statement and none is virtual.
struct psFsOptionHooks_t {
    // 1 when an EXCLUDE.FS statement excludes the file system mounted on mountPoint.
    uint32 (*isExcluded)(const char *mountPoint);
    // The VIRTUALMOUNTPOINT names: the first when *cursor is null, then each next one; null at
    // the end. The walk keeps its place in *cursor.
    const char *(*nextVirtualMount)(const void **cursor);
};
// The answers in force from now on (copied); null removes them.
void psSetFsOptionHooks(const psFsOptionHooks_t *hooks);

// A walk over the candidate file systems of the kinds in kindMask, in pool (its entries still
// to be read by GetMountList); null without memory.
fsListState_t *psNewFsListState(int32 pool, uint32 kindMask);
// Fills info for the next candidate whose measurement succeeds, its file-space name in *name
// (when given; it lives in the walk's pool): 0, or RC_FINISHED when none is left.
RetCode psNextFileSpace(fsListState_t *state, fsInfo_t *info, const char **name);
// Builds the entry array of state in state's pool: the number of mount-table entries read.
uint32 GetMountList(fsListState_t *state);
// From the next index on, the next candidate entry of the state's kinds: its name in *name, its
// virtual flag in info (when given); RC_FINISHED when none is left, else 0.
RetCode GetNextFSName(fsListState_t *state, const char **name, fsInfo_t *info);
// Entries of the mount table; 0 when it cannot be read.
uint32 GetMountNumber();
uint32 DetermineMntType(const psMntEntry_t *entry);
// Null-terminated heap array of heap copies of the names of the candidate file systems of the
// kinds in kindMask; null when there are none or no memory. The caller frees (HV_FREE) each.
char **GetFSList(uint32 kindMask);
// Measures the file system that holds path ("" means "/"): 0 or the mapped errno.
RetCode GetFSInfo(const char *path, fsInfo_t *info);
// 1 when the low byte of delimiter is NUL or '/' and typeName is not a NetWare type, else 0.
int fsIsFSTypeSupported(int32 delimiter, const char *typeName);
int psIsFSCaseInsensitive(const char *fsName);
