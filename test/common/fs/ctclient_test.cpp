// The client correlation table: this machine's file systems, selections by kind, adding file spaces, duplicates, lookups.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "common/filem/fmspec.h"
#include "common/fs/ctclient.h"
#include "common/mem/mempool.h"
#include "common/unx/psfsinfo.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "test/common/opt/heapcount.h"

namespace {

// Describes a file system without asking the machine, so the selection test does not depend on
// what is mounted. Fields not set here stay zero. strcpy checks no length, so name and type must
// fit their arrays.
fsInfo_t record(const char *name, const char *type, uint32 remote, uint32 removable, uint32 kind)
{
    fsInfo_t r;
    memset(&r, 0, sizeof r);
    r.delimiter = '/';
    r.hasName = 1;
    r.available = 1;
    strcpy(r.name, name);
    strcpy(r.typeText, type);
    r.remote = remote;
    r.removable = removable;
    r.driveKind = kind;
    r.fsCapacity = 1u << 30;
    return r;
}

// Walks the table as callers do: a null entry starts the walk, each entry found leads to the next,
// and null ends it. The names are joined by blanks, so one string comparison checks both choice
// and order.
std::string namesOf(CorrCTable *t, uint32 selection)
{
    std::string out;
    for (CorrCInfo_t *e = t->ctGetNextItem(t, nullptr, selection); e != nullptr;
         e = t->ctGetNextItem(t, e, selection))
        out += std::string(out.empty() ? "" : " ") + t->ctGetFilespaceName(t, e);
    return out;
}

TEST(CtClient, SelectionsByKindAndDuplicates)
{
    // Creates and drops a pool before the first count, so that blocks a first pool might leave
    // behind belong to the starting figure and are not taken for a leak of the table.
    mpDestroy(mpCreate(2));
    uint32 before = HeapBusyBlocks();
    CorrCTable *t = new_CorrCTable();
    ASSERT_NE(nullptr, t);
    fileSpec_t *spec = fmNewFileSpec("/home", "", "");
    void *id = nullptr;
    fsInfo_t local = record("/home", "UFS", 0, 0, CT_KIND_LOCAL);
    fsInfo_t nfs = record("/net", "NFS", 1, 0, CT_KIND_NFS);
    fsInfo_t cd = record("/cdrom", "CDROM", 0, 1, CT_KIND_CDROM);
    ASSERT_EQ(RC_OK, AddCorrItem(t, spec, &local, &id));
    // AddCorrItem hands the new entry back twice, through the id and in the spec's corrEntry.
    EXPECT_EQ(id, spec->corrEntry);
    CorrCInfo_t *home = static_cast<CorrCInfo_t *>(id);
    EXPECT_STREQ("/home", t->ctGetFilespaceAccess(t, home));
    EXPECT_STREQ("UFS", t->ctGetFilespaceType(t, home));
    // One spec serves all additions. Its file space supplies the access name of the next entry,
    // while the name and the kind come from the fsInfo_t.
    fmSetFileSpace(spec, "/net");
    ASSERT_EQ(RC_OK, AddCorrItem(t, spec, &nfs, &id));
    fmSetFileSpace(spec, "/cdrom");
    ASSERT_EQ(RC_OK, AddCorrItem(t, spec, &cd, &id));
    EXPECT_EQ(3u, t->ctGetNumEntries(t));

    EXPECT_EQ("/home", namesOf(t, CT_SEL_LOCAL));
    // Selections are bits and can be combined. The entries come out in the order they were added,
    // whatever was selected.
    EXPECT_EQ("/home /net", namesOf(t, CT_SEL_LOCAL | CT_SEL_REMOTE));
    EXPECT_EQ("/cdrom", namesOf(t, CT_SEL_REMOVABLE));
    EXPECT_EQ("/home /net /cdrom", namesOf(t, 7));

    // The same file-system name reached under another access name marks both.
    fmSetFileSpace(spec, "/home2");
    // The record still says "/home" while the spec says "/home2", so two entries now share a name
    // and differ in access name. The flag must also be set on the older entry, not just on the one
    // being added.
    ASSERT_EQ(RC_OK, AddCorrItem(t, spec, &local, &id));
    CorrCInfo_t *second = static_cast<CorrCInfo_t *>(id);
    EXPECT_EQ(1u, home->duplicate);
    EXPECT_EQ(1u, second->duplicate);
    EXPECT_EQ(0u, static_cast<CorrCInfo_t *>(t->ctFindItem(t, nullptr, "/net", nullptr))->duplicate);

    // Lookups by id, name and access name.
    EXPECT_EQ(second, t->ctFindItem(t, second, "/net", nullptr));
    EXPECT_EQ(home, t->ctFindItem(t, nullptr, "/home", nullptr));
    EXPECT_EQ(second, t->ctFindItem(t, nullptr, nullptr, "/home2"));
    EXPECT_EQ(nullptr, t->ctFindItem(t, nullptr, "/nothing", nullptr));
    // With nothing to search by, the answer is null and not the first entry.
    EXPECT_EQ(nullptr, t->ctFindItem(t, nullptr, nullptr, nullptr));
    EXPECT_EQ(home, t->ctGetcorrCID(t, home));

    t->ctSetAssociatedFsID(t, home, 42);
    EXPECT_EQ(42u, t->ctGetAssociatedFsID(t, home));
    // Room for a letter, the colon and the closing zero. The letter itself is not checked.
    char drive[3];
    t->ctGetDriveLetter(t, home, drive);
    EXPECT_EQ(':', drive[1]);
    EXPECT_EQ('\0', drive[2]);

    // Clears the entries but not the object, which still answers queries as an empty table until
    // delete_CorrCTable.
    EXPECT_EQ(RC_OK, t->ctRemTable(t));
    EXPECT_EQ(0u, t->ctGetNumEntries(t));
    EXPECT_EQ(nullptr, t->ctFindItem(t, nullptr, "/home", nullptr));
    fmDeleteFileSpec(spec);
    delete_CorrCTable(t);
    delete_CorrCTable(nullptr);
    EXPECT_EQ(before, HeapBusyBlocks());
}

TEST(CtClient, ThisMachinesFileSystemsAndAddingOne)
{
    psSetMountTable(nullptr);
    CorrCTable *t = new_CorrCTable();
    ASSERT_EQ(RC_OK, t->ctGetTable(t, FS_KIND_LOCAL));
    CorrCInfo_t *root = t->ctFindItem(t, nullptr, "/", nullptr);
    // The test relies on the machine having "/" as a local file system, and the checks that follow
    // use this entry.
    ASSERT_NE(nullptr, root);
    EXPECT_EQ((uint32)CT_KIND_LOCAL, root->kind);
    EXPECT_EQ(0u, root->remote);
    uint32 n = t->ctGetNumEntries(t);

    // A file space that is there already is found, not added.
    fileSpec_t *spec = fmNewFileSpec("/", "/etc", "/passwd");
    // Starts as null, so the comparison with root proves that the call filled it in.
    void *id = nullptr;
    ASSERT_EQ(RC_OK, t->ctCheckAddFileSpace(t, spec, &id));
    EXPECT_EQ(root, id);
    EXPECT_EQ(root, spec->corrEntry);
    EXPECT_EQ(n, t->ctGetNumEntries(t));

    // One that is not is measured and added; one that cannot be measured is refused.
    CorrCTable *empty = new_CorrCTable();
    // The same spec against a table without entries takes the other path: "/" is looked up on the
    // machine and becomes the first entry.
    ASSERT_EQ(RC_OK, empty->ctCheckAddFileSpace(empty, spec, &id));
    EXPECT_EQ(1u, empty->ctGetNumEntries(empty));
    EXPECT_STREQ("/", empty->ctGetFilespaceName(empty, static_cast<CorrCInfo_t *>(id)));
    fmSetFileSpace(spec, "/no/such/file/space");
    // The count below stays at 1, so a refused file space leaves no half-filled entry in the
    // table.
    EXPECT_EQ(RC_PATH_INVALID, empty->ctCheckAddFileSpace(empty, spec, &id));
    EXPECT_EQ(1u, empty->ctGetNumEntries(empty));
    fmDeleteFileSpec(spec);
    delete_CorrCTable(empty);
    delete_CorrCTable(t);
}

} // namespace
