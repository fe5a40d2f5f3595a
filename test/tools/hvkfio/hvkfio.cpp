// hvkfio: streams objects out and back in through the object data stream, lists directories, shows kinds and attribute blocks.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "common/filem/fmspec.h"
#include "common/fio/fiodir.h"
#include "common/cu/cuattrib.h"
#include "common/fio/fiostrm.h"
#include "common/mem/mempool.h"
#include "common/opt/optobj.h"
#include "common/unx/psfile.h"
#include "common/fs/fslist.h"
#include "common/unx/psfsinfo.h"
#include "common/ut/hvrc.h"

static const char trSrcFile[] = "hvkfio.cpp";

[[noreturn]] static void usage()
{
    fprintf(stderr,
            "usage: hvkfio out SRC STREAM [--buffer N] [--attr BLOCK]\n"
            "       hvkfio in STREAM DEST [--attr BLOCK] [--piece N | --bytewise] [--nosparse]\n"
            "       hvkfio scan DIR\n"
            "       hvkfio kind PATH\n"
            "       hvkfio attr PATH\n");
    exit(2);
}

static int fail(const char *what, const std::string &name, RetCode rc)
{
    fprintf(stderr, "hvkfio: %s %s: rc %u\n", what, name.c_str(), (unsigned)rc);
    return 1;
}

// An absolute path's specification: the root file space, the directories, the name. The
// mount list of the machine is attached, so that mount points are told apart.
static fileSpec_t *specFor(const std::string &arg, int32 pool)
{
    std::string full = arg;
    if (full.empty() || full[0] != '/') {
        char cwd[4096];
        if (psGetCwd(cwd, sizeof cwd) != 0)
            return nullptr;
        full = std::string(cwd) + "/" + full;
    }
    while (full.size() > 1 && full.back() == '/')
        full.pop_back();
    size_t slash = full.rfind('/');
    std::string hl = full.substr(0, slash), ll = full.substr(slash);
    fileSpec_t *spec = fmNewFileSpec("/", hl.c_str(), ll == "/" ? "" : ll.c_str());
    fsMountEntry_t *mounts = nullptr;
    if (spec != nullptr && fsGetMountEntries(pool, &mounts) == RC_OK)
        spec->mountEntry = mounts;
    return spec;
}

static bool readFile(const std::string &name, std::string *out)
{
    FILE *f = fopen(name.c_str(), "rb");
    if (f == nullptr)
        return false;
    char buf[65536];
    size_t n;
    out->clear();
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out->append(buf, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

static bool writeFile(const std::string &name, const void *data, size_t len)
{
    FILE *f = fopen(name.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = fwrite(data, 1, len, f) == len;
    return fclose(f) == 0 && ok;
}

// A name as one line: bytes that are not printable as octal escapes.
static std::string shown(const char *name)
{
    std::string s;
    for (const unsigned char *p = (const unsigned char *)name; *p; p++) {
        if (*p < 0x20 || *p >= 0x7F || *p == '\\') {
            char esc[8];
            snprintf(esc, sizeof esc, "\\%03o", *p);
            s += esc;
        } else {
            s += (char)*p;
        }
    }
    return s;
}

static const char *kindWord(const Attrib &a, uint32 flags)
{
    if (flags & DIRENT_UNREADABLE)
        return "unreadable";
    uint16 kind = OBJ_KIND(a.objType), sub = OBJ_SUBKIND(a.objType);
    if (kind == OBJ_KIND_DIR)
        return (sub == OBJ_SUB_MOUNT || sub == OBJ_SUB_AUTOMOUNT) ? "mount" : "dir";
    if (sub == OBJ_SUB_LINK)
        return "link";
    if (kind == OBJ_KIND_FILE)
        return "file";
    if (kind == OBJ_KIND_SPECIAL) {
        switch (a.dep.mode & PS_IFMT) {
        case PS_IFIFO: return "fifo";
        case PS_IFSOCK: return "socket";
        case PS_IFCHR: return "chr";
        case PS_IFBLK: return "blk";
        default: return "special";
        }
    }
    return "other";
}

static int cmdOut(const std::string &src, const std::string &streamFile, uint32 bufSize,
                  const std::string &attrFile, int32 pool)
{
    fileSpec_t *spec = specFor(src, pool);
    fioHandle_t *h = nullptr;
    RetCode rc = fioOpen(spec, nullptr, FH_MODE_READ, 0, &h);
    if (rc != RC_OK)
        return fail("cannot open", src, rc);
    if (!attrFile.empty()) {
        uint8 block[NET_ATTRIB_LEN];
        AttribToNet(block, &h->attrib);
        AttribDepToNetDep(block + NET_ATTRIB_HDR_LEN, &h->attrib.dep);
        if (!writeFile(attrFile, block, sizeof block))
            return fail("cannot write", attrFile, RC_IO_ERROR);
    }
    FILE *out = fopen(streamFile.c_str(), "wb");
    if (out == nullptr)
        return fail("cannot create", streamFile, RC_IO_ERROR);
    std::vector<char> buf(bufSize);
    uint32 n = 0;
    while ((rc = fioRead(h, buf.data(), bufSize, &n)) == RC_OK)
        if (fwrite(buf.data(), 1, n, out) != n)
            return fail("cannot write", streamFile, RC_IO_ERROR);
    RetCode crc = fioClose(h);
    if (fclose(out) != 0)
        return fail("cannot write", streamFile, RC_IO_ERROR);
    if (rc != RC_FINISHED)
        return fail("reading failed for", src, rc);
    if (crc != RC_OK)
        return fail("closing failed for", src, crc);
    fmDeleteFileSpec(spec);
    return 0;
}

static int cmdIn(const std::string &streamFile, const std::string &dest,
                 const std::string &attrFile, uint32 piece, int32 pool)
{
    std::string stream;
    if (!readFile(streamFile, &stream))
        return fail("cannot read", streamFile, RC_IO_ERROR);
    Attrib rec;
    memset(&rec, 0, sizeof rec);
    if (!attrFile.empty()) {
        std::string block;
        if (!readFile(attrFile, &block))
            return fail("cannot read", attrFile, RC_IO_ERROR);
        RetCode rc = NetToAttrib(&rec, reinterpret_cast<const uint8 *>(block.data()),
                                 (uint32)block.size());
        if (rc != RC_OK)
            return fail("bad attribute block in", attrFile, rc);
    } else {
        rec.attrFormat = ATTR_FORMAT_OWN;
        rec.attrOrigin = ATTR_ORIGIN_LOCAL;
        rec.objType = OBJ_KIND_FILE | OBJ_SUB_PLAIN | OBJ_MARK_STD;
        rec.attrFlags = ATTR_FLAG_SPARSE;
        rec.dep.mode = PS_IFREG | 0644;
        rec.dep.uid = psGetEuid();
        rec.dep.mtime = rec.dep.atime = (uint32)psTimeNow();
    }
    fileSpec_t *spec = specFor(dest, pool);
    fioHandle_t *h = nullptr;
    RetCode rc = fioOpen(spec, &rec, FH_MODE_REPLACE, 0, &h);
    if (rc != RC_OK)
        return fail("cannot open", dest, rc);
    size_t at = 0;
    while (rc == RC_OK && at < stream.size()) {
        uint32 n = (uint32)std::min<size_t>(piece ? piece : stream.size(), stream.size() - at);
        uint32 used = 0;
        rc = fioWrite(h, stream.data() + at, n, &used);
        at += n;
    }
    RetCode crc = fioClose(h);
    if (rc != RC_OK)
        return fail("writing failed for", dest, rc);
    if (crc != RC_OK)
        return fail("closing failed for", dest, crc);
    fmDeleteFileSpec(spec);
    return 0;
}

static int cmdScan(const std::string &dir, int32 pool)
{
    std::string full = dir;
    fileSpec_t *spec = specFor(full + "/x", pool);
    if (spec == nullptr)
        return fail("cannot name", dir, RC_NO_MEMORY);
    fmSetFileName(spec, "");
    int32 listPool = mpCreate(64);
    dirEntry_t *dirs = nullptr, *objs = nullptr;
    RetCode rc = fioGetDirEntries2(nullptr, listPool, listPool, spec, &dirs, &objs,
                                   FIO_FUNC_UNBOUND, 1, 1, 1, 0);
    if (rc != RC_OK)
        return fail("cannot list", dir, rc);
    for (dirEntry_t *e = dirs; e; e = reinterpret_cast<dirEntry_t *>(e->link.next))
        printf("D %s %s\n", kindWord(e->attrib, e->flags), shown(e->name + 1).c_str());
    for (dirEntry_t *e = objs; e; e = reinterpret_cast<dirEntry_t *>(e->link.next))
        printf("O %s %s\n", kindWord(e->attrib, e->flags), shown(e->name + 1).c_str());
    mpDestroy(listPool);
    fmDeleteFileSpec(spec);
    return 0;
}

static int cmdKind(const std::string &path, int32 pool)
{
    fileSpec_t *spec = specFor(path, pool);
    Attrib a;
    RetCode rc = fioGetAttrib(spec, &a, 0);
    if (rc != RC_OK)
        return fail("cannot read the attributes of", path, rc);
    printf("%s\n", kindWord(a, 0));
    fmDeleteFileSpec(spec);
    return 0;
}

static int cmdAttr(const std::string &path, int32 pool)
{
    fileSpec_t *spec = specFor(path, pool);
    Attrib a;
    RetCode rc = fioGetAttrib(spec, &a, 0);
    fmDeleteFileSpec(spec);
    if (rc != RC_OK)
        return fail("cannot read the attributes of", path, rc);
    uint8 block[NET_ATTRIB_LEN];
    AttribToNet(block, &a);
    AttribDepToNetDep(block + NET_ATTRIB_HDR_LEN, &a.dep);
    Attrib back;
    memset(&back, 0, sizeof back);
    rc = NetToAttrib(&back, block, sizeof block);
    if (rc != RC_OK)
        return fail("cannot read back the block of", path, rc);
    printf("kind %s objType 0x%x size %llu mode %o uid %u gid %u mtime %u inode %u dev %u,%u\n",
           kindWord(back, 0), (unsigned)back.objType, (unsigned long long)back.size,
           (unsigned)back.dep.mode, (unsigned)back.dep.uid, (unsigned)back.dep.gid,
           (unsigned)back.dep.mtime, (unsigned)back.dep.inode, (unsigned)back.dep.devMajor,
           (unsigned)back.dep.devMinor);
    // Everything the block carries came back; the rest of a local record is empty anyway.
    if (memcmp(&a, &back, sizeof a) != 0) {
        fprintf(stderr, "hvkfio: the attributes of %s changed on the way\n", path.c_str());
        return 1;
    }
    printf("same\n");
    return 0;
}

int main(int argc, char **argv)
{
    if (argc < 3)
        usage();
    std::string cmd = argv[1];
    std::vector<std::string> args;
    std::string attrFile;
    uint32 buffer = 32768, piece = 0;
    bool sparse = true;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--buffer" && i + 1 < argc)
            buffer = (uint32)strtoul(argv[++i], nullptr, 10);
        else if (a == "--piece" && i + 1 < argc)
            piece = (uint32)strtoul(argv[++i], nullptr, 10);
        else if (a == "--bytewise")
            piece = 1;
        else if (a == "--nosparse")
            sparse = false;
        else if (a == "--attr" && i + 1 < argc)
            attrFile = argv[++i];
        else
            args.push_back(a);
    }
    if (buffer < 10)
        usage();
    optionObjectP = new_optionObject(0, nullptr);
    if (optionObjectP == nullptr)
        return fail("no option object", "", RC_NO_MEMORY);
    optionObjectP->values->makesparsefile = sparse ? 1 : 0;
    int32 pool = mpCreate(64);

    int status;
    if (cmd == "out" && args.size() == 2)
        status = cmdOut(args[0], args[1], buffer, attrFile, pool);
    else if (cmd == "in" && args.size() == 2)
        status = cmdIn(args[0], args[1], attrFile, piece, pool);
    else if (cmd == "scan" && args.size() == 1)
        status = cmdScan(args[0], pool);
    else if (cmd == "kind" && args.size() == 1)
        status = cmdKind(args[0], pool);
    else if (cmd == "attr" && args.size() == 1)
        status = cmdAttr(args[0], pool);
    else
        usage();
    mpDestroy(pool);
    delete_optionObject(optionObjectP);
    return status;
}
