// Archive delete: the archive copies a restore list found are deleted on the server through a transaction list of their own.
#pragma once
#include "common/ba/restobj.h"
#include "common/ba/txnlist.h"
#include "common/ut/hvtypes.h"

// Deletes every listed entry not done, and every member of its hard-link chain, with one
// ArchDel item each. Progress and refused items reach notify (backup notify ids) with cbData.
// 0 when everything was queued and sent (an empty list does nothing), 113 while the object is
// busy in another run, RC_NO_MEMORY when the transaction list cannot be made, or the first
// failing code of the list. The list is gone afterwards.
RetCode rpDoArDel(RestoreObj *obj, restSpec_t *spec, txnNotify_t notify, void *cbData);
