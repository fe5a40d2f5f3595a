// DELETE, SET ACCESS, CANCEL RESTORE, RESTART RESTORE and MACRO of hvkc.
#include "client/clc/clcmisc.h"
#include <cstdio>
#include <cstring>
#include "client/clc/clcdelar.h"
#include "client/clc/clcqryacc.h"
#include "client/clc/clcqryfs.h"
#include "client/clc/clcrest.h"
#include "client/clc/clcresult.h"
#include "client/clc/clcsrvtab.h"
#include "client/clc/clcutil.h"
#include "client/clc/hvkccb.h"
#include "common/ba/hllist.h"
#include "common/ba/restobj.h"
#include "common/com/sessattr.h"
#include "common/com/sessobj.h"
#include "common/com/signon.h"
#include "common/cu/cuaccrule.h"
#include "common/cu/cufs.h"
#include "common/cu/curestvb.h"
#include "common/filem/fmparse.h"
#include "common/filem/fmspec.h"
#include "common/fs/ctcorr.h"
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/unx/psident.h"
#include "common/ut/hvrc.h"
#include "common/ut/trace.h"
#include "common/ut/vequtil.h"

// Carries out the parsed commands DELETE, SET ACCESS, CANCEL RESTORE, RESTART RESTORE and MACRO.
// The Top functions choose by the subcommand id in hvkcCb, and the workers take their operands and
// the session from the same control block. A worker checks its input, asks the user where a choice
// is needed, calls the server and turns the answer into messages and a result code. RESTART only
// changes the control block and hands over to HvcRestore, and MACRO only switches the input that
// argSetup reads.
static const char trSrcFile[] = "clcmisc.cpp";

// Server reasons DELETE FILESPACE explains itself.
enum { FSDEL_NOT_AUTHORISED = 27, FSDEL_NO_MATCH = 20 };
// The server's answer to a rule for the node itself.
enum { AUTHDEF_SELF_RULE = 28 };
// Answers of prompt 11004.
enum { FSCHOICE_QUIT = 1 };
// rmGetRestartList: the server keeps none.
enum { RESTART_NONE = 2 };

// Looks at the text alone, not at the file system: with the delimiter '/', "/home/" gives 1 and
// "/home" gives 0. A null spec or one without a delimiter falls back to '/', and a null or empty
// operand gives 0.
int isADirectory(const char *operand, const fileSpec_t *spec)
{
    size_t n = operand != nullptr ? strlen(operand) : 0;
    char delim = spec != nullptr && spec->dirDelimiter != '\0' ? spec->dirDelimiter : '/';
    return n > 0 && operand[n - 1] == delim ? 1 : 0;
}

// ---------------------------------------------------------------- DELETE FILESPACE

// The file space the user picks from the table: its index entry, or null with *rc set.
static corrSInfo_t *chooseFileSpace(CorrSTable *table, corrSInfo_t **index, int count, int *rc)
{
    // Each round prints the table again, so after a wrong answer (1118) the user sees the choices
    // once more. Only a valid number, quitting or a failed print ends the loop.
    for (;;) {
        if (PrintFilespaceTable(table, index) != 0) {
            *rc = CLC_RESULT_FAILED;
            return nullptr;
        }
        nlprintf(11004, count);
        fflush(stdout);
        // Because numbers are negated, a typed 1 (-1) cannot be taken for FSCHOICE_QUIT (1). With
        // a count of 5, a typed 3 arrives as -3 and picks index[2], while -6 is out of range and
        // prompts again.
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
        // Reached only when psGetpswdA gives 0 and virtualMachine is not 1; a missing option
        // object counts as not 1.
        nlprintf(1507);
        return CLC_RESULT_NOT_RUN;
    }
    CorrSTable *table = nullptr;
    corrSInfo_t **index = nullptr;
    int count = 0;
    // A null index with rc 0 also ends the command here, with 0 and before any prompt, so
    // chooseFileSpace can rely on having an index.
    int rc = clcFileSpaceIndex(sess, &table, &index, &count);
    if (rc != 0 || index == nullptr)
        return rc;
    corrSInfo_t *chosen = chooseFileSpace(table, index, count, &rc);
    if (chosen == nullptr) {
        HV_FREE(index);
        return rc;
    }
    // The name is copied and the id fetched before the index is freed; from then on only these two
    // are used, in the confirmation, the server call and the messages.
    const char *nameP = table->ctGetFilespaceName(table, chosen);
    char name[FM_FSNAME_SIZE];
    snprintf(name, sizeof(name), "%s", nameP != nullptr ? nameP : "");
    uint32 fsID = table->ctGetfsID(table, chosen);
    HV_FREE(index);
    nlprintf(11317, name);
    // Declining here returns 0, unlike quitting at the table, which gives CLC_RESULT_NOT_RUN.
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
    // Message 1120 comes first for every failure; the line after it gives the reason. The server's
    // code is returned unchanged in all three cases.
    nlprintf(1120, name);
    if (rc == FSDEL_NOT_AUTHORISED)
        nlprintf(1126);
    else if (rc == FSDEL_NO_MATCH)
        nlprintf(1122, name);
    else
        ProcessError2(rc, sess, name, nullptr, nullptr, 0, trSrcFile, __LINE__);
    return rc;
}

// ---------------------------------------------------------------- SET ACCESS

int SetAccess()
{
    hvkcCB *cb = &hvkcCb;
    Sess_o *sess = cb->session;
    int rc = (int)CheckSession(sess, 1);
    if (rc != 0)
        return rc;
    // Operand 0 is the subcommand word, so type, file specification and node make four; the user
    // in operand 4 is optional and becomes "*" when left out.
    if (cb->operandCount < 4) {
        nlprintf(1140);
        return CLC_RESULT_NOT_RUN;
    }
    // The type is upper-cased in a copy, which leaves the operand as typed. One letter is enough:
    // "b" means BACKUP and "arch" means ARCHIVE.
    char typeWord[16];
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
    // The specification set here is needed by cuAuthDef and for the name in the messages. It is
    // released once after the switch, so each case has to leave with break, not return.
    int valid = buValidateAccess(sess, kind, &spec, clcServerTable(), operand);
    switch (valid) {
    case LIST_ACCESS_VALID:
        rc = (int)cuAuthDef(sess, (uint8)kind, node, user, spec);
        // This answer gets its own message and becomes CLC_RESULT_NOT_RUN; other non-zero codes
        // are reported by ProcessError2 and returned as they are.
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
        const char *joined = spec != nullptr ? fmGetFullName(spec) : nullptr;
        if (joined == nullptr)
            joined = operand;
        // A name ending in the delimiter, such as "/data/", gets the same message as a file space
        // that was not found; other names get 1100 or 1099.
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
    fmDeleteFileSpec(spec);
    return rc;
}

// ---------------------------------------------------------------- CANCEL and RESTART

int CancelRestore()
{
    hvkcCB *cb = &hvkcCb;
    Sess_o *sess = cb->session;
    int rc = clcCheckSession(sess, 1);
    if (rc != 0)
        return rc;
    // HvcCancelTop has just set the access node from the command's fromNode, so it must run before
    // this function for that node to count.
    const char *node = sess->sessGetString(sess, SATTR_ACCESSNODE);
    const char *owner = sess->sessGetString(sess, SATTR_ACCESSOWNER);
    TRACE_NLS(TR_GENERAL, 22226, node != nullptr ? node : "", owner != nullptr ? owner : "");
    RestartList_t *list = new_RestartList();
    if (list == nullptr)
        return RC_NO_MEMORY;
    rc = (int)rmGetRestartList(sess, node, owner, list);
    if (rc == RESTART_NONE) {
        nlprintf(11046);
        rc = RC_FINISHED;
    } else if (rc == 0) {
        RestartEntry_t *entry = nullptr;
        rc = ChooseRestartSession(list, &entry, 1);
        // Nothing is cancelled when the choice ends with a code or without an entry.
        if (rc == 0 && entry != nullptr) {
            rc = (int)cuCancelRestore(sess, entry->word, &entry->startDate);
            if (rc != 0)
                ProcessError2(rc, sess, entry->source, nullptr, nullptr, 0, trSrcFile, __LINE__);
        }
    }
    // The list goes last, after the entry's word, start date and source have been used.
    delete_RestartList(list);
    return rc;
}

int HvcCancelTop()
{
    hvkcCB *cb = &hvkcCb;
    Sess_o *sess = cb->session;
    int rc = clcCheckSession(sess, 0);
    if (rc != 0)
        return rc;
    // The node is set even when fromNode is empty, so the node of an earlier command does not stay
    // in the session.
    sess->sessSetString(sess, SATTR_ACCESSNODE, cb->fromNode);
    if (cb->subCommandId != SUB_RESTORE)
        return CLC_RESULT_NOT_RUN;
    return CancelRestore();
}

int HvcRestartTop()
{
    hvkcCB *cb = &hvkcCb;
    if (cb->subCommandId != SUB_RESTORE)
        return CLC_RESULT_NOT_RUN;
    // From here on this is a RESTORE: its restart list heading and its statistics.
    cb->restart = 1;
    // Both changes last for this command only: resetCommandFields clears commandId and restart at
    // the next parse.
    cb->commandId = CMD_RESTORE;
    return HvcRestore(cb->session);
}

// ---------------------------------------------------------------- DELETE and MACRO

int HvcDeleteTop()
{
    hvkcCB *cb = &hvkcCb;
    int rc;
    // Each case stores its result and breaks, so the server table is released whichever subcommand
    // ran and whether or not it failed.
    switch (cb->subCommandId) {
    case DEL_ACCESS: rc = PrintAccess(1); break;
    case DEL_ARCHIVE: rc = HvcDeleteArchive(cb->session); break;
    case DEL_FILESPACE: rc = DeleteFilespace(); break;
    default: rc = CLC_RESULT_NOT_RUN; break;
    }
    clcReleaseServerTable();
    return rc;
}

int HvcMacro()
{
    hvkcCB *cb = &hvkcCb;
    // macroDepth is both the number of open macros and the next free slot, so the limit must be
    // tested before the file is opened and stored.
    if (cb->macroDepth >= CLC_MACRO_DEPTH) {
        nlfprintf(stderr, 1145, (int)CLC_MACRO_DEPTH);
        return CLC_RESULT_FAILED;
    }
    if (cb->operandCount < 1 || cb->operands[0] == nullptr || cb->operands[0][0] == '\0') {
        nlprintf(1079);
        return CLC_RESULT_FAILED;
    }
    FILE *f = fopen(cb->operands[0], "r");
    if (f == nullptr) {
        nlprintf(1146, cb->operands[0]);
        return CLC_RESULT_FAILED;
    }
    // The stack and inputStream change together. A macro started from slot 0 goes into slot 1 and
    // makes the depth 2; when it ends, argSetup goes back to slot 0.
    cb->macroFiles[cb->macroDepth++] = f;
    cb->inputStream = f;
    return 0;
}
