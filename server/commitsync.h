// The data of a client commit made durable on a thread of its own, while the session writes
// the catalogue rows that name it.
#pragma once
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/datafile.h"
#include "server/pack.h"

namespace srv {

// Syncs the transaction's own data files, the pack and then the data directory. The rows
// that name the data may be written meanwhile, but commit only after wait() returned. Nothing
// given to it may be touched by the caller until then; the destructor waits as well.
class CommitSync {
public:
    CommitSync(std::vector<std::unique_ptr<DataFileWriter>> &files, PackWriter *pack,
               std::string dataDir);
    ~CommitSync();
    CommitSync(const CommitSync &) = delete;
    CommitSync &operator=(const CommitSync &) = delete;
    // Returns once everything is on the disk; throws the StoreError of a sync that failed.
    void wait();

private:
    void run() noexcept;
    std::vector<std::unique_ptr<DataFileWriter>> &files_;
    PackWriter *pack_;
    std::string dir_;
    std::thread thread_;
    std::exception_ptr error_;
};

}  // namespace srv
