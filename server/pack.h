// Pack files: the small objects of client transactions back to back, each behind a header
// with its length and the checksum of its payload.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "server/wire.h"

namespace srv {

// Header of an object in a pack: magic "HVKP", CRC-32 of the payload, payload length (u64),
// all little-endian. The catalogue row names the header's offset and the payload length.
constexpr size_t kPackHeader = 16;
// Objects announced at this size or more get a file of their own, so that deleting one frees
// its space at once; below it they go into the session's pack. A pack object is read whole
// and checked before a byte of it is sent, so this also bounds the memory of a restore.
constexpr uint64_t kOwnFileThreshold = 1u << 20;
// A session starts a new pack once its current one holds this much.
constexpr uint64_t kPackLimit = 256u << 20;

// A pack name as the store makes them ("p" + hex digits + ".pack").
bool goodPackName(const std::string &name);
uint32_t payloadChecksum(const uint8_t *p, size_t n, uint32_t crc = 0);

// Appends objects to a new pack of the session. Bytes become durable at sync(); what was
// appended after the last commit() is cut off again by rollback(). Each call throws
// StoreError on a failure.
class PackWriter {
public:
    explicit PackWriter(const std::string &dataDir);
    ~PackWriter();
    PackWriter(const PackWriter &) = delete;
    PackWriter &operator=(const PackWriter &) = delete;
    const std::string &name() const { return name_; }
    uint64_t size() const { return size_; }
    uint64_t committed() const { return committed_; }
    // Starts an object and returns the offset of its header.
    uint64_t begin();
    void append(const uint8_t *p, size_t n);
    // Writes the header of the object begun last; returns its payload length.
    uint64_t end();
    // Writes what is buffered and syncs the pack (and, the first time, its directory entry).
    void sync();
    // The catalogue now names everything written so far.
    void commit() { committed_ = size_; }
    // Forgets everything after the last commit.
    void rollback();

private:
    void flush();
    std::string dir_, name_, path_;
    int fd_ = -1;
    uint64_t size_ = 0;       // bytes appended, buffered ones included
    uint64_t committed_ = 0;  // bytes named by committed catalogue rows
    uint64_t flushed_ = 0;    // bytes written to the file
    uint64_t writeback_ = 0;  // bytes handed to the disk's writeback
    bool dirSynced_ = false;
    Bytes buf_;
    uint64_t objStart_ = 0;
    uint64_t objLength_ = 0;
    uint32_t objCrc_ = 0;
    bool inObject_ = false;
};

// Reads objects of packs whole, header, length and checksum checked, keeping the last few
// packs open (a restore reads one pack after the other). A pack is only ever appended to,
// and a compaction writes a new one under a new name, so an open pack never changes under
// what the catalogue names in it.
class PackReader {
public:
    explicit PackReader(std::string dataDir) : dir_(std::move(dataDir)) {}
    ~PackReader();
    PackReader(const PackReader &) = delete;
    PackReader &operator=(const PackReader &) = delete;
    // False with the reason in `why` when the object cannot be served intact.
    bool read(const std::string &pack, uint64_t offset, uint64_t length, Bytes &out,
              std::string &why);
    // The same into `dst`, which has room for `length` bytes.
    bool read(const std::string &pack, uint64_t offset, uint64_t length, uint8_t *dst,
              std::string &why);

private:
    int open(const std::string &pack, std::string &why);
    std::string dir_;
    struct Open {
        std::string name;
        int fd;
    };
    std::vector<Open> open_;  // newest last
};

// One object read by a reader of its own.
bool readPackObject(const std::string &dataDir, const std::string &pack, uint64_t offset,
                    uint64_t length, Bytes &out, std::string &why);

// Copies the live objects named by `ranges` (offset, payload length) from one pack into a
// new one written under a temporary name, synced and renamed into place; returns the new
// pack's name and each object's new offset in `newOffsets`. Throws StoreError.
std::string rewritePack(const std::string &dataDir, const std::string &pack,
                        const std::vector<std::pair<uint64_t, uint64_t>> &ranges,
                        std::vector<uint64_t> &newOffsets);

}  // namespace srv
