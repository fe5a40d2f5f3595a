// Syncing a commit's data beside the catalogue work: the disk's wait and the rows' CPU time
// overlap instead of adding up on the way to the client's answer.
#include "server/commitsync.h"

#include <system_error>

#include "server/store.h"

[[maybe_unused]] static const char trSrcFile[] = "commitsync.cpp";

namespace srv {

SyncWorker::~SyncWorker()
{
    {
        std::lock_guard<std::mutex> l(m_);
        stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool SyncWorker::start(std::function<void()> job)
{
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { loop(); });
        } catch (const std::system_error &) {
            return false;
        }
    }
    {
        std::lock_guard<std::mutex> l(m_);
        job_ = std::move(job);
        busy_ = true;
    }
    cv_.notify_all();
    return true;
}

void SyncWorker::wait()
{
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [this] { return !busy_; });
}

void SyncWorker::loop()
{
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
        cv_.wait(l, [this] { return stop_ || job_; });
        if (!job_)
            return;  // stopped with nothing left to run
        std::function<void()> job = std::move(job_);
        job_ = nullptr;
        l.unlock();
        job();
        l.lock();
        busy_ = false;
        cv_.notify_all();
    }
}

CommitSync::CommitSync(std::vector<std::unique_ptr<DataFileWriter>> &files, PackWriter *pack,
                       std::string dataDir, SyncWorker &worker)
    : files_(files), pack_(pack), dir_(std::move(dataDir)), worker_(worker)
{
    if (files_.empty() && !pack_)
        return;
    started_ = worker_.start([this] { run(); });
    // No thread to be had: the same syncs, one after the other, here.
    if (!started_)
        run();
}

CommitSync::~CommitSync()
{
    if (started_)
        worker_.wait();
}

void CommitSync::run() noexcept
{
    try {
        for (auto &w : files_)
            w->finish();
        if (pack_)
            pack_->sync();
        // The entries of new files must be durable before a row names them.
        if (!files_.empty())
            syncDirectory(dir_);
    } catch (...) {
        error_ = std::current_exception();
    }
}

void CommitSync::wait()
{
    if (started_) {
        worker_.wait();
        started_ = false;
    }
    if (error_) {
        std::exception_ptr e = error_;
        error_ = nullptr;
        std::rethrow_exception(e);
    }
}

}  // namespace srv
