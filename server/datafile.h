// Object data files: written as data verbs arrive, synced before use, read in pieces.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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
    // Syncs the file and the directory entry, then closes: the file is durable.
    void finish();

private:
    std::string dir_, name_, path_;
    int fd_ = -1;
    uint64_t size_ = 0;
};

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

// A data file name as the store makes them: hex digits and ".dat", nothing that leaves the
// data directory.
bool goodDataFileName(const std::string &name);

}  // namespace srv
