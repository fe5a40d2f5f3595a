// The NLS global object: message state, the message catalogue and the cache of recently used messages.
#pragma once
#include <cstddef>
#include <cstdio>
#include <nl_types.h>
#include "common/nls/nlmsg.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/hvtypes.h"

// Room of the output buffer and of the insert work area; no formatted message is longer.
#define NL_MSG_BUF_SIZE      NL_MSGTEXT_SIZE
#define NL_INSERT_SLOTS      30
#define NL_SEVERITIES        9
// A response (answer list) holds at most 7 characters and the NUL.
#define NL_RESPONSE_SIZE     8
#define NL_LOCALE_SIZE       20
#define NL_CODESET_SIZE      24
// Room of the option values' LANGUAGE field, the repository name buffer of nlinit.
#define NL_REPOSITORY_NAME_SIZE 1024
#define NL_SCHEDLOGNAME_SIZE 1280
// Every shown id ("VEQnnnnX") and its blank.
#define NL_ID_LEN            9

#define NL_CATALOGUE_NAME    "hvkclientV3.cat"
#define NL_DEFAULT_DIR       "/usr/holv"
#define NL_FALLBACK_LOCALE   "en_US"

// Severities, by the letter that ends a message id.
enum {
    NL_SEV_Z = 0, NL_SEV_T = 1, NL_SEV_R = 2, NL_SEV_K = 3, NL_SEV_I = 4,
    NL_SEV_W = 5, NL_SEV_E = 6, NL_SEV_S = 7, NL_SEV_L = 8
};

// Shows one formatted message of a severity (a message box in the GUI). NULL: standard output.
typedef void (*nlOutputRoutine_t)(const char *text);

// A cached message. The text follows the node in the same allocation.
typedef struct nlsMsg_t {
    struct nlsMsg_t *next;          // circular, most recently used first
    struct nlsMsg_t *prev;
    uint16 number;
    uint8  severity;                // 0 to 8
    char   response[NL_RESPONSE_SIZE];
    uint32 textLen;                 // bytes of text as read; an ordered text holds NULs once formatted
    char  *text;                    // with its id for severities 3-7, from the format marker for the others
} nlsMsg_t;

// The message state.
typedef struct nlsInstanceData_t {
    nlsMsg_t *cache;                // most recently used node, NULL when empty
    FILE  *errorLogStream;          // open only while the error log is written or pruned
    FILE  *schedLogStream;          // open only while the schedule log is written
    FILE  *outputStream;            // closed by nlterm when open
    char  *repositoryName;          // nlinit's buffer: the locale, or the last catalogue path tried
    size_t repositoryNameSize;
    char   outputBuffer[NL_MSG_BUF_SIZE];
    uint32 cacheCapacity;
    char  *errorLogName;            // owned copy; NULL: no error log
    uint32 reserved;
    uint32 loggingOn;
    char   insertWork[NL_MSG_BUF_SIZE];
    char  *insertSlots[NL_INSERT_SLOTS];
    nl_catd catalogue;              // (nl_catd)-1 when none is open
    uint32 fallBack;
    uint32 initialised;
    uint32 logFailureReported;
    uint32 pruningDone;
    uint32 schedLineStart;
} nlsInstanceData_t;

typedef struct nlsGlobalObject_t {
    char   locale[NL_LOCALE_SIZE];
    char   codeSet[NL_CODESET_SIZE];
    int32  schedLogMode;            // 1 while the scheduler runs: messages also go to the schedule log
    int32  quiet;                   // while set, the buffer and stream printers produce nothing
    int32  reserved[3];
    nlOutputRoutine_t outputRoutines[NL_SEVERITIES];
    NlsInfoObject_t *nlsInfo;
    int32  logInOEM;
    int32  reposInOEM;
    int32  displayInOEM;
    nlsInstanceData_t *instData;
} nlsGlobalObject_t;

// What the message layer takes from the option values. The option layer fills it through
// nlSetOptionValues whenever the options change; until then the logs write nothing.
#define NL_NO_PRUNING 10000
#define NL_CLIENT_API 5             // client type of the client API: no console output
typedef struct nlOptionValues_t {
    uint32 clientType;              // 0 command line, 1 admin, 2-4 GUI, 5 client API, 6 space management
    uint16 errorLogRetention;       // ERRORLOGRETENTION days; NL_NO_PRUNING keeps everything
    char   errorLogSaveMode;        // 'S': pruned entries are appended to hvkerlog.pru
    char   schedLogName[NL_SCHEDLOGNAME_SIZE];   // SCHEDLOGNAME
    int32  dateFormat;              // DATEFORMAT and TIMEFORMAT for the NLS information object
    int32  timeFormat;
} nlOptionValues_t;

// Copies the values; NULL forgets them.
void nlSetOptionValues(const nlOptionValues_t *values);
// The values, or NULL while the option layer has not set them.
const nlOptionValues_t *nlGetOptionValues();
// The client type of the values, 0 before they are set.
uint32 nlClientType();

// routines: nine output routines by severity, or NULL for none. Returns the object, NULL
// without memory.
nlsGlobalObject_t *newNlsGlobalObject(const nlOutputRoutine_t *routines);
nlsGlobalObject_t *getNlsGlobalObjectHandle();
void destroyNlsGlobalObject();

// Opens the catalogue of the message locale: 0, or RC_NO_MSG_CATALOG (message shown).
// repositoryName receives the locale name, or the last path tried when no catalogue opens; it
// holds repositoryNameSize bytes. directory NULL: HVK_DIR, else /usr/holv. A second call
// refreshes only the name, capacity, error log name and code-page fields.
int  nlinit(char *repositoryName, uint32 cacheCapacity, const char *errorLogName,
            const char *directory, size_t repositoryNameSize = NL_REPOSITORY_NAME_SIZE);
void nlterm();
void nlsGetLocale();
// 0 when the catalogue for locale under directory (or on NLSPATH) opened, else 2.
int  openCat(const char *directory, const char *locale);

// The cached message, read from the catalogue when needed; NULL when missing or malformed.
nlsMsg_t *GetMsg(unsigned number);
nlsMsg_t *ReadMsg(unsigned number);
nlsMsg_t *mbcsReadMsg(unsigned number);

nlsInstanceData_t *newNlsInstanceData();
void destroyNlsInstanceData(nlsInstanceData_t *state);
void FlushNLSCache();
void AddList(nlsMsg_t *node);
void DeleteList(nlsMsg_t *node);

// Passes a built-in text to the output routine of a severity (standard output when none).
void nlShowText(int severity, const char *text);
