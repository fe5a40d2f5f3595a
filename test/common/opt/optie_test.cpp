// Include/exclude statements, directory and file-space excludes, environment expansion and the name lists.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include "common/mem/hvkem.h"
#include "common/opt/optie.h"
#include "common/opt/optobj.h"
#include "common/opt/optvalid.h"
#include "common/ut/hvrc.h"
#include "common/ut/matchx.h"
#include "common/ut/vequtil.h"
#include "heapcount.h"
#include "optguards.h"

// Checks how list-type options are parsed, stored and matched. Statements enter through fileLine
// or optTestValidate, and the tests then walk the linked lists in obj->values: include/exclude
// entries and directory excludes stand newest first, names stand in the order given. Compiled
// patterns are run through the real matcher. For file systems, FakeFs stands in for the platform
// until TearDown removes it, and the last test asks the real machine. Several tests pass store 0,
// which must give the same return code as storing but change no list.
static const char trSrcFile[] = "optie_test.cpp";

namespace {

struct Stmt {
    int32 mode;
    int32 func;
    std::string pattern;
    std::string mc;     // "(null)" for no class text
    int32 line;
};

std::vector<Stmt> statements(optionObject *obj)
{
    // Copies the list from its head, so index 0 is the statement tried first. Null texts become
    // "(null)", which keeps an exclude without a class apart from an include whose class text is
    // empty.
    std::vector<Stmt> out;
    for (OptInclExcl_t *e = obj->values->fileInExList; e != nullptr; e = e->nextP)
        out.push_back({e->mode, e->func, e->rawForm ? e->rawForm : "(null)",
                       e->mcInfo.mcName ? e->mcInfo.mcName : "(null)", e->lineNumber});
    return out;
}

std::vector<std::string> names(const FSnameEntry_t *head)
{
    std::vector<std::string> out;
    for (; head != nullptr; head = head->nextP)
        out.push_back(head->name);
    return out;
}

// Statement as an options-file line would give it, with a line number as context.
RetCode fileLine(optionObject *obj, const std::string &statement, int32 line, int store = 1)
{
    // GetToken moves the cursor past the keyword and optValidateOption reads the rest from there,
    // so both work on a private copy that can be written to.
    std::string copy = statement;
    char keyword[OPT_KEYWORD_BUF_SIZE];
    char *cursor = copy.data();
    if (GetToken(&cursor, keyword, sizeof keyword) != RC_OK)
        return RC_OPT_ERROR;
    return optValidateOption(obj, cursor, keyword, line, store, OPT_SRC_FILE);
}

class OptStatements : public ::testing::Test {
protected:
    optionObject *obj = nullptr;
    void SetUp() override
    {
        obj = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(obj, nullptr);
    }
    void TearDown() override { delete_optionObject(obj); }
};

TEST_F(OptStatements, LastStatementReadIsTriedFirst)
{
    EXPECT_EQ(fileLine(obj, "EXCLUDE /tmp/*", 1), 0u);
    EXPECT_EQ(fileLine(obj, "INCLUDE /tmp/keep", 2), 0u);
    EXPECT_EQ(fileLine(obj, "EXCLUDE.BACKUP /tmp/*", 3), 0u);
    EXPECT_EQ(fileLine(obj, "EXCLUDE.SPACEMGMT /tmp/*", 4), 0u);
    std::vector<Stmt> s = statements(obj);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].func, OPT_IE_FUNC_SPACEMGMT);
    EXPECT_EQ(s[1].func, OPT_IE_FUNC_BACKUP);
    EXPECT_EQ(s[2].mode, OPT_IE_INCLUDE);
    EXPECT_EQ(s[2].pattern, "/tmp/keep");
    EXPECT_EQ(s[2].mc, "");
    EXPECT_EQ(s[2].line, 2);
    EXPECT_EQ(s[3].mode, OPT_IE_EXCLUDE);
    EXPECT_EQ(s[3].func, OPT_IE_FUNC_ALL);
    EXPECT_EQ(s[3].mc, "(null)");
    EXPECT_EQ(s[3].line, 0);
    EXPECT_EQ(obj->values->fileInExList->source, OPT_SRC_FILE);
    EXPECT_EQ(obj->priv->hitInclExcl, 1);
    // The compiled pattern is the one the matcher reads.
    mxSpecialChars_t set;
    ASSERT_EQ(mxSetSpecialChars(MX_SET_UNIX, &set), 0u);
    // Two steps from the head, past the SPACEMGMT and BACKUP excludes, lies the include of
    // /tmp/keep.
    OptInclExcl_t *incl = obj->values->fileInExList->nextP->nextP;
    EXPECT_EQ(mxMatch(incl->pattern, "/tmp/keep", &set), 1);
    EXPECT_EQ(mxMatch(incl->pattern, "/tmp/other", &set), 0);
}

TEST_F(OptStatements, DuplicatesAreDroppedAndNeverRebindAnotherStatement)
{
    EXPECT_EQ(fileLine(obj, "EXCLUDE /a/*", 1), 0u);
    EXPECT_EQ(fileLine(obj, "EXCLUDE /a/*", 2), 0u);
    EXPECT_EQ(statements(obj).size(), 1u);
    EXPECT_EQ(fileLine(obj, "EXCLUDE.FILE /a/*", 3), 0u);   // same kind and function
    EXPECT_EQ(statements(obj).size(), 1u);
    EXPECT_EQ(fileLine(obj, "EXCLUDE.BACKUP /a/*", 4), 0u);
    EXPECT_EQ(fileLine(obj, "EXCLUDE /A/*", 5), 0u);        // case is kept and compared
    EXPECT_EQ(statements(obj).size(), 3u);
    // Takes the address of the head and leaves the list empty, so the counts below start from
    // zero.
    optFreeInclExclList(&obj->values->fileInExList);

    EXPECT_EQ(fileLine(obj, "INCLUDE /a/* MC1", 10), 0u);
    EXPECT_EQ(fileLine(obj, "INCLUDE /b/* mc2", 11), 0u);
    EXPECT_EQ(fileLine(obj, "INCLUDE /a/* MC3", 12), 0u);
    std::vector<Stmt> s = statements(obj);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].pattern, "/b/*");
    EXPECT_EQ(s[0].mc, "MC2");
    EXPECT_EQ(s[0].line, 11);
    EXPECT_EQ(s[1].pattern, "/a/*");
    EXPECT_EQ(s[1].mc, "MC1");
    EXPECT_EQ(s[1].line, 10);

    // The method reports what it kept.
    OptInclExcl_t *added = (OptInclExcl_t *)1;
    // The pointer starts as a non-null dummy, so a null afterwards proves that the method wrote
    // it. A duplicate counts as success, with nothing added to report.
    EXPECT_EQ(obj->optAddIncludeExcludeEntry(obj, 1, "/b/*", OPT_IE_INCLUDE, OPT_IE_FUNC_ALL,
                                             &added),
              0u);
    EXPECT_EQ(added, nullptr);
    EXPECT_EQ(obj->optAddIncludeExcludeEntry(obj, 1, "/c/*", OPT_IE_INCLUDE, OPT_IE_FUNC_ALL,
                                             &added),
              0u);
    // A new entry is reported by its address, which is also the new head of the list.
    EXPECT_EQ(added, obj->values->fileInExList);
    EXPECT_EQ(obj->optAddIncludeExcludeEntry(obj, 0, "/d/*", OPT_IE_INCLUDE, OPT_IE_FUNC_ALL,
                                             &added),
              0u);
    EXPECT_EQ(added, nullptr);
    EXPECT_EQ(statements(obj).size(), 3u);
}

TEST_F(OptStatements, PatternsAndClassesAsWritten)
{
    EXPECT_EQ(fileLine(obj, "INCLUDE /home/* mymc", 1), 0u);
    EXPECT_EQ(statements(obj)[0].mc, "MYMC");
    // Single and double quotes both allow blanks inside a word. The class is folded to upper case,
    // the pattern is not.
    EXPECT_EQ(fileLine(obj, "INCLUDE '/my dir/*' \"long class\"", 2), 0u);
    EXPECT_EQ(statements(obj)[0].pattern, "/my dir/*");
    EXPECT_EQ(statements(obj)[0].mc, "LONG CLASS");
    EXPECT_EQ(fileLine(obj, "EXCLUDE /Mixed/Case", 3), 0u);
    EXPECT_EQ(statements(obj)[0].pattern, "/Mixed/Case");
    // Three statements are stored by now; the refused ones below must leave that number alone.
    const size_t kept = statements(obj).size();

    // Refused statements leave the lists as they were.
    struct Case {
        const char *statement;
        RetCode rc;
    } cases[] = {
        {"INCLUDE '/my dir/*", RC_OPT_QUOTE},
        {"INCLUDE /x/* 'MC", RC_OPT_QUOTE},
        {"EXCLUDE", RC_OPT_ERROR},
        {"EXCLUDE /a/...", RC_OPT_PAT_OPEN_END},
        {"EXCLUDE /a/...b", RC_PAT_DOTS_NO_SEP_AFTER},
        {"EXCLUDE /a.../b", RC_PAT_DOTS_NO_SEP_BEFORE},
        {"EXCLUDE.DIR /a/...", RC_OPT_PAT_OPEN_END},
    };
    for (const Case &c : cases) {
        // Check first, then store: both ways must refuse with the same code, so a statement that
        // passes the check is not turned down later for its form.
        EXPECT_EQ(fileLine(obj, c.statement, 9, 0), c.rc) << c.statement;
        EXPECT_EQ(fileLine(obj, c.statement, 9), c.rc) << c.statement;
        EXPECT_EQ(statements(obj).size(), kept) << c.statement;
    }
    // The refused EXCLUDE.DIR would have gone to this list, which the count in the loop does not
    // cover.
    EXPECT_EQ(obj->values->dirExList, nullptr);

    // A pattern of 1023 bytes is the longest.
    std::string longest = "/" + std::string(1022, 'p');
    // The slash and 1022 letters make 1023 bytes; the added x makes 1024, which is refused
    // outright and not cut to fit.
    EXPECT_EQ(fileLine(obj, "EXCLUDE " + longest + "x", 9), RC_OPT_ERROR);
    EXPECT_EQ(fileLine(obj, "EXCLUDE " + longest, 9), 0u);
    EXPECT_EQ(statements(obj)[0].pattern, longest);

    // Only checking adds nothing.
    EXPECT_EQ(fileLine(obj, "INCLUDE /check/* MC", 9, 0), 0u);
    // The one addition is the 1023-byte pattern.
    EXPECT_EQ(statements(obj).size(), kept + 1);
    EXPECT_EQ(obj->priv->sourceTable[OPT_INCLUDE], OPT_SRC_FILE);
}

TEST_F(OptStatements, DirectoryAndFileSpaceExcludes)
{
    EXPECT_EQ(fileLine(obj, "EXCLUDE.DIR /home/*/cache", 1), 0u);
    EXPECT_EQ(fileLine(obj, "EXCLUDE.DIR /proj/tmp", 2), 0u);
    EXPECT_EQ(fileLine(obj, "EXCLUDE.FS /mnt/.../scratch", 3), 0u);
    // Directory and file-space excludes have lists of their own and leave the include/exclude list
    // empty.
    EXPECT_EQ(obj->values->fileInExList, nullptr);
    mxSpecialChars_t set;
    ASSERT_EQ(mxSetSpecialChars(MX_SET_UNIX, &set), 0u);
    // Newest first; a directory pattern matches the directory itself, below which the walk
    // then does not go.
    OptDirExcl_t *d = obj->values->dirExList;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(mxMatch(d->pattern, "/proj/tmp", &set), 1);
    EXPECT_EQ(mxMatch(d->pattern, "/proj/tmpx", &set), 0);
    ASSERT_NE(d->nextP, nullptr);
    EXPECT_EQ(mxMatch(d->nextP->pattern, "/home/ann/cache", &set), 1);
    EXPECT_EQ(d->nextP->nextP, nullptr);

    // A result of 0 means excluded and 3 means not excluded. The "..." stands for any number of
    // directories, including none, so /mnt/scratch matches too.
    EXPECT_EQ(obj->optCheckFsExclude(obj, "/mnt/a/b/scratch"), 0u);
    EXPECT_EQ(obj->optCheckFsExclude(obj, "/mnt/scratch"), 0u);
    EXPECT_EQ(obj->optCheckFsExclude(obj, "/home"), 3u);
    // Without an object there are no excludes to match, and the answer is 3 again.
    EXPECT_EQ(optCheckFsExclude(nullptr, "/home"), 3u);
}

TEST(OptStatementsOwn, ObjectWithoutReadDefaultsStillCompiles)
{
    // Creating and deleting one object first keeps one-time allocations out of the count taken
    // next.
    delete_optionObject(new_optionObject(ctCLAPI, nullptr));
    uint32 before = HeapBusyBlocks();
    optionObject *obj = new_optionObject(ctCLAPI, nullptr);
    ASSERT_NE(obj, nullptr);
    // AddIncludeExcludeEntry has no object parameter and works on the global optionObjectP, so the
    // test points that at its own object for the call.
    optionObject *savedP = optionObjectP;
    optionObjectP = obj;
    // Clears the special characters to play an object that never had them set; the pattern must
    // still compile to one the Unix matcher reads.
    memset(&obj->priv->specialChars, 0, sizeof obj->priv->specialChars);
    EXPECT_EQ(AddIncludeExcludeEntry("/var/cache/*", OPT_IE_EXCLUDE, OPT_IE_FUNC_BACKUP), 0u);
    mxSpecialChars_t set;
    ASSERT_EQ(mxSetSpecialChars(MX_SET_UNIX, &set), 0u);
    ASSERT_NE(obj->values->fileInExList, nullptr);
    EXPECT_EQ(mxMatch(obj->values->fileInExList->pattern, "/var/cache/x", &set), 1);
    EXPECT_EQ(obj->values->fileInExList->source, 0);
    // Put back before the delete, so the global does not keep pointing at a freed object.
    optionObjectP = savedP;
    delete_optionObject(obj);
    EXPECT_EQ(HeapBusyBlocks(), before);
}

// ---------------------------------------------------------------------------------------------

class EnvVar {
public:
    // Keeps just the pointer to the name, which must outlive the guard; string literals do.
    EnvVar(const char *name, const std::string &value) : name_(name) { setenv(name, value.c_str(), 1); }
    // Removes the variable rather than restoring an earlier value, which suits names used by these
    // tests alone.
    ~EnvVar() { unsetenv(name_); }

private:
    const char *name_;
};

TEST(OptEnvString, Expansion)
{
    EnvVar a("HVTEST_OPTIE_A", "/u/x");
    // The lengths are chosen around a limit of 1023 characters plus the terminator: 600 from this
    // value and 423 literal letters fit exactly, and with 424 the result is refused.
    EnvVar b("HVTEST_OPTIE_B", std::string(600, 'b'));
    EnvVar big("HVTEST_OPTIE_BIG", std::string(1024, 'c'));
    EnvVar edge("HVTEST_OPTIE_EDGE", std::string(1023, 'd'));
    unsetenv("HVTEST_OPTIE_UNSET");
    // In the third column is the text left in the buffer, on failure too. A value goes in whole or
    // not at all: two of 600 with a blank between need 1201, so the first and the blank remain.
    // Literal text is copied up to the limit before the error. A lone $ disappears and $$ gives
    // one.
    struct Case {
        std::string in;
        RetCode rc;
        std::string out;
    } cases[] = {
        {"${HVTEST_OPTIE_A}/sub", 0, "/u/x/sub"},
        {"pre${HVTEST_OPTIE_A}${HVTEST_OPTIE_A}", 0, "pre/u/x/u/x"},
        {"a$b", 0, "ab"},
        {"cost $$5", 0, "cost $5"},
        {"end$", 0, "end"},
        {"${HVTEST_OPTIE_UNSET}", RC_ENV_VAR_UNSET, ""},
        {"/a${HVTEST_OPTIE_A", RC_OPT_ERROR, "/a"},
        // A value that does not fit is refused, never cut.
        {"${HVTEST_OPTIE_BIG}", RC_OPT_ERROR, ""},
        {"${HVTEST_OPTIE_EDGE}", 0, std::string(1023, 'd')},
        {"/${HVTEST_OPTIE_EDGE}", RC_OPT_ERROR, "/"},
        {"${HVTEST_OPTIE_B} ${HVTEST_OPTIE_B}", RC_OPT_ERROR, std::string(600, 'b') + " "},
        {"${HVTEST_OPTIE_B}" + std::string(423, 'e'), 0, std::string(600, 'b') + std::string(423, 'e')},
        {"${HVTEST_OPTIE_B}" + std::string(424, 'e'), RC_OPT_ERROR,
         std::string(600, 'b') + std::string(423, 'e')},
    };
    for (const Case &c : cases) {
        char out[OPT_TOKEN_MAX];
        // Filling the buffer with Z makes a missing terminator visible, since the comparison would
        // then run on into the filler.
        memset(out, 'Z', sizeof out);
        EXPECT_EQ(optGetEnvString(nullptr, c.in.c_str(), out, sizeof out), c.rc) << c.in;
        EXPECT_EQ(std::string(out), c.out) << c.in;
    }
    char small[4];
    EXPECT_EQ(optGetEnvString(nullptr, "abc", small, sizeof small), 0u);
    EXPECT_STREQ(small, "abc");
    // Four letters need five bytes with the terminator, one more than the buffer has.
    EXPECT_EQ(optGetEnvString(nullptr, "abcd", small, sizeof small), RC_OPT_ERROR);
    EXPECT_EQ(optGetEnvString(nullptr, nullptr, small, sizeof small), RC_INVALID_PARM);
}

// ---------------------------------------------------------------------------------------------

// Answers of the platform that the name lists ask for.
struct FakeFs {
    // The platform calls are plain function pointers without a context argument, so the tables
    // they answer from have to be static.
    static inline std::vector<std::string> fsList;
    static inline std::map<std::string, std::pair<RetCode, uint16>> objects;
    static inline std::map<std::string, std::string> resolved;

    static char **getFSList(uint32 mask)
    {
        EXPECT_EQ(mask, 1u);
        if (fsList.empty())
            return nullptr;
        // One slot more than there are names stays zero from the calloc and ends the array. The
        // array and the strings come from the HV_ allocator and belong to the caller; the block
        // count in LocalFileSystemsFollowTheExplicitOnes fails if they are not freed.
        char **a = (char **)HV_CALLOC(fsList.size() + 1, sizeof(char *));
        for (size_t i = 0; i < fsList.size(); i++)
            a[i] = HV_STRDUP(fsList[i].c_str());
        return a;
    }
    static RetCode getObjectKind(const char *name, int, uint16 *kind)
    {
        // A name missing from the table plays a path that does not exist. The kind is then left
        // unset, so callers must look at the return code first.
        auto it = objects.find(name);
        if (it == objects.end())
            return RC_FILE_NOT_FOUND;
        *kind = it->second.second;
        return it->second.first;
    }
    static RetCode resolvePath(const char *name, char *out, size_t size)
    {
        // A path without an entry resolves to itself, like one that has no links in it. An entry
        // with an empty target makes the call fail.
        auto it = resolved.find(name);
        snprintf(out, size, "%s", it != resolved.end() ? it->second.c_str() : name);
        return it != resolved.end() && it->second.empty() ? RC_ACCESS_DENIED : RC_OK;
    }
};

class OptNameLists : public ::testing::Test {
protected:
    optionObject *obj = nullptr;
    void SetUp() override
    {
        // Static tables outlive a test, so each test has to start by emptying them.
        FakeFs::fsList.clear();
        FakeFs::objects.clear();
        FakeFs::resolved.clear();
        optFsPlatform_t p = {FakeFs::getFSList, FakeFs::getObjectKind, FakeFs::resolvePath};
        optSetFsPlatform(&p);
        obj = new_optionObject(ctCLBackup, nullptr);
        ASSERT_NE(obj, nullptr);
    }
    void TearDown() override
    {
        delete_optionObject(obj);
        // Ends the use of the fakes; OptNameListsReal below depends on the real answers.
        optSetFsPlatform(nullptr);
    }
};

TEST_F(OptNameLists, DomainStatements)
{
    EnvVar home("HVTEST_OPTIE_HOME", "/u/x");
    unsetenv("HVTEST_OPTIE_UNSET");
    clientOptions *v = obj->values;
    // Commas and blanks both separate names. The next statement repeats /home and must not add it
    // again.
    EXPECT_EQ(optTestValidate(obj, "DOMAIN /home, /usr"), 0u);
    EXPECT_EQ(optTestValidate(obj, "DOMAIN /home"), 0u);
    EXPECT_EQ(optTestValidate(obj, "DOMAIN ${HVTEST_OPTIE_HOME} '/with blank'"), 0u);
    // An unset variable is not an error here, but the whole statement is passed over: /never is
    // missing from the list below.
    EXPECT_EQ(optTestValidate(obj, "DOMAIN ${HVTEST_OPTIE_UNSET} /never"), 0u);
    // The error comes after /a has been read, yet /a is not stored either.
    EXPECT_EQ(optTestValidate(obj, "DOMAIN /a '/b"), RC_OPT_QUOTE);
    EXPECT_EQ(optTestValidate(obj, "DOMAIN /a ${HVTEST_OPTIE_HOME"), RC_OPT_ERROR);
    EXPECT_EQ(optTestValidate(obj, "DOMAIN /checked", 0), 0u);
    EXPECT_EQ(names(v->domainList),
              (std::vector<std::string>{"/home", "/usr", "/u/x", "/with blank"}));
    // ALL-LOFS and ALL-LOCAL are flags, never names.
    EXPECT_EQ(optTestValidate(obj, "DOMAIN all-lofs ALL-LOCAL"), 0u);
    EXPECT_EQ(v->allLofs, 1);
    EXPECT_EQ(obj->priv->gotAllLocal, 1);
    EXPECT_EQ(names(v->domainList).size(), 4u);
    EXPECT_EQ(optTestValidate(obj, "DOMAIN ALL-LOC"), 0u);   // not the whole word: a name
    EXPECT_EQ(names(v->domainList).back(), "ALL-LOC");
}

TEST_F(OptNameLists, LocalFileSystemsFollowTheExplicitOnes)
{
    // The fixture's object goes first, so the count below is taken with no option object of this
    // test alive.
    delete_optionObject(obj);
    uint32 before = HeapBusyBlocks();
    obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    clientOptions *v = obj->values;
    optPrivate_t *p = obj->priv;
    FakeFs::fsList = {"/", "/tmp", "/home", "/vrm", "/extra"};
    // One explicit name and the flag; the local names are fetched later by optGetLocalFS.
    EXPECT_EQ(optTestValidate(obj, "DOMAIN /extra ALL-LOCAL"), 0u);
    p->GetAllLocal = 1;
    // Marks the last explicit entry. The list holds just /extra, so its head is also its end;
    // local names go in behind this entry.
    p->LastNotAllLocal = v->domainList;
    EXPECT_EQ(obj->optGetLocalFS(obj), 0u);
    p->localFSAdded = 1;
    // From the mount table, /tmp and /vrm are left out, and /extra is not listed twice because it
    // was named explicitly.
    EXPECT_EQ(names(v->domainList), (std::vector<std::string>{"/extra", "/", "/home"}));
    EXPECT_EQ(p->GetAllLocal, 0);

    // Again with another mount table: the appended names are replaced, the explicit one stays.
    FakeFs::fsList = {"/", "/data"};
    // Everything behind the marked entry is dropped before the new names go in: /home disappears
    // and /data arrives.
    EXPECT_EQ(obj->optGetLocalFS(obj), 0u);
    EXPECT_EQ(names(v->domainList), (std::vector<std::string>{"/extra", "/", "/data"}));
    // Without explicit entries the whole list is the local one.
    optFreeNameList(&v->domainList);
    // The marked entry has just been freed with the list, so the pointer must not survive it. Null
    // means that there are no explicit names.
    p->LastNotAllLocal = nullptr;
    FakeFs::fsList.clear();
    EXPECT_EQ(obj->optGetLocalFS(obj), 0u);
    EXPECT_EQ(v->domainList, nullptr);
    FakeFs::fsList = {"/home"};
    EXPECT_EQ(obj->optGetLocalFS(obj), 0u);
    EXPECT_EQ(names(v->domainList), (std::vector<std::string>{"/home"}));
    delete_optionObject(obj);
    obj = nullptr;
    EXPECT_EQ(HeapBusyBlocks(), before);
    // Gives TearDown an object to delete.
    obj = new_optionObject(ctCLBackup, nullptr);
}

TEST_F(OptNameLists, MountPointsByObjectKind)
{
    const uint16 dir = OPT_OBJ_DIR | OPT_MNT_NONE;
    const uint16 mnt = OPT_OBJ_DIR | OPT_MNT_MOUNTPOINT;
    const uint16 autom = OPT_OBJ_DIR | OPT_MNT_AUTOMOUNT;
    FakeFs::objects = {
        {"/home/proj", {0, dir}},   {"/home", {0, mnt}},      {"/net/a", {0, autom}},
        {"/etc/passwd", {0, OPT_OBJ_FILE | OPT_MNT_NONE}},  {"/secret", {RC_ACCESS_DENIED, 0}},
        {"/busy", {RC_IO_ERROR, 0}}, {"/link/proj", {0, dir}}, {"/dead", {0, dir}},
    };
    FakeFs::resolved = {{"/link/proj", "/real/proj"}, {"/dead", ""}};
    clientOptions *v = obj->values;
    // Names that do not qualify are skipped and the statement still succeeds. Only /home/proj is a
    // plain directory that resolves to itself; the others are a mount point, an automount, a file,
    // three failed lookups, a link to another path and a path that cannot be resolved.
    EXPECT_EQ(optTestValidate(obj,
                              "VIRTUALMOUNTPOINT /home/proj,/home,/net/a,/etc/passwd,/secret,"
                              "/busy,/missing,/link/proj,/dead"),
              0u);
    EXPECT_EQ(names(v->fileSpaceList), (std::vector<std::string>{"/home/proj"}));
    // FILESPACE feeds the same list as VIRTUALMOUNTPOINT, so the repeated name is dropped.
    EXPECT_EQ(optTestValidate(obj, "FILESPACE /home/proj"), 0u);
    EXPECT_EQ(names(v->fileSpaceList).size(), 1u);
    // Following links, a directory reached through one is a file space too.
    v->followsymbolic = 1;
    // The link is stored under the name given, not its target /real/proj. A path that cannot be
    // resolved stays out even when links are followed.
    EXPECT_EQ(optTestValidate(obj, "FILESPACE /link/proj /dead"), 0u);
    EXPECT_EQ(names(v->fileSpaceList), (std::vector<std::string>{"/home/proj", "/link/proj"}));

    // Here the test is the reverse: only the automount qualifies, while the mount point, the plain
    // directory and the missing name are skipped.
    EXPECT_EQ(optTestValidate(obj, "AUTOMOUNT /net/a /home /home/proj /missing"), 0u);
    EXPECT_EQ(names(v->automountList), (std::vector<std::string>{"/net/a"}));
    // A refused statement stores none of its names.
    EXPECT_EQ(optTestValidate(obj, "AUTOMOUNT /net/a /net/b 'open"), RC_OPT_QUOTE);
    // The name has 1103 characters, over the limit of 1023 for one word.
    EXPECT_EQ(optTestValidate(obj, "FILESPACE /x/" + std::string(1100, 'y')), RC_OPT_ERROR);
    EXPECT_EQ(names(v->automountList).size(), 1u);
}

TEST(OptNameListsReal, DirectoriesOfThisMachine)
{
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvoptie.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    char real[PATH_MAX];
    // The temporary directory may itself be reached through a link. Names built on that path would
    // not equal their resolved form and would be skipped, so the test builds on the resolved one.
    ASSERT_NE(realpath(pattern.c_str(), real), nullptr);
    std::string dir = real;
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(symlink((dir + "/sub").c_str(), (dir + "/link").c_str()), 0);
    FILE *f = fopen((dir + "/file").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);

    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    // Five names, of which the first alone is a directory, not a mount point, and spelled exactly
    // as it resolves.
    std::string st = "FILESPACE " + dir + "/sub " + dir + "/link " + dir + "/file / " + dir +
                     "/sub/../sub";
    EXPECT_EQ(optTestValidate(obj, st), 0u);
    // Only the directory named as it resolves: not the link to it, the file, the root (a
    // file system of its own) or a name with ".." in it.
    EXPECT_EQ(names(obj->values->fileSpaceList), (std::vector<std::string>{dir + "/sub"}));
    delete_optionObject(obj);
    std::filesystem::remove_all(pattern);
}

}  // namespace
