// The option object: construction, client types, valid modes, accessors, lookups, sources, freeing.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include "common/mem/hvkem.h"
#include "common/opt/optobj.h"
#include "common/ut/hvrc.h"
#include "heapcount.h"

// Follows an option object from new_optionObject to delete_optionObject: its first state, the
// settings that can be changed, its lookups and what is freed at the end. Each test creates its
// own object and calls it through its method slots or through the free functions of the same
// names, the latter also with null or incomplete objects. State is checked in the private block
// behind priv and in the values record, which either belongs to the object or comes from the
// caller. The process-wide optionObjectP matters to the one test that sets it.
static const char trSrcFile[] = "optobj_test.cpp";

namespace {

TEST(OptObject, ClientTypesOutsideTheRangeFail)
{
    EXPECT_EQ(new_optionObject(-1, nullptr), nullptr);
    EXPECT_EQ(new_optionObject(9, nullptr), nullptr);
    EXPECT_EQ(new_optionObject(1000, nullptr), nullptr);
    // Indexed by client type number. The bits are not simply 1 shifted by the number: type 5 has
    // 0x40 and type 6 has 0x20.
    const uint32 bits[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x40, 0x20, 0x80, 0x100};
    for (int32 t = 0; t <= 8; t++) {
        optionObject *obj = new_optionObject(t, nullptr);
        ASSERT_NE(obj, nullptr) << t;
        // -1 is no client type, so a getter that returned RC_OK without writing would be noticed,
        // even for type 0.
        int32 got = -1;
        EXPECT_EQ(obj->optGetClientType(obj, &got), RC_OK);
        EXPECT_EQ(got, t);
        EXPECT_EQ(obj->priv->clientType, bits[t]) << t;
        obj->delete_optionObject(obj);
    }
}

TEST(OptObject, FreshObjectState)
{
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    optPrivate_t *p = obj->priv;
    EXPECT_EQ(p->validMode, VALID_COMBINED);
    EXPECT_EQ(p->source, OPT_SRC_NONE);
    EXPECT_EQ(p->environment, 0x04500010u);
    // The object made its own values record here, because none was passed in; this flag decides
    // whether deleting the object frees the record.
    EXPECT_EQ(p->optionsAllocated, 1);
    EXPECT_EQ(p->numOptions, optOptTableEntries);
    for (uint32 id = 0; id < OPT_ID_COUNT; id++)
        ASSERT_EQ(p->sourceTable[id], 0) << id;
    EXPECT_EQ(p->rowIndex[OPT_TCPPORT]->id, OPT_TCPPORT);
    // The end row is reachable by its id, while an id without a row, such as 422, has a null index
    // entry.
    EXPECT_EQ(p->rowIndex[OPT_LASTENTRY]->rule, (uint32)ruleLast);
    EXPECT_EQ(p->rowIndex[422], nullptr);
    EXPECT_EQ(obj->values->optObjP, obj);
    EXPECT_EQ(obj->optGetOptionP(obj), obj->values);
    EXPECT_EQ(obj->optGetShTabP(obj), obj->shTab);
    EXPECT_EQ(obj->unusedSlot, nullptr);
    // Every other slot is filled.
    void **slots = (void **)&obj->new_optionObject;
    // Reads the method pointers as one array of 40 slots, with unusedSlot at index 10. This
    // depends on the pointers standing side by side from new_optionObject up to priv; a slot added
    // or removed changes the 40 here and below.
    for (int i = 0; i < 40; i++)
        if (i != 10) {
            EXPECT_NE(slots[i], nullptr) << "slot " << i;
        }
    // Confirms that priv directly follows slot 39, so the loop above covered every slot and read
    // nothing else.
    EXPECT_EQ((void *)&slots[40], (void *)&obj->priv);
    uint32 env = 0;
    EXPECT_EQ(obj->optGetEnvironmentType(obj, &env), RC_OK);
    EXPECT_EQ(env, OPT_ENVIRONMENT_WORD);
    delete_optionObject(obj);
}

TEST(OptObject, ValidModeAndClientMask)
{
    optionObject *obj = new_optionObject(ctCLAPI, nullptr);
    ASSERT_NE(obj, nullptr);
    uint32 mode = 0;
    EXPECT_EQ(obj->optSetValidMode(obj, VALID_USER), RC_OK);
    EXPECT_EQ(obj->optGetValidMode(obj, &mode), RC_OK);
    EXPECT_EQ(mode, VALID_USER);
    EXPECT_EQ(obj->optSetValidMode(obj, VALID_ANY), RC_OK);
    // 0x20 holds no known mode bit and is refused, as is 0; the mode stored before, VALID_ANY,
    // must survive both calls.
    EXPECT_EQ(obj->optSetValidMode(obj, 0x20), RC_INVALID_PARM);
    EXPECT_EQ(obj->optSetValidMode(obj, 0), RC_INVALID_PARM);
    EXPECT_EQ(obj->optGetValidMode(obj, &mode), RC_OK);
    EXPECT_EQ(mode, VALID_ANY);
    EXPECT_EQ(obj->optSetValidMode(obj, 0x21), RC_OK);   // one known bit is enough

    // The client is held twice: clientType is a bit mask and clitype the plain number. Setting
    // "any" widens the mask alone, while optSetClientType changes both, and a refused number
    // leaves clitype as it was.
    EXPECT_EQ(obj->optSetClientTypeAny(obj), RC_OK);
    EXPECT_EQ(obj->priv->clientType, CLIENT_ANY);
    int32 t = -1;
    EXPECT_EQ(obj->optGetClientType(obj, &t), RC_OK);
    EXPECT_EQ(t, ctCLAPI);                                  // the number stays
    EXPECT_EQ(obj->optSetClientType(obj, ctCLSpaceMGT), RC_OK);
    EXPECT_EQ(obj->priv->clientType, CLIENT_SPACEMGT);
    EXPECT_EQ(obj->optSetClientType(obj, 9), RC_INVALID_PARM);
    EXPECT_EQ(obj->optSetClientType(obj, -1), RC_INVALID_PARM);
    EXPECT_EQ(obj->priv->clitype, ctCLSpaceMGT);
    delete_optionObject(obj);
}

TEST(OptObject, AccessorsRefuseIncompleteObjects)
{
    // All zero, so the private block, the values record and the shared table are missing at once.
    optionObject bare;
    memset(&bare, 0, sizeof bare);
    // 77 shows that a refused getter leaves the caller's variable untouched.
    int32 t = 77;
    uint32 u = 77;
    EXPECT_EQ(optGetClientType(nullptr, &t), RC_INVALID_PARM);
    EXPECT_EQ(optGetClientType(&bare, &t), RC_INVALID_PARM);
    EXPECT_EQ(t, 77);
    EXPECT_EQ(optGetValidMode(&bare, &u), RC_INVALID_PARM);
    EXPECT_EQ(optGetEnvironmentType(&bare, &u), RC_INVALID_PARM);
    EXPECT_EQ(u, 77u);
    EXPECT_EQ(optSetValidMode(&bare, VALID_USER), RC_INVALID_PARM);
    EXPECT_EQ(optSetClientType(&bare, 0), RC_INVALID_PARM);
    EXPECT_EQ(optSetClientTypeAny(nullptr), RC_INVALID_PARM);
    EXPECT_EQ(optGetOptionP(nullptr), nullptr);
    EXPECT_EQ(optGetShTabP(nullptr), nullptr);
    bare.shTab = (optSharedTable *)&bare;   // never followed: no values record
    EXPECT_EQ(optGetShTabP(&bare), nullptr);
    EXPECT_EQ(optGetOptionTableEntryP(&bare, "TCPPORT"), nullptr);
    EXPECT_EQ(optGetRowById(&bare, OPT_TCPPORT), nullptr);
    // Called on the incomplete object, the reset must not fill in any methods, which the first
    // slot shows.
    optResetMethods(&bare);
    EXPECT_EQ(bare.new_optionObject, nullptr);
    delete_optionObject(&bare);              // no private block: nothing happens
    delete_optionObject(nullptr);
}

TEST(OptObject, LookupsAndSources)
{
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    const optionTableEntry *row = optGetOptionTableEntryP(obj, "TCPP");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->id, OPT_TCPPORT);
    // valueLoc is the byte offset of the option's field in clientOptions; optFieldP uses it below
    // to reach tcpport.
    EXPECT_EQ(row->valueLoc, offsetof(clientOptions, tcpport));
    EXPECT_EQ(optGetOptionTableEntryP(obj, "PP")->id, 421);
    // By text, a keyword that is not found gives null and not the end row; the end row is returned
    // when its id is asked for, as below.
    EXPECT_EQ(optGetOptionTableEntryP(obj, "EXCL"), nullptr);
    EXPECT_EQ(optGetOptionTableEntryP(obj, nullptr), nullptr);
    EXPECT_EQ(optGetRowById(obj, OPT_LASTENTRY)->rule, (uint32)ruleLast);
    EXPECT_EQ(optGetRowById(obj, 1000), nullptr);
    EXPECT_EQ(optGetRowById(obj, 65535), nullptr);

    // Stored from an options file, then forced by the server.
    optRecordSource(obj, OPT_COMPRESSION, OPT_SRC_FILE);
    optRecordSource(obj, OPT_COMPRESSION, OPT_SRC_SERVER_FORCE);
    EXPECT_EQ(obj->priv->sourceTable[OPT_COMPRESSION], 5);
    optRecordSource(obj, 1000, OPT_SRC_FILE);             // out of range: ignored
    optRecordSource(obj, 65535, OPT_SRC_FILE);
    optRecordSource(nullptr, OPT_COMPRESSION, OPT_SRC_FILE);

    int32 *port = (int32 *)optFieldP(obj->values, row);
    EXPECT_EQ(*port, 1500);
    // TESTFLAGS has a row but no field in the record, so callers of optFieldP must expect null
    // even for a valid row.
    EXPECT_EQ(optFieldP(obj->values, optGetOptionTableEntryP(obj, "TESTFLAGS")), nullptr);
    EXPECT_EQ(optFieldP(nullptr, row), nullptr);
    delete_optionObject(obj);
}

TEST(OptObject, ProcessObjectPointer)
{
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    // The two thread getters answer from this pointer, so the test sets it by hand before it asks
    // them.
    optionObjectP = obj;
    EXPECT_EQ(optGetThreadOptionObjectP(), obj);
    EXPECT_EQ(optGetThreadOptionP(), obj->values);
    optionObject *other = new_optionObject(ctCLAdmin, nullptr);
    ASSERT_NE(other, nullptr);
    delete_optionObject(other);                // a private object leaves the global alone
    EXPECT_EQ(optionObjectP, obj);
    // Deleting the object the global points to also clears the global; otherwise
    // optGetThreadOptionP would read a freed object.
    delete_optionObject(obj);
    EXPECT_EQ(optionObjectP, nullptr);
    EXPECT_EQ(optGetThreadOptionP(), nullptr);
}

// A caller's record is used and defaulted but not freed.
TEST(OptObject, CallersValuesRecord)
{
    clientOptions *mine = (clientOptions *)malloc(sizeof(clientOptions));
    ASSERT_NE(mine, nullptr);
    // Junk in every byte proves that the record is cleared before the defaults go in. Without
    // that, fileInExList would hold a wild pointer, and deleting the object would follow it.
    memset(mine, 0x5A, sizeof *mine);
    optionObject *obj = new_optionObject(ctCLAPI, mine);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->values, mine);
    // With 0 here delete_optionObject leaves the record alone, so the caller has to free it.
    EXPECT_EQ(obj->priv->optionsAllocated, 0);
    EXPECT_EQ(mine->optObjP, obj);
    EXPECT_EQ(mine->tcpport, 1500);
    EXPECT_EQ(mine->fileInExList, nullptr);    // zeroed at creation
    delete_optionObject(obj);
    EXPECT_EQ(mine->tcpport, 1500);            // still ours to read
    free(mine);
}

// Lists and texts the record points to are freed with the object; nothing stays behind.
TEST(OptObject, DeleteFreesEverything)
{
    // Blocks that are allocated once and then kept would otherwise appear as a leak in the
    // comparison at the end.
    delete_optionObject(new_optionObject(ctCLBackup, nullptr));   // warm up the heap
    uint32 before = HeapBusyBlocks();

    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    clientOptions *v = obj->values;
    // Three entries per list, each put in front of the last, so that freeing has to follow nextP
    // and not stop at the head. The extra bytes behind each struct leave room for its text.
    for (int i = 0; i < 3; i++) {
        OptInclExcl_t *ie = (OptInclExcl_t *)HV_CALLOC(1, sizeof(OptInclExcl_t) + 16);
        ie->rawForm = HV_STRDUP("/a/*");
        ie->mcInfo.mcName = HV_STRDUP("MC");
        ie->nextP = v->fileInExList;
        v->fileInExList = ie;
        OptDirExcl_t *de = (OptDirExcl_t *)HV_CALLOC(1, sizeof(OptDirExcl_t) + 16);
        de->nextP = v->dirExList;
        v->dirExList = de;
        FSnameEntry_t *ne = (FSnameEntry_t *)HV_CALLOC(1, sizeof(FSnameEntry_t) + 8);
        strcpy(ne->name, "/home");
        ne->nextP = v->domainList;
        v->domainList = ne;
    }
    v->users = HV_STRDUP(" alice ");
    v->inclexcl = HV_STRDUP("/etc/ie");
    v->dirMC.mcName = HV_STRDUP("DIRCLASS");
    v->FSTypes[0] = HV_STRDUP("NFS");
    // Slot 1 stays null between two used ones, so freeing FSTypes must not stop at the first empty
    // slot.
    v->FSTypes[2] = HV_STRDUP("XFS");
    OptionErrorNode_t *en = (OptionErrorNode_t *)HV_CALLOC(1, sizeof(OptionErrorNode_t));
    en->text = HV_STRDUP("bad");
    v->errorList = en;
    // Makes sure the counter sees these allocations; if it did not, the equality below would prove
    // nothing.
    EXPECT_GT(HeapBusyBlocks(), before);
    delete_optionObject(obj);
    EXPECT_EQ(HeapBusyBlocks(), before);
}

TEST(OptObject, FreeOptionsNullsWhatItFrees)
{
    // A bare record without an option object: optFreeOptions works on the record alone and leaves
    // the record itself to its owner.
    clientOptions *v = (clientOptions *)calloc(1, sizeof(clientOptions));
    ASSERT_NE(v, nullptr);
    v->groups = HV_STRDUP(" staff ");
    FSnameEntry_t *ne = (FSnameEntry_t *)HV_CALLOC(1, sizeof(FSnameEntry_t) + 4);
    v->automountList = ne;
    v->dirMC.mcP = (mcEntry_t *)v;                // not ours: only forgotten
    optFreeOptions(v);
    EXPECT_EQ(v->groups, nullptr);
    EXPECT_EQ(v->automountList, nullptr);
    EXPECT_EQ(v->dirMC.mcP, nullptr);
    // The second call works because the first one left null in each pointer it had freed.
    optFreeOptions(v);                            // twice is harmless
    optFreeOptions(nullptr);
    free(v);
}

}  // namespace
