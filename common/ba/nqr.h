// Restore without query: the request, its options record and block, the server-driven receive loop and the per-object verbs of that stream.
#pragma once
#include "common/ut/hvrc.h"
#include "common/ba/restobj.h"
#include "common/ba/restwrite.h"
#include "common/cu/curestvb.h"
#include "common/ut/hvtypes.h"
#include "common/ut/timer.h"

struct fileSpec_t;

// The options information of a request: a 28-byte record (bytes 7-13 point in time, 14 object
// selector, 15 mount-wait mode, 16 = 2, 17 restart after a lost session, 20-23 TXNBYTELIMIT,
// 24-27 CONFIRMFILESIZE; integers big-endian).
enum { NQR_OPTIONS_INFO_SIZE = 28 };
enum { NQR_INFO_PIT = 7, NQR_INFO_SELECTOR = 14, NQR_INFO_MOUNTWAIT = 15, NQR_INFO_FIXED2 = 16,
       NQR_INFO_RESTART = 17, NQR_INFO_TXNLIMIT = 20, NQR_INFO_CONFIRMSIZE = 24 };
// The options block: 7 + n (+ m) bytes, names NUL-terminated; it never exceeds this.
enum { NQR_OPTIONS_BLOCK_MAX = 7 + 1025 + 1283 };
// The restart item name buffer of RestoreFiles.
enum { NQR_RESTART_NAME_SIZE = 1284 };

// Runs one restore without query to its end: the request, the server's stream, re-opens and
// restarts after a lost session, a fresh start when the server cannot restart. Returns 0, 101
// when the user stopped it, or the code that ended it (101 and 2 end it without RN_FINISHED).
// A restart whose restart item never arrived ends with RC_NQR_RESTART_ITEM_MISSING (reported).
// The caller has made the restore object (with its notify callback) and the final
// specification (rmInitFinalSpec), or the restore specification from a restart entry
// (rmInitRestartObjs, spec->restart set) for RESTART RESTORE.
RetCode nqrNoQryRestore(RestoreObj *restoreObj, restSpec_t *spec);

// The receive loop of one request. restartItemName (NQR_RESTART_NAME_SIZE bytes) names the
// object to restart from (empty: none) and receives the object in progress at a failure;
// *restartItemDone says (in and out) whether that object was already ended in this run, in
// which case the restart skips it as well.
RetCode RestoreFiles(RestoreObj *restoreObj, restSpec_t *spec, const timeValue *startTime,
                     char *restartItemName, hvBool_t *restartItemDone);
// Fills bytes 7-27 of the options information (the rest stays as it was).
RetCode InitOptionsInfo(RestoreObj *restoreObj, restSpec_t *spec, uint8 *optionsInfo);
// The fields cuNoQryRestore sends, taken from the options information.
void nqrOptionsFromInfo(const uint8 *optionsInfo, nqrOptions_t *options);
// Builds the options block (NQR_OPTIONS_BLOCK_MAX bytes of room) and its length: 0, or
// RC_INVALID_PARM when a name does not fit.
RetCode buildOptionsInfo(RestoreObj *restoreObj, restSpec_t *spec, uint8 *block, uint16 *length);
// 0 to go on, or the code that stops the restore.
RetCode HandleMapRestoreRC(RestoreObj *restoreObj, RestData_t *restData, RetCode code);
// 1 when the object just announced is to be restored, 0 while objects in front of the restart
// item are skipped.
int IsThisTheRestartItem(RestoreObj *restoreObj, RestData_t *restData);

// The verbs of one object (nqrobj.cpp). Each returns a code for HandleMapRestoreRC.
RetCode ProcessInsNormVerb(RestoreObj *restoreObj, restSpec_t *spec, RestData_t *restData);
RetCode ProcessEndObjDataVerb(RestoreObj *restoreObj, restSpec_t *spec, RestData_t *restData);
RetCode HandleSymLink(RestoreObj *restoreObj, restSpec_t *spec, RestData_t *restData);
RetCode HandleHardLink(RestoreObj *restoreObj, restSpec_t *spec, RestData_t *restData);
RetCode nqrHandleMediaWaitCallBack(RestoreObj *restoreObj, restSpec_t *spec, RestData_t *restData);
// The destination of an object the server names path (ending in the delimiter) and name
// (beginning with it); null without memory.
fileSpec_t *SetDestination(restSpec_t *spec, const char *path, const char *name);
RetCode SetupParentFileSpec(RestData_t *restData);
void SetupCallBack(RestoreObj *restoreObj, restSpec_t *spec, RestData_t *restData);

// Reads the names of a BackInsNorm (dataStart 66, path pair at 22, name pair at 26) or
// MediaMount (dataStart 36, pairs at 12 and 16) verb into the RestData_t texts, moving the
// delimiter from the path to the name. 0, or RC_PROTOCOL_ERROR when a pair leaves the verb or a
// text does not fit its field (the object is refused).
RetCode nqrTakeObjectNames(RestData_t *restData, uint32 pathPairAt, uint32 namePairAt,
                           uint32 dataStart);
