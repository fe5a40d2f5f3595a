// Local file attributes: reading them from the file system, comparing stored and local records, applying them after a restore.
#include "common/fio/fioattr.h"
#include <cstring>
#include <ctime>
#include "common/filem/fmspec.h"
#include "common/fs/ctclient.h"
#include "common/opt/optobj.h"
#include "common/unx/psbackup.h"
#include "common/unx/pserrno.h"
#include "common/unx/psfile.h"
#include "common/unx/psfsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

// Turns platform status data into attribute records, compares a stored record with a local one,
// and puts stored owner, mode and times back on an object. Reads by path, by open directory and by
// descriptor share one template and differ only in the call that takes the status. The comparison
// relies on the narrowing done when a record is filled: both sides must have passed through the
// same 32-bit forms to compare equal. Errors of the platform calls are mostly mapped to return
// codes, while failures to apply attributes are only traced.
static const char trSrcFile[] = "fioattr.cpp";

uint16 GetFileType(uint32 mode)
{
    switch (mode & PS_IFMT) {
    case PS_IFREG:
        return OBJ_KIND_FILE;
    case PS_IFDIR:
        return OBJ_KIND_DIR;
    case PS_IFBLK:
    case PS_IFCHR:
    case PS_IFIFO:
    case PS_IFSOCK:
        return OBJ_KIND_SPECIAL;
    case PS_IFLNK:
        // This is a sub-kind value where the other cases return kinds, so a caller that builds a
        // type from the result has to test for it first.
        return OBJ_SUB_LINK;
    default:
        return OBJ_KIND_OTHER;
    }
}

uint32 fioTimeToField(int64 seconds, int *clamped)
{
    // For example, -5 becomes 0 and 4294967296 becomes 4294967295, both counted as outside;
    // 4294967295 itself fits and is not.
    int outside = seconds < 0 || seconds > (int64)0xFFFFFFFFu;
    // The flag is only ever set here, never cleared, so one variable can collect the outcome of
    // several calls.
    if (clamped != nullptr && outside)
        *clamped = 1;
    if (seconds < 0)
        return 0;
    return outside ? 0xFFFFFFFFu : (uint32)seconds;
}

void CopyStatToAttrib(Attrib *attrib, const psStat_t *st, uint16 objType)
{
    attrib->objType = objType;
    // The size of a special object is stored as 0, whatever the status reports.
    attrib->size = OBJ_KIND(objType) == OBJ_KIND_SPECIAL ? 0 : st->size;
    // The wire fields are 32 bits: inode numbers keep their low halves; times are clamped,
    // so that the stored form of a time is the same at every backup and compares equal.
    attrib->dep.inode = (uint32)st->ino;
    attrib->dep.mode = st->mode;
    attrib->dep.uid = st->uid;
    attrib->dep.gid = st->gid;
    int clamped = 0;
    attrib->dep.mtime = fioTimeToField(st->mtime, &clamped);
    attrib->dep.ctime = fioTimeToField(st->ctime, &clamped);
    attrib->dep.atime = fioTimeToField(st->atime, &clamped);
    // The bit is written both ways, so a record that is filled a second time does not keep the
    // state of the first.
    if (clamped)
        attrib->attrFlags |= ATTR_FLAG_TIME_CLAMPED;
    else
        attrib->attrFlags &= ~(uint32)ATTR_FLAG_TIME_CLAMPED;
    attrib->dep.devMajor = st->rdevMajor;
    attrib->dep.devMinor = st->rdevMinor;
    // The allocated size is not recorded here, so every object over one byte may hold holes.
    if (attrib->size > 1 && attrib->dep.allocKB * 1024 < attrib->size)
        attrib->attrFlags |= ATTR_FLAG_SPARSE;
    else
        attrib->attrFlags &= ~(uint32)ATTR_FLAG_SPARSE;
    // The record now describes the local object, so a foreign mark left from earlier use would be
    // wrong.
    attrib->attrFlags &= ~(uint32)ATTR_FLAG_FOREIGN;
}

// The sub-kind of a directory: a mount point when the mount list of the file spec names it.
static uint16 directorySubKind(const fileSpec_t *spec, const char *name, const psStat_t *st)
{
    for (const fsMountEntry_t *e = static_cast<const fsMountEntry_t *>(spec->mountEntry);
         e != nullptr; e = e->next) {
        // Virtual entries are known by name alone. The others are matched by device and inode,
        // which finds the directory whatever path led to it.
        if (e->isVirtual) {
            if (strcmp(e->name, name) == 0) {
                if (Trace[TR_FSPS])
                    trPrintf(trSrcFile, __LINE__, "!!! >>> fioGetAttrib():Found MP over strcmp:%s.\n",
                             name);
                return OBJ_SUB_MOUNT;
            }
        } else if (e->device == st->dev && e->inode == st->ino) {
            // The mount list of this platform marks no file system as automounted.
            return OBJ_SUB_MOUNT;
        }
    }
    return OBJ_SUB_PLAIN;
}

RetCode fioGetAttrib(fileSpec_t *spec, Attrib *attrib, int follow)
{
    const char *name = fmGetFullName(spec);
    // Without a name the record is still brought into the defined failure state, so callers may
    // look at objType after any error.
    if (name == nullptr) {
        memset(attrib, 0, sizeof *attrib);
        attrib->objType = OBJ_TYPE_UNREADABLE;
        return RC_NO_MEMORY;
    }
    return fioGetAttribByName(spec, name, attrib, follow);
}

// The attributes from the status that statOf takes of name.
template <typename StatOf>
static RetCode attribFromStatus(const fileSpec_t *spec, const char *name, Attrib *attrib,
                                int follow, StatOf statOf)
{
    // Clearing comes first, so every failure below leaves a record that holds only its origin and
    // OBJ_TYPE_UNREADABLE.
    memset(attrib, 0, sizeof *attrib);
    attrib->attrOrigin = ATTR_ORIGIN_LOCAL;
    // The access check runs before the status is taken, and any refusal is reported as
    // RC_ACCESS_DENIED without asking for the status.
    if (psGetFileAccess(name) != 0) {
        attrib->objType = OBJ_TYPE_UNREADABLE;
        return RC_ACCESS_DENIED;
    }
    psStat_t st;
    memset(&st, 0, sizeof st);
    int err = statOf(&st);
    if (err != 0) {
        attrib->objType = OBJ_TYPE_UNREADABLE;
        RetCode rc = TransErrno(err, follow ? "stat" : "lstat");
        // A missing object is an ordinary outcome and is not traced; other status errors are.
        if (rc != RC_FILE_NOT_FOUND && (Trace[TR_GENERAL] || Trace[TR_FILEOPS]))
            trPrintf(trSrcFile, __LINE__, "fioGetAttrib: stat error for %s, errno = %d\n", name, err);
        return rc;
    }

    uint16 type;
    uint16 kind;
    // An unfollowed link counts as a file with the link sub-kind. Its kind stays OBJ_KIND_FILE, so
    // it gets the standard mark below.
    if (!follow && (st.mode & PS_IFMT) == PS_IFLNK) {
        kind = OBJ_KIND_FILE;
        type = OBJ_KIND_FILE | OBJ_SUB_LINK;
    } else {
        kind = GetFileType(st.mode);
        if (kind == OBJ_SUB_LINK)           // only a stat through a link loop gets here
            kind = OBJ_KIND_OTHER;
        // Only directories are looked up in the mount list; every other kind gets the plain
        // sub-kind.
        type = kind | (kind == OBJ_KIND_DIR ? directorySubKind(spec, name, &st) : OBJ_SUB_PLAIN);
    }
    type |= (kind == OBJ_KIND_FILE || kind == OBJ_KIND_DIR || kind == OBJ_KIND_SPECIAL)
                ? OBJ_MARK_STD : OBJ_MARK_OTHER;
    // Directories are left out because their link count commonly rises with their subdirectories,
    // and symbolic links because only plain files and special objects are tracked here. A plain
    // file with two names has nlink 2 and gets the bit.
    if (st.nlink > 1 &&
        ((kind == OBJ_KIND_FILE && OBJ_SUBKIND(type) == OBJ_SUB_PLAIN) || kind == OBJ_KIND_SPECIAL))
        type |= OBJ_HARDLINKED;

    // The type has to be complete before this call, since it is stored as given and its kind
    // decides whether the size is kept.
    CopyStatToAttrib(attrib, &st, type);
    attrib->attrFormat = ATTR_FORMAT_OWN;
    const CorrCInfo_t *corr = static_cast<const CorrCInfo_t *>(spec->corrEntry);
    // Only the low byte of the kind fits the field; without a correlation entry it is 0.
    attrib->fsKind = corr ? (uint8)(corr->kind & 0xFF) : 0;
    attrib->dep.version = ATTR_DEP_VERSION;
    attrib->dep.aclSize = 0;
    attrib->dep.aclChecksum = 0;
    attrib->dep.reserved1 = 0;
    if (Trace[TR_FILEOPS])
        trPrintf(trSrcFile, __LINE__, "fioGetAttrib: type: %o size: %llu for %s\n",
                 (unsigned)attrib->objType, (unsigned long long)attrib->size, name);
    return RC_OK;
}

RetCode fioGetAttribByName(const fileSpec_t *spec, const char *name, Attrib *attrib, int follow)
{
    return attribFromStatus(spec, name, attrib, follow,
                            [&](psStat_t *st) { return psStat(name, follow, st); });
}

RetCode fioGetAttribInDir(const fileSpec_t *spec, psDir_t *dir, const char *entry,
                          const char *name, Attrib *attrib, int follow)
{
    return attribFromStatus(spec, name, attrib, follow, [&](psStat_t *st) {
        return psDirStat(dir, entry, name, follow, st);
    });
}

RetCode fioGetAttribOfFd(const fileSpec_t *spec, const char *name, int fd, Attrib *attrib)
{
    bool unlinked = false;
    RetCode rc = attribFromStatus(spec, name, attrib, 1, [&](psStat_t *st) {
        int err = psFStat(fd, st);
        // An object that was removed while open still gives a good status, but with a link count
        // of 0. The lambda notes this, because the shared code does not look for it.
        unlinked = err == 0 && st->nlink == 0;
        return err;
    });
    // The record has been filled by now; only objType is changed, so that it reads as a failure.
    if (rc == RC_OK && unlinked) {
        attrib->objType = OBJ_TYPE_UNREADABLE;
        return RC_FILE_NOT_FOUND;
    }
    return rc;
}

static void printSideBySide(const Attrib *o, const Attrib *n)
{
    trPrint("                 %-20s %-20s\n", "old", "new");
    trPrint("   size          %-20llu %-20llu\n", (unsigned long long)o->size,
            (unsigned long long)n->size);
    trPrint("   objType       %-20u %-20u\n", (unsigned)o->objType, (unsigned)n->objType);
    trPrint("   inode         %-20u %-20u\n", (unsigned)o->dep.inode, (unsigned)n->dep.inode);
    trPrint("   mode          %-20o %-20o\n", (unsigned)o->dep.mode, (unsigned)n->dep.mode);
    trPrint("   uid           %-20u %-20u\n", (unsigned)o->dep.uid, (unsigned)n->dep.uid);
    trPrint("   gid           %-20u %-20u\n", (unsigned)o->dep.gid, (unsigned)n->dep.gid);
    trPrint("   mtime         %-20u %-20u\n", (unsigned)o->dep.mtime, (unsigned)n->dep.mtime);
    trPrint("   ctime         %-20u %-20u\n", (unsigned)o->dep.ctime, (unsigned)n->dep.ctime);
    trPrint("   aclSize       %-20u %-20u\n", (unsigned)o->dep.aclSize, (unsigned)n->dep.aclSize);
    trPrint("   aclChecksum   %-20u %-20u\n", (unsigned)o->dep.aclChecksum,
            (unsigned)n->dep.aclChecksum);
}

// Hands result back unchanged, so that each return of the comparison can trace its reason in the
// same statement.
static int verdict(int result, const char *text)
{
    if (Trace[TR_FIOATTRIBS])
        trPrint("%s\n", text);
    return result;
}

// Tests that call for a new backup come before those that call for an update, so the stronger
// answer wins. A file with both a new mtime and a new uid gives ATTRIBS_BACKUP, one with only a
// new uid ATTRIBS_UPDATE. Change and access times are not compared.
int fioCmpAttribs(const Attrib *oldA, const Attrib *newA, void *)
{
    // A foreign old record never compares as equal: when nothing else differs the answer is still
    // an update.
    const bool foreign = (oldA->attrFlags & ATTR_FLAG_FOREIGN) != 0;
    const bool aclSame = oldA->dep.aclSize == newA->dep.aclSize &&
                         oldA->dep.aclChecksum == newA->dep.aclChecksum;
    // The old record alone picks the branch. A directory with another sub-kind, such as a mount
    // point, goes through the file rules below.
    if (OBJ_KIND(oldA->objType) == OBJ_KIND_DIR && OBJ_SUBKIND(oldA->objType) == OBJ_SUB_PLAIN) {
        if (Trace[TR_FIOATTRIBS]) {
            trPrint("fioCmpAttribs: Attribute comparison of two directories\n");
            printSideBySide(oldA, newA);
        }
        // Sizes and times of directories change with their contents and are not compared.
        if (oldA->dep.mode == newA->dep.mode && oldA->dep.uid == newA->dep.uid &&
            oldA->dep.gid == newA->dep.gid && aclSame) {
            if (foreign)
                return verdict(ATTRIBS_UPDATE, "-->Attribs old: returning ATTRIBS_UPDATE");
            return verdict(ATTRIBS_EQUAL, "-->Attribs equal: returning ATTRIBS_EQUAL");
        }
        // Unlike for files, a changed owner or mode of a directory means a backup, not an update.
        return verdict(ATTRIBS_BACKUP, "-->Attribs different: returning ATTRIBS_BACKUP");
    }
    if (Trace[TR_FIOATTRIBS]) {
        trPrint("fioCmpAttribs: Attribute comparison of two files\n");
        printSideBySide(oldA, newA);
    }
    if (oldA->size != newA->size)
        return verdict(ATTRIBS_BACKUP, "-->Size different: returning ATTRIBS_BACKUP");
    if (oldA->dep.mtime != newA->dep.mtime)
        return verdict(ATTRIBS_BACKUP, "-->Mod Time different: returning ATTRIBS_BACKUP");
    if (!aclSame)
        return verdict(ATTRIBS_BACKUP, "-->ACL different: returning ATTRIBS_BACKUP");
    if (oldA->dep.uid != newA->dep.uid || oldA->dep.gid != newA->dep.gid)
        return verdict(ATTRIBS_UPDATE, "-->UID or GID changed: returning ATTRIBS_UPDATE");
    // Inode numbers are compared by the low 32 bits that the records hold.
    if (oldA->dep.inode != newA->dep.inode || oldA->dep.mode != newA->dep.mode)
        return verdict(ATTRIBS_UPDATE, "-->Inode or mode changed: returning ATTRIBS_UPDATE");
    if (foreign)
        return verdict(ATTRIBS_UPDATE, "-->Old Attribs: returning ATTRIBS_UPDATE");
    return verdict(ATTRIBS_EQUAL, "-->Attribs equal: returning ATTRIBS_EQUAL");
}

RetCode fioAttrToNfdate(const Attrib *attrib, nfDate *date, int kind)
{
    if (kind == 2) {
        dateSetMinusInfinite(date);
        return RC_OK;
    }
    // For other kinds the date is left as the caller had it, and the return code does not tell.
    if (kind != 1 && kind != 3)
        return RC_OK;
    // The field is unsigned, so 0x80000000 widens to 2147483648 and not to a time before 1970,
    // given a time_t of 64 bits.
    time_t t = (time_t)(kind == 1 ? attrib->dep.mtime : attrib->dep.atime);
    struct tm tmv;
    if (localtime_r(&t, &tmv) != nullptr)
        dateConvert(&tmv, date);
    return RC_OK;
}

int fioCmpRoot(const Attrib *oldA, const Attrib *newA, const nfDate *date)
{
    // Both ATTRIBS_BACKUP and ATTRIBS_UPDATE count as a difference here.
    if (date == nullptr)
        return fioCmpAttribs(oldA, newA, nullptr) != ATTRIBS_EQUAL ? 1 : 0;
    nfDate modified;
    // The conversion leaves its target alone when localtime_r fails, so the date needs a defined
    // value beforehand.
    memset(&modified, 0, sizeof modified);
    fioAttrToNfdate(newA, &modified, 1);
    // The test is strict: an object modified exactly at date gives 0.
    return dateCmp(&modified, date) > 0 ? 1 : 0;
}

int fioCmpforNewer(const Attrib *a, const Attrib *b)
{
    // One earlier time is enough. With a at mtime 100 and ctime 200, and b at mtime 150 and ctime
    // 190, the result is 1 because of ctime alone.
    return (b->dep.mtime < a->dep.mtime || b->dep.ctime < a->dep.ctime) ? 1 : 0;
}

uint64 fioApproxSize(const Attrib *attrib)
{
    // Empty objects count as 0 too, without the header bytes. An object of 1000 bytes counts as
    // 1010.
    if (OBJ_KIND(attrib->objType) == OBJ_KIND_DIR || attrib->size == 0)
        return 0;
    // One data main header byte and one 9-byte data block header.
    return attrib->size + 10;
}

hvBool_t fioIsFilesizeSupported(const Attrib *attrib)
{
    // The largest size accepted is 2147483647 bytes; 2147483648 is refused.
    return attrib->size < 0x80000000ull ? bTrue : bFalse;
}

size_t fioFileSpacePartLen(const fileSpec_t *spec, const char *fullName)
{
    // When the file space is the root, its delimiter is also the start of the path below, so no
    // bytes count as the file-space part.
    if (strcmp(spec->fs, spec->dirDelimiterText) == 0)
        return 0;
    // A local name with a drive letter starts with two bytes for the drive, whatever the length of
    // fs.
    if (spec->fsIsLocal && spec->driveLetter != 0)
        return 2;
    size_t len = strlen(spec->fs);
    // With fs "/home" the name "/home/a/b" gives 5. A name that does not start with fs gives 0, so
    // the walk begins at its first byte.
    return strncmp(fullName, spec->fs, len) == 0 ? len : 0;
}

static void chgFailed(int err, const char *name)
{
    if (Trace[TR_GENERAL] || Trace[TR_DIROPS])
        trNlsPrintf(trSrcFile, __LINE__, 21909, err, name);
}

RetCode FIOChgAttrib(fileSpec_t *spec, const Attrib *attrib)
{
    if (attrib == nullptr)
        return RC_OK;
    const char *name = fmGetFullName(spec);
    if (name == nullptr)
        return RC_OK;
    size_t trusted = fioFileSpacePartLen(spec, name);
    // A foreign record's access time is not used; the object gets the current time instead.
    int64 atime = (attrib->attrFlags & ATTR_FLAG_FOREIGN) ? psTimeNow() : (int64)attrib->dep.atime;
    int64 mtime = attrib->dep.mtime;

    bool ownerSet = false;
    uint32 euid = psGetEuid();
    // The owner change is tried only as root or when the object is to belong to the effective
    // user. Otherwise it is skipped without a trace and ownerSet stays false.
    if (euid == 0 || euid == attrib->dep.uid) {
        int err = psSetOwnerBeneath(name, trusted, attrib->dep.uid, attrib->dep.gid);
        if (err != 0) {
            chgFailed(err, name);
            // When the owner cannot be set, mode and times are left untouched as well, so the
            // restored permissions are not granted under the wrong owner.
            return RC_OK;
        }
        ownerSet = true;
    }
    uint32 mode = attrib->dep.mode & PS_PERMS;
    // Set-id bits make sense only on an object that has the owner they were given for.
    if (!ownerSet && (attrib->dep.mode & PS_IFMT) != PS_IFDIR)
        mode &= ~(uint32)(PS_ISUID | PS_ISGID);
    // The mode has to follow the owner, because a change of owner can clear the set-id bits. A
    // failure here is traced, and the times are still applied.
    int err = psSetModeBeneath(name, trusted, mode);
    if (err != 0)
        chgFailed(err, name);
    err = psSetTimesBeneath(name, trusted, atime, mtime);
    if (err != 0)
        chgFailed(err, name);
    return RC_OK;
}

RetCode fioResetAttrib(fileSpec_t *spec)
{
    const char *name = fmGetFullName(spec);
    if (name == nullptr)
        return RC_NO_MEMORY;
    int err = psSetModeBeneath(name, fioFileSpacePartLen(spec, name), 0600);
    return err == 0 ? RC_OK : TransErrno(err, "fioResetAttrib:chmod");
}

RetCode fioCheckFileAccess(fileSpec_t *spec, int mode)
{
    const char *name = fmGetFullName(spec);
    if (name == nullptr)
        return RC_NO_MEMORY;
    int err = psAccess(name, mode);
    // Every error other than a denial is reported as not found, so callers have just these two
    // failures to tell apart.
    if (err != 0)
        return TransErrno(err, "access") == RC_ACCESS_DENIED ? RC_ACCESS_DENIED : RC_FILE_NOT_FOUND;
    // For root, access(2) grants writing whatever the mode bits say, so the owner-write bit is
    // looked at separately. The real user id is used because access(2) judges by it.
    if (mode == PS_W_OK && psGetRuid() == 0) {
        psStat_t st;
        // If the status cannot be taken, the earlier positive answer stands.
        if (psStat(name, 1, &st) == 0 && (st.mode & 0200) == 0)
            return RC_ROOT_READ_ONLY;
    }
    return RC_OK;
}

RetCode fioFileSpaceExpand(const char *name, char *out, size_t outSize)
{
    size_t prefix;
    // Both forms leave a rest that starts with a slash: "/.:/a" is cut after 3 bytes and "/:/a"
    // after 2, and each leaves "/a" to follow the cell's path.
    if (strncmp(name, "/.:", 3) == 0)
        prefix = 3;
    else if (strncmp(name, "/:/", 3) == 0)
        prefix = 2;         // the slash after the colon stays
    else
        return RC_OK;
    // Only a directory we can come back to may be left.
    char saved[4096];
    if (psGetCwd(saved, sizeof saved) != 0)
        return RC_OK;
    // Entering the directory and asking for the working directory yields the cell's real path.
    // After this succeeds, every way out has to pass the change back to saved.
    if (psChdir("/:/") != 0)
        return RC_OK;
    char cell[65];
    // The strict comparison leaves room for the terminator: a cell path of 20 bytes and a rest of
    // 10 need an outSize of at least 31.
    if (psGetCwd(cell, sizeof cell) == 0 && strlen(cell) + strlen(name + prefix) < outSize) {
        strcpy(out, cell);
        strcat(out, name + prefix);
    }
    psChdir(saved);
    return RC_OK;
}

int IsVirtual(const char *name)
{
    const clientOptions *opt = optGetThreadOptionP();
    if (opt == nullptr || name == nullptr)
        return 0;
    for (const FSnameEntry_t *e = opt->fileSpaceList; e != nullptr; e = e->nextP)
        if (strcmp(e->name, name) == 0)
            return 1;
    return 0;
}

void fioStartKey(char *buffer)
{
    psGetHostName(buffer, 65);
}
