// Tests of icontool: it lists, creates, adds, deletes, compacts and writes out, and fails with status 1.
#include <cstdio>
#include <sstream>
#include <sys/wait.h>
#include <vector>
#include "client/unx/motif/framework/icon/icon.h"
#include "client/unx/motif/framework/icon/iconlib.h"
#include "test/client/unx/motif/framework/icon/icontmp.h"

namespace {
// Runs the icontool program through a shell in the fixture's scratch directory and checks its exit
// status, its output and the bytes it leaves in icons.ncc. The built-in image is also walked
// in-process through IconLibrary, to build the listing that the program should print. The editing
// tests are sequences: each command works on the file that the previous one left, so their steps
// cannot be reordered.
struct Result {
    int status;
    std::string out;
};

Result icontool(const std::string &args)
{
    // Standard error goes to err.txt in the current directory and is truncated by each run, so a
    // test can read the message of the latest command apart from its output.
    std::string cmd = std::string(HV_ICONTOOL) + " " + args + " 2>err.txt";
    FILE *p = popen(cmd.c_str(), "r");
    Result r{-1, ""};
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int status = pclose(p);
    // A shell that did not exit normally, for instance one ended by a signal, gives -1, which
    // matches neither the 0 nor the 1 that the tests expect.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
}  // namespace

using IcontoolTest = IconDirTest;

TEST_F(IcontoolTest, ListsTheBuiltInImage)
{
    Result r = icontool("list");
    EXPECT_EQ(r.status, 0);
    // The 26 characters are the whole first line, its newline and the start of the next name, so
    // the first entry and the line break are both pinned.
    EXPECT_EQ(r.out.substr(0, 26), "selecta 77002 924 12x12\nse");
    EXPECT_NE(r.out.find("\nbackup 77002 2380 40x40\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nqorsplsh 77002 37860 412x90\n"), std::string::npos);
    EXPECT_EQ(r.out.substr(r.out.size() - 25), "80 entries, 178746 bytes\n");
}

TEST_F(IcontoolTest, ListsEveryBuiltInPictureInImageOrderWithItsSize)
{
    Result r = icontool("list");
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> expect;
    IconLibrary *lib = IconLibrary::IconLibSearchOpen(0);
    ASSERT_NE(lib, nullptr);
    char name[ICON_NAME_SIZE];
    int type, size;
    while (lib->IconLibSearchNext(name, &type, &size)) {
        Icon icon(name, char(0));
        // The expected size is worked out from the picture's dimensions, not taken from the size
        // that the search returns. For selecta, 12 × 12 is 144 pixels, and the listed 924 leaves
        // 780 for the header.
        expect.push_back(std::string(name) + " 77002 " + std::to_string(ICON_INDEXED_HEADER + icon.width * icon.height) +
                         " " + std::to_string(icon.width) + "x" + std::to_string(icon.height));
    }
    IconLibrary::IconLibSearchClose(lib);
    expect.push_back("80 entries, 178746 bytes");
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Comparing whole vectors catches a wrong order, a missing line and an extra line alike.
    EXPECT_EQ(lines, expect);
}

TEST_F(IcontoolTest, EditSequenceGivesTheFileSizesOfTheFormat)
{
    // 4 × 4 pixels: a bitmap payload of 4 + 4 + 2 bytes.
    writeFile("sq.xbm", "#define sq_width 4\n#define sq_height 4\nstatic char sq_bits[] = {\n0x0f, 0x09, 0x09, 0x0f};\n");
    // Reads the file again on each call, so it gives the size after the latest command.
    auto size = [this] { return readFile("icons.ncc").size(); };
    ASSERT_EQ(icontool("create").status, 0);
    EXPECT_EQ(size(), 12u);
    ASSERT_EQ(icontool("add abc sq.xbm").status, 0);
    std::string once = readFile("icons.ncc");
    // The empty library's 12 bytes plus a 30-byte record: L is 26, and 4 more bytes lie outside
    // what it counts.
    EXPECT_EQ(once.size(), 42u);
    EXPECT_EQ(le(once, 8), 26);    // L
    EXPECT_EQ(le(once, 12), 22);   // U
    EXPECT_EQ(le(once, 16), 4);    // N
    // Adding a name that exists appends a new record and frees the old one, so the file grows by
    // another 30 bytes, from 42 to 72, while the listing still shows one entry.
    ASSERT_EQ(icontool("add abc sq.xbm").status, 0);
    std::string twice = readFile("icons.ncc");
    EXPECT_EQ(twice.size(), 72u);
    EXPECT_EQ(le(twice, 12), 0) << "the first record is free";
    EXPECT_EQ(icontool("list -file").out, "abc 77001 10 4x4\n1 entries, 72 bytes\n");
    // A failed delete must leave the file byte for byte as it was, not merely keep its size.
    EXPECT_EQ(icontool("delete abd").status, 1);
    EXPECT_EQ(readFile("icons.ncc"), twice);
    ASSERT_EQ(icontool("reorg").status, 0);
    // Compacting drops the free record, L plus 4 bytes: 72 - 26 - 4 = 42.
    EXPECT_EQ(size(), twice.size() - size_t(le(twice, 8)) - 4);
    EXPECT_EQ(readFile("icons.ncc"), once) << "the live record moved to the front";
    ASSERT_EQ(icontool("cfile lib.c").status, 0);
    // The source's values, parsed back: the library and one 0.
    std::string c = readFile("lib.c"), parsed;
    size_t open = c.find('{'), close = c.find('}');
    ASSERT_NE(close, std::string::npos);
    std::istringstream values(c.substr(open + 1, close - open - 1));
    // Base 0 lets stoul take decimal and 0x values alike, and it skips the white space before each
    // number.
    for (std::string v; std::getline(values, v, ',');)
        parsed += char(std::stoul(v, nullptr, 0));
    EXPECT_EQ(parsed, once + std::string(1, '\0'));
    ASSERT_EQ(icontool("delete abc").status, 0);
    // Deleting only frees the record, so the size stays at 42 until reorg brings it down to the
    // bare 12 bytes.
    EXPECT_EQ(icontool("list -file").out, "0 entries, 42 bytes\n");
    ASSERT_EQ(icontool("reorg").status, 0);
    EXPECT_EQ(size(), 12u);
}

TEST_F(IcontoolTest, ManagesALibraryFile)
{
    writeFile("p.xbm", "#define p_width 4\n#define p_height 2\nstatic char p_bits[] = {\n0x0f, 0x09};\n");
    EXPECT_EQ(icontool("create").status, 0);
    EXPECT_EQ(icontool("list -file").out, "0 entries, 12 bytes\n");
    EXPECT_EQ(icontool("add dot p.xbm").status, 0);
    EXPECT_EQ(icontool("add dot p.xbm").status, 0);
    // A 4 × 2 bitmap needs 4 + 4 + 1 = 9 payload bytes, which makes a 29-byte record. Two of them
    // after the first 12 bytes give 70, and reorg leaves 41.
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
    // Nothing has been created yet, so the commands that are well formed fail for want of a
    // library or an input file; the others fail on their arguments or directory.
    for (const Case &c : cases) {
        Result r = icontool(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_FALSE(readFile("err.txt").empty()) << c.args;
    }
    // With a library present, the failures below come from the picture or the name and not from a
    // missing icons.ncc.
    EXPECT_EQ(icontool("create").status, 0);
    writeFile("bad.xbm", "#define b_width 0\n#define b_height 2\nstatic char b_bits[] = {0};\n");
    EXPECT_EQ(icontool("add x bad.xbm").status, 1);
    EXPECT_EQ(icontool("add x missing.xbm").status, 1);
    EXPECT_EQ(icontool("delete absent").status, 1);
    // Still the size of a new library: none of the rejected commands left a record behind.
    EXPECT_EQ(icontool("list -file").out, "0 entries, 12 bytes\n");
}
