// Streamed object data files, synced with their directory entry before they are named.
#include "server/datafile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "server/pack.h"
#include "server/store.h"

// Stores object payloads in randomly named files and reads them back from such files or from
// packs. A DataFileWriter goes from its constructor through append calls to finish, which syncs
// the contents; syncDirectory then makes the new directory entry durable. For reading, the
// StoredData record decides between a pack, a file of its own or nothing, and the pieces go to a
// sink that may end the transfer early. Failures while writing or syncing throw StoreError, while
// failed reads return false with a reason.
[[maybe_unused]] static const char trSrcFile[] = "datafile.cpp";

namespace srv {

bool goodDataFileName(const std::string &name)
{
    // The shortest name is one hex digit plus ".dat". As the stem may hold hex digits alone, no
    // slash or extra dot can reach the path that DataFileReader builds.
    if (name.size() < 5 || name.size() > 64 || name.compare(name.size() - 4, 4, ".dat") != 0)
        return false;
    for (size_t i = 0; i + 4 < name.size(); i++)
        if (!isxdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

DataFileWriter::DataFileWriter(const std::string &dataDir) : dir_(dataDir)
{
    uint8_t rnd[12];
    if (getrandom(rnd, sizeof rnd, 0) != static_cast<ssize_t>(sizeof rnd))
        throw StoreError("no random bytes for a data file name");
    name_ = hexBytes(rnd, sizeof rnd, sizeof rnd) + ".dat";
    path_ = dir_ + "/" + name_;
    // O_EXCL turns a name collision into an error instead of writing into another object's file.
    fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0)
        throw StoreError("cannot create " + path_ + ": " + strerror(errno));
}

DataFileWriter::~DataFileWriter()
{
    if (fd_ >= 0)
        close(fd_);
}

void DataFileWriter::append(const uint8_t *p, size_t n)
{
    if (fd_ < 0)
        throw StoreError("data file " + name_ + " is closed");
    size_t done = 0;
    // write may accept fewer bytes than asked, so the loop goes on from `done`. size_ grows after
    // the whole piece is out, so a throw midway can leave the file longer than size() says.
    while (done < n) {
        ssize_t w = write(fd_, p + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            throw StoreError("cannot write " + path_ + ": " + strerror(errno));
        done += static_cast<size_t>(w);
    }
    size_ += n;
    // With the 8 MiB step, three appends of 3 MiB reach 9 MiB, so the third one starts writeback
    // for all 9 and the next range begins there.
    if (size_ - writeback_ >= kWritebackStep) {
        startWriteback(fd_, writeback_, size_);
        writeback_ = size_;
    }
}

void startWriteback(int fd, uint64_t from, uint64_t to)
{
    // Only a hint: a file system without it still syncs everything at the commit.
    sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(to - from),
                    SYNC_FILE_RANGE_WRITE);
}

void DataFileWriter::finish()
{
    if (fd_ < 0)
        return;
    int rc = fsync(fd_);
    // Saved because close may overwrite errno before the message is built.
    int e = errno;
    close(fd_);
    fd_ = -1;
    if (rc != 0)
        throw StoreError("cannot sync " + path_ + ": " + strerror(e));
}

void syncDirectory(const std::string &dir)
{
    int d = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0)
        throw StoreError("cannot open " + dir + ": " + strerror(errno));
    int rc = fsync(d);
    int e = errno;
    close(d);
    if (rc != 0)
        throw StoreError("cannot sync " + dir + ": " + strerror(e));
}

bool readStoredChunks(const std::string &dataDir, const StoredData &d, uint8_t *buf,
                      size_t chunk, const std::function<bool(size_t)> &sink, std::string &why,
                      PackReader *packs)
{
    if (d.packed) {
        PackReader own(dataDir);
        // A caller's reader is used when given; otherwise the local one lasts for this call.
        PackReader &r = packs ? *packs : own;
        if (d.size <= chunk) {
            // The usual small object: read straight into the caller's buffer.
            if (!r.read(d.packName, d.packOffset, d.size, buf, why))
                return false;
            // The sink's answer does not matter here, as no second piece could follow. An empty
            // object makes no sink call.
            if (d.size > 0)
                sink(static_cast<size_t>(d.size));
            return true;
        }
        Bytes payload;
        if (!r.read(d.packName, d.packOffset, d.size, payload, why))
            return false;
        // Ten payload bytes with a chunk of 4 go out as 4, 4 and 2. `chunk` must be above 0, or
        // `at` would not advance.
        for (size_t at = 0; at < payload.size(); at += chunk) {
            size_t n = std::min(chunk, payload.size() - at);
            memcpy(buf, payload.data() + at, n);
            if (!sink(n))
                return true;
        }
        return true;
    }
    if (d.file.empty())
        return true;
    DataFileReader in(dataDir, d.file);
    // The size is compared before the first piece goes out, so a shortened file is refused while
    // the sink has received nothing.
    if (!in.ok() || in.size() != d.size) {
        why = "data file " + d.file + " is missing or damaged";
        return false;
    }
    uint64_t left = d.size;
    while (left > 0) {
        long n = in.read(buf, static_cast<size_t>(std::min<uint64_t>(left, chunk)));
        // End of file is an error here too: `left` says bytes are still due, so the file shrank
        // after the size check.
        if (n <= 0) {
            why = "cannot read data file " + d.file;
            return false;
        }
        left -= static_cast<uint64_t>(n);
        // A stop asked for by the sink counts as success, so true does not prove that the whole
        // object was delivered.
        if (!sink(static_cast<size_t>(n)))
            return true;
    }
    return true;
}

bool readStoredData(const std::string &dataDir, const StoredData &d, size_t chunk,
                    const std::function<bool(const uint8_t *, size_t)> &sink, std::string &why,
                    PackReader *packs)
{
    // One buffer serves all the pieces, so the sink must use or copy the bytes before it returns.
    Bytes buf(chunk);
    return readStoredChunks(
        dataDir, d, buf.data(), chunk, [&](size_t n) { return sink(buf.data(), n); }, why,
        packs);
}

DataFileReader::DataFileReader(const std::string &dataDir, const std::string &name)
{
    // A refused name leaves fd_ at -1, so ok() is false just as for a missing file.
    if (!goodDataFileName(name))
        return;
    fd_ = open((dataDir + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd_ >= 0 && fstat(fd_, &st) == 0)
        size_ = static_cast<uint64_t>(st.st_size);
}

DataFileReader::~DataFileReader()
{
    if (fd_ >= 0)
        close(fd_);
}

long DataFileReader::read(uint8_t *p, size_t n)
{
    if (fd_ < 0)
        return -1;
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::read(fd_, p + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        // An error drops the count of bytes already read in this call; end of file, below, returns
        // that count instead.
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        done += static_cast<size_t>(r);
    }
    return static_cast<long>(done);
}

}  // namespace srv
