// Tests of icontool: it lists, creates, adds, deletes, compacts and writes out, and fails with status 1.
#include <cstdio>
#include <sys/wait.h>
#include "test/client/unx/motif/icon/icontmp.h"

namespace {
struct Result {
    int status;
    std::string out;
};

Result icontool(const std::string &args)
{
    std::string cmd = std::string(HV_ICONTOOL) + " " + args + " 2>err.txt";
    FILE *p = popen(cmd.c_str(), "r");
    Result r{-1, ""};
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
}  // namespace

using IcontoolTest = IconDirTest;

TEST_F(IcontoolTest, ListsTheBuiltInImage)
{
    Result r = icontool("list");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 26), "selecta 77002 924 12x12\nse");
    EXPECT_NE(r.out.find("\nbackup 77002 2380 40x40\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nqorsplsh 77002 37860 412x90\n"), std::string::npos);
    EXPECT_EQ(r.out.substr(r.out.size() - 25), "80 entries, 178746 bytes\n");
}

TEST_F(IcontoolTest, ManagesALibraryFile)
{
    writeFile("p.xbm", "#define p_width 4\n#define p_height 2\nstatic char p_bits[] = {\n0x0f, 0x09};\n");
    EXPECT_EQ(icontool("create").status, 0);
    EXPECT_EQ(icontool("list -file").out, "0 entries, 12 bytes\n");
    EXPECT_EQ(icontool("add dot p.xbm").status, 0);
    EXPECT_EQ(icontool("add dot p.xbm").status, 0);
    EXPECT_EQ(icontool("list -file").out, "dot 77001 9 4x2\n1 entries, 70 bytes\n");
    EXPECT_EQ(icontool("reorg").status, 0);
    EXPECT_EQ(icontool("list -file").out, "dot 77001 9 4x2\n1 entries, 41 bytes\n");
    EXPECT_EQ(icontool("cfile lib.c").status, 0);
    EXPECT_EQ(readFile("lib.c").substr(0, 41), "/* automatic generated icon-datafile */ \n");
    EXPECT_EQ(icontool("delete dot").status, 0);
    EXPECT_EQ(icontool("list -file").out.substr(0, 10), "0 entries,");
    // From elsewhere, through -C.
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(icontool("-C " + dir + " list -file").status, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
}

TEST_F(IcontoolTest, FailuresExitOneWithAMessage)
{
    struct Case {
        const char *args;
    } cases[] = {{"list -file"}, {"add x p.xbm"}, {"delete x"}, {"reorg"}, {"cfile out.c"},
                 {"frobnicate"}, {"add onlyname"}, {"-C /nonexistent list"}};
    for (const Case &c : cases) {
        Result r = icontool(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_FALSE(readFile("err.txt").empty()) << c.args;
    }
    EXPECT_EQ(icontool("create").status, 0);
    writeFile("bad.xbm", "#define b_width 0\n#define b_height 2\nstatic char b_bits[] = {0};\n");
    EXPECT_EQ(icontool("add x bad.xbm").status, 1);
    EXPECT_EQ(icontool("add x missing.xbm").status, 1);
    EXPECT_EQ(icontool("delete absent").status, 1);
    EXPECT_EQ(icontool("list -file").out, "0 entries, 12 bytes\n");
}
