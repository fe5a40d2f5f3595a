// The read snapshot a session keeps across its consecutive queries, and when it is current.
#include <sqlite3.h>

#include <cstring>

#include "server/store.h"

[[maybe_unused]] static const char trSrcFile[] = "storesnap.cpp";

namespace srv {

namespace {

// The WAL index starts with two copies of its header (48 bytes each); a commit writes the
// second copy, then the first. The header names the last committed frame, a change counter
// and the log's salts, so any commit of any connection changes it.
constexpr size_t kHeaderSize = 48;
constexpr int kIndexRegion = 32768;
constexpr size_t kIsInit = 12;

}  // namespace

// The header as this connection's shared-memory mapping shows it; false when it cannot be
// read whole (no WAL index, not mapped yet, or a commit writing it just now).
bool Store::walIndexHeader(std::array<uint8_t, 48> &out)
{
    if (mainFile_ == nullptr &&
        (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &mainFile_) != SQLITE_OK ||
         mainFile_ == nullptr))
        return false;
    const sqlite3_io_methods *m = mainFile_->pMethods;
    if (m == nullptr || m->iVersion < 2 || m->xShmMap == nullptr)
        return false;
    volatile void *region = nullptr;
    if (m->xShmMap(mainFile_, 0, kIndexRegion, 0, &region) != SQLITE_OK || region == nullptr)
        return false;
    const volatile uint8_t *h = static_cast<const volatile uint8_t *>(region);
    uint8_t first[kHeaderSize], second[kHeaderSize];
    for (size_t i = 0; i < kHeaderSize; i++)
        first[i] = h[i];
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    for (size_t i = 0; i < kHeaderSize; i++)
        second[i] = h[kHeaderSize + i];
    if (memcmp(first, second, kHeaderSize) != 0 || first[kIsInit] == 0)
        return false;
    memcpy(out.data(), first, kHeaderSize);
    return true;
}

bool Store::holdRead()
{
    // Read before the snapshot is taken (at the first read after BEGIN): the snapshot holds
    // at least what this header names, so an unchanged header later means nothing newer.
    std::array<uint8_t, 48> now;
    bool known = walIndexHeader(now);
    if (held_) {
        if (known && now == heldHeader_ && inTxn())
            return true;
        releaseRead();
    }
    if (inTxn())
        return false;
    Stmt(*this, "BEGIN").run();
    held_ = true;
    heldNumber_++;
    if (known)
        heldHeader_ = now;
    else
        heldHeader_.fill(0);  // never equal to a header read whole: taken again next time
    return false;
}

void Store::releaseRead()
{
    if (!held_)
        return;
    held_ = false;
    if (!inTxn())
        return;
    // Nothing was written under it: the commit only lets go of the snapshot.
    try {
        Stmt(*this, "COMMIT").run();
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

}  // namespace srv
