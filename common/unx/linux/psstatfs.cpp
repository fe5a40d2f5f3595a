// The mount table, the file-system type table, the mount list with virtual mount points, and the measurement of a file system.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mntent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/unx/linux/psfsint.h"
#include "common/unx/pkint64.h"
#include "common/unx/pserrno.h"
#include "common/unx/virtstat.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "psstatfs.cpp";

// ---------------------------------------------------------------- the type table

typedef struct fsTypeRow_t {
    const char *name;              // as the mount table writes it
    uint32 kind;
    const char *typeText;          // chosen once: the server keeps it as the file-space type
    uint8 remote;
    uint8 removable;
    uint8 driveKind;
    uint8 neverFileSpace;
} fsTypeRow_t;

#define LOCAL_FS(name, text) {name, FS_KIND_LOCAL, text, 0, 0, FS_DRIVE_FIXED, 0}
#define NETWORK_FS(name, text) {name, FS_KIND_NETWORK, text, 1, 0, FS_DRIVE_REMOTE, 0}
#define REMOVABLE_FS(name, text) {name, FS_KIND_REMOVABLE, text, 0, 1, FS_DRIVE_REMOVABLE, 0}
#define NEVER_FS(name) {name, FS_KIND_OTHER, "Unknown", 0, 0, FS_DRIVE_FIXED, 1}

static const fsTypeRow_t fsTypeTable[] = {
    LOCAL_FS("ufs", "UFS"), LOCAL_FS("bfs", "BFS"), LOCAL_FS("s5", "S5"),
    LOCAL_FS("XENIX", "XENIX"), LOCAL_FS("vxfs", "VxFS"),
    LOCAL_FS("ext2", "EXT2"), LOCAL_FS("ext3", "EXT3"), LOCAL_FS("ext4", "EXT4"),
    LOCAL_FS("xfs", "XFS"), LOCAL_FS("btrfs", "BTRFS"), LOCAL_FS("f2fs", "F2FS"),
    LOCAL_FS("jfs", "JFS"), LOCAL_FS("reiserfs", "REISERFS"), LOCAL_FS("zfs", "ZFS"),
    LOCAL_FS("vfat", "VFAT"), LOCAL_FS("exfat", "EXFAT"), LOCAL_FS("ntfs3", "NTFS3"),
    LOCAL_FS("overlay", "OVERLAY"), LOCAL_FS("tmpfs", "TMPFS"),
    NETWORK_FS("nfs", "NFS"), NETWORK_FS("nfs4", "NFS4"), NETWORK_FS("cifs", "CIFS"),
    NETWORK_FS("smb3", "SMB3"), NETWORK_FS("9p", "9P"), NETWORK_FS("ceph", "CEPH"),
    NETWORK_FS("glusterfs", "GLUSTERFS"), NETWORK_FS("fuse.glusterfs", "GLUSTERFS"),
    NETWORK_FS("fuse.sshfs", "SSHFS"),
    REMOVABLE_FS("cdfs", "CDROM"), REMOVABLE_FS("iso9660", "ISO9660"), REMOVABLE_FS("udf", "UDF"),
    {"lo", FS_KIND_OTHER, "loopback", 0, 0, FS_DRIVE_FIXED, 0},
    // Pseudo file systems, swap, and the automounter's own trigger points: the file systems it
    // mounts appear as entries of their own.
    NEVER_FS("swap"), NEVER_FS("proc"), NEVER_FS("fdfs"), NEVER_FS("sysfs"),
    NEVER_FS("devtmpfs"), NEVER_FS("devpts"), NEVER_FS("cgroup"), NEVER_FS("cgroup2"),
    NEVER_FS("securityfs"), NEVER_FS("debugfs"), NEVER_FS("tracefs"), NEVER_FS("bpf"),
    NEVER_FS("pstore"), NEVER_FS("mqueue"), NEVER_FS("hugetlbfs"), NEVER_FS("configfs"),
    NEVER_FS("fusectl"), NEVER_FS("binfmt_misc"), NEVER_FS("rpc_pipefs"), NEVER_FS("nsfs"),
    NEVER_FS("autofs"),
};

// A type nobody listed may be anything, a network file system included: it is treated as
// remote, so that its status calls cannot hang the client.
static const fsTypeRow_t fsUnknownType = {"", FS_KIND_OTHER, "Unknown", 1, 0, FS_DRIVE_FIXED, 0};

static const fsTypeRow_t *findType(const char *typeName)
{
    if (typeName != nullptr)
        for (const fsTypeRow_t &row : fsTypeTable)
            if (strcmp(row.name, typeName) == 0)
                return &row;
    return &fsUnknownType;
}

void psFsTypeFacts(const char *typeName, psFsTypeFacts_t *out)
{
    const fsTypeRow_t *row = findType(typeName);
    out->kind = row->kind;
    out->typeText = row->typeText;
    out->remote = row->remote;
    out->removable = row->removable;
    out->driveKind = row->driveKind;
    out->neverFileSpace = row->neverFileSpace;
}

uint32 DetermineMntType(const psMntEntry_t *entry)
{
    if (entry->excluded || entry->hidden)
        return FS_KIND_OTHER;
    return findType(entry->type)->kind;
}

int fsIsFSTypeSupported(int32 delimiter, const char *typeName)
{
    static const char *const netWareTypes[] = {"NTWFS", "NWBINDRY", "NWDIRECT", "NovellSMS",
                                               "NWDOSTSA", "NWVRNTSA", "NDS"};
    char d = (char)(delimiter & 0xFF);
    if (d != '\0' && d != '/')
        return 0;
    if (typeName != nullptr)
        for (const char *t : netWareTypes)
            if (strcmp(t, typeName) == 0)
                return 0;
    return 1;
}

int psIsFSCaseInsensitive(const char *)
{
    return 0;
}

// ---------------------------------------------------------------- reading the mount table

static char mountTablePath[PATH_MAX] = "/proc/self/mounts";

RetCode psSetMountTable(const char *path)
{
    const char *p = path ? path : "/proc/self/mounts";
    if (strlen(p) >= sizeof mountTablePath)
        return RC_NAME_TOO_LONG;
    strcpy(mountTablePath, p);
    return RC_OK;
}

// Mount options of layered file systems run to kilobytes; a line that still does not fit would be
// cut by the entry reader, so the buffer is far larger than any real line.
enum { MNT_LINE_SIZE = 64 * 1024 };

typedef struct mntReader_t {
    FILE *table;
    char *line;
    struct mntent entry;
} mntReader_t;

static hvBool_t mntOpen(mntReader_t *r)
{
    r->table = setmntent(mountTablePath, "r");
    if (r->table == nullptr) {
        TRACE(TR_FSPS, "Cannot open the mount table %s, errno %d.\n", mountTablePath, errno);
        return bFalse;
    }
    r->line = static_cast<char *>(HV_MALLOC(MNT_LINE_SIZE));
    if (r->line == nullptr) {
        endmntent(r->table);
        return bFalse;
    }
    return bTrue;
}

static struct mntent *mntNext(mntReader_t *r)
{
    return getmntent_r(r->table, &r->entry, r->line, MNT_LINE_SIZE);
}

static void mntClose(mntReader_t *r)
{
    HV_FREE(r->line);
    endmntent(r->table);
}

uint32 GetMountNumber()
{
    mntReader_t r;
    if (!mntOpen(&r))
        return 0;
    uint32 n = 0;
    while (mntNext(&r) != nullptr)
        n++;
    mntClose(&r);
    return n;
}

// Bounded copy; 1 when text had to be cut.
static int copyField(char *field, size_t size, const char *text)
{
    size_t n = strlen(text);
    if (n >= size) {
        memcpy(field, text, size - 1);
        field[size - 1] = '\0';
        return 1;
    }
    memcpy(field, text, n + 1);
    return 0;
}

// A mount point m encloses path when it begins it and ends on a delimiter boundary.
static hvBool_t encloses(const char *m, size_t mLen, const char *path)
{
    if (mLen == 0 || strncmp(m, path, mLen) != 0)
        return bFalse;
    return (m[mLen - 1] == '/' || path[mLen] == '\0' || path[mLen] == '/') ? bTrue : bFalse;
}

// What the options say of the mount list; none until the option layer installs its answers.
static psFsOptionHooks_t fsHooks = {};

void psSetFsOptionHooks(const psFsOptionHooks_t *hooks)
{
    if (hooks != nullptr)
        fsHooks = *hooks;
    else
        fsHooks = psFsOptionHooks_t{};
}

// The excluded flag of a mount-table line: never a file space by its type or as an automounter
// point; otherwise only when an EXCLUDE.FS statement matches its mount point.
static uint32 isExcluded(const struct mntent *m)
{
    if (findType(m->mnt_type)->neverFileSpace || strstr(m->mnt_fsname, ":(pid") != nullptr)
        return 1;
    return fsHooks.isExcluded != nullptr ? fsHooks.isExcluded(m->mnt_dir) : 0;
}

static psMntEntry_t *newTableEntry(int32 pool, const struct mntent *m)
{
    if (strlen(m->mnt_dir) >= FS_MNT_FIELD_SIZE || strlen(m->mnt_type) >= FS_MNT_FIELD_SIZE) {
        // A cut mount point would name another directory.
        TRACE(TR_FSPS, "Skipping FS with an over-long mount point or type: \"%.64s...\".\n",
              m->mnt_dir);
        return nullptr;
    }
    psMntEntry_t *e = static_cast<psMntEntry_t *>(mpAlloc(pool, (int32)sizeof(psMntEntry_t)));
    if (e == nullptr)
        return nullptr;
    memset(e, 0, sizeof *e);
    strcpy(e->mountPoint, m->mnt_dir);
    strcpy(e->type, m->mnt_type);
    strcpy(e->name, m->mnt_dir);
    if (copyField(e->options, sizeof e->options, m->mnt_opts) |
        copyField(e->special, sizeof e->special, m->mnt_fsname))
        TRACE(TR_FSPS, "Mount options or special of \"%s\" cut to %d bytes.\n", e->mountPoint,
              FS_MNT_FIELD_SIZE - 1);
    e->excluded = isExcluded(m);
    TRACE(TR_FSPS, e->excluded ? "Excluding FS: \"%s\".\n" : "Adding   FS: \"%s\".\n",
          e->mountPoint);
    return e;
}

// A later mount on the same directory covers the earlier ones: only the last is visible.
static void markHidden(psMntEntry_t **entries, uint32 count)
{
    for (uint32 i = 0; i < count; i++)
        for (uint32 j = i + 1; j < count; j++)
            if (strcmp(entries[i]->mountPoint, entries[j]->mountPoint) == 0) {
                entries[i]->hidden = 1;
                TRACE(TR_FSPS, "Hidden FS: \"%s\" (%s), covered by a later mount.\n",
                      entries[i]->mountPoint, entries[i]->type);
                break;
            }
}

// The visible mount-table entry with the longest mount point that encloses path and is shorter
// than it; null when none does.
static const psMntEntry_t *enclosingEntry(psMntEntry_t **entries, uint32 count, const char *path)
{
    const psMntEntry_t *best = nullptr;
    size_t bestLen = 0;
    size_t pathLen = strlen(path);
    for (uint32 i = 0; i < count; i++) {
        const psMntEntry_t *e = entries[i];
        size_t len = strlen(e->mountPoint);
        if (e->hidden || len >= pathLen || len <= bestLen)
            continue;
        if (encloses(e->mountPoint, len, path)) {
            best = e;
            bestLen = len;
        }
    }
    return best;
}

static hvBool_t nameListed(psMntEntry_t **entries, uint32 count, const char *name)
{
    for (uint32 i = 0; i < count; i++)
        if (!entries[i]->hidden && strcmp(entries[i]->name, name) == 0)
            return bTrue;
    return bFalse;
}

static psMntEntry_t *newVirtualEntry(int32 pool, psMntEntry_t **entries, uint32 count,
                                     const char *vmp)
{
    if (strlen(vmp) >= FS_MNT_NAME_SIZE) {
        TRACE(TR_FSPS, "VMP too long, not added: \"%.64s...\".\n", vmp);
        return nullptr;
    }
    if (nameListed(entries, count, vmp)) {
        // Already a file space of its own: a second entry would only repeat it.
        TRACE(TR_FSPS, "VMP \"%s\" is listed already.\n", vmp);
        return nullptr;
    }
    const psMntEntry_t *parent = enclosingEntry(entries, count, vmp);
    if (parent == nullptr) {
        TRACE(TR_FSPS, "VMP \"%s\" lies on no mounted file system.\n", vmp);
        return nullptr;
    }
    psMntEntry_t *e = static_cast<psMntEntry_t *>(mpAlloc(pool, (int32)sizeof(psMntEntry_t)));
    if (e == nullptr)
        return nullptr;
    memcpy(e, parent, sizeof *e);
    strcpy(e->name, vmp);
    e->isVirtual = 1;
    e->hidden = 0;
    // A directory of a pseudo file system is no file space, however it is declared.
    e->excluded = findType(parent->type)->neverFileSpace ? 1 : 0;
    TRACE(TR_FSPS, "Adding VMP:\"%s\"\n", vmp);
    return e;
}

// The next VIRTUALMOUNTPOINT name, or null at the end (and without options).
static const char *nextVmp(const void **cursor)
{
    return fsHooks.nextVirtualMount != nullptr ? fsHooks.nextVirtualMount(cursor) : nullptr;
}

uint32 GetMountList(fsListState_t *state)
{
    TRACE_NLS(TR_FSPS, 21856);
    state->entries = nullptr;
    state->numEntries = 0;
    uint32 tableCount = GetMountNumber();
    uint32 vmpCount = 0;
    const void *cursor = nullptr;
    for (const char *v = nextVmp(&cursor); v != nullptr; v = nextVmp(&cursor)) {
        TRACE(TR_FSPS, "VMP: \"%s\".\n", v);
        vmpCount++;
    }
    uint32 capacity = tableCount + vmpCount;
    psMntEntry_t **entries = static_cast<psMntEntry_t **>(
        mpAlloc(state->pool, (int32)((capacity + 1) * sizeof(psMntEntry_t *))));
    if (entries == nullptr)
        return 0;

    // The table may have grown since it was counted: what does not fit is left out.
    uint32 count = 0;
    mntReader_t r;
    if (tableCount > 0 && mntOpen(&r)) {
        struct mntent *m;
        while (count < tableCount && (m = mntNext(&r)) != nullptr) {
            psMntEntry_t *e = newTableEntry(state->pool, m);
            if (e != nullptr)
                entries[count++] = e;
        }
        mntClose(&r);
    }
    uint32 tableEntries = count;
    markHidden(entries, tableEntries);

    cursor = nullptr;
    for (const char *v = nextVmp(&cursor); v != nullptr && count < capacity; v = nextVmp(&cursor)) {
        psMntEntry_t *e = newVirtualEntry(state->pool, entries, count, v);
        if (e != nullptr)
            entries[count++] = e;
    }
    entries[count] = nullptr;
    state->entries = entries;
    state->numEntries = tableEntries;
    return tableEntries;
}

// ---------------------------------------------------------------- measuring

// The mount-table type of the file system that holds path: the visible entry with the longest
// mount point enclosing it. Empty when the table says nothing.
static void typeOfPath(const char *path, char *type, size_t size)
{
    type[0] = '\0';
    mntReader_t r;
    if (!mntOpen(&r))
        return;
    size_t bestLen = 0;
    struct mntent *m;
    while ((m = mntNext(&r)) != nullptr) {
        size_t len = strlen(m->mnt_dir);
        // ">=": a later mount on the same directory covers an earlier one.
        if (len >= bestLen && len > 0 && encloses(m->mnt_dir, len, path) &&
            strlen(m->mnt_type) < size) {
            strcpy(type, m->mnt_type);
            bestLen = len;
        }
    }
    mntClose(&r);
}

RetCode psMeasureFS(const char *path, const char *typeName, fsInfo_t *info)
{
    if (Trace[TR_GENERAL] || Trace[TR_FSPS])
        trPrintf(trSrcFile, __LINE__, "GetFSInfo for path %s\n", path);
    if (strlen(path) >= sizeof info->name)
        return RC_NAME_TOO_LONG;
    const fsTypeRow_t *type = findType(typeName);

    struct statvfs sv;
    int r = type->remote ? hvkNFSsyscalls(path, 0, &sv, 1) : statvfs(path, &sv);
    if (r != 0)
        return TransErrno(errno, "GetFSInfo:statvfs");
    struct stat st;
    r = type->remote ? hvkNFSsyscalls(path, 0, &st, 2) : stat(path, &st);
    if (r != 0)
        return TransErrno(errno, "GetFSInfo:stat");

    memset(info, 0, sizeof *info);
    info->delimiter = '/';
    // f_blocks and f_bfree count fragments (f_frsize); f_bsize is only the preferred I/O size.
    uint64 unit = sv.f_frsize != 0 ? (uint64)sv.f_frsize : (uint64)sv.f_bsize;
    uint64 used = sv.f_blocks > sv.f_bfree ? (uint64)(sv.f_blocks - sv.f_bfree) : 0;
    info->fsCapacity = (uint64)sv.f_blocks * unit;
    info->fsOccupancy = used * unit;
    info->fsGUICapacity = (double)info->fsCapacity / 1024.0 + 0.5;
    info->blockSize = (uint32)unit;
    info->fsPercntUsed = Percent64(info->fsOccupancy, info->fsCapacity);
    info->hasName = 1;
    info->available = 1;
    info->remote = type->remote;
    info->removable = type->removable;
    strcpy(info->name, path);
    copyField(info->typeText, sizeof info->typeText, type->typeText);
    info->inodeHi = (uint32)((uint64)st.st_ino >> 32);
    info->inode = (uint32)st.st_ino;
    info->deviceHi = (uint32)((uint64)st.st_dev >> 32);
    info->device = (uint32)st.st_dev;
    info->driveKind = type->driveKind;

    if (Trace[TR_FSPS])
        trPrintf(trSrcFile, __LINE__,
                 "\n\tfsCapacity.lo  = %ld , fsCapacity.hi  = %ld\n\tfsOccupancy.lo = %ld , "
                 "fsOccupancy.hi = %ld\n\tfsGUICapacity  = %8.2f\n\tfsPercntUsed   = %d\n\t"
                 "Remote: %s, Removable: %s, Type: %s, FLAGS: %8.lX\n",
                 (long)pkGet64Lo(info->fsCapacity), (long)pkGet64Hi(info->fsCapacity),
                 (long)pkGet64Lo(info->fsOccupancy), (long)pkGet64Hi(info->fsOccupancy),
                 info->fsGUICapacity, (int)info->fsPercntUsed, info->remote ? "Yes" : "No",
                 info->removable ? "Yes" : "No", info->typeText, (unsigned long)sv.f_flag);
    return RC_OK;
}

RetCode GetFSInfo(const char *path, fsInfo_t *info)
{
    if (info == nullptr)
        return RC_INVALID_PARM;
    const char *p = (path == nullptr || path[0] == '\0') ? "/" : path;
    char type[FS_MNT_FIELD_SIZE];
    typeOfPath(p, type, sizeof type);
    return psMeasureFS(p, type, info);
}
