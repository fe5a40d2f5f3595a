// File handles, sparse writing, the restore side's refusal to write through links, device nodes, deleting, directory scans.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>
#include "common/fio/fiohandle.h"
#include "common/ut/hvrc.h"
#include "fio_testutil.h"

namespace {

// Builds a zeroed record for a plain file owned by the effective user, so an unprivileged run can
// apply the owner. The two times lie 111 seconds apart, which lets a test notice if they are
// swapped. The size stays 0 until a test sets it.
Attrib fileRecord(uint32 mode = 0100644, bool sparse = true)
{
    Attrib a;
    memset(&a, 0, sizeof a);
    a.attrFormat = ATTR_FORMAT_OWN;
    a.objType = OBJ_KIND_FILE | OBJ_SUB_PLAIN | OBJ_MARK_STD;
    a.dep.mode = mode;
    a.dep.uid = geteuid();
    a.dep.gid = getegid();
    a.dep.mtime = 1111111111;
    a.dep.atime = 1111111000;
    if (sparse)
        a.attrFlags |= ATTR_FLAG_SPARSE;
    return a;
}

// Restores data into path through a handle and its stream, in pieces of the given sizes.
RetCode restore(const std::string &path, const std::string &data, const std::vector<uint32> &pieces,
                const Attrib &rec, int mode = FH_MODE_REPLACE)
{
    // The handle is opened first because the stream is opened on top of it. If HlOpen fails there
    // is nothing to close, and its code goes straight to the caller.
    fileSpec_t *spec = fioSpecFor(path);
    hlHandle_t *h = nullptr;
    RetCode rc = HlOpen(spec, &rec, mode, 0, nullptr, &h);
    if (rc == RC_OK) {
        fileStream_t *s = nullptr;
        rc = FileOpen(spec, &rec, mode, nullptr, &s, h);
        size_t at = 0;
        for (size_t i = 0; rc == RC_OK && at < data.size(); i++) {
            // The piece sizes are used in turn and start over when they run out; an empty list
            // means one write of everything. The next line trims the last piece to what is left.
            // With sizes {4, 3} and 9 bytes, the writes are 4, 3 and 2.
            uint32 n = pieces.empty() ? (uint32)data.size() : pieces[i % pieces.size()];
            n = (uint32)std::min<size_t>(n, data.size() - at);
            uint32 written = 0;
            rc = FileWrite(s, data.data() + at, n, &written);
            EXPECT_EQ(n, written);
            at += n;
        }
        // The stream is closed before the handle it uses, and both are closed even after a failed
        // write. The stream can be null, for example when FileOpen failed.
        RetCode crc = s ? FileClose(s) : RC_OK;
        RetCode hrc = HlClose(h);
        // The earliest error wins: a write error hides both close errors, and a stream close error
        // hides that of the handle.
        if (rc == RC_OK)
            rc = crc != RC_OK ? crc : hrc;
    }
    fmDeleteFileSpec(spec);
    return rc;
}

// Returns the disk space a file takes up, counted in the 512-byte units of st_blocks, which is
// less than its length when it has holes. A failed stat gives the largest value, so a check
// against an upper limit fails instead of passing.
uint64 allocated(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (uint64)st.st_blocks * 512 : ~0ull;
}

TEST(FioSparse, HolesWhereTheBlocksAreZeroAndTheLengthStays)
{
    FioTempDir t;
    FioOptions opt;
    opt.values()->makesparsefile = 1;

    // Ten kilobytes of zeros: only the last byte is written.
    std::string zeros(10240, '\0');
    ASSERT_EQ(RC_OK, restore(t.path("zeros"), zeros, {}, fileRecord()));
    // Holes read back as zeros, so the content comparison covers length and bytes, and the
    // allocation check below is what shows that a hole was made.
    EXPECT_EQ(zeros, fioSlurp(t.path("zeros")));
    EXPECT_LE(allocated(t.path("zeros")), 4096u);

    // Data that ends in a partial zero block keeps its full length.
    std::string tail = std::string(2048, 'd') + std::string(500, '\0');
    ASSERT_EQ(RC_OK, restore(t.path("tail"), tail, {}, fileRecord()));
    EXPECT_EQ(tail, fioSlurp(t.path("tail")));

    // A megabyte hole in the middle, written in pieces that never meet a block boundary.
    std::string big = std::string(3000, 'a') + std::string(1 << 20, '\0') + std::string(3000, 'b');
    ASSERT_EQ(RC_OK, restore(t.path("big"), big, {777, 1, 4096, 1023, 65536}, fileRecord()));
    EXPECT_EQ(big, fioSlurp(t.path("big")));
    // The file is 1054576 bytes long and may use less than 262144 on disk, which is possible only
    // if most of the middle is a hole.
    EXPECT_LT(allocated(t.path("big")), 256u * 1024);

    // Without the option, or for a record that cannot hold holes, every byte is written.
    opt.values()->makesparsefile = 0;
    ASSERT_EQ(RC_OK, restore(t.path("full"), zeros, {}, fileRecord()));
    // The same 10240 zeros must now take at least 8192 bytes on disk, twice the limit for the
    // sparse copy above.
    EXPECT_GE(allocated(t.path("full")), 8192u);
    opt.values()->makesparsefile = 1;
    ASSERT_EQ(RC_OK, restore(t.path("dense"), zeros, {}, fileRecord(0100644, false)));
    EXPECT_GE(allocated(t.path("dense")), 8192u);
}

TEST(FioSparse, AnySplitGivesTheSameBytes)
{
    FioTempDir t;
    FioOptions opt;
    std::mt19937 rng(11);
    for (int round = 0; round < 20; round++) {
        // The length runs from 1 to 200000 bytes. Both the generator's seed and the round number
        // passed here are fixed, so the round printed on failure is enough to find the case again.
        std::string data = fioPatternedBytes(1 + rng() % 200000, round);
        std::vector<uint32> pieces;
        // Pieces at odd positions go up to 3000 bytes and those at even positions up to 40, so
        // each round mixes small writes with larger ones.
        for (int i = 0; i < 7; i++)
            pieces.push_back(1 + rng() % (i % 2 ? 3000 : 40));
        std::string path = t.path("f" + std::to_string(round));
        ASSERT_EQ(RC_OK, restore(path, data, pieces, fileRecord()));
        ASSERT_EQ(data, fioSlurp(path)) << "round " << round;
    }
    // The second argument is an offset and the third a length. That is why the last case is true:
    // starting at 1 it skips the 'x' and looks at the two zeros after it.
    EXPECT_TRUE(IsItSparse("\0\0\0", 0, 3));
    EXPECT_FALSE(IsItSparse("\0x\0", 0, 3));
    EXPECT_FALSE(IsItSparse("x\0\0", 0, 3));
    EXPECT_TRUE(IsItSparse("x\0\0", 1, 2));
}

TEST(FioHandles, ModesRecordsAndCheckWords)
{
    FioTempDir t;
    fioSpit(t.path("exists"), "old");
    fileSpec_t *spec = fioSpecFor(t.path("exists"));
    Attrib rec = fileRecord();
    hlHandle_t *h = nullptr;
    // A new-only open refuses an existing name and leaves the handle pointer null.
    EXPECT_EQ(RC_FILE_EXISTS, HlOpen(spec, &rec, FH_MODE_NEW, 0, nullptr, &h));
    EXPECT_EQ(nullptr, h);
    // Mode 3, a null record and the four SM and DMI modes are turned down as bad parameters.
    EXPECT_EQ(RC_INVALID_PARM, HlOpen(spec, &rec, 3, 0, nullptr, &h));
    EXPECT_EQ(RC_INVALID_PARM, HlOpen(spec, nullptr, FH_MODE_READ, 0, nullptr, &h));
    for (int m : {FH_MODE_SM_READ, FH_MODE_SM_WRITE, FH_MODE_DMI_READ, FH_MODE_DMI_WRITE})
        EXPECT_EQ(RC_INVALID_PARM, HlOpen(spec, &rec, m, 0, nullptr, &h)) << m;

    // Reading returns the record's size; a size of 0 makes no stream.
    rec.size = 3;
    uint64 size = 0;
    ASSERT_EQ(RC_OK, HlOpen(spec, &rec, FH_MODE_READ_LOCKED, 0, &size, &h));
    EXPECT_EQ(3u, size);
    fileStream_t *s = nullptr;
    ASSERT_EQ(RC_OK, FileOpen(spec, &rec, FH_MODE_READ, &size, &s, h));
    char buf[8];
    uint32 n = 0;
    // The request is for 8 bytes but the file holds 3, so a short count with RC_OK is the normal
    // result near the end.
    ASSERT_EQ(RC_OK, FileRead(s, buf, sizeof buf, &n));
    EXPECT_EQ(3u, n);
    // The stream was opened for reading, so a write through it is refused.
    EXPECT_EQ(RC_ACCESS_DENIED, FileWrite(s, buf, 1, &n));
    EXPECT_EQ(RC_OK, FileClose(s));
    // The size that matters is the one in the handle's own copy of the record: rec.size is still 3
    // here, yet no stream is made. The handle stayed open when the first stream was closed, so
    // FileOpen can be called on it again.
    h->attrib.size = 0;
    ASSERT_EQ(RC_OK, FileOpen(spec, &rec, FH_MODE_READ, &size, &s, h));
    EXPECT_EQ(nullptr, s);
    EXPECT_EQ(RC_OK, HlClose(h));

    // A directory record opens nothing in a write mode, and closing it closes nothing.
    Attrib dir = fileRecord(040755);
    dir.objType = OBJ_KIND_DIR | OBJ_SUB_PLAIN | OBJ_MARK_STD;
    fileSpec_t *dspec = fioSpecFor(t.path("newdir"));
    ASSERT_EQ(RC_OK, HlOpen(dspec, &dir, FH_MODE_REPLACE, 0, nullptr, &h));
    EXPECT_EQ(-1, h->fd);
    EXPECT_EQ(RC_OK, HlClose(h));
    EXPECT_NE(0, access(t.path("newdir").c_str(), F_OK));

    // Wrong check words are refused.
    hlHandle_t *fake = static_cast<hlHandle_t *>(calloc(1, sizeof(hlHandle_t)));
    fake->eyeCatcher = FIO_EYE_CLOSED;
    EXPECT_EQ(RC_BAD_HANDLE, HlClose(fake));
    // A zeroed stream has no valid check word, so reading and closing both have to stop at that
    // check.
    fileStream_t badStream;
    memset(&badStream, 0, sizeof badStream);
    EXPECT_EQ(RC_BAD_HANDLE, FileRead(&badStream, buf, 1, &n));
    EXPECT_EQ(RC_BAD_HANDLE, FileClose(&badStream));
    free(fake);
    fmDeleteFileSpec(dspec);
    fmDeleteFileSpec(spec);
}

// Requests of every size, alone and after one that leaves the stream off a page boundary, give
// the file's bytes in order whatever mix of direct and staged reads serves them.
TEST(FioHandles, ReadsOfAnySizeGiveTheFileInOrder)
{
    FioTempDir t;
    std::string data(3 * 1048576 + 12345, '\0');
    // Without the i / 4096 term the bytes would repeat every 256 and all pages would be alike. The
    // term shifts each page by one, so a page read from the wrong neighbouring place shows up as a
    // difference.
    for (size_t i = 0; i < data.size(); i++)
        data[i] = char((i * 131 + i / 4096) & 0xff);
    fioSpit(t.path("big"), data);
    fileSpec_t *spec = fioSpecFor(t.path("big"));
    Attrib rec = fileRecord();
    rec.size = data.size();
    const uint32 verb = 1048576 - 9;
    // Each plan is a list of request sizes whose last one repeats until the file is read. {7,
    // 65536, 4095} reads 7 bytes, then 65536, then 4095 at a time. The first read of 7 moves the
    // stream off a page boundary.
    const std::vector<std::vector<uint32>> plans = {
        {verb}, {verb - 1, verb}, {1, verb}, {4096}, {65536}, {65537}, {7, 65536, 4095},
        {1048576}, {3 * 1048576}, {100000, 1},
    };
    for (const auto &plan : plans) {
        hlHandle_t *h = nullptr;
        uint64 size = 0;
        ASSERT_EQ(RC_OK, HlOpen(spec, &rec, FH_MODE_READ, 0, &size, &h));
        fileStream_t *s = nullptr;
        ASSERT_EQ(RC_OK, FileOpen(spec, &rec, FH_MODE_READ, &size, &s, h));
        std::string got;
        // One byte more than the largest request in the plans, 3145728.
        std::vector<char> buf(3 * 1048576 + 1);
        for (size_t k = 0; got.size() < data.size(); k++) {
            uint32 want = plan[k < plan.size() ? k : plan.size() - 1];
            uint32 n = 0;
            ASSERT_EQ(RC_OK, FileRead(s, buf.data(), want, &n));
            // A read may return less than was asked for but not more. A count of 0 ends the loop,
            // and the size comparison after it reports a file that ended early.
            ASSERT_LE(n, want);
            if (n == 0)
                break;
            got.append(buf.data(), n);
        }
        EXPECT_EQ(data.size(), got.size()) << plan[0];
        // Compared inside EXPECT_TRUE so that a failure does not print two strings of three
        // megabytes.
        EXPECT_TRUE(got == data) << plan[0];
        EXPECT_EQ(RC_OK, FileClose(s));
        EXPECT_EQ(RC_OK, HlClose(h));
    }
}

TEST(FioHandles, ARestoreNeverWritesThroughALinkInTheDestination)
{
    FioTempDir t;
    ASSERT_EQ(0, mkdir(t.path("outside").c_str(), 0755));
    fioSpit(t.path("outside/victim"), "keep me");
    ASSERT_EQ(0, mkdir(t.path("dest").c_str(), 0755));

    // A directory of the destination replaced by a link to elsewhere.
    ASSERT_EQ(0, symlink(t.path("outside").c_str(), t.path("dest/sub").c_str()));
    // Both an existing file and a new name behind the link are refused. The checks that follow
    // look at the outside directory itself, to show that nothing there was changed or created.
    EXPECT_EQ(RC_ACCESS_DENIED, restore(t.path("dest/sub/victim"), "evil", {}, fileRecord()));
    EXPECT_EQ(RC_ACCESS_DENIED, restore(t.path("dest/sub/new"), "evil", {}, fileRecord()));
    EXPECT_EQ("keep me", fioSlurp(t.path("outside/victim")));
    EXPECT_NE(0, access(t.path("outside/new").c_str(), F_OK));

    // The object's own name as a link, or as a hard link, is replaced, not written through.
    ASSERT_EQ(0, symlink(t.path("outside/victim").c_str(), t.path("dest/f").c_str()));
    ASSERT_EQ(RC_OK, restore(t.path("dest/f"), "restored", {}, fileRecord()));
    EXPECT_EQ("keep me", fioSlurp(t.path("outside/victim")));
    EXPECT_EQ("restored", fioSlurp(t.path("dest/f")));
    struct stat st;
    // lstat looks at the name itself, so this shows that the link was replaced by a plain file.
    ASSERT_EQ(0, lstat(t.path("dest/f").c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // A hard link shares its inode with the victim, so emptying the file in place would destroy
    // the victim's data too. The name has to be detached before new data is written.
    ASSERT_EQ(0, link(t.path("outside/victim").c_str(), t.path("dest/h").c_str()));
    ASSERT_EQ(RC_OK, restore(t.path("dest/h"), "restored", {}, fileRecord()));
    EXPECT_EQ("keep me", fioSlurp(t.path("outside/victim")));
    EXPECT_EQ("restored", fioSlurp(t.path("dest/h")));

    // A FIFO in the way does not stall the restore; a new-only restore refuses a link name.
    ASSERT_EQ(0, mkfifo(t.path("dest/p").c_str(), 0644));
    ASSERT_EQ(RC_OK, restore(t.path("dest/p"), "data", {}, fileRecord()));
    EXPECT_EQ("data", fioSlurp(t.path("dest/p")));
    // The link's target does not exist, yet the name dest/dangling is taken. An open that followed
    // the link would create outside/gone.
    ASSERT_EQ(0, symlink(t.path("outside/gone").c_str(), t.path("dest/dangling").c_str()));
    EXPECT_EQ(RC_FILE_EXISTS,
              restore(t.path("dest/dangling"), "x", {}, fileRecord(), FH_MODE_NEW));
    EXPECT_NE(0, access(t.path("outside/gone").c_str(), F_OK));

    // An existing plain file is emptied and reused.
    fioSpit(t.path("dest/plain"), "a much longer old content");
    ASSERT_EQ(0, stat(t.path("dest/plain").c_str(), &st));
    // The inode number is kept to prove that the file was reused. This differs from the hard link
    // case above, where the name had to get a new file.
    ino_t inode = st.st_ino;
    ASSERT_EQ(RC_OK, restore(t.path("dest/plain"), "new", {}, fileRecord()));
    EXPECT_EQ("new", fioSlurp(t.path("dest/plain")));
    ASSERT_EQ(0, stat(t.path("dest/plain").c_str(), &st));
    EXPECT_EQ(inode, st.st_ino);

    // Names from outside that climb out of the destination are refused.
    EXPECT_EQ(RC_ACCESS_DENIED, restore(t.path("dest/../outside/x"), "evil", {}, fileRecord()));
    EXPECT_NE(0, access(t.path("outside/x").c_str(), F_OK));
}

TEST(FioHandles, AttributesAtCloseAndTheSetIdRule)
{
    FioTempDir t;
    // Mode 0104755 is a plain file with the set-user-id bit and permissions 0755.
    Attrib rec = fileRecord(0104755);
    // Root can give a file to another user, so the record names one that is neither root nor the
    // caller, and the owner must then be applied.
    if (fioIsRoot()) {
        rec.dep.uid = 65534;
        rec.dep.gid = 65534;
    } else {
        rec.dep.uid = 0;        // somebody else: the owner cannot be given, nor the set-id bit
        rec.dep.gid = 0;
    }
    ASSERT_EQ(RC_OK, restore(t.path("f"), "data", {}, rec));
    struct stat st;
    ASSERT_EQ(0, stat(t.path("f").c_str(), &st));
    // The times are checked after the handle is closed, so the writing of the data has not left
    // its own modification time behind.
    EXPECT_EQ(1111111111, st.st_mtime);
    EXPECT_EQ(1111111000, st.st_atime);
    if (fioIsRoot()) {
        EXPECT_EQ(65534u, st.st_uid);
        EXPECT_EQ(04755u, st.st_mode & 07777);
    } else {
        EXPECT_EQ(geteuid(), st.st_uid);
        // The bit would otherwise take effect for the wrong owner: the file keeps the caller's
        // uid, so 04755 becomes 0755. The restore still reports RC_OK.
        EXPECT_EQ(0755u, st.st_mode & 07777);
    }

    // Foreign records take the access time of now.
    rec = fileRecord();
    rec.attrFlags |= ATTR_FLAG_FOREIGN;
    // Taken before the restore starts, so an access time set during it cannot be earlier. The
    // modification time still comes from the record.
    time_t before = time(nullptr);
    ASSERT_EQ(RC_OK, restore(t.path("g"), "data", {}, rec));
    ASSERT_EQ(0, stat(t.path("g").c_str(), &st));
    EXPECT_GE(st.st_atime, before);
    EXPECT_EQ(1111111111, st.st_mtime);
}

// Builds a record for a special object. The file type bits in mode choose the kind of node, and
// major and minor matter for device nodes.
Attrib nodeRecord(uint32 mode, uint32 major, uint32 minor)
{
    Attrib a = fileRecord(mode, false);
    a.objType = OBJ_KIND_SPECIAL | OBJ_SUB_PLAIN | OBJ_MARK_STD;
    a.dep.devMajor = major;
    a.dep.devMinor = minor;
    return a;
}

// Takes a special object through the same open and close calls as a file. There is no data, so the
// handle has no descriptor, but the stream calls still have to succeed. An error from HlOpen or
// HlClose reaches the caller.
RetCode restoreNode(const std::string &path, const Attrib &rec, int mode = FH_MODE_REPLACE)
{
    fileSpec_t *spec = fioSpecFor(path);
    hlHandle_t *h = nullptr;
    RetCode rc = HlOpen(spec, &rec, mode, 0, nullptr, &h);
    if (rc == RC_OK) {
        EXPECT_EQ(-1, h->fd);
        fileStream_t *s = nullptr;
        EXPECT_EQ(RC_OK, FileOpen(spec, &rec, mode, nullptr, &s, h));
        EXPECT_EQ(RC_OK, FileClose(s));
        rc = HlClose(h);
    }
    fmDeleteFileSpec(spec);
    return rc;
}

TEST(FioHandles, SpecialObjectsAreMadeAsNodes)
{
    FioTempDir t;
    struct stat st;
    // 010640 is the FIFO type with permissions 0640; 0140755 further down is the socket type with
    // 0755.
    ASSERT_EQ(RC_OK, restoreNode(t.path("fifo"), nodeRecord(010640, 0, 0)));
    ASSERT_EQ(0, lstat(t.path("fifo").c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(0640u, st.st_mode & 07777);
    EXPECT_EQ(1111111111, st.st_mtime);
    ASSERT_EQ(RC_OK, restoreNode(t.path("sock"), nodeRecord(0140755, 0, 0)));
    ASSERT_EQ(0, lstat(t.path("sock").c_str(), &st));
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(RC_FILE_EXISTS, restoreNode(t.path("fifo"), nodeRecord(010640, 0, 0), FH_MODE_NEW));

    // Making a character device needs privilege, so an ordinary user must get an error. The rest
    // of the test needs root and is left out for others.
    if (!fioIsRoot()) {
        EXPECT_EQ(RC_ACCESS_DENIED, restoreNode(t.path("chr"), nodeRecord(020600, 1, 3)));
        return;
    }
    // This finds out whether the environment permits device nodes at all, since root in a
    // container may not make them. It also leaves a node with minor number 5 in place, so the
    // restore with minor 3 has to replace it, which the st_rdev check confirms.
    if (mknod(t.path("chr").c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0)
        GTEST_SKIP() << "mknod is not allowed here";
    ASSERT_EQ(RC_OK, restoreNode(t.path("chr"), nodeRecord(020640, 1, 3)));
    ASSERT_EQ(0, lstat(t.path("chr").c_str(), &st));
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(makedev(1, 3), st.st_rdev);
    EXPECT_EQ(0640u, st.st_mode & 07777);
}

TEST(FioDelete, FilesAndLinksGoDirectoriesStay)
{
    FioTempDir t;
    fioSpit(t.path("f"), "x");
    fioSpit(t.path("target"), "x");
    ASSERT_EQ(0, symlink(t.path("target").c_str(), t.path("l").c_str()));
    ASSERT_EQ(0, mkdir(t.path("d").c_str(), 0755));
    // All three deletes return RC_OK, the one for the directory too, although the directory stays.
    // A caller cannot tell from the code that a directory was removed.
    for (const char *name : {"f", "l", "d"}) {
        fileSpec_t *spec = fioSpecFor(t.path(name));
        EXPECT_EQ(RC_OK, fioDelete(spec)) << name;
        fmDeleteFileSpec(spec);
    }
    EXPECT_NE(0, access(t.path("f").c_str(), F_OK));
    struct stat st;
    // lstat is needed here because the question is whether the link itself is gone. Its target
    // must survive.
    EXPECT_NE(0, lstat(t.path("l").c_str(), &st));
    EXPECT_EQ(0, access(t.path("target").c_str(), F_OK));
    EXPECT_EQ(0, access(t.path("d").c_str(), F_OK));
    fileSpec_t *missing = fioSpecFor(t.path("missing"));
    EXPECT_EQ(RC_FILE_NOT_FOUND, fioDelete(missing));
    fmDeleteFileSpec(missing);

    char path[FIO_PATH_BUFFER_SIZE];
    snprintf(path, sizeof path, "%s/newdir", t.dir.c_str());
    EXPECT_EQ(RC_OK, fioMakeDirectory(path));
    EXPECT_EQ(RC_FILE_EXISTS, fioMakeDirectory(path));
}

// name -> objType of every entry one scan returns.
std::map<std::string, uint16> scanAll(const std::string &dir, uint8 selection, bool *rootOk = nullptr)
{
    // Runs a whole scan of dir and checks each entry on the way. The root is given to the
    // specification as an empty directory name, while the path buffer still starts with "/". When
    // rootOk is passed, the caller must set it to true first.
    std::map<std::string, uint16> seen;
    fileSpec_t *spec = fmNewFileSpec("/", dir == "/" ? "" : dir.c_str(), "");
    std::vector<char> path(FIO_PATH_BUFFER_SIZE);
    // The buffer starts with the directory's name, whose length goes to fioScanBegin. Each entry's
    // name is then placed after it, so the buffer has to live as long as the scan.
    strcpy(path.data(), dir.c_str());
    scanHandle_t *scan = nullptr;
    EXPECT_EQ(RC_OK, fioScanBegin(spec, 1, path.data(), (uint16)dir.size(), selection, 0, &scan));
    for (;;) {
        dirEntry_t e;
        memset(&e, 0, sizeof e);
        uint32 len = 0;
        RetCode rc = fioScanDirEntry(spec, &e, &len, scan);
        if (rc == RC_FINISHED)
            break;
        EXPECT_EQ(RC_OK, rc) << e.name;
        EXPECT_EQ(dirEntryLength(strlen(e.name)), len);
        // The path buffer holds the entry's full name, without a doubled delimiter at the root.
        std::string expect = (dir == "/" ? std::string() : dir) + e.name;
        EXPECT_EQ(expect, path.data());
        // Once an entry has failed, the value stays false for the rest of the scan.
        if (rootOk)
            *rootOk = *rootOk && path[1] != '/';
        // The key leaves out the leading slash of the entry's name.
        seen[e.name + 1] = e.attrib.objType;
    }
    fioScanEnd(scan);
    fmDeleteFileSpec(spec);
    return seen;
}

TEST(FioScan, SelectionsSplitDirectoriesFromEverythingElse)
{
    FioTempDir t;
    fioSpit(t.path("file"), "x");
    ASSERT_EQ(0, mkdir(t.path("dir").c_str(), 0755));
    ASSERT_EQ(0, symlink("dir", t.path("dirlink").c_str()));
    ASSERT_EQ(0, symlink("nowhere", t.path("dangling").c_str()));
    ASSERT_EQ(0, mkfifo(t.path("fifo").c_str(), 0644));
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    strcpy(addr.sun_path, t.path("sock").c_str());
    // Binding creates the socket's name in the directory, and closing the descriptor does not
    // remove it, so the scan finds it.
    ASSERT_EQ(0, bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr));
    close(s);

    auto dirs = scanAll(t.dir, SCAN_SEL_DIRS);
    // The link to a directory is not in this set, since links are not followed unless
    // SCAN_SEL_FOLLOW is given.
    EXPECT_EQ((std::set<std::string>{"dir"}), [&] {
        std::set<std::string> k;
        for (auto &p : dirs) k.insert(p.first);
        return k;
    }());
    auto others = scanAll(t.dir, SCAN_SEL_OTHERS);
    // The five are file, dirlink, dangling, fifo and sock. The count is checked before the lookups
    // below, because operator[] on a map adds a key that is missing.
    EXPECT_EQ(5u, others.size());
    EXPECT_EQ(OBJ_SUB_LINK, OBJ_SUBKIND(others["dirlink"]));
    EXPECT_EQ(OBJ_SUB_LINK, OBJ_SUBKIND(others["dangling"]));
    EXPECT_EQ(OBJ_KIND_SPECIAL, OBJ_KIND(others["fifo"]));
    EXPECT_EQ(OBJ_KIND_SPECIAL, OBJ_KIND(others["sock"]));
    EXPECT_EQ(OBJ_KIND_FILE, OBJ_KIND(others["file"]));
    EXPECT_EQ(0u, others.count(".") + others.count(".."));

    // Following links: the link to a directory is one, a dangling link is listed as the link.
    auto followed = scanAll(t.dir, SCAN_SEL_DIRS | SCAN_SEL_OTHERS | SCAN_SEL_FOLLOW);
    EXPECT_EQ(OBJ_KIND_DIR, OBJ_KIND(followed["dirlink"]));
    EXPECT_EQ(OBJ_SUB_LINK, OBJ_SUBKIND(followed["dangling"]));
    // Both selections together give the directory and the five others, each listed once.
    EXPECT_EQ(6u, followed.size());

    bool rootOk = true;
    auto root = scanAll("/", SCAN_SEL_DIRS, &rootOk);
    EXPECT_TRUE(rootOk);
    EXPECT_EQ(1u, root.count("etc"));
}

// The attributes of every entry are those of the directory the names came from, even when that
// directory is renamed during the scan and another one with the same names takes its path.
TEST(FioScan, EntriesOfADirectoryRenamedDuringTheScan)
{
    FioTempDir t;
    const std::string dir = t.path("d");
    ASSERT_EQ(0, mkdir(dir.c_str(), 0755));
    const int count = 20;
    for (int i = 0; i < count; i++)
        fioSpit(dir + "/f" + std::to_string(i), "x");
    fileSpec_t *spec = fmNewFileSpec("/", dir.c_str(), "");
    std::vector<char> path(FIO_PATH_BUFFER_SIZE);
    strcpy(path.data(), dir.c_str());
    scanHandle_t *scan = nullptr;
    ASSERT_EQ(RC_OK, fioScanBegin(spec, 1, path.data(), (uint16)dir.size(), SCAN_SEL_OTHERS, 0,
                                  &scan));
    int seen = 0;
    // The count goes up at the end of a turn, and the break skips that step, so seen ends as the
    // number of entries returned.
    for (;; seen++) {
        dirEntry_t e;
        memset(&e, 0, sizeof e);
        uint32 len = 0;
        RetCode rc = fioScanDirEntry(spec, &e, &len, scan);
        if (rc == RC_FINISHED)
            break;
        ASSERT_EQ(RC_OK, rc) << e.name;
        // The original files hold one byte and their replacements six. A size of 6 would mean the
        // attributes were read through the path instead of from the directory that was opened.
        EXPECT_EQ(1u, e.attrib.size) << e.name;
        // The swap happens once, after the first entry, so the remaining 19 entries are read while
        // the path already leads to the new directory.
        if (seen == 0) {
            ASSERT_EQ(0, rename(dir.c_str(), t.path("d.old").c_str()));
            ASSERT_EQ(0, mkdir(dir.c_str(), 0755));
            for (int i = 0; i < count; i++)
                fioSpit(dir + "/f" + std::to_string(i), "longer");
        }
    }
    EXPECT_EQ(count, seen);
    fioScanEnd(scan);
    fmDeleteFileSpec(spec);
}

TEST(FioScan, OneObjectAndMissingDirectories)
{
    FioTempDir t;
    fioSpit(t.path("f"), "abc");
    ASSERT_EQ(0, mkdir(t.path("d").c_str(), 0755));
    char path[FIO_PATH_BUFFER_SIZE];

    // Each row names one object, the kinds selected and the code of the first call. The directory
    // /d is found with SCAN_SEL_DIRS, but with no kind selected the scan is finished at once.
    struct Case {
        const char *name;
        uint8 selection;
        RetCode first;
    } cases[] = {
        {"/f", SCAN_SEL_OTHERS, RC_OK},
        {"/d", SCAN_SEL_DIRS, RC_OK},
        {"/d", 0, RC_FINISHED},
        {"/missing", SCAN_SEL_OTHERS, RC_FILE_NOT_FOUND},
    };
    for (const Case &c : cases) {
        fileSpec_t *spec = fmNewFileSpec("/", t.dir.c_str(), c.name);
        strcpy(path, t.dir.c_str());
        scanHandle_t *scan = nullptr;
        // The second argument is 0 here, which asks for the one object in the specification. The
        // scans of whole directories pass 1.
        ASSERT_EQ(RC_OK, fioScanBegin(spec, 0, path, (uint16)t.dir.size(), c.selection, 0, &scan));
        dirEntry_t e;
        memset(&e, 0, sizeof e);
        uint32 len;
        EXPECT_EQ(c.first, fioScanDirEntry(spec, &e, &len, scan)) << c.name;
        // The entry gets its name even when the object is missing or not selected, so a caller can
        // report which one it was. Whatever the first call returned, the second must say that the
        // scan is finished.
        EXPECT_STREQ(c.name, e.name);
        EXPECT_EQ(RC_FINISHED, fioScanDirEntry(spec, &e, &len, scan));
        fioScanEnd(scan);
        fmDeleteFileSpec(spec);
    }

    fileSpec_t *spec = fmNewFileSpec("/", t.path("nodir").c_str(), "");
    strcpy(path, t.path("nodir").c_str());
    scanHandle_t *scan = nullptr;
    // Starting a scan of a missing directory succeeds. The error comes from the first request for
    // an entry, so callers have to check there, and the scan must still be ended.
    ASSERT_EQ(RC_OK, fioScanBegin(spec, 1, path, (uint16)strlen(path), SCAN_SEL_OTHERS, 0, &scan));
    dirEntry_t e;
    uint32 len;
    EXPECT_EQ(RC_PATH_NOT_FOUND, fioScanDirEntry(spec, &e, &len, scan));
    fioScanEnd(scan);
    fmDeleteFileSpec(spec);
}

} // namespace
