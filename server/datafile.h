// Object data files: written as data verbs arrive, synced before use, read in pieces.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "server/pack.h"
#include "server/store.h"
#include "server/wire.h"

namespace srv {

// A new file with a random name in the data directory. Each call throws StoreError on a
// failure; the destructor closes the file but leaves it: the caller removes what was never
// committed.
class DataFileWriter {
public:
    explicit DataFileWriter(const std::string &dataDir);
    ~DataFileWriter();
    DataFileWriter(const DataFileWriter &) = delete;
    DataFileWriter &operator=(const DataFileWriter &) = delete;
    const std::string &name() const { return name_; }
    uint64_t size() const { return size_; }
    void append(const uint8_t *p, size_t n);
    // Syncs the file and closes it; its directory entry is the caller's to sync (once for
    // all the files of a commit).
    void finish();

private:
    std::string dir_, name_, path_;
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t writeback_ = 0;  // bytes handed to the disk's writeback already
};

// Starts the disk writing what lies in [from, to) of a file, without waiting for it: the sync
// at the commit then finds most of a large object on the disk already.
void startWriteback(int fd, uint64_t from, uint64_t to);
// How much is written before writeback is started for it.
constexpr uint64_t kWritebackStep = 8u << 20;

// Reads a data file front to back.
class DataFileReader {
public:
    DataFileReader(const std::string &dataDir, const std::string &name);
    ~DataFileReader();
    DataFileReader(const DataFileReader &) = delete;
    DataFileReader &operator=(const DataFileReader &) = delete;
    bool ok() const { return fd_ >= 0; }
    uint64_t size() const { return size_; }
    // Up to n bytes; 0 at the end, -1 on an error.
    long read(uint8_t *p, size_t n);

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

// Hands an object's stored payload to `sink` in pieces of at most `chunk` bytes. A pack
// object is read and its checksum checked whole before the first piece goes out; a file of
// its own must have the stored size. False with the reason when the data cannot be served
// intact (what went to `sink` is then incomplete); `sink` returns false to stop early.
bool readStoredData(const std::string &dataDir, const StoredData &d, size_t chunk,
                    const std::function<bool(const uint8_t *, size_t)> &sink, std::string &why,
                    PackReader *packs = nullptr);
// The same into the caller's `buf` (room for `chunk` bytes): `sink` is told how many bytes
// of it the next piece fills. Data files are read straight into it, so a restore copies
// nothing on the way.
bool readStoredChunks(const std::string &dataDir, const StoredData &d, uint8_t *buf,
                      size_t chunk, const std::function<bool(size_t)> &sink, std::string &why,
                      PackReader *packs = nullptr);

// Syncs a directory, so that the entries of new files in it are durable. Throws StoreError.
void syncDirectory(const std::string &dir);

// A data file name as the store makes them: hex digits and ".dat", nothing that leaves the
// data directory.
bool goodDataFileName(const std::string &name);

}  // namespace srv
