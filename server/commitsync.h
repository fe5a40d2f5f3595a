// The data of a client commit made durable on the session's sync thread, while the session
// writes the catalogue rows that name it.
#pragma once
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/datafile.h"
#include "server/pack.h"

namespace srv {

// One long-lived thread that runs one job at a time: a session's commits hand their syncs to
// it instead of starting a thread each. The thread starts at the first job and ends with the
// worker.
class SyncWorker {
public:
    SyncWorker() = default;
    ~SyncWorker();
    SyncWorker(const SyncWorker &) = delete;
    SyncWorker &operator=(const SyncWorker &) = delete;
    // Hands job to the thread; false when no thread can be had (the job is not run then).
    // The job before it must have been waited for.
    bool start(std::function<void()> job);
    // Returns once the job started last has ended.
    void wait();

private:
    void loop();
    std::mutex m_;
    std::condition_variable cv_;
    std::function<void()> job_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

// Syncs the transaction's own data files, the pack and then the data directory. The rows
// that name the data may be written meanwhile, but commit only after wait() returned. Nothing
// given to it may be touched by the caller until then; the destructor waits as well.
class CommitSync {
public:
    CommitSync(std::vector<std::unique_ptr<DataFileWriter>> &files, PackWriter *pack,
               std::string dataDir, SyncWorker &worker);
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
    SyncWorker &worker_;
    bool started_ = false;
    std::exception_ptr error_;
};

}  // namespace srv
