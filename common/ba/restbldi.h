// What the list builder's files share: the copy kind of a specification and the query of one object pattern.
#pragma once
#include "common/ba/restobj.h"
#include "common/ut/hvtypes.h"

struct fileSpec_t;

// RM_COPY_BACKUP for a restore, RM_COPY_ARCHIVE for a retrieve or an archive delete.
uint32 rbCopyKind(const restSpec_t *spec);
// Begins a transaction and sends the backup or archive query for query's patterns.
RetCode rbSendQuery(RestoreObj *obj, restSpec_t *spec, fileSpec_t *query, uint8 objType,
                    uint8 flag);
