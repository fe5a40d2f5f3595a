// Management-class binding: statement order, exclude functions by operation, overrides, directories, the excluded test.
#include <string>
#include "common/pol/polbind.h"
#include "common/opt/optlist.h"
#include "common/opt/opttable.h"
#include "polset.h"

// Each test loads option statements and a scripted policy set, then binds names to management
// classes and compares kind, class and ids. Statements go in first because loading the set
// resolves the class names they carry. Bindings are read back through Attrib records filled with
// marker values, so an id that was left alone can be told from one written as zero. The ids
// expected throughout come from the standard set: DEFAULT is 1 with groups 21 and 22, BIGFILES 3
// with 31 and 32, ARCHONLY 4 with 42 alone.
static const char trSrcFile[] = "polbind_test.cpp";

namespace {

class BindTest : public PolicyTest {
protected:
    // Statements in the order an options file would hold them, then the standard set.
    void setUpWith(std::initializer_list<const char *> statements)
    {
        // A failed ASSERT here returns from this helper only, so the calling test still runs on
        // and may report follow-up failures.
        for (const char *s : statements)
            ASSERT_EQ(0u, option(s)) << s;
        ASSERT_EQ(0u, load(standardSet()));
    }

    struct Bound {
        uint32 kind;
        std::string mc;                // "(null)" for no class
        uint32 mcId, cgId;
    };
    Bound bind(const std::string &name, int op, uint8 fsKind = 0)
    {
        Attrib a{};
        a.fsKind = fsKind;
        a.attrFlags = 0x1F;            // the bits binding does not own
        a.mcId = a.cgId = 0xEEEE;      // "not written"
        pbFileBind(pol, name.c_str(), &a, op);
        EXPECT_EQ(0x1Fu, a.attrFlags & 0x1F) << "bits below the kind changed";
        // The class name is copied into a string because mcEntry points into the loaded set, and a
        // test may load another set while it still holds the Bound.
        return {pbGetBindKind(&a), a.mcEntry ? a.mcEntry->mcName : "(null)", a.mcId, a.cgId};
    }
};

// Must equal the fill value in bind(); an id that still has it after the call was not written.
constexpr uint32 KEEP = 0xEEEE;

TEST_F(BindTest, TheStatementReadLastDecidesFirst)
{
    // The exclude is read first and so examined last: /a/b meets the include before it, /a/c falls
    // through to the exclude, and /elsewhere matches neither. An excluded name still gets the
    // DEFAULT class, but its ids stay unwritten.
    setUpWith({"EXCLUDE /a/*", "INCLUDE /a/b BIGFILES"});
    Bound b = bind("/a/b", PB_OP_BACKUP);
    EXPECT_EQ(PB_KIND_INCLUDED, b.kind);
    EXPECT_EQ("BIGFILES", b.mc);
    EXPECT_EQ(3u, b.mcId);
    EXPECT_EQ(31u, b.cgId);
    b = bind("/a/c", PB_OP_BACKUP);
    EXPECT_EQ(PB_KIND_EXCLUDED, b.kind);
    EXPECT_EQ("DEFAULT", b.mc);
    EXPECT_EQ(KEEP, b.mcId);
    EXPECT_EQ(KEEP, b.cgId);
    b = bind("/elsewhere", PB_OP_INCREMENTAL);
    EXPECT_EQ(PB_KIND_DEFAULT, b.kind);
    EXPECT_EQ("DEFAULT", b.mc);
    EXPECT_EQ(1u, b.mcId);
    EXPECT_EQ(21u, b.cgId);
}

TEST_F(BindTest, TheOppositeOrderExcludes)
{
    setUpWith({"INCLUDE /a/b BIGFILES", "EXCLUDE /a/*"});
    EXPECT_EQ(PB_KIND_EXCLUDED, bind("/a/b", PB_OP_BACKUP).kind);
}

// One name under a backup-only exclude in front of an include, for every operation.
TEST_F(BindTest, ExcludeFunctionsApplyByOperation)
{
    // Both excludes are read after the include and are therefore tried first. For /d/f a backup
    // stops at EXCLUDE.BACKUP, while an archive passes it and reaches the include, taking BIGFILES
    // with archive group 32. Space management writes the class id but leaves the copy group id
    // alone, hence 3 with KEEP.
    setUpWith({"INCLUDE /d/* BIGFILES", "EXCLUDE.BACKUP /d/f", "EXCLUDE.SPACEMGMT /d/h"});
    struct Case {
        const char *name;
        int op;
        uint32 kind;
        std::string mc;
        uint32 mcId, cgId;
    } cases[] = {
        {"/d/f", PB_OP_BACKUP, PB_KIND_EXCLUDED, "DEFAULT", KEEP, KEEP},
        {"/d/f", PB_OP_INCREMENTAL, PB_KIND_EXCLUDED, "DEFAULT", KEEP, KEEP},
        {"/d/f", PB_OP_SELDIRS, PB_KIND_INCLUDED, "BIGFILES", 3, 31},
        {"/d/f", PB_OP_ARCHIVE, PB_KIND_INCLUDED, "BIGFILES", 3, 32},
        {"/d/f", PB_OP_ARCHIVE2, PB_KIND_INCLUDED, "BIGFILES", 3, 32},
        {"/d/f", PB_OP_SPACEMGMT, PB_KIND_INCLUDED, "BIGFILES", 3, KEEP},
        {"/d/h", PB_OP_SPACEMGMT, PB_KIND_EXCLUDED, "DEFAULT", KEEP, KEEP},
        {"/d/h", PB_OP_BACKUP, PB_KIND_INCLUDED, "BIGFILES", 3, 31},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " op " + std::to_string(c.op));
        Bound b = bind(c.name, c.op);
        EXPECT_EQ(c.kind, b.kind);
        EXPECT_EQ(c.mc, b.mc);
        EXPECT_EQ(c.mcId, b.mcId);
        EXPECT_EQ(c.cgId, b.cgId);
    }
}

TEST_F(BindTest, ImplicitSpaceManagementExcludeGivesItsOwnKind)
{
    setUpWith({"EXCLUDE.SPACEMGMT /s/*"});
    // The head of the list is the statement wanted only because exactly one was given.
    opt->values->fileInExList->func = OPT_IE_FUNC_IMPLICIT_SPACEMGMT;   // no keyword makes one
    EXPECT_EQ(PB_KIND_HSM_EXCLUDED, bind("/s/x", PB_OP_SPACEMGMT).kind);
    EXPECT_EQ(PB_KIND_DEFAULT, bind("/s/x", PB_OP_BACKUP).kind);
}

TEST_F(BindTest, ArchivePassesEveryExcludeAndArchmcReplacesTheClass)
{
    // For /p/1 the exclude is tried first, yet archive passes over it and still finds the include
    // behind it. /q/1 has no include to find and ends as DEFAULT with archive group 22.
    setUpWith({"INCLUDE /p/* BIGFILES", "EXCLUDE /p/*", "EXCLUDE /q/*"});
    Bound b = bind("/p/1", PB_OP_ARCHIVE);
    EXPECT_EQ(PB_KIND_INCLUDED, b.kind);
    EXPECT_EQ("BIGFILES", b.mc);
    b = bind("/q/1", PB_OP_ARCHIVE);
    EXPECT_EQ(PB_KIND_DEFAULT, b.kind);
    EXPECT_EQ(22u, b.cgId);
    // The second archive code takes exclude statements of function 1, and its ids are written
    // for excluded objects too.
    b = bind("/q/1", PB_OP_ARCHIVE2);
    EXPECT_EQ(PB_KIND_EXCLUDED, b.kind);
    EXPECT_EQ(1u, b.mcId);
    EXPECT_EQ(22u, b.cgId);

    // Setting the name is not enough: the override's class pointer is filled in by the next load,
    // which also folds the name to upper case.
    opt->values->archMC.mcName = HV_STRDUP("archonly");
    ASSERT_EQ(0u, load(standardSet()));
    // /p/1 has its own class from an include, /q/1 matches an exclude and /r/1 matches nothing, so
    // the override is seen to replace the class in all three situations.
    for (const char *name : {"/p/1", "/q/1", "/r/1"}) {
        b = bind(name, PB_OP_ARCHIVE);
        EXPECT_EQ("ARCHONLY", b.mc) << name;
        EXPECT_EQ(4u, b.mcId);
        EXPECT_EQ(42u, b.cgId);
    }
    EXPECT_EQ("ARCHONLY", bind("/q/1", PB_OP_ARCHIVE2).mc);
    // ARCHMC is for archives only.
    EXPECT_EQ("DEFAULT", bind("/r/1", PB_OP_SELDIRS).mc);
}

TEST_F(BindTest, AClassWithoutTheOperationsGroupGetsCopyGroupZero)
{
    // ARCHONLY has no backup group. The binding still succeeds with class id 4, and the group id
    // is written as 0 rather than left at the marker; it is pbIsConsideredExcluded that turns the
    // absent group into an exclusion, and for backup only.
    setUpWith({"INCLUDE /only/* ARCHONLY"});
    Bound b = bind("/only/x", PB_OP_BACKUP);
    EXPECT_EQ("ARCHONLY", b.mc);
    EXPECT_EQ(4u, b.mcId);
    EXPECT_EQ(0u, b.cgId);
    Attrib a{};
    pbFileBind(pol, "/only/x", &a, PB_OP_BACKUP);
    EXPECT_EQ(1, pbIsConsideredExcluded(&a, PB_OP_BACKUP));
    EXPECT_EQ(0, pbIsConsideredExcluded(&a, PB_OP_ARCHIVE));
}

TEST_F(BindTest, FileSystemKindSevenUsesTheSecondList)
{
    setUpWith({"INCLUDE /x/* BIGFILES"});
    clientOptions *v = opt->values;
    EXPECT_EQ(PB_KIND_DEFAULT, bind("/x/1", PB_OP_BACKUP, PB_FSKIND_DFS).kind);
    EXPECT_EQ(PB_KIND_INCLUDED, bind("/x/1", PB_OP_BACKUP).kind);
    // Move the statement to the second list: now only kind 7 sees it.
    v->dfsFileInExList = v->fileInExList;
    // The first list has to be emptied, or the last check would still find the statement there and
    // see INCLUDED.
    v->fileInExList = nullptr;
    Bound b = bind("/x/1", PB_OP_BACKUP, PB_FSKIND_DFS);
    EXPECT_EQ(PB_KIND_INCLUDED, b.kind);
    EXPECT_EQ("BIGFILES", b.mc);
    EXPECT_EQ(PB_KIND_DEFAULT, bind("/x/1", PB_OP_BACKUP).kind);
}

TEST_F(BindTest, NamesLongerThanAnyPathAreMatchedWhole)
{
    setUpWith({"INCLUDE /long/*/end BIGFILES"});
    // 6 + 6000 + 4 gives 6010 characters. The pattern ends in /end, so adding one x must break the
    // match; a name cut short on the way would not tell the two apart.
    std::string name = "/long/" + std::string(6000, 'n') + "/end";
    EXPECT_EQ("BIGFILES", bind(name, PB_OP_BACKUP).mc);
    EXPECT_EQ("DEFAULT", bind(name + "x", PB_OP_BACKUP).mc);
}

TEST_F(BindTest, DirectoriesTakeTheDirectoryClasses)
{
    setUpWith({});
    Attrib a{};
    // The list runs ARCHONLY, BIGFILES, STANDARD. ARCHONLY is passed over for want of a backup
    // group, which makes BIGFILES the first candidate. For archive directories ARCHONLY does
    // qualify and wins from the head.
    pbDirBind(pol, &a, PB_OP_INCREMENTAL);
    EXPECT_EQ(PB_KIND_DEFAULT, pbGetBindKind(&a));
    ASSERT_NE(nullptr, a.mcEntry);
    // Equal backup retentions: the head of the list (received last) with a backup group wins.
    EXPECT_STREQ("BIGFILES", a.mcEntry->mcName);
    EXPECT_EQ(31u, a.cgId);
    Attrib d{};
    pbDirBindWithName(pol, "/ignored", &d, PB_OP_ARCHIVE);
    EXPECT_STREQ("ARCHONLY", d.mcEntry->mcName);
    EXPECT_EQ(42u, d.cgId);

    // No class with a backup copy group: no directory class.
    ASSERT_EQ(0u, load(cat({headerItems("A"), classItem("A", 7, archiveItem({}))})));
    Attrib n{};
    // Ids and kind start out wrong on purpose, so the zeros and EXCLUDED below can only come from
    // pbDirBind.
    n.mcId = n.cgId = 5;
    pbSetBindKind(&n, PB_KIND_INCLUDED);
    pbDirBind(pol, &n, PB_OP_BACKUP);
    EXPECT_EQ(PB_KIND_EXCLUDED, pbGetBindKind(&n));
    EXPECT_EQ(nullptr, n.mcEntry);
    EXPECT_EQ(0u, n.mcId);
    EXPECT_EQ(0u, n.cgId);
    EXPECT_EQ(0, pbIsConsideredExcluded(&n, PB_OP_ARCHIVE));
}

TEST_F(BindTest, SetMgmtClassBindsNamedClassesAndFallsBackToDefault)
{
    setUpWith({});
    struct Case {
        const char *name;
        int op;
        const char *mc;
        uint32 mcId, cgId;
    } cases[] = {
        {"BIGFILES", PB_OP_BACKUP, "BIGFILES", 3, 31},
        {"BIGFILES", PB_OP_ARCHIVE, "BIGFILES", 3, 32},
        {nullptr, PB_OP_BACKUP, "DEFAULT", 1, 21},
        {"DEFAULT", PB_OP_ARCHIVE, "DEFAULT", 1, 22},
        {"NOSUCH", PB_OP_BACKUP, "DEFAULT", 1, 21},
        {"ARCHONLY", PB_OP_INCREMENTAL, "ARCHONLY", 4, 0},
    };
    for (const Case &c : cases) {
        Attrib a{};
        // The kind is set beforehand to show that pbSetMgmtClass changes class and ids but leaves
        // the kind as it was.
        pbSetBindKind(&a, PB_KIND_SERVER);
        pbSetMgmtClass(pol, &a, c.name, c.op);
        ASSERT_NE(nullptr, a.mcEntry);
        EXPECT_STREQ(c.mc, a.mcEntry->mcName);
        EXPECT_EQ(c.mcId, a.mcId);
        EXPECT_EQ(c.cgId, a.cgId);
        EXPECT_EQ((uint32)PB_KIND_SERVER, pbGetBindKind(&a));
    }
}

TEST_F(BindTest, ConsideredExcluded)
{
    setUpWith({});
    // Both pointers belong to the loaded set, so no other set may be loaded while the table below
    // is in use.
    mcEntry_t *both = pol->psqGetMC(pol, "STANDARD", PSQ_PRIMARY);
    mcEntry_t *archOnly = pol->psqGetMC(pol, "ARCHONLY", PSQ_PRIMARY);
    struct Case {
        uint32 kind;
        mcEntry_t *mc;
        int op;
        int expect;
    } cases[] = {
        {PB_KIND_EXCLUDED, both, PB_OP_BACKUP, 1},
        {PB_KIND_HSM_EXCLUDED, both, PB_OP_SELDIRS, 1},
        {PB_KIND_DEFAULT, both, PB_OP_INCREMENTAL, 0},
        {PB_KIND_DEFAULT, archOnly, PB_OP_BACKUP, 1},
        {PB_KIND_DEFAULT, nullptr, PB_OP_BACKUP, 0},
        {PB_KIND_EXCLUDED, both, PB_OP_ARCHIVE, 0},   // archive ignores exclude statements
        {PB_KIND_DEFAULT, archOnly, PB_OP_ARCHIVE, 0},
        {PB_KIND_EXCLUDED, both, PB_OP_SPACEMGMT, 0},
        {PB_KIND_EXCLUDED, both, PB_OP_ARCHIVE2, 0},
    };
    // Two things exclude an object from the backup operations: an excluded kind, or a class that
    // lacks a backup group. No class at all does not count as a missing group, so DEFAULT with a
    // null class gives 0.
    for (const Case &c : cases) {
        Attrib a{};
        pbSetBindKind(&a, c.kind);
        a.mcEntry = c.mc;
        EXPECT_EQ(c.expect, pbIsConsideredExcluded(&a, c.op)) << "kind " << c.kind << " op " << c.op;
    }
    EXPECT_EQ(0, pbIsConsideredExcluded(nullptr, PB_OP_BACKUP));
}

TEST_F(BindTest, WithoutASetEverythingBindsToNoClass)
{
    // Only the statement is given and no set is loaded. Matching works without a set, so the kind
    // is INCLUDED, but there is no class to attach and both ids are written as 0 instead of
    // keeping the marker.
    ASSERT_EQ(0u, option("INCLUDE /a/* BIGFILES"));
    Bound b = bind("/a/1", PB_OP_BACKUP);
    EXPECT_EQ(PB_KIND_INCLUDED, b.kind);
    EXPECT_EQ("(null)", b.mc);
    EXPECT_EQ(0u, b.mcId);
    EXPECT_EQ(0u, b.cgId);
    b = bind("/b/1", PB_OP_ARCHIVE);
    EXPECT_EQ("(null)", b.mc);
    EXPECT_EQ(0u, b.cgId);
}

}  // namespace
