// Object retrieval of the classic restore: batch and single-object requests, the receive loop that drives the file writer, the outcome of each object, and the media-mount question.
#pragma once
#include "common/ba/restobj.h"
#include "common/ba/restwrite.h"
#include "common/ut/hvtypes.h"

struct fileSpec_t;

// Data unavailable objects a run skips; the next one ends it.
enum { RP_UNAVAIL_MAX = 20 };

// Restores count entries with one request: 0, RR_RETRY when the run must scan again, or the code
// that ends the run.
RetCode ProcessBatchList(RestoreObj *obj, restSpec_t *spec, restEntry_t **batch, uint32 count);
// Restores one entry: 0 (also for objects skipped or failed and reported), RR_RETRY,
// MOUNT_RETRY, RR_CANCEL or the code that ends the run.
RetCode ProcessFile(RestoreObj *obj, restSpec_t *spec, restEntry_t *entry);
// Requests and receives one entry's data into dest.
RetCode RestoreFile(RestoreObj *obj, restSpec_t *spec, restEntry_t *entry, fileSpec_t *dest);
// The receive loop of a request for batch: 0 after a committed end of transaction, or the first
// non-zero result. *current gets the index of the entry whose data arrived last (count: none).
RetCode ReceiveAndProcessVerbs(RestoreObj *obj, restSpec_t *spec, RestData_t *rd,
                               restEntry_t **batch, uint32 count, uint32 *current);
// The server needs a media mount: MOUNT_RETRY, RR_ABANDON, RR_CANCEL or the front end's reply.
RetCode HandleMediaWaitCallBack(RestoreObj *obj, int code);
// A new specification of the entry's destination (fmDeleteFileSpec frees it), null without memory.
fileSpec_t *getDestFileSpec(restSpec_t *spec, restEntry_t *entry);
// Fills the callback data block from the entry.
void SetupCallback(RestoreObj *obj, restSpec_t *spec, restEntry_t *entry);
