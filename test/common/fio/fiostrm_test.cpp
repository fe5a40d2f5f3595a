// The object data stream: round trips of every size and split, the wire format, versions, unknown blocks, the end block, opening rules, the open object's status.
#include <gtest/gtest.h>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "common/fio/fiostrm.h"
#include "common/unx/psfield.h"
#include "common/ut/hvrc.h"
#include "fio_testutil.h"

namespace {

// The whole stream of a file, read with a buffer of bufSize bytes.
RetCode streamOut(const std::string &path, uint32 bufSize, std::string *out)
{
    out->clear();
    fileSpec_t *spec = fioSpecFor(path);
    fioHandle_t *h = nullptr;
    RetCode rc = fioOpen(spec, nullptr, FH_MODE_READ, 0, &h);
    if (rc == RC_OK) {
        std::vector<char> buf(bufSize);
        // RC_OK always brings bytes to append. Any other code ends the loop at once, so a count
        // delivered together with RC_FINISHED or an error would not be added to out.
        for (;;) {
            uint32 n = 0;
            rc = fioRead(h, buf.data(), bufSize, &n);
            if (rc != RC_OK)
                break;
            // An RC_OK with no bytes could keep this loop turning forever, so each successful read
            // has to make progress.
            EXPECT_GT(n, 0u);
            out->append(buf.data(), n);
        }
        // RC_FINISHED is the ordinary end of a stream and becomes RC_OK here, which leaves the
        // callers with real failures only.
        if (rc == RC_FINISHED)
            rc = RC_OK;
        // The handle is closed after a failed read too. The close code counts only when reading
        // went well, so the first failure is the one reported.
        RetCode crc = fioClose(h);
        if (rc == RC_OK)
            rc = crc;
    }
    fmDeleteFileSpec(spec);
    return rc;
}

// The attributes a restore is asked to apply. Mode 0640 and mtime 1222333444 are compared with
// stat() results in the tests below, so changing them here means changing them there.
Attrib recordFor(uint64 size)
{
    Attrib a;
    memset(&a, 0, sizeof a);
    a.attrFormat = ATTR_FORMAT_OWN;
    a.objType = OBJ_KIND_FILE | OBJ_SUB_PLAIN | OBJ_MARK_STD;
    a.size = size;
    // Sizes 0 and 1 go without the sparse flag, so the round trips cover restores with it and
    // without it.
    a.attrFlags = size > 1 ? ATTR_FLAG_SPARSE : 0;
    a.dep.mode = 0100640;
    // Owner and group are those of the running process, so a restore does not have to give the
    // file away to somebody else.
    a.dep.uid = geteuid();
    a.dep.gid = getegid();
    a.dep.mtime = 1222333444;
    a.dep.atime = 1222333000;
    return a;
}

// Feeds the stream to a restore of path in pieces of piece bytes (0: all at once).
RetCode streamIn(const std::string &path, const std::string &stream, uint32 piece,
                 const Attrib &rec, int16 mode = FH_MODE_REPLACE)
{
    fileSpec_t *spec = fioSpecFor(path);
    fioHandle_t *h = nullptr;
    RetCode rc = fioOpen(spec, &rec, mode, 0, &h);
    if (rc == RC_OK) {
        size_t at = 0;
        // An empty stream never enters the loop: the file is opened and closed without a single
        // fioWrite, which is how the empty-file test restores "no data".
        while (rc == RC_OK && at < stream.size()) {
            // The last piece is cut to what is left. An 11-byte stream in pieces of 9 goes in as 9
            // and then 2.
            uint32 n = piece ? (uint32)std::min<size_t>(piece, stream.size() - at)
                             : (uint32)(stream.size() - at);
            uint32 used = 0;
            rc = fioWrite(h, stream.data() + at, n, &used);
            if (rc == RC_OK) {
                // A successful write must take everything it was given. The loop moves on by n and
                // not by used, so bytes left over would not be offered again.
                EXPECT_EQ(n, used);
            }
            at += n;
        }
        // Closing can be the first moment at which a failed write shows, so its code must reach
        // the caller. An earlier write error takes precedence over it.
        RetCode crc = fioClose(h);
        if (rc == RC_OK)
            rc = crc;
    }
    fmDeleteFileSpec(spec);
    return rc;
}

// The stream starts with a single version byte. Value 4 is what the read side produces, as the
// round trip test checks with stream[0].
std::string mainHeader() { return std::string(1, '\x04'); }

// Builds one block: a type byte, the payload length, the payload. The short form of version 1 has
// one four-byte length and a 5-byte header; the other form has two four-byte words and a 9-byte
// header. The 11 bytes of "the payload" therefore become 16 or 20 bytes.
std::string block(uint8 type, const std::string &payload, bool v1 = false)
{
    uint8 h[9];
    h[0] = type;
    if (v1) {
        SetFour(h + 1, (uint32)payload.size());
        return std::string(reinterpret_cast<char *>(h), 5) + payload;
    }
    // The first word is the high half of the length and the second the low half. Payloads built
    // here fit the low half, so the high one is zero.
    SetFour(h + 1, 0);
    SetFour(h + 5, (uint32)payload.size());
    return std::string(reinterpret_cast<char *>(h), 9) + payload;
}

// Each file is backed up with two buffer sizes, which must give the same stream, and that stream
// is restored in several splits, which must all give the same file.
TEST(FioStream, RoundTripsOfEverySizeAndSplit)
{
    FioTempDir t;
    FioOptions opt;
    const size_t sizes[] = {1, 32763, 32764, 32765, 3u << 20};
    for (size_t size : sizes) {
        std::string data = fioPatternedBytes(size, (unsigned)size);
        std::string src = t.path("src" + std::to_string(size));
        fioSpit(src, data);
        std::string stream;
        ASSERT_EQ(RC_OK, streamOut(src, 32768, &stream));
        // One main header, one main-data block of the file's length, the bytes.
        ASSERT_EQ(size + 10, stream.size());
        EXPECT_EQ(4, stream[0]);
        EXPECT_EQ(SDB_TYPE_MAIN, stream[1]);
        // The length field follows the main header at offset 0 and the type byte at offset 1, so
        // its high word starts at offset 2 and its low word at offset 6.
        const uint8 *len = reinterpret_cast<const uint8 *>(stream.data()) + 2;
        EXPECT_EQ(0u, GetFour(len));
        EXPECT_EQ(size, GetFour(len + 4));
        EXPECT_EQ(data, stream.substr(10));

        std::string small;
        // A buffer of 10 bytes holds the two headers and nothing more. The caller's buffer size
        // must not show in the stream.
        ASSERT_EQ(RC_OK, streamOut(src, 10, &small));
        EXPECT_EQ(stream, small);

        std::vector<uint32> pieces = {0, 4097, 9, 1};
        // A piece of 9 ends one byte before the block header does, and a piece of 1 splits every
        // field, so the restore has to carry a half-read header from one write to the next.
        for (uint32 piece : pieces) {
            // In single bytes the 3 MiB file would take 3145738 calls of fioWrite, so only the
            // small sizes are fed that way.
            if (piece == 1 && size > 100000)
                continue;
            std::string dst = t.path("dst");
            // The same destination name serves every round. Without the unlink, a file left by the
            // round before could pass for the result of this one.
            unlink(dst.c_str());
            ASSERT_EQ(RC_OK, streamIn(dst, stream, piece, recordFor(size)))
                << size << " in pieces of " << piece;
            ASSERT_EQ(data, fioSlurp(dst)) << size << " in pieces of " << piece;
            struct stat st;
            ASSERT_EQ(0, stat(dst.c_str(), &st));
            EXPECT_EQ(1222333444, st.st_mtime);
            // The mask removes the file type bits and keeps the permissions together with the
            // set-id and sticky bits.
            EXPECT_EQ(0640u, st.st_mode & 07777);
        }
    }
}

TEST(FioStream, AnEmptyFileHasNoStreamAndComesBackEmpty)
{
    FioTempDir t;
    fioSpit(t.path("empty"), "");
    // Starts out non-empty so that the comparison below proves the string was emptied, not merely
    // left alone.
    std::string stream = "x";
    ASSERT_EQ(RC_OK, streamOut(t.path("empty"), 64, &stream));
    EXPECT_EQ("", stream);

    fileSpec_t *spec = fioSpecFor(t.path("empty"));
    fioHandle_t *h = nullptr;
    ASSERT_EQ(RC_OK, fioOpen(spec, nullptr, FH_MODE_READ, 0, &h));
    char buf[64];
    // The 7 must be overwritten: fioRead has to set the count to 0 even when it returns
    // RC_FINISHED straight away.
    uint32 n = 7;
    EXPECT_EQ(RC_FINISHED, fioRead(h, buf, sizeof buf, &n));
    EXPECT_EQ(0u, n);
    EXPECT_EQ(RC_OK, fioClose(h));
    fmDeleteFileSpec(spec);

    // A restore that receives no data leaves an empty file with its attributes.
    ASSERT_EQ(RC_OK, streamIn(t.path("restored"), "", 0, recordFor(0)));
    struct stat st;
    ASSERT_EQ(0, stat(t.path("restored").c_str(), &st));
    EXPECT_EQ(0, st.st_size);
    EXPECT_EQ(1222333444, st.st_mtime);
    // So does a main-data block of length 0.
    ASSERT_EQ(RC_OK, streamIn(t.path("zero"), mainHeader() + block(2, ""), 0, recordFor(0)));
    ASSERT_EQ(0, stat(t.path("zero").c_str(), &st));
    EXPECT_EQ(0, st.st_size);
    EXPECT_EQ(1222333444, st.st_mtime);
}

TEST(FioStream, VersionsUnknownBlocksAndTheEndBlock)
{
    FioTempDir t;
    std::string data = "the payload";
    // A null content means that only the return code is checked. The state of the destination
    // after a refused stream is left open.
    struct Case {
        const char *what;
        std::string stream;
        RetCode rc;
        const char *content;
    } cases[] = {
        {"version 1", std::string(1, '\x01') + block(2, data, true), RC_OK, "the payload"},
        {"version 2", std::string(1, '\x02') + block(2, data), RC_OK, "the payload"},
        {"unknown block first", mainHeader() + block(7, "skip!") + block(2, data), RC_OK,
         "the payload"},
        {"type 1 is unknown too", mainHeader() + block(1, "zz") + block(2, data), RC_OK,
         "the payload"},
        {"end block", mainHeader() + block(2, data) + block(0, ""), RC_OK, "the payload"},
        {"a byte after the end block", mainHeader() + block(2, data) + block(0, "") + "x",
         RC_UNKNOWN_ERROR, nullptr},
        {"main header 0", std::string(1, '\0') + block(2, data), RC_SDB_VERSION, nullptr},
        {"main header 5", std::string(1, '\x05') + block(2, data), RC_SDB_VERSION, nullptr},
    };
    for (const Case &c : cases) {
        // Every stream goes in whole and then byte by byte. The verdict must not depend on where
        // the writes happen to split the headers or the blocks to be skipped.
        for (uint32 piece : {0u, 1u}) {
            std::string dst = t.path("dst");
            unlink(dst.c_str());
            EXPECT_EQ(c.rc, streamIn(dst, c.stream, piece, recordFor(data.size())))
                << c.what << ", pieces of " << piece;
            if (c.content) {
                EXPECT_EQ(c.content, fioSlurp(dst)) << c.what;
            }
        }
    }
    // SearchVector turns a block type into an index: main data gives 0 and the end block 1. Types
    // 1 and 7 both give 2, which agrees with the cases above where they are skipped.
    EXPECT_EQ(0u, SearchVector(2));
    EXPECT_EQ(1u, SearchVector(0));
    EXPECT_EQ(2u, SearchVector(1));
    EXPECT_EQ(2u, SearchVector(7));
}

TEST(FioStream, OpeningRules)
{
    FioTempDir t;
    FioOptions opt;
    fioSpit(t.path("exists"), "x");
    fileSpec_t *spec = fioSpecFor(t.path("exists"));
    Attrib rec = recordFor(1);
    fioHandle_t *h = nullptr;
    EXPECT_EQ(RC_FILE_EXISTS, fioOpen(spec, &rec, FH_MODE_NEW, 0, &h));
    // A refused open leaves the handle null, so there is nothing to close on this path.
    EXPECT_EQ(nullptr, h);
    // A restore cannot be opened without an attribute record, while the read opens in this file
    // mostly pass none.
    EXPECT_EQ(RC_INVALID_PARM, fioOpen(spec, nullptr, FH_MODE_REPLACE, 0, &h));
    fmDeleteFileSpec(spec);
    // A dangling link is a name that exists too: nothing is made where it points.
    ASSERT_EQ(0, symlink(t.path("nowhere").c_str(), t.path("dangling").c_str()));
    spec = fioSpecFor(t.path("dangling"));
    EXPECT_EQ(RC_FILE_EXISTS, fioOpen(spec, &rec, FH_MODE_NEW, 0, &h));
    EXPECT_EQ(nullptr, h);
    // access() follows links and here looks at the target itself: it fails as long as the refused
    // open has created nothing there.
    EXPECT_NE(0, access(t.path("nowhere").c_str(), F_OK));
    fmDeleteFileSpec(spec);

    // Missing directories of a destination are made.
    ASSERT_EQ(RC_OK, streamIn(t.path("a/b/c/f"), mainHeader() + block(2, "deep"), 0, recordFor(4)));
    EXPECT_EQ("deep", fioSlurp(t.path("a/b/c/f")));

    // Files of 2 GiB and more are not backed up.
    int fd = open(t.path("huge").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // 0x80000000 is 2147483648 bytes, the first size refused. The 0x7FFFFFFF set below is one byte
    // less and opens. ftruncate only sets the length, so no data of that size has to be written.
    ASSERT_EQ(0, ftruncate(fd, 0x80000000LL));
    spec = fioSpecFor(t.path("huge"));
    EXPECT_EQ(RC_FILE_TOO_BIG, fioOpen(spec, nullptr, FH_MODE_READ, 0, &h));
    ASSERT_EQ(0, ftruncate(fd, 0x7FFFFFFFLL));
    close(fd);
    ASSERT_EQ(RC_OK, fioOpen(spec, nullptr, FH_MODE_READ_LOCKED, 0, &h));
    char buf[16];
    uint32 n;
    // The direction is fixed when the handle is opened: one opened for reading refuses fioWrite.
    // The reverse is checked further down with a restore handle.
    EXPECT_EQ(RC_ACCESS_DENIED, fioWrite(h, buf, 1, &n));
    EXPECT_EQ(RC_OK, fioClose(h));
    fmDeleteFileSpec(spec);

    fioSpit(t.path("ro"), "old");
    ASSERT_EQ(0, chmod(t.path("ro").c_str(), 0444));
    // A plain replace refuses it, root included; mode 64 replaces it.
    EXPECT_EQ(RC_ACCESS_DENIED,
              streamIn(t.path("ro"), mainHeader() + block(2, "new"), 0, recordFor(3)));
    // The refusal must come before the old contents are touched. A file truncated first and
    // refused afterwards would fail here.
    EXPECT_EQ("old", fioSlurp(t.path("ro")));
    ASSERT_EQ(RC_OK,
              streamIn(t.path("ro"), mainHeader() + block(2, "new"), 0, recordFor(3), FH_MODE_UNPROTECT));
    EXPECT_EQ("new", fioSlurp(t.path("ro")));

    // A restore handle does not read, and a handle that is no handle is refused everywhere.
    spec = fioSpecFor(t.path("w"));
    ASSERT_EQ(RC_OK, fioOpen(spec, &rec, FH_MODE_REPLACE, 0, &h));
    EXPECT_EQ(RC_ACCESS_DENIED, fioRead(h, buf, sizeof buf, &n));
    EXPECT_EQ(RC_OK, fioClose(h));
    fmDeleteFileSpec(spec);
    // The zero-filled handle is not null, so a null check alone would let it through. It lives on
    // the stack, so fioClose has to refuse it before trying to free anything.
    fioHandle_t bad;
    memset(&bad, 0, sizeof bad);
    EXPECT_EQ(RC_BAD_HANDLE, fioRead(&bad, buf, sizeof buf, &n));
    EXPECT_EQ(RC_BAD_HANDLE, fioWrite(&bad, buf, 1, &n));
    EXPECT_EQ(RC_BAD_HANDLE, fioGotoStart(&bad));
    EXPECT_EQ(RC_BAD_HANDLE, fioClose(&bad));
}

// A read open asks nothing before it: its own failure answers as the access check did (a name
// that does not resolve is missing, one that is refused is denied), and the record given is
// trusted for the size.
TEST(FioStream, AReadOpenAnswersForItself)
{
    FioTempDir t;
    FioOptions opt;
    fioSpit(t.path("file"), "x");
    fioSpit(t.path("locked"), "x");
    ASSERT_EQ(0, chmod(t.path("locked").c_str(), 0));
    // The two links point at each other, so resolving either name never ends and the system gives
    // up with an error.
    ASSERT_EQ(0, symlink(t.path("loop2").c_str(), t.path("loop1").c_str()));
    ASSERT_EQ(0, symlink(t.path("loop1").c_str(), t.path("loop2").c_str()));
    struct Case {
        std::string name;
        RetCode rc;
        bool asRootToo;
    };
    // "file/below" treats a regular file as a directory and counts as denied. The link loop and
    // the name of 300 bytes, longer than file systems usually allow, count as not found.
    const Case cases[] = {
        {"missing", RC_FILE_NOT_FOUND, true},
        {"file/below", RC_ACCESS_DENIED, true},
        {"loop1", RC_FILE_NOT_FOUND, true},
        {std::string(300, 'n'), RC_FILE_NOT_FOUND, true},
        {"locked", RC_ACCESS_DENIED, false},
        {"file", RC_OK, true},
    };
    // One record serves all cases. Its size of 1 matches the single byte in "file", the one case
    // that opens.
    Attrib rec = recordFor(1);
    for (const Case &c : cases) {
        // Cuts the 300-byte name down so that a failure message stays readable.
        SCOPED_TRACE(c.name.substr(0, 20));
        if (!c.asRootToo && geteuid() == 0)
            continue;       // root reads whatever its mode says
        fileSpec_t *spec = fioSpecFor(t.path(c.name));
        fioHandle_t *h = nullptr;
        EXPECT_EQ(c.rc, fioOpen(spec, &rec, FH_MODE_READ, 0, &h));
        // The handle is set exactly when the open succeeds, so callers may use either one to
        // decide whether to close.
        EXPECT_EQ(c.rc == RC_OK, h != nullptr);
        if (h != nullptr) {
            EXPECT_EQ(RC_OK, fioClose(h));
        }
        fmDeleteFileSpec(spec);
    }
}

// The status of an open read handle is that of the object it reads, whatever became of its
// name: renamed it is still found, grown it shows its new size. Removed, the name answers: the
// file now there (saved over it), or nothing. A handle without a descriptor (a FIFO's) asks by
// name.
TEST(FioStream, TheOpenObjectsStatus)
{
    FioTempDir t;
    FioOptions opt;
    enum class Then { nothing, rename, replace, grow, remove };
    struct Case {
        Then then;
        RetCode rc;
        uint64 size;
        bool sameObject;
    };
    // The sizes follow from the contents: "12345" has 5 bytes, "another file" has 12, and 5 plus
    // the 4 appended bytes make 9.
    const Case cases[] = {{Then::nothing, RC_OK, 5, true},   {Then::rename, RC_OK, 5, true},
                          {Then::replace, RC_OK, 12, false}, {Then::grow, RC_OK, 9, true},
                          {Then::remove, RC_FILE_NOT_FOUND, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE((int)c.then);
        fioSpit(t.path("f"), "12345");
        struct stat before;
        // Keeps the inode number from before the change. While the handle holds the file open,
        // that number cannot pass to a new file, so comparing it later tells the two apart.
        ASSERT_EQ(0, stat(t.path("f").c_str(), &before));
        fileSpec_t *spec = fioSpecFor(t.path("f"));
        fioHandle_t *h = nullptr;
        ASSERT_EQ(RC_OK, fioOpen(spec, nullptr, FH_MODE_READ, 0, &h));
        switch (c.then) {
        case Then::nothing:
            break;
        case Then::rename:
            ASSERT_EQ(0, rename(t.path("f").c_str(), t.path("g").c_str()));
            break;
        case Then::replace:
            ASSERT_EQ(0, unlink(t.path("f").c_str()));
            fioSpit(t.path("f"), "another file");
            break;
        // The braces give the stream a scope. Leaving it closes the file and writes out the 4
        // bytes before the status is asked for below.
        case Then::grow: {
            std::ofstream out(t.path("f"), std::ios::binary | std::ios::app);
            out << "6789";
            break;
        }
        case Then::remove:
            ASSERT_EQ(0, unlink(t.path("f").c_str()));
            break;
        }
        Attrib a;
        memset(&a, 0, sizeof a);
        EXPECT_EQ(c.rc, fioGetOpenAttrib(h, &a, 0));
        if (c.rc == RC_OK) {
            EXPECT_EQ(c.size, a.size);
            // The inode number is cut to 32 bits before it is compared with the one in the record.
            EXPECT_EQ(c.sameObject, (uint32)before.st_ino == a.dep.inode);
            EXPECT_EQ((uint16)(OBJ_KIND_FILE | OBJ_SUB_PLAIN | OBJ_MARK_STD), a.objType);
        }
        EXPECT_EQ(RC_OK, fioClose(h));
        fmDeleteFileSpec(spec);
        // Only the rename case leaves a "g" behind. In the others this unlink fails, and its
        // result is deliberately not checked.
        unlink(t.path("g").c_str());
    }

    ASSERT_EQ(0, mkfifo(t.path("fifo").c_str(), 0600));
    fileSpec_t *spec = fioSpecFor(t.path("fifo"));
    fioHandle_t *h = nullptr;
    // The FIFO has no writer, and an ordinary blocking open for reading would wait for one. This
    // open has to return without waiting.
    ASSERT_EQ(RC_OK, fioOpen(spec, nullptr, FH_MODE_READ, 0, &h));
    Attrib a;
    memset(&a, 0, sizeof a);
    EXPECT_EQ(RC_OK, fioGetOpenAttrib(h, &a, 0));
    EXPECT_EQ(OBJ_KIND_SPECIAL, OBJ_KIND(a.objType));
    EXPECT_EQ(RC_OK, fioClose(h));
    fmDeleteFileSpec(spec);
    EXPECT_EQ(RC_BAD_HANDLE, fioGetOpenAttrib(nullptr, &a, 0));
}

TEST(FioStream, RewindingAndAFileThatShrinks)
{
    FioTempDir t;
    std::string data = fioPatternedBytes(100000, 3);
    fioSpit(t.path("f"), data);
    std::string whole;
    ASSERT_EQ(RC_OK, streamOut(t.path("f"), 4096, &whole));

    fileSpec_t *spec = fioSpecFor(t.path("f"));
    fioHandle_t *h = nullptr;
    ASSERT_EQ(RC_OK, fioOpen(spec, nullptr, FH_MODE_READ, 0, &h));
    std::vector<char> buf(4096);
    uint32 n;
    // Two reads move the handle 8192 bytes at most into the stream, past both headers, so the
    // rewind has something to undo.
    ASSERT_EQ(RC_OK, fioRead(h, buf.data(), (uint32)buf.size(), &n));
    ASSERT_EQ(RC_OK, fioRead(h, buf.data(), (uint32)buf.size(), &n));
    // After the rewind the stream must begin with its headers again and not just with the file's
    // data. Comparing against the whole first stream shows both.
    ASSERT_EQ(RC_OK, fioGotoStart(h));
    std::string again;
    while (fioRead(h, buf.data(), (uint32)buf.size(), &n) == RC_OK)
        again.append(buf.data(), n);
    EXPECT_EQ(whole, again);

    // The announced length stays; what the file no longer has is not made up.
    ASSERT_EQ(RC_OK, fioGotoStart(h));
    // The file shrinks after its length was taken. The second stream then holds the 10 header
    // bytes and the 100 bytes still there, 110 together.
    ASSERT_EQ(0, truncate(t.path("f").c_str(), 100));
    std::string shrunk;
    while (fioRead(h, buf.data(), (uint32)buf.size(), &n) == RC_OK)
        shrunk.append(buf.data(), n);
    EXPECT_EQ(110u, shrunk.size());
    // The same first 10 bytes mean that the block header still announces 100000. The stream is
    // therefore shorter than its own header says.
    EXPECT_EQ(whole.substr(0, 10), shrunk.substr(0, 10));
    EXPECT_EQ(RC_OK, fioClose(h));
    fmDeleteFileSpec(spec);
}

TEST(FioStream, AMostlyEmptyFileComesBackSparse)
{
    FioTempDir t;
    FioOptions opt;
    const off_t size = 100LL << 20;
    int fd = open(t.path("holes").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, ftruncate(fd, size));
    std::string marks = fioPatternedBytes(50000, 9);
    // Data sits at the start, at 37 MiB and in the last 50000 bytes: 150000 bytes in 100 MiB.
    // Because data ends the file, its length does not depend on a trailing hole.
    for (off_t at : {(off_t)0, (off_t)(37 << 20), size - 50000})
        ASSERT_EQ((ssize_t)marks.size(), pwrite(fd, marks.data(), marks.size(), at));
    close(fd);

    // Out of one handle and straight into the other, a verb's worth at a time.
    fileSpec_t *src = fioSpecFor(t.path("holes"));
    fileSpec_t *dst = fioSpecFor(t.path("back"));
    fioHandle_t *in = nullptr, *out = nullptr;
    ASSERT_EQ(RC_OK, fioOpen(src, nullptr, FH_MODE_READ, 0, &in));
    // The record comes from the read handle itself: the open filled it in, although no record was
    // passed.
    Attrib rec = in->attrib;
    ASSERT_EQ(RC_OK, fioOpen(dst, &rec, FH_MODE_REPLACE, 0, &out));
    std::vector<char> buf(32768);
    uint32 n, used;
    RetCode rc;
    while ((rc = fioRead(in, buf.data(), (uint32)buf.size(), &n)) == RC_OK) {
        ASSERT_EQ(RC_OK, fioWrite(out, buf.data(), n, &used));
        ASSERT_EQ(n, used);
    }
    // The loop stops at any code but RC_OK, so this separates a complete copy from a read that
    // failed halfway.
    EXPECT_EQ(RC_FINISHED, rc);
    EXPECT_EQ(RC_OK, fioClose(in));
    EXPECT_EQ(RC_OK, fioClose(out));
    fmDeleteFileSpec(src);
    fmDeleteFileSpec(dst);

    EXPECT_EQ(fioSlurp(t.path("holes")), fioSlurp(t.path("back")));
    struct stat st;
    ASSERT_EQ(0, stat(t.path("back").c_str(), &st));
    EXPECT_EQ(size, st.st_size);
    // st_blocks counts units of 512 bytes. The limit of 1 MiB leaves room for the 150000 bytes of
    // data and the rounding to blocks, but not for written-out holes. The temporary directory must
    // be on a file system that supports holes.
    EXPECT_LT((uint64)st.st_blocks * 512, 1u << 20);
}

TEST(FioStream, NamesWithBlanksNewlinesAndHighBytes)
{
    FioTempDir t;
    // The last name holds two UTF-8 bytes for one letter and then \xff\x80, which is not valid
    // UTF-8, so names have to be handled as plain bytes.
    for (const char *name : {"with blanks", "new\nline", "caf\xc3\xa9 \xff\x80"}) {
        std::string src = t.path(name);
        std::string data = std::string("contents of ") + name;
        fioSpit(src, data);
        std::string stream;
        ASSERT_EQ(RC_OK, streamOut(src, 1024, &stream)) << name;
        std::string dst = t.path(std::string("copy of ") + name);
        // Pieces of 3 deliver the 10 header bytes over four writes, the fourth already carrying
        // data.
        ASSERT_EQ(RC_OK, streamIn(dst, stream, 3, recordFor(data.size()))) << name;
        EXPECT_EQ(data, fioSlurp(dst)) << name;
    }
}

TEST(FioStream, ARestoreWritesNothingOutsideItsDestination)
{
    FioTempDir t;
    ASSERT_EQ(0, mkdir(t.path("dest").c_str(), 0755));
    ASSERT_EQ(0, mkdir(t.path("elsewhere").c_str(), 0755));
    // The restore will create dest/dir/...; somebody has made dest/dir a link first.
    ASSERT_EQ(0, symlink(t.path("elsewhere").c_str(), t.path("dest/dir").c_str()));
    std::string stream = mainHeader() + block(2, "payload");
    // The three calls cover a file directly below the link, a directory that would have to be made
    // below it, and the same in the mode for new files. Any failure code will do; what counts is
    // that nothing appears behind the link.
    EXPECT_NE(RC_OK, streamIn(t.path("dest/dir/f"), stream, 0, recordFor(7)));
    EXPECT_NE(RC_OK, streamIn(t.path("dest/dir/sub/f"), stream, 0, recordFor(7)));
    EXPECT_NE(RC_OK, streamIn(t.path("dest/dir/sub/f"), stream, 0, recordFor(7), FH_MODE_NEW));
    EXPECT_TRUE(std::filesystem::is_empty(t.path("elsewhere")));
}

TEST(FioStream, AFailedWriteIsReportedAndNotLost)
{
    FioTempDir t;
    std::string data = fioPatternedBytes(300000, 4);
    std::string stream = mainHeader() + block(2, data);
    // In a child that may not write files past 100000 bytes: the restore must say it failed,
    // whether the failing write comes in the middle or only when the file is closed.
    for (uint32 piece : {0u, 1000u, 99990u}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // By default SIGXFSZ ends the process. When it is ignored, the write itself fails, and
            // that is the error the restore has to pass on.
            signal(SIGXFSZ, SIG_IGN);
            // The hard limit is lowered as well and an unprivileged process cannot raise it again,
            // which is why this happens in a child and not in the test process.
            struct rlimit lim = {100000, 100000};
            setrlimit(RLIMIT_FSIZE, &lim);
            RetCode rc = streamIn(t.path("limited" + std::to_string(piece)), stream, piece,
                                  recordFor(data.size()));
            // The parent does not see expectations that fail in the child, so the exit status
            // carries the verdict: 0 for the expected code, 1 for a false success, 2 for another
            // failure. _exit skips the exit handlers and buffers inherited from the parent.
            _exit(rc == RC_FILE_TOO_BIG ? 0 : rc == RC_OK ? 1 : 2);
        }
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status)) << "pieces of " << piece;
    }
}

} // namespace
