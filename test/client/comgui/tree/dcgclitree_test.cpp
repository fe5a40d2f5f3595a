// The client file-system tree over a temporary directory and a swapped mount table: groups, file spaces, directory reading, the unusable-name messages and preparing whole selections.
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include "client/comgui/hub/dcgappst.h"
#include "client/comgui/tree/dcgclitree.h"
#include "client/comgui/shared/dcursor.h"
#include "client/comgui/shared/dunxtext.h"
#include "common/filem/fmparse.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctclient.h"
#include "common/unx/psfsinfo.h"
#include "test/client/comgui/comguifix.h"
#include "test/client/comgui/treefix.h"

namespace {
// Builds one local, one removable and one network file system as plain directories and describes
// them in a mount table of its own, so the groups do not depend on the machine's real mounts.
class ClientTreeTest : public GuiLogicTest {
protected:
    DCursor cursor;
    // Full paths of the three directories; they are also the file-space names the trees are
    // expected to show.
    std::string local, cd, net;
    void SetUp() override
    {
        GuiLogicTest::SetUp();
        // The shared state borrows the fixture's cursor; TearDown clears the pointer before the
        // cursor is destroyed with the fixture.
        gSoup.cursor = &cursor;
        local = path("local");
        cd = path("cd");
        net = path("net");
        namespace fs = std::filesystem;
        fs::create_directories(local + "/d1");
        fs::create_directories(local + "/d2/sub");
        fs::create_directories(cd + "/disc");
        fs::create_directories(net + "/share");
        // Created out of order, so an alphabetical listing cannot come from creation order alone.
        // The four bytes of "data" are the file size checked later.
        for (const char *f : {"/c.txt", "/a.txt", "/b.txt"})
            spit(local + f, "data");
        spit(local + "/d2/inner.c", "x");
        // Removable and network file systems come from the type table, as the system's would.
        spit(path("mounts"), "/dev/x1 " + local + " ext4 rw 0 0\n/dev/sr0 " + cd + " iso9660 ro 0 0\nsrv:/e " + net +
                                 " nfs rw 0 0\n");
        // Set before any test creates a tree, since the groups and file spaces are read from this
        // table.
        ASSERT_EQ(0u, psSetMountTable(path("mounts").c_str()));
    }
    // The swapped table and the cursor are taken back before the base class cleans up, so later
    // tests do not see them.
    void TearDown() override
    {
        psSetMountTable(nullptr);
        gSoup.cursor = nullptr;
        GuiLogicTest::TearDown();
    }
    // The machine of a new tree, read: its groups in list order.
    void *machine(DcgClientFileSystemTree &t)
    {
        DcgBaseNode *m = t.cgCreateMachineNode(const_cast<char *>("host"), SEL_NONE);
        EXPECT_NE(nullptr, m);
        // A null sibling makes the node a top-level one. The returned handle, not the node object,
        // is what the other tree calls take.
        void *l = t.cgInsSibling(nullptr, m);
        EXPECT_EQ(0u, t.cgLoadNode(l, 1, 0));
        return l;
    }
    // Searches the machine's direct children by node type, so the machine must be loaded first.
    // Returns null when no group has that type.
    void *group(DcgClientFileSystemTree &t, void *m, uint8_t type)
    {
        for (void *g = t.cgGetChild(m); g; g = t.cgGetSibling(g))
            if (t.cgGetNodeType(g) == type)
                return g;
        return nullptr;
    }
};
}  // namespace

TEST_F(ClientTreeTest, ThreeGroupsAndTheirFileSpaces)
{
    DcgClientFileSystemTree t(FUNC_BACKUP);
    void *m = machine(t);
    // The text numbers run downwards: the group order is fixed, with Local (15127) last, although
    // the local directory comes first in the mount table.
    EXPECT_EQ((std::vector<std::string>{dUnxTextGet(15129), dUnxTextGet(15128), dUnxTextGet(15127)}), names(&t, t.cgGetChild(m)));
    EXPECT_EQ(std::string("Local"), dUnxTextGet(15127));
    struct Case {
        uint8_t type;
        std::string fs;
    } cases[] = {{DCG_NODE_LOCAL, local}, {DCG_NODE_REMOVABLE, cd}, {DCG_NODE_NETWORK, net}};
    for (const Case &c : cases) {
        void *g = group(t, m, c.type);
        ASSERT_NE(nullptr, g);
        // Loading the machine creates only its groups; each group has to be loaded in turn before
        // its file spaces are there.
        ASSERT_EQ(0u, t.cgLoadNode(g, 1, 0));
        EXPECT_EQ((std::vector<std::string>{c.fs}), names(&t, t.cgGetChild(g))) << int(c.type);
    }
    // The machine's own mount list came from the same table.
    EXPECT_NE(nullptr, t.cgGetMountListP());
}

TEST_F(ClientTreeTest, DirectoryEntriesInTheReadersOrderAndTheDirectorysState)
{
    // Both passes expect the same entries; only the expandable mark of the empty directory
    // differs.
    for (unsigned style : {0u, unsigned(DcgBaseTree::STYLE_ALWAYS_EXPANDABLE)}) {
        DcgClientFileSystemTree t(FUNC_BACKUP);
        t.cgSetStyleFlags(style);
        void *m = machine(t);
        void *g = group(t, m, DCG_NODE_LOCAL);
        ASSERT_EQ(0u, t.cgLoadNode(g, 1, 0));
        void *v = t.cgGetChild(g);
        // Selected before loading, so that the new entries have a state to take over: directories
        // and files must all come out as SEL_ALL.
        t.cgSetSelectionState(v, SEL_ALL, 1);
        ASSERT_EQ(0u, t.cgLoadNode(v, 1, 0));
        EXPECT_EQ((std::vector<std::string>{"/d1", "/d2"}), names(&t, t.cgGetChild(v)));
        // Directories hang on the node as children and files as pets, two separate sibling chains
        // that have to be walked separately.
        EXPECT_EQ((std::vector<std::string>{"/a.txt", "/b.txt", "/c.txt"}), names(&t, t.cgGetPet(v)));
        for (void *n = t.cgGetChild(v); n; n = t.cgGetSibling(n))
            EXPECT_EQ(SEL_ALL, t.cgGetSelectionState(n));
        for (void *n = t.cgGetPet(v); n; n = t.cgGetSibling(n)) {
            EXPECT_EQ(SEL_ALL, t.cgGetSelectionState(n));
            EXPECT_EQ(4u, static_cast<DcgFileNode *>(t.cgGetDataItem(n))->attrib->size);
        }
        // d1 is empty, while d2 contains sub.
        void *d1 = t.cgGetChild(v), *d2 = t.cgGetSibling(d1);
        // The probe finds d2's subdirectory and none in d1; with style bit 2 nothing is probed.
        EXPECT_EQ(style != 0, bool(t.cgIsCollapsable(d1))) << style;
        EXPECT_TRUE(t.cgIsCollapsable(d2));
        EXPECT_TRUE(t.cgIsNodeLoaded(v));
    }
}

TEST_F(ClientTreeTest, FileSpacesWithoutAUsableNameAreNotRead)
{
    DcgClientFileSystemTree t(FUNC_BACKUP);
    // The entries are put into the tree's own table by hand, because the mount table of the
    // fixture yields only file systems with distinct, usable names.
    CorrCTable *table = t.cgGetCorrTable();
    fileSpec_t *spec = fmNewFileSpec(local.c_str(), "", "");
    fsInfo_t record{};
    record.delimiter = '/';
    record.available = 1;
    record.hasName = 1;
    snprintf(record.name, sizeof record.name, "%s", local.c_str());
    snprintf(record.typeText, sizeof record.typeText, "EXT4");
    void *id = nullptr;
    // Two access names for one file-space name, and a file system without a name.
    ASSERT_EQ(0u, AddCorrItem(table, spec, &record, &id));
    CorrCInfo_t *first = static_cast<CorrCInfo_t *>(id);
    // Only the access path changes; the record keeps its name, so two paths now claim one
    // file-space name.
    fmSetFileSpace(spec, (local + "-again").c_str());
    ASSERT_EQ(0u, AddCorrItem(table, spec, &record, &id));
    record.hasName = 0;
    ASSERT_EQ(0u, AddCorrItem(table, spec, &record, &id));
    CorrCInfo_t *unnamed = static_cast<CorrCInfo_t *>(id);
    fmDeleteFileSpec(spec);
    // The mark is set on the entry added first, by the arrival of the second.
    ASSERT_EQ(1u, first->duplicate);
    void *dup = t.cgInsSibling(nullptr, t.cgCreateVolNode(first, SEL_NONE));
    void *none = t.cgInsSibling(nullptr, t.cgCreateVolNode(unnamed, SEL_NONE));
    // Loading returns 0 although nothing is read; the refusal shows in the prompts, 5164 for the
    // duplicate and then 5165 for the unnamed one, and in the nodes staying unloaded.
    EXPECT_EQ(0u, t.cgLoadNode(dup, 1, 0));
    EXPECT_EQ(0u, t.cgLoadNode(none, 1, 0));
    EXPECT_EQ((std::vector<int>{5164, 5165}), prompts.messages());
    EXPECT_FALSE(t.cgIsNodeLoaded(dup));
    EXPECT_FALSE(t.cgIsNodeLoaded(none));
    EXPECT_EQ(nullptr, t.cgGetPet(dup));
}

TEST_F(ClientTreeTest, MachineSelectedWholeIsPreparedIntoFileSpaces)
{
    DcgClientFileSystemTree t(FUNC_BACKUP);
    DcgBaseNode *md = t.cgCreateMachineNode(const_cast<char *>("host"), SEL_NONE);
    void *m = t.cgInsSibling(nullptr, md);
    // The machine is selected without having been loaded, so preparing the selection has to create
    // the groups and file spaces itself.
    t.cgSetSelectionState(m, SEL_ALL, 1);
    ASSERT_EQ(0, t.cgPrepareNodesForOperation());
    // Machine and groups end as SEL_FULL, which passes the selection down, while the file spaces
    // carry SEL_ALL. These are left unloaded: a whole file space needs no directory reading.
    EXPECT_EQ(SEL_FULL, t.cgGetSelectionState(m));
    std::vector<std::string> spaces;
    for (void *g = t.cgGetChild(m); g; g = t.cgGetSibling(g)) {
        EXPECT_EQ(SEL_FULL, t.cgGetSelectionState(g));
        for (void *v = t.cgGetChild(g); v; v = t.cgGetSibling(v)) {
            EXPECT_EQ(SEL_ALL, t.cgGetSelectionState(v));
            EXPECT_FALSE(t.cgIsNodeLoaded(v));
        }
    }
    void *n = nullptr;
    // A null handle starts the walk and 0 ends it. Only the three file spaces are returned; the
    // SEL_FULL nodes above them are passed over.
    while (t.cgGetNextSelection(&n, 0)) {
        char fs[FST_FS_SIZE], p[FST_PATH_SIZE];
        ASSERT_EQ(0u, t.cgGetFilespacePath(n, 1, fs, p, nullptr, nullptr));
        spaces.push_back(fs);
    }
    // The order is that of the groups in the tree, the reverse of the mount table.
    EXPECT_EQ((std::vector<std::string>{net, cd, local}), spaces);
}

TEST_F(ClientTreeTest, SelectionNamesWhatTheCommandLineOperandsName)
{
    DcgClientFileSystemTree t(FUNC_BACKUP);
    void *m = machine(t);
    void *g = group(t, m, DCG_NODE_LOCAL);
    ASSERT_EQ(0u, t.cgLoadNode(g, 1, 0));
    void *v = t.cgGetChild(g);
    ASSERT_EQ(0u, t.cgLoadNode(v, 1, 0));
    // The first child is d1, so its sibling is d2.
    void *d2 = t.cgGetSibling(t.cgGetChild(v));
    t.cgSetSelectionState(d2, SEL_ALL, 1);
    t.cgSetSelectionState(t.cgGetPet(v), SEL_ALL, 1);
    // The file comes before the directory although d2 was selected first: the walk follows the
    // tree, not the order of selection.
    std::vector<std::string> operands = {local + "/a.txt", local + "/d2/"};
    size_t i = 0;
    void *n = nullptr;
    while (t.cgGetNextSelection(&n, 0)) {
        // Stops at a selection too many before it would index past the operands; the final
        // comparison of the counts catches one too few.
        ASSERT_LT(i, operands.size());
        // Starts empty and is filled from the node. It and the parsed operand belong to the test
        // and are deleted in each round.
        fileSpec_t *spec = fmNewFileSpec("", "", "");
        unsigned char kind = 0;
        ASSERT_EQ(0u, t.cgGetAsFileSpec(n, spec, &kind, nullptr));
        // A directory selected whole is backed up as its contents, as "dir/" names them.
        if (kind == DCG_NODE_DIRECTORY)
            fmSetFileName(spec, "/*");
        // The operand goes through the command line's own parser, so the three parts compared
        // below must agree with what a typed name would give.
        fileSpec_t *want = parseBackOperand(operands[i].c_str());
        ASSERT_NE(nullptr, want) << operands[i];
        EXPECT_STREQ(want->fs, spec->fs) << operands[i];
        EXPECT_STREQ(want->hl, spec->hl) << operands[i];
        EXPECT_STREQ(want->ll, spec->ll) << operands[i];
        fmDeleteFileSpec(want);
        fmDeleteFileSpec(spec);
        i++;
    }
    EXPECT_EQ(operands.size(), i);
}
