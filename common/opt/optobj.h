// The option object: the values record clientOptions, the private block and the 40 methods.
#pragma once
#include <cstddef>
#include <cstdio>
#include "common/ut/hvtypes.h"
#include "common/opt/optids.h"
#include "common/opt/opttable.h"
#include "common/opt/optkeyw.h"
#include "common/opt/opterror.h"
#include "common/opt/optlist.h"

struct optionObject;

// Sizes of the fields that no keyword names.
#define OPT_DIR_SIZE 1023          // hv_dir, hv_log, hv_config
#define OPT_TRACEFILE_SIZE 1280
#define OPT_FSTYPES_COUNT 3
#define OPT_NODENAME_SIZE 65
#define OPT_FILE_NAME_SIZE 1280    // option file names (OPTFILE, the readers' name buffers)

// Retention dispositions of the two logs.
#define OPT_DISP_DELETE 'D'
#define OPT_DISP_SAVE 'S'

// Every option value. One field per option row (rows that share a field are named in the
// comment); the option table finds each by offsetof. The first member is the back pointer, so
// that a row's value location 0 can mean "no field".
struct clientOptions {
    optionObject *optObjP;                   // the owning option object

    int32 adminpromptnl;                     // ADMINPROMPTNL
    hvBool_t afsbackupmntpnt;                // AFSBACKUPMNTPNT
    int32 allowwildcardch;                   // ALLOWWILDCARDCH
    char archiveserver[65];                  // ARCHIVESERVER
    hvBool_t backupeventlog;                 // BACKUPEVENTLOG
    hvBool_t backupregistry;                 // BACKUPREGISTRY
    char backupserver[65];                   // BACKUPSERVER
    char books[1280];                        // BOOKS
    int32 changingretries;                   // CHANGINGRETRIES
    int32 checkthresholds;                   // CHECKTHRESHOLDS
    char clientuse[1024];                    // CLIENTUSE
    int32 commmethod;                        // COMMMETHOD
    uint16 commrestartduration;              // COMMRESTARTDURATION
    uint16 commrestartinterval;              // COMMRESTARTINTERVAL
    uint16 comport;                          // COMPORT
    hvBool_t compressalways;                 // COMPRESSALWAYS
    hvBool_t compression;                    // COMPRESSION
    uint16 confirmbtwdataverb;               // CONFIRMBTWDATAVERB
    int32 confirmfilesize;                   // CONFIRMFILESIZE
    int32 cpicbuffersize;                    // CPICBUFFERSIZE
    char cpicmodename[9];                    // CPICMODENAME
    int32 dateformat;                        // DATEFORMAT
    char defaultserver[65];                  // DEFAULTSERVER
    hvBool_t dfsbackupmntpnt;                // DFSBACKUPMNTPNT
    char *dfsinclexcl;                       // DFSINCLEXCL
    uint16 dialmode;                         // DIALMODE
    hvBool_t dotdircheck;                    // DOTDIRCHECK
    char hvkcdefaultcommand[21];             // HVKCDEFAULTCOMMAND
    uint16 dtespeed;                         // DTESPEED
    hvBool_t editor;                         // EDITOR
    int32 endtxnwait;                        // ENDTXNWAIT
    char errorlogname[1280];                 // ERRORLOGNAME
    uint16 errorlogretention;                // ERRORLOGRETENTION
    char errorprog[128];                     // ERRORPROG
    char *eventbackupdir;                    // EVENTBACKUPDIR
    hvBool_t eventlogging;                   // EVENTLOGGING
    char *eventrestoredir;                   // EVENTRESTOREDIR
    int32 fastquerybackup;                   // FASTQUERYBACKUP
    hvBool_t filterfs;                       // FILTERFS
    int32 followsymbolic;                    // FOLLOWSYMBOLIC
    char fromnode[65];                       // FROMNODE
    char fromowner[65];                      // FROMOWNER
    char *groups;                            // GROUPS
    hvBool_t guifilesysinfo;                 // GUIFILESYSINFO
    hvBool_t guitreeviewafterbackup;         // GUITREEVIEWAFTERBACKUP
    int32 httpport;                          // HTTPPORT
    int32 httpsport;                         // HTTPSPORT
    char icssname[8];                        // ICSSNAME
    char *inclexcl;                          // INCLEXCL
    uint32 ipxbuffersize;                    // IPXBUFFERSIZE
    char ipxserveraddress[20];               // IPXSERVERADDRESS
    char ipxsocketText[4];                   // IPXSOCKET
    hvBool_t kernelmessages;                 // KERNELMESSAGES
    int32 lanadapter;                        // LANADAPTER
    char language[1024];                     // LANGUAGE
    hvBool_t logo;                           // LOGO
    hvBool_t largecommbuffers;               // LARGECOMMBUFFERS
    char nodeName[65];                       // MACHINENAME, NODENAME, VIRTUALNODENAME
    char mailprog[128];                      // MAILPROG
    hvBool_t makesparsefile;                 // MAKESPARSEFILE
    char matchallchar;                       // MATCHALLCHAR
    char matchonechar;                       // MATCHONECHAR
    int16 maxcmdretries;                     // MAXCMDRETRIES
    int32 maxrecalldaemons;                  // MAXRECALLDAEMONS
    int32 maxreconcileproc;                  // MAXRECONCILEPROC
    int32 maxthresholdproc;                  // MAXTHRESHOLDPROC
    hvBool_t memoryefficientbackup;          // MEMORYEFFICIENTBACKUP, SLOWINCREMENTAL
    int32 migfileexpiration;                 // MIGFILEEXPIRATION
    char migrateserver[65];                  // MIGRATESERVER
    uint32 minmigfilesize;                   // MINMIGFILESIZE
    int32 minrecalldaemons;                  // MINRECALLDAEMONS
    char modemtype[11];                      // MODEMTYPE
    char namedpipename[64];                  // NAMEDPIPENAME
    int32 netbiosbuffersize;                 // NETBIOSBUFFERSIZE
    char netbiosname[17];                    // NETBIOSNAME
    char netbiosservername[17];              // NETBIOSSERVERNAME
    int32 netbiostimeout;                    // NETBIOSTIMEOUT
    int32 nfstimeout;                        // NFSTIMEOUT
    int32 numberformat;                      // NUMBERFORMAT
    hvBool_t nwignorecompressbit;            // NWIGNORECOMPRESSBIT
    hvBool_t nwpwfile;                       // NWPWFILE
    void *nwuser;                            // NWUSER
    hvBool_t nwwaitonerror;                  // NWWAITONERROR
    int32 optionformat;                      // OPTIONFORMAT
    char optfile[1280];                      // OPTFILE
    hvBool_t overlaprecall;                  // OVERLAPRECALL
    char partnerluname[18];                  // PARTNERLUNAME
    char curVerifier[65];                    // PASSWORD
    int32 passwordaccess;                    // PASSWORDACCESS
    char hv_pw[1023];                        // PASSWORDDIR
    char phonenumber[41];                    // PHONENUMBER
    char postnschedulecmd[1280];             // POSTNSCHEDULECMD
    char postschedulecmd[1280];              // POSTSCHEDULECMD
    char prenschedulecmd[1280];              // PRENSCHEDULECMD
    char preschedulecmd[1280];               // PRESCHEDULECMD
    int32 processorutilization;              // PROCESSORUTILIZATION
    char pvmgatewayname[17];                 // PVMGATEWAYNAME
    char pvmhostnode[9];                     // PVMHOSTNODE
    int16 queryschedperiod;                  // QUERYSCHEDPERIOD
    int32 verbose;                           // QUIET, VERBOSE
    int32 reconcileinterval;                 // RECONCILEINTERVAL
    char *regbackupdir;                      // REGBACKUPDIR
    char *regsavedir;                        // REGSAVEDIR
    int32 replace;                           // REPLACE
    hvBool_t restoremigstate;                // RESTOREMIGSTATE
    int16 retryperiod;                       // RETRYPERIOD
    uint16 revokeremoteaccess;               // REVOKEREMOTEACCESS
    hvBool_t runasservice;                   // RUNASSERVICE
    uint8 schedcompleteaction;               // SCHEDCOMPLETEACTION
    char schedlogname[1280];                 // SCHEDLOGNAME
    uint16 schedlogretention;                // SCHEDLOGRETENTION
    int32 schedmode;                         // SCHEDMODE
    uint16 schedruns;                        // SCHEDRUNS
    int32 scrolllines;                       // SCROLLLINES
    hvBool_t scrollprompt;                   // SCROLLPROMPT
    char servername[65];                     // SERVERNAME
    int32 shmport;                           // SHMPORT
    char shmqueuename[32];                   // SHMQUEUENAME
    hvBool_t skipntpermissions;              // SKIPNTPERMISSIONS
    hvBool_t skipntsecuritycrc;              // SKIPNTSECURITYCRC
    char slipdestaddress[16];                // SLIPDESTADDRESS
    char sliphostaddress[16];                // SLIPHOSTADDRESS
    char slipinterface[4];                   // SLIPINTERFACE
    int32 subdir;                            // SUBDIR
    char symbolicdestination[9];             // SYMBOLICDESTINATION
    hvBool_t tapeprompt;                     // TAPEPROMPT
    uint32 tcpbuffsize;                      // TCPBUFFSIZE
    char tcpclientaddress[65];               // TCPCLIENTADDRESS
    int32 tcpclientport;                     // TCPCLIENTPORT
    hvBool_t tcpdebug;                       // TCPDEBUG
    hvBool_t tcpnodelay;                     // TCPNODELAY
    int32 tcpport;                           // TCPPORT
    char tcpserveraddress[65];               // TCPSERVERADDRESS
    int32 tcpwindowsize;                     // TCPWINDOWSIZE
    int32 timeformat;                        // TIMEFORMAT
    char tpname[65];                         // TPNAME
    int32 tracemax;                          // TRACEMAX
    int32 txnbytelimit;                      // TXNBYTELIMIT
    hvBool_t uselargebuffers;                // USELARGEBUFFERS
    char *users;                             // USERS
    hvBool_t useuncnames;                    // USEUNCNAMES
    int32 viewerbuffsize;                    // VIEWERBUFFSIZE
    hvBool_t virtualrootuser;                // VIRTUALROOTUSER
    hvBool_t useunicodefilenames;            // USEUNICODEFILENAMES

    // Lists (null when empty) and class overrides; the records are in optlist.h.
    OptInclExcl_t *fileInExList;             // INCLUDE*, EXCLUDE* but .DIR and .FS; head is tried first
    OptDirExcl_t *dirExList;                 // EXCLUDE.DIR
    OptDirExcl_t *fsExList;                  // EXCLUDE.FS
    OptInclExcl_t *dfsFileInExList;          // statements of the DFSINCLEXCL file (never read here)
    OptDirExcl_t *dfsDirExList;
    DomainEntry_t *domainList;               // DOMAIN
    FSnameEntry_t *fileSpaceList;            // FILESPACE, VIRTUALMOUNTPOINT
    FSnameEntry_t *automountList;            // AUTOMOUNT
    OptionErrorNode_t *errorList;            // collected option errors: never on this platform
    mcInfo_t archMC;                         // ARCHMC
    mcInfo_t dirMC;                          // DIRMC
    mcInfo_t dirArchMC;                      // class of archived directories
    char *FSTypes[OPT_FSTYPES_COUNT];        // FSTYPES

    // Directories and names derived from the environment; kept across re-defaulting.
    char hv_dir[OPT_DIR_SIZE];               // installation directory
    char hv_log[OPT_DIR_SIZE];               // log directory
    char hv_config[OPT_DIR_SIZE];            // user options file name (API)
    char languageAbbrev[OPT_LANG_ABBREV_SIZE]; // message-file suffix beside the LANGUAGE path
    char traceFileName[OPT_TRACEFILE_SIZE];  // trace file of the command line; TRACEFILE then opens none

    // Flags.
    int32 virtualMachine;                    // a VIRTUALNODENAME came from the user options file
    int32 tcpOverSLIP;                       // COMMMETHOD SLIP
    int32 waitforPreCmd;
    int32 waitforPostCmd;
    int32 blockCmd;                          // an empty schedule command was given
    int32 allLofs;                           // DOMAIN ALL-LOFS

    int32 schedLogDisposition;               // OPT_DISP_DELETE or OPT_DISP_SAVE
    int32 errorLogDisposition;

    // IPX address and socket in binary (IPXSERVERADDRESS, IPXSOCKET).
    uint8 ipxNetwork[4];
    uint8 ipxNode[6];
    uint8 ipxSocket[2];
};

// Pattern special characters of include/exclude patterns, in the pattern compiler's order:
// eleven characters, then the leading-separator flag.
struct optSpecialChars_t {
    char onechar;
    char anychars;
    char dirsep;
    char drivesep;
    char openclass;
    char range;
    char closeclass;
    char literal;
    char maybedir;
    char sharePrefix[2];
    int32 leading_dirsep;
};

// The private block of an option object (zero-filled at creation).
struct optPrivate_t {
    int32 clitype;                           // cliType_t, 0..8
    uint32 clientType;                       // CLIENT_ bit of clitype, or CLIENT_ANY
    uint32 validMode;                        // VALID_ bits of the source being read
    uint32 environment;                      // OPT_ENVIRONMENT_WORD
    uint8 source;                            // OPT_SRC_* recorded by stores; OPT_SRC_NONE at creation
    int32 optionsAllocated;                  // the values record is ours to free
    int32 GetAllLocal;
    int32 gotSpecChars;
    int32 hitInclExcl;                       // an include/exclude statement was stored
    optSpecialChars_t specialChars;
    int32 gotAllLocal;                       // DOMAIN ALL-LOCAL was given
    DomainEntry_t *LastNotAllLocal;          // last explicit domain entry before the local ones
    int32 localFSAdded;                      // the local file systems were appended
    uint32 numOptions;                       // rows of the option table
    uint8 *sourceTable;                      // OPT_ID_COUNT bytes, OR of the sources that stored
    const optionTableEntry **rowIndex;       // OPT_ID_COUNT row pointers by id
};

// Option-file kinds of optProcessOptions.
enum {
    OPT_PROC_COMBINED = 0,
    OPT_PROC_USER = 1,
    OPT_PROC_SYSTEM = 2,
    OPT_PROC_UPDATE = 3
};

// The option object. Callers go through the method slots. Name buffers passed to the open and
// process methods hold nameSize bytes; a name found by the method is written back, cut to fit.
struct optionObject {
    clientOptions *values;
    optSharedTable *shTab;

    optionObject *(*new_optionObject)(int32 clientType, clientOptions *values);
    void (*delete_optionObject)(optionObject *obj);
    RetCode (*optGetClientType)(optionObject *obj, int32 *out);
    RetCode (*optSetClientType)(optionObject *obj, int32 clientType);
    RetCode (*optSetClientTypeAny)(optionObject *obj);
    RetCode (*optGetEnvironmentType)(optionObject *obj, uint32 *out);
    RetCode (*optGetValidMode)(optionObject *obj, uint32 *out);
    RetCode (*optSetValidMode)(optionObject *obj, uint32 mode);
    clientOptions *(*optGetOptionP)(optionObject *obj);
    optSharedTable *(*optGetShTabP)(optionObject *obj);
    void *unusedSlot;                        // always null
    RetCode (*optEnvVarInit)(optionObject *obj);
    RetCode (*optNwEnvVarInit)(optionObject *obj, void *arg);
    RetCode (*optDisplay)(optionObject *obj);
    RetCode (*optDispInclExclList)(optionObject *obj, const char *pattern);
    RetCode (*optPrintToScreen)(optionObject *obj, uint16 id, const char *valueText, int extended);
    RetCode (*optValidateOptionStr)(optionObject *obj, char *text, int store, uint8 source);
    RetCode (*optValidateAnyOptionStr)(optionObject *obj, char *text, int store, uint8 source);
    RetCode (*optValidateOption)(optionObject *obj, char *valueText, char *keyword, int32 context,
                                 int store, uint8 source);
    RetCode (*optSetVerifier)(optionObject *obj, char *password);
    RetCode (*optSetOptionDefaults)(optionObject *obj, int creation);
    FILE *(*optOpenUserOptionFile)(optionObject *obj, char *name, size_t nameSize, const char *mode);
    FILE *(*optOpenSystemOptionFile)(optionObject *obj, char *name, size_t nameSize, const char *mode);
    RetCode (*optProcessOptions)(optionObject *obj, int kind, char *text, size_t textSize,
                                 uint8 source, optError *err);
    RetCode (*optAddIncludeExcludeEntry)(optionObject *obj, int store, const char *pattern,
                                         int32 mode, int32 func, OptInclExcl_t **added);
    RetCode (*optGetLocalFS)(optionObject *obj);
    RetCode (*optPrintPrivateData)(optionObject *obj, FILE *stream);
    RetCode (*optPrintOptions)(optionObject *obj, FILE *stream);
    RetCode (*optIsOptServerForced)(optionObject *obj, uint16 id, int *forced);
    RetCode (*optApplyServerOption)(optionObject *obj, uint16 id, char *value, int force);
    void (*optResetMethods)(optionObject *obj);
    int (*optGetSourceEntry)(optionObject *obj, uint16 id, uint8 *sourceOut);
    RetCode (*optAddDirExcludeEntry)(optionObject *obj, const char *pattern);
    RetCode (*optAddFsExcludeEntry)(optionObject *obj, const char *pattern);
    RetCode (*optCheckFsExclude)(optionObject *obj, const char *fsName);
    RetCode (*optCheckNodeName)(optionObject *obj, const char *name);
    RetCode (*optCheckUser)(optionObject *obj);
    int (*optFSNotAllLocal)(optionObject *obj, const char *fsName);
    int (*optRefreshLocal)(optionObject *obj);
    void (*optTypeFreeOptions)(optionObject *obj, uint32 sourceMask);

    optPrivate_t *priv;
};

// An object the option methods can work on: it has its private block and its values record.
inline bool optObjectComplete(const optionObject *obj)
{
    return obj != nullptr && obj->priv != nullptr && obj->values != nullptr;
}

// The process's option object: set by the program after new_optionObject, cleared by
// delete_optionObject when it deletes that object.
extern optionObject *optionObjectP;

// Object, private block, values record, keyword-table object, source table and row index; the
// defaults are written (optSetOptionDefaults(obj, 1)). values may be the caller's record (it is
// then not freed). Null for a client type outside 0..8 or when anything fails.
optionObject *new_optionObject(int32 clientType, clientOptions *values);
void delete_optionObject(optionObject *obj);
void optResetMethods(optionObject *obj);

RetCode optGetClientType(optionObject *obj, int32 *out);
RetCode optSetClientType(optionObject *obj, int32 clientType);
RetCode optSetClientTypeAny(optionObject *obj);
RetCode optGetEnvironmentType(optionObject *obj, uint32 *out);
RetCode optGetValidMode(optionObject *obj, uint32 *out);
RetCode optSetValidMode(optionObject *obj, uint32 mode);
clientOptions *optGetOptionP(optionObject *obj);
optSharedTable *optGetShTabP(optionObject *obj);

// The option object of the running program (optionObjectP: no program creates the main anchor).
optionObject *optGetThreadOptionObjectP();
clientOptions *optGetThreadOptionP();

// The row of a keyword (abbreviations accepted, case-sensitive); null for an unknown keyword.
const optionTableEntry *optGetOptionTableEntryP(optionObject *obj, const char *text);
// The row of an id; null for a missing object or an id >= OPT_ID_COUNT or without a row.
const optionTableEntry *optGetRowById(optionObject *obj, uint16 id);
// ORs source into the id's source-table byte (nothing for an id >= OPT_ID_COUNT).
void optRecordSource(optionObject *obj, uint16 id, uint8 source);

// A row's field in a values record; null when the row has no field.
inline void *optFieldP(clientOptions *values, const optionTableEntry *row)
{
    if (values == nullptr || row == nullptr || row->valueLoc == 0)
        return nullptr;
    return reinterpret_cast<char *>(values) + row->valueLoc;
}

// Writes the catalogue defaults of every field into values; with creation 0 the fields marked
// creation-only keep their values.
void optApplyCatalogueDefaults(clientOptions *values, int creation);

// Frees every list, allocated text and pointer of values and sets them null.
void optFreeOptions(clientOptions *values);
// Frees one statement list, one exclude list, one name list.
void optFreeInclExclList(OptInclExcl_t **head);
void optFreeDirExclList(OptDirExcl_t **head);
void optFreeNameList(FSnameEntry_t **head);
