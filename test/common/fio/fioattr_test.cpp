// Local file attributes: kinds of every object, mount points, the comparison verdicts, applying attributes after a restore.
#include <gtest/gtest.h>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include "common/fio/fioattr.h"
#include "common/fs/ctclient.h"
#include "common/mem/mempool.h"
#include "common/fs/fslist.h"
#include "common/unx/psfield.h"
#include "common/unx/psfile.h"
#include "common/unx/psfsinfo.h"
#include "common/ut/hvrc.h"
#include "fio_testutil.h"

namespace {

struct Attr {
    RetCode rc;
    Attrib a;
};

Attr attribOf(const std::string &path, int follow, void *mountList = nullptr, void *corr = nullptr)
{
    Attr r;
    fileSpec_t *spec = fioSpecFor(path);
    spec->mountEntry = mountList;
    spec->corrEntry = corr;
    r.rc = fioGetAttrib(spec, &r.a, follow);
    fmDeleteFileSpec(spec);
    return r;
}

void makeSocket(const std::string &path)
{
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(0, bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr));
    close(s);
}

TEST(FioGetAttrib, EveryKindOfObject)
{
    FioTempDir t;
    fioSpit(t.path("empty"), "");
    fioSpit(t.path("one"), "x");
    fioSpit(t.path("two"), "xy");
    ASSERT_EQ(0, mkdir(t.path("dir").c_str(), 0750));
    ASSERT_EQ(0, symlink("two", t.path("link").c_str()));
    ASSERT_EQ(0, symlink("gone", t.path("dangling").c_str()));
    ASSERT_EQ(0, mkfifo(t.path("fifo").c_str(), 0640));
    makeSocket(t.path("sock"));
    ASSERT_EQ(0, link(t.path("two").c_str(), t.path("hard").c_str()));

    struct Row {
        const char *name;
        int follow;
        uint16 kind, sub;
        bool hardLinked, sparse;
        int64 size;      // -1: what stat says
    } rows[] = {
        {"empty", 1, OBJ_KIND_FILE, OBJ_SUB_PLAIN, false, false, 0},
        {"one", 1, OBJ_KIND_FILE, OBJ_SUB_PLAIN, false, false, 1},
        // Two names of one file: both are hard-linked, and every file over a byte may have holes.
        {"two", 1, OBJ_KIND_FILE, OBJ_SUB_PLAIN, true, true, 2},
        {"hard", 1, OBJ_KIND_FILE, OBJ_SUB_PLAIN, true, true, 2},
        {"dir", 1, OBJ_KIND_DIR, OBJ_SUB_PLAIN, false, true, -1},
        {"link", 0, OBJ_KIND_FILE, OBJ_SUB_LINK, false, true, 3},
        {"link", 1, OBJ_KIND_FILE, OBJ_SUB_PLAIN, true, true, 2},
        {"dangling", 0, OBJ_KIND_FILE, OBJ_SUB_LINK, false, true, 4},
        {"fifo", 0, OBJ_KIND_SPECIAL, OBJ_SUB_PLAIN, false, false, 0},
        {"sock", 0, OBJ_KIND_SPECIAL, OBJ_SUB_PLAIN, false, false, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.name) + (r.follow ? " followed" : ""));
        Attr got = attribOf(t.path(r.name), r.follow);
        ASSERT_EQ(RC_OK, got.rc);
        EXPECT_EQ(r.kind, OBJ_KIND(got.a.objType));
        EXPECT_EQ(r.sub, OBJ_SUBKIND(got.a.objType));
        EXPECT_EQ(OBJ_MARK_STD, got.a.objType & OBJ_MARK_STD);
        EXPECT_EQ(r.hardLinked, (got.a.objType & OBJ_HARDLINKED) != 0);
        EXPECT_EQ(r.sparse, (got.a.attrFlags & ATTR_FLAG_SPARSE) != 0);
        struct stat st;
        ASSERT_EQ(0, (r.follow ? stat : lstat)(t.path(r.name).c_str(), &st));
        EXPECT_EQ(r.size < 0 ? (uint64)st.st_size : (uint64)r.size, got.a.size);
        EXPECT_EQ(ATTR_FORMAT_OWN, got.a.attrFormat);
        EXPECT_EQ(ATTR_ORIGIN_LOCAL, got.a.attrOrigin);
        EXPECT_EQ(ATTR_DEP_VERSION, got.a.dep.version);
        EXPECT_EQ(0u, got.a.dep.aclSize + got.a.dep.aclChecksum);
    }

    Attr dangling = attribOf(t.path("dangling"), 1);
    EXPECT_EQ(RC_FILE_NOT_FOUND, dangling.rc);
    EXPECT_EQ(OBJ_TYPE_UNREADABLE, dangling.a.objType);

    struct stat st;
    ASSERT_EQ(0, stat(t.path("dir").c_str(), &st));
    Attr dir = attribOf(t.path("dir"), 1);
    EXPECT_EQ((uint32)st.st_mode, dir.a.dep.mode);
    EXPECT_EQ((uint32)st.st_ino, dir.a.dep.inode);
    EXPECT_EQ((int32)st.st_mtime, dir.a.dep.mtime);
    EXPECT_EQ(st.st_uid, dir.a.dep.uid);
}

TEST(FioGetAttrib, DeviceNodesCarryTheirNumbersAndNoSize)
{
    if (!fioIsRoot())
        GTEST_SKIP() << "device nodes need CAP_MKNOD";
    FioTempDir t;
    if (mknod(t.path("chr").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod is not allowed here";
    ASSERT_EQ(0, mknod(t.path("blk").c_str(), S_IFBLK | 0600, makedev(7, 200)));
    Attr chr = attribOf(t.path("chr"), 0);
    ASSERT_EQ(RC_OK, chr.rc);
    EXPECT_EQ(OBJ_KIND_SPECIAL, OBJ_KIND(chr.a.objType));
    EXPECT_EQ(1u, chr.a.dep.devMajor);
    EXPECT_EQ(3u, chr.a.dep.devMinor);
    EXPECT_EQ(0u, chr.a.size);
    EXPECT_EQ(0u, chr.a.attrFlags & ATTR_FLAG_SPARSE);
    Attr blk = attribOf(t.path("blk"), 0);
    EXPECT_EQ(7u, blk.a.dep.devMajor);
    EXPECT_EQ(200u, blk.a.dep.devMinor);
}

TEST(FioGetAttrib, MountPointsByDeviceAndInodeOrByName)
{
    FioTempDir t;
    ASSERT_EQ(0, mkdir(t.path("mnt").c_str(), 0755));
    ASSERT_EQ(0, mkdir(t.path("named").c_str(), 0755));
    struct stat st;
    ASSERT_EQ(0, stat(t.path("mnt").c_str(), &st));

    fsMountEntry_t byName;
    memset(&byName, 0, sizeof byName);
    byName.isVirtual = 1;
    strcpy(byName.name, t.path("named").c_str());
    fsMountEntry_t byDev;
    memset(&byDev, 0, sizeof byDev);
    byDev.next = &byName;
    byDev.inode = st.st_ino;
    byDev.device = st.st_dev;
    strcpy(byDev.name, "/somewhere/else");

    EXPECT_EQ(OBJ_SUB_MOUNT, OBJ_SUBKIND(attribOf(t.path("mnt"), 1, &byDev).a.objType));
    EXPECT_EQ(OBJ_SUB_MOUNT, OBJ_SUBKIND(attribOf(t.path("named"), 1, &byDev).a.objType));
    EXPECT_EQ(OBJ_SUB_PLAIN, OBJ_SUBKIND(attribOf(t.path("mnt"), 1).a.objType));
    // Only directories are mount points.
    fioSpit(t.path("f"), "x");
    ASSERT_EQ(0, stat(t.path("f").c_str(), &st));
    byDev.inode = st.st_ino;
    EXPECT_EQ(OBJ_SUB_PLAIN, OBJ_SUBKIND(attribOf(t.path("f"), 1, &byDev).a.objType));
}

TEST(FioGetAttrib, TheMachinesOwnMountPointsAreRecognised)
{
    int32 pool = mpCreate(64);
    fsMountEntry_t *head = nullptr;
    ASSERT_EQ(RC_OK, fsGetMountEntries(pool, &head));
    int checked = 0;
    for (fsMountEntry_t *e = head; e != nullptr; e = e->next) {
        if (strcmp(e->name, "/") == 0 || e->isVirtual)
            continue;
        struct stat st;
        if (stat(e->name, &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        Attr a = attribOf(e->name, 1, head);
        ASSERT_EQ(RC_OK, a.rc) << e->name;
        EXPECT_EQ(OBJ_SUB_MOUNT, OBJ_SUBKIND(a.a.objType)) << e->name;
        checked++;
    }
    mpDestroy(pool);
    if (checked == 0)
        GTEST_SKIP() << "no local file system is mounted below the root here";
}

TEST(FioGetAttrib, FileSystemKindComesFromTheCorrelationEntry)
{
    FioTempDir t;
    fioSpit(t.path("f"), "data");
    CorrCInfo_t entry;
    memset(&entry, 0, sizeof entry);
    entry.kind = CT_KIND_NFS;
    EXPECT_EQ(CT_KIND_NFS, attribOf(t.path("f"), 1, nullptr, &entry).a.fsKind);
    EXPECT_EQ(0, attribOf(t.path("f"), 1).a.fsKind);
}

Attrib fileRecord()
{
    Attrib a;
    memset(&a, 0, sizeof a);
    a.objType = OBJ_KIND_FILE | OBJ_SUB_PLAIN | OBJ_MARK_STD;
    a.size = 100;
    a.dep.inode = 11;
    a.dep.mode = 0100644;
    a.dep.uid = 10;
    a.dep.gid = 20;
    a.dep.mtime = 1000;
    a.dep.ctime = 2000;
    return a;
}

TEST(FioCmpAttribs, VerdictsForFilesAndDirectories)
{
    struct Case {
        const char *what;
        void (*change)(Attrib &oldA, Attrib &newA);
        bool directory;
        int verdict;
    } cases[] = {
        {"equal", [](Attrib &, Attrib &) {}, false, ATTRIBS_EQUAL},
        {"ctime only", [](Attrib &, Attrib &n) { n.dep.ctime++; }, false, ATTRIBS_EQUAL},
        {"uid only", [](Attrib &, Attrib &n) { n.dep.uid++; }, false, ATTRIBS_UPDATE},
        {"gid only", [](Attrib &, Attrib &n) { n.dep.gid++; }, false, ATTRIBS_UPDATE},
        {"mode only", [](Attrib &, Attrib &n) { n.dep.mode = 0100600; }, false, ATTRIBS_UPDATE},
        {"inode only", [](Attrib &, Attrib &n) { n.dep.inode++; }, false, ATTRIBS_UPDATE},
        {"size and uid", [](Attrib &, Attrib &n) { n.size++; n.dep.uid++; }, false, ATTRIBS_BACKUP},
        {"mtime", [](Attrib &, Attrib &n) { n.dep.mtime++; }, false, ATTRIBS_BACKUP},
        {"acl", [](Attrib &, Attrib &n) { n.dep.aclChecksum = 5; }, false, ATTRIBS_BACKUP},
        {"foreign stored", [](Attrib &o, Attrib &) { o.attrFlags |= ATTR_FLAG_FOREIGN; }, false,
         ATTRIBS_UPDATE},
        {"dir size and times", [](Attrib &, Attrib &n) { n.size = 4096; n.dep.mtime++; }, true,
         ATTRIBS_EQUAL},
        {"dir foreign", [](Attrib &o, Attrib &) { o.attrFlags |= ATTR_FLAG_FOREIGN; }, true,
         ATTRIBS_UPDATE},
        {"dir uid", [](Attrib &, Attrib &n) { n.dep.uid++; }, true, ATTRIBS_BACKUP},
        {"dir mode", [](Attrib &, Attrib &n) { n.dep.mode = 040700; }, true, ATTRIBS_BACKUP},
    };
    for (const Case &c : cases) {
        Attrib o = fileRecord(), n = fileRecord();
        if (c.directory) {
            o.objType = n.objType = OBJ_KIND_DIR | OBJ_SUB_PLAIN | OBJ_MARK_STD;
            o.dep.mode = n.dep.mode = 040755;
        }
        c.change(o, n);
        EXPECT_EQ(c.verdict, fioCmpAttribs(&o, &n, nullptr)) << c.what;
        EXPECT_EQ(c.verdict != ATTRIBS_EQUAL ? 1 : 0, fioCmpRoot(&o, &n, nullptr)) << c.what;
    }
}

TEST(FioAttrib, SizesDatesAndNewer)
{
    Attrib a = fileRecord();
    EXPECT_EQ(110u, fioApproxSize(&a));
    a.size = 0;
    EXPECT_EQ(0u, fioApproxSize(&a));
    a = fileRecord();
    a.objType = OBJ_KIND_DIR | OBJ_SUB_PLAIN;
    EXPECT_EQ(0u, fioApproxSize(&a));

    a.size = 0x7FFFFFFFull;
    EXPECT_TRUE(fioIsFilesizeSupported(&a));
    a.size = 0x80000000ull;
    EXPECT_FALSE(fioIsFilesizeSupported(&a));
    a.size = 0x100000000ull;
    EXPECT_FALSE(fioIsFilesizeSupported(&a));

    // The local time of the modification time, as the wire date carries it.
    a = fileRecord();
    a.dep.mtime = 1700000000;
    a.dep.atime = 1600000000;
    nfDate d;
    ASSERT_EQ(RC_OK, fioAttrToNfdate(&a, &d, 1));
    time_t t = 1700000000;
    struct tm tmv;
    localtime_r(&t, &tmv);
    EXPECT_EQ(tmv.tm_year + 1900, (d.year[0] << 8) | d.year[1]);
    EXPECT_EQ(tmv.tm_mon + 1, d.mon);
    EXPECT_EQ(tmv.tm_mday, d.day);
    EXPECT_EQ(tmv.tm_hour, d.hour);
    EXPECT_EQ(tmv.tm_sec, d.sec);
    nfDate before = d;
    fioAttrToNfdate(&a, &d, 3);
    EXPECT_LT(dateCmp(&d, &before), 0);
    fioAttrToNfdate(&a, &d, 2);
    nfDate minus;
    dateSetMinusInfinite(&minus);
    EXPECT_EQ(0, memcmp(&minus, &d, sizeof d));

    // With a date, the root counts as changed when it was modified after it.
    Attrib o = fileRecord();
    EXPECT_EQ(0, fioCmpRoot(&o, &a, &before));
    nfDate older;
    a.dep.mtime = 1600000000;
    fioAttrToNfdate(&a, &older, 1);
    a.dep.mtime = 1700000000;
    EXPECT_EQ(1, fioCmpRoot(&o, &a, &older));

    Attrib x = fileRecord(), y = fileRecord();
    EXPECT_EQ(0, fioCmpforNewer(&x, &y));
    y.dep.ctime--;
    EXPECT_EQ(1, fioCmpforNewer(&x, &y));
}

// Applies a record to path with FIOChgAttrib; in a child with the given effective user when asked.
void changeAs(uid_t user, const std::string &path, const Attrib &record)
{
    fileSpec_t *spec = fioSpecFor(path);
    if (user == (uid_t)-1) {
        EXPECT_EQ(RC_OK, FIOChgAttrib(spec, &record));
    } else {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (setgid(user) != 0 || setuid(user) != 0)
                _exit(2);
            _exit(FIOChgAttrib(spec, &record) == RC_OK ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(0, WEXITSTATUS(status));
    }
    fmDeleteFileSpec(spec);
}

TEST(FioChgAttrib, OwnerThenModeAndTimesAndSetIdOnlyForTheRightOwner)
{
    FioTempDir t;
    const std::string f = t.path("f");
    fioSpit(f, "data");
    Attrib rec = fileRecord();
    rec.dep.mode = 0104750;
    rec.dep.mtime = 1234567890;
    rec.dep.atime = 1234500000;

    if (fioIsRoot()) {
        // Root gives the object its owner, and then the set-id bit is the owner's.
        rec.dep.uid = 65534;
        rec.dep.gid = 65534;
        changeAs((uid_t)-1, f, rec);
        struct stat st;
        ASSERT_EQ(0, stat(f.c_str(), &st));
        EXPECT_EQ(65534u, st.st_uid);
        EXPECT_EQ(65534u, st.st_gid);
        EXPECT_EQ(04750u, st.st_mode & 07777);
        EXPECT_EQ(1234567890, st.st_mtime);
        EXPECT_EQ(1234500000, st.st_atime);

        // An ordinary user restoring another user's file: mode and times, not the owner, and no
        // set-id bit on a file that stays the restorer's.
        ASSERT_EQ(0, chmod(t.dir.c_str(), 0777));
        fioSpit(t.path("g"), "data");
        ASSERT_EQ(0, chown(t.path("g").c_str(), 65534, 65534));
        rec.dep.uid = 0;
        rec.dep.gid = 0;
        changeAs(65534, t.path("g"), rec);
        ASSERT_EQ(0, stat(t.path("g").c_str(), &st));
        EXPECT_EQ(65534u, st.st_uid);
        EXPECT_EQ(0750u, st.st_mode & 07777);
        EXPECT_EQ(1234567890, st.st_mtime);
    } else {
        rec.dep.uid = 0;
        rec.dep.gid = 0;
        changeAs((uid_t)-1, f, rec);
        struct stat st;
        ASSERT_EQ(0, stat(f.c_str(), &st));
        EXPECT_EQ(getuid(), st.st_uid);
        EXPECT_EQ(0750u, st.st_mode & 07777);
        EXPECT_EQ(1234567890, st.st_mtime);
    }
    EXPECT_EQ(RC_OK, FIOChgAttrib(nullptr, nullptr));
}

TEST(FioChgAttrib, NeverThroughALinkThatReplacedADirectory)
{
    FioTempDir t;
    ASSERT_EQ(0, mkdir(t.path("outside").c_str(), 0755));
    fioSpit(t.path("outside/victim"), "secret");
    ASSERT_EQ(0, chmod(t.path("outside/victim").c_str(), 0600));
    ASSERT_EQ(0, symlink(t.path("outside").c_str(), t.path("dest").c_str()));
    Attrib rec = fileRecord();
    rec.dep.mode = 0100777;
    rec.dep.uid = geteuid();
    rec.dep.gid = getegid();
    changeAs((uid_t)-1, t.path("dest/victim"), rec);
    struct stat st;
    ASSERT_EQ(0, stat(t.path("outside/victim").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);

    // A link as the object itself keeps its target's mode as well.
    ASSERT_EQ(0, symlink(t.path("outside/victim").c_str(), t.path("lnk").c_str()));
    changeAs((uid_t)-1, t.path("lnk"), rec);
    ASSERT_EQ(0, stat(t.path("outside/victim").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
}

TEST(FioAttrib, AccessChecksAndResettingTheMode)
{
    FioTempDir t;
    fioSpit(t.path("ro"), "x");
    ASSERT_EQ(0, chmod(t.path("ro").c_str(), 0444));
    fileSpec_t *ro = fioSpecFor(t.path("ro"));
    fileSpec_t *missing = fioSpecFor(t.path("missing"));
    EXPECT_EQ(RC_FILE_NOT_FOUND, fioCheckFileAccess(missing, 0));
    EXPECT_EQ(RC_OK, fioCheckFileAccess(ro, 4));
    EXPECT_EQ(fioIsRoot() ? RC_ROOT_READ_ONLY : RC_ACCESS_DENIED, fioCheckFileAccess(ro, 2));
    EXPECT_EQ(RC_OK, fioResetAttrib(ro));
    struct stat st;
    ASSERT_EQ(0, stat(t.path("ro").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    EXPECT_EQ(RC_OK, fioCheckFileAccess(ro, 2));
    EXPECT_EQ(RC_FILE_NOT_FOUND, fioResetAttrib(missing));
    fmDeleteFileSpec(ro);
    fmDeleteFileSpec(missing);

    char out[64] = "unchanged";
    EXPECT_EQ(RC_OK, fioFileSpaceExpand("/home", out, sizeof out));
    EXPECT_STREQ("unchanged", out);
    char host[65];
    fioStartKey(host);
    char expect[256];
    gethostname(expect, sizeof expect);
    EXPECT_EQ(0, strncmp(expect, host, 64));
}

// The 32-bit time fields hold seconds since 1970 unsigned (1970 to 2106): a time outside is
// stored as the nearest second that fits and flagged; nothing comes back sign-extended.
TEST(FioAttrib, TimeFieldsAreUnsignedSecondsClampedToTheirRange)
{
    struct Row {
        int64 local;
        uint32 field;
        bool clamped;
    } rows[] = {
        {0, 0, false},
        {1, 1, false},
        {0x7FFFFFFFLL, 0x7FFFFFFFu, false},   // 2038-01-19 03:14:07 UTC, the last signed second
        {0x80000000LL, 0x80000000u, false},   // the next one
        {2208988800LL, 2208988800u, false},   // 2040-01-01 00:00:00 UTC
        {4133894400LL, 4133894400u, false},   // 2100-12-31 00:00:00 UTC
        {0xFFFFFFFFLL, 0xFFFFFFFFu, false},   // 2106-02-07 06:28:15 UTC, the last one
        {0x100000000LL, 0xFFFFFFFFu, true},
        {16000000000LL, 0xFFFFFFFFu, true},   // 2477
        {INT64_MAX, 0xFFFFFFFFu, true},
        {-1, 0, true},
        {-2085978496LL, 0, true},             // 1903
        {INT64_MIN, 0, true},
    };
    for (const Row &r : rows) {
        int clamped = 0;
        EXPECT_EQ(r.field, fioTimeToField(r.local, &clamped)) << r.local;
        EXPECT_EQ(r.clamped ? 1 : 0, clamped) << r.local;
        EXPECT_EQ(r.field, fioTimeToField(r.local, nullptr)) << r.local;
        // Each of the three times alone, from a status record into the block and back.
        for (int which = 0; which < 3; which++) {
            psStat_t st;
            memset(&st, 0, sizeof st);
            st.mode = 0100644;
            st.mtime = st.ctime = st.atime = 86400;
            (which == 0 ? st.mtime : which == 1 ? st.ctime : st.atime) = r.local;
            Attrib a;
            memset(&a, 0, sizeof a);
            a.attrFlags = r.clamped ? 0 : ATTR_FLAG_TIME_CLAMPED;   // a stale flag goes
            CopyStatToAttrib(&a, &st, OBJ_KIND_FILE | OBJ_MARK_STD);
            EXPECT_EQ(r.clamped, (a.attrFlags & ATTR_FLAG_TIME_CLAMPED) != 0) << r.local;
            const uint32 got = which == 0 ? a.dep.mtime : which == 1 ? a.dep.ctime : a.dep.atime;
            EXPECT_EQ(r.field, got) << r.local << " field " << which;
            uint8 block[ATTRIB_DEP_NET_LEN];
            a.dep.version = ATTR_DEP_VERSION;
            transCliAttribDep(block, &a.dep);
            // The 20-byte block header of this client's own form: version 6, origin 1.
            uint8 header[20] = {6, 6, 20, 0, 77, 12, 0, 1};
            Attrib back;
            memset(&back, 0, sizeof back);
            transSrvAttribDep(header, &back, block, sizeof block);
            const uint32 read = which == 0 ? back.dep.mtime : which == 1 ? back.dep.ctime
                                                                         : back.dep.atime;
            EXPECT_EQ((int64)r.field, (int64)read) << r.local << " field " << which;
        }
    }
}

// A file dated after 2038 keeps its date through the record, the date conversion and the
// restore's FIOChgAttrib; an unchanged one compares equal to its stored record.
TEST(FioAttrib, DatesAfter2038SurviveReadingComparingAndApplying)
{
    FioTempDir t;
    for (int64 when : {(int64)2208988800LL, (int64)4133894400LL}) {
        const std::string f = t.path("f"), g = t.path("g");
        fioSpit(f, "data");
        fioSpit(g, "data");
        struct timespec ts[2] = {{(time_t)when, 0}, {(time_t)when, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, f.c_str(), ts, 0));
        Attr a = attribOf(f, 1);
        ASSERT_EQ(RC_OK, a.rc);
        EXPECT_EQ((uint32)when, a.a.dep.mtime);
        EXPECT_EQ((uint32)when, a.a.dep.atime);
        EXPECT_EQ(0u, a.a.attrFlags & ATTR_FLAG_TIME_CLAMPED);
        Attr again = attribOf(f, 1);
        EXPECT_EQ(ATTRIBS_EQUAL, fioCmpAttribs(&a.a, &again.a, nullptr));
        nfDate d;
        memset(&d, 0, sizeof d);
        fioAttrToNfdate(&a.a, &d, 1);
        struct tm tmv;
        time_t tt = (time_t)when;
        ASSERT_NE(nullptr, localtime_r(&tt, &tmv));
        EXPECT_EQ(tmv.tm_year + 1900, (int)GetTwo(d.year)) << when;

        fileSpec_t *spec = fioSpecFor(g);
        EXPECT_EQ(RC_OK, FIOChgAttrib(spec, &a.a));
        fmDeleteFileSpec(spec);
        struct stat st;
        ASSERT_EQ(0, stat(g.c_str(), &st));
        EXPECT_EQ(when, (int64)st.st_mtime);
        EXPECT_EQ(when, (int64)st.st_atime);
    }
    // Beyond 2106 a file reads as the last second, and flagged; two reads still agree.
    const std::string h = t.path("h");
    fioSpit(h, "data");
    struct timespec late[2] = {{(time_t)16000000000LL, 0}, {(time_t)16000000000LL, 0}};
    if (utimensat(AT_FDCWD, h.c_str(), late, 0) == 0) {
        Attr a = attribOf(h, 1);
        ASSERT_EQ(RC_OK, a.rc);
        EXPECT_EQ(0xFFFFFFFFu, a.a.dep.mtime);
        EXPECT_NE(0u, a.a.attrFlags & ATTR_FLAG_TIME_CLAMPED);
        Attr again = attribOf(h, 1);
        EXPECT_EQ(ATTRIBS_EQUAL, fioCmpAttribs(&a.a, &again.a, nullptr));
    }
}

} // namespace
