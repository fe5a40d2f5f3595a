// SET ACCESS of hvkc: one access rule for another node or owner.
#include "client/clc/clcsetacc.h"
#include "client/clc/clcdelete.h"
#include <cstdio>
#include <cstring>
#include "client/clc/clcresult.h"
#include "client/clc/clcsrvtab.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/ba/hllist.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cuaccrule.h"
#include "common/filem/fmspec.h"
#include "common/nls/nlmsg.h"
#include "common/ut/vequtil.h"

// Creates one access rule on the server from the operands of SET ACCESS. SetAccess signs on,
// checks and classifies the operands, has buValidateAccess test the file specification against the
// server's file-space table, and passes the spec it yields to cuAuthDef. Each refusal shows its
// own message and becomes result 1, while other codes from the server go through ProcessError2 and
// are returned unchanged.
static const char trSrcFile[] = "clcsetacc.cpp";

// Server reasons DELETE FILESPACE explains itself.
enum { FSDEL_NOT_AUTHORISED = 27, FSDEL_NO_MATCH = 20 };
// The server's answer to a rule for the node itself.
enum { AUTHDEF_SELF_RULE = 28 };
// Answers of prompt 11004.
enum { FSCHOICE_QUIT = 1 };
// rmGetRestartList: the server keeps none.
enum { RESTART_NONE = 2 };

int SetAccess()
{
    hvkcCB *cb = &hvkcCb;
    Sess_o *sess = cb->session;
    int rc = (int)CheckSession(sess, 1);
    if (rc != 0)
        return rc;
    // Operands 1 to 3 are read below without further count checks, so fewer than four must end
    // here; only the user, operand 4, may be missing and then becomes "*".
    if (cb->operandCount < 4) {
        nlprintf(1140);
        return CLC_RESULT_NOT_RUN;
    }
    char typeWord[16];
    // Upper-casing works on a copy, so the operand itself keeps the case it was typed in.
    snprintf(typeWord, sizeof(typeWord), "%s", cb->operands[1]);
    StrUpper(typeWord);
    int kind;
    if (Abbrev(typeWord, "BACKUP", 1))
        kind = LIST_KIND_BACKUP;
    else if (Abbrev(typeWord, "ARCHIVE", 1))
        kind = LIST_KIND_ARCHIVE;
    else {
        nlprintf(1140);
        return CLC_RESULT_NOT_RUN;
    }
    const char *operand = cb->operands[2];
    const char *node = cb->operands[3];
    const char *user = cb->operandCount > 4 && cb->operands[4] != nullptr ? cb->operands[4] : "*";
    // The server stores the superuser's rules with an empty user.
    if (strcmp(user, "root") == 0)
        user = "";
    const bool backup = kind == LIST_KIND_BACKUP;
    fileSpec_t *spec = nullptr;
    int valid = buValidateAccess(sess, kind, &spec, clcServerTable(), operand);
    switch (valid) {
    case LIST_ACCESS_VALID:
        rc = (int)cuAuthDef(sess, (uint8)kind, node, user, spec);
        // Code 28 gets its own message and is turned into 1, so ProcessError2 does not report it a
        // second time.
        if (rc == AUTHDEF_SELF_RULE) {
            nlprintf(1132, backup ? "Backup" : "Archive", node);
            rc = CLC_RESULT_NOT_RUN;
        } else if (rc != 0) {
            ProcessError2(rc, sess, operand, nullptr, nullptr, 0, trSrcFile, __LINE__);
        }
        break;
    case LIST_ACCESS_NO_FS:
        nlprintf(backup ? 1084 : 1083, operand);
        rc = CLC_RESULT_NOT_RUN;
        break;
    case LIST_ACCESS_NOTHING: {
        // The full name is preferred in the message; without a spec or a name, the operand stands
        // in as typed.
        const char *joined = spec != nullptr ? fmGetFullName(spec) : nullptr;
        if (joined == nullptr)
            joined = operand;
        if (isADirectory(operand, spec))
            nlprintf(backup ? 1084 : 1083, joined);
        else
            nlprintf(backup ? 1100 : 1099, joined);
        rc = CLC_RESULT_NOT_RUN;
        break;
    }
    case LIST_ACCESS_QRY_FAILED:
        nlprintf(1091);
        rc = CLC_RESULT_NOT_RUN;
        break;
    default:
        nlprintf(1140);
        rc = CLC_RESULT_NOT_RUN;
        break;
    }
    if (rc == 0)
        nlprintf(1148, "Set Access");
    // The early returns above all come before spec is filled, so this one release covers each
    // outcome of the switch.
    fmDeleteFileSpec(spec);
    return rc;
}
