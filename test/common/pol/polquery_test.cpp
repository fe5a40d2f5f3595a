// Policy-set query: the verbs sent, the item stream read into a set, damaged answers, overrides and statement classes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <random>
#include "common/cu/cucvt.h"
#include "common/nls/veqnls.h"
#include "common/opt/optlist.h"
#include "common/opt/opttable.h"
#include "polset.h"

// These tests script the server's side of a policy query, run it, and check the verbs sent and the
// set built from the answer. Sets are streams of nested items, each with a two-byte length that
// counts its own four-byte header, a two-byte type and the data, high byte first. A successful
// load replaces the set and resolves include statements and overrides against it, so class
// pointers kept from an earlier load must not be followed afterwards. Damaged answers, broken
// exchanges and bad overrides each leave a different state behind, and the tests tell these apart.
static const char trSrcFile[] = "polquery_test.cpp";

namespace {

TEST_F(PolicyTest, ReadsTheWholeSetAndSendsTheQueryForTheOwnNode)
{
    ASSERT_EQ(0u, load(standardSet()));

    ASSERT_EQ(2u, gPlayer.fromClient.size());
    // Each verb begins with its own length. The second one has 0x000D, or 13: eight bytes in front
    // of the name and five for NODE1, whose length is the 5 just before it.
    EXPECT_EQ((Bytes{0x00, 0x04, 0x12, 0xA5}), gPlayer.fromClient[0]);
    EXPECT_EQ(cat({Bytes{0x00, 0x0D, 0xA0, 0xA5, 0, 0, 0, 5}, txt("NODE1")}), gPlayer.fromClient[1]);

    polHdr_t *h = pol->psqGetPolHdr(pol, PSQ_PRIMARY);
    ASSERT_NE(nullptr, h);
    EXPECT_STREQ("STANDARD", h->domainName);
    EXPECT_STREQ("ACTIVE", h->policySetName);
    EXPECT_STREQ("STANDARD", h->defaultMCName);
    // The seven bytes are compared raw, so the field must hold them in the order received, with no
    // padding and no byte swap of the leading pair.
    EXPECT_EQ((Bytes{0x07, 0xD0, 1, 2, 3, 4, 5}), Bytes((uint8 *)&h->actDate, (uint8 *)&h->actDate + 7));
    EXPECT_EQ(1u, h->defaultMCId);
    EXPECT_EQ(9u, h->graceMCId);
    EXPECT_EQ(30u, h->graceBackRet);
    EXPECT_EQ(365u, h->graceArchRet);
    // The DEFAULT record is not counted: the three are STANDARD, BIGFILES and ARCHONLY, each with
    // a name of eight characters.
    EXPECT_EQ(3u, h->numMC);
    EXPECT_EQ(8u, h->maxMCNameLen);
    EXPECT_EQ(1u, h->hasBackupCG);
    EXPECT_EQ(1u, h->hasArchiveCG);

    // Pushed at the head: the list runs backwards.
    std::vector<std::string> order;
    for (mcEntry_t *mc = h->mcList; mc != nullptr; mc = mc->next)
        order.push_back(mc->mcName);
    EXPECT_EQ((std::vector<std::string>{"ARCHONLY", "BIGFILES", "STANDARD"}), order);

    mcEntry_t *big = pol->psqGetMC(pol, "BIGFILES", PSQ_PRIMARY);
    ASSERT_NE(nullptr, big);
    EXPECT_EQ(3u, big->mcId);
    EXPECT_STREQ("BIGFILES class", big->description);
    EXPECT_EQ(3u, big->smTechnique);
    ASSERT_NE(nullptr, big->bcg);
    EXPECT_EQ(31u, big->bcg->cgId);
    EXPECT_EQ(2u, big->bcg->verExists);
    EXPECT_EQ(1u, big->bcg->verDeleted);
    EXPECT_EQ(30u, big->bcg->retExtra);
    EXPECT_EQ(60u, big->bcg->retOnly);
    EXPECT_EQ(2u, big->bcg->serialization);
    EXPECT_EQ(1u, big->bcg->mode);
    EXPECT_STREQ("BIGPOOL", big->bcg->destination);
    ASSERT_NE(nullptr, big->acg);
    EXPECT_EQ(32u, big->acg->cgId);
    EXPECT_EQ(365u, big->acg->retention);
    EXPECT_STREQ("BIGARCHPOOL", big->acg->destination);
    EXPECT_EQ(nullptr, pol->psqGetMC(pol, "ARCHONLY", PSQ_PRIMARY)->bcg);
    // Lookup by name is case-sensitive. Names from options match only because they are folded to
    // upper case before they are looked up.
    EXPECT_EQ(nullptr, pol->psqGetMC(pol, "bigfiles", PSQ_PRIMARY));

    // The DEFAULT record copies the default class under the default-class id.
    for (const char *name : {(const char *)nullptr, "", "DEFAULT"}) {
        mcEntry_t *def = pol->psqGetMC(pol, name, PSQ_PRIMARY);
        ASSERT_NE(nullptr, def);
        EXPECT_STREQ("DEFAULT", def->mcName);
        EXPECT_EQ(1u, def->mcId);
        EXPECT_EQ(21u, def->bcg->cgId);
        // The DEFAULT record stands outside the class list, so a walk over mcList does not meet it
        // and its next pointer stays null.
        EXPECT_EQ(nullptr, def->next);
    }
    EXPECT_EQ(2u, pol->psqGetMC(pol, "STANDARD", PSQ_PRIMARY)->mcId);

    // Id 1 leads to the DEFAULT record, while the class it was copied from keeps its own id 2. An
    // id that nothing claims still yields an entry, named <Unknown>, so callers with a set loaded
    // need no null check here.
    EXPECT_STREQ("DEFAULT", pol->psqGetMC_N(pol, 1, PSQ_PRIMARY)->mcName);
    EXPECT_STREQ("BIGFILES", pol->psqGetMC_N(pol, 3, PSQ_PRIMARY)->mcName);
    EXPECT_STREQ("<Grace Period>", pol->psqGetMC_N(pol, 9, PSQ_PRIMARY)->mcName);
    EXPECT_EQ(9u, pol->psqGetMC_N(pol, 9, PSQ_PRIMARY)->mcId);
    EXPECT_STREQ("<Unknown>", pol->psqGetMC_N(pol, 77, PSQ_PRIMARY)->mcName);
    EXPECT_STREQ("<Grace Period>", pol->psqGetMCName(pol, 9, PSQ_PRIMARY));
    EXPECT_STREQ("ARCHONLY", pol->psqGetMCName(pol, 4, PSQ_PRIMARY));
    EXPECT_STREQ("<Unknown>", pol->psqGetMCName(pol, 0, PSQ_PRIMARY));

    // The names come sorted and end with a null pointer, unlike mcList, which is in reverse order
    // of arrival. The caller releases the result with a single HV_FREE.
    char **names = pol->psqGetMCList(pol, PSQ_PRIMARY);
    ASSERT_NE(nullptr, names);
    EXPECT_STREQ("ARCHONLY", names[0]);
    EXPECT_STREQ("BIGFILES", names[1]);
    EXPECT_STREQ("STANDARD", names[2]);
    EXPECT_EQ(nullptr, names[3]);
    HV_FREE(names);

    // With no other node's set, which 1 reads the primary one.
    EXPECT_EQ(h, pol->psqGetPolHdr(pol, PSQ_SECONDARY));
}

TEST_F(PolicyTest, GraceIdWinsOverAClassWithTheSameIdAndUnknownTypesAreSkipped)
{
    // Unknown types are placed on all three levels: 1999 beside the header items, 3999 and 4444
    // inside a class, 4999 inside a copy group. 4444 has no data at all, so its length is just the
    // four header bytes. The second class shares id 9 with the grace period: lookup by id prefers
    // the grace entry, lookup by name still reaches the class.
    Bytes set = cat({item(1999, txt("future")), headerItems(),
                     classItem("STANDARD", 2, cat({item(3999, {1, 2, 3}), backupItem({}), item(4444, {})})),
                     classItem("GRACEFUL", 9,
                               item(4000, cat({item(4080, be16(5)), item(4020, be32(91)), item(4999, {9})})))});
    ASSERT_EQ(0u, load(set));
    EXPECT_STREQ("<Grace Period>", pol->psqGetMCName(pol, 9, PSQ_PRIMARY));
    mcEntry_t *graceful = pol->psqGetMC(pol, "GRACEFUL", PSQ_PRIMARY);
    ASSERT_NE(nullptr, graceful);
    EXPECT_EQ(91u, graceful->bcg->cgId);
    EXPECT_EQ(0u, graceful->bcg->retExtra);   // 4080 belongs to archive groups only
}

TEST_F(PolicyTest, TextsComeBackFromAnEbcdicServer)
{
    // This must come before the load, since the code set governs both the node name sent and the
    // texts received.
    sess->sessSetUint8(sess, SATTR_CODESET, CS_EBCDIC);
    auto ebcdic = [](const std::string &s) {
        Bytes b = txt(s);
        Cvt2ServerCS(CS_EBCDIC, b.data(), (uint32)b.size());
        return b;
    };
    // A minimal set: default class name and id, then one class with only a name and an id. The two
    // names would match each other even unconverted, so it is the lookup of STD below that shows
    // the conversion took place.
    Bytes set = cat({item(2040, ebcdic("STD")), item(2050, be32(1)),
                     item(3000, cat({item(3010, ebcdic("STD")), item(3020, be32(2))}))});
    ASSERT_EQ(0u, load(set, "NODE1"));
    EXPECT_NE(nullptr, pol->psqGetMC(pol, "STD", PSQ_PRIMARY));
    // The node name went out in EBCDIC too.
    EXPECT_EQ(ebcdic("NODE1"), Bytes(gPlayer.fromClient[1].begin() + 8, gPlayer.fromClient[1].end()));
}

// Answers the walk must refuse without reading past them; none may leave a set behind.
TEST_F(PolicyTest, DamagedOrIncompleteAnswersLeaveNoSet)
{
    // A complete set with damage only at its end must be refused as well, although a usable
    // default class has already been read by then.
    Bytes good = standardSet();
    Bytes cutClass = classItem("STANDARD", 2);
    // Only the low byte of the length is raised, so the class has to stay short enough that adding
    // 3 does not carry.
    cutClass[1] = (uint8)(cutClass[1] + 3);            // the class runs past the stream
    // The last four bytes are the header of an item of type 4000 that claims 0x30, or 48, bytes
    // when only those four are there. The length of the enclosing class is correct, so the
    // sub-item has to be checked against its class.
    Bytes cgPastClass = item(3000, cat({textItem(3010, "STANDARD"), Bytes{0x00, 0x30, 0x0F, 0xA0}}));
    // Item lengths include the header, so anything under 4 is invalid; a walk that accepted 0
    // would stay on the same item for ever. The short fields fail because their size is fixed: an
    // id needs four bytes and be16 supplies two.
    struct Case {
        const char *what;
        Bytes set;
        RetCode rc;
    } cases[] = {
        {"no items at all", {}, RC_POL_NO_DEFAULT},
        {"default class not among the classes", cat({headerItems("NOSUCH"), classItem("STANDARD", 2)}),
         RC_POL_NO_DEFAULT},
        {"default name after the classes", cat({classItem("STANDARD", 2), headerItems()}), RC_POL_NO_DEFAULT},
        {"item length 0", cat({headerItems(), Bytes{0, 0, 0x07, 0xDA}}), RC_PROTOCOL_ERROR},
        {"item length 3", cat({headerItems(), Bytes{0, 3, 0x07, 0xDA}}), RC_PROTOCOL_ERROR},
        {"three bytes left", cat({good, Bytes{0, 4, 0x07}}), RC_PROTOCOL_ERROR},
        {"item past the stream", cat({good, Bytes{0, 9, 0x07, 0xDA, 'X'}}), RC_PROTOCOL_ERROR},
        {"class past the stream", cat({headerItems(), cutClass}), RC_PROTOCOL_ERROR},
        {"sub-item past its class", cat({headerItems(), cgPastClass}), RC_PROTOCOL_ERROR},
        {"short class id", cat({headerItems(), item(3000, cat({textItem(3010, "STANDARD"), item(3020, be16(2))}))}),
         RC_PROTOCOL_ERROR},
        {"short default id", cat({headerItems(), item(2050, {0, 1}), classItem("STANDARD", 2)}), RC_PROTOCOL_ERROR},
        {"short date", cat({item(2030, {7, 0xD0, 1}), headerItems(), classItem("STANDARD", 2)}), RC_PROTOCOL_ERROR},
        {"empty serialization", cat({headerItems(), classItem("STANDARD", 2, item(4000, item(4090, {})))}),
         RC_PROTOCOL_ERROR},
        {"two backup groups", cat({headerItems(), classItem("STANDARD", 2, cat({backupItem({}), backupItem({})}))}),
         RC_POL_DUP_BACKUP_CG},
        {"two archive groups", cat({headerItems(), classItem("STANDARD", 2, cat({archiveItem({}), archiveItem({})}))}),
         RC_POL_DUP_ARCHIVE_CG},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh player for each case, so that answers or records left by one cannot influence
        // the next.
        gPlayer = VerbPlayer();
        EXPECT_EQ(c.rc, load(c.set));
        // A refused set leaves no header at all, and lookups return null. This differs from a
        // failed exchange, which leaves an empty set with a header.
        EXPECT_EQ(nullptr, pol->psqGetPolHdr(pol, PSQ_PRIMARY));
        EXPECT_EQ(nullptr, pol->psqGetMC(pol, nullptr, PSQ_PRIMARY));
        EXPECT_EQ(nullptr, pol->psqGetMC_N(pol, 1, PSQ_PRIMARY));
        // The whole answer must have been consumed even though the set was refused; verbs left
        // waiting would be taken for the reply to the next request.
        EXPECT_TRUE(gPlayer.toClient.empty());
    }
}

// After a failed exchange the set is an empty one, and every reader that promises a class
// still hands one out.
TEST_F(PolicyTest, AFailedExchangeLeavesAnEmptySetThatStillAnswers)
{
    // An end of transaction with reason 2 becomes RC_POL_NO_SET, whereas reason 7 is returned
    // unchanged. A second set, or a verb of another type, is a protocol error. In the last case
    // the set arrives but nothing closes the exchange, so the next read fails and the set is not
    // kept.
    struct Case {
        std::vector<Bytes> answer;
        RetCode rc;
    } cases[] = {
        {{endTxn(2, 2)}, RC_POL_NO_SET},
        {{endTxn(2, 7)}, 7},
        {{psqResp(standardSet()), psqResp(standardSet())}, RC_PROTOCOL_ERROR},
        {{shortVerb(24, {})}, RC_PROTOCOL_ERROR},
        {{psqResp(standardSet())}, RC_COMM_FAILED},
    };
    for (const Case &c : cases) {
        gPlayer = VerbPlayer();
        for (const Bytes &v : c.answer)
            serverSends(v);
        EXPECT_EQ(c.rc, pol->psqSendQuery(pol, sess, nullptr));
        polHdr_t *h = pol->psqGetPolHdr(pol, PSQ_PRIMARY);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(0u, h->numMC);
        EXPECT_EQ(nullptr, pol->psqGetMC(pol, "STANDARD", PSQ_PRIMARY));
        // Ids 1 and 9 have a meaning in the standard set; here they must be as unknown as 1234,
        // since nothing from a received set may remain.
        for (uint32 id : {0u, 1u, 9u, 1234u}) {
            mcEntry_t *mc = pol->psqGetMC_N(pol, id, PSQ_PRIMARY);
            ASSERT_NE(nullptr, mc);
            EXPECT_STREQ("<Unknown>", mc->mcName);
            EXPECT_STREQ("<Unknown>", pol->psqGetMCName(pol, id, PSQ_PRIMARY));
        }
        // Even without classes the result is an allocated array holding just the null terminator,
        // and it has to be freed.
        char **names = pol->psqGetMCList(pol, PSQ_PRIMARY);
        ASSERT_NE(nullptr, names);
        EXPECT_EQ(nullptr, names[0]);
        HV_FREE(names);
    }
}

TEST_F(PolicyTest, TheEndTxnMayNotOverwriteTheSetItFollows)
{
    serverSends(psqResp(standardSet()));
    // Forty extra bytes make the closing verb longer than usual. The query must fail although the
    // set before it was complete.
    serverSends(shortVerb(19, cat({Bytes{1, 0}, Bytes(40, 0)})));
    EXPECT_EQ(RC_PROTOCOL_ERROR, pol->psqSendQuery(pol, sess, nullptr));
}

TEST_F(PolicyTest, ADisabledQueryFetchesNothing)
{
    pol->psqDisableQuery(pol);
    // A disabled query reports success without sending a verb, so a return of 0 does not prove
    // that a set is present. Enabling it again is enough for the same object to load one.
    EXPECT_EQ(0u, pol->psqSendQuery(pol, sess, nullptr));
    EXPECT_TRUE(gPlayer.fromClient.empty());
    EXPECT_EQ(nullptr, pol->psqGetPolHdr(pol, PSQ_PRIMARY));
    pol->psqEnableQuery(pol);
    EXPECT_EQ(0u, load(standardSet()));
}

TEST_F(PolicyTest, AnotherNodesSetIsTheSecondaryOneUntilTheOwnNodeIsQueriedAgain)
{
    ASSERT_EQ(0u, load(standardSet()));
    // Kept to show that querying another node leaves the primary set in place at the same address,
    // not merely with equal contents.
    polHdr_t *own = pol->psqGetPolHdr(pol, PSQ_PRIMARY);
    Bytes other = cat({headerItems("OTHER"), classItem("OTHER", 5, backupItem({}))});
    // The player goes on recording, so the old verbs are dropped to make index 1 below mean the
    // second verb of this query. That verb also shows node2 being folded to upper case.
    gPlayer.fromClient.clear();
    ASSERT_EQ(0u, load(other, "node2"));
    EXPECT_EQ(cat({Bytes{0x00, 0x0D, 0xA0, 0xA5, 0, 0, 0, 5}, txt("NODE2")}), gPlayer.fromClient[1]);
    EXPECT_EQ(own, pol->psqGetPolHdr(pol, PSQ_PRIMARY));
    EXPECT_NE(nullptr, pol->psqGetMC(pol, "OTHER", PSQ_SECONDARY));
    EXPECT_EQ(nullptr, pol->psqGetMC(pol, "OTHER", PSQ_PRIMARY));

    // Querying the own node drops the other node's set, after which the secondary selector leads
    // to the primary one again. The pointer in own is not used past this load, which replaces the
    // primary set.
    ASSERT_EQ(0u, load(standardSet(), "NODE1"));
    EXPECT_EQ(pol->psqGetPolHdr(pol, PSQ_PRIMARY), pol->psqGetPolHdr(pol, PSQ_SECONDARY));
    EXPECT_EQ(nullptr, pol->psqGetMC(pol, "OTHER", PSQ_SECONDARY));
}

// Classes for the override choices: retentions and modes set per class.
Bytes choiceSet(std::initializer_list<std::tuple<const char *, uint16, uint8, uint16>> classes)
{
    // Class A is the default class of each set built here, and therefore the one a fallback
    // arrives at.
    Bytes out = headerItems("A");
    uint32 id = 100;
    for (auto [name, retOnly, mode, archRet] : classes) {
        BackupCG b;
        b.retOnly = retOnly;
        b.mode = mode;
        ArchiveCG a;
        a.retention = archRet;
        // A retention of 0 stands for no group of that kind at all, not for a group that keeps
        // nothing. For {"A", 0, 1, 0} the mode is thus unused and the class has no copy groups.
        Bytes groups = cat({retOnly ? backupItem(b) : Bytes{}, archRet ? archiveItem(a) : Bytes{}});
        out = cat({out, classItem(name, id++, groups)});
    }
    return out;
}

TEST_F(PolicyTest, DirectoryAndArchiveDirectoryClassesAreChosenFromTheSet)
{
    const clientOptions *v = opt->values;
    // In the first case B wins for directories with 90, while B and C tie at 70 for archives and C
    // is nearer the head. With only mode 2 groups the retention is ignored and default class A is
    // taken, not B with 90. In the third case A has mode 1 and beats B, 10 against 90. Without an
    // archive group there is no class for archive directories.
    struct Case {
        const char *what;
        Bytes set;
        const char *dirMC;       // null: none
        const char *dirArchMC;
    } cases[] = {
        // Received A, B, C: the list runs C, B, A; of equal retentions the head of the list wins.
        {"largest retentions", choiceSet({{"A", 10, 1, 50}, {"B", 90, 1, 70}, {"C", 40, 1, 70}}), "B", "C"},
        {"only absolute groups: the fallback", choiceSet({{"A", 10, 2, 0}, {"B", 90, 2, 0}}), "A", nullptr},
        {"modified preferred over a longer absolute", choiceSet({{"A", 10, 1, 5}, {"B", 90, 2, 0}}), "A", "A"},
        {"no copy groups", choiceSet({{"A", 0, 1, 0}}), nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // No override name is set, so each load chooses anew and overwrites the pointers that the
        // previous case left in the options.
        ASSERT_EQ(0u, load(c.set));
        const mcEntry_t *dir = v->dirMC.mcP, *arch = v->dirArchMC.mcP;
        EXPECT_STREQ(c.dirMC, dir ? dir->mcName : nullptr);
        EXPECT_STREQ(c.dirArchMC, arch ? arch->mcName : nullptr);
        // The override record is the one inside the options, not a copy, so a change made through
        // either is seen by both.
        EXPECT_EQ(&opt->values->dirMC, pol->psqGetOverRideMC(pol, PSQ_REF_DIRMC));
    }
}

TEST_F(PolicyTest, IncludeStatementsAndOverridesAreResolved)
{
    ASSERT_EQ(0u, option("INCLUDE /data/* bigfiles"));
    ASSERT_EQ(0u, option("INCLUDE /tmp/* NOSUCH"));
    ASSERT_EQ(0u, option("INCLUDE /home/*"));
    ASSERT_EQ(0u, option("EXCLUDE /home/x"));
    // Given in lower case on purpose: the load resolves it and also rewrites the stored name in
    // upper case, as the last of the checks below shows.
    opt->values->dirMC.mcName = HV_STRDUP("bigfiles");
    ASSERT_EQ(0u, load(standardSet()));

    // Keyed by the pattern text, which makes the checks independent of list order. An include
    // without a class name gets the default class, an exclude gets none.
    std::map<std::string, std::string> bound;
    for (OptInclExcl_t *s = opt->values->fileInExList; s != nullptr; s = s->nextP)
        bound[s->rawForm] = s->mcInfo.mcP ? s->mcInfo.mcP->mcName : "(none)";
    EXPECT_EQ("BIGFILES", bound["/data/*"]);
    EXPECT_EQ("DEFAULT", bound["/tmp/*"]);        // unknown class: the default one
    EXPECT_EQ("DEFAULT", bound["/home/*"]);
    EXPECT_EQ("(none)", bound["/home/x"]);
    EXPECT_STREQ("BIGFILES", opt->values->dirMC.mcP->mcName);
    EXPECT_STREQ("BIGFILES", opt->values->dirMC.mcName);

    // An unknown ARCHMC is reported, the rest is still resolved.
    opt->values->archMC.mcName = HV_STRDUP("nosuch");
    EXPECT_EQ(RC_POL_ARCHMC_UNKNOWN, load(standardSet()));
    EXPECT_EQ(nullptr, opt->values->archMC.mcP);
    EXPECT_STREQ("NOSUCH", opt->values->archMC.mcName);
    EXPECT_STREQ("BIGFILES", opt->values->fileInExList->nextP->nextP->nextP->mcInfo.mcP->mcName);

    // The options own this string: the old one is freed before a new heap copy takes its place.
    HV_FREE(opt->values->archMC.mcName);
    // DEFAULT is accepted as an override name although no class in the list is called that; it
    // leads to the separate DEFAULT record.
    opt->values->archMC.mcName = HV_STRDUP("default");
    EXPECT_EQ(0u, load(standardSet()));
    EXPECT_STREQ("DEFAULT", opt->values->archMC.mcP->mcName);
}

TEST_F(PolicyTest, ABadDirmcStopsBeforeTheStatementsAndLeavesNoStaleClass)
{
    ASSERT_EQ(0u, option("INCLUDE /data/* BIGFILES"));
    ASSERT_EQ(0u, load(standardSet()));
    // The statement belongs to the options and outlives each set, so this pointer stays valid
    // across the loads below; only the class pointer inside it changes.
    OptInclExcl_t *inc = opt->values->fileInExList;
    ASSERT_NE(nullptr, inc->mcInfo.mcP);

    opt->values->dirMC.mcName = HV_STRDUP("nosuch");
    // Unlike an unknown ARCHMC, this error ends the resolving before the include statements are
    // reached, so they are left without a class.
    EXPECT_EQ(RC_POL_DIRMC_UNKNOWN, load(standardSet()));
    // The class of the set before was dropped with it; nothing points into a freed pool.
    EXPECT_EQ(nullptr, inc->mcInfo.mcP);
    EXPECT_EQ(nullptr, opt->values->dirMC.mcP);

    HV_FREE(opt->values->dirMC.mcName);
    // ARCHONLY exists but has no backup group, which a directory class needs, hence a return code
    // different from that for an unknown name.
    opt->values->dirMC.mcName = HV_STRDUP("archonly");
    EXPECT_EQ(RC_POL_DIRMC_NO_BACKUP, load(standardSet()));
    EXPECT_EQ(nullptr, inc->mcInfo.mcP);

    HV_FREE(opt->values->dirMC.mcName);
    // The pointer must be cleared after the free, as the next load reads it; null means that no
    // override is given and a class is chosen from the set.
    opt->values->dirMC.mcName = nullptr;
    ASSERT_EQ(0u, load(standardSet()));
    ASSERT_NE(nullptr, inc->mcInfo.mcP);
    // The server now reports that there is no set. The old one is dropped all the same, and the
    // pointers in statements and overrides must go with it.
    serverSends(endTxn(2, 2));
    EXPECT_EQ(RC_POL_NO_SET, pol->psqSendQuery(pol, sess, nullptr));
    EXPECT_EQ(nullptr, inc->mcInfo.mcP);
    EXPECT_EQ(nullptr, opt->values->dirMC.mcP);
    EXPECT_EQ(nullptr, opt->values->dirArchMC.mcP);
}

// The sorted name list against std::sort over the same names, nameless classes as "".
TEST_F(PolicyTest, ClassListIsSortedLikeStdSort)
{
    // The fixed seed gives the same sets on every run, so a failure can be repeated.
    std::mt19937 rng(8);
    for (int round = 0; round < 20; round++) {
        Bytes set = headerItems("D");
        std::vector<std::string> expect{"D"};
        // Each set needs class D, because the header names it as default and a load without it
        // would fail with RC_POL_NO_DEFAULT.
        set = cat({set, classItem("D", 1)});
        int n = (int)(rng() % 30);
        for (int i = 0; i < n; i++) {
            if (rng() % 5 == 0) {
                // A class with only an id is valid; it is listed under an empty name, which sorts
                // to the front.
                set = cat({set, item(3000, item(3020, be32(1000 + i)))});
                expect.push_back("");
                continue;
            }
            std::string name;
            // One to six characters from an alphabet of eight, so duplicate names can occur, and
            // each has to appear in the list. The alphabet also tests plain byte order: 1 comes
            // before the letters and the underscore after them.
            for (int k = 1 + (int)(rng() % 6); k > 0; k--)
                name.push_back("ABCXYZ_1"[rng() % 8]);
            set = cat({set, classItem(name, 1000 + i)});
            expect.push_back(name);
        }
        ASSERT_EQ(0u, load(set));
        std::sort(expect.begin(), expect.end());
        char **names = pol->psqGetMCList(pol, PSQ_PRIMARY);
        ASSERT_NE(nullptr, names);
        std::vector<std::string> got;
        for (size_t i = 0; i < expect.size(); i++) {
            // Has to be an ASSERT: building a std::string from a null pointer in the next line
            // would be undefined if the list were too short.
            ASSERT_NE(nullptr, names[i]);
            got.push_back(names[i]);
        }
        EXPECT_EQ(nullptr, names[expect.size()]);
        EXPECT_EQ(expect, got);
        HV_FREE(names);
    }
}

TEST(PolicyObject, ReferencesFollowTheOptionFieldsAndTheObjectFreesAll)
{
    clientOptions values{};
    PolicyObject *pol = new_PolicyObject(&values);
    ASSERT_NE(nullptr, pol);
    EXPECT_EQ(nullptr, pol->psqGetOptInclExcl(pol, PSQ_REF_INCLEXCL));
    OptInclExcl_t *fake = reinterpret_cast<OptInclExcl_t *>(&values);   // only compared
    // The field is set after the object was created, so the getter has to read the options at the
    // time of the call rather than a value saved at construction.
    values.fileInExList = fake;
    EXPECT_EQ(fake, pol->psqGetOptInclExcl(pol, PSQ_REF_INCLEXCL));
    EXPECT_EQ(nullptr, pol->psqGetOptInclExcl(pol, PSQ_REF_DIREXCL));
    EXPECT_EQ(&values.dirArchMC, pol->psqGetOverRideMC(pol, PSQ_REF_DIRARCHMC));
    EXPECT_EQ(nullptr, pol->psqGetOverRideMC(pol, 9));
    pol->psqSetOverRideMC(pol, PSQ_REF_INCLEXCL, &values.archMC);   // wrong kind: no change
    EXPECT_EQ(nullptr, pol->psqGetOverRideMC(pol, PSQ_REF_INCLEXCL));
    // The made-up pointer is removed before the object is deleted, so that the clean-up cannot
    // follow it as a real statement.
    values.fileInExList = nullptr;
    delete_PolicyObject(pol);

    // An object without options is allowed: overrides and classes come back null, but the name
    // list is still an allocated, empty array that the caller frees.
    PolicyObject *bare = new_PolicyObject(nullptr);
    ASSERT_NE(nullptr, bare);
    EXPECT_EQ(nullptr, bare->psqGetOverRideMC(bare, PSQ_REF_DIRMC));
    EXPECT_EQ(nullptr, bare->psqGetMC(bare, nullptr, PSQ_PRIMARY));
    char **names = bare->psqGetMCList(bare, PSQ_PRIMARY);
    ASSERT_NE(nullptr, names);
    EXPECT_EQ(nullptr, names[0]);
    HV_FREE(names);
    delete_PolicyObject(bare);
    delete_PolicyObject(nullptr);
}

}  // namespace

namespace {

// Under POLICY tracing the set is dumped: header, classes and copy groups with their texts.
TEST_F(PolicyTest, TheSetIsDumpedToTheTrace)
{
    // The dump takes its texts from the message catalogue, so that must be open before the load.
    // If it cannot be opened, the global object is taken down again before the test is skipped.
    ASSERT_NE(nullptr, newNlsGlobalObject(nullptr));
    char repository[NL_REPOSITORY_NAME_SIZE];
    if (nlinit(repository, 10, nullptr, HV_TEST_CATALOG_DIR) != 0) {
        destroyNlsGlobalObject();
        GTEST_SKIP() << "no message catalogue";
    }
    const char *tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/hvpoldump.XXXXXX";
    // mkdtemp replaces the six X characters in place, so afterwards dir holds the real name.
    ASSERT_NE(nullptr, mkdtemp(dir.data()));
    std::string file = dir + "/trace.out";
    ASSERT_EQ(0u, new_TraceObject());
    ASSERT_EQ(0, trBegin(file.c_str()));
    // The flag is on for this one load only, which keeps other activity out of the file.
    Trace[TR_POLICY] = 1;
    EXPECT_EQ(0u, load(standardSet()));
    Trace[TR_POLICY] = 0;
    // The trace is closed before the file is read back, so that buffered output has reached it.
    trClose();
    delete_TraceObject();
    nlterm();
    destroyNlsGlobalObject();

    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string out = ss.str();
    // Removed before the checks, which work on the text in memory, so that a missing piece does
    // not leave the directory behind.
    std::filesystem::remove_all(dir);
    // The header line shows STANDARD with id 1, the default-class id, although the class itself
    // has id 2.
    for (const char *piece : {"node 'NODE1'", "Policy domain: STANDARD  policy set: ACTIVE",
                              "default class: STANDARD (id 1)", "Class BIGFILES (id 3): BIGFILES class",
                              "space management: None", "Backup copy group STANDARD (id 31)",
                              "Shared Static, Modified, destination BIGPOOL",
                              "Archive copy group STANDARD (id 42): frequency 0, retention 365"})
        EXPECT_NE(std::string::npos, out.find(piece)) << piece << "\n" << out;
}

}  // namespace
