// What the receive loop and the object retrieval share: the loop itself, told whether the server's stream is still open, and the owner rule.
#pragma once
#include "common/ba/restrecv.h"

// As ReceiveAndProcessVerbs; *streamOpen is false once the stream ended (EndTxn read) or the
// session failed, so the caller drains only a stream that is still open.
RetCode rrReceive(RestoreObj *obj, restSpec_t *spec, RestData_t *rd, restEntry_t **batch,
                  uint32 count, uint32 *current, bool *streamOpen);
// An empty owner of the restore specification becomes the object's owner for the rest of the run.
void rrOwnerRule(RestoreObj *obj, restSpec_t *spec, restEntry_t *entry, bool viaIdObject);
// The directory the entry goes into, as a specification (null without memory).
fileSpec_t *rrParentSpec(restEntry_t *entry, const fileSpec_t *dest);
