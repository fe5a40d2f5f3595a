// Syncing a commit's data beside the catalogue work: the disk's wait and the rows' CPU time
// overlap instead of adding up on the way to the client's answer.
#include "server/commitsync.h"

#include <system_error>

#include "server/store.h"

[[maybe_unused]] static const char trSrcFile[] = "commitsync.cpp";

namespace srv {

CommitSync::CommitSync(std::vector<std::unique_ptr<DataFileWriter>> &files, PackWriter *pack,
                       std::string dataDir)
    : files_(files), pack_(pack), dir_(std::move(dataDir))
{
    if (files_.empty() && !pack_)
        return;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        // No thread to be had: the same syncs, one after the other, here.
        run();
    }
}

CommitSync::~CommitSync()
{
    if (thread_.joinable())
        thread_.join();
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
    if (thread_.joinable())
        thread_.join();
    if (error_) {
        std::exception_ptr e = error_;
        error_ = nullptr;
        std::rethrow_exception(e);
    }
}

}  // namespace srv
