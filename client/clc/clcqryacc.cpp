// QUERY ACCESS and DELETE ACCESS: the node's access rules, one line each, and the deletion of rules by their numbers.
#include "client/clc/clcqryacc.h"
#include <cstdio>
#include <cstring>
#include "client/clc/clcdisp.h"
#include "client/clc/clcqryfmt.h"
#include "client/clc/clcsrvtab.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cuaccrule.h"
#include "common/filem/fmaccrule.h"
#include "common/cu/curestvb.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"

static const char trSrcFile[] = "clcqryacc.cpp";

// The rule-number array grows by this many entries.
enum { ACC_ID_STEP = 100 };
// DELETE ACCESS reads one line of at most this many bytes.
enum { ACC_ANSWER_SIZE = 128 };

int PrintAccessExit(int rc, const char *line, int forDelete, uint32 *ids, fileSpec_t *spec)
{
    (void)line;
    if (rc == 0 || rc == RC_USER_QUIT)
        nlprintf(1148, forDelete ? "Delete Access" : "Query Access");
    else
        ProcessError2(rc, hvkcCb.session, "", nullptr, nullptr, 0, trSrcFile, __LINE__);
    if (ids != nullptr)
        HV_FREE(ids);
    fmDeleteFileSpec(spec);
    return rc == RC_USER_QUIT ? 0 : rc;
}

// The rule's objects as the list shows them: "*" for every object of every file space, else
// file space, path and name with the wildcards of the rule.
static const char *ruleName(CorrSTable *table, fileSpec_t *spec)
{
    const char *delim = spec->dirDelimiterText;
    char all[4];
    snprintf(all, sizeof(all), "%s*", delim);
    if (spec->fsID == 0 && strcmp(spec->hl, "*") == 0 && strcmp(spec->ll, all) == 0)
        return "*";
    const char *fs = "*";
    if (spec->fsID != 0) {
        corrSInfo_t *e = table->ctFindItem(table, spec->fsID, nullptr);
        const char *name = e != nullptr ? table->ctGetFilespaceName(table, e) : nullptr;
        fs = name != nullptr ? name : "";
    }
    if (fmSetFileSpace(spec, fs) != 0)
        return nullptr;
    if ((strcmp(spec->hl, "*") == 0 || strcmp(spec->hl, delim) == 0) &&
        fmSetPathName(spec, "") != 0)
        return nullptr;
    return fmGetFullName(spec);
}

// DELETE ACCESS: the numbers of the rules to delete from one line of standard input.
static int deleteRules(Sess_o *sess, const uint32 *ids, int count)
{
    nlprintf(11319);
    fflush(stdout);
    char answer[ACC_ANSWER_SIZE + 1];
    if (fgets(answer, sizeof(answer), stdin) == nullptr) {
        nlprintf(1116);
        return 0;
    }
    // The rest of an over-long line is no second answer.
    if (strchr(answer, '\n') == nullptr) {
        int c;
        while ((c = fgetc(stdin)) != EOF && c != '\n') {
        }
    }
    char *save = nullptr;
    for (char *w = strtok_r(answer, " ,\t\n", &save); w != nullptr;
         w = strtok_r(nullptr, " ,\t\n", &save)) {
        if (w[0] == 'q' || w[0] == 'Q') {
            nlprintf(1074);
            return 0;
        }
        int n = 0;
        if (Num2Int(w, &n) != 0 || n < 1 || n > count) {
            nlprintf(1137, w);
            continue;
        }
        RetCode rc = cuAuthDel(sess, ids[n - 1]);
        if (rc != 0)
            return (int)rc;
    }
    return 0;
}

int PrintAccess(int forDelete)
{
    hvkcCB *cb = &hvkcCb;
    Sess_o *sess = cb->session;
    int rc = (int)CheckSession(sess, 0);
    if (rc != 0)
        return PrintAccessExit(rc, nullptr, forDelete, nullptr, nullptr);
    CorrSTable *table = clcServerTable();
    if (table == nullptr)
        return PrintAccessExit(RC_NO_MEMORY, nullptr, forDelete, nullptr, nullptr);
    const char *node = sess->sessGetString(sess, SATTR_ACCESSNODE);
    if ((rc = (int)ctTempSetFromNode(table, sess, node)) != 0 ||
        (rc = (int)table->ctGetTable(table)) != 0) {
        if (Trace[TR_GENERAL])
            trNlsPrintf(trSrcFile, __LINE__, 21550, rc);
        return PrintAccessExit(rc, nullptr, forDelete, nullptr, nullptr);
    }
    fileSpec_t *spec = fmNewFileSpec(nullptr, nullptr, nullptr);
    rc = (int)cuAuthQry(sess);
    if (rc != 0)
        return PrintAccessExit(rc, nullptr, forDelete, nullptr, spec);
    uint32 *ids = nullptr;
    int capacity = 0, count = 0;
    int lineCount = 0;
    HvcDisplayStart();
    static char line[CLC_QRY_LINE_SIZE];
    for (;;) {
        uint32 id = 0;
        uint8 kind = 0;
        char ruleNode[CU_RULE_NAME_MAX + 1], user[CU_RULE_NAME_MAX + 1];
        rc = (int)cuGetAuthQryResp(sess, &id, &kind, ruleNode, sizeof(ruleNode), user,
                                   sizeof(user), spec);
        if (rc == RC_FINISHED || rc == RC_NOTHING_FOUND) {
            rc = 0;
            break;
        }
        if (rc != 0)
            return PrintAccessExit(rc, nullptr, forDelete, ids, spec);
        if (forDelete && count == capacity) {
            uint32 *grown = static_cast<uint32 *>(
                HV_MALLOC((int32)((capacity + ACC_ID_STEP) * (int)sizeof(uint32))));
            if (grown == nullptr) {
                cuFlushServerStream(sess);
                return PrintAccessExit(RC_NO_MEMORY, nullptr, forDelete, ids, spec);
            }
            if (ids != nullptr) {
                memcpy(grown, ids, (size_t)capacity * sizeof(uint32));
                HV_FREE(ids);
                TRACE_NLS(TR_GENERAL, 21551, capacity + ACC_ID_STEP);
            }
            ids = grown;
            capacity += ACC_ID_STEP;
        }
        if (forDelete)
            ids[count] = id;
        count++;
        const char *name = ruleName(table, spec);
        char typeWord[64];
        clcMsgWord(kind == CU_RULE_BACKUP ? 11013 : 11014, typeWord, sizeof(typeWord));
        clcAccessLine(line, sizeof(line), forDelete ? count : -1, typeWord, ruleNode,
                      user[0] != '\0' ? user : "root", name != nullptr ? name : "");
        int listKind = forDelete ? CLC_LIST_DELACCESS : CLC_LIST_ACCESS;
        if (HvcDisplayResp(line, listKind, &lineCount) != 0) {
            nlprintf(11323);
            cuFlushServerStream(sess);
            nlprintf(11324);
            return PrintAccessExit(RC_USER_QUIT, nullptr, forDelete, ids, spec);
        }
    }
    printf("\n");
    if (forDelete && count > 0)
        rc = deleteRules(sess, ids, count);
    return PrintAccessExit(rc, nullptr, forDelete, ids, spec);
}

int HvcDeleteAccess()
{
    int rc = PrintAccess(1);
    clcReleaseServerTable();
    return rc;
}
