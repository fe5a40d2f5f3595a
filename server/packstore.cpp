// The catalogue side of packs: their rows, recovery at start-up, removal and compaction.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "server/pack.h"
#include "server/srvlog.h"
#include "server/store.h"

// Keeps the pack table in step with the pack files and with the object rows that point into them.
// A row starts unsealed, grows with what is written and is sealed later; at start-up the rows left
// unsealed are sealed, and files longer than their catalogued size are cut. Compaction takes
// sealed packs only, copies their live objects to a new file, switches the rows to it in one
// transaction and removes the old file last.
[[maybe_unused]] static const char trSrcFile[] = "packstore.cpp";

namespace srv {

int64_t Store::addPack(const std::string &name, uint64_t size, uint64_t live)
{
    Stmt(*this, "INSERT INTO pack(name, size, live, sealed) VALUES(?, ?, ?, 0)")
        .bind(1, name)
        .bind(2, static_cast<int64_t>(size))
        .bind(3, static_cast<int64_t>(live))
        .run();
    return sqlite3_last_insert_rowid(db_);
}

const std::string &Store::packName(int64_t id)
{
    // A name is looked up in the table once and then served from packNames_; an empty name means
    // that no row was found.
    auto it = packNames_.find(id);
    if (it != packNames_.end())
        return it->second;
    std::string name;
    {
        Stmt s(*this, "SELECT name FROM pack WHERE id = ?");
        s.bind(1, id);
        if (s.step())
            name = s.text(0);
    }
    static const std::string none;
    if (name.empty())
        return none;  // not kept: the row may yet be committed by another session
    return packNames_.emplace(id, name).first->second;
}

// The size is the new total, while liveAdded is an increment; passing a total there would count
// live bytes twice.
void Store::growPack(int64_t id, uint64_t size, uint64_t liveAdded)
{
    Stmt(*this, "UPDATE pack SET size = ?, live = live + ? WHERE id = ?")
        .bind(1, static_cast<int64_t>(size))
        .bind(2, static_cast<int64_t>(liveAdded))
        .bind(3, id)
        .run();
}

void Store::sealPack(int64_t id)
{
    Stmt(*this, "UPDATE pack SET sealed = 1 WHERE id = ?").bind(1, id).run();
}

void Store::recoverPacks()
{
    // No session runs yet: whatever a session wrote after its last commit is no object.
    exec("UPDATE pack SET sealed = 1 WHERE sealed = 0");
    Stmt s(*this, "SELECT name, size FROM pack");
    while (s.step()) {
        std::string name = s.text(0);
        int64_t size = s.i64(1);
        std::string path = dataDir() + "/" + name;
        struct stat st;
        if (!goodPackName(name) || stat(path.c_str(), &st) != 0) {
            srvLog("pack %s is missing: its objects cannot be restored", name.c_str());
            continue;
        }
        // With 1000 bytes in the catalogue and 1500 in the file, the last 500 were never committed
        // and are cut. A shorter file is only logged, as its missing bytes cannot be rebuilt here.
        if (st.st_size > size) {
            if (truncate(path.c_str(), size) != 0)
                srvLog("cannot cut pack %s back to %lld bytes: %s", name.c_str(),
                       static_cast<long long>(size), strerror(errno));
            else
                srvLog("pack %s: %lld uncommitted bytes removed", name.c_str(),
                       static_cast<long long>(st.st_size - size));
        } else if (st.st_size < size) {
            srvLog("pack %s is shorter than its catalogue says", name.c_str());
        }
    }
}

int Store::compactPacks(bool all, const std::function<void(const char *)> &hook)
{
    struct Pack {
        int64_t id;
        std::string name;
        int64_t size, live;
    };
    std::vector<Pack> packs;
    {
        Stmt s(*this,
               "SELECT id, name, size, live FROM pack WHERE sealed = 1 AND live < size ORDER BY id");
        // The list is read out completely first, because the loop below changes the pack table.
        while (s.step())
            packs.push_back({s.i64(0), s.text(1), s.i64(2), s.i64(3)});
    }
    int done = 0;
    for (const Pack &p : packs) {
        // Without all, a pack is rewritten when less than half of it is live: of 1000 bytes, 499
        // live qualifies and 500 does not. A pack with nothing live is taken in either case.
        if (p.live > 0 && !all && p.live * 2 >= p.size)
            continue;
        // The live objects in pack order: (0 backup, 1 archive) id, offset, length.
        struct Obj {
            int kind;
            int64_t id;
            uint64_t offset, length;
        };
        std::vector<Obj> objs;
        {
            Stmt s(*this,
                   "SELECT 0, object_id, pack_offset, data_size FROM backup_version WHERE pack = ?1 "
                   "UNION ALL SELECT 1, object_id, pack_offset, data_size FROM archive_copy "
                   "WHERE pack = ?1 ORDER BY 3");
            s.bind(1, p.id);
            while (s.step())
                objs.push_back({static_cast<int>(s.i64(0)), s.i64(1),
                                static_cast<uint64_t>(s.i64(2)), static_cast<uint64_t>(s.i64(3))});
        }
        std::string newName;
        std::vector<uint64_t> offsets;
        uint64_t newSize = 0;
        // With no object left there is nothing to copy: newName stays empty, and the old pack's
        // row and file are just removed.
        if (!objs.empty()) {
            std::vector<std::pair<uint64_t, uint64_t>> ranges;
            for (const Obj &o : objs) {
                ranges.emplace_back(o.offset, o.length);
                newSize += kPackHeader + o.length;
            }
            newName = rewritePack(dataDir(), p.name, ranges, offsets);
        }
        if (hook)
            hook("compact-written");
        {
            // The new pack row, the moved object rows and the deleted old row share one
            // transaction, so they switch together.
            Txn t(*this);
            int64_t newId = 0;
            uint64_t live = 0;
            if (!newName.empty())
                newId = addPack(newName, newSize, 0);
            // The condition on pack matches only rows that still point to the old pack. Objects of
            // 100 and 200 bytes make newSize 332; if the second row is gone by now, live ends at
            // 116.
            for (size_t i = 0; i < objs.size(); i++) {
                const Obj &o = objs[i];
                Stmt(*this, o.kind == 0
                                ? "UPDATE backup_version SET pack = ?, pack_offset = ? "
                                  "WHERE object_id = ? AND pack = ?"
                                : "UPDATE archive_copy SET pack = ?, pack_offset = ? "
                                  "WHERE object_id = ? AND pack = ?")
                    .bind(1, newId)
                    .bind(2, static_cast<int64_t>(offsets[i]))
                    .bind(3, o.id)
                    .bind(4, p.id)
                    .run();
                // A row deleted meanwhile leaves its bytes dead in the new pack.
                if (sqlite3_changes(db_) > 0)
                    live += kPackHeader + o.length;
            }
            if (newId) {
                growPack(newId, newSize, live);
                sealPack(newId);
            }
            Stmt(*this, "DELETE FROM pack WHERE id = ?").bind(1, p.id).run();
            t.commit();
        }
        if (hook)
            hook("compact-switched");
        // Until the commit the object rows name the old pack, so its file may go only after it.
        unlink((dataDir() + "/" + p.name).c_str());
        srvLog("pack %s compacted: %lld of %lld bytes live%s%s", p.name.c_str(),
               static_cast<long long>(p.live), static_cast<long long>(p.size),
               newName.empty() ? "" : ", now ", newName.c_str());
        done++;
    }
    return done;
}

}  // namespace srv
