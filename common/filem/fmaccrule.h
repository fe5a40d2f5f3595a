// The reader of the access rules the server lists, with each rule's objects in a file specification.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

struct Sess_o;
struct fileSpec_t;

// The next rule (cuGetAuthQryRule), its file space id, path and name put into spec. Results as
// cuGetAuthQryRule's, and RC_NO_MEMORY when spec has no room for the texts.
RetCode cuGetAuthQryResp(Sess_o *sess, uint32 *ruleId, uint8 *kind, char *node, size_t nodeSize,
                         char *user, size_t userSize, fileSpec_t *spec);
