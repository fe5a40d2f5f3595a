// Pack files: buffered appends with a header per object, one sync per commit, checked reads
// and the rewrite that compaction uses.
#include "server/pack.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "server/crc.h"
#include "server/datafile.h"
#include "server/store.h"

// Writes, reads and rewrites files of small objects, each a 16-byte header followed by its
// payload. A writer goes through begin(), append(), end(), then sync() and commit(); the header is
// reserved as zeros at begin() and filled in at end(), when length and checksum are known.
// flushed_ separates what is in the file from what is still in buf_, so size_ equals flushed_ plus
// the buffered bytes. rewritePack() reads through PackReader, so only payloads that passed its
// checks are copied.
[[maybe_unused]] static const char trSrcFile[] = "pack.cpp";

namespace srv {

namespace {

constexpr uint8_t kMagic[4] = {'H', 'V', 'K', 'P'};
// Appends are collected up to this much before they go to the file.
constexpr size_t kWriteBuffer = 1u << 20;

std::string newPackName()
{
    uint8_t rnd[12];
    if (getrandom(rnd, sizeof rnd, 0) != static_cast<ssize_t>(sizeof rnd))
        throw StoreError("no random bytes for a pack name");
    return "p" + hexBytes(rnd, sizeof rnd, sizeof rnd) + ".pack";
}

void putLe32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void putLe64(uint8_t *p, uint64_t v)
{
    for (int i = 0; i < 8; i++)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t getLe32(const uint8_t *p)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--)
        v = (v << 8) | p[i];
    return v;
}

uint64_t getLe64(const uint8_t *p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; i--)
        v = (v << 8) | p[i];
    return v;
}

// pwrite may take fewer bytes than asked, so the loop goes on from where it stopped; EINTR is
// retried, and a zero count is an error, which keeps the loop from spinning.
void writeAll(int fd, const uint8_t *p, size_t n, uint64_t at, const std::string &path)
{
    size_t done = 0;
    while (done < n) {
        ssize_t w = pwrite(fd, p + done, n - done, static_cast<off_t>(at + done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            throw StoreError("cannot write " + path + ": " + strerror(errno));
        done += static_cast<size_t>(w);
    }
}

bool readAll(int fd, uint8_t *p, size_t n, uint64_t at)
{
    size_t done = 0;
    while (done < n) {
        ssize_t r = pread(fd, p + done, n - done, static_cast<off_t>(at + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

void syncDir(const std::string &dir)
{
    int d = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0)
        throw StoreError("cannot open " + dir + ": " + strerror(errno));
    int rc = fsync(d);
    // close() may change errno, so the reason for a failed fsync is kept first.
    int e = errno;
    close(d);
    if (rc != 0)
        throw StoreError("cannot sync " + dir + ": " + strerror(e));
}

void header(uint8_t *h, uint32_t crc, uint64_t length)
{
    memcpy(h, kMagic, 4);
    putLe32(h + 4, crc);
    putLe64(h + 8, length);
}

}  // namespace

bool goodPackName(const std::string &name)
{
    // Seven is the shortest form, as in pa.pack. With only hex digits between the p and the
    // suffix, a name can hold no slash and stays inside the data directory when joined to it.
    if (name.size() < 7 || name.size() > 64 || name[0] != 'p' ||
        name.compare(name.size() - 5, 5, ".pack") != 0)
        return false;
    for (size_t i = 1; i + 5 < name.size(); i++)
        if (!isxdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

uint32_t payloadChecksum(const uint8_t *p, size_t n, uint32_t crc)
{
    return crc32Fast(crc, p, n);
}

PackWriter::PackWriter(const std::string &dataDir) : dir_(dataDir)
{
    name_ = newPackName();
    path_ = dir_ + "/" + name_;
    // O_EXCL makes a name that already exists an error, so a new writer never appends into another
    // pack.
    fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0)
        throw StoreError("cannot create " + path_ + ": " + strerror(errno));
    buf_.reserve(kWriteBuffer + kPackHeader);
}

PackWriter::~PackWriter()
{
    if (fd_ >= 0)
        close(fd_);
}

uint64_t PackWriter::begin()
{
    // An object left open is finished first, or its header would stay zeros.
    if (inObject_)
        end();
    objStart_ = size_;
    objLength_ = 0;
    objCrc_ = 0;
    inObject_ = true;
    uint8_t h[kPackHeader] = {};
    buf_.insert(buf_.end(), h, h + kPackHeader);
    size_ += kPackHeader;
    return objStart_;
}

void PackWriter::append(const uint8_t *p, size_t n)
{
    if (!inObject_)
        throw StoreError("pack " + name_ + ": data outside an object");
    objCrc_ = payloadChecksum(p, n, objCrc_);
    objLength_ += n;
    size_ += n;
    // With 1,000,000 bytes buffered, a piece of 100,000 would pass 1,048,576, so the buffer goes
    // out first and the piece is then buffered. A piece as large as the whole buffer goes straight
    // to the file, and the flush before it keeps the bytes in order.
    if (buf_.size() + n > kWriteBuffer) {
        flush();
        if (n >= kWriteBuffer) {
            writeAll(fd_, p, n, flushed_, path_);
            flushed_ += n;
            return;
        }
    }
    buf_.insert(buf_.end(), p, p + n);
}

uint64_t PackWriter::end()
{
    if (!inObject_)
        return 0;
    inObject_ = false;
    uint8_t h[kPackHeader];
    header(h, objCrc_, objLength_);
    // The header is either wholly in the buffer or wholly in the file, since flush() empties the
    // buffer at once. With flushed_ at 4096, an objStart_ of 5000 is buffer byte 904; an objStart_
    // of 4000 is overwritten in the file.
    if (objStart_ >= flushed_)
        memcpy(buf_.data() + (objStart_ - flushed_), h, kPackHeader);
    else
        writeAll(fd_, h, kPackHeader, objStart_, path_);
    return objLength_;
}

void PackWriter::flush()
{
    if (buf_.empty())
        return;
    writeAll(fd_, buf_.data(), buf_.size(), flushed_, path_);
    flushed_ += buf_.size();
    buf_.clear();
    if (flushed_ - writeback_ >= kWritebackStep) {
        startWriteback(fd_, writeback_, flushed_);
        writeback_ = flushed_;
    }
}

void PackWriter::sync()
{
    // An object still open is ended before the flush, so that its real header is covered by the
    // same fdatasync.
    if (inObject_)
        end();
    flush();
    if (fdatasync(fd_) != 0)
        throw StoreError("cannot sync " + path_ + ": " + strerror(errno));
    // The directory entry must be durable before a row names the pack.
    if (!dirSynced_) {
        syncDir(dir_);
        dirSynced_ = true;
    }
}

void PackWriter::rollback()
{
    inObject_ = false;
    buf_.clear();
    // commit() has to follow a successful sync(): committed_ serves here as file length and as
    // flushed_, so bytes counted as committed but still buffered would be lost and the file filled
    // up with zeros.
    if (ftruncate(fd_, static_cast<off_t>(committed_)) != 0)
        throw StoreError("cannot truncate " + path_ + ": " + strerror(errno));
    size_ = flushed_ = committed_;
    writeback_ = std::min(writeback_, committed_);
}

PackReader::~PackReader()
{
    for (const Open &o : open_)
        close(o.fd);
}

int PackReader::open(const std::string &pack, std::string &why)
{
    for (size_t i = 0; i < open_.size(); i++)
        if (open_[i].name == pack)
            return open_[i].fd;
    int fd = ::open((dir_ + "/" + pack).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::string("cannot open the pack: ") + strerror(errno);
        return -1;
    }
    constexpr size_t kKeepOpen = 4;
    // The new pack is already open, so a failed open closes nothing. The one opened longest ago
    // goes, even if it was read just now, because a hit above does not move its entry.
    if (open_.size() >= kKeepOpen) {
        close(open_.front().fd);
        open_.erase(open_.begin());
    }
    open_.push_back({pack, fd});
    return fd;
}

bool PackReader::read(const std::string &pack, uint64_t offset, uint64_t length, uint8_t *dst,
                      std::string &why)
{
    if (!goodPackName(pack)) {
        why = "bad pack name";
        return false;
    }
    if (length >= kOwnFileThreshold * 64) {
        why = "object too large for a pack";
        return false;
    }
    int fd = open(pack, why);
    if (fd < 0)
        return false;
    // Header and payload in one read, the payload straight to where it goes.
    uint8_t h[kPackHeader];
    struct iovec io[2] = {{h, kPackHeader}, {dst, static_cast<size_t>(length)}};
    size_t want = kPackHeader + static_cast<size_t>(length);
    ssize_t got;
    do
        got = preadv(fd, io, 2, static_cast<off_t>(offset));
    while (got < 0 && errno == EINTR);
    bool whole = got == static_cast<ssize_t>(want);
    // A short read is completed in two parts. If 10 bytes came, the last 6 header bytes are read
    // at offset + 10 and the payload at offset + 16; if 20 came, the payload goes on at dst + 4
    // from offset + 20.
    if (!whole && got >= 0) {
        size_t g = static_cast<size_t>(got);
        whole = (g >= kPackHeader || readAll(fd, h + g, kPackHeader - g, offset + g)) &&
                readAll(fd, dst + (g > kPackHeader ? g - kPackHeader : 0),
                        want - std::max(g, kPackHeader), offset + std::max(g, kPackHeader));
    }
    if (!whole) {
        why = "the pack ends early";
        return false;
    }
    if (memcmp(h, kMagic, 4) != 0 || getLe64(h + 8) != length) {
        why = "the object header does not match the catalogue";
        return false;
    }
    if (payloadChecksum(dst, static_cast<size_t>(length)) != getLe32(h + 4)) {
        why = "checksum mismatch";
        return false;
    }
    return true;
}

bool PackReader::read(const std::string &pack, uint64_t offset, uint64_t length, Bytes &out,
                      std::string &why)
{
    // Checked before the resize, so that a wrong length cannot ask for a huge buffer; the limit is
    // 64 MiB, itself refused.
    if (length >= kOwnFileThreshold * 64) {
        why = "object too large for a pack";
        return false;
    }
    out.resize(static_cast<size_t>(length));
    return read(pack, offset, length, out.data(), why);
}

bool readPackObject(const std::string &dataDir, const std::string &pack, uint64_t offset,
                    uint64_t length, Bytes &out, std::string &why)
{
    PackReader r(dataDir);
    return r.read(pack, offset, length, out, why);
}

std::string rewritePack(const std::string &dataDir, const std::string &pack,
                        const std::vector<std::pair<uint64_t, uint64_t>> &ranges,
                        std::vector<uint64_t> &newOffsets)
{
    std::string name = newPackName();
    std::string tmp = dataDir + "/" + name + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw StoreError("cannot create " + tmp + ": " + strerror(errno));
    newOffsets.clear();
    // New offsets follow the order of the ranges: lengths 100 and 200 give offsets 0 and 116 and a
    // file of 332 bytes.
    uint64_t at = 0;
    try {
        Bytes payload;
        PackReader in(dataDir);
        for (const auto &[offset, length] : ranges) {
            std::string why;
            // A damaged object is not copied as if it were sound: compaction stops.
            if (!in.read(pack, offset, length, payload, why))
                throw StoreError("pack " + pack + " at " + std::to_string(offset) + ": " + why);
            uint8_t h[kPackHeader];
            header(h, payloadChecksum(payload.data(), payload.size()), length);
            writeAll(fd, h, kPackHeader, at, tmp);
            writeAll(fd, payload.data(), payload.size(), at + kPackHeader, tmp);
            newOffsets.push_back(at);
            at += kPackHeader + length;
        }
        // The content is synced before the rename, so the final name does not stand for bytes that
        // are not yet on disk; the directory sync at the end makes the name durable before the
        // caller gets it.
        if (fdatasync(fd) != 0)
            throw StoreError("cannot sync " + tmp + ": " + strerror(errno));
    } catch (...) {
        close(fd);
        unlink(tmp.c_str());
        throw;
    }
    close(fd);
    if (rename(tmp.c_str(), (dataDir + "/" + name).c_str()) != 0) {
        int e = errno;
        unlink(tmp.c_str());
        throw StoreError("cannot rename " + tmp + ": " + strerror(e));
    }
    syncDir(dataDir);
    return name;
}

}  // namespace srv
