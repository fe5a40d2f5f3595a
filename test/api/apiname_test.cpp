// Object-name checks and the full path of a name.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "api/apiint.h"

namespace {

ApiObjName makeName(const std::string &fs, const std::string &hl, const std::string &ll)
{
    ApiObjName n;
    memset(&n, 0, sizeof(n));
    memcpy(n.fs, fs.data(), std::min(fs.size(), sizeof(n.fs) - 1));
    memcpy(n.hl, hl.data(), std::min(hl.size(), sizeof(n.hl) - 1));
    memcpy(n.ll, ll.data(), std::min(ll.size(), sizeof(n.ll) - 1));
    n.objType = HVK_OBJ_FILE;
    return n;
}

TEST(ApiNames, FullPathTable)
{
    const std::string fs(1024, 'f'), hl(1024, 'h'), ll(256, 'l');
    struct {
        std::string fs, hl, ll;
        int16 rc;
        std::string path;
    } cases[] = {
        {"/fs", "/a//b", "/c", 0, "/fs/a/b/c"},
        {"/", "", "", 0, "/"},
        {"/fs", "/d", "/", 0, "/fs/d"},
        {"//fs", "///a", "//b", 0, "/fs/a/b"},
        {"/fs", "", "/f", 0, "/fs/f"},
        {"", "", "", 2017, ""},
        {"fs", "/a", "/b", 2017, ""},
        {"/" + fs.substr(1), "/" + hl.substr(1), "/" + ll.substr(1), 0,
         "/" + fs.substr(1) + "/" + hl.substr(1) + "/" + ll.substr(1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fs.substr(0, 20) + "|" + c.hl.substr(0, 20) + "|" + c.ll.substr(0, 20));
        ApiObjName n = makeName(c.fs, c.hl, c.ll);
        std::string out(API_FULL_PATH_SIZE, '#');
        EXPECT_EQ(c.rc, getFullPath(out.data(), &n));
        if (c.rc == 0) {
            EXPECT_EQ(c.path, std::string(out.c_str()));
        }
    }
    ApiObjName n = makeName("/fs", "", "/f");
    EXPECT_EQ(109, getFullPath(nullptr, &n));
}

TEST(ApiNames, UnterminatedFieldsAreReadWithinTheirWidth)
{
    ApiObjName n;
    memset(&n, 'x', sizeof(n));
    n.fs[0] = n.hl[0] = n.ll[0] = '/';
    std::string out(API_FULL_PATH_SIZE, '#');
    ASSERT_EQ(0, getFullPath(out.data(), &n));
    EXPECT_EQ(1024u + 1024u + 256u, strlen(out.c_str()));
}

TEST(ApiNames, FirstCharacterRules)
{
    struct {
        const char *fs, *hl, *ll;
        int16 rc;
    } cases[] = {
        {"/fs", "", "/f", 0},       {"/fs", "/d", "/f", 0}, {"/fs", "*", "/f", 0},
        {"/fs", "?x", "/f", 0},     {"fs", "/d", "/f", 2016}, {"", "", "/f", 2016},
        {"/fs", "d", "/f", 2028},   {"/fs", "/d", "f", 2018}, {"/fs", "/d", "", 2018},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fs) + "|" + c.hl + "|" + c.ll);
        ApiObjName n = makeName(c.fs, c.hl, c.ll);
        EXPECT_EQ(c.rc, checkDirDel(&n));
    }
    EXPECT_EQ(0, psIsEntryAllowed(1));
}

}  // namespace
