// A store written in the schema-2 layout (one data file per object) is upgraded in place:
// everything in it restores as it was, and new objects beside it go into packs.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "test/server/loopback/objfixture.h"

using namespace tcli;

namespace {

std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Bytes readBytes(const std::string &path)
{
    std::string s = readText(path);
    return Bytes(s.begin(), s.end());
}

int64_t userVersion(const std::string &db)
{
    sqlite3 *h = nullptr;
    int64_t v = -1;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return v;
}

// A live server whose store starts as the fixture: the catalogue rebuilt from its dump, the
// data files copied.
class OldStore : public Live {
protected:
    void SetUp() override
    {
        const std::string fixture = HV_SERVER_FIXTURES "/store-v2";
        std::filesystem::create_directories(server.storeDir() + "/data");
        for (auto &e : std::filesystem::directory_iterator(fixture + "/data"))
            std::filesystem::copy_file(e.path(),
                                       server.storeDir() + "/data/" + e.path().filename().string());
        std::string db = server.storeDir() + "/catalog.db";
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
        char *err = nullptr;
        // Its inactive version was deactivated on a fixed date: without a limit on the days
        // kept, the start-up expiry leaves it, whenever the test runs.
        std::string sql = readText(fixture + "/catalog.sql") +
                          "UPDATE copy_group SET retain_extra = 65535, retain_only = 65535;";
        int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err);
        std::string why = err ? err : "";
        sqlite3_free(err);
        sqlite3_close(h);
        ASSERT_EQ(rc, SQLITE_OK) << why;
        ASSERT_EQ(userVersion(db), 2);
        Live::SetUp();
    }
};

}  // namespace

TEST_F(OldStore, EveryObjectOfTheOldLayoutRestoresAfterTheUpgrade)
{
    const std::string data = HV_SERVER_FIXTURES "/store-v2/data/";
    EXPECT_EQ(userVersion(server.storeDir() + "/catalog.db"), 3);
    Client c;
    signOn(c, "OLDNODE", "secret");
    std::vector<FileSpaceAnswer> fs;
    queryFileSpaces(c, "", "/old", fs);
    ASSERT_EQ(fs.size(), 1u);
    uint32_t id = fs[0].fsId;

    // Both versions of a.txt (newest first), b.bin, and the directory without data.
    std::vector<ObjectAnswer> got;
    ASSERT_EQ(queryObjects(c, backQry("", id, 255, "/old/", "*", "", 255), got).vote, 1);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].ll, "a.txt");
    EXPECT_EQ(got[0].state, 1);
    EXPECT_EQ(got[1].ll, "a.txt");
    EXPECT_EQ(got[1].state, 2);
    EXPECT_EQ(got[2].ll, "b.bin");
    std::vector<Retrieved> r;
    ASSERT_EQ(retrieve(c, {got[0].id(), got[1].id(), got[2].id()}, 11, r).vote, 1);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].data, readBytes(data + "2dfab512bc587a34fbc40c69.dat"));
    EXPECT_EQ(r[1].data, readBytes(data + "a9fb2265cfbcce29dfff07ec.dat"));
    EXPECT_EQ(r[2].data, readBytes(data + "53b0efb69d9dc7f83b27bb42.dat"));
    std::vector<ObjectAnswer> dirs;
    ASSERT_EQ(queryObjects(c, backQry("", id, 2, "/", "old", "", 255), dirs).vote, 1);
    ASSERT_EQ(dirs.size(), 1u);
    ASSERT_EQ(retrieve(c, {dirs[0].id()}, 11, r).vote, 1);
    EXPECT_EQ(r[0].status, 5);  // no data
    std::vector<ObjectAnswer> copies;
    ASSERT_EQ(queryObjects(c, archQry("", id, 255, "/old/", "a.txt", "", "*"), copies).vote,
              1);
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_EQ(retrieve(c, {copies[0].id()}, 10, r).vote, 1);
    EXPECT_EQ(r[0].data, readBytes(data + "47fd675eebda58f481bc45d4.dat"));

    // A new version goes into a pack; ids go on above the old ones; both survive a restart.
    Bytes fresh(6000, 'n');
    fresh[0] = 0;
    ASSERT_EQ(storeObject(c,
                          backIns({id, 1, "/old/", "b.bin"}, 2, 21, "",
                                  attribBlock(fresh.size(), 1, 3), fresh.size()),
                          fresh),
              std::make_pair(uint8_t(1), uint8_t(0)));
    c.close();
    ASSERT_TRUE(server.restart());
    Client again;
    signOn(again, "OLDNODE", "secret");
    ASSERT_EQ(queryObjects(again, backQry("", id, 1, "/old/", "b.bin", "", 255), got).vote, 1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_GT(got[0].id(), 4294967301u);
    ASSERT_EQ(retrieve(again, {got[0].id(), got[1].id()}, 11, r).vote, 1);
    EXPECT_EQ(r[0].data, fresh);
    EXPECT_EQ(r[1].data, readBytes(data + "53b0efb69d9dc7f83b27bb42.dat"));
    std::string dump = ctlOut({"dump"});
    EXPECT_NE(dump.find(".pack@"), std::string::npos) << dump;
    EXPECT_NE(dump.find("53b0efb69d9dc7f83b27bb42.dat"), std::string::npos);
}
