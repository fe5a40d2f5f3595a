// The policy object: the client's copy of the server's policy sets, its class records and its references into the options.
#pragma once
#include "common/ut/hvtypes.h"
#include "common/ut/dates.h"
#include "common/opt/optlist.h"

struct Sess_o;
struct clientOptions;

// A backup copy group.
struct bcgEntry_t {
    char *cgName;                      // 4010
    uint32 cgId;                       // 4020
    uint16 frequency;                  // 4030, days
    uint16 verExists;                  // 4040, first version count
    uint16 verDeleted;                 // 4050, second version count
    uint16 retExtra;                   // 4060, first retention, days
    uint16 retOnly;                    // 4070, second retention, days
    uint8 serialization;               // 4090: 1 static, 2 shared static, 3 shared dynamic, 4 dynamic
    uint8 mode;                        // 4100: 1 modified, 2 absolute
    char *destination;                 // 4110
    bcgEntry_t *next;                  // always null
};

// An archive copy group.
struct acgEntry_t {
    char *cgName;                      // 4010
    uint32 cgId;                       // 4020
    uint16 frequency;                  // 4030
    uint16 retention;                  // 4080, days
    uint8 serialization;               // 4090
    uint8 mode;                        // 4100
    char *destination;                 // 4110
    acgEntry_t *next;                  // always null
};

// One management class.
struct mcEntry_t {
    bcgEntry_t *bcg;                   // 4000, or null
    acgEntry_t *acg;                   // 4001, or null
    uint32 mcId;                       // 3020
    char *mcName;                      // 3010; null when the server sent none
    char *description;                 // 3030
    uint8 smTechnique;                 // 3040: 1 automatic, 2 selective, 3 none
    uint16 smNumber;                   // 3050
    uint32 smFlag;                     // 3060
    char *smText;                      // 3070, may be null
    mcEntry_t *next;
};

// Names of the three records a set always carries beside its classes.
#define PSQ_DEFAULT_NAME "DEFAULT"
#define PSQ_UNKNOWN_NAME "<Unknown>"
#define PSQ_GRACE_NAME "<Grace Period>"

// The header of one policy set. Everything it points to lives in its own pool.
struct polHdr_t {
    char *domainName;                  // 2010
    char *policySetName;               // 2020
    char *defaultMCName;               // 2040
    uint32 defaultMCId;                // 2050: the id the DEFAULT record carries
    uint32 graceMCId;                  // 2060
    uint16 graceBackRet;               // 2070
    uint16 graceArchRet;               // 2080
    nfDate actDate;                    // 2030, as received
    uint16 numMC;                      // class items received
    uint16 maxMCNameLen;               // longest class name, bytes
    uint32 hasBackupCG;                // some class carried a backup copy group
    uint32 hasArchiveCG;
    mcEntry_t *mcList;                 // reverse answer order
    mcEntry_t *defaultMC;              // "DEFAULT": a copy of the default class, not in mcList
    mcEntry_t *unknownMC;              // "<Unknown>", id 0
    mcEntry_t *graceMC;                // "<Grace Period>"
    int poolHandle;
};

// Reference kinds into the option values.
enum : uint8 {
    PSQ_REF_INCLEXCL = 1,              // fileInExList
    PSQ_REF_DIREXCL = 2,               // dirExList
    PSQ_REF_FSEXCL = 3,                // fsExList
    PSQ_REF_DFSINCLEXCL = 4,           // dfsFileInExList
    PSQ_REF_DFSDIREXCL = 5,            // dfsDirExList
    PSQ_REF_ARCHMC = 6,                // archMC
    PSQ_REF_DIRMC = 7,                 // dirMC
    PSQ_REF_DIRARCHMC = 8              // dirArchMC
};

// Which set a reader takes: 0 the primary one; any other value the secondary one when it exists.
enum { PSQ_PRIMARY = 0, PSQ_SECONDARY = 1 };

// Converts length bytes of text in place from the server's code set to the client's; returns
// length.
typedef uint32 (*psqToClientText_t)(uint8 codeSet, uint8 *text, uint32 length);

// What the policy query needs of the session, which the session layer fills (the policy layer
// sits below it): the node the session's options name ("" without options), the server's code
// set, the exchange of the policy-set query for nodeName (0 with the answer's items in
// *data/*length, else the failed step's code), and the text conversion of that code set.
struct psqServerLink_t {
    const char *(*ownNode)(Sess_o *sess);
    uint8 (*codeSet)(Sess_o *sess);
    RetCode (*query)(Sess_o *sess, const char *nodeName, const uint8 **data, uint16 *length);
    psqToClientText_t toClient;
};

// The private block. The references point at the option values' own fields, so statements
// and overrides changed later are seen without an update.
struct polPrivate_t {
    uint32 queryEnabled;
    polHdr_t *primary;                 // NODENAME's set
    polHdr_t *secondary;               // another node's set
    OptInclExcl_t **inclExcl;          // kind 1
    OptDirExcl_t **dirExcl;            // kind 2
    OptDirExcl_t **fsExcl;             // kind 3
    OptInclExcl_t **dfsInclExcl;       // kind 4
    OptDirExcl_t **dfsDirExcl;         // kind 5
    mcInfo_t *archMC;                  // kind 6
    mcInfo_t *dirMC;                   // kind 7
    mcInfo_t *dirArchMC;               // kind 8
    const psqServerLink_t *server;     // null: the query has no server to ask
};

// The object: 15 method slots in their fixed order, then the private block.
struct PolicyObject {
    RetCode (*psqSendQuery)(PolicyObject *obj, Sess_o *sess, const char *nodeName);
    void (*psqEnableQuery)(PolicyObject *obj);
    void (*psqDisableQuery)(PolicyObject *obj);
    mcEntry_t *(*psqGetMC)(PolicyObject *obj, const char *className, int which);
    mcEntry_t *(*psqGetMC_N)(PolicyObject *obj, uint32 classId, int which);
    const char *(*psqGetMCName)(PolicyObject *obj, uint32 classId, int which);
    polHdr_t *(*psqGetPolHdr)(PolicyObject *obj, int which);
    char **(*psqGetMCList)(PolicyObject *obj, int which);
    void (*psqSetOverRideMC)(PolicyObject *obj, uint8 kind, mcInfo_t *ref);
    mcInfo_t *(*psqGetOverRideMC)(PolicyObject *obj, uint8 kind);
    void (*psqSetOptInclExcl)(PolicyObject *obj, uint8 kind, OptInclExcl_t **ref);
    OptInclExcl_t *(*psqGetOptInclExcl)(PolicyObject *obj, uint8 kind);
    void (*psqSetOptDirExcl)(PolicyObject *obj, uint8 kind, OptDirExcl_t **ref);
    OptDirExcl_t *(*psqGetOptDirExcl)(PolicyObject *obj, uint8 kind);
    void (*psqPolicyObjectUpdate)(PolicyObject *obj, clientOptions *options);
    polPrivate_t *priv;
};

// The object over the option values (null: no references), query enabled, no set held; null
// when memory runs out.
PolicyObject *new_PolicyObject(clientOptions *options);
// Both sets, the private block and the object. Nothing for null.
void delete_PolicyObject(PolicyObject *obj);
void polPtrsInit(PolicyObject *obj);
// The session's link for psqSendQuery (not copied: it must outlive the object).
void psqSetServerLink(PolicyObject *obj, const psqServerLink_t *link);

void psqEnableQuery(PolicyObject *obj);
void psqDisableQuery(PolicyObject *obj);
// Points the eight references at the fields of options (null clears them).
void psqPolicyObjectUpdate(PolicyObject *obj, clientOptions *options);
// Kinds 1 and 4; 2, 3 and 5; 6, 7 and 8. Other kinds change nothing.
void psqSetOptInclExcl(PolicyObject *obj, uint8 kind, OptInclExcl_t **ref);
void psqSetOptDirExcl(PolicyObject *obj, uint8 kind, OptDirExcl_t **ref);
void psqSetOverRideMC(PolicyObject *obj, uint8 kind, mcInfo_t *ref);
// The current head of the referenced list, or null (also for another kind or no reference).
OptInclExcl_t *psqGetOptInclExcl(PolicyObject *obj, uint8 kind);
OptDirExcl_t *psqGetOptDirExcl(PolicyObject *obj, uint8 kind);
// The referenced pair itself, or null.
mcInfo_t *psqGetOverRideMC(PolicyObject *obj, uint8 kind);

// Fetches the policy set of nodeName (null or empty: NODENAME's) and, for the primary set,
// resolves the overrides and the include statements' classes. 0; 187 (ARCHMC unknown, the rest
// done); 189, 190 (DIRMC unknown or without a backup copy group); 183 (no default class among
// the classes); 181, 182 (a second copy group of one kind); 136 (a damaged item stream); 102;
// or the failure of the verb exchange, after which the set is an empty one.
RetCode psqSendQuery(PolicyObject *obj, Sess_o *sess, const char *nodeName);

// The readers. With no set held they answer null.
// The class of that name (exact); null, "" and "DEFAULT" give the DEFAULT record.
mcEntry_t *psqGetMC(PolicyObject *obj, const char *className, int which);
// The default-class id gives DEFAULT, the grace-period id the grace record, else the class of
// that id or the unknown record: never null while a set is held.
mcEntry_t *psqGetMC_N(PolicyObject *obj, uint32 classId, int which);
const char *psqGetMCName(PolicyObject *obj, uint32 classId, int which);
polHdr_t *psqGetPolHdr(PolicyObject *obj, int which);
// The class names sorted by the locale's collation (a class without a name as ""), ended by a
// null entry; the caller frees the array with HV_FREE, the names stay in the set. Null only
// when memory runs out.
char **psqGetMCList(PolicyObject *obj, int which);

// The policy set of one which-choice, or null.
polHdr_t *psqChooseSet(PolicyObject *obj, int which);
// Reads a PSQryResp item stream into hdr (whose pool takes every record and text); texts are
// converted by toClient from the server's code set. 0 or the first failure (136, 181, 182, 102).
// Counts and flags in hdr are filled as far as the walk got.
RetCode psqReadItems(polHdr_t *hdr, const uint8 *data, uint32 length, psqToClientText_t toClient,
                     uint8 codeSet);
// Writes the set to the trace (POLICY).
void DumpPS(const polHdr_t *set);
