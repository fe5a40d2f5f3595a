// Access-rule verbs: AuthDef, AuthDel, AuthQry and the reader of the rules the server lists.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

struct Sess_o;
struct fileSpec_t;

enum { CU_AUTHDEF_DATA = 25, CU_AUTHDEL_LEN = 8, CU_AUTHQRY_LEN = 4, CU_AUTHQRYRESP_DATA = 29 };
// Rule kinds.
enum { CU_RULE_ARCHIVE = 10, CU_RULE_BACKUP = 11 };
// Longest node and user name of an answer; longer paths and names than the engine's buffers
// are refused as well.
enum { CU_RULE_NAME_MAX = 64, CU_RULE_PATH_SIZE = 1024, CU_RULE_FILE_SIZE = 256 };

// Grants node and user (patterns) access to the objects spec names (file space id, path and
// name patterns, the name starting with the delimiter), in a transaction of its own: 0 on the
// server's commit, its reason on abort, RC_INVALID_PARM when the items do not fit (nothing sent),
// or the failed step's code.
RetCode cuAuthDef(Sess_o *sess, uint8 kind, const char *node, const char *user, const fileSpec_t *spec);
RetCode cuAuthDel(Sess_o *sess, uint32 ruleId);
// BeginTxn and AuthQry: 0 or the failed step's code.
RetCode cuAuthQry(Sess_o *sess);
// The objects a rule names: the file space id, and the path and name patterns ('*' and '?'
// back; the name starts with the delimiter).
typedef struct cuRuleObjects_t {
    uint32 fsID;
    char path[CU_RULE_PATH_SIZE];
    char name[CU_RULE_FILE_SIZE];
} cuRuleObjects_t;

// The next rule: node and user (nodeSize and userSize bytes, NUL included) with '*' and '?'
// back, the objects it names into objects. cuGetAuthQryResp (common/filem/fmaccrule.h) puts
// them into a file specification. Results: 0 one rule; 121 end of the list;
// 2 nothing matched; another abort reason; 136 an unexpected verb, or a rule whose items leave
// the verb or exceed the buffers or the limits above; a receive failure.
RetCode cuGetAuthQryRule(Sess_o *sess, uint32 *ruleId, uint8 *kind, char *node, size_t nodeSize,
                         char *user, size_t userSize, cuRuleObjects_t *objects);
