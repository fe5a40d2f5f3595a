// DELETE ACCESS, DELETE ARCHIVE and DELETE FILESPACE of hvkc: the subcommand and the file-space delete.
#include "client/clc/clcdelete.h"
#include <cstdio>
#include <cstring>
#include "client/clc/clcdelar.h"
#include "client/clc/clcqryacc.h"
#include "client/clc/clcqryfs.h"
#include "client/clc/clcresult.h"
#include "client/clc/clcsrvtab.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/com/sessobj.h"
#include "common/cu/cufs.h"
#include "common/filem/fmparse.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/unx/psident.h"

static const char trSrcFile[] = "clcdelete.cpp";

// Server reasons DELETE FILESPACE explains itself.
enum { FSDEL_NOT_AUTHORISED = 27, FSDEL_NO_MATCH = 20 };
// The server's answer to a rule for the node itself.
enum { AUTHDEF_SELF_RULE = 28 };
// Answers of prompt 11004.
enum { FSCHOICE_QUIT = 1 };
// rmGetRestartList: the server keeps none.
enum { RESTART_NONE = 2 };

int isADirectory(const char *operand, const fileSpec_t *spec)
{
    size_t n = operand != nullptr ? strlen(operand) : 0;
    char delim = spec != nullptr && spec->dirDelimiter != '\0' ? spec->dirDelimiter : '/';
    return n > 0 && operand[n - 1] == delim ? 1 : 0;
}

// The file space the user picks from the table: its index entry, or null with *rc set.
static corrSInfo_t *chooseFileSpace(CorrSTable *table, corrSInfo_t **index, int count, int *rc)
{
    for (;;) {
        if (PrintFilespaceTable(table, index) != 0) {
            *rc = CLC_RESULT_FAILED;
            return nullptr;
        }
        nlprintf(11004, count);
        fflush(stdout);
        int answer = CheckResp(11004);
        if (answer == FSCHOICE_QUIT) {
            nlprintf(1074);
            *rc = CLC_RESULT_NOT_RUN;
            return nullptr;
        }
        // A number comes back negated.
        if (answer < 0 && -answer >= 1 && -answer <= count)
            return index[-answer - 1];
        nlprintf(1118);
    }
}

int DeleteFilespace()
{
    hvkcCB *cb = &hvkcCb;
    Sess_o *sess = cb->session;
    clientOptions *o = optionObjectP != nullptr ? optionObjectP->optGetOptionP(optionObjectP)
                                                : nullptr;
    // The server checks the node as well; this keeps an ordinary user from asking at all.
    if (!psGetpswdA() && (o == nullptr || o->virtualMachine != 1)) {
        nlprintf(1507);
        return CLC_RESULT_NOT_RUN;
    }
    CorrSTable *table = nullptr;
    corrSInfo_t **index = nullptr;
    int count = 0;
    int rc = clcFileSpaceIndex(sess, &table, &index, &count);
    if (rc != 0 || index == nullptr)
        return rc;
    corrSInfo_t *chosen = chooseFileSpace(table, index, count, &rc);
    if (chosen == nullptr) {
        HV_FREE(index);
        return rc;
    }
    const char *nameP = table->ctGetFilespaceName(table, chosen);
    char name[FM_FSNAME_SIZE];
    snprintf(name, sizeof(name), "%s", nameP != nullptr ? nameP : "");
    uint32 fsID = table->ctGetfsID(table, chosen);
    HV_FREE(index);
    nlprintf(11317, name);
    if (!PromptYN()) {
        nlprintf(1074);
        return 0;
    }
    nlprintf(1119, name);
    fflush(stdout);
    rc = (int)cuFSDel(sess, fsID, FSDEL_ALL);
    if (rc == 0) {
        nlprintf(1121, name);
        return 0;
    }
    nlprintf(1120, name);
    if (rc == FSDEL_NOT_AUTHORISED)
        nlprintf(1126);
    else if (rc == FSDEL_NO_MATCH)
        nlprintf(1122, name);
    else
        ProcessError2(rc, sess, name, nullptr, nullptr, 0, trSrcFile, __LINE__);
    return rc;
}

int HvcDeleteTop()
{
    hvkcCB *cb = &hvkcCb;
    int rc;
    switch (cb->subCommandId) {
    case DEL_ACCESS: rc = PrintAccess(1); break;
    case DEL_ARCHIVE: rc = HvcDeleteArchive(cb->session); break;
    case DEL_FILESPACE: rc = DeleteFilespace(); break;
    default: rc = CLC_RESULT_NOT_RUN; break;
    }
    clcReleaseServerTable();
    return rc;
}
