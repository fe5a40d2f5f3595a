// Local file systems: this machine's list, a played mount table with virtual mount points, the type table, measurements, path splitting.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/mem/hvkem.h"
#include "common/mem/mempool.h"
#include "common/opt/optie.h"
#include "common/opt/optobj.h"
#include "common/fio/fiostatfs.h"
#include "common/fs/fslist.h"
#include "common/fs/fsparse.h"
#include "common/unx/psfsinfo.h"
#include "common/ut/hvrc.h"
#include "test/common/opt/heapcount.h"
#include "test/common/unx/unx_testutil.h"

static const char trSrcFile[] = "psfsinfo_test.cpp";

namespace {

std::set<std::string> takeList(char **list)
{
    std::set<std::string> names;
    if (list == nullptr)
        return names;
    for (char **n = list; *n != nullptr; n++) {
        names.insert(*n);
        HV_FREE(*n);
    }
    HV_FREE(list);
    return names;
}

// The type of the visible mount on "/" as the kernel lists it.
std::string rootTypeFromKernel()
{
    std::istringstream in(slurpFile("/proc/self/mounts"));
    std::string line, type;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string special, dir, t;
        f >> special >> dir >> t;
        if (dir == "/")
            type = t;
    }
    return type;
}

TEST(FsLiveMachine, RootIsLocalWithItsTypeAndPseudoFileSystemsAreLeftOut)
{
    psSetMountTable(nullptr);
    std::string rootType = rootTypeFromKernel();
    ASSERT_FALSE(rootType.empty());
    psFsTypeFacts_t facts;
    psFsTypeFacts(rootType.c_str(), &facts);
    ASSERT_EQ(FS_KIND_LOCAL, facts.kind) << "root file system of type " << rootType;

    std::set<std::string> local = takeList(GetFSList(FS_KIND_LOCAL));
    EXPECT_EQ(1u, local.count("/"));
    std::set<std::string> all = takeList(GetFSList(FS_KIND_ALL));
    for (const char *pseudo : {"/proc", "/sys", "/dev/pts", "/sys/fs/cgroup/unified"})
        EXPECT_EQ(0u, all.count(pseudo)) << pseudo;

    fsInfo_t info;
    ASSERT_EQ(RC_OK, GetFSInfo("/", &info));
    EXPECT_STREQ(facts.typeText, info.typeText);
    EXPECT_EQ(0u, info.remote);
    EXPECT_EQ(FS_DRIVE_FIXED, info.driveKind);
    EXPECT_STREQ("/", info.name);

    // The option layer's domain building takes the same list.
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(nullptr, obj);
    ASSERT_EQ(RC_OK, obj->optGetLocalFS(obj));
    bool found = false;
    for (FSnameEntry_t *e = obj->values->domainList; e != nullptr; e = e->nextP)
        found = found || strcmp(e->name, "/") == 0;
    EXPECT_TRUE(found);
    delete_optionObject(obj);
}

TEST(FsLiveMachine, MeasurementAgreesWithTheKernel)
{
    psSetMountTable(nullptr);
    fsInfo_t info;
    ASSERT_EQ(RC_OK, GetFSInfo("", &info));
    struct statvfs sv;
    struct stat st;
    ASSERT_EQ(0, statvfs("/", &sv));
    ASSERT_EQ(0, stat("/", &st));
    EXPECT_EQ((uint64)sv.f_blocks * sv.f_frsize, info.fsCapacity);
    EXPECT_EQ(sv.f_frsize, info.blockSize);
    // The free count moves while others write: allow a little.
    uint64 used = (uint64)(sv.f_blocks - sv.f_bfree) * sv.f_frsize;
    EXPECT_NEAR((double)used, (double)info.fsOccupancy, 64.0 * 1024 * 1024);
    EXPECT_NEAR((double)info.fsCapacity / 1024.0 + 0.5, info.fsGUICapacity, 0.001);
    EXPECT_LE(info.fsPercntUsed, 100u);
    EXPECT_EQ((uint64)st.st_ino, ((uint64)info.inodeHi << 32) | info.inode);
    EXPECT_EQ((uint64)st.st_dev, ((uint64)info.deviceHi << 32) | info.device);
    EXPECT_EQ('/', info.delimiter);

    EXPECT_EQ(RC_FILE_NOT_FOUND, GetFSInfo("/no/such/directory/hvfs", &info));
}

TEST(FsLiveMachine, ListWalkAndDefaultDomainRecords)
{
    psSetMountTable(nullptr);
    mpDestroy(mpCreate(2));
    uint32 before = HeapBusyBlocks();
    fileSpec_t *spec = fmNewFileSpec("", "", "");
    ASSERT_NE(nullptr, spec);
    FileSpaceList *list = new_FileSpaceList(FS_KIND_LOCAL);
    ASSERT_NE(nullptr, list);
    fsInfo_t info;
    bool sawRoot = false;
    while (list->fsGetNextFileSpace(list, &info, spec) == RC_OK) {
        EXPECT_STREQ(info.name, spec->fs);
        sawRoot = sawRoot || strcmp(info.name, "/") == 0;
    }
    EXPECT_TRUE(sawRoot);
    EXPECT_EQ(RC_FINISHED, list->fsGetNextFileSpace(list, &info, spec));
    delete_FileSpaceList(list);
    fmDeleteFileSpec(spec);

    int32 pool = mpCreate(8);
    ASSERT_GE(pool, 0);
    fsMountEntry_t *head = nullptr;
    ASSERT_EQ(RC_OK, fsGetMountEntries(pool, &head));
    struct stat st;
    ASSERT_EQ(0, stat("/", &st));
    const fsMountEntry_t *root = nullptr;
    for (const fsMountEntry_t *e = head; e != nullptr; e = e->next)
        if (strcmp(e->name, "/") == 0)
            root = e;
    ASSERT_NE(nullptr, root);
    EXPECT_EQ((uint64)st.st_dev, root->device);
    EXPECT_EQ((uint64)st.st_ino, root->inode);
    EXPECT_EQ(0u, root->isVirtual);
    mpDestroy(pool);
    EXPECT_EQ(before, HeapBusyBlocks());
    static_assert(sizeof(fsMountEntry_t) == 1064, "default-domain record size");
}

TEST(FsTypes, TableOfLinuxTypes)
{
    struct Case {
        const char *type;
        uint32 kind;
        const char *text;
        uint32 remote, removable, drive, never;
    } cases[] = {
        {"ext4", FS_KIND_LOCAL, "EXT4", 0, 0, 0, 0},
        {"xfs", FS_KIND_LOCAL, "XFS", 0, 0, 0, 0},
        {"btrfs", FS_KIND_LOCAL, "BTRFS", 0, 0, 0, 0},
        {"overlay", FS_KIND_LOCAL, "OVERLAY", 0, 0, 0, 0},
        {"tmpfs", FS_KIND_LOCAL, "TMPFS", 0, 0, 0, 0},
        {"vxfs", FS_KIND_LOCAL, "VxFS", 0, 0, 0, 0},
        {"nfs", FS_KIND_NETWORK, "NFS", 1, 0, 2, 0},
        {"nfs4", FS_KIND_NETWORK, "NFS4", 1, 0, 2, 0},
        {"cifs", FS_KIND_NETWORK, "CIFS", 1, 0, 2, 0},
        {"fuse.sshfs", FS_KIND_NETWORK, "SSHFS", 1, 0, 2, 0},
        {"iso9660", FS_KIND_REMOVABLE, "ISO9660", 0, 1, 5, 0},
        {"cdfs", FS_KIND_REMOVABLE, "CDROM", 0, 1, 5, 0},
        {"lo", FS_KIND_OTHER, "loopback", 0, 0, 0, 0},
        {"fuse.somethingnew", FS_KIND_OTHER, "Unknown", 1, 0, 0, 0},
        {"EXT4", FS_KIND_OTHER, "Unknown", 1, 0, 0, 0},
        {"proc", FS_KIND_OTHER, "Unknown", 0, 0, 0, 1},
        {"cgroup2", FS_KIND_OTHER, "Unknown", 0, 0, 0, 1},
        {"autofs", FS_KIND_OTHER, "Unknown", 0, 0, 0, 1},
        {"swap", FS_KIND_OTHER, "Unknown", 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
        psFsTypeFacts_t f;
        psFsTypeFacts(c.type, &f);
        EXPECT_EQ(c.kind, f.kind) << c.type;
        EXPECT_STREQ(c.text, f.typeText) << c.type;
        EXPECT_LT(strlen(f.typeText), (size_t)FS_TYPE_TEXT_SIZE);
        EXPECT_EQ(c.remote, f.remote) << c.type;
        EXPECT_EQ(c.removable, f.removable) << c.type;
        EXPECT_EQ(c.drive, f.driveKind) << c.type;
        EXPECT_EQ(c.never, f.neverFileSpace) << c.type;
    }

    EXPECT_EQ(0, fsIsFSTypeSupported('/', "NDS"));
    EXPECT_EQ(0, fsIsFSTypeSupported('/', "NovellSMS"));
    EXPECT_EQ(1, fsIsFSTypeSupported('/', "UFS"));
    EXPECT_EQ(1, fsIsFSTypeSupported(0, "EXT4"));
    EXPECT_EQ(1, fsIsFSTypeSupported(0x300 | '/', "EXT4"));
    EXPECT_EQ(0, fsIsFSTypeSupported('\\', "EXT4"));
    EXPECT_EQ(0, psIsFSCaseInsensitive("/"));
}

// A played mount table and option object: the file is read in place of /proc/self/mounts, the
// object's VIRTUALMOUNTPOINT list and EXCLUDE.FS answer are the test's.
class PlayedMounts : public ::testing::Test {
protected:
    TempDir tmp;
    optionObject *obj = nullptr;
    static std::set<std::string> excludedFs;

    static RetCode checkFsExclude(optionObject *, const char *fsName)
    {
        return excludedFs.count(fsName) ? (RetCode)RC_OK : 3u;
    }

    void SetUp() override
    {
        excludedFs.clear();
        std::string table = tmp.path("mounts");
        spitFile(table,
                 "/dev/vda / ext4 rw,relatime 0 0\n"
                 "proc /proc proc rw 0 0\n"
                 "sysfs /sys sysfs rw 0 0\n"
                 "/dev/vdb /home xfs rw 0 0\n"
                 "srv:/export /net/data nfs4 rw,vers=4.2 0 0\n"
                 "systemd-1 /misc autofs rw,fd=5 0 0\n"
                 "-hosts:(pid123) /auto lofs rw 0 0\n"
                 "/dev/sr0 /media/cd iso9660 ro 0 0\n"
                 "tmpfs /run tmpfs rw 0 0\n"
                 "thing /weird fuse.thing rw 0 0\n"
                 "tmpfs /srv tmpfs rw 0 0\n"
                 "/dev/vdd /srv btrfs rw 0 0\n"
                 "/dev/vde /mnt/my\\040disk ext4 rw 0 0\n");
        ASSERT_EQ(RC_OK, psSetMountTable(table.c_str()));
        obj = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(nullptr, obj);
        optionObjectP = obj;
        obj->optCheckFsExclude = checkFsExclude;
    }
    void TearDown() override
    {
        psSetMountTable(nullptr);
        if (obj != nullptr)
            delete_optionObject(obj);
        optionObjectP = nullptr;
    }
    void addVmp(const char *name)
    {
        ASSERT_EQ(1, optAddDomainEntry(obj, name, &obj->values->fileSpaceList));
    }
    // Every entry of the mount list by name, as (type, virtual, excluded-or-hidden).
    struct Seen {
        std::string type;
        uint32 isVirtual;
        bool candidate;
    };
    std::vector<std::pair<std::string, Seen>> mountList()
    {
        std::vector<std::pair<std::string, Seen>> out;
        int32 pool = mpCreate(100);
        fsListState_t state;
        memset(&state, 0, sizeof state);
        state.pool = pool;
        state.kindMask = FS_KIND_ALL;
        GetMountList(&state);
        for (psMntEntry_t **e = state.entries; e && *e; e++)
            out.push_back({(*e)->name, {(*e)->type, (*e)->isVirtual,
                                        !(*e)->excluded && !(*e)->hidden}});
        mpDestroy(pool);
        return out;
    }
};
std::set<std::string> PlayedMounts::excludedFs;

TEST_F(PlayedMounts, KindsExclusionsAndStackedMounts)
{
    EXPECT_EQ(13u, GetMountNumber());
    excludedFs = {"/run"};
    std::set<std::string> local = {"/", "/home", "/srv", "/mnt/my disk"};
    EXPECT_EQ(local, takeList(GetFSList(FS_KIND_LOCAL)));
    EXPECT_EQ(std::set<std::string>{"/net/data"}, takeList(GetFSList(FS_KIND_NETWORK)));
    EXPECT_EQ(std::set<std::string>{"/media/cd"}, takeList(GetFSList(FS_KIND_REMOVABLE)));
    EXPECT_EQ(std::set<std::string>{"/weird"}, takeList(GetFSList(FS_KIND_OTHER)));
    std::set<std::string> all = takeList(GetFSList(FS_KIND_ALL));
    EXPECT_EQ(7u, all.size());
    for (const char *never : {"/proc", "/sys", "/misc", "/auto", "/run"})
        EXPECT_EQ(0u, all.count(never)) << never;

    // The later mount on /srv covers the earlier one: listed once, with the visible type.
    int srvCandidates = 0;
    for (auto &[name, seen] : mountList())
        if (name == "/srv" && seen.candidate) {
            srvCandidates++;
            EXPECT_EQ("btrfs", seen.type);
        }
    EXPECT_EQ(1, srvCandidates);
}

TEST_F(PlayedMounts, VirtualMountPointsLieUnderTheirEnclosingMountOnABoundary)
{
    addVmp("/home/proj");
    addVmp("/homework/p");   // begins with "/home" but lies on "/"
    addVmp("/home");         // a mount point already
    addVmp("/proc/sub");     // on a pseudo file system
    addVmp("relative/dir");
    std::map<std::string, Seen> byName;
    int homeEntries = 0;
    for (auto &[name, seen] : mountList()) {
        if (seen.isVirtual)
            byName[name] = seen;
        if (name == "/home")
            homeEntries++;
    }
    ASSERT_EQ(1u, byName.count("/home/proj"));
    EXPECT_EQ("xfs", byName["/home/proj"].type);
    EXPECT_TRUE(byName["/home/proj"].candidate);
    ASSERT_EQ(1u, byName.count("/homework/p"));
    EXPECT_EQ("ext4", byName["/homework/p"].type);
    EXPECT_EQ(1, homeEntries);
    EXPECT_FALSE(byName.count("/proc/sub") && byName["/proc/sub"].candidate);
    EXPECT_EQ(0u, byName.count("relative/dir"));

    std::set<std::string> local = takeList(GetFSList(FS_KIND_LOCAL));
    EXPECT_EQ(1u, local.count("/home/proj"));
    EXPECT_EQ(1u, local.count("/homework/p"));
    EXPECT_EQ(0u, local.count("/proc/sub"));

    // The walk reports the virtual flag of each file space.
    FileSpaceList *list = new_FileSpaceList(FS_KIND_LOCAL);
    ASSERT_NE(nullptr, list);
    fsInfo_t info;
    std::map<std::string, uint32> virt;
    // Played mount points that do not exist on this machine fail to measure and are passed over.
    while (list->fsGetNextFileSpace(list, &info, nullptr) == RC_OK)
        virt[info.name] = info.isVirtual;
    delete_FileSpaceList(list);
    EXPECT_EQ(1u, virt.count("/"));
    EXPECT_EQ(0u, virt["/"]);
}

TEST_F(PlayedMounts, TypeOfTheTableDecidesTheMeasuredKind)
{
    std::string table = tmp.path("nfsroot");
    spitFile(table, "srv:/ / nfs rw 0 0\n");
    ASSERT_EQ(RC_OK, psSetMountTable(table.c_str()));
    fsInfo_t info;
    ASSERT_EQ(RC_OK, GetFSInfo("/", &info));
    EXPECT_STREQ("NFS", info.typeText);
    EXPECT_EQ(1u, info.remote);
    EXPECT_EQ(FS_DRIVE_REMOTE, info.driveKind);

    fileSpec_t *spec = fmNewFileSpec("/", "", "");
    ASSERT_NE(nullptr, spec);
    memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(RC_OK, fioStatFS(spec, &info));
    EXPECT_STREQ("/", info.name);
    EXPECT_EQ(0u, info.statWord);
    fmDeleteFileSpec(spec);

    // No table at all: nothing to list.
    ASSERT_EQ(RC_OK, psSetMountTable(tmp.path("missing").c_str()));
    EXPECT_EQ(0u, GetMountNumber());
    EXPECT_EQ(nullptr, new_FileSpaceList(FS_KIND_ALL));
    EXPECT_EQ(nullptr, GetFSList(FS_KIND_ALL));
}

TEST_F(PlayedMounts, LocalSplitTakesTheLongestMountPointOnADelimiter)
{
    addVmp("/home/proj");
    struct Case {
        const char *path, *fs, *rest;
    } cases[] = {
        {"/home/user/f", "/home", "/user/f"},
        {"/homework/x", "/", "/homework/x"},
        {"/", "/", ""},
        {"/home", "/home", ""},
        {"/home/", "/home", "/"},
        {"/home/proj/a", "/home/proj", "/a"},
        {"/home/project", "/home", "/project"},
        {"/net/data/x", "/net/data", "/x"},
        {"/media/cd", "/media/cd", ""},
        {"/weird/x", "/", "/weird/x"},     // other kinds are not split off
        {"/proc/1/fd", "/", "/proc/1/fd"},
        {"/mnt/my disk/f", "/mnt/my disk", "/f"},
        {"relative/x", "", "relative/x"},
    };
    mpDestroy(mpCreate(2));
    uint32 before = HeapBusyBlocks();
    volSpec_t *vs = fmNewVolSpec("");
    ASSERT_NE(nullptr, vs);
    for (const Case &c : cases) {
        char fs[64] = "", rest[64] = "";
        ASSERT_EQ(RC_OK, psParseLocalFS(c.path, fs, sizeof fs, rest, sizeof rest, vs)) << c.path;
        EXPECT_STREQ(c.fs, fs) << c.path;
        EXPECT_STREQ(c.rest, rest) << c.path;
        EXPECT_STREQ(c.fs, vs->fs) << c.path;
    }
    fmDeleteVolSpec(vs);
    EXPECT_EQ(before, HeapBusyBlocks());

    // Outputs are bounded: what does not fit is refused, not cut.
    char fs[5] = "", rest[64] = "";
    EXPECT_EQ(RC_NAME_TOO_LONG, psParseLocalFS("/home/proj/a", fs, sizeof fs, rest, sizeof rest,
                                               nullptr));
    EXPECT_STREQ("", fs);
    EXPECT_STREQ("", rest);
    std::string longPath = "/home/" + std::string(6000, 'a');
    std::vector<char> bigRest(8192);
    char fs2[64] = "";
    ASSERT_EQ(RC_OK, psParseLocalFS(longPath.c_str(), fs2, sizeof fs2, bigRest.data(),
                                    bigRest.size(), nullptr));
    EXPECT_STREQ("/home", fs2);
    EXPECT_EQ(longPath.substr(5), std::string(bigRest.data()));
    EXPECT_EQ(RC_NAME_TOO_LONG,
              psParseLocalFS(longPath.c_str(), fs2, sizeof fs2, rest, sizeof rest, nullptr));
}

// A server correlation table with the test's file spaces in place of the server's answer.
struct PlayedServerTable {
    static std::set<std::string> spaces;
    static int loads;
    static corrSInfo_t hit;
    CorrSTable *table = nullptr;

    static RetCode getTable(CorrSTable *) { loads++; return RC_OK; }
    static corrSInfo_t *findItem(CorrSTable *, uint32 fsID, const char *name)
    {
        EXPECT_EQ(0u, fsID);
        return spaces.count(name) ? &hit : nullptr;
    }
    explicit PlayedServerTable(std::set<std::string> names)
    {
        spaces = std::move(names);
        loads = 0;
        table = new_CorrSTable(nullptr, "MYNODE");
        table->ctGetTable = getTable;
        table->ctFindItem = findItem;
    }
    ~PlayedServerTable() { delete_CorrSTable(table); }
};
std::set<std::string> PlayedServerTable::spaces;
int PlayedServerTable::loads;
corrSInfo_t PlayedServerTable::hit;

struct ServerSplit {
    int rc;
    std::string fs, shown, rest;
};

ServerSplit splitServer(CorrSTable *table, const char *node, const char *path, size_t size = 64)
{
    std::vector<char> text(path, path + strlen(path) + 1);
    std::vector<char> fs(size), shown(size), rest(size);
    ServerSplit s;
    s.rc = psParseServerFS(nullptr, nullptr, table, node, text.data(), fs.data(), size,
                           shown.data(), size, rest.data(), size);
    s.fs = fs.data();
    s.shown = shown.data();
    s.rest = rest.data();
    return s;
}

TEST(FsServerSplit, BracesNameTheFileSpaceAsWritten)
{
    struct Case {
        const char *path;
        int rc;
        const char *fs, *shown, *rest;
    } cases[] = {
        {"{/home}/a/b", 0, "/home", "/home", "/a/b"},
        {"{/home}:/a/b", 0, "/home", "/home", "/a/b"},
        {"{/home/a", -1, "", "", ""},
        {"{/}/a", 0, "/", "", "/a"},
        {"{}", 0, "", "", ""},
        {"{/x}", 0, "/x", "/x", ""},
    };
    for (const Case &c : cases) {
        ServerSplit s = splitServer(nullptr, "N", c.path);
        EXPECT_EQ(c.rc, s.rc) << c.path;
        EXPECT_EQ(c.fs, s.fs) << c.path;
        EXPECT_EQ(c.shown, s.shown) << c.path;
        EXPECT_EQ(c.rest, s.rest) << c.path;
    }
    // The closing brace is cut in the caller's text.
    char text[] = "{/home}/a";
    char fs[16], shown[16], rest[16];
    ASSERT_EQ(0, psParseServerFS(nullptr, nullptr, nullptr, "N", text, fs, sizeof fs, shown,
                                 sizeof shown, rest, sizeof rest));
    EXPECT_EQ('\0', text[6]);
    EXPECT_EQ((int)RC_NAME_TOO_LONG, splitServer(nullptr, "N", "{/home}/abc", 5).rc);
}

TEST(FsServerSplit, LongestServerFileSpaceOfTheNode)
{
    PlayedServerTable played({"/", "/home", "/home/proj"});
    ASSERT_NE(nullptr, played.table);
    struct Case {
        const char *path, *fs, *shown, *rest;
    } cases[] = {
        {"/home/proj/x", "/home/proj", "/home/proj", "/x"},
        {"/homework", "/", "", "/homework"},
        {"/home*", "/home", "/home", "*"},
        {"/home", "/home", "/home", ""},
        {"/home/projects/a", "/home", "/home", "/projects/a"},
        {"/x/y", "/", "", "/x/y"},
        {"*", "", "", "*"},
    };
    for (const Case &c : cases) {
        ServerSplit s = splitServer(played.table, "OTHERNODE", c.path);
        EXPECT_EQ(0, s.rc) << c.path;
        EXPECT_EQ(c.fs, s.fs) << c.path;
        EXPECT_EQ(c.shown, s.shown) << c.path;
        EXPECT_EQ(c.rest, s.rest) << c.path;
    }
    EXPECT_EQ((int)(sizeof cases / sizeof cases[0]), PlayedServerTable::loads);
    EXPECT_STREQ("OTHERNODE", played.table->priv->nodeName);

    // Nothing matches on a node without file spaces, or without a table.
    PlayedServerTable empty({});
    ServerSplit s = splitServer(empty.table, "N", "/a/b");
    EXPECT_EQ(0, s.rc);
    EXPECT_EQ("", s.fs);
    EXPECT_EQ("/a/b", s.rest);
    s = splitServer(nullptr, "N", "/a/b");
    EXPECT_EQ("", s.fs);
    EXPECT_EQ("/a/b", s.rest);
}

} // namespace
